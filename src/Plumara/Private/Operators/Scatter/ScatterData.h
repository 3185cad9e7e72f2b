#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Operators/Scatter/ScatterReference.h"

namespace Quorvel::Plumara {

/// The output of one scatter run, strand by strand, and where its channels and texture coordinates come from.
///
/// The caller sets the counts, calls `Resize`, then appends every output strand in order: an input strand that stays
/// as it is through `CopyInputStrand`, or a reference strand whose points it has written at the vertex cursor through
/// `CopyReferenceStrand`. `CopyOutput` then writes the whole hair in one pass.
class ScatterData {
public:
    /// A run of elements copied from a source hair: [sourceIndex, sourceIndex + count) to [targetIndex, ...).
    struct ChannelDataMapping {
        int sourceIndex = 0;
        int targetIndex = 0;
        int count = 0;

        friend bool operator==(const ChannelDataMapping&, const ChannelDataMapping&) = default;
    };

    /// The runs of each source hair: the input's first, then each reference's in the order of the reference list.
    /// A hair that gives nothing has no runs.
    using ChannelData = std::vector<std::vector<ChannelDataMapping>>;

    /// What every input strand becomes where each becomes the same, whatever its id: it passes through, or it is
    /// placed as the reference strands of these keys, in their order, which may be none.
    struct InstanceOfAnyStrand {
        bool passesThrough = false;
        std::vector<StrandId> referenceKeys;
    };

    /// What the ids of a hair's new strands are derived from: its id, or its index when it has none.
    static StrandId GetStrandKey(const IHair& hair, int strand);

    /// The hairs must outlive it. A reference listed twice is one source.
    ScatterData(const IHair& input, Span<const IHair* const> references);

    /// Sizes the output arrays for the switches set, and marks every input strand as not yet written. They are those
    /// of a new hair of the output's class, which becomes the output only in `CopyOutput`. An input strand whose entry
    /// in `distribution` is a group makes `count(group)`, a pair of strand and vertex counts; any other stays as it
    /// is. False, with an error, when that makes more than a hair can hold.
    template <class Count>
    bool Resize(const IHair& input, Span<const int> distribution, Count count, const IHair& output) {
        std::int64_t strandCount = 0, vertexCount = 0;
        for (int strand = 0; strand < input.GetStrandCount(); ++strand) {
            const auto [strands, vertices] = distribution[strand] >= 0
                                                 ? count(distribution[strand])
                                                 : std::pair(1, std::max(input.GetStrandPointCount(strand), 0));
            strandCount += strands;
            vertexCount += vertices;
        }
        return Resize(input.GetStrandCount(), strandCount, vertexCount, output);
    }
    bool Resize(int inputStrandCount, std::int64_t strandCount, std::int64_t vertexCount, const IHair& output);

    /// Measures each reference and reads its points in `space`, and switches on the optional arrays that the input or a
    /// reference has. False when a reference is null.
    bool MeasureReferences(const IHair& input, Span<const IHair* const> references, bool measureSize,
                           bool measureLength, IHair::CoordinateSpace space, std::vector<ScatterReference>& measured);

    /// What `GetInputRoot` logs for a scattered strand whose parent has no output.
    static constexpr const char* OldParentError = "Internal error: Cannot find old parent strand";

    /// An input strand's root, with the strand that it hangs from, if any, replaced by that strand's output. False,
    /// with `error` logged, when that has no output yet.
    bool GetInputRoot(const IHair& input, int strand, int inputStrandCount, const char* error,
                      MeshSurfacePosition& root) const;

    /// Writes the strand group of an output strand: the input strand's or the reference strand's, as the settings say.
    bool ReadStrandGroup(const IHair& input, int inputStrand, const IHair& reference, int referenceStrand, int output);

    /// Appends an input strand as it is, with its points in `space`. False, with an error, when it hangs from a strand
    /// that has no output yet.
    bool CopyInputStrand(const IHair& hair, int strand, int inputStrandCount, IHair::CoordinateSpace space);

    /// Appends a reference strand that was placed on an input strand; its points are already at the vertex cursor.
    void CopyReferenceStrand(const IHair& input, const IHair* reference, int inputStrand, int referenceStrand,
                             int referenceFirstVertex, int vertexCount, const MeshSurfacePosition& surfacePosition);

    /// Records that `count` elements of a hair land in the output, joining the run before when they follow on it.
    void TryMergeMapping(const IHair* hair, int sourceIndex, int targetIndex, int count,
                         ChannelData& channelData) const;

    /// Replaces the contents of the output by the strands appended, sharing their arrays. Throws `std::logic_error`
    /// unless every strand counted was appended.
    void CopyOutput(IHair& output, IHair::CoordinateSpace space, bool useStrandToObjectTransforms);

    /// The float channels of a type, merged by name in the order in which the sources name them.
    void CopySelectedChannelDataToOutput(IHair& output, IHair::StrandDataType dataType, int elementCount) const;
    /// Appends the texture channels of a type after the output's own.
    void CopySelectedTextureDataToOutput(const ChannelData& channelData, IHair& output, IHair::StrandDataType dataType,
                                         int elementCount) const;
    /// The texture channels of a type, merged by their position among each source's channels of that type.
    std::vector<std::vector<Vector3f>> GetSelectedTextureCoordinatesByChannel(const ChannelData& channelData,
                                                                              IHair::StrandDataType dataType,
                                                                              int elementCount) const;
    /// Lays out each island group of the output strands in a texture atlas, one output channel for each channel.
    void CreateTextureAtlas(IHair& output, const ChannelData& channelData, IHair::StrandDataType dataType) const;

    // The output, filled by cursor. The arrays but the ids are those of the new hair; the optional ones are empty
    // when they are off.

    int outputStrandCount_ = 0;
    int outputVertexCount_ = 0;
    int outputVertexOffset_ = 0;
    int outputStrandIndex_ = 0;
    Span<Vector3f> vertices_;
    Span<StrandTopology> topologies_;
    Span<MeshSurfacePosition> surfacePositions_;
    /// The ids that the output strands want, before the store gives those that an earlier one holds others.
    std::vector<StrandId> strandIds_;
    /// Set where every input strand becomes the same whatever its id, and a share is to count what the whole hair makes
    /// of the strands that it lacks.
    std::optional<InstanceOfAnyStrand> instanceOfAnyStrand_;
    Span<float> widths_;
    Span<int> strandGroups_;
    Span<float> strandRotations_;
    /// The output strand of each input strand: -1 until it is written, and `NoInstance` for one scattered as a
    /// reference without strands. A scattered strand's is its instance's first.
    std::vector<int> inputToOutputStrandIndices_;
    /// What an input strand whose instance is nothing maps to.
    static constexpr int NoInstance = -2;
    /// The frames of output strands without a root, in the order of the output strands, where the output keeps no
    /// frames of its own.
    std::vector<std::pair<int, Xform3f>> strandToObjectTransforms_;
    /// For output in strand space: a strand on the mesh keeps its input strand's frame until it is framed on the mesh
    /// again, rather than stand at the origin. Set before `Resize`.
    bool keepsFramesOfRootsOnMesh_ = false;
    /// With `keepsFramesOfRootsOnMesh_`, the output's own frames, which every strand that hangs from no other strand
    /// writes at once.
    Span<Xform3f> frames_;

    // The sources of the channels and texture coordinates.

    ChannelData perStrandChannelData_, perVertexChannelData_;
    ChannelData perStrandTextureData_, perVertexTextureData_;
    ChannelData separatePerStrandTextureData_, separatePerVertexTextureData_;
    ChannelData generatedPerStrandTextureData_, generatedPerVertexTextureData_;

    // Which optional arrays the output gets, and the scatter's settings.

    bool hasWidths_ = false;
    bool hasStrandRotations_ = false;
    bool hasStrandGroups_ = false;
    bool ignoredStrandsChannels_ = true;
    bool ignoredStrandsTextureCoordinates_ = true;
    bool perVertexChannels_ = true;
    bool perVertexTextureCoordinates_ = true;
    /// "None", "Input", "Scattered" or "Both".
    int perStrandChannels_ = 3;
    /// "Drop", "FromBase", "FromScattered" or "Both".
    int perStrandTextureCoordinates_ = 3;
    bool separatePerStrandTextureCoordinates_ = false;
    bool separatePerVertexTextureCoordinates_ = false;
    bool generateTextureAtlas_ = false;
    /// "None", "CopyReference", "CopyInput" or "Atlas".
    int textureCoordinateGenerationMethod_ = 0;
    int textureAtlasGenerationMethod_ = 0;
    /// "None", "Reference" or "Input".
    int textureAtlasScalingMethod_ = 1;
    int textureAtlasMaxIslandCount_ = 2;
    bool useInputStrandGroups_ = false;

    /// The texture-atlas group of each output strand, and the scale of its island.
    std::vector<int> atlasIslandGroups_;
    std::vector<std::pair<float, float>> atlasScales_;

private:
    /// Records the frame of an output strand that hangs from no other: its input strand's, and for one on the mesh
    /// turned by as much as the output strand's rotation differs from the input strand's, as its root would frame it.
    void KeepFrame(const IHair& input, int inputStrand, int output, const MeshSurfacePosition& root);

    /// The source number of a hair, or -1 for one that is neither the input nor a reference.
    int GetSourceIndex(const IHair* hair) const;

    /// The input first, then the references, each once.
    std::vector<const IHair*> sources_;
    /// What becomes the output.
    std::unique_ptr<IHair> result_;
};

}  // namespace Quorvel::Plumara
