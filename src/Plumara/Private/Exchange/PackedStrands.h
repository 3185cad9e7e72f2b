#pragma once

#include <algorithm>
#include <vector>

#include "Core/Array.h"
#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// A hair as files and caches hold it: strand after strand without gaps, wherever the hair keeps their vertices.
/// A view: it lasts until the hair changes.
class PackedStrands {
public:
    explicit PackedStrands(const IHair& hair);

    const IHair& GetHair() const { return hair_; }
    const std::vector<int>& GetPointCounts() const { return pointCounts_; }
    int GetStrandCount() const { return static_cast<int>(pointCounts_.size()); }
    int GetVertexCount() const { return vertexCount_; }
    int GetElementCount(IHair::StrandDataType type) const {
        return type == IHair::PerStrand ? GetStrandCount() : vertexCount_;
    }

    /// A strand's part of a packed per-vertex array.
    template <class T>
    Span<T> Slice(Core::Array<T>& packed, int strand) const {
        return Span(packed).subspan(firstVertices_[strand], pointCounts_[strand]);
    }

    /// All points in object space. The hair stays in the space that it is in.
    void ReadPoints(Core::Array<Vector3f>& points) const;

    /// The hair's ids, or the strands' indices when it has none.
    std::vector<StrandId> GetStrandIds() const;

    /// One of the hair's arrays in packed order; zeros when it is too short, as that of a missing component is.
    /// The result lies in `buffer` unless the array is packed as it is.
    template <class T>
    Span<const T> Pack(IHair::StrandDataType type, Span<const T> values, Core::Array<T>& buffer) const {
        if (values.size() < hair_.GetElementCount(type)) {
            buffer.assign(GetElementCount(type), T());
            return buffer;
        }
        if (type == IHair::PerStrand || isPacked_) return values.first(GetElementCount(type));

        buffer.ResizeUninitialized(vertexCount_);
        ParallelForEach(0, GetStrandCount(), [&](int strand) {
            std::ranges::copy(layout_.Slice(values, strand), Slice(buffer, strand).begin());
        });
        return buffer;
    }

private:
    const IHair& hair_;
    StrandLayout layout_;
    std::vector<int> pointCounts_;
    std::vector<int> firstVertices_;
    int vertexCount_ = 0;
    bool isPacked_ = true;
};

/// Makes a hair one of packed strands with these point counts, in object space, that depend on neither a surface nor
/// guides. Its points are left for the caller to write.
void ResetToPackedStrands(IHair& hair, Span<const int> pointCounts);

/// The rotation that a root frame's stored axes stand for: Z along the third, Y towards the second, and X across both.
/// The identity, as for a file without frames, where they are not finite or the two lie (nearly) along each other.
Matrix3f GetRootRotation(const Matrix3f& axes);

}  // namespace Quorvel::Plumara
