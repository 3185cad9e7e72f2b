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
#include "Platform/Host/Modeling/Normals.h"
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

    /// Why the face cannot be added, as "names a point that the file lacks", with the corner that it is said of;
    /// empty when it is added.
    std::string AddFace(Corners corners, std::size_t& faultyCorner) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            faultyCorner = i;
            if (corners[i].vertex_index < 0 || corners[i].vertex_index >= int(points_.size()))
                return "names a point that the file lacks";
            if (corners[i].texcoord_index < -1 || corners[i].texcoord_index >= int(uvs_.size() / 2))
                return "names a texture coordinate that the file lacks";
        }
        // Mirroring turns the faces inside out.
        std::reverse(corners.begin() + 1, corners.end());
        if (corners.size() > 4) CutOffEars(corners);
        AddPolygon(corners[0], corners[1], corners[2], corners.back());
        return {};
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

    /// Whether the triangle of the three corners from `first` on is convex and holds no other corner. A corner that
    /// rounding alone may have set off a side lies on it, so that three corners in a line make no ear at any size, and
    /// a face with corners along its sides is cut alike when it is scaled.
    bool IsEar(const Corners& corners, std::size_t first, const Vector& normal, double farthest) const {
        const Vector &a = GetPoint(corners, first), &b = GetPoint(corners, first + 1),
                     &c = GetPoint(corners, first + 2);
        // How far to the left of the line from `from` to `to` the point lies, less how far rounding may set it.
        const auto side = [&](const Vector& from, const Vector& to, const Vector& p, double lean) {
            return Dot(Cross(to - from, p - from), normal) - lean * GetRoundingArea(to - from, p - from, farthest);
        };
        if (side(a, b, c, 1) <= 0) return false;
        for (std::size_t i = 3; i < corners.size(); ++i) {
            const Vector& p = GetPoint(corners, first + i);
            if (side(a, b, p, -1) >= 0 && side(b, c, p, -1) >= 0 && side(c, a, p, -1) >= 0) return false;
        }
        return true;
    }

    /// Adds triangles until only one is left in `corners`.
    void CutOffEars(Corners& corners) {
        // Around the first corner rather than the origin, whose distance would round away the area of a small face.
        Vector normal;
        double farthest = 0;
        const Vector& origin = GetPoint(corners, 0);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            normal += Cross(GetPoint(corners, i) - origin, GetPoint(corners, i + 1) - origin);
            farthest = std::max(farthest, GetFarthestCoordinate(GetPoint(corners, i)));
        }
        normal = normal.GetNormalized();
        while (corners.size() > 3) {
            const std::size_t count = corners.size();
            std::size_t first = 0;
            while (first + 1 < count && !IsEar(corners, first, normal, farthest)) ++first;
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

/// Why a corner of a face, polyline or point element is not the index of its point, and those of its texture
/// coordinate and normal after slashes, each a whole number other than 0: the reader takes the number at the start of
/// an index for the index, and a 0 for no index at all. Only the texture coordinate's may be left out, between two
/// slashes. Empty when it is one.
std::string FindCornerFault(std::string_view field) {
    for (std::size_t at = 0, part = 0;; ++part) {
        const std::size_t slash = std::min(field.find('/', at), field.size());
        const std::string_view index = field.substr(at, slash - at);
        std::int64_t value = 0;
        const bool isLeftOut = index.empty() && part == 1 && slash < field.size();
        if (!isLeftOut && Quorvel::ReadWholeNumber(index, value) != Quorvel::WholeNumber::Read)
            return "is not whole numbers";
        if (!isLeftOut && value == 0) return "names nothing: an index counts from 1, or back from -1";
        if (slash == field.size()) return part <= 2 ? "" : "is not whole numbers";
        at = slash + 1;
    }
}

/// The blank-separated fields of a line.
std::vector<std::string_view> SplitFields(std::string_view line) {
    constexpr std::string_view Blanks = " \t\r";
    std::vector<std::string_view> fields;
    for (std::size_t at = line.find_first_not_of(Blanks); at != std::string_view::npos;
         at = line.find_first_not_of(Blanks, at)) {
        const std::size_t end = std::min(line.find_first_of(Blanks, at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

/// Calls `visit` with each line of a text and its number from 1 on, as the reader takes them: a line ends at a line
/// feed, a carriage return, or both. Stops at the first call that gives false.
template <class Visit>
void VisitLines(std::string_view text, Visit visit) {
    int lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (!visit(++lineNumber, text.substr(start, end - start))) return;
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

/// The line of a text of this number.
std::string_view GetLine(std::string_view text, int lineNumber) {
    std::string_view found;
    VisitLines(text, [&](int number, std::string_view line) {
        found = line;
        return number < lineNumber;
    });
    return found;
}

/// The reader keeps a face of three corners or more, and counts them in one byte.
constexpr std::size_t FewestCorners = 3, MostCorners = 255;

/// Why a line's fields hold a number that is not one, as `FindNumberFault` says; adds the line to `faceLines` when it
/// is a face that the reader keeps.
std::string FindLineFault(int lineNumber, const std::vector<std::string_view>& fields, std::vector<int>& faceLines) {
    if (fields.empty()) return {};
    const auto at = [&] { return "line " + std::to_string(lineNumber) + ": "; };
    if (fields[0] == "f" || fields[0] == "l" || fields[0] == "p") {
        const char* what = fields[0] == "f" ? "face corner" : fields[0] == "l" ? "polyline corner" : "point index";
        for (std::size_t field = 1; field < fields.size(); ++field)
            if (const std::string fault = FindCornerFault(fields[field]); !fault.empty())
                return at() + "the " + what + " \"" + std::string(fields[field]) + "\" " + fault;
        if (fields[0] != "f" || fields.size() - 1 < FewestCorners) return {};
        if (fields.size() - 1 > MostCorners)
            return at() + "a face has " + std::to_string(fields.size() - 1) + " corners, more than " +
                   std::to_string(MostCorners);
        faceLines.push_back(lineNumber);
        return {};
    }
    if (fields[0] != "v" && fields[0] != "vt") return {};
    const bool isPoint = fields[0] == "v";
    const std::size_t needed = isPoint ? 3 : 1, used = isPoint ? 3 : 2;
    const std::string what = isPoint ? "point" : "texture coordinate";
    if (fields.size() - 1 < needed)
        return at() + "a " + what + " has " + std::to_string(fields.size() - 1) + " of its " + std::to_string(needed) +
               " numbers";
    for (std::size_t field = 1; field < std::min(fields.size(), used + 1); ++field)
        if (const std::string fault = FindCoordinateFault(fields[field]); !fault.empty())
            return at() + "the " + what + " number \"" + std::string(fields[field]) + "\" " + fault;
    return {};
}

/// Why a line of points, texture coordinates, faces, polylines or point elements holds one that is not a number: the
/// reader would take a word for 0, or the number at the start of a field for the field, and grow hair on a mesh that
/// the file does not describe. A point needs three coordinates and a texture coordinate one; the reader ignores what
/// follows them. Empty when every line is sound; then `faceLines` holds the line of each face that the reader keeps,
/// in order.
std::string FindNumberFault(std::string_view text, std::vector<int>& faceLines) {
    std::string fault;
    VisitLines(text, [&](int lineNumber, std::string_view line) {
        fault = FindLineFault(lineNumber, SplitFields(line), faceLines);
        return fault.empty();
    });
    return fault;
}
/// What is wrong with the shapes, with the line of the face that it is said of; empty when they were all added.
/// The reader keeps the faces in the order of their lines.
std::string AddShapes(const std::vector<tinyobj::shape_t>& shapes, MeshBuilder& builder, std::string_view text,
                      const std::vector<int>& faceLines) {
    if (!builder.HasFinitePoints()) return "a point is not finite";
    std::size_t face = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        auto next = shape.mesh.indices.begin();
        for (const int count : shape.mesh.num_face_vertices) {
            // Checked on each face's line before: the reader has kept a face that the file does not describe.
            if (count < int(FewestCorners) || face == faceLines.size()) return "a face is not one that the file holds";
            std::size_t corner = 0;
            if (const std::string fault = builder.AddFace({next, next + count}, corner); !fault.empty()) {
                const std::vector<std::string_view> fields = SplitFields(GetLine(text, faceLines[face]));
                const std::string_view field = corner + 1 < fields.size() ? fields[corner + 1] : "";
                return "line " + std::to_string(faceLines[face]) + ": the face corner \"" + std::string(field) + "\" " +
                       fault;
            }
            next += count;
            ++face;
        }
        if (next != shape.mesh.indices.end()) return "a face is not one that the file holds";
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

    // The numbers first, so that each is said of with its line, before the reader takes a word for a number.
    std::vector<int> faceLines;
    if (const std::string fault = FindNumberFault(*text, faceLines); !fault.empty()) return fail(fault.c_str());
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(*text, "", config)) return fail(reader.Error().substr(0, reader.Error().find('\n')));

    MeshBuilder builder(reader.GetAttrib());
    if (const std::string problem = AddShapes(reader.GetShapes(), builder, *text, faceLines); !problem.empty())
        return fail(problem.c_str());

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
