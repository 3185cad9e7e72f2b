#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Alembic/ISampleSource.h"
#include "Alembic/TimeSampling.h"

namespace Quorvel::Alembic {

/// A property of an open archive. Samples are fetched from the file when asked for; an index past the last sample
/// means the last. Reading throws `ArchiveError` when the sample is damaged or of another type, or there is none.
class InputProperty {
public:
    /// A compound; throws when its members' names are not valid and distinct.
    InputProperty(PropertyHeader header, std::vector<InputProperty> members);

    /// A scalar or an array; throws when the header contradicts itself or the archive's `samplings`.
    InputProperty(PropertyHeader header, std::span<const ListedSampling> samplings,
                  std::unique_ptr<ISampleSource> source);

    const PropertyHeader& GetHeader() const { return header_; }
    const std::string& GetName() const { return header_.name; }
    const Metadata& GetMetadata() const { return header_.metadata; }

    /// The members of a compound in file order; none for other properties.
    const std::vector<InputProperty>& GetMembers() const { return members_; }

    /// The member of that name, or null.
    const InputProperty* Find(std::string_view name) const;

    /// The member of that name if it is an array of that type and has a sample, else null.
    const InputProperty* FindArray(std::string_view name, DataType type) const;

    /// Whether this is an array of that type and has a sample.
    bool IsArrayOf(DataType type) const;

    /// A file can claim billions of samples at no cost: do not loop or allocate by this without a limit.
    uint32_t GetSampleCount() const { return header_.samples.count; }

    /// The time of a sample in seconds. Not for compounds.
    double GetTime(uint32_t sample) const { return sampling_->GetTime(sample); }

    /// The sample in force at a time: the last that is not later, else the first. Not for compounds.
    uint32_t GetSampleAt(double time) const { return sampling_->GetFloorSample(time, GetSampleCount()); }

    /// The stored sample in force at a time; it stays the same through a run of repeats. Not for compounds.
    uint32_t GetSlotAt(double time) const { return GetSlot(GetSampleAt(time)); }

    /// The number of elements of a sample that is not text, found without reading them.
    size_t GetElementCount(uint32_t sample) const;

    /// The bytes that a sample takes once it is decompressed, found without reading them.
    uint64_t GetPayloadSize(uint32_t sample) const;

    /// Reads a sample into exactly as many elements as it has. `visit`, when set, sees all of its bytes as they are
    /// read, piece by piece, on several threads at once.
    template <class T>
    void Read(uint32_t sample, std::span<T> elements, const InputFile::PieceVisitor& visit = {}) const {
        Read(sample, DataTypeOf<T>, std::as_writable_bytes(elements), visit);
    }

    template <class T>
    std::vector<T> Read(uint32_t sample = 0) const {
        std::vector<T> elements(GetElementCount(sample));
        Read(sample, std::span(elements));
        return elements;
    }

    /// A sample of narrow strings.
    std::vector<std::string> ReadStrings(uint32_t sample = 0) const;

    /// A sample of any type.
    Sample ReadSample(uint32_t sample) const;

    /// Where a sample is stored: a sample that repeats the one before it shares its slot.
    uint32_t GetSlot(uint32_t sample) const;

private:
    void Read(uint32_t sample, DataType type, std::span<std::byte> payload,
              const InputFile::PieceVisitor& visit = {}) const;

    PropertyHeader header_;
    std::vector<InputProperty> members_;
    const TimeSampling* sampling_ = nullptr;
    std::unique_ptr<ISampleSource> source_;
};

}  // namespace Quorvel::Alembic
