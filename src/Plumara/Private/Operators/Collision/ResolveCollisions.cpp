/*
 * Checks the hair and meshes, builds a ray scene, and then works out each strand's new points from
 * its input and a state kept between runs. Control goes from `Apply` through the per-strand lambda
 * to either the soft mode or `ApplyToStrandStiffOrBend`, which lays a strand down, searches for a
 * clear angle or lets it recover. Those three steps read and write the same `StrandState`, whose
 * angle and axis `Turn` makes into points. States must be carried over and sized to the hair
 * before strands are resolved, since the lambda indexes them by strand.
 */
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"

#include <new>
#include <optional>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Collision/CollisionRays.h"
#include "Plumara/Private/Operators/Collision/CollisionScene.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

/// How far above the plane across the root's normal a strand's tip must stay, as a cosine.
constexpr float TipClearance = 1e-4f;

Vector3f NormalizedOrX(const Vector3f& vector) {
    const float length = vector.length();
    return length > 0 ? vector / length : Vector3f(1, 0, 0);
}

// Both vectors are of unit length, so the dot product is a cosine and the test does not depend on
// the strand's size: a tip level with the root gives 0 and fails.
bool IsTipAboveRoot(Span<const Vector3f> turned, const Vector3f& normal) {
    return Dot(NormalizedOrX(turned.back() - turned.front()), normal) > TipClearance;
}

/// The normal of the triangle that a strand grows from, or that its root ancestor grows from.
std::optional<Vector3f> GetDistributionNormal(Span<const MeshSurfacePosition> roots, int strand,
                                              const IPolygonMeshSA& mesh) {
    // A cycle of strands rooted on each other has no ancestor on the mesh: the walk is bounded.
    for (int step = 0; step <= roots.size() && strand >= 0 && strand < roots.size(); ++step) {
        const MeshSurfacePosition& root = roots[strand];
        if (IsRootedOnMesh(root, mesh.GetTriangleCount())) return mesh.GetTriangleNormalDirection(root.faceIndex);
        if (!IsRootedOnStrand(root)) break;
        // For a root on another strand, `faceIndex` holds that strand's index instead of a
        // triangle's.
        strand = root.faceIndex;
    }
    return std::nullopt;
}

/// Turns every segment of a strand about its root by `angle` about `axis`, and scales it.
void RotateStrandStiff(Span<const Vector3f> input, const Vector3f& axis, float angle, float scale,
                       Span<Vector3f> output) {
    const Geometry::Matrix3f rotation = Geometry::GetRotationAroundAxis(axis, angle);
    output[0] = input[0];
    // Each point builds on the output point before it, so the root stays in place and scaling
    // shortens the strand towards it. `input` and `output` must not overlap, because `input[i -
    // 1]` is read after `output[i - 1]` is written.
    for (int i = 1; i < input.size(); ++i) output[i] = output[i - 1] + scale * (rotation * (input[i] - input[i - 1]));
}

/// Turns segment i of a strand of m points by i / m of `angle`, so that it bends more towards the tip, whose segment
/// never reaches the whole angle; and scales it.
void RotateStrandBend(Span<const Vector3f> input, const Vector3f& axis, float angle, float scale,
                      Span<Vector3f> output) {
    const int count = input.size();
    output[0] = input[0];
    for (int i = 1; i < count; ++i) {
        // The rotation applies to the input segment and does not add to the one before it. With 4
        // points and an angle of 1.2, the three segments turn by 0.3, 0.6 and 0.9.
        const Geometry::Matrix3f rotation = Geometry::GetRotationAroundAxis(axis, i * angle / count);
        output[i] = output[i - 1] + scale * (rotation * (input[i] - input[i - 1]));
    }
}

}  // namespace

const Core::OperatorDefinition& ResolveCollisions::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // The entries stand in the order of the `Parameter` enum, whose values `Get` is called with,
    // and the mode names in the order of `Mode`; keep them in step.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::ResolveCollisions,
        {{Constants::StrandGroupParameterName, Type::Int, 0},
         {ResolveModeParameterName, ResolveModeDefaultValue, {L"Stiff", L"Bend", L"Soft"}},
         {AngleStepParameterName, Type::Float, AngleStepDefaultValue, Units::Angle},
         {AngleMaxParameterName, Type::Float, AngleMaxDefaultValue, Units::Angle},
         {AngleMaxBackwardParameterName, Type::Float, AngleMaxBackwardDefaultValue, Units::Angle},
         {AngleSegmentMaxParameterName, Type::Float, AngleSegmentMaxDefaultValue, Units::Angle},
         {PlasticityParameterName, Type::Float, PlasticityDefaultValue, Units::Fraction},
         {RecoveryRateParameterName, Type::Float, RecoveryRateDefaultValue, Units::Fraction},
         {AffectedSegmentCountParameterName, Type::Int, AffectedSegmentCountDefaultValue},
         {AffectedFalloffParameterName, Type::Float, AffectedFalloffDefaultValue, Units::Fraction},
         {ScaleMinimumParameterName, Type::Float, ScaleMinimumDefaultValue, Units::Fraction},
         {ScaleAngleParameterName, Type::Float, ScaleAngleDefaultValue, Units::Angle},
         {PreserveRotationsParameterName, Type::Bool, PreserveRotationsDefaultValue},
         {Constants::StrandGroupPatternParameterName, Constants::StrandGroupPatternDefaultValue}});
    return definition;
}

float ResolveCollisions::GetStrandScale(float angle) const {
    const float x = std::abs(angle), scaleAngle = Get<float>(ScaleAngle), scaleMinimum = Get<float>(ScaleMinimum);
    // This also covers a scale angle of 0, which would otherwise divide by zero below. With a
    // minimum of 0.5 and a scale angle of 1, an angle of 0.25 gives 0.25 * 0.5 + 0.75 = 0.875.
    if (x >= scaleAngle) return scaleMinimum;
    const float share = x / scaleAngle;
    return share * scaleMinimum + (1 - share);
}

bool ResolveCollisions::Apply(IHair& hair, Span<const PolygonMeshWithTransform> meshes,
                              const IPolygonMeshSA* distributionMesh) {
    QV_PROFILE_FUNCTION();
    if (!hair.HasSurfaceDependency()) {
        QV_LOG_ERROR("Strands should keep surface dependency");
        return false;
    }
    if (!hair.HasStrandToObjectTransforms()) {
        QV_LOG_ERROR("Strands should use per strand transformations");
        return false;
    }
    if (!distributionMesh) {
        QV_LOG_ERROR("Resolving collisions needs the mesh that the strands grow on");
        return false;
    }

    const int mode = Get<int>(ResolveMode);
    // Compare with the previous mode before it is overwritten: an angle or shape found in one mode
    // does not describe a strand in another.
    if (!Get<bool>(PreserveRotations) || mode != resolveMode_) strandStates_.clear();
    resolveMode_ = mode;

    for (const PolygonMeshWithTransform& targetCollisionObject : meshes) {
        if (!QV_VERIFY(targetCollisionObject.mesh != nullptr)) return false;
        if (targetCollisionObject.mesh->GetTriangleCount() == 0) return false;
    }
    std::optional<CollisionScene> scene;
    // The optional lets the scene be built inside the `try` and still outlive it for the rays.
    // `std::bad_alloc` derives from `std::exception`, so its handler has to come first.
    try {
        scene.emplace(meshes);
    } catch (const std::bad_alloc&) {
        // Hair handed on unresolved would pass for resolved: running out of memory fails the compute.
        throw;
    } catch (const std::exception& error) {
        QV_LOG_ERROR("Embree scene create failed: {}", error.what());
        return false;
    }
    const CollisionRays rays(*scene);

    // The hair changes from here on, so every check that returns false stands above. Object space
    // must be set before vertices are read, as the kept states are in object space too.
    hair.ValidateStrandToObjectTransforms(distributionMesh, true);
    hair.SetCoordinateSpace(IHair::Object);
    const StrandGroupApplicationTester groups(hair, GetText(StrandGroupPattern));
    if (const std::vector<CarriedStrandState> origins =
            stateIds_.Follow(hair, Get<bool>(PreserveRotations) || mode == Soft, strandStates_.size(), groups);
        !origins.empty())
        CarryStates(hair, origins);
    // The lambda below indexes the states by strand without a check, so their number must match
    // even when nothing was carried over.
    if (std::ssize(strandStates_) != hair.GetStrandCount()) strandStates_.assign(hair.GetStrandCount(), {});

    const HairSelectionStatus status(hair, false, true, true);
    const Span<const MeshSurfacePosition> roots = hair.ReadSurfaceDependencies();
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    const bool preserve = Get<bool>(PreserveRotations);
    // The closure owns `input` and `scratch`, so their memory is reused from strand to strand and
    // a copy of the closure gets its own. Of the shared states, a call touches just the one of its
    // strand.
    const auto resolve = [&, input = std::vector<Vector3f>(), scratch = Scratch()](int strand,
                                                                                   Span<Vector3f> points) mutable {
        if (status.IsHidden(strand) || status.IsFrozen(strand) || points.size() < 2) return;
        const std::optional<Vector3f> normal = GetDistributionNormal(roots, strand, *distributionMesh);
        if (!normal) return;
        // `points` is both source and result. The copy keeps the original shape, which each tried
        // angle starts from again.
        input.assign(points.begin(), points.end());
        if (mode == Soft) {
            const Xform3f frame = strand < frames.size() ? frames[strand] : Xform3f::Identity();
            ApplyToStrandSoft(rays, NormalizedOrX(*normal), frame, input, points, strandStates_[strand], scratch);
        } else {
            // A fresh state has angle 0, so without preserved rotations the strand is first tested
            // as it came in.
            StrandState temporary;
            ApplyToStrandStiffOrBend(rays, NormalizedOrX(*normal), input, points,
                                     preserve ? strandStates_[strand] : temporary);
        }
    };
    EditStrands(hair, groups, IHair::Object, resolve);
    return true;
}

void ResolveCollisions::CarryStates(const IHair& hair, Span<const CarriedStrandState> origins) {
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    const Span<const Xform3f> frames = hair.ReadStrandToObjectTransforms();
    const auto frameOf = [&](int strand) { return strand < frames.size() ? frames[strand] : Xform3f::Identity(); };
    // The member is replaced only once the call returns; until then `keptOf` relies on the old
    // states staying in place.
    strandStates_ =
        CarryKeptStates(origins, strandStates_, [&](int strand, const CarriedStrandState& origin, StrandState& state) {
            // This takes two lookups: a neighbour is a strand of the present hair, and its own
            // origin gives the index of its old state.
            const auto keptOf = [&](int k) -> const StrandState& {
                return strandStates_[origins[origin.neighbours[k]].own];
            };
            Vector3f axis;
            for (int k = 0; k < origin.neighbourCount; ++k) {
                const StrandState& kept = keptOf(k);
                const float weight = origin.weights[k];
                // Axes are summed in proportion to their angles, so a strand that was hardly
                // turned barely sways the direction. Two neighbours of weight 0.5, turned 0.3
                // about X and 0.1 about Y, sum to (0.15, 0.05, 0): an axis near (0.95, 0.32, 0),
                // with a blended angle of 0.2.
                axis += weight * kept.angle * kept.axis;
                state.angle += weight * kept.angle;
                state.maxAngle += weight * kept.maxAngle;
                state.recoveryProgress += weight * kept.recoveryProgress;
                state.recoveryStartAngle += weight * kept.recoveryStartAngle;
            }
            // The sum vanishes when no neighbour was turned or when their turns cancel out; the
            // first neighbour's axis then stands in, which avoids dividing by zero.
            state.axis = axis.length() > 1e-6f ? axis / axis.length() : keptOf(0).axis;
            state.isRelaxed = keptOf(0).isRelaxed;

            // A soft strand's shapes, which follow its root's frame.
            const Span<const Vector3f> input = layout.Slice(vertices, strand);
            const auto blend = [&](std::vector<Vector3f> StrandState::*shape) {
                return BlendDisplacements(
                    origin, input,
                    [&](int k) {
                        const StrandState& kept = keptOf(k);
                        return MovedWithRoot(kept.*shape, kept.transform, frameOf(origin.neighbours[k]));
                    },
                    [&](int k) { return layout.Slice(vertices, origin.neighbours[k]); });
            };
            state.currentShape = blend(&StrandState::currentShape);
            state.collisionShape =
                state.currentShape.empty() ? std::vector<Vector3f>() : blend(&StrandState::collisionShape);
            // Both shapes must be present or both empty: `ApplyToStrandSoft` checks only the size
            // of `currentShape`, and rebuilds both from the input when it does not fit.
            if (state.collisionShape.empty()) state.currentShape.clear();
            // The blended shapes already fit the present frame. Storing it keeps
            // `ApplyToStrandSoft` from moving them a second time.
            state.transform = frameOf(strand);
        });
}

void ResolveCollisions::Turn(Span<const Vector3f> input, const Vector3f& axis, float angle,
                             Span<Vector3f> output) const {
    // An unturned strand is copied exactly, without rounding or scaling, and its axis, which may
    // not be set yet, is not used.
    if (angle == 0) {
        std::ranges::copy(input, output.begin());
    } else if (resolveMode_ == Stiff) {
        RotateStrandStiff(input, axis, angle, GetStrandScale(angle), output);
    } else {
        RotateStrandBend(input, axis, angle, GetStrandScale(angle), output);
    }
}

void ResolveCollisions::ApplyToStrandStiffOrBend(const CollisionRays& rays, const Vector3f& normal,
                                                 Span<const Vector3f> input, Span<Vector3f> output,
                                                 StrandState& state) const {
    // A negative count means that the root itself is inside a mesh, where no turn about it can
    // clear the strand, so no free angle is searched for.
    if (rays.CountCrossings(input[0], normal, GetShareOfLength(input, CrossingClearanceShare)) < 0) {
        LayDownFromInside(normal, input, output, state);
        return;
    }
    Turn(input, state.axis, state.angle, output);
    if (const auto hit = rays.FindFirstHit(output)) {
        // A kept angle has meaning only about its own axis, so a new axis is chosen just for a
        // strand that is not turned yet.
        if (state.angle == 0) {
            state.axis = GetTurnAxis(output[hit->segment], output[hit->segment + 1], hit->inwardNormal);
        }
        SearchFreeAngle(rays, normal, input, output, state);
    } else {
        RecoverAngle(rays, input, output, state);
    }
}

Vector3f ResolveCollisions::GetTurnAxis(const Vector3f& start, const Vector3f& end, const Vector3f& inwardNormal) {
    const Vector3f axis = Cross(end - start, inwardNormal);
    const float normalLength = inwardNormal.length();
    // The length of the cross product over that of the normal is the segment's sideways part: a
    // segment of length 2 at 30 degrees to the normal gives 1. A zero normal is caught first,
    // before the division.
    if (!(normalLength > 0) || !IsLeanWithinRounding(axis.length() / normalLength, start, end, HeadOnLeanSteps))
        return NormalizedOrX(axis);
    return GetWayAcrossHeadOn(inwardNormal / normalLength);
}

void ResolveCollisions::LayDownFromInside(const Vector3f& normal, Span<const Vector3f> input, Span<Vector3f> output,
                                          StrandState& state) const {
    if (state.axis == Vector3f() || state.angle == 0) {
        const Vector3f across = Cross(NormalizedOrX(input.back() - input.front()), normal);
        // A strand along the normal gives almost no cross product, so X across the normal is used
        // instead; for a normal along Z that is (0, -1, 0).
        state.axis = across.length() > 1e-4f ? across / across.length() : Cross(Vector3f(1, 0, 0), normal);
        if (state.axis == Vector3f()) state.axis = Vector3f(1, 0, 0);
    }
    // Turn until the tip dips under the plane across the normal, then take the last turn back.
    const float angleMax = Get<float>(AngleMax);
    const float step = GetSearchStep(Get<float>(AngleStep), angleMax - state.angle);
    while (step > 0) {
        const float next = state.angle + step;
        // A step too small to change the float would otherwise loop forever.
        if (!(next > state.angle)) break;
        state.angle = next;
        Turn(input, state.axis, state.angle, output);
        if (state.angle > angleMax || !IsTipAboveRoot(output, normal)) {
            state.angle -= step;
            break;
        }
    }
    state.maxAngle = std::max(state.maxAngle, state.angle);
    // After a rejected try `output` still holds the turn that went too far, so the points are made
    // again from the final angle.
    Turn(input, state.axis, state.angle, output);
}

void ResolveCollisions::SearchFreeAngle(const CollisionRays& rays, const Vector3f& normal, Span<const Vector3f> input,
                                        Span<Vector3f> output, StrandState& state) const {
    const float angleMax = Get<float>(AngleMax), angleMaxBackward = Get<float>(AngleMaxBackward);
    const float start = state.angle;
    const float step = GetSearchStep(Get<float>(AngleStep), angleMax - start);
    const auto isFreeAt = [&](float angle) {
        Turn(input, state.axis, angle, output);
        // A strand of m points has segments 0 to m - 2, hence the last index. The cheap tip test
        // comes first and spares the rays.
        return IsTipAboveRoot(output, normal) && !rays.IsAnyBlocked(output, 0, output.size() - 2);
    };

    // Try ever larger turns forwards, and small ones backwards too; a strand that would dip under the plane across
    // its root, or that finds no way out, keeps the angle that it came with.
    float found = start;
    // From a start of 0.2 with a step of 0.1 and a backward limit of 0.25, the angles tried are
    // 0.3, 0.1, 0.4, 0, 0.5, 0.6 and so on. Starting from the kept angle finds the nearest way out
    // first.
    for (float turn = step; turn > 0 && start + turn < angleMax;) {
        Turn(input, state.axis, start + turn, output);
        if (!IsTipAboveRoot(output, normal)) break;
        if (!rays.IsAnyBlocked(output, 0, output.size() - 2)) {
            found = start + turn;
            break;
        }
        // A backward try whose tip dips merely fails and the search goes on, whereas a forward one
        // ends it.
        if (turn < angleMaxBackward && start - turn > -angleMax && isFreeAt(start - turn)) {
            found = start - turn;
            break;
        }
        const float next = turn + step;
        if (!(next > turn)) break;
        turn = next;
    }

    state.angle = found;
    // Turning by -a about an axis equals turning by a about its opposite, and the scale uses the
    // absolute angle, so the shape is unchanged. `RecoverAngle` needs this form, as it skips
    // angles that are not positive.
    if (state.angle < 0) {
        state.angle = -state.angle;
        state.axis = -state.axis;
    }
    // A kept angle can exceed the limit if "angleMax" was lowered since; the loop above then makes
    // no try at all.
    state.angle = std::min(state.angle, angleMax);
    state.maxAngle = std::max(state.maxAngle, state.angle);
    state.recoveryProgress = 0;
    Turn(input, state.axis, state.angle, output);
    state.recoveryStartAngle = state.angle;
}

float ResolveCollisions::GetSearchStep(float step, float range) {
    if (!(step > 0)) return step;
    // With a step of 0.00001 and a range of 3.2768, the smallest step is 3.2768 / 32768 = 0.0001,
    // which is returned. A range of zero or less leaves the step as it is.
    const float smallest = range / MaxSearchSteps;
    return smallest > step ? smallest : step;
}

float ResolveCollisions::GetRecoveryShare(float progress) const {
    return recoveryCurve_ ? recoveryCurve_->Evaluate(progress) : progress;
}

void ResolveCollisions::RecoverAngle(const CollisionRays& rays, Span<const Vector3f> input, Span<Vector3f> output,
                                     StrandState& state) const {
    const float rate = Get<float>(RecoveryRate), kept = state.maxAngle * Get<float>(Plasticity);
    // Returning here leaves the strand pushed, since the caller has already written the kept turn
    // to `output`.
    if (rate == 0 || !(state.angle > 0) || !(state.recoveryStartAngle > kept)) return;

    state.recoveryProgress = std::min(state.recoveryProgress + rate, 1.0f);
    // With a start and largest angle of 0.5, a plasticity of 0.2 and a rate of 0.02, `kept` is 0.1
    // and the first target on a straight way is 0.5 - 0.4 * 0.02 = 0.492; the next is 0.484.
    const float target =
        state.recoveryStartAngle + (kept - state.recoveryStartAngle) * GetRecoveryShare(state.recoveryProgress);
    const float step = GetSearchStep(Get<float>(AngleStep), state.angle - target);
    // The way to the target is walked in steps and tested at each one, so that a mesh lying
    // between the two angles can stop the strand.
    while (step > 0 && state.angle > target) {
        const float next = std::max(state.angle - step, target);
        if (!(next < state.angle)) break;
        state.angle = next;
        Turn(input, state.axis, state.angle, output);
        if (rays.IsAnyBlocked(output, 0, output.size() - 2)) {
            // Back to the last angle that was clear; the recovery starts again from there.
            state.angle += step;
            Turn(input, state.axis, state.angle, output);
            state.recoveryStartAngle = state.angle;
            state.recoveryProgress = 0;
            break;
        }
    }
}

}  // namespace Quorvel::Plumara
