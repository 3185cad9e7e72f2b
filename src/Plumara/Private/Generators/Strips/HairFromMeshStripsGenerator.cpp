/*
 * Finds the strips in a set of host meshes, picks for each the boundary where its hair is rooted,
 * and walks the mesh from there ring by ring to get the data that hair is generated from. An empty
 * `stripData_` is the sign that strips have to be detected again; `Validate` does so on demand
 * before it generates. The chosen boundary indices outlive such a rebuild. So do the directions of
 * the old center lines, if `InvalidateMeshStrips` started it, and they then take precedence over
 * the indices.
 */
#include "Plumara/Private/Generators/Strips/HairFromMeshStripsGenerator.h"

#include <optional>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Generators/Strips/StripMeshData.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {
namespace {

using Geometry::RenderDynamicPolygonMesh;

// Sums the edges between consecutive vertices and does not close the line: four vertices in a row,
// each 1 apart, give 3. Fewer than two vertices give 0.
float PolylineLength(const Vector3f* vertices, const std::vector<int>& polyline) {
    float length = 0;
    for (size_t k = 1; k < polyline.size(); ++k) length += Distance(vertices[polyline[k - 1]], vertices[polyline[k]]);
    return length;
}

/// The texture coordinate index of each vertex at its first corner in face order, or -1.
std::vector<int> GetVertexTextureIndices(const Geometry::PolygonMesh& mesh) {
    std::vector<int> indices(mesh.GetVertexCount(), -1);
    if (!StripMeshData::HasTextureCoordinates(mesh)) return indices;
    for (unsigned face = 0; face < mesh.GetFaceCount(); ++face) {
        const Span<const int> corners = mesh.GetFaceVertexIndices(face);
        for (int corner = 0; corner < corners.size(); ++corner) {
            const int vertex = corners[corner];
            // A vertex still at -1 stays open, so a later face can supply the index if the corners
            // met so far had none.
            if (vertex >= 0 && vertex < int(indices.size()) && indices[vertex] == -1)
                indices[vertex] = StripMeshData::GetCornerTextureIndex(mesh, face, corner);
        }
    }
    return indices;
}

/// The texture coordinate index of a vertex at its corner in its lowest face, or -1.
int GetFirstFaceTextureIndex(const RenderDynamicPolygonMesh& adjacency, const Geometry::PolygonMesh& mesh, int vertex) {
    // The adjacency is only there while the temporary objects are, so this serves the preparation
    // of strips; `GetVertexTextureIndices` needs the mesh alone.
    const auto& faces = adjacency.GetVertexFaces(vertex);
    if (faces.empty()) return -1;
    return StripMeshData::GetCornerTextureIndex(mesh, faces[0], mesh.GetVertexIndexOnFace(faces[0], vertex));
}

/// The candidate root boundary whose way across, from its first vertex to the first of the opposite boundary two
/// places on, scores highest; 0 when none scores above zero. `score(from, to)` takes those two vertices and gives
/// nothing for a pair that it cannot measure.
template <class Score>
int GetBestBoundaryAcross(const std::vector<std::vector<int>>& boundaries, const Score& score) {
    const int count = int(boundaries.size());
    float bestScore = 0;
    int best = 0;
    for (int k = 0; k < count; ++k) {
        const std::vector<int>&from = boundaries[k], &to = boundaries[(k + 2) % count];
        if (from.empty() || to.empty()) continue;
        const std::optional<float> measured = score(from[0], to[0]);
        // Strictly greater, so of equal scores the lowest index stays, and a NaN score is passed
        // over.
        if (measured && *measured > bestScore) bestScore = *measured, best = k;
    }
    return best;
}

/// The lowest face that has the edge between two vertices, or -1.
int GetFirstEdgeFace(const RenderDynamicPolygonMesh& adjacency, int vertexA, int vertexB) {
    const int edge = adjacency.GetVertexEdge(vertexA, vertexB);
    if (edge == -1) return -1;
    const auto [first, second] = adjacency.GetEdgeFaces(edge);
    // An edge on the mesh's border has one face and -1: faces 7 and -1 give 7, where the smaller
    // of the two would lose the face. With no face at all the result is -1.
    if (first == -1 || second == -1) return std::max(first, second);
    return std::min(first, second);
}

}  // namespace

const Core::OperatorDefinition& HairFromMeshStripsGenerator::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built at the first call and shared from then on, so the reference stays good for containers
    // made from it.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::HairFromMeshStrips,
        {{InheritTextureCoordinatesFromStripsParameterName, Type::Bool, true},
         {DistributionParameterName, Type::Int, int(Random)},
         {HairsPerStripCountParameterName, Type::Int, 100},
         {VolumeParameterName, Type::Float, DefaultVolumeValue},
         {VolumeNormalBiasParameterName, Type::Float, DefaultVolumeNormalBiasValue},
         {PointsPerStrandCountParameterName, Type::Int, 5},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {AddStripIdChannelParameterName, Type::Bool, false}});
    return definition;
}

HairFromMeshStripsGenerator::HairFromMeshStripsGenerator() : ParameterContainer(GetOperatorDefinition()) {}

HairFromMeshStripsGenerator::~HairFromMeshStripsGenerator() = default;

// The topology check has to come first: it empties the strip data if the host meshes changed, and
// only then does `ValidateBoundaryVertices` detect anything. If detection fails, the hair is left
// untouched.
bool HairFromMeshStripsGenerator::Validate(IHair& hair, const Xform3f& hairToWorld) {
    if (HasMeshStripTopologyChanged()) InvalidateMeshStrips();
    if (!ValidateBoundaryVertices(hairToWorld)) return false;
    // Generation starts with at least one channel per strand; a hair that has channels already
    // keeps its count.
    if (hair.GetStrandChannelCount(IHair::PerStrand) == 0) hair.SetStrandChannelCount(IHair::PerStrand, 1);
    GenerateHairBetweenBoundaries(hair, hairToWorld);
    return true;
}

void HairFromMeshStripsGenerator::InvalidateMeshStrips() {
    // Must run before the strip data is cleared, since it reads the old center lines. They let
    // `ChooseRootBoundary` keep each strip growing the same way after the rebuild.
    InitializeBoundaryDirections();
    stripData_.clear();
    isTopologyValid_ = arePositionsValid_ = false;
}

// Lowers flags only, and an argument of false leaves its flag as it is. The prepared strips stay,
// so unlike `InvalidateMeshStrips` this does not lead to a new detection.
void HairFromMeshStripsGenerator::Invalidate(bool positions, bool topology) {
    if (positions) arePositionsValid_ = false;
    if (topology) isTopologyValid_ = false;
}

bool HairFromMeshStripsGenerator::IsValid() const {
    return !stripData_.empty() && isTopologyValid_ && arePositionsValid_;
}

bool HairFromMeshStripsGenerator::HasMeshStripTopologyChanged() {
    // With nothing prepared there is nothing to throw away; `ValidateBoundaryVertices` detects the
    // strips in any case.
    if (stripData_.empty()) return false;
    isCheckingTopology_ = true;
    bool changed = true;
    if (stripHostMeshCount_ != int(stripHostMeshes_.size())) {
        // Another number of meshes is a change in itself, so `changed` stays true. The counts of
        // each mesh are brought up to date at the end of the rebuild that follows.
        stripHostMeshCount_ = int(stripHostMeshes_.size());
    } else {
        changed = UpdateMeshStripTopologyCache();
    }
    isCheckingTopology_ = false;
    return changed;
}

// Compares the vertex and face counts of each host mesh with those of the last call and stores the
// new ones. Moved vertices do not count as a change, nor does an edit that keeps both counts.
bool HairFromMeshStripsGenerator::UpdateMeshStripTopologyCache() {
    // The counts are read from the meshes themselves: a copy would tell nothing more.
    const size_t meshCount = stripHostMeshes_.size();
    bool changed = stripMeshVertexCounts_.size() != meshCount || stripMeshFaceCounts_.size() != meshCount;
    stripMeshVertexCounts_.resize(meshCount);
    stripMeshFaceCounts_.resize(meshCount);
    for (size_t m = 0; m < meshCount; ++m) {
        const int vertexCount = int(stripHostMeshes_[m].mesh.GetVertexCount());
        const int faceCount = int(stripHostMeshes_[m].mesh.GetFaceCount());
        // Accumulates instead of returning at the first difference, so that the counts of every
        // mesh are stored.
        changed |= stripMeshVertexCounts_[m] != vertexCount || stripMeshFaceCounts_[m] != faceCount;
        stripMeshVertexCounts_[m] = vertexCount;
        stripMeshFaceCounts_[m] = faceCount;
    }
    return changed;
}

bool HairFromMeshStripsGenerator::InitializeTemporaryTriObjects(bool buildAdjacency, bool) {
    // The views read the host meshes, which stay put until the objects are cleaned up.
    temporaryTriObjects_.clear();
    // One object for each host mesh, at the same index, even if no adjacency is asked for.
    temporaryTriObjects_.resize(stripHostMeshes_.size());
    if (!buildAdjacency) return true;
    for (size_t m = 0; m < stripHostMeshes_.size(); ++m)
        if (!temporaryTriObjects_[m].adjacency.SetBaseMesh(stripHostMeshes_[m].mesh)) return false;
    return true;
}

void HairFromMeshStripsGenerator::InitializeBoundaryDirections() {
    // Without prepared strips there is nothing new to remember, and the directions remembered before stay.
    if (stripData_.empty()) return;
    // A strip whose center line has fewer than two points keeps this X axis.
    boundaryDirections_.assign(meshBoundaryVertices_.size(), {1, 0, 0});
    for (size_t s = 0; s < stripData_.size() && s < boundaryDirections_.size(); ++s) {
        const std::vector<Vector3f>& line = stripData_[s].centerLine;
        if (line.size() >= 2) boundaryDirections_[s] = GetDirectionOrXAxis(line.back() - line.front());
    }
}

bool HairFromMeshStripsGenerator::ValidateBoundaryVertices(const Xform3f& hairToWorld) {
    // Prepared strips are taken as they are; whoever wants a new detection has to clear them
    // first.
    if (!stripData_.empty()) return true;
    if (stripHostMeshes_.empty()) {
        meshBoundaryVertices_.clear();
        return true;
    }
    QV_PROFILE_FUNCTION();

    meshBoundaryVertices_.clear();
    const bool isDetected = [&] {
        if (!InitializeTemporaryTriObjects(true, false)) return false;
        stripHostMeshCount_ = int(stripHostMeshes_.size());
        for (int m = 0; m < stripHostMeshCount_; ++m)
            if (stripHostMeshes_[m].mesh.GetVertexCount() > 0 && !DetectStrips(m)) return false;
        return true;
    }();
    if (!isDetected) {
        // Strips of the meshes before the failing one are dropped too. The strip data is still
        // empty here, so the next call tries again.
        meshBoundaryVertices_.clear();
        CleanupTemporaryTriObjects();
        return false;
    }

    const size_t stripCount = meshBoundaryVertices_.size();
    // Indices chosen earlier stay with their strip number; strips that are new start at -1, for no
    // choice yet.
    stripBoundaryIndices_.resize(stripCount, -1);
    stripData_.assign(stripCount, {});
    selectedStrips_.resize(stripCount, false);

    std::vector<bool> visited;
    for (size_t s = 0; s < stripCount; ++s) {
        const int m = meshBoundaryVertices_[s].meshIndex;
        // Strips of one mesh follow each other, so the marks are allocated once for each mesh.
        // `PrepareStrip` clears its own marks, which lets the next strip of the mesh use the list.
        if (s == 0 || m != meshBoundaryVertices_[s - 1].meshIndex)
            visited.assign(stripHostMeshes_[m].mesh.GetVertexCount(), false);
        // The choice comes before the preparation, which walks from the boundary chosen here.
        ChooseRootBoundary(int(s), hairToWorld);
        PrepareStrip(int(s), visited);
    }

    CleanupTemporaryTriObjects();
    // The remembered directions serve one rebuild only; later ones go by the stored indices unless
    // directions are taken anew.
    CleanupBoundaryDirections();
    UpdateMeshStripTopologyCache();
    return true;
}

bool HairFromMeshStripsGenerator::DetectStrips(int meshIndex) {
    const RenderDynamicPolygonMesh& mesh = temporaryTriObjects_[meshIndex].adjacency;
    std::vector<bool> visited(mesh.GetVertexCount(), false);
    // Both searches look for the lowest unvisited vertex of a kind; vertices only ever become visited, so each
    // search goes on from where the last one stopped.
    int cornerSearchStart = 0, boundarySearchStart = 0;
    // The host's id fills the upper 32 bits of a strip's key and its number within the mesh the
    // lower ones: id 3 and strip 2 give 3 × 2^32 + 2 = 12884901890.
    const std::uint64_t hostKey = std::uint64_t(std::uint32_t(stripHostMeshes_[meshIndex].stripHostId)) << 32;
    for (std::uint32_t ordinal = 0;; ++ordinal) {
        std::vector<std::vector<int>> boundaries;
        // Quad patches come first; a tube is looked for only if that search fails. If both fail,
        // the whole detection does.
        if (!GetQuadBoundaryVertices(mesh, boundaries, visited, &cornerSearchStart) &&
            !GetCylinderBoundaryVertices(mesh, boundaries, visited, &boundarySearchStart)) {
            QV_LOG_WARNING("Strip mesh {} has vertices that are on no quad patch or open tube", meshIndex);
            return false;
        }
        // A search that succeeds but brings no boundary vertices means that the mesh is used up.
        if (std::ranges::all_of(boundaries, [](const auto& boundary) { return boundary.empty(); })) return true;
        for (const std::vector<int>& boundary : boundaries)
            for (const int vertex : boundary) visited[vertex] = true;
        // The boundaries are moved away here, so their vertices have to be marked before.
        meshBoundaryVertices_.push_back({meshIndex, hostKey | ordinal, std::move(boundaries)});
    }
}

// Sets the strip's root boundary. Remembered directions decide if there is one for each strip;
// otherwise a stored index does, and without one the shortest boundary. The result is -1 if there
// is nothing to choose from.
void HairFromMeshStripsGenerator::ChooseRootBoundary(int strip, const Xform3f& hairToWorld) {
    const MeshBoundaryVertices& found = meshBoundaryVertices_[strip];
    const StripHostMesh& host = stripHostMeshes_[found.meshIndex];
    const Vector3f* vertices = host.mesh.GetVertices();
    const int count = int(found.boundaries.size());
    std::int32_t& stored = stripBoundaryIndices_[strip];
    StripData& data = stripData_[strip];
    data.boundaryIndex = -1;
    if (count == 0) return;

    int chosen = stored < -1 ? -1 : stored;
    if (chosen >= count) {
        // `RotateStripOrientations` adds 1 or 2 without knowing the count. With four boundaries, 3
        // + 2 = 5 becomes 1 here.
        chosen %= count;
        stored = chosen;
        stripBoundaryIndicesChanged_ = true;
    }

    // If the number of strips has changed, the directions no longer match them and are ignored.
    if (boundaryDirections_.size() == meshBoundaryVertices_.size()) {
        const Xform3f meshToHair = Inverse(hairToWorld) * host.transform;
        const auto firstPosition = [&](int k) {
            const std::vector<int>& boundary = found.boundaries[k];
            return boundary.empty() ? Vector3f{} : vertices[boundary[0]];
        };
        float bestScore = -999999.0f;
        int best = chosen;
        for (int k = 0; k < count; ++k) {
            // Of four boundaries, 0 and 2 face each other, as do 1 and 3. An index past the end is
            // cut to the last one, so of two boundaries 0 faces 1.
            int opposite = k < 2 ? k + 2 : k - 2;
            if (opposite >= count) opposite = count - 1;
            const Vector3f across = GetDirectionOrXAxis(firstPosition(opposite) - firstPosition(k));
            // The remembered direction comes from a center line, so the way across is taken from
            // the mesh into the hair's space before the two are compared.
            const float score = Dot(boundaryDirections_[strip], TransformVector(meshToHair, across));
            if (score > bestScore) bestScore = score, best = k;
        }
        if (best != stored) {
            stored = best;
            stripBoundaryIndicesChanged_ = true;
        }
        chosen = best;
    } else if (chosen == -1) {
        // Only the first half is measured: of four boundaries 0 and 1, since 2 and 3 lie opposite
        // them. Equal lengths keep the lower index. The choice is not written to `stored`, which
        // stays at -1, so the next rebuild measures again. A single boundary leaves -1.
        float shortest = 0;
        for (int k = 0; k < count / 2; ++k) {
            const float length = PolylineLength(vertices, found.boundaries[k]);
            if (chosen == -1 || length < shortest) chosen = k, shortest = length;
        }
    }
    data.boundaryIndex = chosen;
}

// Walks the strip from its root boundary, one ring of vertices at a time, until no further ring is
// found. `visited` must be clear on entry for this strip's vertices and is clear again for every
// ring walked on return.
void HairFromMeshStripsGenerator::PrepareStrip(int strip, std::vector<bool>& visited) {
    StripData& data = stripData_[strip];
    data.meshIndex = meshBoundaryVertices_[strip].meshIndex;
    // A strip without a root boundary keeps its place in the list but has no rings.
    if (data.boundaryIndex == -1) return;
    const RenderDynamicPolygonMesh& adjacency = temporaryTriObjects_[data.meshIndex].adjacency;
    const Geometry::PolygonMesh& mesh = stripHostMeshes_[data.meshIndex].mesh;
    const bool hasTexture = StripMeshData::HasTextureCoordinates(mesh);

    // A copy, since the ring is moved into the strip's data below while the detected boundaries
    // must stay whole for later rotations.
    std::vector<int> ring = meshBoundaryVertices_[strip].boundaries[data.boundaryIndex];
    for (const int vertex : ring) visited[vertex] = true;
    for (;;) {
        if (hasTexture) {
            // Texture rings match the vertex rings one for one, or there are none at all. They are
            // filled before the ring is moved away.
            std::vector<int>& textureRing = data.textureRings.emplace_back(ring.size());
            for (size_t k = 0; k < ring.size(); ++k)
                textureRing[k] = GetFirstFaceTextureIndex(adjacency, mesh, ring[k]);
        }
        std::vector<int> next;
        GetNextEdgeRing(adjacency, ring, next, visited);
        data.vertexRings.push_back(std::move(ring));
        if (next.empty()) break;
        ring = std::move(next);
    }

    // The loop stores a ring before it can end, so the first one exists.
    const std::vector<int>& root = data.vertexRings[0];
    // One face for each edge of the root ring, in its order: five vertices give four entries, with
    // -1 for an edge that has no face.
    for (size_t k = 1; k < root.size(); ++k)
        data.rootEdgeFaces.push_back(GetFirstEdgeFace(adjacency, root[k - 1], root[k]));

    // Each strip starts from a clear list; clearing only what it set keeps the work in proportion to the strip.
    for (const std::vector<int>& walked : data.vertexRings)
        for (const int vertex : walked) visited[vertex] = false;
}

int HairFromMeshStripsGenerator::GetBoundaryIndexFacingVector(int strip, const Vector3f& direction) const {
    if (strip < 0 || strip >= int(meshBoundaryVertices_.size())) return 0;
    const MeshBoundaryVertices& found = meshBoundaryVertices_[strip];
    if (found.meshIndex < 0 || found.meshIndex >= int(stripHostMeshes_.size())) return 0;
    const StripHostMesh& host = stripHostMeshes_[found.meshIndex];
    const Vector3f* vertices = host.mesh.GetVertices();
    // The host's transform is applied to the way across, so `direction` is given in world space,
    // not in the mesh's.
    return GetBestBoundaryAcross(found.boundaries, [&](int from, int to) -> std::optional<float> {
        const Vector3f across = GetDirectionOrXAxis(vertices[to] - vertices[from]);
        return Dot(direction, TransformVector(host.transform, across));
    });
}

int HairFromMeshStripsGenerator::GetBoundaryIndexFacingUvVector(int strip, const Vector3f& uvDirection) const {
    if (strip < 0 || strip >= int(meshBoundaryVertices_.size())) return 0;
    const int m = meshBoundaryVertices_[strip].meshIndex;
    if (m < 0 || m >= int(stripHostMeshes_.size())) return 0;
    // Builds the texture index table for this one call; a caller with many strips makes it once
    // for each mesh and uses the overload below.
    return GetBoundaryIndexFacingUvVector(strip, uvDirection, GetVertexTextureIndices(stripHostMeshes_[m].mesh));
}

// Does not check the strip or its mesh index; both callers do so first.
int HairFromMeshStripsGenerator::GetBoundaryIndexFacingUvVector(int strip, const Vector3f& uvDirection,
                                                                const std::vector<int>& vertexTextureIndices) const {
    const MeshBoundaryVertices& found = meshBoundaryVertices_[strip];
    const Geometry::PolygonMesh& mesh = stripHostMeshes_[found.meshIndex].mesh;
    // Stored as a strip's index, -1 means no choice, so the next preparation falls back to the
    // shortest boundary.
    if (!StripMeshData::HasTextureCoordinates(mesh)) return -1;
    const Vector3f* coordinates = mesh.GetTextureCoordinates();
    return GetBestBoundaryAcross(found.boundaries, [&](int from, int to) -> std::optional<float> {
        const int fromIndex = vertexTextureIndices[from], toIndex = vertexTextureIndices[to];
        if (fromIndex == -1 || toIndex == -1) return std::nullopt;
        return Dot(uvDirection, GetDirectionOrXAxis(coordinates[toIndex] - coordinates[fromIndex]));
    });
}

// Only records the new boundary indices and drops the prepared strips; the next `Validate` wraps
// the indices and walks the strips again.
void HairFromMeshStripsGenerator::RotateStripOrientations(bool selectedOnly, RotateOperationType operation) {
    // Read at the operation's distance from `FacingNegativeZ`, so the entries must keep the order
    // of the enumerators. The first six are directions in space, the last four in u and v.
    static constexpr Vector3f Directions[] = {{0, 0, -1}, {0, 0, 1},  {-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                              {0, 1, 0},  {0, -1, 0}, {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    if (operation < NextBoundary || operation > FacingPositiveU) QV_THROW(Logic, "", "Assert failed");

    const int stripCount = int(meshBoundaryVertices_.size());
    stripBoundaryIndices_.resize(stripCount, -1);
    // The texture index of each vertex, made once for each mesh that a texture-space rotation needs.
    std::vector<std::vector<int>> vertexTextureIndices(stripHostMeshes_.size());
    for (int s = 0; s < stripCount; ++s) {
        if (selectedOnly && !(s < int(selectedStrips_.size()) && selectedStrips_[s])) continue;
        // The prepared strip knows the boundary in use even where the stored index is still -1. If
        // the shortest was boundary 1, the next one is 2, where the stored index would give 0.
        const int current = s < int(stripData_.size()) ? stripData_[s].boundaryIndex : stripBoundaryIndices_[s];
        const int m = meshBoundaryVertices_[s].meshIndex;
        int chosen = 0;
        if (operation == NextBoundary) {
            chosen = current + 1;
        } else if (operation == OppositeBoundary) {
            chosen = current + 2;
        } else if (operation <= FacingPositiveY) {
            chosen = GetBoundaryIndexFacingVector(s, Directions[operation - FacingNegativeZ]);
        } else if (m >= 0 && m < int(stripHostMeshes_.size())) {
            // Filled when the first strip of a mesh needs it, then shared by the others, which
            // spares a pass over all faces for each strip.
            if (vertexTextureIndices[m].empty())
                vertexTextureIndices[m] = GetVertexTextureIndices(stripHostMeshes_[m].mesh);
            chosen =
                GetBoundaryIndexFacingUvVector(s, Directions[operation - FacingNegativeZ], vertexTextureIndices[m]);
        }
        stripBoundaryIndices_[s] = chosen;
        stripBoundaryIndicesChanged_ = true;
    }
    // Cleared here and not by `InvalidateMeshStrips`, which would first remember the old center
    // lines; their directions would then outrank the indices just set.
    stripData_.clear();
    isTopologyValid_ = arePositionsValid_ = false;
    CleanupBoundaryDirections();
}

// Replaces the whole selection: null deselects every strip, a short list deselects those past its
// end, and entries beyond the last strip are ignored. The number of strips is set by
// `ValidateBoundaryVertices`, not here.
void HairFromMeshStripsGenerator::SelectStrips(const std::vector<bool>* selection) {
    const size_t copied = selection ? std::min(selection->size(), selectedStrips_.size()) : 0;
    for (size_t s = 0; s < selectedStrips_.size(); ++s) selectedStrips_[s] = s < copied && (*selection)[s];
}

}  // namespace Quorvel::Plumara
