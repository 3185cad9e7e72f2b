#pragma once

#include <algorithm>
#include <optional>

#include "Alembic/InputProperty.h"
#include "Alembic/OutputProperty.h"

namespace Quorvel::Alembic {

/// What the values of a geometry parameter are attached to.
enum class Scope {
    Constant,     ///< The whole shape.
    Uniform,      ///< Each curve.
    Varying,      ///< Each end of a segment.
    Vertex,       ///< Each point.
    FaceVarying,  ///< On curves, the same as `Varying`.
    Unknown
};

/// Adds a geometry parameter that is not indexed to a compound.
OutputProperty& AddGeometryParameter(OutputProperty& compound, std::string name, DataType type, Scope scope,
                                     uint32_t sampling = 0, std::string_view interpretation = {});

/// Reads values that are attached to the items of a shape, whether they are stored item by item or as a table with
/// indices. Nothing in a file guarantees that there are as many as the scope asks for.
class GeometryParameter {
public:
    /// Nothing when the property is null, is no parameter of that type, or has no sample.
    static std::optional<GeometryParameter> Open(const InputProperty* property, DataType type);

    Scope GetScope() const;

    /// The property whose sample times are the parameter's.
    const InputProperty& GetClock() const;

    /// A number that is the same for two times when the same stored samples are in force at both.
    uint64_t GetVersion(double time) const;

    /// The number of items that have a value at a time.
    size_t GetCount(double time) const;

    /// The number of values that `Read` must fetch to look the items up in; 0 when they are stored item by item.
    size_t GetTableSize(double time) const;

    /// Reads one value for each of those items; false when an index lies outside the table. `visit`, when set, sees
    /// every value read, piece by piece: the items, or the table that they are looked up in.
    template <class T>
    [[nodiscard]] bool Read(double time, std::span<T> items, const InputFile::PieceVisitor& visit = {}) const {
        if (GetIndexCount(time) == 0) {
            values_->Read(values_->GetSampleAt(time), items, visit);
            return true;
        }
        std::vector<T> table(values_->GetElementCount(values_->GetSampleAt(time)));
        values_->Read(values_->GetSampleAt(time), std::span(table), visit);
        const std::vector<uint32_t> indices = indices_->Read<uint32_t>(indices_->GetSampleAt(time));
        if (indices.size() != items.size() || std::ranges::max(indices) >= table.size()) return false;
        std::ranges::transform(indices, items.begin(), [&](uint32_t index) { return table[index]; });
        return true;
    }

private:
    GeometryParameter(const InputProperty& values, const InputProperty* indices)
        : values_(&values), indices_(indices) {}

    size_t GetIndexCount(double time) const;

    const InputProperty* values_;
    const InputProperty* indices_;  ///< May be null.
};

}  // namespace Quorvel::Alembic
