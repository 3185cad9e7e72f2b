// Guide roots that are kept in the node: remembered as places on the mesh, or detached as points in space.

#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using enum GuidesFromMeshModifier::Parameter;
using Geometry::MeshSurfacePosition;
using Geometry::Vector3f;

// Starts the console lines that `CheckArrays` prints for this modifier.
constexpr const char* Owner = "GuidesFromMesh";

/// The ids come first, because they alone outlast detaching.
constexpr NamedArray CachedArrays[] = {
    {CachedStrandIds, IntegerArrayData::TypeId, "Cached strand ids"},
    {CachedFaces, IntegerArrayData::TypeId, "Cached faces"},
    {CachedCoordinates, VectorArrayData::TypeId, "Cached coordinates"},
    {CachedRotations, FloatArrayData::TypeId, "Cached rotations"},
};
// `DetachRoots` writes both together, but the size of the positions alone tells whether the roots
// are detached.
constexpr NamedArray DetachedArrays[] = {
    {DetachedPositions, VectorArrayData::TypeId, "Detached positions"},
    {DetachedDirections, VectorArrayData::TypeId, "Detached rotations"},
};

// Entry i of both arrays describes root i. Ids and rotations are left as they are, so the caller
// must keep them in step.
void StorePositions(GeListNode* node, Span<const MeshSurfacePosition> roots) {
    std::vector<int> faces;
    std::vector<Vector3f> coordinates;
    for (const MeshSurfacePosition& root : roots) {
        faces.push_back(root.faceIndex);
        coordinates.push_back(root.barycentricCoordinate);
    }
    SetNodeIntegerArray(node, CachedFaces, faces);
    SetNodeVectorArray(node, CachedCoordinates, Span<const Vector3f>(coordinates));
}

/// The rotation about Z that turns a frame's Y axis as near to a direction as it can get.
float GetRotationTowards(const Geometry::Xform3f& frame, const Vector3f& direction) {
    const Vector3f y = frame.column(1), z = frame.column(2);
    // Taking away the part along Z leaves the direction in the plane of the rotation: with Z (0,
    // 0, 1), (1, 0, 5) becomes (1, 0, 0).
    const Vector3f target = Quorvel::Plumara::GetDirectionOrXAxis(direction - z * Dot(direction, z));
    // Rounding can push the cosine just past 1, for which `acos` gives no number, hence the clamp.
    const float angle = std::acos(std::clamp(Dot(y, target) / y.length(), -1.0f, 1.0f));
    // `acos` gives no sign, so the cross product finds the side. With Z (0, 0, 1) and Y (0, 1, 0),
    // a target of (1, 0, 0) gives a quarter turn, and (-1, 0, 0) gives minus a quarter turn.
    return Dot(z, Cross(y, target)) > 0 ? -angle : angle;
}

}  // namespace

void GuidesFromMeshModifier::InitializeRootMemory(GeListNode* node) {
    InitializeArrays(node, CachedArrays);
    InitializeArrays(node, DetachedArrays);
}

// Weighs the two switches against whether detached positions are stored. It also changes the
// switches, so it is more than a query.
GuidesFromMeshModifier::RootMode GuidesFromMeshModifier::ChooseRootMode() {
    BaseContainer& data = *Get()->GetDataInstance();
    const bool isDetached = GetNodeVectorArraySize(Get(), DetachedPositions) > 0;
    // The exchange stands first so that each call uses up the flag, even when the other conditions
    // fail.
    if (std::exchange(rememberRootsChanged_, false) && isDetached && !data.GetBool(RememberRoots)) {
        data.SetBool(DetachRootsSwitch, false);
        ClearDetachedRoots();
        return RootMode::Normal;
    }
    if (data.GetBool(DetachRootsSwitch)) {
        if (isDetached) return RootMode::StayDetached;
        // Remembering is switched on with detaching, because attaching later puts the roots back
        // into the cached arrays and expects it to be on.
        data.SetBool(RememberRoots, true);
        return RootMode::Detach;
    }
    if (!isDetached) return RootMode::Normal;
    const bool hasCachedRoots = data.GetBool(RememberRoots);
    QV_ASSERT(hasCachedRoots);
    return RootMode::Attach;
}

// Fills all the cached arrays from the same guides, so that their entries match by index.
// Rotations may be empty, which `RestoreRoots` takes to mean that none are in use.
void GuidesFromMeshModifier::CacheRoots(const Guides& guides) {
    const Quorvel::Plumara::StrandKeys keys(guides);
    std::vector<int> ids;
    for (int guide = 0; guide < guides.GetStrandCount(); ++guide) ids.push_back(static_cast<int>(keys[guide]));
    SetNodeIntegerArray(Get(), CachedStrandIds, ids);
    StorePositions(Get(), guides.ReadSurfaceDependencies());
    SetNodeFloatArray(Get(), CachedRotations, guides.ReadStrandRotations());
}

// Rebuilds the guides from the cached arrays alone. They must already have their distribution
// mesh, which the last step reads; when an array is missing they stay untouched.
bool GuidesFromMeshModifier::RestoreRoots(Guides& guides) const {
    if (!CheckArrays(Get(), CachedArrays, Owner)) return false;
    const std::vector<int> faces = ReadIntegers(Get(), CachedFaces), ids = ReadIntegers(Get(), CachedStrandIds);
    const std::vector<Vector3f> coordinates = ReadVectors(Get(), CachedCoordinates);
    const std::vector<float> rotations = ReadFloats(Get(), CachedRotations);

    // A scene may have been damaged, so only complete entries count.
    const int count = static_cast<int>(
        std::min({faces.size(), ids.size(), coordinates.size(), rotations.empty() ? faces.size() : rotations.size()}));
    // Empty rotations do not limit the count: 10 faces, 10 coordinates, 9 ids and no rotations
    // give 9 roots.
    std::vector<MeshSurfacePosition> roots;
    for (int i = 0; i < count; ++i) roots.push_back({faces[i], coordinates[i]});

    // The old strands go first, then the channels are chosen, and only then are the new strands
    // made, so that each channel has its entries before it is filled.
    guides.SetStrandCount(0);
    guides.SetUseSurfaceDependency(true);
    guides.SetUseStrandRotations(!rotations.empty());
    guides.SetUseStrandIds(true);
    guides.SetStrandCount(count);
    guides.SetSurfaceDependencies(0, count, roots.data());
    guides.SetStrandIds(0, count, std::vector<Quorvel::Plumara::StrandId>(ids.begin(), ids.end()).data());
    if (!rotations.empty()) guides.SetStrandRotations(0, count, rotations.data());
    // Comes after the surface places are set, since the texture coordinates are looked up on the
    // mesh at those places.
    guides.SetAllTextureCoordinatesFromDistributionMesh(*guides.GetDistributionMeshSA());
    return true;
}

// Empties the ids too, unlike detaching.
void GuidesFromMeshModifier::ClearCachedRoots() {
    ClearArrays(Get(), CachedArrays);
}

void GuidesFromMeshModifier::DetachRoots(Guides& guides) {
    std::vector<Vector3f> positions(guides.GetStrandCount()), directions;
    guides.GetRootPositionsInObjectSpace(0, guides.GetStrandCount(), positions.data());
    for (const Geometry::Xform3f& frame : guides.ReadStrandToObjectTransforms()) directions.push_back(frame.column(1));
    // Without roots nothing is stored or cleared, as empty positions would read as not detached
    // while the cached places were lost.
    if (positions.empty()) return;

    SetNodeVectorArray(Get(), DetachedPositions, Span<const Vector3f>(positions));
    SetNodeVectorArray(Get(), DetachedDirections, Span<const Vector3f>(directions));
    // Skips the first entry, the ids, so that the roots get their old ids back when they are
    // attached.
    ClearArrays(Get(), Span<const NamedArray>(CachedArrays).subspan(1));
    guides.SetStrandCount(0);
    guides.SetVertexCount(0);
    EventAdd();
}

// The first half of attaching: finds the nearest places on the mesh for the stored positions and
// caches them. The detached arrays stay until `AttachRootRotations` has used the directions, so
// without a mesh the roots simply remain detached.
void GuidesFromMeshModifier::AttachRoots(const Guides& guides) {
    if (!guides.HasDistributionMesh()) return;
    std::vector<MeshSurfacePosition> roots;
    guides.GetDistributionMeshSA()->GetSurfaceDependenciesFromPositions(ReadVectors(Get(), DetachedPositions), roots,
                                                                        nullptr);
    StorePositions(Get(), roots);

    // Positions that came from a groom template have no ids.
    std::vector<int> ids = ReadIntegers(Get(), CachedStrandIds);
    // Ids that exist are kept, and only the lacking ones are filled in by index: 2 ids for 4 roots
    // gain 2 and 3.
    if (ids.size() >= roots.size()) return;
    while (ids.size() < roots.size()) ids.push_back(static_cast<int>(ids.size()));
    SetNodeIntegerArray(Get(), CachedStrandIds, ids);
}

// The second half of attaching, which needs guides that already stand on the mesh, because each
// angle is measured from a guide's frame there.
void GuidesFromMeshModifier::AttachRootRotations(Guides& guides) {
    if (!CheckArrays(Get(), DetachedArrays, Owner)) return;
    std::vector<Vector3f> directions = ReadVectors(Get(), DetachedDirections);
    // Gives each guide an entry, so that the loop below does not read past a shorter stored array.
    directions.resize(guides.GetStrandCount());

    const Span<const Geometry::Xform3f> frames = guides.ReadStrandToObjectTransforms();
    std::vector<float> angles;
    for (int guide = 0; guide < frames.size(); ++guide)
        angles.push_back(GetRotationTowards(frames[guide], directions[guide]));
    guides.SetUseStrandRotations(true);
    guides.SetStrandRotations(0, frames.size(), angles.data());
    // The frames were made before these angles were set, so they are computed again to include
    // them.
    guides.UpdateStrandTransformationsFromDistributionMesh(guides.GetDistributionMeshSA().get());

    // Cached as well, so that the next `RestoreRoots` gives the guides the same turn.
    SetNodeFloatArray(Get(), CachedRotations, Span<const float>(angles));
    // Must come last: once the positions are empty, `ChooseRootMode` no longer asks for attaching.
    ClearDetachedRoots();
}

void GuidesFromMeshModifier::ClearDetachedRoots() {
    ClearArrays(Get(), DetachedArrays);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
