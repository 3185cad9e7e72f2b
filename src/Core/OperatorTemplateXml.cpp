#include "Core/OperatorTemplateXml.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Core/NumberText.h"
#include "Core/Split.h"
#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;

constexpr const char* ReferencedAttributeName = "referenced";
constexpr const char* OptionalAttributeName = "optional";
constexpr const char* VerticesElementName = "Vertices";
constexpr const char* VertexCountsElementName = "VertexCounts";
constexpr const char* VertexConnectsElementName = "VertexConnects";
constexpr const char* OffsetsElementName = "Offsets";
constexpr const char* SplinesElementName = "Splines";
constexpr const char* SplineElementName = "Spline";

/// A value of this many characters or more is written as an element and not as an attribute.
constexpr std::size_t LongValueLength = 20;
constexpr std::size_t VectorsPerKnot = 3;

/// A number of a groom's geometry that does not read, and why.
struct UnreadableNumber {
    std::string text;
    /// Of the list that holds it.
    std::string element;
    const char* reason;
};

/// The numbers of an element's text, each read whole and strictly, as a value from outside is. Throws, naming the
/// element and the text, for one that is not a finite number of the type.
template <class Number>
std::vector<Number> ReadNumbers(pugi::xml_node node) {
    std::vector<std::wstring> pieces;
    SplitList(ToWideChar(node.text().get()), L' ', pieces);
    std::vector<Number> numbers;
    numbers.reserve(pieces.size());
    for (const std::wstring& piece : pieces) {
        std::conditional_t<std::is_same_v<Number, int>, std::int64_t, float> number = 0;
        const WholeNumber read = ReadWholeNumber(ToAscii(piece), number);
        bool fits = read == WholeNumber::Read;
        if constexpr (std::is_same_v<Number, int>) fits = fits && std::in_range<int>(number);
        if (fits) {
            numbers.push_back(static_cast<Number>(number));
            continue;
        }
        throw UnreadableNumber{ToMultiByteChar(piece), node.name(),
                               read == WholeNumber::NotANumber ? "is not a number" : "is out of range"};
    }
    return numbers;
}

/// A list of a groom's geometry whose count does not fit what it holds.
struct MisshapenList {
    std::string why;
};

/// The points of a list of numbers; throws for numbers left over, which would be dropped.
std::vector<Vector3f> ToVectors(const std::vector<float>& numbers, pugi::xml_node node) {
    if (numbers.size() % 3 != 0)
        throw MisshapenList{fmt::format("its {} of {} hold {} numbers, which are not points of three", node.name(),
                                        node.parent().name(), numbers.size())};
    std::vector<Vector3f> vectors(numbers.size() / 3);
    for (std::size_t i = 0; i < vectors.size(); ++i)
        vectors[i] = {numbers[3 * i], numbers[3 * i + 1], numbers[3 * i + 2]};
    return vectors;
}

/// True when there is an index for every corner of every face, and a vertex for every such index.
bool AreFacesValid(const std::vector<int>& cornerCounts, const std::vector<int>& indices, std::int64_t vertexCount) {
    std::int64_t cornerCount = 0;
    for (const int count : cornerCounts) {
        if (count < 0) return false;
        cornerCount += count;
    }
    return cornerCount <= std::ssize(indices) &&
           std::all_of(indices.begin(), indices.begin() + cornerCount,
                       [&](int index) { return index >= 0 && index < vertexCount; });
}

bool AreOffsetsValid(const std::vector<int>& offsets, std::int64_t vertexCount) {
    return offsets.empty() ||
           (offsets.front() >= 0 && offsets.back() <= vertexCount && std::is_sorted(offsets.begin(), offsets.end()));
}

bool LoadPolygonMesh(pugi::xml_node node, OperatorTemplate& entry) {
    entry.polygonMesh = std::make_unique<Geometry::PolygonMesh>();
    const pugi::xml_node verticesNode = node.child(VerticesElementName);
    const pugi::xml_node vertexCountsNode = node.child(VertexCountsElementName);
    const pugi::xml_node vertexConnectsNode = node.child(VertexConnectsElementName);
    if (!verticesNode || !vertexCountsNode || !vertexConnectsNode) return true;

    const std::vector<Vector3f> vertices = ToVectors(ReadNumbers<float>(verticesNode), verticesNode);
    const std::vector<int> vertexCounts = ReadNumbers<int>(vertexCountsNode);
    const std::vector<int> vertexConnects = ReadNumbers<int>(vertexConnectsNode);
    const auto vertexCount = static_cast<unsigned>(vertices.size());
    if (vertexCount == 0 || !AreFacesValid(vertexCounts, vertexConnects, vertexCount)) return false;
    if (const auto cornerCount = std::accumulate(vertexCounts.begin(), vertexCounts.end(), std::size_t{0});
        cornerCount != vertexConnects.size())
        throw MisshapenList{fmt::format("its polygon mesh lists {} corners, but its faces have {}",
                                        vertexConnects.size(), cornerCount)};
    return entry.polygonMesh->Set(vertices.data(), vertexCount, vertexCounts.data(),
                                  static_cast<unsigned>(vertexCounts.size()), vertexConnects.data(), nullptr, 0,
                                  nullptr);
}

bool LoadPolylineMesh(pugi::xml_node node, OperatorTemplate& entry) {
    entry.polylineMesh = std::make_unique<Geometry::PolylineMesh>();
    const pugi::xml_node verticesNode = node.child(VerticesElementName);
    const pugi::xml_node offsetsNode = node.child(OffsetsElementName);
    if (!verticesNode || !offsetsNode) return true;

    std::vector<Vector3f> vertices = ToVectors(ReadNumbers<float>(verticesNode), verticesNode);
    std::vector<int> offsets = ReadNumbers<int>(offsetsNode);
    const std::int64_t vertexCount = std::ssize(vertices);
    if (vertexCount == 0 || !AreOffsetsValid(offsets, vertexCount)) return false;
    entry.polylineMesh->Set(vertices, offsets);
    return true;
}

/// A spline without numbers is one without knots, as a segment of no points is written.
void LoadSpline(pugi::xml_node node, Geometry::SplineMesh& curves, unsigned spline) {
    const std::vector<float> numbers = ReadNumbers<float>(node);
    if (numbers.size() % (3 * VectorsPerKnot) != 0)
        throw MisshapenList{
            fmt::format("its spline {} has {} numbers, which are not knots of nine: an in, a position "
                        "and an out vector",
                        spline + 1, numbers.size())};
    const std::vector<Vector3f> vectors = ToVectors(numbers, node);
    curves.SetKnotCount(spline, static_cast<unsigned>(vectors.size() / VectorsPerKnot));
    for (unsigned knot = 0; knot < curves.GetKnotCount(spline); ++knot) {
        const Vector3f* first = &vectors[knot * VectorsPerKnot];
        curves.SetKnot(spline, knot, first[0], first[1], first[2]);
    }
}

void LoadCurves(pugi::xml_node node, OperatorTemplate& entry) {
    const pugi::xml_node splinesNode = node.child(SplinesElementName);
    if (!splinesNode) return;
    entry.curves = std::make_unique<Geometry::SplineMesh>();
    for (const pugi::xml_node splineNode : splinesNode.children(SplineElementName)) {
        const unsigned spline = entry.curves->GetSplineCount();
        entry.curves->SetSplineCount(spline + 1);
        LoadSpline(splineNode, *entry.curves, spline);
    }
}

/// A flag of a base object whose text is none of a flag's spellings.
struct UnreadableFlag {
    std::string text;
    const char* name;
};

/// A base's flag, read as every flag of a groom is: "true" or "false", or XML's "1" or "0". A lenient reader would
/// take "nan" for false and "yes" for true. Throws for any other text; an absent flag is false.
bool ReadFlag(pugi::xml_node node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return false;
    const std::string_view text = attribute.value();
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    // A long text is quoted by its start, as a message quotes any long value.
    constexpr std::size_t Longest = 40;
    throw UnreadableFlag{text.size() > Longest ? std::string(text.substr(0, Longest)) + "..." : std::string(text),
                         name};
}

void LoadCommonBaseObjectProperties(pugi::xml_node node, OperatorTemplate& entry) {
    entry.name = ToWideChar(node.attribute(OperatorTemplate::NameParameterName).value());
    entry.referenced |= ReadFlag(node, ReferencedAttributeName);
    entry.optional |= ReadFlag(node, OptionalAttributeName);
}

void LoadOperatorParameters(pugi::xml_node node, OperatorTemplate& entry) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
        if (IsSameName(attribute.name(), OperatorTemplate::NameParameterName)) {
            entry.name = ToWideChar(attribute.value());
        } else {
            entry.parameterValues.emplace_back(attribute.name(), ToWideChar(attribute.value()));
        }
    }
    for (const pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            entry.parameterValues.emplace_back(child.name(), ToWideChar(child.text().get()));
}

template <class Number>
bool AppendNumbers(pugi::xml_node parent, const char* name, Span<const Number> numbers) {
    std::wstring text;
    if constexpr (std::is_same_v<Number, int>)
        text = Concatenate(numbers, L' ');
    else
        text = ConcatenateExactly(numbers, L' ');
    return parent.append_child(name).text().set(ToMultiByteChar(text).c_str());
}

// A mesh without vertices is written as an element without lists, which is how it is read.

bool SavePolygonMesh(pugi::xml_node node, const OperatorTemplate& entry) {
    if (!entry.polygonMesh || entry.polygonMesh->GetVertexCount() == 0) return true;
    const Geometry::PolygonMesh& mesh = *entry.polygonMesh;
    std::vector<int> vertexCounts, vertexConnects;
    for (unsigned face = 0; face < mesh.GetFaceCount(); ++face) {
        const Span<const int> corners = mesh.GetFaceVertexIndices(face);
        vertexCounts.push_back(corners.size());
        vertexConnects.insert(vertexConnects.end(), corners.begin(), corners.end());
    }
    const Span<const Vector3f> vertices(mesh.GetVertices(), mesh.GetVertexCount());
    return QV_VERIFY_AS(AppendNumbers(node, VerticesElementName, vertices), "verticesNode") &&
           QV_VERIFY_AS(AppendNumbers<int>(node, VertexCountsElementName, vertexCounts), "vertexCountsNode") &&
           QV_VERIFY_AS(AppendNumbers<int>(node, VertexConnectsElementName, vertexConnects), "vertexConnectsNode");
}

bool SavePolylineMesh(pugi::xml_node node, const OperatorTemplate& entry) {
    if (!entry.polylineMesh || entry.polylineMesh->GetVertexCount() == 0) return true;
    const Geometry::PolylineMesh& mesh = *entry.polylineMesh;
    const Span<const Vector3f> vertices(mesh.GetVertices(), mesh.GetVertexCount());
    const Span<const int> offsets(mesh.GetOffsets(), mesh.GetStripCount());
    return QV_VERIFY_AS(AppendNumbers(node, VerticesElementName, vertices), "verticesNode") &&
           QV_VERIFY_AS(AppendNumbers(node, OffsetsElementName, offsets), "offsetsNode");
}

bool SaveCurves(pugi::xml_node node, const OperatorTemplate& entry) {
    if (!entry.curves) return true;
    const pugi::xml_node splinesNode = node.append_child(SplinesElementName);
    for (unsigned spline = 0; spline < entry.curves->GetSplineCount(); ++spline) {
        std::vector<Vector3f> vectors(entry.curves->GetKnotCount(spline) * VectorsPerKnot);
        for (unsigned knot = 0; knot < entry.curves->GetKnotCount(spline); ++knot) {
            Vector3f* first = &vectors[knot * VectorsPerKnot];
            entry.curves->GetKnot(spline, knot, first[0], first[1], first[2]);
        }
        if (!AppendNumbers<Vector3f>(splinesNode, SplineElementName, vectors)) return false;
    }
    return true;
}

void SaveCommonBaseObjectProperties(pugi::xml_node node, const OperatorTemplate& entry) {
    if (entry.referenced) node.append_attribute(ReferencedAttributeName) = true;
    if (entry.optional) node.append_attribute(OptionalAttributeName) = true;
}

/// Of several values with one name only the last is written: XML allows an attribute once, and a long value, which is
/// read after all the short ones, would otherwise outdo a later short one.
void SaveOperatorParameters(pugi::xml_node node, const OperatorTemplate& entry) {
    const auto& values = entry.parameterValues;
    for (auto pair = values.begin(); pair != values.end(); ++pair) {
        const char* name = pair->first.c_str();
        if (std::any_of(pair + 1, values.end(), [&](const auto& later) { return later.first == name; })) continue;
        // A sphere that has been read has its flags among its values as well; they are written already.
        if (node.attribute(name)) continue;

        const std::string text = ToMultiByteChar(pair->second);
        if (pair->second.size() < LongValueLength) {
            node.append_attribute(name) = text.c_str();
        } else {
            node.append_child(name).text() = text.c_str();
        }
    }
}

}  // namespace

bool LoadOperatorElement(pugi::xml_node node, OperatorTemplate& entry, std::string& error) try {
    switch (entry.type) {
        case StandardOperatorType::PolygonMesh:
            if (LoadPolygonMesh(node, entry)) break;
            error = "its polygon mesh has faces that name points it does not have";
            return false;
        case StandardOperatorType::PolylineMesh:
            if (LoadPolylineMesh(node, entry)) break;
            error = "its polyline mesh has offsets that do not fit its points";
            return false;
        case StandardOperatorType::Curves: LoadCurves(node, entry); break;
        case StandardOperatorType::Sphere: LoadOperatorParameters(node, entry); break;
        case StandardOperatorType::Invalid: QV_FAIL("", "OperatorType_Invalid"); return true;
        default: LoadOperatorParameters(node, entry); return true;
    }
    LoadCommonBaseObjectProperties(node, entry);
    return true;
} catch (const UnreadableNumber& fault) {
    error = fmt::format("the value \"{}\" in {} of {} {}", fault.text, fault.element, node.name(), fault.reason);
    return false;
} catch (const UnreadableFlag& fault) {
    error = fmt::format("the value \"{}\" of {} of {} is neither true nor false", fault.text, fault.name, node.name());
    return false;
} catch (const MisshapenList& fault) {
    error = fault.why;
    return false;
}

bool SaveOperatorElement(pugi::xml_node node, const OperatorTemplate& entry, bool isBaseObject) {
    if (!entry.name.empty())
        node.append_attribute(OperatorTemplate::NameParameterName) = ToMultiByteChar(entry.name).c_str();
    if (isBaseObject) SaveCommonBaseObjectProperties(node, entry);
    switch (entry.type) {
        case StandardOperatorType::PolygonMesh: return SavePolygonMesh(node, entry);
        case StandardOperatorType::PolylineMesh: return SavePolylineMesh(node, entry);
        case StandardOperatorType::Curves: return SaveCurves(node, entry);
        default: SaveOperatorParameters(node, entry); return true;
    }
}

}  // namespace Quorvel::Core
