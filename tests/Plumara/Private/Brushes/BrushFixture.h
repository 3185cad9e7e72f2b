#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "Plumara/Private/Brushes/BrushesBase.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Support/Editing/TestGuidesEditor.h"
#include "Support/Editing/TestView3d.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara::Brushes {

/// A row of five guides standing up along +Y at x = -2 ... 2, seen from the front in a parallel view of 400 x 400
/// pixels that shows ten units across: a unit is 40 pixels, and the middle of the view is the tip of the middle guide.
/// The parameters are set up as the editing tool sets them, with a brush radius of 20 pixels.
class BrushFixture : public testing::Test {
protected:
    using Vector3f = Geometry::Vector3f;
    using Vector2f = Geometry::Vector2f;
    using Xform3f = Geometry::Xform3f;

    /// Guides of `points` points from (x, 0, 0) to (x, 1, 0) for the given x, with the ids 0, 1, 2...
    static Testing::TestHair Row(std::vector<float> xs = {-2, -1, 0, 1, 2}, int points = 5);

    explicit BrushFixture(const Testing::TestHair& guides = Row());

    /// The view from the front, ten units away along +Z.
    static Xform3f FrontView() { return Testing::TestView3d::LookAt({0, 1, 10}, {0, 1, 0}); }

    Base& Use(Parameters::PlumaraEditGuidesBrushType type) {
        parameters.SetType(type);
        return *parameters.GetBrush();
    }

    /// Hovers at the first point, presses there, drags through the others and releases, as the editing tool does.
    void Stroke(const std::vector<Vector2f>& path, ModifierButtons buttons = NoButtons);
    /// The same without the release.
    void PressAndDrag(const std::vector<Vector2f>& path, ModifierButtons buttons = NoButtons);
    void Release() { parameters.GetBrush()->PostCompute(); }

    /// The pixel of a point of the guides' object space.
    Vector2f At(const Vector3f& objectPoint) const {
        return view.Project(editor.GetObjectToWorldTransform() * objectPoint);
    }

    /// The guides after the last commit, in object space.
    Testing::StrandPoints Output() const { return Testing::GetAllStrands(editor.GetOutputGuides()); }
    Testing::StrandPoints Input() const { return Testing::GetAllStrands(editor.GetInputGuides()); }
    /// The guides being edited, in object space.
    Testing::StrandPoints Editable() { return Testing::GetAllStrands(editor.GetEditableGuides()); }

    Testing::TestGuidesEditor editor;
    Testing::TestView3d view = Testing::TestView3d::Parallel(400, 400, FrontView(), 10);
    Parameters parameters;
};

std::vector<float> SegmentLengths(const std::vector<Geometry::Vector3f>& points);
float Length(const std::vector<Geometry::Vector3f>& points);

/// Matches floats each within `tolerance` of those expected.
testing::Matcher<std::vector<float>> AreNear(const std::vector<float>& expected, float tolerance = 1e-4f);

}  // namespace Quorvel::Plumara::Brushes
