// The strand-to-object transforms, which follow from the roots.

#include "Geometry/Native/PointBlend.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/Base/BaseStrandIndices.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandFrames.h"

namespace Quorvel::Plumara {
namespace {

/// A strand whose base strand has a higher index waits one pass over the strands for it. An update fails when strands
/// still settle in the last pass.
constexpr int PassCount = 10;

/// Frames take long enough to compute for a few hundred strands to be worth several threads.
constexpr int MinimumParallelStrandCount = 256;

/// The strands that are rooted on other strands, in an order in which their frames can be computed.
struct Generations {
    /// The base strands of each generation are rooted on the mesh, or belong to the generation before.
    std::vector<std::vector<int>> strands;
    /// False when some strand did not settle in time, or not at all.
    bool isComplete = true;
};

template <class Root>
Generations SortIntoGenerations(Span<const Root> roots, int first, int last) {
    std::vector<int> waiting;
    for (int strand = first; strand < last; ++strand) {
        if (HasBaseStrand(roots[strand])) waiting.push_back(strand);
    }
    Generations generations;
    if (waiting.empty()) return generations;

    constexpr int Unsettled = -1;
    std::vector<int> depths(last - first, 0);
    for (const int strand : waiting) {
        depths[strand - first] = Unsettled;
        const int base = roots[strand].faceIndex;
        QV_VERIFY_AS(base >= 0 && base < roots.size() && last - first > 1,
                     "baseStrandIndex >= 0 && baseStrandIndex < unsigned( wasStrandTransformComputed.size() )");
    }

    int pass = 0;
    const auto settle = [&](int strand) {
        const int base = roots[strand].faceIndex;
        if (base < first || base >= last || (pass == 0 && base > strand)) return false;
        const int depth = depths[base - first];
        if (depth == Unsettled) return false;
        if (depth == std::ssize(generations.strands)) generations.strands.emplace_back();
        generations.strands[depth].push_back(strand);
        depths[strand - first] = depth + 1;
        return true;
    };
    for (; pass < PassCount && !waiting.empty(); ++pass) {
        std::vector<int> stillWaiting;
        for (const int strand : waiting) {
            if (!settle(strand)) stillWaiting.push_back(strand);
        }
        waiting = std::move(stillWaiting);
    }
    generations.isComplete = pass < PassCount;
    return generations;
}

/// The blend of two frames, made a rotation again: it looks along the blend of their directions, with its X axis as
/// near the blend of theirs as is square to that. Blended column by column, two frames that turn about different axes
/// give axes that are no longer square, and a strand that stood in such a frame would be sheared, its length and
/// shape changed from those that it has in the frame. Where the blend has no direction, or its X axis runs along it,
/// as midway between frames that look nearly back, it tells no frame: the nearer of the two stands in for it there.
Xform3f BlendFrames(const Xform3f& from, const Xform3f& to, float t) {
    Xform3f frame = Lerp(from, to, t);
    constexpr float ParallelSine = 1e-3f;
    const Vector3f blendedZ = frame.column(2), blendedX = frame.column(0);
    const Vector3f direction = GetDirectionOrXAxis(blendedZ);
    const Vector3f side = Cross(direction, blendedX);
    if (!(blendedZ.length() > ParallelSine) || !(side.length() > ParallelSine * blendedX.length())) {
        const Xform3f& nearer = t < 0.5f ? from : to;
        for (int axis = 0; axis < 3; ++axis) frame.setColumn(axis, GetDirectionOrXAxis(nearer.column(axis)));
        return frame;
    }
    return SquareFrame(frame.translation(), direction, side);
}

/// The frame at a position from 0 to 1 along a base strand, in that strand's space. With `keepsShared`, its origin
/// keeps each coordinate that the points about it share, as `MustKeepShared` asks.
Xform3f InterpolateVertexFrames(Span<const Xform3f> frames, float position, int baseStrand, int firstVertex,
                                bool keepsShared) {
    if (frames.empty()) return Xform3f::Identity();
    const int segmentCount = frames.size() - 1;
    const float scaled = (position > 0 ? std::min(position, 1.0f) : 0) * static_cast<float>(segmentCount);
    const int point = std::min(static_cast<int>(scaled), segmentCount);
    const int nextPoint = point < segmentCount ? point + 1 : 0;

    // A base strand this far out has been damaged, and its frames no longer mean anything. It is reported, and the
    // strand keeps the base strand's own frame: a throw here would end whatever read the transforms, which may be the
    // host's drawing of a scene that was just opened. The bound lies well past the longest strand that the
    // modifiers' limits let grow.
    constexpr float MaximumDistanceSquared = 1e16f;
    if (!QV_VERIFY_AS(frames[nextPoint].translation().lengthSquared() < MaximumDistanceSquared,
                      "secondTransformTranslation.lengthSquared() < 1e16f",
                      "First vertex: {}, Second vertex: {}, baseStrandIndex: {}", firstVertex + point,
                      firstVertex + nextPoint, baseStrand)) {
        return Xform3f::Identity();
    }

    const float t = scaled - static_cast<float>(point);
    Xform3f frame = BlendFrames(frames[point], frames[nextPoint], t);
    if (keepsShared)
        frame.setTranslation(
            Geometry::BlendKeepingShared(frames[point].translation(), frames[nextPoint].translation(), t));
    return frame;
}

}  // namespace

/// One recomputation of the frames of a range of strands. It runs while other readers wait for the transforms, so it
/// uses nothing that validates them.
class HairBaseSA::TransformUpdate {
public:
    TransformUpdate(HairBaseSA& hair, const IPolygonMeshSA* mesh) : hair_(hair), mesh_(mesh) {}

    bool Run(int firstStrand, int count, bool recomputeSurface) {
        if (!hair_.usesSurfaceDependency_ && !hair_.usesSurfaceDependency2_) {
            RotateStoredFrames();
            return true;
        }
        if (!QV_VERIFY(firstStrand >= 0)) return false;

        const int strandCount = std::min(hair_.GetStrandCount(), hair_.ReadStoredTransforms().size());
        first_ = firstStrand;
        last_ = count == -1 || count > strandCount - first_ ? strandCount : first_ + count;
        return hair_.usesSurfaceDependency2_ ? Run(hair_.ReadSurfaceDependencies2(), recomputeSurface)
                                             : Run(hair_.ReadSurfaceDependencies(), recomputeSurface);
    }

private:
    template <class Root>
    bool Run(Span<const Root> roots, bool recomputeSurface) {
        last_ = std::min(last_, roots.size());
        if (first_ >= last_) return true;
        if (recomputeSurface && mesh_) PlaceOnMesh(roots);

        const Generations generations = SortIntoGenerations(roots, first_, last_);
        for (const std::vector<int>& strands : generations.strands) PlaceOnBaseStrands(roots, strands);
        if (recomputeSurface && mesh_) hair_.ForgetRotationsOfStoredFrames();
        if (!generations.isComplete) {
            QV_LOG_ERROR("Strand transform dependency is too deep, cannot calculate all transforms");
        }
        return generations.isComplete;
    }

    template <class Root>
    void PlaceOnMesh(Span<const Root> roots) {
        constexpr bool OnPolygons = std::is_same_v<Root, SurfacePosition>;
        OnPolygons ? mesh_->ValidatePolygonVertexNormals() : mesh_->ValidateTriangleVertexNormals();
        const int faceCount = OnPolygons ? mesh_->GetPolygonCount() : mesh_->GetTriangleCount();
        PrepareDisplacements();

        const Span<Xform3f> transforms = hair_.WriteStrandToObjectTransforms();
        const auto place = [&](int first, int last) {
            IPolygonMeshSA::GetSurfaceTransformationContext context;
            for (int strand = first; strand < last; ++strand) {
                const Root& root = roots[strand];
                if (root.faceIndex < 0 || IsRootedOnStrand(root)) continue;
                Xform3f frame = Xform3f::Identity();
                if (root.faceIndex < faceCount) {
                    if constexpr (OnPolygons) {
                        frame = hair_.GetSurfaceTransformation(*mesh_, root, context, GetDisplacement(strand));
                    } else {
                        frame = hair_.GetSurfaceTransformation(*mesh_, root, GetDisplacement(strand));
                    }
                }
                transforms[strand] = Rotate(frame, strand);
            }
        };
        ParallelFor(first_, last_, place, last_ - first_ >= MinimumParallelStrandCount);
    }

    template <class Root>
    void PlaceOnBaseStrands(Span<const Root> roots, Span<const int> strands) {
        const Span<Xform3f> transforms = hair_.WriteStrandToObjectTransforms();
        const StrandLayout layout = hair_.GetStrandLayout();
        const auto place = [&](int first, int last) {
            std::vector<Vector3f> scratch;
            std::vector<Xform3f> baseFrames;
            int previousBase = -1;
            bool keepsShared = false;
            for (const int strand : strands.subspan(first, last - first)) {
                const int base = roots[strand].faceIndex;
                if (base != std::exchange(previousBase, base)) {
                    const Span<const Vector3f> points = hair_.ReadStrandSpacePoints(base, scratch);
                    baseFrames.resize(points.size());
                    hair_.ComputeVertexFrames(base, points, baseFrames, mesh_);
                    keepsShared = Geometry::MustKeepSharedAlong(points);
                }
                const Xform3f onBase = InterpolateVertexFrames(baseFrames, GetPositionOnBaseStrand(roots[strand]), base,
                                                               layout[base].startingVertexIndex, keepsShared);
                transforms[strand] = Rotate(transforms[base] * onBase, strand);
            }
        };
        ParallelFor(0, strands.size(), place, strands.size() >= MinimumParallelStrandCount);
    }

    /// Without roots the frames cannot be made again, so each is turned by as much as its rotation has changed since
    /// it was turned: once turned, a frame stays as it is however often it is validated, saved and loaded. Rotations
    /// that were switched off have changed to no angle, so their frames are turned back.
    void RotateStoredFrames() {
        if (!hair_.hasRotationsOfStoredFrames_) return;
        const Span<Xform3f> transforms = hair_.WriteStrandToObjectTransforms();
        const Core::Array<float>& turned = hair_.rotationsOfStoredFrames_.Read();
        ForEachElement(transforms.size(), [&](int strand) {
            const float turnedBy = strand < std::ssize(turned) ? turned[strand] : 0;
            transforms[strand] = GetTransformWithZRotation(transforms[strand], GetAngle(strand) - turnedBy);
        });
        hair_.ForgetRotationsOfStoredFrames();
    }

    float GetAngle(int strand) const {
        float angle = 0;
        if (hair_.HasStrandRotations()) hair_.GetStrandRotationsImpl(strand, 1, &angle, PerStrand);
        return angle;
    }

    Xform3f Rotate(const Xform3f& frame, int strand) const {
        return GetTransformWithZRotation(frame, GetAngle(strand));
    }

    /// Samples the map in one batch, as it may not be thread-safe.
    void PrepareDisplacements() {
        const int channel = hair_.displacementTextureChannel_;
        if (hair_.displacementOffset_ == 0) return;
        if (!hair_.displacementMap_ || channel < 0 || channel >= hair_.GetTextureCoordinateChannelCount()) {
            commonDisplacement_ = &hair_.displacementOffset_;
            return;
        }

        const int count = last_ - first_;
        auto coordinates = Core::Array<Vector3f>::Uninitialized(count);
        if (!hair_.GetTextureCoordinates(channel, first_, count, coordinates.data(), PerStrand)) return;
        displacements_.resize(count);
        hair_.displacementMap_->Evaluate(coordinates.data(), count, displacements_.data(), nullptr);
        for (float& value : displacements_) {
            if (hair_.invertDisplacementMap_) value = 1 - value;
            value = (value + hair_.displacementMapMinimumValue_) * hair_.displacementOffset_;
        }
    }

    const float* GetDisplacement(int strand) const {
        return displacements_.empty() ? commonDisplacement_ : &displacements_[strand - first_];
    }

    HairBaseSA& hair_;
    const IPolygonMeshSA* mesh_;
    int first_ = 0;
    int last_ = 0;
    std::vector<float> displacements_;
    const float* commonDisplacement_ = nullptr;
};

bool HairBaseSA::UpdateStrandTransformationsFromDistributionMesh(const IPolygonMeshSA* mesh, int firstStrand, int count,
                                                                 bool recomputeSurface, bool keepStrandSpace) {
    if (!usesStrandToObjectTransforms_) return true;
    if (keepStrandSpace) SetCoordinateSpace(Strand);
    return TransformUpdate(*this, mesh).Run(firstStrand, count, recomputeSurface);
}

bool HairBaseSA::ValidateStrandToObjectTransformsImpl(const IPolygonMeshSA* mesh, bool keepStrandSpace) const {
    if (surfaceTransformsValid_ && strandTransformsValid_) return true;
    const auto lock = LockTransforms();
    if (surfaceTransformsValid_ && strandTransformsValid_) return true;

    // The flags let other readers pass, so they are set last; and they are set even if the update fails or throws,
    // lest every later read try again.
    struct MarkValid {
        const HairBaseSA& hair;
        ~MarkValid() { hair.strandTransformsValid_ = hair.surfaceTransformsValid_ = true; }
    } markValid{*this};

    if (!usesStrandToObjectTransforms_) return true;
    if (keepStrandSpace) ConvertVertices(Strand);
    return TransformUpdate(Mutable(), mesh).Run(0, -1, !surfaceTransformsValid_);
}

Span<const Xform3f> HairBaseSA::ReadStrandToObjectTransforms() const {
    if (usesStrandToObjectTransforms_) ValidateStrandToObjectTransformsImpl(nullptr, false);
    return ReadStoredTransforms();
}

void HairBaseSA::InvalidateSurfaceTransforms() {
    surfaceTransformsValid_ = false;
    boundingBoxValid_ = false;
}

void HairBaseSA::KeepRotationsOfStoredFrames() {
    // Frames that roots make again need no record, and the first record of a change holds.
    if (!usesStrandToObjectTransforms_ || usesSurfaceDependency_ || usesSurfaceDependency2_) return;
    if (hasRotationsOfStoredFrames_.load(std::memory_order_acquire)) return;
    const auto lock = LockTransforms();
    if (hasRotationsOfStoredFrames_) return;
    const int count = GetStrandCount();
    auto angles = Core::Array<float>::Uninitialized(count);
    if (!HasStrandRotations() || !GetStrandRotationsImpl(0, count, angles.data(), PerStrand))
        FillElements(angles.data(), count, 0.0f);
    rotationsOfStoredFrames_.Replace(std::move(angles));
    hasRotationsOfStoredFrames_.store(true, std::memory_order_release);
}

void HairBaseSA::ForgetRotationsOfStoredFrames() const {
    if (!hasRotationsOfStoredFrames_) return;
    rotationsOfStoredFrames_.Reset();
    hasRotationsOfStoredFrames_ = false;
}

void HairBaseSA::TurnFramesByChangedRotations() const {
    if (!hasRotationsOfStoredFrames_) return;
    strandTransformsValid_ = false;
    ValidateStrandToObjectTransformsImpl(nullptr, false);
}

void HairBaseSA::SetDisplacementOffset(float offset) {
    constexpr float SmallestChange = 1e-6f;
    if (std::abs(offset - displacementOffset_) < SmallestChange) return;
    displacementOffset_ = offset;
    InvalidateSurfaceTransforms();
}

Xform3f HairBaseSA::GetTransformWithZRotation(const Xform3f& transform, float angle) {
    constexpr float NegligibleAngle = 1e-5f;
    return std::abs(angle) > NegligibleAngle ? Plumara::GetTransformWithZRotation(transform, angle) : transform;
}

Xform3f HairBaseSA::GetSurfaceTransformation(const IPolygonMeshSA& mesh, const MeshSurfacePosition& position,
                                             const float* displacement) const {
    return mesh.GetSurfaceTransformation(position, displacement, usesTopologyOrientation_);
}

Xform3f HairBaseSA::GetSurfaceTransformation(const IPolygonMeshSA& mesh, const SurfacePosition& position,
                                             IPolygonMeshSA::GetSurfaceTransformationContext& context,
                                             const float* displacement) const {
    return mesh.GetSurfaceTransformation(position, displacement, usesTopologyOrientation_, context);
}

Xform3f HairBaseSA::GetStrandTransform(const IPolygonMeshSA& mesh, int triangleIndex,
                                       const Vector3f& barycentric) const {
    QV_REQUIRE_RANGE(triangleIndex >= 0 && triangleIndex < mesh.GetTriangleCount());
    const auto corners = mesh.GetTriangleVertices(triangleIndex);
    const Vector3f position = MeshSurfacePosition{triangleIndex, barycentric}.Interpolate(corners.data());
    const Vector3f normal = GetDirectionOrXAxis(mesh.GetVertexNormal(triangleIndex, barycentric, false));
    // Both directions are of unit length, so no axis of the frame can come out as zero.
    const Vector3f reference =
        usesTopologyOrientation_ ? GetDirectionOrXAxis(corners[1] - corners[0]) : Geometry::GetDefaultUpFor(normal);
    return Xform3f::LookAt(position, normal, reference);
}

}  // namespace Quorvel::Plumara
