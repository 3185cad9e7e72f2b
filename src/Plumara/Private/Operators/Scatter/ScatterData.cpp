// Appending the output strands of a scatter run.

#include "Plumara/Private/Operators/Scatter/ScatterData.h"

#include <algorithm>
#include <climits>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

/// Whether the strand-data settings name this source: 1 and 3 the input, 2 and 3 the scattered strands.
bool TakesInput(int setting) {
    return setting == 1 || setting == 3;
}

bool TakesScattered(int setting) {
    return setting == 2 || setting == 3;
}

}  // namespace

// Strands without a stored id fall back to their index, so the ids hashed from this key then
// depend on strand order.
StrandId ScatterData::GetStrandKey(const IHair& hair, int strand) {
    const Span<const StrandId> ids = hair.ReadStrandIds();
    return strand < ids.size() ? ids[strand] : static_cast<StrandId>(strand);
}

// The input takes index 0, which Resize relies on when it reads sources_.front(). Null references
// are skipped and repeated pointers stored once: references A, null, A, B give input, A, B. A
// reference that is the input itself shares index 0.
ScatterData::ScatterData(const IHair& input, Span<const IHair* const> references) {
    sources_.push_back(&input);
    for (const IHair* reference : references)
        if (reference && std::find(sources_.begin(), sources_.end(), reference) == sources_.end())
            sources_.push_back(reference);
}

int ScatterData::GetSourceIndex(const IHair* hair) const {
    const auto found = std::find(sources_.begin(), sources_.end(), hair);
    return found == sources_.end() ? -1 : static_cast<int>(found - sources_.begin());
}

// Call after MeasureReferences, because the flags it gathers decide which arrays the result gets.
// A failed call returns before changing any member.
bool ScatterData::Resize(int inputStrandCount, std::int64_t strandCount, std::int64_t vertexCount,
                         const IHair& output) {
    // The counts arrive as 64-bit values so that this test can run before they are narrowed:
    // 50,000 instances of 50,000 vertices make 2.5 billion, past the int limit of 2,147,483,647.
    if (strandCount > INT_MAX || vertexCount > INT_MAX) {
        QV_LOG_ERROR("Cannot scatter {} strands of {} vertices: too many", strandCount, vertexCount);
        return false;
    }
    outputStrandCount_ = static_cast<int>(strandCount);
    outputVertexCount_ = static_cast<int>(vertexCount);
    // Every input strand starts without an output. CopyInputStrand fills in its own entry, and
    // GetInputRoot looks parents up here.
    inputToOutputStrandIndices_.assign(inputStrandCount, -1);
    // The vertices are left as they come, as every one is written.
    result_.reset(output.Instantiate());
    IHair& result = *result_;
    result.SetUsesStrandTopology(true);
    result.SetUseSurfaceDependency(true);
    result.SetUseWidths(hasWidths_);
    result.SetUsesStrandGroups(hasStrandGroups_);
    result.SetUseStrandRotations(hasStrandRotations_);
    result.SetUseStrandToObjectTransforms(keepsFramesOfRootsOnMesh_);
    // The strands on the mesh are framed there as the input's are, however often they are framed again.
    const auto* input = dynamic_cast<const HairBaseSA*>(sources_.front());
    if (auto* framed = dynamic_cast<HairBaseSA*>(&result); input && framed) {
        framed->SetDisplacementOffset(input->GetDisplacementOffset());
        framed->SetUseTopologyOrientation(input->HasTopologyOrientation());
    }
    result.SetStrandCount(outputStrandCount_);
    result.SetVertexCount(outputVertexCount_);
    // The spans are taken only after both counts are set, since resizing an array can move it and
    // leave an earlier span dangling.
    vertices_ = result.WriteVertices();
    topologies_ = result.WriteStrandTopologies();
    surfacePositions_ = result.WriteSurfaceDependencies();
    // An array that is not in use gets an empty span, so code that writes through these spans has
    // to test the same flag first.
    widths_ = hasWidths_ ? result.WriteWidths() : Span<float>();
    strandGroups_ = hasStrandGroups_ ? result.WriteStrandGroups() : Span<int>();
    strandRotations_ = hasStrandRotations_ ? result.WriteStrandRotations() : Span<float>();
    frames_ = keepsFramesOfRootsOnMesh_ ? result.WriteStrandToObjectTransforms() : Span<Xform3f>();
    strandIds_.resize(outputStrandCount_);
    if (generateTextureAtlas_) {
        atlasIslandGroups_.assign(outputStrandCount_, 0);
        if (textureAtlasScalingMethod_ != 0) atlasScales_.assign(outputStrandCount_, {1.0f, 1.0f});
    }
    return true;
}

// Records that a run of strands or vertices of one source supplies a run of the output; no channel
// values are copied here. A hair that is not among the sources is ignored.
void ScatterData::TryMergeMapping(const IHair* hair, int sourceIndex, int targetIndex, int count,
                                  ChannelData& channelData) const {
    const int source = GetSourceIndex(hair);
    if (source < 0) return;
    // The list grows only as far as the highest source used, so it can be shorter than sources_,
    // with empty entries for sources that gave nothing.
    if (std::ssize(channelData) <= source) channelData.resize(source + 1);
    std::vector<ChannelDataMapping>& mappings = channelData[source];
    if (!mappings.empty()) {
        ChannelDataMapping& last = mappings.back();
        // Source and target must both continue the last run. Strand 4 to 10, then 5 to 11, merge
        // into {4, 10, 2}; 7 to 12 then starts a new run, as 4 + 2 is not 7. Only the last run is
        // compared, so appending in output order keeps the lists short.
        if (last.sourceIndex + last.count == sourceIndex && last.targetIndex + last.count == targetIndex) {
            last.count += count;
            return;
        }
    }
    mappings.push_back({sourceIndex, targetIndex, count});
}

// One source with rotations or groups is enough for the whole output to carry them. Widths are
// only added to what hasWidths_ already holds. On failure, the entries measured so far, the
// invalid one included, stay in the vector.
bool ScatterData::MeasureReferences(const IHair& input, Span<const IHair* const> references, bool measureSize,
                                    bool measureLength, IHair::CoordinateSpace space,
                                    std::vector<ScatterReference>& measured) {
    hasStrandRotations_ = input.HasStrandRotations();
    hasStrandGroups_ = input.HasStrandGroups();
    for (const IHair* reference : references) {
        ScatterReference& added = measured.emplace_back(reference, measureSize, measureLength);
        if (!added.IsValid()) return false;
        added.ReadPoints(space);
        hasWidths_ |= reference->HasWidths();
        hasStrandRotations_ |= reference->HasStrandRotations();
        hasStrandGroups_ |= reference->HasStrandGroups();
    }
    return true;
}

// Translates the root of an input strand into output terms. If strand 7 hangs from strand 3 and
// that became output strand 12, the root's faceIndex changes from 3 to 12. Roots on a mesh and
// missing roots come back unchanged.
bool ScatterData::GetInputRoot(const IHair& input, int strand, int inputStrandCount, const char* error,
                               MeshSurfacePosition& root) const {
    root = {NoRootFace, {}};
    if (input.HasSurfaceDependency()) input.GetSurfaceDependencies(strand, 1, &root);
    if (!IsRootedOnStrand(root)) return true;
    const int parent = root.faceIndex;
    // A strand that hung from one that became nothing hangs from nothing, where it stands.
    if (parent >= 0 && parent < inputStrandCount && inputToOutputStrandIndices_[parent] == NoInstance) {
        root = {NoRootFace, {}};
        return true;
    }
    // A parent that has no output index yet fails here just like one out of range, so parents must
    // be placed before the strands that hang from them.
    if (parent < 0 || parent >= inputStrandCount || inputToOutputStrandIndices_[parent] < 0) {
        QV_LOG_ERROR("{}", error);
        return false;
    }
    root.faceIndex = inputToOutputStrandIndices_[parent];
    return true;
}

// Writes straight into strandGroups_, so it may be called only when hasStrandGroups_ is set;
// otherwise the span is empty. The caller has to handle a failed read.
bool ScatterData::ReadStrandGroup(const IHair& input, int inputStrand, const IHair& reference, int referenceStrand,
                                  int output) {
    return useInputStrandGroups_ ? input.GetStrandGroups(inputStrand, 1, strandGroups_.data() + output)
                                 : reference.GetStrandGroups(referenceStrand, 1, strandGroups_.data() + output);
}

// Passes an input strand through as the next output strand. Both cursors advance only at the end,
// so every write before that goes to the same slot. Unreadable or oversized data throws, while a
// parent that was not placed returns false.
bool ScatterData::CopyInputStrand(const IHair& hair, int strand, int inputStrandCount, IHair::CoordinateSpace space) {
    const int firstVertex = hair.GetStrandFirstVertexIndex(strand);
    const int pointCount = hair.GetStrandPointCount(strand);
    const int output = outputStrandIndex_, offset = outputVertexOffset_;
    // The room left is found by subtraction, because offset + pointCount could overflow an int.
    // The points are read only once this holds.
    const bool fits = pointCount >= 0 && firstVertex >= 0 && outputStrandIndex_ < outputStrandCount_ &&
                      pointCount <= outputVertexCount_ - offset;
    if (!fits || !hair.GetStrandPoints(strand, 0, pointCount, vertices_.data() + offset, space))
        QV_THROW(Logic, "result");

    MeshSurfacePosition root;
    if (!GetInputRoot(hair, strand, inputStrandCount,
                      "Internal error: Cannot find old parent strand for skipped strand", root))
        return false;

    topologies_[output] = {offset, pointCount};
    surfacePositions_[output] = root;
    strandIds_[output] = StrandIdHashFunction(GetStrandKey(hair, strand), 0, 0);
    // Rotations may be in use only because a reference has them, so a failed read falls back to 0.
    // This must come before KeepFrame, which reads the stored value.
    if (hasStrandRotations_ &&
        !hair.GetStrandRotationsImpl(strand, 1, strandRotations_.data() + output, IHair::PerStrand))
        strandRotations_[output] = 0;
    // A strand that hangs from nothing keeps its frame, or it would jump to the origin.
    KeepFrame(hair, strand, output, root);
    if (hasWidths_ && !hair.GetWidths(firstVertex, pointCount, widths_.data() + offset)) QV_THROW(Logic, "result");
    if (hasStrandGroups_ && !hair.GetStrandGroups(strand, 1, strandGroups_.data() + output)) QV_THROW(Logic, "result");

    if (ignoredStrandsChannels_) {
        TryMergeMapping(&hair, strand, output, 1, perStrandChannelData_);
        TryMergeMapping(&hair, firstVertex, offset, pointCount, perVertexChannelData_);
    }
    if (ignoredStrandsTextureCoordinates_) {
        TryMergeMapping(&hair, strand, output, 1, perStrandTextureData_);
        TryMergeMapping(&hair, firstVertex, offset, pointCount, perVertexTextureData_);
    }

    // From here on, strands hanging from this one can resolve their parent.
    inputToOutputStrandIndices_[strand] = output;
    outputVertexOffset_ += pointCount;
    ++outputStrandIndex_;
    return true;
}

// Strands rooted on other strands get no frame, and those on the mesh get one only when
// keepsFramesOfRootsOnMesh_ is set. The output's rotation must already be written when
// hasStrandRotations_ is set.
void ScatterData::KeepFrame(const IHair& input, int inputStrand, int output, const MeshSurfacePosition& root) {
    if (!input.HasStrandToObjectTransforms() || IsRootedOnStrand(root)) return;
    if (root.faceIndex >= 0 && !keepsFramesOfRootsOnMesh_) return;
    Xform3f frame = Xform3f::Identity();
    input.GetStrandToObjectTransforms(inputStrand, 1, &frame);
    // A frame without a root is kept as it is, whatever the rotation.
    if (root.faceIndex >= 0) {
        float inputRotation = 0;
        if (input.HasStrandRotations() &&
            !input.GetStrandRotationsImpl(inputStrand, 1, &inputRotation, IHair::PerStrand))
            inputRotation = 0;
        const float rotation = hasStrandRotations_ ? strandRotations_[output] : 0;
        // The input frame already contains the input's rotation, so only the difference is
        // applied: from 0.2 to 0.5 the frame turns by 0.3. Applying the full output rotation would
        // count the first part twice.
        frame = HairBaseSA::GetTransformWithZRotation(frame, rotation - inputRotation);
    }
    if (keepsFramesOfRootsOnMesh_) {
        frames_[output] = frame;
    } else {
        // Without the full frame array, the few frames needed are listed together with their
        // output index.
        strandToObjectTransforms_.emplace_back(output, frame);
    }
}

// Records everything about an instance strand except its shape: points, topology, widths, groups
// and rotation are the caller's to write. It advances both cursors, so the caller must use them
// before this call or remember their values. The surface position is stored as given, so a parent
// strand in it must already be an output index.
void ScatterData::CopyReferenceStrand(const IHair& input, const IHair* reference, int inputStrand, int referenceStrand,
                                      int referenceFirstVertex, int vertexCount,
                                      const MeshSurfacePosition& surfacePosition) {
    const int output = outputStrandIndex_, offset = outputVertexOffset_;
    QV_REQUIRE(output < outputStrandCount_ && vertexCount <= outputVertexCount_ - offset);
    surfacePositions_[output] = surfacePosition;
    // Both keys go into the id, so one reference strand placed on two input strands is hashed from
    // two different pairs.
    strandIds_[output] =
        StrandIdHashFunction(GetStrandKey(input, inputStrand), GetStrandKey(*reference, referenceStrand));
    KeepFrame(input, inputStrand, output, surfacePosition);

    if (TakesInput(perStrandChannels_)) TryMergeMapping(&input, inputStrand, output, 1, perStrandChannelData_);
    if (TakesScattered(perStrandChannels_))
        TryMergeMapping(reference, referenceStrand, output, 1, perStrandChannelData_);
    if (TakesInput(perStrandTextureCoordinates_))
        TryMergeMapping(&input, inputStrand, output, 1, perStrandTextureData_);
    // With setting 3 the input and the reference both map to this output strand. The separate list
    // keeps the reference's coordinates apart from the input's.
    if (TakesScattered(perStrandTextureCoordinates_)) {
        TryMergeMapping(reference, referenceStrand, output, 1,
                        separatePerStrandTextureCoordinates_ ? separatePerStrandTextureData_ : perStrandTextureData_);
    }
    // Vertex data comes from the reference alone, as the run of vertices being placed is counted
    // in the reference.
    if (perVertexChannels_)
        TryMergeMapping(reference, referenceFirstVertex, offset, vertexCount, perVertexChannelData_);
    if (perVertexTextureCoordinates_) {
        TryMergeMapping(reference, referenceFirstVertex, offset, vertexCount,
                        separatePerVertexTextureCoordinates_ ? separatePerVertexTextureData_ : perVertexTextureData_);
    }

    // The values follow the order of Scatter::TextureGeneration. Atlas, 3, starts from the
    // reference's coordinates just as CopyReference does, while CopyInput, 2, has only per-strand
    // coordinates to take.
    switch (textureCoordinateGenerationMethod_) {
        case 1:
        case 3:
            TryMergeMapping(reference, referenceStrand, output, 1, generatedPerStrandTextureData_);
            TryMergeMapping(reference, referenceFirstVertex, offset, vertexCount, generatedPerVertexTextureData_);
            break;
        case 2: TryMergeMapping(&input, inputStrand, output, 1, generatedPerStrandTextureData_); break;
        default: break;
    }

    outputVertexOffset_ += vertexCount;
    ++outputStrandIndex_;
}

}  // namespace Quorvel::Plumara
