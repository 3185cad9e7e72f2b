#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "NativeTools/Log.h"
#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"

namespace Quorvel::Plugins {

namespace {

constexpr int PhongNormalsPerPolygon = 4;

/// A count rather than a clock, because two parses may fall into one tick.
unsigned NextParseTime() {
    static std::atomic<unsigned> last = 0;
    const unsigned next = ++last;
    return next != 0 ? next : ++last;
}

bool CanParse(const PolygonObject& object) {
    const auto isValid = [&](const CPolygon& polygon) {
        return Host::HasValidCorners(polygon, object.GetPointCount());
    };
    return object.GetPolygonCount() > 0 && std::ranges::all_of(object.GetPolygonR(), isValid);
}

/// Takes the clone's points, placed by its matrix, into its source's space. A clone that stands where its source does,
/// as a joined object does, keeps its points: a round trip through the world would round them by the size of the
/// object's offset, and a face without area would take a normal from that rounding.
Matrix GetSourceFromClone(const PolygonObjectWrapper& wrapper, const PolygonObject& clone) {
    const Matrix sourceToWorld = wrapper.GetMatrix(nullptr), cloneToWorld = clone.GetMg();
    if (cloneToWorld == sourceToWorld) return Matrix();
    const Matrix worldToSource = sourceToWorld.GetInverse();
    return cloneToWorld == Matrix() ? worldToSource : worldToSource * cloneToWorld;
}

/// Whether the point is finite where the engine holds it, as floats.
bool IsFinite(const Vector& point) {
    constexpr double Largest = std::numeric_limits<float>::max();
    return std::abs(point.x) <= Largest && std::abs(point.y) <= Largest && std::abs(point.z) <= Largest;
}

/// The name that a failure gives the mesh: that of the object that it was parsed from.
std::string GetMeshName(const PolygonObjectWrapper& wrapper) {
    const BaseObject* object = wrapper.GetSpaceObject(nullptr);
    return object ? object->GetName().Utf8() : std::string();
}

/// Whether every vertex is finite, as placed.
bool ParseVertices(const PolygonObject& object, const Matrix& transform, TriangleMesh& mesh) {
    mesh.vertices_.assign(object.GetPointR().begin(), object.GetPointR().end());
    if (transform != Matrix())
        for (Vector& vertex : mesh.vertices_) vertex = transform * vertex;

    mesh.boundingBox_ += GetCommonValue(mesh.vertices_.front());
    mesh.boundingBox_.enlarge(1);
    bool isFinite = true;
    for (const Vector& vertex : mesh.vertices_) {
        mesh.boundingBox_ += GetCommonValue(vertex);
        isFinite &= IsFinite(vertex);
    }
    return isFinite;
}

void ParsePolygons(const PolygonObject& object, TriangleMesh& mesh) {
    for (int index = 0; index < object.GetPolygonCount(); ++index) {
        const CPolygon& polygon = object.GetPolygonR()[index];
        const int first = int(mesh.cornerVertexIndices_.size()), cornerCount = polygon.GetCornerCount();
        mesh.polygonFirstCorners_.push_back(first);
        mesh.polygonVertexCounts_.push_back(cornerCount);
        mesh.polygonFirstTriangles_.push_back(int(mesh.trianglePolygons_.size()));
        mesh.polygonNormals_.push_back(CalcFaceNormal(object.GetPointR(), polygon));
        mesh.hasMixedPolygonSizes_ |= cornerCount != mesh.polygonVertexCounts_.front();

        for (int corner = 0; corner < cornerCount; ++corner) mesh.cornerVertexIndices_.push_back(polygon[corner]);
        for (int part = 0; part < cornerCount - 2; ++part) {
            mesh.trianglePolygons_.emplace_back(index, part);
            mesh.triangleCorners_.insert(mesh.triangleCorners_.end(), {first, first + part + 1, first + part + 2});
        }
    }
}

/// Averages the normals of each vertex's corners, which are in the mesh's space.
void AverageVertexNormals(const std::vector<Vector32>& phongNormals, TriangleMesh& mesh) {
    std::vector<Vector> sums(mesh.vertices_.size());
    std::vector<int> counts(sums.size());
    for (std::size_t polygon = 0; polygon < mesh.polygonNormals_.size(); ++polygon) {
        for (int corner = 0; corner < mesh.polygonVertexCounts_[polygon]; ++corner) {
            const int vertex = mesh.cornerVertexIndices_[mesh.polygonFirstCorners_[polygon] + corner];
            sums[vertex] += phongNormals.empty() ? mesh.polygonNormals_[polygon]
                                                 : Vector(phongNormals[PhongNormalsPerPolygon * polygon + corner]);
            ++counts[vertex];
        }
    }
    for (std::size_t vertex = 0; vertex < sums.size(); ++vertex)
        sums[vertex] = counts[vertex] > 0 ? (sums[vertex] / counts[vertex]).GetNormalized() : Vector(0, 1, 0);
    mesh.vertexNormals_ = std::move(sums);
}

/// A coordinate that is not finite is read as a corner without one is, as zero, and the mesh says so once.
void ParseTextureChannels(const PolygonObject& object, const PolygonObjectWrapper& wrapper, TriangleMesh& mesh) {
    bool isFinite = true;
    for (const BaseTag& tag : object.Tags()) {
        const UVWTag* uvws = tag.As<UVWTag>();
        if (!uvws || uvws->GetDataCount() < 1) continue;
        HostTextureChannel& channel = mesh.textureChannels_.emplace_back();
        channel.name = tag.GetName().Utf8();
        channel.coordinates.reserve(mesh.cornerVertexIndices_.size());
        for (int polygon = 0; polygon < std::min(object.GetPolygonCount(), uvws->GetDataCount()); ++polygon)
            for (int corner = 0; corner < mesh.polygonVertexCounts_[polygon]; ++corner) {
                const Vector& uvw = uvws->GetDataAddressR()[polygon][corner];
                isFinite &= IsFinite(uvw);
                channel.coordinates.push_back(IsFinite(uvw) ? uvw : Vector());
            }
    }
    if (!isFinite)
        QV_LOG_WARNING("A texture coordinate of the mesh {} is not finite: it is read as 0", GetMeshName(wrapper));
}

template <class T>
std::vector<T> Gather(const std::vector<T>& values, const std::vector<int>& indices) {
    std::vector<T> gathered(indices.size());
    std::ranges::transform(indices, gathered.begin(), [&](int index) { return EntryOr(values, index); });
    return gathered;
}

}  // namespace

void HostTextureChannel::AppendChannelData(const HostTextureChannel& other) {
    const int offset = int(coordinates.size());
    coordinates.insert(coordinates.end(), other.coordinates.begin(), other.coordinates.end());
    for (const int index : other.faceIndices) faceIndices.push_back(index + offset);
}

TriangleMesh::TriangleMesh(const PolygonObjectWrapper& wrapper) {
    PolygonObject* object = wrapper.GetPolygon();
    if (!object || !CanParse(*object)) return;

    const Matrix sourceFromClone = GetSourceFromClone(wrapper, *object);
    for (Vector& point : object->GetPointW()) point = sourceFromClone * point;
    // A scene may hold a point that is not finite, and a script may set one; so may a matrix that places the points.
    // An operator that read such a mesh would lay strands where they are not finite, or fail for another reason:
    // none is made of it, and every operator that reads it fails saying why.
    if (!ParseVertices(*object, wrapper.GetTransform(), *this))
        throw std::runtime_error("A point of the mesh " + GetMeshName(wrapper) + " is not finite");

    // The smoothed normals are taken in the source's own space, as the host shades it. Taken in the world and turned
    // back, they would change with the source's matrix: a scale that differs between axes bends them off the surface,
    // and strands laid on them again after a reopen would not stand where they stood.
    const std::vector<Vector32> phongNormals = CreatePhongNormals(*object);
    ParsePolygons(*object, *this);
    AverageVertexNormals(phongNormals, *this);
    ParseTextureChannels(*object, wrapper, *this);
    parseTime_ = NextParseTime();
}

void TriangleMesh::Empty() {
    vertices_.clear();
    vertexNormals_.clear();
    polygonFirstCorners_.clear();
    polygonVertexCounts_.clear();
    polygonFirstTriangles_.clear();
    polygonNormals_.clear();
    faceMaterialIds_.clear();
    cornerVertexIndices_.clear();
    trianglePolygons_.clear();
    triangleCorners_.clear();
    for (HostTextureChannel& channel : textureChannels_) {
        channel.name.clear();
        channel.coordinates.clear();
        channel.faceIndices.clear();
        spareChannels_.push_back(std::move(channel));
    }
    textureChannels_.clear();
    boundingBox_ = {};
    hasMixedPolygonSizes_ = false;
    parseTime_ = 0;
    closestTriangles_.Reset();
}

void TriangleMesh::SetTextureChannelCount(std::size_t count) {
    while (textureChannels_.size() < count && !spareChannels_.empty()) {
        textureChannels_.push_back(std::move(spareChannels_.back()));
        spareChannels_.pop_back();
    }
    textureChannels_.resize(count);
}

void TriangleMesh::ConvertToTriangles() {
    if (!hasMixedPolygonSizes_) return;
    hasMixedPolygonSizes_ = false;

    for (HostTextureChannel& channel : textureChannels_)
        channel.coordinates = Gather(channel.coordinates, triangleCorners_);
    cornerVertexIndices_ = Gather(cornerVertexIndices_, triangleCorners_);
    std::iota(triangleCorners_.begin(), triangleCorners_.end(), 0);

    const int triangleCount = int(trianglePolygons_.size());
    const std::vector<Vector> normals = std::exchange(polygonNormals_, std::vector<Vector>(triangleCount));
    polygonVertexCounts_.assign(triangleCount, 3);
    polygonFirstCorners_.resize(triangleCount);
    polygonFirstTriangles_.resize(triangleCount);
    for (int triangle = 0; triangle < triangleCount; ++triangle) {
        polygonNormals_[triangle] = normals[trianglePolygons_[triangle].first];
        polygonFirstCorners_[triangle] = 3 * triangle;
        polygonFirstTriangles_[triangle] = triangle;
        trianglePolygons_[triangle] = {triangle, 0};
    }
}

}  // namespace Quorvel::Plugins
