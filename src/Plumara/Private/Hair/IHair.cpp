/*
 * Builds single-value and whole-array conveniences on the accessors that work on a range of
 * strands, vertices or channels. Single getters ask for a range of one, while array getters first
 * size a vector from the hair's count and then have it filled. Channel access by strand and point
 * is first turned into an index among all vertices. Failed index and count lookups come back as
 * -1, which the callers here test or clamp.
 */
#include "Plumara/Private/Hair/IHair.h"

#include "Core/BulkMemory.h"

namespace Quorvel::Plumara {
namespace {

int FindName(const std::vector<StrandChannelName>& names, std::wstring_view name) {
    const auto found = std::ranges::find(names, name, &StrandChannelName::View);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

/// The index of a strand's point among all vertices, or -1.
int GetVertexIndex(const IHair& hair, int strandIndex, int pointIndex) {
    // The sum is made in 64 bits so that it cannot overflow before the range check: a strand
    // starting at vertex 100 has its point 5 at 105. The point index is not compared with the
    // strand's length.
    const std::int64_t firstVertex = hair.GetStrandFirstVertexIndex(strandIndex);
    if (firstVertex < 0 || !std::in_range<int>(firstVertex + pointIndex)) return -1;
    return static_cast<int>(firstVertex + pointIndex);
}

}  // namespace

int IHair::GetStrandPointCount(int strandIndex) const {
    int count = 0;
    return GetStrandPointCounts(strandIndex, 1, &count) ? count : -1;
}

int IHair::GetStrandFirstVertexIndex(int strandIndex) const {
    int index = 0;
    return GetStrandFirstVertexIndices(strandIndex, 1, &index) ? index : -1;
}

std::vector<Vector3f> IHair::GetStrandPoints(int strandIndex, CoordinateSpace space) const {
    // A failed count of -1 becomes 0 and gives an empty vector, and no strand can ask for more
    // points than the hair has vertices.
    const int count = std::clamp(GetStrandPointCount(strandIndex), 0, GetVertexCount());
    std::vector<Vector3f> points(count);
    GetStrandPoints(strandIndex, 0, count, points.data(), space);
    return points;
}

std::vector<StrandId> IHair::GetStrandIds() const {
    const int count = GetStrandCount();
    std::vector<StrandId> ids(count);
    GetStrandIds(0, count, ids.data());
    return ids;
}

std::vector<Vector3f> IHair::GetStrandTextureCoordinates(int channelIndex) const {
    const int count = GetStrandCount();
    std::vector<Vector3f> coordinates(count);
    GetTextureCoordinates(channelIndex, 0, count, coordinates.data(), PerStrand);
    return coordinates;
}

bool IHair::ValidateStrandToObjectTransforms(const IPolygonMeshSA* mesh, bool keepStrandSpace) const {
    // The transforms are a cache of the roots, kept in mutable storage.
    return const_cast<IHair*>(this)->SetPropertyValues(ValidateTransformsProperty, keepStrandSpace, 0, mesh);
}

int IHair::GetChannelIndex(StrandDataType type, std::wstring_view name) const {
    return FindName(GetStrandChannelNames(type), name);
}

std::vector<StrandChannelName> IHair::GetStrandChannelNames(StrandDataType type) const {
    const int count = GetStrandChannelCount(type);
    std::vector<StrandChannelName> names(count);
    GetStrandChannelNames(type, 0, count, names.data());
    return names;
}

float IHair::GetStrandChannelData(int channelIndex, int strandIndex) const {
    float value = 0;
    GetStrandChannelData(PerStrand, channelIndex, strandIndex, 1, &value);
    return value;
}

float IHair::GetStrandChannelData(int channelIndex, int strandIndex, int pointIndex) const {
    return GetVertexChannelData(channelIndex, GetVertexIndex(*this, strandIndex, pointIndex));
}

float IHair::GetVertexChannelData(int channelIndex, int vertexIndex) const {
    // Stays 0 when the accessor writes nothing.
    float value = 0;
    GetStrandChannelData(PerVertex, channelIndex, vertexIndex, 1, &value);
    return value;
}

bool IHair::SetStrandChannelData(int channelIndex, int strandIndex, float value) {
    return SetStrandChannelData(PerStrand, channelIndex, strandIndex, 1, &value);
}

bool IHair::SetStrandChannelData(int channelIndex, int strandIndex, int pointIndex, float value) {
    return SetStrandChannelData(PerVertex, channelIndex, GetVertexIndex(*this, strandIndex, pointIndex), 1, &value);
}

void IHair::SetStrandChannelAllData(StrandDataType type, int firstChannel, int channelCount, float value) {
    for (int channel = std::max(firstChannel, 0); channel < GetStrandChannelCount(type); ++channel) {
        // A count of -1 runs to the last channel. Otherwise the range is measured from the first
        // channel as given, even if negative: from -2 with a count of 3, only channel 0 is filled.
        // The 64-bit difference cannot overflow.
        if (channelCount != -1 && std::int64_t{channel} - firstChannel >= channelCount) break;
        const Span<float> values = WriteStrandChannel(type, channel);
        Core::BulkMemory::Fill(values.data(), values.size(), &value, sizeof(value));
    }
}

std::wstring IHair::GetUniqueStrandChannelName(StrandDataType type, std::wstring_view baseName) const {
    const std::vector<StrandChannelName> names = GetStrandChannelNames(type);
    std::wstring candidate(baseName);
    // Names are compared as they would be stored, and a long one gives way to its number.
    for (int number = 1; FindName(names, StrandChannelName(candidate).View()) >= 0; ++number) {
        const std::wstring suffix = std::to_wstring(number);
        // The number is added to the base name, not to the last candidate, so a taken "Width"
        // leads to "Width1" and then "Width2". A two-digit number leaves the base two characters
        // less than the maximum.
        candidate = std::wstring(baseName.substr(0, StrandChannelName::MaxLength - suffix.size())) + suffix;
    }
    return candidate;
}

void IHair::SetUniqueStrandChannelName(StrandDataType type, int channelIndex, std::wstring_view name) {
    // Converted to its stored form, the same form in which the search compared it.
    const StrandChannelName unique(GetUniqueStrandChannelName(type, name));
    SetStrandChannelNames(type, channelIndex, 1, &unique);
}

}  // namespace Quorvel::Plumara
