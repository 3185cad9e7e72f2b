#include "Platform/Host/Modeling/ObjLoader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "NativeTools/StringTools.h"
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

/// Why a coordinate's text is none that a mesh can have: not all of it a decimal number, or one beyond a float. A
/// number too small to tell from zero is zero. Empty when it is one.
std::string FindCoordinateFault(std::string_view field) {
    double value = 0;
    switch (Quorvel::ReadWholeNumber(field, value)) {
        case Quorvel::WholeNumber::Read: return std::isfinite(static_cast<float>(value)) ? "" : "is out of range";
        case Quorvel::WholeNumber::OutOfRange: {
            // Beyond a double one way or the other: only a negative exponent makes it small.
            const std::size_t exponent = field.find_first_of("eE");
            return exponent != std::string_view::npos && field.substr(exponent + 1).starts_with('-')
                       ? ""
                       : "is out of range";
        }
        case Quorvel::WholeNumber::NotANumber: break;
    }
    return "is not a number";
}

/// Whether a face's corner is the index of its point, and those of its texture coordinate and normal after slashes,
/// each a whole number: the reader takes the number at the start of an index for the index. Only the texture
/// coordinate's may be left out, between two slashes.
bool IsCorner(std::string_view field) {
    for (std::size_t at = 0, part = 0;; ++part) {
        const std::size_t slash = std::min(field.find('/', at), field.size());
        const std::string_view index = field.substr(at, slash - at);
        std::int64_t value = 0;
        const bool isLeftOut = index.empty() && part == 1 && slash < field.size();
        if (!isLeftOut && Quorvel::ReadWholeNumber(index, value) != Quorvel::WholeNumber::Read) return false;
        if (slash == field.size()) return part <= 2;
        at = slash + 1;
    }
}

/// Why a line of points, texture coordinates or faces holds one that is not a number: the reader would take a word
/// for 0, or the number at the start of a field for the field, and grow hair on a mesh that the file does not describe.
/// A point needs three coordinates and a texture coordinate one; the reader ignores what follows them. Empty when
/// every line is sound.
std::string FindNumberFault(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r";
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::string_view line = text.substr(start, text.find('\n', start) - start);
        start += line.size() + 1;
        ++lineNumber;
        std::vector<std::string_view> fields;
        for (std::size_t at = line.find_first_not_of(Blanks); at != std::string_view::npos;
             at = line.find_first_not_of(Blanks, at)) {
            const std::size_t end = std::min(line.find_first_of(Blanks, at), line.size());
            fields.push_back(line.substr(at, end - at));
            at = end;
        }
        if (!fields.empty() && fields[0] == "f") {
            for (std::size_t field = 1; field < fields.size(); ++field)
                if (!IsCorner(fields[field]))
                    return "line " + std::to_string(lineNumber) + ": the face corner \"" + std::string(fields[field]) +
                           "\" is not whole numbers";
            continue;
        }
        if (fields.empty() || (fields[0] != "v" && fields[0] != "vt")) continue;
        const bool isPoint = fields[0] == "v";
        const std::size_t needed = isPoint ? 3 : 1, used = isPoint ? 3 : 2;
        const std::string what = isPoint ? "point" : "texture coordinate";
        if (fields.size() - 1 < needed)
            return "line " + std::to_string(lineNumber) + ": a " + what + " has " + std::to_string(fields.size() - 1) +
                   " of its " + std::to_string(needed) + " numbers";
        for (std::size_t field = 1; field < std::min(fields.size(), used + 1); ++field)
            if (const std::string fault = FindCoordinateFault(fields[field]); !fault.empty())
                return "line " + std::to_string(lineNumber) + ": the " + what + " number \"" +
                       std::string(fields[field]) + "\" " + fault;
    }
    return {};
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

    if (const std::string fault = FindNumberFault(*text); !fault.empty()) return fail(fault.c_str());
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
