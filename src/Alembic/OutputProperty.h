#pragma once

#include <list>
#include <span>
#include <string>
#include <vector>

#include "Alembic/IArchiveWriter.h"
#include "Alembic/SiblingNames.h"

namespace Quorvel::Alembic {

/// A property of an archive being written; it lives as long as the archive. Samples go to the file at once, and one
/// that equals the sample before it is not stored again. Misuse and failures throw `ArchiveError`.
class OutputProperty {
public:
    /// What is remembered of a stored sample.
    struct Slot {
        Digest key;
        Dimensions dimensions;
        uint64_t reference;  ///< From `IArchiveWriter::Store`.
    };

    OutputProperty(IArchiveWriter& writer, PropertyHeader header);
    OutputProperty(const OutputProperty&) = delete;
    OutputProperty& operator=(const OutputProperty&) = delete;

    /// These add a member to a compound. The name must be valid and free; `sampling` is from `AddTimeSampling`.
    OutputProperty& AddCompound(std::string name, Metadata metadata = {});
    OutputProperty& AddScalar(std::string name, DataType type, Metadata metadata = {}, uint32_t sampling = 0);
    OutputProperty& AddArray(std::string name, DataType type, Metadata metadata = {}, uint32_t sampling = 0);

    /// Appends a sample that holds the elements of a vector or a span.
    template <class Elements>
    void WriteArray(const Elements& elements) {
        const std::span all(elements.data(), static_cast<size_t>(elements.size()));
        Write(DataTypeOf<typename decltype(all)::value_type>, std::as_bytes(all));
    }

    /// Appends a sample of one element.
    template <class T>
    void WriteValue(const T& value) {
        WriteArray(std::span(&value, 1));
    }

    /// Appends a sample of one string.
    void WriteString(const std::string& text);

    /// Appends a sample of any type; without dimensions it is a plain list.
    void Write(DataType type, std::span<const std::byte> payload, Dimensions dimensions = {});

    /// Appends the last sample once more, at no cost.
    void Repeat();

    /// Gives all samples, those written too, the times of another sampling.
    void SetSampling(uint32_t sampling) { header_.samplingIndex = sampling; }

    const PropertyHeader& GetHeader() const { return header_; }
    const std::list<OutputProperty>& GetMembers() const { return members_; }
    const std::vector<Slot>& GetSlots() const { return slots_; }

private:
    OutputProperty& Add(PropertyHeader header);

    IArchiveWriter& writer_;
    PropertyHeader header_;
    std::list<OutputProperty> members_;
    SiblingNames memberNames_;
    std::vector<Slot> slots_;
};

}  // namespace Quorvel::Alembic
