/*
 * Checks the settings object that the brushes share: it makes the current brush from a type, hands
 * size changes on to it, and derives strength, mirror, view and cursor on request. Much of what it
 * returns depends on things plugged in from outside, namely the pen pressure, the guides editor
 * and the cursor provider. The tests therefore set those first and then ask, and they also pin
 * what happens when one is absent or a value lies outside its enum.
 */
#include <gmock/gmock.h>

#include <functional>

#include "BrushFixture.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using Testing::IsNear;

TEST(BrushParameters, StartWithoutABrushAndWithTheDefaults) {
    const Parameters parameters;
    EXPECT_EQ(parameters.GetType(), Parameters::NoBrush);
    EXPECT_EQ(parameters.GetBrush(), nullptr);
    EXPECT_EQ(parameters.GetCurrentBrushString(), L"");
    EXPECT_EQ(parameters.GetBrushRadius(), 100);
    EXPECT_EQ(parameters.GetBrushHeight(), 100);
    // The argument asks for the pressure to be applied; it makes no difference here because the
    // pressure starts at 1.
    EXPECT_EQ(parameters.GetStrength(true), 1);
    EXPECT_EQ(parameters.GetPressure(), 1);
    EXPECT_EQ(parameters.GetMaxLimiter(), 999);
    EXPECT_FLOAT_EQ(parameters.GetPoissonRatio(), 0.2f);
    EXPECT_TRUE(parameters.GetPreserveStrandLength());
    EXPECT_TRUE(parameters.GetPreserveSegmentLength());
    EXPECT_TRUE(parameters.GetOptimizeStrandGeometry());
    EXPECT_EQ(parameters.SelectAddButtons, Control);
    EXPECT_EQ(parameters.SelectRemoveButtons, Alternate);
}

TEST(BrushParameters, EveryTypeMakesItsBrush) {
    Parameters parameters;
    const std::pair<Parameters::PlumaraEditGuidesBrushType, const wchar_t*> brushes[] = {
        {Parameters::Select, L"Select"}, {Parameters::Move, L"Move"}, {Parameters::Rotate, L"Rotate"},
        {Parameters::Scale, L"Scale"},   {Parameters::Cut, L"Cut"},   {Parameters::GrowShrink, L"Grow/Shrink"},
        {Parameters::Paint, L"Paint"},   {Parameters::Grab, L"Grab"}, {Parameters::Smooth, L"Smooth"},
        {Parameters::Revert, L"Revert"}, {Parameters::Pull, L"Pull"}, {Parameters::UserDefined, L"UserDefined"}};
    for (const auto& [type, name] : brushes) {
        parameters.SetType(type);
        EXPECT_EQ(parameters.GetCurrentBrushString(), name);
    }
    parameters.SetType(Parameters::Pull);
    // The undo text is a string of its own, not the brush name.
    EXPECT_EQ(parameters.GetBrush()->GetUndoText(), L"Pull hair");
}

TEST(BrushParameters, ASecondSetTypeKeepsTheBrushAndAnUnknownTypeKeepsTheLast) {
    Parameters parameters;
    parameters.SetType(Parameters::Grab);
    // Kept only to compare addresses: the same address later shows that the brush was not made
    // anew, which would have lost its state.
    Base* grab = parameters.GetBrush();
    parameters.SetType(Parameters::Grab);
    EXPECT_EQ(parameters.GetBrush(), grab);
    parameters.SetType(static_cast<Parameters::PlumaraEditGuidesBrushType>(40));
    // The unknown number is stored although no brush is made for it, so the type and the brush
    // disagree until a known type is set. Code that reads the type must not infer the brush from
    // it.
    EXPECT_EQ(parameters.GetType(), 40);
    EXPECT_EQ(parameters.GetBrush(), grab);
    parameters.SetType(Parameters::Cut);
    EXPECT_EQ(parameters.GetCurrentBrushString(), L"Cut");
    parameters.FreeBrush();
    EXPECT_EQ(parameters.GetBrush(), nullptr);
    // Freeing the brush resets the type as well, so the two agree again.
    EXPECT_EQ(parameters.GetType(), Parameters::NoBrush);
}

TEST(BrushParameters, TheStrengthFollowsThePressureWhenAsked) {
    Parameters parameters;
    parameters.SetStrength(0.8f);
    parameters.SetPressure(0.5f);
    // Strength times pressure: 0.8 * 0.5 = 0.4. The stored strength stays at 0.8, as the next call
    // shows.
    EXPECT_FLOAT_EQ(parameters.GetStrength(true), 0.4f);
    EXPECT_FLOAT_EQ(parameters.GetStrength(false), 0.8f);
    // With the pen pressure switched off, the pressure of 0.5 is ignored even when the caller asks
    // for it.
    parameters.UsePenPressure = false;
    EXPECT_FLOAT_EQ(parameters.GetStrength(true), 0.8f);
}

TEST(BrushParameters, ResizingResizesTheBrushOutlineAtOnce) {
    Parameters parameters;
    // No brush exists yet, so this size is only stored; the second call below has a brush to
    // resize.
    parameters.SetSize(30, 10);
    EXPECT_EQ(parameters.GetBrushHeight(), 10);
    parameters.SetType(Parameters::Move);
    parameters.SetSize(20, 5);
    EXPECT_EQ(parameters.GetBrush()->GetRadius(), 20);
    // The outlines are static members, shared by the brushes rather than held by each. The circle
    // takes the radius of 20 in both directions and ignores the height of 5, which shapes only the
    // square.
    EXPECT_THAT(Base::BrushCirclePoints_[6], IsNear(Vector2f(0, 20), 1e-4));
    EXPECT_THAT(Base::BrushSquarePoints_[2], IsNear(Vector2f(20, 5)));
}

TEST(BrushParameters, TheMirrorPassesThroughTheGuidesObject) {
    Testing::TestGuidesEditor editor;
    Xform3f objectToWorld = Xform3f::Identity();
    objectToWorld.setTranslation({5, 3, 0});
    editor.SetObjectToWorldTransform(objectToWorld);
    Parameters parameters;
    parameters.GuidesEditor = &editor;
    parameters.SetBrushMirrorAxis(Parameters::Y);
    const Xform3f mirror = parameters.GetBrushMirrorPlaneObjectTransform();
    // The mirror plane lies at the object's y of 3, so a y of 4 becomes 2 * 3 - 4 = 2, while x and
    // z stay.
    EXPECT_THAT(mirror * Vector3f(7, 4, 1), IsNear(Vector3f(7, 2, 1)));
    parameters.MirrorTransformInWorldSpace = true;
    // In world space the plane passes through the world's origin instead, and the object's offset
    // drops out: 4 becomes -4.
    EXPECT_THAT(parameters.GetBrushMirrorPlaneObjectTransform() * Vector3f(7, 4, 1), IsNear(Vector3f(7, -4, 1)));

    Testing::AssertionCounter asserts;
    parameters.SetBrushMirrorAxis(static_cast<Parameters::Axis>(3));
    EXPECT_EQ(asserts.LastExpression(), "false");
    // An axis outside the enum asserts and leaves the previous mirror in place, here still the one
    // across Y.
    EXPECT_THAT(parameters.MirrorPlaneTransform * Vector3f(1, 1, 1), IsNear(Vector3f(1, -1, 1)));
}

TEST(BrushParameters, AViewIsNeededAndCursorsComeFromTheProvider) {
    Parameters parameters;
    Testing::AssertionCounter asserts;
    // A missing view is reported twice over, by the assertion and by the exception, so callers
    // never receive a null view.
    EXPECT_THROW(parameters.Get3dView(), std::logic_error);
    EXPECT_EQ(asserts.LastExpression(), "view3d_ != nullptr");

    parameters.SetType(Parameters::Scale);
    EXPECT_EQ(parameters.GetBrush()->GetCursor(), nullptr);
    // Static, so that the lambda below can use the array without a capture. The addresses serve as
    // handles that can be told apart; the contents do not matter.
    static const int cursors[16] = {};
    const std::function<CursorHandle(int)> provider = [](int number) { return &cursors[number]; };
    parameters.CursorProvider = &provider;
    // The brush asks the provider by number, and the scale brush asks for 7.
    EXPECT_EQ(parameters.GetBrush()->GetCursor(), &cursors[7]);
    const std::function<CursorHandle(int)> empty;
    parameters.CursorProvider = &empty;
    // The provider is held by pointer: a null pointer gives a null cursor, but a pointer to an
    // empty function is still called, and std::function throws.
    EXPECT_THROW(parameters.GetBrush()->GetCursor(), std::bad_function_call);
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
