// Editing the sinks, and placing them on the mesh.

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Strands/ICurves.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"

#include <algorithm>

namespace Quorvel::Plumara {
namespace {

// Stands in `mirrorSources_` for a sink that is no image. Being negative, it fails the source test
// in `IsMirroredSink`, and `FindFirstMirrorSinkIndex` returns it when it finds nothing.
constexpr int NoSource = -1;

bool IsAxis(SinkMirrorType type) {
    return type == SinkMirrorType::X || type == SinkMirrorType::Y || type == SinkMirrorType::Z;
}

// Flips one component of its own copy, so the mirror plane goes through the origin of object
// space: (2, 3, 4) mirrored along X is (-2, 3, 4). It serves positions and directions alike.
Vector3f Mirror(Vector3f vector, SinkMirrorType type) {
    vector[SurfaceComber::GetMirrorAxisIndex(type)] *= -1;
    return vector;
}

// Removes the `stride` consecutive elements of one sink. With a stride of 3, index 2 removes
// elements 6, 7 and 8, so the whole entry must exist.
template <class T>
void EraseEntry(std::vector<T>& values, int index, int stride = 1) {
    values.erase(values.begin() + index * stride, values.begin() + (index + 1) * stride);
}

}  // namespace

// X, Y and Z are stored as 1, 2 and 3 and give 0, 1 and 2. Anything else records an assertion and
// falls back to 0, which is still a valid component.
int SurfaceComber::GetMirrorAxisIndex(SinkMirrorType type) {
    return QV_VERIFY_AS(IsAxis(type), "") ? static_cast<int>(type) - 1 : 0;
}

// Counts the sinks that both arrays hold whole, at two integers and three vectors each. Five
// integers and nine vectors make min(2, 3) = 2 sinks; the fifth integer is ignored.
int SurfaceComber::GetSinkCount() const {
    return static_cast<int>(std::min(GetArray<int>(IntegerSinkData).size() / IntegersPerSink,
                                     GetArray<Vector3f>(Vector3SinkData).size() / VectorsPerSink));
}

int SurfaceComber::GetInteger(int index, IntegerField field) const {
    RequireSink(index);
    return GetArray<int>(IntegerSinkData)[index * IntegersPerSink + field];
}

const Vector3f& SurfaceComber::GetVector(int index, VectorField field) const {
    RequireSink(index);
    return GetArray<Vector3f>(Vector3SinkData)[index * VectorsPerSink + field];
}

int& SurfaceComber::EditInteger(int index, IntegerField field) {
    RequireSink(index);
    // The field itself is not cleared here. `ValidateMirroredSinks` clears it when it finds this
    // flag lowered, so a change to a plain sink reaches the field by the same way as one to an
    // image.
    areMirroredSinksValid_ = false;
    return EditArray<int>(IntegerSinkData)[index * IntegersPerSink + field];
}

Vector3f& SurfaceComber::EditVector(int index, VectorField field) {
    RequireSink(index);
    areMirroredSinksValid_ = false;
    return EditArray<Vector3f>(Vector3SinkData)[index * VectorsPerSink + field];
}

void SurfaceComber::OnParameterChanged(int id) {
    // Lists that already have entries are left alone, so that writing the sinks' integers does not
    // lose which of them are images.
    if (id != IntegerSinkData || !mirrorTypes_.empty()) return;
    mirrorTypes_.resize(GetArray<int>(IntegerSinkData).size() / IntegersPerSink, SinkMirrorType::None);
    mirrorSources_.assign(mirrorTypes_.size(), NoSource);
}

// Existing entries keep their values and those past the last sink are dropped. New ones get length
// 1 and no mirror source, which makes them plain.
void SurfaceComber::ValidateInternalArrays() {
    const int count = GetSinkCount();
    worldSinkDirections_.resize(count);
    sinkLengths_.resize(count, 1);
    mirrorTypes_.resize(count, SinkMirrorType::None);
    mirrorSources_.resize(count, NoSource);
}

int SurfaceComber::AddSink() {
    // Trims the lists to the present sinks first, so that the new sink cannot take over a leftover
    // entry, such as an old mirror source. The second call then adds its defaults.
    ValidateInternalArrays();
    const int index = GetSinkCount();
    ResizeParameterArray(IntegerSinkData, (index + 1) * IntegersPerSink);
    ResizeParameterArray(Vector3SinkData, (index + 1) * VectorsPerSink);
    ValidateInternalArrays();
    areMirroredSinksValid_ = false;
    return index;
}

int SurfaceComber::AddMirroredSink(SinkMirrorType type, int sourceIndex) {
    // An image of an image is refused. `ValidateMirroredSinks` relies on this: it reads the
    // sources as they are and places all images in one pass.
    if (IsMirroredSink(sourceIndex)) QV_THROW(Logic, "!IsMirroredSink( sourceIndex )");
    // The source's type is read before the sink is added, so an index that names no sink throws
    // while nothing has changed yet.
    const int sourceType = GetInteger(sourceIndex, TypeField), index = AddSink();
    // Just the type is copied now. Position, triangle, direction and length follow in
    // `ValidateMirroredSinks`, for which `AddSink` has lowered the flag.
    EditInteger(index, TypeField) = sourceType;
    mirrorTypes_[index] = type;
    mirrorSources_[index] = sourceIndex;
    return index;
}

void SurfaceComber::DeleteSink(int sinkIndex) {
    if (!QV_VERIFY_AS(sinkIndex >= 0 && sinkIndex < GetSinkCount(), "sinkIndex < GetSinkCount()")) return;
    ValidateInternalArrays();
    std::vector<int> doomed;
    // Collected from the last index to the first, so that erasing one entry does not shift those
    // still to be erased. The images are found before any erasing, while their source indices
    // still hold.
    for (int index = GetSinkCount(); index-- > 0;)
        if (index == sinkIndex || (IsMirroredSink(index) && mirrorSources_[index] == sinkIndex))
            doomed.push_back(index);

    for (const int index : doomed) {
        EraseEntry(EditArray<int>(IntegerSinkData), index, IntegersPerSink);
        EraseEntry(EditArray<Vector3f>(Vector3SinkData), index, VectorsPerSink);
        EraseEntry(worldSinkDirections_, index);
        EraseEntry(sinkLengths_, index);
        EraseEntry(mirrorTypes_, index);
        EraseEntry(mirrorSources_, index);
        // Sources behind the erased sink move down with it. If sink 3 is the image of 2 and sink 1
        // is deleted, the image becomes sink 2 and its source 1.
        for (int& source : mirrorSources_)
            if (source > index) --source;
    }
    // `EditArray` does not lower the flag as `EditInteger` and `EditVector` do, so it is done
    // here; otherwise the field would keep the deleted sink.
    areMirroredSinksValid_ = false;
}

// Images get the type at once, because `ValidateMirroredSinks` copies position, direction and
// length but not the type.
void SurfaceComber::SetSinkType(int index, SinkType type) {
    if (IsMirroredSink(index)) QV_THROW(Logic, "!IsMirroredSink( index )");
    EditInteger(index, TypeField) = static_cast<int>(type);
    for (int image = 0; image < GetSinkCount(); ++image)
        if (IsMirroredSink(image) && mirrorSources_[image] == index)
            EditInteger(image, TypeField) = static_cast<int>(type);
}

void SurfaceComber::GetSinkCoordinate(int index, int& face, Vector3f& barycentric) const {
    face = GetInteger(index, FaceField);
    barycentric = GetVector(index, CoordinateField);
}

// Stores the place alone. The position and the triangle's frame follow when
// `UpdateSinkObjectSpacePositions` runs.
void SurfaceComber::SetSinkCoordinate(int index, int face, const Vector3f& barycentric) {
    EditInteger(index, FaceField) = face;
    EditVector(index, CoordinateField) = barycentric;
}

Vector3f SurfaceComber::GetSinkDirectionInObjectCoordinates(int index, bool inverse) const {
    return GetSinkDirectionInObjectCoordinates(GetSinkDirection(index), GetInteger(index, FaceField), inverse);
}

// Uses the frame kept for the triangle and computes none, so `UpdateFaceTransform` must have run
// for it before. Sinks on one triangle share that frame. Triangle -1 has none and gives a zero
// direction.
Vector3f SurfaceComber::GetSinkDirectionInObjectCoordinates(const Vector3f& direction, int face, bool inverse) const {
    const auto frame = faceTransforms_.find(face);
    if (frame == faceTransforms_.end()) return {};
    return TransformVector(inverse ? Inverse(frame->second) : frame->second, direction);
}

void SurfaceComber::SetSinkLength(int index, float length) {
    ValidateInternalArrays();
    if (index < 0 || index >= GetSinkCount()) QV_THROW(InvalidArgument, "index < int( sinkLengths_.size() )");
    sinkLengths_[index] = length;
    // Images copy their source's length, so they have to be validated again.
    areMirroredSinksValid_ = false;
}

void SurfaceComber::SetSinkLengths(std::vector<float> lengths) {
    sinkLengths_ = std::move(lengths);
    areMirroredSinksValid_ = false;
}

void SurfaceComber::SetWorldSinkDirection(int index, const Vector3f& direction) {
    RequireSink(index);
    ValidateInternalArrays();
    worldSinkDirections_[index] = direction;
}

// Decides from both lists whether an entry counts as an image: an axis whose source is -1 or past
// the last sink is treated as plain. A bad index gives false and does not throw, so loops can ask
// freely.
bool SurfaceComber::IsMirroredSink(int index) const {
    if (index < 0 || index >= std::min(std::ssize(mirrorTypes_), std::ssize(mirrorSources_))) return false;
    return IsAxis(mirrorTypes_[index]) && mirrorSources_[index] >= 0 && mirrorSources_[index] < GetSinkCount();
}

SinkMirrorType SurfaceComber::GetSinkMirrorType(int index) const {
    if (!IsMirroredSink(index)) QV_THROW(Logic, "IsMirroredSink( index )");
    return mirrorTypes_[index];
}

void SurfaceComber::SetSinkMirrorType(int index, SinkMirrorType value) {
    QV_REQUIRE(value == SinkMirrorType::X || value == SinkMirrorType::Y || value == SinkMirrorType::Z);
    // `GetSinkMirrorType` throws for a plain sink, which also guards the write below. Setting the
    // axis that is already there keeps the images valid.
    if (GetSinkMirrorType(index) != value) areMirroredSinksValid_ = false;
    mirrorTypes_[index] = value;
}

int SurfaceComber::GetMirroredSinkSourceIndex(int index) const {
    if (!IsMirroredSink(index)) QV_THROW(Logic, "IsMirroredSink( index )");
    return mirrorSources_[index];
}

int SurfaceComber::FindFirstMirrorSinkIndex(int sourceIndex) const {
    for (int index = 0; index < GetSinkCount(); ++index)
        if (IsMirroredSink(index) && mirrorSources_[index] == sourceIndex) return index;
    return NoSource;
}

SinkMirrorType SurfaceComber::GetFirstMirrorSinkTypeOrNone(int sourceIndex) const {
    const int image = FindFirstMirrorSinkIndex(sourceIndex);
    return image < 0 ? SinkMirrorType::None : mirrorTypes_[image];
}

// The lists are taken as they come, even with different lengths; `IsMirroredSink` sorts out at
// each reading which entries count.
void SurfaceComber::SetSinkMirrorArrays(std::vector<SinkMirrorType> types, std::vector<int> sources) {
    mirrorTypes_ = std::move(types);
    mirrorSources_ = std::move(sources);
    areMirroredSinksValid_ = false;
}

std::vector<MeshSurfacePosition> SurfaceComber::FindOnMesh(const std::vector<Vector3f>& points, void* context) const {
    std::vector<MeshSurfacePosition> places;
    if (mesh_ && mesh_->GetTriangleCount() > 0 && !points.empty())
        mesh_->GetSurfaceDependenciesFromPositions(points, places, context);
    // Callers look places up by the index of their point, so there must be one for each. Without a
    // mesh or triangles they all get triangle -1, which `UpdateFaceTransform` turns down.
    places.resize(points.size(), {-1, {}});
    return places;
}

// Needs a mesh. The pointer leads into the map and outlives the insertion of other triangles, but
// its frame is overwritten when another sink is placed on the same triangle.
const Xform3f* SurfaceComber::UpdateFaceTransform(int face, const Vector3f& barycentric, const void* normalContext) {
    if (face < 0 || face >= mesh_->GetTriangleCount()) return nullptr;
    return &(faceTransforms_[face] = GetFaceToObjectTransform(*mesh_, face, barycentric, nullptr, normalContext));
}

void SurfaceComber::UpdateSinkObjectSpacePositions(UpdateSinkType which) {
    if (!mesh_) return;
    // The map is ordered by triangle, so this drops the frames of triangles that the mesh no
    // longer has: with 100 triangles, those from 100 on.
    faceTransforms_.erase(faceTransforms_.lower_bound(mesh_->GetTriangleCount()), faceTransforms_.end());
    const std::shared_ptr<void> normals = mesh_->CreateVertexNormalContext();
    for (int index = 0; index < GetSinkCount(); ++index) {
        if (!(which & (IsMirroredSink(index) ? Mirrored : Plain))) continue;
        // Following the mesh is no edit, so nothing becomes stale.
        if (const Xform3f* frame =
                UpdateFaceTransform(GetInteger(index, FaceField), GetVector(index, CoordinateField), normals.get()))
            EditArray<Vector3f>(Vector3SinkData)[index * VectorsPerSink + PositionField] = frame->translation();
    }
    // Curved sinks are moved whatever `which` says. Their directions need no change, as they are
    // kept in the frames of their triangles.
    for (size_t i = 0; i < curvedSinks_.GetCount(); ++i)
        if (const Xform3f* frame =
                UpdateFaceTransform(curvedSinks_.faceAssociations[i], curvedSinks_.coordinates[i], normals.get()))
            curvedSinks_.positions[i] = frame->translation();
}

void SurfaceComber::ValidateMirroredSinks(void* context) {
    if (areMirroredSinksValid_) return;
    // The flag stays lowered, so a later call tries again once there is a mesh.
    if (!mesh_) {
        QV_LOG_ERROR("Cannot update mirrored sinks, there is no distribution mesh");
        return;
    }
    std::vector<int> images;
    std::vector<Vector3f> positions, directions;
    for (int index = 0; index < GetSinkCount(); ++index) {
        if (!IsMirroredSink(index)) continue;
        images.push_back(index);
        // All sources are read before any image is placed, since an image that lands on a source's
        // triangle replaces the frame that the source's direction is turned by.
        positions.push_back(Mirror(GetSinkPosition(mirrorSources_[index]), mirrorTypes_[index]));
        directions.push_back(
            Mirror(GetSinkDirectionInObjectCoordinates(mirrorSources_[index], false), mirrorTypes_[index]));
    }

    const std::vector<MeshSurfacePosition> places = FindOnMesh(positions, context);
    for (size_t i = 0; i < images.size(); ++i)
        SetSinkCoordinate(images[i], places[i].faceIndex, places[i].barycentricCoordinate);
    // The frames at the images' new places must exist before the loop below can turn the mirrored
    // directions into them.
    UpdateSinkObjectSpacePositions(Mirrored);
    for (size_t i = 0; i < images.size(); ++i) {
        SetSinkDirection(images[i], GetSinkDirectionInObjectCoordinates(directions[i], places[i].faceIndex, true));
        SetSinkLength(images[i], GetSinkLength(mirrorSources_[images[i]]));
    }
    // Raised last, because the setters above lower it for each image.
    areMirroredSinksValid_ = true;
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SetDetach(bool detach) {
    if (std::exchange(isDetached_, detach) != detach) InvalidateVertexSinkDirections();
}

void SurfaceComber::DetachSinks() {
    if (!mesh_) return;
    UpdateSinkObjectSpacePositions(All);
    for (int index = 0; index < GetSinkCount(); ++index)
        SetSinkDirection(index, GetSinkDirectionInObjectCoordinates(index, false));
}

void SurfaceComber::ReattachSinks() {
    // On a mesh without triangles every sink would lose its place to triangle -1.
    if (!mesh_ || mesh_->GetTriangleCount() == 0) return;
    std::vector<Vector3f> positions;
    for (int index = 0; index < GetSinkCount(); ++index) positions.push_back(GetSinkPosition(index));
    const std::vector<MeshSurfacePosition> places = FindOnMesh(positions);
    for (int index = 0; index < GetSinkCount(); ++index)
        SetSinkCoordinate(index, places[index].faceIndex, places[index].barycentricCoordinate);

    // Images are left out, so that their frames cannot replace those that the plain sinks'
    // directions are turned by next. `ValidateMirroredSinks` then places the images from their
    // sources.
    UpdateSinkObjectSpacePositions(Plain);
    for (int index = 0; index < GetSinkCount(); ++index)
        SetSinkDirection(index, GetSinkDirectionInObjectCoordinates(index, true));
    areMirroredSinksValid_ = false;
    ValidateMirroredSinks();
}

void SurfaceComber::SetSinkCurves(Span<const ICurves* const> curves) {
    sinkCurves_.assign(curves.begin(), curves.end());
    InvalidateCurvedSinks();
}

// `SampleSinkCurves` forgets the curves it has sampled, so after that they must be set again to be
// sampled with the new count.
void SurfaceComber::SetSinkCurvesSampleCount(unsigned count) {
    curveSampleCount_ = count;
    InvalidateCurvedSinks();
}

void SurfaceComber::SetMeshXfrom(const Xform3f& meshToWorld) {
    meshToWorld_ = meshToWorld;
    InvalidateCurvedSinks();
}

void SurfaceComber::InvalidateCurvedSinks() {
    if (curvedSinks_.IsEmpty()) return;
    curvedSinks_ = {};
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SetCurvedSinkPositionsArray(std::vector<Vector3f> positions) {
    curvedSinks_.positions = std::move(positions);
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SetCurvedSinkDirectionsArray(std::vector<Vector3f> directions) {
    curvedSinks_.directions = std::move(directions);
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SetCurvedSinkCoordinatesArray(std::vector<Vector3f> coordinates) {
    curvedSinks_.coordinates = std::move(coordinates);
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SetCurvedSinkAssociationsArray(std::vector<int> faces) {
    curvedSinks_.faceAssociations = std::move(faces);
    InvalidateVertexSinkDirections();
}

void SurfaceComber::SampleSinkCurves() {
    const Xform3f worldToMesh = Inverse(meshToWorld_);
    const int sampleCount = static_cast<int>(curveSampleCount_);
    CurvedSinks sinks;
    // Takes the list out of the member, so the curves are sampled once and their borrowed pointers
    // are not kept.
    for (const ICurves* curves : std::exchange(sinkCurves_, {})) {
        for (int curve = 0; curves && curve < curves->GetCurveCount(); ++curve) {
            for (int sample = 0; sample < sampleCount; ++sample) {
                sinks.positions.push_back(worldToMesh *
                                          curves->GetPoint(curve, GetPointPosition(sample, sampleCount), true));
                sinks.directions.push_back(worldToMesh *
                                           curves->GetDirection(curve, GetPointPosition(sample, sampleCount), true));
            }
        }
    }

    const std::shared_ptr<void> normals = mesh_->CreateVertexNormalContext();
    for (const auto& [face, barycentric] : FindOnMesh(sinks.positions)) {
        // One coordinate is added in each round, so the number of them is the index of the sink at
        // hand. It has to be read before the `push_back` below.
        Vector3f& direction = sinks.directions[sinks.coordinates.size()];
        UpdateFaceTransform(face, barycentric, normals.get());
        direction = GetSinkDirectionInObjectCoordinates(direction, face, true);
        sinks.faceAssociations.push_back(face);
        sinks.coordinates.push_back(barycentric);
    }
    curvedSinks_ = std::move(sinks);
    InvalidateVertexSinkDirections();
}

void SurfaceComber::ComputeField() {
    // Stale images are not moved here, as the next line places them anew. The plain sinks come
    // first in either case, because images are mirrored from their sources' current positions and
    // frames.
    UpdateSinkObjectSpacePositions(areMirroredSinksValid_ ? All : Plain);
    ValidateMirroredSinks();

    std::vector<SinkField::Sink> sinks;
    // While detached, these sinks stay out of the field; curved ones still take part.
    for (int index = 0; index < GetSinkCount() && !isDetached_; ++index)
        sinks.push_back(
            {GetSinkPosition(index), GetSinkType(index), GetSinkDirectionInObjectCoordinates(index, false)});
    for (size_t i = 0; i < curvedSinks_.GetCount(); ++i) {
        sinks.push_back(
            {curvedSinks_.positions[i], SinkType::Directional,
             GetSinkDirectionInObjectCoordinates(curvedSinks_.directions[i], curvedSinks_.faceAssociations[i], false)});
    }
    if (sinks.empty()) sinks.emplace_back();
    field_.Compute(*mesh_, sinks);
}

}  // namespace Quorvel::Plumara
