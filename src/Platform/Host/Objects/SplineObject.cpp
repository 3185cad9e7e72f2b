/*
 * Stores splines and samples them. Points and segments come from the base class, and tangents are
 * added only where they are needed. GetSplinePoint and GetLineObject cut the points into curves
 * with GetCurves and leave the interpolation to SplineCurve.
 */
#include "Platform/Host/Objects/SplineObject.h"

#include <algorithm>

#include "Platform/Host/Objects/SplineCurve.h"
#include "Platform/Host/Values/HyperFile.h"

namespace {

/// How many straight pieces stand for one curved span.
constexpr int PiecesPerSpan = 8;

// With 8 pieces, 4 points give 25 line points when open and 32 when closed. The closed line does
// not repeat its first point, since its segment keeps the closed flag.
int CountLinePoints(const Segment& curve, int pieces) {
    if (curve.count < 2) return curve.count;
    return curve.closed ? curve.count * pieces : (curve.count - 1) * pieces + 1;
}

}  // namespace

std::unique_ptr<SplineObject> SplineObject::Alloc(int pointCount, SPLINETYPE type) {
    auto spline = NodeCast<SplineObject>(BaseList2D::Alloc(Ospline));
    // The type is set before the resize, which reads it to decide whether tangents are needed.
    spline->GetDataInstance()->SetInt32(SPLINEOBJECT_TYPE, ToBits(type));
    return spline->ResizeObject(pointCount, 0) ? std::move(spline) : nullptr;
}

std::unique_ptr<SplineObject> SplineObject::MakeLinear(const SegmentedObject& line) {
    auto spline = Alloc(0, SPLINETYPE::LINEAR);
    // The sizes must match the source before the copies below, which write through plain iterators
    // and do not grow the arrays.
    spline->ResizeObject(line.GetPointCount(), line.GetSegmentCount());
    std::ranges::copy(line.GetPointR(), spline->GetPointW().begin());
    std::ranges::copy(line.GetSegmentR(), spline->GetSegmentW().begin());
    return spline;
}

std::span<Tangent> SplineObject::GetTangentW() {
    // The first call creates the tangents; from then on ResizeObject keeps them in step, whatever
    // the type.
    tangents_.resize(GetPointCount());
    return tangents_;
}

bool SplineObject::ResizeObject(int pointCount, int segmentCount) {
    if (!SegmentedObject::ResizeObject(pointCount, segmentCount)) return false;
    // Once present, tangents must number as many as the points, because SplineCurve slices both
    // with the same offsets.
    if (!tangents_.empty() || GetInterpolationType() == SPLINETYPE::BEZIER) tangents_.resize(pointCount);
    return true;
}

Vector SplineObject::GetSplinePoint(double t, int segment) const {
    const std::vector<Segment> curves = GetCurves();
    if (segment < 0 || segment >= int(curves.size())) return {};
    int firstPoint = 0;
    for (int earlier = 0; earlier < segment; ++earlier) firstPoint += curves[earlier].count;
    // Each call builds the curve anew, including all slopes of a cubic or Akima segment.
    return Host::SplineCurve(*this, firstPoint, curves[segment]).GetSplinePoint(t);
}

std::unique_ptr<LineObject> SplineObject::GetLineObject() const {
    const int pieces = GetInterpolationType() == SPLINETYPE::LINEAR ? 1 : PiecesPerSpan;
    const std::vector<Segment> curves = GetCurves();
    int pointCount = 0;
    for (const Segment& curve : curves) pointCount += CountLinePoints(curve, pieces);

    auto line = LineObject::Alloc(pointCount, int(curves.size()));
    Vector* output = line->GetPointW().data();
    Segment* outputSegment = line->GetSegmentW().data();
    int firstPoint = 0;
    for (const Segment& segment : curves) {
        const int count = CountLinePoints(segment, pieces);
        *outputSegment++ = {count, segment.closed};
        // The counts agree only for linear splines and curves of fewer than two points, which need
        // no sampling.
        if (count == segment.count) {
            output = std::copy_n(GetPointR().begin() + firstPoint, count, output);
        } else {
            const Host::SplineCurve curve(*this, firstPoint, segment);
            for (int i = 0; i < count; ++i) {
                // The last point of an open curve would start a span that does not exist. With 4
                // points, i = 24 gives 24 / 8 = 3, which is cut to span 2 and evaluated at u = 1.
                const int span = std::min(i / pieces, curve.GetSpanCount() - 1);
                *output++ = curve.Evaluate(span, double(i) / pieces - span);
            }
        }
        firstPoint += segment.count;
    }
    return line;
}

void SplineObject::CopyContents(BaseList2D& destination) const {
    SegmentedObject::CopyContents(destination);
    static_cast<SplineObject&>(destination).tangents_ = tangents_;
}

bool SplineObject::WriteContents(HyperFile& file) const {
    return SegmentedObject::WriteContents(file) && file.WriteArray(tangents_);
}

bool SplineObject::ReadContents(HyperFile& file) {
    // An empty tangent array is valid for every type; any other size must equal the point count.
    return SegmentedObject::ReadContents(file) && file.ReadArray(tangents_) &&
           (tangents_.empty() || int(tangents_.size()) == GetPointCount());
}
