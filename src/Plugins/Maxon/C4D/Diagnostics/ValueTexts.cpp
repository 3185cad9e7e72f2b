/*
 * Builds the diagnostic texts by overloading, so that each composite value is put together from
 * the texts of its parts. Lists go through one template that picks an `ElementText` for its
 * element type. Single-precision and geometry values are first converted to the host's types and
 * then share their format, while the two kinds of 4x4 matrix share a template.
 */
#include "Plugins/Maxon/C4D/Diagnostics/ValueTexts.h"

#include "NativeTools/Format.h"
#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

// Takes bool as well, which comes out as 1 or 0.
template <std::integral T>
std::string ElementText(T value) {
    return std::to_string(value);
}

std::string ElementText(const HostVector& v) {
    return Format("({:g},{:g},{:g})", v.x, v.y, v.z);
}

// Hands back the caller's own string, so listing strings makes no extra copy of each.
const std::string& ElementText(const std::string& text) {
    return text;
}

template <class V>
std::string ColumnsText(const maxon::SqMat4<V>& m) {
    const auto text = [](const V& v) { return Format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z, v.w); };
    return Format("[c0{} c1{} c2{} c3{}]", text(m.v0), text(m.v1), text(m.v2), text(m.v3));
}

}  // namespace

template <class T>
std::string ToString(const std::vector<T>& values, bool withIndices) {
    // The count in front tells an empty list, "(0=)", from a list of one empty string, "(1=)".
    std::string text = Format("({}=", values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        if (withIndices) text += Format("{}:", i);
        text += ElementText(values[i]);
    }
    return text + ')';
}

// The template's body is visible in this file alone, so each element type that callers use needs
// an instantiation here; without one the call compiles but does not link.
template std::string ToString(const std::vector<bool>&, bool);
template std::string ToString(const std::vector<int>&, bool);
template std::string ToString(const std::vector<long>&, bool);
template std::string ToString(const std::vector<unsigned>&, bool);
template std::string ToString(const std::vector<HostVector>&, bool);
template std::string ToString(const std::vector<std::string>&, bool);

std::string ToString(const DescLevel& level) {
    return Format("({},{},{})", level.id, C4DDATypeToString(level.dtype), level.creator);
}

std::string ToString(const DescID& id) {
    std::string text = "{";
    for (int i = 0; i < id.GetDepth(); ++i) text += Format("[{}]{}) ", i, ToString(id[i]));
    return text + '}';
}

std::string ToString(const Vector& v) {
    return Format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

std::string ToString(const Vector32& vector) {
    return ToString(Vector(vector));
}

std::string ToString(const Matrix& m) {
    // The three axes come first and the offset last, after the "t".
    return Format("[1{} 2{} 3{} t{}]", ToString(m.v1), ToString(m.v2), ToString(m.v3), ToString(m.off));
}

std::string ToString(const Matrix32& matrix) {
    return ToString(Matrix(matrix));
}

std::string ToString(const Matrix4d& matrix) {
    return ColumnsText(matrix);
}

std::string ToString(const Matrix4d32& matrix) {
    return ColumnsText(matrix);
}

std::string ToString(const Geometry::Vector3f& vector) {
    return ToString(GetHostValue(vector));
}

std::string ToString(const Geometry::Xform3f& transform) {
    return ToString(GetHostValue(transform));
}

std::string ToString(const Geometry::Box3f& box) {
    return Format("[{} > {}]", ToString(box.pmin()), ToString(box.pmax()));
}

}  // namespace Quorvel::Plugins::Maxon::C4D
