/*
 * Builds rows of guides, ties the brush parameters to the fixture's own editor and view, and plays
 * cursor paths into the current brush. A test picks the brush first, since the press fetches it
 * from the parameters. The free functions measure strands and compare float lists.
 */
#include "BrushFixture.h"

namespace Quorvel::Plumara::Brushes {

using Testing::TestHair;

TestHair BrushFixture::Row(std::vector<float> xs, int points) {
    Testing::StrandPoints strands;
    for (const float x : xs) {
        auto& strand = strands.emplace_back();
        // Five points give y = 0, 0.25, 0.5, 0.75 and 1; the cast avoids integer division, and
        // `points` must be at least 2.
        for (int i = 0; i < points; ++i) strand.emplace_back(x, static_cast<float>(i) / (points - 1), 0);
    }
    TestHair hair = TestHair::FromStrands(strands);
    hair.WithIdsFrom(0);
    return hair;
}

BrushFixture::BrushFixture(const TestHair& guides) : editor(guides) {
    // Holds the member's address, so assigning a new editor to the member needs no rewiring.
    parameters.GuidesEditor = &editor;
    parameters.Set3dView(&view);
    parameters.AbsoluteBrushPlaneOffset = true;
    parameters.SelectAddButtons = Shift;
    parameters.SelectRemoveButtons = Control;
    parameters.SetSize(20, 20);
}

void BrushFixture::PressAndDrag(const std::vector<Vector2f>& path, ModifierButtons buttons) {
    Base& brush = *parameters.GetBrush();
    // The path must not be empty; a single point presses without dragging.
    parameters.CursorPosition = path.front();
    brush.CursorMoved(path.front(), path.front(), buttons);
    brush.PreCompute(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        parameters.CursorPosition = path[i];
        brush.BrushMoved(path[i - 1], path[i], buttons);
    }
}

void BrushFixture::Stroke(const std::vector<Vector2f>& path, ModifierButtons buttons) {
    PressAndDrag(path, buttons);
    Release();
}

std::vector<float> SegmentLengths(const std::vector<Geometry::Vector3f>& points) {
    std::vector<float> lengths;
    // Yields one length fewer than the points, and none below two points.
    for (std::size_t i = 1; i < points.size(); ++i) lengths.push_back(Distance(points[i], points[i - 1]));
    return lengths;
}

float Length(const std::vector<Geometry::Vector3f>& points) {
    float length = 0;
    for (const float segment : SegmentLengths(points)) length += segment;
    return length;
}

testing::Matcher<std::vector<float>> AreNear(const std::vector<float>& expected, float tolerance) {
    std::vector<testing::Matcher<float>> each;
    for (const float value : expected) each.push_back(testing::FloatNear(value, tolerance));
    // Count and order must match too.
    return testing::ElementsAreArray(each);
}

}  // namespace Quorvel::Plumara::Brushes
