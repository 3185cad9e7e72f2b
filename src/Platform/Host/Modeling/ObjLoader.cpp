#include "Platform/Host/Modeling/ObjLoader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/UVWTag.h"

namespace Host {
namespace {

constexpr double SmoothingAngle = std::numbers::pi / 3;

using Corners = std::vector<tinyobj::index_t>;

/// The faces of a file as triangles and quadrangles.
class MeshBuilder {
public:
    explicit MeshBuilder(const tinyobj::attrib_t& attributes) : uvs_(attributes.texcoords) {
        const std::vector<tinyobj::real_t>& v = attributes.vertices;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) points_.emplace_back(v[i], v[i + 1], -v[i + 2]);
    }

    bool HasFinitePoints() const {
        return std::ranges::all_of(points_, [](const Vector& point) { return std::isfinite(point.GetLength()); });
    }
    bool HasFaces() const { return !polygons_.empty(); }

    /// False when the face names a point or a texture coordinate that the file lacks.
    bool AddFace(Corners corners) {
        for (const tinyobj::index_t& corner : corners) {
            if (corner.vertex_index < 0 || corner.vertex_index >= int(points_.size())) return false;
            if (corner.texcoord_index < -1 || corner.texcoord_index >= int(uvs_.size() / 2)) return false;
        }
        // Mirroring turns the faces inside out.
        std::reverse(corners.begin() + 1, corners.end());
        if (corners.size() > 4) CutOffEars(corners);
        AddPolygon(corners[0], corners[1], corners[2], corners.back());
        return true;
    }

    std::unique_ptr<PolygonObject> Build() const {
        auto mesh = PolygonObject::Alloc(int(points_.size()), int(polygons_.size()));
        std::ranges::copy(points_, mesh->GetPointW().begin());
        std::ranges::copy(polygons_, mesh->GetPolygonW().begin());
        if (!uvs_.empty())
            std::ranges::copy(uvws_, mesh->InsertTag(UVWTag::Alloc(int(uvws_.size())))->GetDataAddressW().begin());
        mesh->SetPhong(true, true, SmoothingAngle);
        return mesh;
    }

private:
    const Vector& GetPoint(const Corners& corners, std::size_t i) const {
        return points_[corners[i % corners.size()].vertex_index];
    }

    Vector GetUv(const tinyobj::index_t& corner) const {
        const int i = corner.texcoord_index;
        return i < 0 ? Vector() : Vector(uvs_[2 * i], 1 - double(uvs_[2 * i + 1]), 0);
    }

    void AddPolygon(const tinyobj::index_t& a, const tinyobj::index_t& b, const tinyobj::index_t& c,
                    const tinyobj::index_t& d) {
        polygons_.emplace_back(a.vertex_index, b.vertex_index, c.vertex_index, d.vertex_index);
        uvws_.push_back({GetUv(a), GetUv(b), GetUv(c), GetUv(d)});
    }

    /// Whether the triangle of the three corners from `first` on is convex and holds no other corner.
    bool IsEar(const Corners& corners, std::size_t first, const Vector& normal) const {
        const Vector &a = GetPoint(corners, first), &b = GetPoint(corners, first + 1),
                     &c = GetPoint(corners, first + 2);
        const auto side = [&](const Vector& from, const Vector& to, const Vector& p) {
            return Dot(Cross(to - from, p - from), normal);
        };
        if (side(a, b, c) <= 0) return false;
        for (std::size_t i = 3; i < corners.size(); ++i) {
            const Vector& p = GetPoint(corners, first + i);
            if (side(a, b, p) >= 0 && side(b, c, p) >= 0 && side(c, a, p) >= 0) return false;
        }
        return true;
    }

    /// Adds triangles until only one is left in `corners`.
    void CutOffEars(Corners& corners) {
        Vector normal;
        for (std::size_t i = 0; i < corners.size(); ++i)
            normal += Cross(GetPoint(corners, i), GetPoint(corners, i + 1));
        while (corners.size() > 3) {
            const std::size_t count = corners.size();
            std::size_t first = 0;
            while (first + 1 < count && !IsEar(corners, first, normal)) ++first;
            const tinyobj::index_t& last = corners[(first + 2) % count];
            AddPolygon(corners[first], corners[(first + 1) % count], last, last);
            corners.erase(corners.begin() + (first + 1) % count);
        }
    }

    const std::vector<tinyobj::real_t>& uvs_;
    std::vector<Vector> points_;
    std::vector<CPolygon> polygons_;
    std::vector<UVWStruct> uvws_;
};

/// Whether a point's line spells a coordinate that is not finite ("nan", "inf"), which the reader takes for 0.
bool SpellsPointsThatAreNotFinite(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r";
    const auto skip = [](std::string_view& line, size_t count) { line.remove_prefix(std::min(count, line.size())); };
    for (size_t start = 0; start < text.size();) {
        std::string_view line = text.substr(start, text.find('\n', start) - start);
        start += line.size() + 1;
        skip(line, line.find_first_not_of(Blanks));
        if (line.size() < 2 || line[0] != 'v' || (line[1] != ' ' && line[1] != '\t')) continue;
        skip(line, 1);
        for (int axis = 0; axis < 3; ++axis) {
            skip(line, line.find_first_not_of(Blanks));
            double value = 0;
            const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
            if (error == std::errc() && !std::isfinite(value)) return true;
            skip(line, line.find_first_of(Blanks));
        }
    }
    return false;
}

/// What is wrong with the shapes; empty when they were all added.
String AddShapes(const std::vector<tinyobj::shape_t>& shapes, MeshBuilder& builder) {
    if (!builder.HasFinitePoints()) return "a point is not finite";
    for (const tinyobj::shape_t& shape : shapes) {
        auto next = shape.mesh.indices.begin();
        for (const int count : shape.mesh.num_face_vertices) {
            if (count < 3) break;
            if (!builder.AddFace({next, next + count})) return "a face names a point that the file lacks";
            next += count;
        }
        // The reader counts a face's corners in one byte.
        if (next != shape.mesh.indices.end()) return "a face has more than 255 corners";
    }
    return builder.HasFaces() ? "" : "it has no faces";
}

}  // namespace

std::unique_ptr<PolygonObject> ImportObj(const Filename& file, String* error) {
    const auto fail = [&](const String& reason) {
        Fail(error, reason);
        return nullptr;
    };
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) return fail("it cannot be read");

    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(*text, "", config)) return fail(reader.Error().substr(0, reader.Error().find('\n')));

    if (SpellsPointsThatAreNotFinite(*text)) return fail("a point is not finite");
    MeshBuilder builder(reader.GetAttrib());
    if (const String problem = AddShapes(reader.GetShapes(), builder); !problem.IsEmpty()) return fail(problem);

    Filename name = file;
    name.ClearSuffix();
    auto mesh = builder.Build();
    mesh->SetName(name.GetFileString());
    return mesh;
}

bool ObjLoader::Identify(BaseSceneLoader*, const Filename& file, std::span<const unsigned char>) {
    return file.CheckSuffix("obj");
}

FILEERROR ObjLoader::Load(BaseSceneLoader*, const Filename& file, BaseDocument* doc, SCENEFILTER filter, String* error,
                          BaseThread*) {
    if (!HasAny(filter, SCENEFILTER::OBJECTS)) return FILEERROR::NONE;
    BaseObject* mesh = doc->InsertObject(ImportObj(file, error));
    if (!mesh) return FILEERROR::WRONG_VALUE;
    doc->SetActiveObject(mesh);
    return FILEERROR::NONE;
}

}  // namespace Host
