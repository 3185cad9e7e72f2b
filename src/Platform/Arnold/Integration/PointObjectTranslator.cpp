/*
 * Fills a "polymesh" or "curves" node from the points of a host object. InitSteps writes the whole
 * geometry, with one motion key, through the exporter for the kind that the constructor noted.
 * Both exporters convert points by the render's scale and mirror them. An object should pass
 * CanTranslate first, since whatever is no mesh is treated as lines.
 */
#include "Platform/Arnold/Integration/PointObjectTranslator.h"

#include <algorithm>

#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/Conversions.h"
#include "Platform/Host/Objects/LineObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Values/SplineData.h"

namespace Arnold {
namespace {

// The node must have an array parameter of this name that takes `T`, as the copy counts on a span
// as long as `values`.
template <class T>
void SetArray(AtNode* node, const char* name, const std::vector<T>& values) {
    std::ranges::copy(values, AiNodeMakeArray<T>(node, name, values.size()).begin());
}

void ExportMesh(const PolygonObject& mesh, AtNode* node, double scale) {
    // A triangle 0 1 2 and a quad 0 2 3 4 give the counts 3 4 and the indices 2 1 0 4 3 2 0.
    std::vector<unsigned> sideCounts, indices;
    for (const CPolygon& polygon : mesh.GetPolygonR()) {
        sideCounts.push_back(polygon.GetCornerCount());
        // Backwards, so that the mirrored polygon faces the same side.
        for (int corner = polygon.GetCornerCount() - 1; corner >= 0; --corner) indices.push_back(polygon[corner]);
    }
    SetArray(node, "nsides", sideCounts);
    SetArray(node, "vidxs", indices);

    // The points keep the host's order, which the indices above refer to.
    const std::span vertices = AiNodeMakeArray<AtVector>(node, "vlist", mesh.GetPointCount());
    for (std::size_t i = 0; i < vertices.size(); ++i) C4DVector2Ai(mesh.GetPointR()[i], vertices[i], scale, true);
}

/// The width that a tag gives a spline at `t` in [0, 1].
double GetWidth(const BaseContainer* tag, double t) {
    if (!tag) return DefaultSplineWidth;
    const SplineData* ramp = tag->GetData(C4DAI_SPLINE_WIDTH_SCALE).GetCustom<SplineData>();
    // A missing ramp, or one without knots, leaves the width as it is. A width of 2 where the ramp
    // is at 0.5 gives 1.
    const double factor = ramp && ramp->GetKnotCount() > 0 ? ramp->GetPoint(t).y : 1;
    return tag->GetFloat(C4DAI_SPLINE_WIDTH, DefaultSplineWidth) * factor;
}

void ExportLines(LineObject& lines, AtNode* node, double scale) {
    const BaseContainer* tag = GetArnoldTagDataInstance(&lines);
    std::vector<int> pointCounts;
    std::vector<AtVector> points;
    std::vector<float> radii;
    std::span remaining = lines.GetPointR();
    for (const Segment& curve : lines.GetCurves()) {
        if (curve.count >= 2) {
            // A closed curve repeats its first point at the end: 3 points become 4, taken from 0,
            // 1, 2, 0, with `t` at 0, 1/3, 2/3 and 1. At least two points also keep `count - 1`
            // from being zero.
            const int count = pointCounts.emplace_back(curve.closed ? curve.count + 1 : curve.count);
            for (int i = 0; i < count; ++i) {
                C4DVector2Ai(remaining[i % curve.count], points.emplace_back(), scale, true);
                radii.push_back(float(GetWidth(tag, double(i) / (count - 1)) / 2 * scale));
            }
        }
        // Skipped curves use up their points as well, or the later ones would start at the wrong
        // place.
        remaining = remaining.subspan(curve.count);
    }
    // A new node starts with "bezier", the first of its choices.
    AiNodeSetStr(node, "basis", "linear");
    AiNodeSetFlt(node, "min_pixel_width", tag ? float(tag->GetFloat(C4DAIP_CURVES_MIN_PIXEL_WIDTH)) : 0);
    SetArray(node, "num_points", pointCounts);
    SetArray(node, "points", points);
    SetArray(node, "radius", radii);
}

}  // namespace

// Lines are judged by their points alone, so an object whose curves are all too short still gets a
// node, with empty arrays.
bool PointObjectTranslator::CanTranslate(const PointObject& object) {
    if (const auto* mesh = object.As<PolygonObject>()) return mesh->GetPolygonCount() > 0;
    return object.As<LineObject>() && object.GetPointCount() > 0;
}

PointObjectTranslator::PointObjectTranslator(PointObject* object, RenderContext* context)
    : AbstractGeometryTranslator(object, context), isMesh_(object->As<PolygonObject>() != nullptr) {
    SetType("PointObjectTranslator");
}

void PointObjectTranslator::InitSteps(int steps) {
    AbstractGeometryTranslator::InitSteps(steps);
    // The flag has to be set before this call. Export has nothing left to do for the geometry,
    // whatever the number of steps.
    if (!GetObject() || !(GetExportFlag() & MODIFIED_ALL)) return;
    if (isMesh_)
        ExportMesh(*GetObject()->As<PolygonObject>(), GetAiNode(), GetRenderContext()->scale);
    else
        ExportLines(*GetObject()->As<LineObject>(), GetAiNode(), GetRenderContext()->scale);
}

}  // namespace Arnold
