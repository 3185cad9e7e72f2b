// Rotations and texture coordinates: the components that are stored in one data type and read in any.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/CommonHairSA.h"

namespace Quorvel::Plumara {
namespace {

/// Gives each vertex of a range the value of its strand, or zero when it has none. `adjust(value, strand, vertex)` may
/// change that value.
template <class T, class Adjust>
bool SpreadOverVertices(const IHair& hair, int firstIndex, int count, Span<const T> strandValues, T* result,
                        Adjust adjust) {
    if (!IsRangeInside(firstIndex, count, hair.GetVertexCount())) return false;
    // The separate test for an empty array matters on a hair without strands, where the comparison
    // of sizes alone would pass.
    if (strandValues.empty() || strandValues.size() < hair.GetStrandCount()) return false;

    constexpr int BlockSize = 256;
    const auto spread = [&](int, int first, int last) {
        // One index for each vertex of a block, so a block must not be longer than `BlockSize`.
        // The buffer is local to the call, so blocks share nothing but the result, where each
        // writes its own part.
        int strands[BlockSize];
        const bool hasStrands = hair.GetVertexStrandIndices(firstIndex + first, last - first, strands);
        for (int i = first; i < last; ++i) {
            // When the lookup fails, the buffer isn't read and the whole block gets zeros.
            const int strand = hasStrands ? strands[i - first] : -1;
            const bool hasValue = strand >= 0 && strand < strandValues.size();
            result[i] = hasValue ? adjust(strandValues[strand], strand, firstIndex + i) : T();
        }
    };
    ParallelForBlocks(0, count, BlockSize, spread, count >= MinimumParallelCount);
    return true;
}

/// Gives each strand of a range the value of its first vertex, or zero when it has none.
template <class T>
bool TakeFromRoots(const IHair& hair, int firstIndex, int count, Span<const T> vertexValues, T* result) {
    const StrandLayout layout = hair.GetStrandLayout();
    if (!IsRangeInside(firstIndex, count, layout.GetStrandCount())) return false;
    if (vertexValues.size() < hair.GetVertexCount()) return false;
    ForEachElement(count, [&](int i) {
        // A strand whose vertices give an empty slice gets the zero value instead of reading past
        // the array.
        const Span<const T> values = SliceOrEmpty(vertexValues, layout[firstIndex + i]);
        result[i] = values.empty() ? T() : values.front();
    });
    return true;
}

/// Reads values of one data type as another.
template <class T>
bool GetValues(const IHair& hair, int firstIndex, int count, Span<const T> source, T* result,
               IHair::StrandDataType storedType, IHair::StrandDataType requestedType) {
    // The order of these tests matters. Without stored values even an empty request fails;
    // otherwise an empty request succeeds whatever its first index. A value stored per hair goes
    // to every element asked for, so below this point the stored type is neither `None` nor
    // `PerHair`.
    if (storedType == IHair::None) return false;
    if (count == 0) return true;
    if (storedType == requestedType) return ReadRange(source, firstIndex, count, result);
    if (storedType == IHair::PerHair) return !source.empty() && ReadDefaults(firstIndex, count, result, source[0]);

    switch (requestedType) {
        case IHair::PerStrand: return TakeFromRoots(hair, firstIndex, count, source, result);
        case IHair::PerVertex:
            return SpreadOverVertices(hair, firstIndex, count, source, result, [](T value, int, int) { return value; });
        // Many values can't be reduced to one, so the caller gets a zero together with the
        // failure.
        case IHair::PerHair:
            if (count > 0) result[0] = T();
            return false;
        default: QV_THROW(Logic, nullptr);
    }
}

/// Converts an array to another data type, then writes a range of it.
template <class T>
bool SetValues(const IHair& hair, int firstIndex, int count, const T* values, SharedArray<T>& array,
               IHair::StrandDataType storedType, IHair::StrandDataType newType) {
    if (newType == IHair::None) {
        array.Reset();
        return true;
    }
    if (newType != IHair::PerStrand && newType != IHair::PerVertex && newType != IHair::PerHair) {
        QV_THROW(Logic, nullptr);
    }

    const int elementCount = newType == IHair::PerHair ? 1 : hair.GetElementCount(newType);
    // An array already in the new type may be longer than the hair needs now, and its extra
    // elements can still be written. An array in another type doesn't count, since it is about to
    // be replaced.
    const int storedCount = newType == storedType ? static_cast<int>(array.Read().size()) : 0;
    if (!IsRangeInside(firstIndex, count, std::max(elementCount, storedCount))) return false;

    if (newType != storedType) {
        Core::Array<T> converted(elementCount);
        // Elements outside the written range keep their old values in the new type. Writing strand
        // 3 of ten over a per-hair value of 0.5 first makes ten values of 0.5, then changes one. A
        // write of all elements skips this. The result is ignored on purpose: where nothing can be
        // converted, the new array stays as it was created.
        if (count < elementCount)
            GetValues<T>(hair, 0, elementCount, array.Read(), converted.data(), storedType, newType);
        array.Replace(std::move(converted));
    } else if (storedCount < elementCount) {
        // The array only grows here; a longer one keeps its tail.
        Resize(array, elementCount);
    }
    return WriteRange(array, firstIndex, count, values);
}

}  // namespace

void CommonHairSA::SetUseStrandRotations(bool use) {
    // This has to come before the switch and the resize, while the old rotations are still in
    // place. The other setters of rotations keep the same order.
    if (use != HasStrandRotations()) KeepRotationsOfStoredFrames();
    HairBaseSA::SetUseStrandRotations(use);
    // The array is fitted to the strand count even when the switch doesn't change, and emptied
    // when rotations are off.
    Resize(strandRotations_, use ? GetStrandCount() : 0);
}

bool CommonHairSA::GetStrandRotations(int firstIndex, int count, float* result) const {
    // A hair without rotations reads as zeros, not as a failure.
    if (!HasStrandRotations()) return ReadDefaults(firstIndex, count, result, 0);
    return ReadRange(strandRotations_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetStrandRotations(int firstIndex, int count, const float* values) {
    KeepRotationsOfStoredFrames();
    // Unlike `SetStrandRotationsImpl`, this neither converts nor resizes the array before it
    // writes.
    return WriteRange(strandRotations_, firstIndex, count, values);
}

bool CommonHairSA::GetStrandRotationsImpl(int firstIndex, int count, float* result, StrandDataType type) const {
    return GetValues(*this, firstIndex, count, ReadStrandRotations(), result, strandRotationsDataType_, type);
}

bool CommonHairSA::SetStrandRotationsImpl(int firstIndex, int count, const float* values, StrandDataType type) {
    KeepRotationsOfStoredFrames();
    // The conversion needs the old data type, so the new one is stored only afterwards, and not at
    // all when the write fails.
    if (!SetValues(*this, firstIndex, count, values, strandRotations_, strandRotationsDataType_, type)) return false;
    // Threads that write ranges of one type must not race on storing it.
    if (type != strandRotationsDataType_) SetStrandRotationsDataTypeImpl(type);
    return true;
}

int CommonHairSA::GetTextureCoordinateChannelCount() const {
    return static_cast<int>(textureCoordinates_.Read().size());
}

void CommonHairSA::SetTextureCoordinateChannelCount(int count) {
    QV_REQUIRE_ARGUMENT(count >= 0);
    // An unchanged count doesn't ask for write access at all.
    if (count != GetTextureCoordinateChannelCount()) textureCoordinates_.Write().resize(count);
}

bool CommonHairSA::HasTextureCoordinateChannel(int channelIndex) const {
    return channelIndex >= 0 && channelIndex < GetTextureCoordinateChannelCount();
}

IHair::StrandDataType CommonHairSA::GetTextureCoordinateDataType(int channelIndex) const {
    return HasTextureCoordinateChannel(channelIndex) ? textureCoordinates_.Read()[channelIndex].dataType : None;
}

Span<const Vector3f> CommonHairSA::ReadTextureCoordinates(int channelIndex) const {
    if (!HasTextureCoordinateChannel(channelIndex)) return {};
    return textureCoordinates_.Read()[channelIndex].coordinates.Read();
}

// Sets the type of a channel and fits its array to that type, without converting what it holds:
// values that fit stay at their index, whatever they belonged to before. A missing channel gives
// an empty span.
Span<Vector3f> CommonHairSA::WriteTextureCoordinates(int channelIndex, StrandDataType type) {
    if (!HasTextureCoordinateChannel(channelIndex)) return {};
    TextureCoordinatesChannel& channel = textureCoordinates_.Write()[channelIndex];
    // Threads that write ranges of one type must not race on storing it.
    if (channel.dataType != type) channel.dataType = type;
    Resize(channel.coordinates, GetElementCount(type));
    return channel.coordinates.Write();
}

bool CommonHairSA::GetTextureCoordinates(int channelIndex, int firstIndex, int count, Vector3f* result,
                                         StrandDataType type) const {
    if (!HasTextureCoordinateChannel(channelIndex)) return false;
    const StrandDataType storedType = GetTextureCoordinateDataType(channelIndex);
    const Span<const Vector3f> coordinates = ReadTextureCoordinates(channelIndex);

    // An empty request takes this path too, so it never reaches the throw below for a pair of
    // types that can't be converted.
    if (count == 0 || type == storedType) return ReadRange(coordinates, firstIndex, count, result);
    if (storedType == PerVertex && type == PerStrand) {
        return TakeFromRoots(*this, firstIndex, count, coordinates, result);
    }
    // Only two conversions exist, from vertices to strands and from strands to vertices. Any other
    // pair throws, including a different type asked of per-hair coordinates.
    if (storedType != PerStrand || type != PerVertex) QV_THROW(Logic, nullptr);

    const StrandLayout layout = GetStrandLayout();
    const auto placeAlongStrand = [&](Vector3f coordinate, int strand, int vertex) {
        const auto [firstVertex, pointCount] = strand < layout.GetStrandCount() ? layout[strand] : StrandTopology();
        // The third coordinate becomes the place along the strand, from 0 at the root to 1 at the
        // tip: on a strand of five points that begins at vertex 20, vertex 22 gets 2 / 4 = 0.5. A
        // single point gets 0, which avoids a division by zero.
        coordinate.z() = pointCount > 1 ? float(vertex - firstVertex) / float(pointCount - 1) : 0;
        return coordinate;
    };
    return SpreadOverVertices(*this, firstIndex, count, coordinates, result, placeAlongStrand);
}

bool CommonHairSA::SetTextureCoordinates(int channelIndex, int firstIndex, int count, const Vector3f* values,
                                         StrandDataType type) {
    // Checked before the channel is touched, so a refused call changes neither its type nor its
    // size. An accepted call with a count of 0 still sets both.
    if (!HasTextureCoordinateChannel(channelIndex) || !IsRangeInside(firstIndex, count, GetElementCount(type))) {
        return false;
    }
    const Span<Vector3f> coordinates = WriteTextureCoordinates(channelIndex, type);
    if (count > 0) CopyElements(values, count, coordinates.data() + firstIndex);
    return true;
}

}  // namespace Quorvel::Plumara
