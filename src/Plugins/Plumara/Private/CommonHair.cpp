/*
 * Implements the older, strand-by-strand accessors of a hair on top of the range functions of its
 * base class, and converts between host and stored value types on the way. Where it reads the
 * arrays itself, a getter throws on a bad index, while a setter reports it and changes nothing.
 * Vertices lead back to strands either by division, when all strands have the same point count, or
 * through a lookup table that has to be switched on and kept up to date.
 */
#include "Plugins/Plumara/Private/CommonHair.h"

#include <limits>

namespace Quorvel::Plugins::Plumara {

namespace {

// Conditions as text, shared by getter and setter so that both report the same failure.
constexpr char TopologyCheck[] = "strandIndex < strandTopologies_.Read().size()";
constexpr char GuideDependencyCheck[] = "strandIndex < guideDependency2Indices_.Read().size()";

template <class... Arrays>
void ResetAll(Arrays&... arrays) {
    (arrays.Reset(), ...);
}

}  // namespace

// An array added to the hair must be reset here too, or it would keep data of strands that are
// gone.
void CommonHair::Clear() {
    ResetAll(vertices_, strandTopologies_, strandToObjectTransforms_, surfaceDependencies_, guideDependencies_,
             guideDependency2Indices_, guideDependencies2_, textureCoordinates_, strandRotations_, vertexChannelData_,
             strandChannelData_, widths_, strandIds_, strandIdsToIndices_, selectedStrandIds_, hiddenStrandIds_,
             frozenStrandIds_, strandGroups_);
    // These are derived from the arrays just reset and would otherwise describe the old hair.
    InvalidateVertexStrandIndices();
    InvalidateVertexToObjectTransforms();
    InvalidateGeometryCache();
}

const StrandTopology& CommonHair::GetStrandTopology(unsigned strandIndex) const {
    if (strandIndex >= strandTopologies_.Read().size()) QV_THROW(OutOfRange, TopologyCheck);
    return strandTopologies_.Read()[strandIndex];
}

void CommonHair::SetStrandTopology(unsigned strandIndex, const StrandTopology& topology) {
    if (!QV_VERIFY_AS(strandIndex < strandTopologies_.Read().size(), TopologyCheck)) return;
    SetStrandTopologies(static_cast<int>(strandIndex), 1, &topology);
}

int CommonHair::GetStrandPointCount__deprecated(unsigned strandIndex) const {
    return GetStrandPointCount(static_cast<int>(strandIndex));
}

HostMatrix CommonHair::GetStrandTransform(unsigned strandIndex) const {
    // Identity is what the caller gets if the range function writes nothing; the rotation angle
    // below starts at 0 for the same reason.
    Xform3f transform = Xform3f::Identity();
    GetStrandToObjectTransforms(static_cast<int>(strandIndex), 1, &transform);
    return HostMatrix(transform);
}

void CommonHair::SetStrandTransform(unsigned strandIndex, const HostMatrix& transform) {
    const Xform3f value = GetCommonValue(transform);
    SetStrandToObjectTransforms(static_cast<int>(strandIndex), 1, &value);
}

void CommonHair::SetStrandTransforms(const HostMatrix* transforms, unsigned count, unsigned firstIndex) {
    // The base class takes a contiguous run of its own matrix type, so all are converted first and
    // set in one call.
    std::vector<Xform3f> values(count);
    for (unsigned i = 0; i < count; ++i) values[i] = GetCommonValue(transforms[i]);
    SetStrandToObjectTransforms(static_cast<int>(firstIndex), static_cast<int>(count), values.data());
}

float CommonHair::GetPerStrandRotationAngle(unsigned strandIndex) const {
    float angle = 0;
    GetStrandRotations(static_cast<int>(strandIndex), 1, &angle);
    return angle;
}

void CommonHair::SetPerStrandRotationAngle(unsigned strandIndex, float angle) {
    SetStrandRotations(static_cast<int>(strandIndex), 1, &angle);
}

SurfaceDependency CommonHair::GetSurfaceDependency__deprecated(unsigned strandIndex) const {
    if (strandIndex >= surfaceDependencies_.Read().size()) {
        QV_THROW(OutOfRange, "int( strandIndex ) < surfaceDependencySize");
    }
    const MeshSurfacePosition& root = surfaceDependencies_.Read()[strandIndex];
    // The first member is given as 0; only the face and the barycentric coordinate come from the
    // stored root.
    return {0, root.faceIndex, GetHostValue(root.barycentricCoordinate)};
}

void CommonHair::SetSurfaceDependency__deprecated(unsigned strandIndex, const SurfaceDependency& dependency) {
    if (!QV_VERIFY(strandIndex < surfaceDependencies_.Read().size())) return;
    surfaceDependencies_.Write()[strandIndex] = GetCommonValue(dependency);
}

void CommonHair::SetSurfaceDependencies(const SurfaceDependency* source, unsigned count,
                                        unsigned destinationStartIndex) {
    // A null source is reported, but a hair that keeps no surface dependency ignores the call
    // silently.
    if (!QV_VERIFY(source != nullptr) || !KeepsSurfaceDependency()) return;
    // Widened before adding, because a start of 4294967295 plus a count of 2 would wrap to 1 in 32
    // bits and pass.
    if (!QV_VERIFY_AS(size_t{destinationStartIndex} + count <= surfaceDependencies_.Read().size(),
                      "destinationStartIndex + count <= surfaceDependencies_.Read().size()")) {
        return;
    }
    MeshSurfacePosition* const roots = surfaceDependencies_.Write().data() + destinationStartIndex;
    for (unsigned i = 0; i < count; ++i) roots[i] = GetCommonValue(source[i]);
}

GuideDependency CommonHair::GetGuideDependency__deprecated(unsigned strandIndex) const {
    if (strandIndex >= guideDependency2Indices_.Read().size()) QV_THROW(OutOfRange, GuideDependencyCheck);
    // Begins as an empty list, to be filled by the range function.
    GuideDependency dependency = GuideDependency::FromList({});
    GetGuideDependencies(static_cast<int>(strandIndex), 1, &dependency);
    return dependency;
}

void CommonHair::SetGuideDependency__deprecated(unsigned strandIndex, const GuideDependency& dependency) {
    if (!QV_VERIFY_AS(strandIndex < guideDependency2Indices_.Read().size(), GuideDependencyCheck)) return;
    SetGuideDependencies(static_cast<int>(strandIndex), 1, &dependency);
}

void CommonHair::SetVertexCount__deprecated(int count, bool keep) {
    // Dropping to zero first leaves nothing to keep, so the fill below clears every vertex.
    if (!keep) SetVertexCount(0);
    const int keptCount = GetVertexCount();
    SetVertexCount(count);
    // Only the vertices added are set to zero. Growing from 10 to 15 clears 10 to 14 when keeping
    // and 0 to 14 when not; shrinking with `keep` clears none.
    if (count > keptCount) std::ranges::fill(WriteVertices().subspan(keptCount, count - keptCount), Vector3f());
}

void CommonHair::AppendVerts(const HostVector*, int) {
    InvalidateVertexStrandIndices();
    UpdateVertexLookupTable();
    UpdateBoundingBox();
}

const Vector3f& CommonHair::GetStoredVertex(unsigned vertexIndex) const {
    // Also catches the index that `GetStrandPointVertexIndex` gives for an unknown strand, as it
    // is the largest unsigned value.
    if (vertexIndex >= vertices_.Read().size()) QV_THROW(OutOfRange, "int( vertexIndex ) < vertexCount");
    return vertices_.Read()[vertexIndex];
}

HostVector CommonHair::GetVertex__deprecated(unsigned vertexIndex) const {
    return GetHostValue(GetStoredVertex(vertexIndex));
}

void CommonHair::SetVertex__deprecated(unsigned vertexIndex, const HostVector& position) {
    const Vector3f value = GetCommonValue(position);
    // Passing the hair's current space means that the position is taken in the same space in which
    // `GetVertex__deprecated` gives it.
    SetVertices(static_cast<int>(vertexIndex), 1, &value, GetCoordinateSpace());
}

void CommonHair::GetBoundingBox__deprecated(Box3f& box, bool) const {
    // The box is computed on demand, so it has to be validated before it is read.
    ValidateBoundingBox(nullptr);
    box = GetBoundingBox();
}

unsigned CommonHair::GetStrandPointVertexIndex(unsigned strandIndex, unsigned pointIndex) const {
    const int firstVertex = GetStrandFirstVertexIndex(static_cast<int>(strandIndex));
    // A strand that starts at vertex 12 has its point 3 at 15. A negative start means an unknown
    // strand and must not be added to, or it would yield a plausible index.
    return firstVertex < 0 ? std::numeric_limits<unsigned>::max() : firstVertex + pointIndex;
}

const Vector3f& CommonHair::GetStrandPointReference(unsigned strandIndex, unsigned pointIndex) const {
    return GetStoredVertex(GetStrandPointVertexIndex(strandIndex, pointIndex));
}

HostVector CommonHair::GetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex) const {
    return GetHostValue(GetStrandPointReference(strandIndex, pointIndex));
}

void CommonHair::SetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex, const HostVector& position) {
    SetVertex__deprecated(GetStrandPointVertexIndex(strandIndex, pointIndex), position);
}

HostVector CommonHair::GetStrandPointInObjectCoordinates(unsigned strandIndex, unsigned pointIndex) const {
    Vector3f point;
    // Asks for object space explicitly, unlike `GetStrandPoint__deprecated`, which gives the point
    // as stored.
    GetStrandPoints(static_cast<int>(strandIndex), static_cast<int>(pointIndex), 1, &point, Object);
    return GetHostValue(point);
}

void CommonHair::UpdateVertexLookupTable() {
    // Costs nothing for hairs that have not switched the table on.
    if (UsesVertexLookupTable()) ValidateVertexStrandIndices();
}

bool CommonHair::InitVertexLookupTable() {
    // Must come first, since the update does nothing while the table is off.
    UsesVertexLookupTable(true);
    UpdateVertexLookupTable();
    return true;
}

int CommonHair::ReadLookupTable(int vertexIndex) const {
    // Stays -1, the mark for no strand, if the table has no entry to write.
    int strand = -1;
    GetVertexStrandIndices(vertexIndex, 1, &strand);
    return strand;
}

bool CommonHair::LookupStrandIndex(unsigned vertexIndex, unsigned& strandIndex) const {
    const int vertex = static_cast<int>(vertexIndex);
    // With the table on, it is asked even when all strands have the same point count;
    // `GetVertexStrandIndex` prefers the division. With the table off, only the division can
    // answer.
    const int strand = UsesVertexLookupTable() ? ReadLookupTable(vertex) : GetVertexStrandIndex(vertex);
    // On failure the caller's `strandIndex` keeps its old value, so the result must be tested
    // before it is used.
    if (strand != -1) strandIndex = strand;
    return strand != -1;
}

int CommonHair::GetVertexStrandIndex(int vertexIndex) const {
    if (UsesGlobalPerStrandPointCount()) {
        // At 8 points a strand, vertex 19 belongs to strand 19 / 8 = 2. The test of the count also
        // prevents a division by zero.
        return vertexIndex >= 0 && globalStrandPointCount_ > 0 ? vertexIndex / globalStrandPointCount_ : -1;
    }
    return UsesVertexLookupTable() ? ReadLookupTable(vertexIndex) : -1;
}

unsigned CommonHair::GetFirstVertexIndex(unsigned strandIndex) const {
    // An unknown strand gives 0 here, which cannot be told from the first strand's start;
    // `GetStrandPointVertexIndex` keeps the two apart.
    if (UsesStrandTopology()) return std::max(GetStrandFirstVertexIndex(static_cast<int>(strandIndex)), 0);
    // At 8 points a strand, strand 3 starts at vertex 24.
    return UsesGlobalPerStrandPointCount() ? strandIndex * globalStrandPointCount_ : 0;
}

void CommonHair::SetStrandSelection(const std::vector<bool>& selection) {
    std::vector<StrandId> ids;
    // Strands beyond the end of `selection` yield no id and so end up unselected.
    GetStrandIdsOfSelection(selection, ids, true);
    SetSelectedStrandIdSet(ids);
}

void CommonHair::GetStrandIdsOfSelection(const std::vector<bool>& selection, std::vector<StrandId>& ids,
                                         bool selected) const {
    const Span<const StrandId> strandIds = ReadStrandIds();
    // Flags 1, 0, 1 with ids 70, 71, 72 append 70 and 72 when `selected` is true, and 71 when it
    // is false. Without ids the first case appends 0 and 2. Where the hair has ids, flags beyond
    // the last one are skipped.
    for (int strand = 0; strand < std::ssize(selection); ++strand) {
        if (selection[strand] != selected) continue;
        if (!HasStrandIds()) {
            ids.push_back(strand);
        } else if (strand < strandIds.size()) {
            ids.push_back(strandIds[strand]);
        }
    }
}

}  // namespace Quorvel::Plugins::Plumara
