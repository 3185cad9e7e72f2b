// Writing the output of a scatter run: strands, merged channels, texture coordinates and the texture atlas.

#include <algorithm>
#include <cmath>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Operators/Scatter/ScatterData.h"
#include "Plumara/Private/Strands/StrandTextureAtlas.h"

namespace Quorvel::Plumara {
namespace {

/// Copies the runs of one source into an output array, refusing runs that leave either.
template <class T>
void CopyRuns(Span<const T> source, std::vector<T>& target, Span<const ScatterData::ChannelDataMapping> mappings) {
    for (const ScatterData::ChannelDataMapping& run : mappings) {
        // Testing the count first and then comparing against size minus count keeps the sum of
        // index and count from overflowing. With 10 elements and a run of 4, the last index
        // accepted is 6.
        const bool fits = run.count >= 0 && run.sourceIndex >= 0 && run.sourceIndex <= source.size() - run.count &&
                          run.targetIndex >= 0 && run.targetIndex <= std::ssize(target) - run.count;
        if (!fits) QV_THROW(Logic, "result");
        std::copy_n(source.begin() + run.sourceIndex, run.count, target.begin() + run.targetIndex);
    }
}

template <class T>
void WriteAll(Span<T> target, const std::vector<T>& values) {
    // The target is the hair's own array, so this catches a hair that sized it for another number
    // of elements before the copy could run past its end.
    if (target.size() != std::ssize(values)) QV_THROW(Logic, "result");
    std::copy(values.begin(), values.end(), target.begin());
}

/// The grid cell of each island group when the islands keep their own size: about square, with a margin of a
/// hundredth of a cell about each.
std::vector<std::pair<int, Vector3f>> LayOutOnGrid(const StrandTextureIslands& islands) {
    // Cells are 1.02 units apart, with 0.01 before the first island and after the last. With two
    // columns a cell is about 0.49 wide, so u = 0 in the first lands near 0.005 and u = 1 in the
    // second near 0.995.
    constexpr float Spacing = 1.02f, Margin = 0.01f;
    const int groupCount = static_cast<int>(islands.size());
    // Taking one off before the root keeps a full square from gaining a column: 4 groups give 2
    // columns and 2 rows, 5 give 3 columns and 2 rows.
    const int columns = static_cast<int>(std::sqrt(static_cast<float>(groupCount - 1))) + 1;
    const int rows = (groupCount - 1) / columns + 1;
    const float cellWidth = (1 / Spacing) / static_cast<float>(columns);
    const float cellHeight = (1 / Spacing) / static_cast<float>(rows);

    std::vector<std::pair<int, Vector3f>> placed;
    int cell = 0;
    // Cells are numbered by counting groups, not by group number, so gaps between the numbers
    // leave no empty cells. All islands of one group share its cell.
    for (const auto& [group, byKey] : islands) {
        const auto column = static_cast<float>(cell % columns), row = static_cast<float>(cell / columns);
        for (const auto& [key, island] : byKey) {
            for (std::size_t point = 0; point < island.points.size(); ++point) {
                const Geometry::Vector2f& uv = island.points[point];
                // The coordinates are not normalised here, so only those from 0 to 1 are sure to
                // stay within their cell.
                placed.emplace_back(island.indices[point], Vector3f((uv.x() + column * Spacing + Margin) * cellWidth,
                                                                    (uv.y() + row * Spacing + Margin) * cellHeight, 0));
            }
        }
        ++cell;
    }
    return placed;
}

}  // namespace

// Everything is finished on `result_` and handed over by the last copy, so a throw before that
// leaves the output as it was, and the sources are read in full before the output changes.
void ScatterData::CopyOutput(IHair& output, IHair::CoordinateSpace space, bool useStrandToObjectTransforms) {
    QV_REQUIRE(outputStrandIndex_ == outputStrandCount_);
    QV_REQUIRE(outputVertexOffset_ == outputVertexCount_);
    // The hair is released at the end, so each call needs a `Resize` and a full round of appends
    // before it.
    QV_REQUIRE(result_ != nullptr);

    IHair& result = *result_;
    // This must be the space in which the points were appended, as `ApplyWithSeparation` does by
    // using `IHair::Strand` for both.
    result.SetCoordinateSpaceInternal(space);
    result.SetUseStrandIds(true);
    result.SetUsesGuideDependency(false);
    // The counts are set again to size what is switched on now.
    result.SetUseStrandToObjectTransforms(useStrandToObjectTransforms || !strandToObjectTransforms_.empty());
    result.SetStrandCount(outputStrandCount_);
    if (!result.SetStrandIds(0, outputStrandCount_, strandIds_.data())) QV_THROW(Logic, "result");
    if (!strandToObjectTransforms_.empty()) {
        const Span<Xform3f> transforms = result.WriteStrandToObjectTransforms();
        // The list is sparse: each pair names its output strand, and strands without a pair are
        // not touched here.
        for (const auto& [strand, transform] : strandToObjectTransforms_) transforms[strand] = transform;
    }

    CopySelectedChannelDataToOutput(result, IHair::PerStrand, outputStrandCount_);
    CopySelectedChannelDataToOutput(result, IHair::PerVertex, outputVertexCount_);

    // The frames of strands on the mesh and the bounds are stale too, not only those of strands on strands.
    result.InvalidateGeometryCache();
    if (auto* base = dynamic_cast<HairBaseSA*>(&result)) base->InvalidateSurfaceTransforms();

    // The numbers follow the order of the names given at the field, with 0 for "None". Each copy
    // appends, so for 1 the per-strand channels come before the per-vertex ones.
    switch (textureCoordinateGenerationMethod_) {
        case 1:
            CopySelectedTextureDataToOutput(generatedPerStrandTextureData_, result, IHair::PerStrand,
                                            outputStrandCount_);
            CopySelectedTextureDataToOutput(generatedPerVertexTextureData_, result, IHair::PerVertex,
                                            outputVertexCount_);
            break;
        case 2:
            CopySelectedTextureDataToOutput(generatedPerStrandTextureData_, result, IHair::PerStrand,
                                            outputStrandCount_);
            break;
        case 3: CreateTextureAtlas(result, generatedPerVertexTextureData_, IHair::PerVertex); break;
        default: break;
    }

    output.CopyFrom(result);
    // These spans view the arrays of `result_`, so they are cleared along with it rather than left
    // dangling.
    vertices_ = {};
    topologies_ = {};
    surfacePositions_ = {};
    widths_ = {};
    strandGroups_ = {};
    strandRotations_ = {};
    frames_ = {};
    result_.reset();
}

// Values are gathered in temporary arrays first, because the number of channels is known only once
// every source has been read. If the input has channels a and b and a reference b and c, the
// output gets a, b and c, and the reference's elements hold 0 in a.
void ScatterData::CopySelectedChannelDataToOutput(IHair& output, IHair::StrandDataType dataType,
                                                  int elementCount) const {
    const ChannelData& channelData = dataType == IHair::PerStrand ? perStrandChannelData_ : perVertexChannelData_;
    std::vector<StrandChannelName> names;
    std::vector<std::vector<float>> values;
    for (std::size_t source = 0; source < channelData.size(); ++source) {
        // A source that gave no elements adds no names either, which would otherwise make channels
        // of nothing but zeros.
        if (channelData[source].empty()) continue;
        const IHair& hair = *sources_[source];
        const std::vector<StrandChannelName> own = hair.GetStrandChannelNames(dataType);
        for (int channel = 0; channel < std::ssize(own); ++channel) {
            auto found = std::find(names.begin(), names.end(), own[channel]);
            if (found == names.end()) {
                names.push_back(own[channel]);
                values.emplace_back(elementCount, 0.0f);
                // Appending may move the names in memory and invalidate the iterator, so it is
                // taken again. `names` and `values` grow together, which lets one index serve
                // both.
                found = names.end() - 1;
            }
            CopyRuns(hair.ReadStrandChannel(dataType, channel), values[found - names.begin()], channelData[source]);
        }
    }

    // The count is set even when it is zero, so the early return below still leaves a definite
    // number of channels.
    output.SetStrandChannelCount(dataType, static_cast<int>(names.size()));
    if (names.empty()) return;
    if (!output.SetStrandChannelNames(dataType, 0, static_cast<int>(names.size()), names.data()))
        QV_THROW(Logic, "result");
    for (int channel = 0; channel < std::ssize(values); ++channel)
        WriteAll(output.WriteStrandChannel(dataType, channel), values[channel]);
}

std::vector<std::vector<Vector3f>> ScatterData::GetSelectedTextureCoordinatesByChannel(const ChannelData& channelData,
                                                                                       IHair::StrandDataType dataType,
                                                                                       int elementCount) const {
    std::vector<std::vector<Vector3f>> channels;
    for (std::size_t source = 0; source < channelData.size(); ++source) {
        if (channelData[source].empty()) continue;
        const IHair& hair = *sources_[source];
        // Counts only channels of the wanted type. In a hair with per-vertex, per-strand and
        // per-vertex channels, channels 0 and 2 take per-vertex positions 0 and 1.
        int position = 0;
        for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel) {
            if (hair.GetTextureCoordinateDataType(channel) != dataType) continue;
            // The position is at most one past the end, so adding one channel is enough. Elements
            // of sources with fewer channels keep the default coordinate.
            if (std::ssize(channels) <= position) channels.emplace_back(elementCount, Vector3f());
            CopyRuns(hair.ReadTextureCoordinates(channel), channels[position], channelData[source]);
            ++position;
        }
    }
    return channels;
}

void ScatterData::CopySelectedTextureDataToOutput(const ChannelData& channelData, IHair& output,
                                                  IHair::StrandDataType dataType, int elementCount) const {
    const std::vector<std::vector<Vector3f>> channels =
        GetSelectedTextureCoordinatesByChannel(channelData, dataType, elementCount);
    // Read before the count grows, since it is both the number of channels to keep and the index
    // of the first new one.
    const int first = output.GetTextureCoordinateChannelCount();
    output.SetTextureCoordinateChannelCount(first + static_cast<int>(channels.size()));
    for (int channel = 0; channel < std::ssize(channels); ++channel)
        WriteAll(output.WriteTextureCoordinates(first + channel, dataType), channels[channel]);
}

void ScatterData::CreateTextureAtlas(IHair& output, const ChannelData& channelData,
                                     IHair::StrandDataType dataType) const {
    const bool perVertex = dataType == IHair::PerVertex;
    const int elementCount = perVertex ? output.GetVertexCount() : output.GetStrandCount();
    const std::vector<std::vector<Vector3f>> channels =
        GetSelectedTextureCoordinatesByChannel(channelData, dataType, elementCount);
    // Scales are used only when there is one for each output strand; otherwise every strand counts
    // as 1 by 1.
    const bool scales = textureAtlasScalingMethod_ != 0 && std::ssize(atlasScales_) == outputStrandCount_;
    const StrandLayout layout = output.GetStrandLayout();

    for (int channel = 0; channel < std::ssize(channels); ++channel) {
        const std::vector<Vector3f>& coordinates = channels[channel];
        StrandTextureIslands islands;
        for (int strand = 0; strand < std::min<int>(outputStrandCount_, std::ssize(atlasIslandGroups_)); ++strand) {
            // All strands of a group are gathered under key 0, so the layout moves them together
            // as one island. The entry is created by the first strand that asks for it.
            StrandTextureIsland& island = islands[atlasIslandGroups_[strand]][0];
            if (!perVertex) {
                island.indices.push_back(strand);
                island.points.emplace_back(coordinates[strand].x(), coordinates[strand].y());
                continue;
            }
            // Scaling comes before the layout, so islands enter it at their relative sizes: a
            // scale of (2, 0.5) turns (0.5, 1) into (1, 0.5).
            const auto [scaleU, scaleV] = scales ? atlasScales_[strand] : std::pair(1.0f, 1.0f);
            const StrandTopology topology = layout[strand];
            for (int vertex = topology.startingVertexIndex;
                 vertex < topology.startingVertexIndex + topology.vertexCount; ++vertex) {
                // The index is that of the output vertex, which lets the placed coordinates be
                // written back in whatever order the layout returns them.
                island.indices.push_back(vertex);
                island.points.emplace_back(coordinates[vertex].x() * scaleU, coordinates[vertex].y() * scaleV);
            }
        }

        const std::vector<std::pair<int, Vector3f>> placed =
            textureAtlasScalingMethod_ != 0 ? GenerateTextureAtlasVertices(islands, true) : LayOutOnGrid(islands);
        if (placed.empty()) {
            QV_LOG_WARNING("Cannot generate texture atlas for channel {}", channel);
            continue;
        }
        // The channel is added only once there is something to put in it, so a skipped one leaves
        // no gap: if channel 0 fails, channel 1 takes its number.
        const int added = output.GetTextureCoordinateChannelCount();
        output.SetTextureCoordinateChannelCount(added + 1);
        const Span<Vector3f> target = output.WriteTextureCoordinates(added, dataType);
        for (const auto& [element, coordinate] : placed)
            if (element >= 0 && element < target.size()) target[element] = coordinate;
    }
}

}  // namespace Quorvel::Plumara
