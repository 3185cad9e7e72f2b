/*
 * Checks that a modifier turns the curves in its list into hair guides that lie on them, and what
 * it does when a curve is bad, gone, switched off or no curve at all. A test adds splines, lists
 * them through the fixture, which edits the modifier's parameter, and reads the guides from the
 * modifier's output plug. Guides are held in the hair object's space, so both they and the points
 * sampled from the splines are taken to world space before they are compared. Failures are read
 * from the document and messages from the console, which a test empties before it expects silence.
 */
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Objects/GuidesObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using C = GuidesFromCurvesModifier;

/// A hair object with guides from curves, and splines of bent segments to list in it.
class GuidesFromCurvesModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        groom_ = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier});
        modifier_ = groom_[0];
        Evaluate();
    }

    /// A linear spline whose segments run up y, each a unit further along x and kinked halfway.
    SplineObject* AddSpline(int segmentCount) {
        auto* spline = AddObject(Ospline)->As<SplineObject>();
        spline->ResizeObject(3 * segmentCount, segmentCount);
        for (int segment = 0; segment < segmentCount; ++segment) {
            // Each segment takes three points in a row, so segment 1 owns points 3 to 5: (1, 0,
            // 0), (2, 2, 0) and (1, 4, 0). The kink shows up a guide that only joins the ends.
            spline->GetSegmentW()[segment] = Segment{3};
            for (int i = 0; i < 3; ++i) spline->GetPointW()[3 * segment + i] = Vector(segment + (i == 1), 2 * i, 0);
        }
        // The points were written straight into the object, so it has to be told that they
        // changed; tests that move a point later send the same message.
        spline->Message(MSG_UPDATE);
        return spline;
    }

    // Replaces the whole list, in the order given, which is also the order of the guides. Flags of
    // 0 enter an object switched off. The guides can be read right after, since Edit leaves the
    // scene evaluated.
    void SetCurves(const std::vector<std::pair<const BaseList2D*, int>>& entries) {
        InExcludeData list;
        for (const auto& [object, flags] : entries) list.InsertObject(object, flags);
        Edit(modifier_, C::Curves, GeData(InExcludeData::TypeId, list));
    }

    std::shared_ptr<Hair> GetGuides() const { return GetPlugHair(modifier_, PlugId::OutputGuides); }

    /// The guides in world space.
    StrandPoints GetWorldGuides() const {
        StrandPoints strands = GetAllStrands(*GetGuides());
        const Geometry::Xform3f hairToWorld = GetCommonValue(groom_.hair->GetMg());
        for (auto& points : strands)
            for (auto& point : points) point = hairToWorld * point;
        return strands;
    }

    /// Where the guides should be: points at equal steps of each segment's parameter, in world space.
    static StrandPoints GetWorldCurves(const std::vector<const SplineObject*>& splines, int pointCount) {
        StrandPoints strands;
        for (const SplineObject* spline : splines) {
            for (int segment = 0; segment < spline->GetSegmentCount(); ++segment) {
                auto& points = strands.emplace_back();
                for (int i = 0; i < pointCount; ++i) {
                    // The count has to be at least 2, as 1 would divide zero by zero. With 4 the
                    // steps are 0, 1/3, 2/3 and 1, so the first and last points are the segment's
                    // ends.
                    const double t = double(i) / (pointCount - 1);
                    points.push_back(GetCommonValue(spline->GetMg() * spline->GetSplinePoint(t, segment)));
                }
            }
        }
        return strands;
    }

    // The counts are asserted before the loops because these index `expected` by the sizes of
    // `actual`. A failed ASSERT leaves only this helper; the calling test runs on. The tolerance
    // is a distance in world units, so it does not grow with the scale of the objects.
    static void ExpectNear(const StrandPoints& actual, const StrandPoints& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t strand = 0; strand < actual.size(); ++strand) {
            ASSERT_EQ(actual[strand].size(), expected[strand].size()) << strand;
            for (size_t i = 0; i < actual[strand].size(); ++i)
                EXPECT_LT(Distance(actual[strand][i], expected[strand][i]), 1e-3f) << strand << ", " << i;
        }
    }
};

TEST_F(GuidesFromCurvesModifierTest, EachSegmentBecomesAGuideOfThePointCountOnItsCurve) {
    SplineObject* spline = AddSpline(3);
    SetCurves({{spline, IN_EXCLUDE_ENABLED}});
    ASSERT_EQ(GetGuides()->GetStrandCount(), 3);
    // The point count has not been edited yet, so 10 is the one that the modifier starts with, as
    // in the other tests here.
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));

    Edit(modifier_, C::PointCount, 4);
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 4));
    // A guide has its two ends, which a renderer takes: a field held below that, or a scene that holds fewer, gives
    // those.
    Edit(modifier_, C::PointCount, 1);
    EXPECT_EQ(modifier_->GetParameter(C::PointCount).GetInt32(), 2);
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 2));
    for (const int stored : {1, 0}) {
        // Written past Edit, which would hold the value at 2, so the modifier itself meets 1 and
        // 0. Nothing else in the test tells the operator of the change, hence the invalidation
        // before the evaluation.
        modifier_->GetDataInstance()->SetInt32(C::PointCount, stored);
        PlModifier::FromObject(modifier_)->InvalidateOperator(255);
        Evaluate();
        ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 2));
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A scene may hold a curve whose point is not finite: the modifier fails saying so, and the guides that it showed stay.
TEST_F(GuidesFromCurvesModifierTest, ACurveWhosePointIsNotFiniteFailsAndTheGuidesShownStay) {
    SplineObject* spline = AddSpline(3);
    SetCurves({{spline, IN_EXCLUDE_ENABLED}});
    const StrandPoints shown = GetAllStrands(*GetGuides());
    for (const double bad : {NAN, INFINITY}) {
        // Point 4 is 3 * 1 + 1, the kink of the middle segment: one bad point is enough to fail
        // the modifier, though the other two segments are finite.
        spline->GetPointW()[4] = Vector(bad, 0, 0);
        spline->Message(MSG_UPDATE);
        Evaluate();
        EXPECT_THAT(
            Host::FindEvaluationFailure(Doc()).Utf8(),
            testing::HasSubstr("A point of the curves listed in " + modifier_->GetName().Utf8() + " is not finite"));
        EXPECT_EQ(GetAllStrands(*GetGuides()), shown);
        TakeConsole();
    }
    // Finite again, but not where AddSpline put it: the kink stood at (2, 2, 0), so the middle
    // segment now runs straight up from y 0 to 4. The guides must leave the shape held through the
    // failure and take the new curve.
    spline->GetPointW()[4] = Vector(1, 2, 0);
    spline->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));
}

TEST_F(GuidesFromCurvesModifierTest, GuidesStayOnTheirCurvesWhenSplinesAndTheHairObjectAreMovedTurnedAndScaled) {
    SplineObject* first = AddSpline(2);
    SplineObject* second = AddSpline(1);
    // A product applies to a point from right to left: scale, then turn, then move. An uneven
    // scale under a turn catches a conversion that mixes up their order.
    first->SetMg(MatrixMove(Vector(3, -1, 2)) * MatrixRotY(0.7) * MatrixScale(Vector(2, 0.5, 1.5)));
    second->SetMg(MatrixMove(Vector(-4, 5, 1)) * MatrixRotX(-1.1) * MatrixScale(Vector(0.75)));
    SetCurves({{first, IN_EXCLUDE_ENABLED}, {second, IN_EXCLUDE_ENABLED}});
    ASSERT_EQ(GetGuides()->GetStrandCount(), 3);
    ExpectNear(GetWorldGuides(), GetWorldCurves({first, second}, 10));

    // The first enabled entry is the one that the hair object is locked to, so moving it also
    // changes the space that the guides are held in, and the second spline's guide has to be
    // converted anew although that spline stands still.
    first->SetMg(MatrixMove(Vector(-2, 0, 7)) * MatrixRotZ(2.1) * MatrixScale(Vector(1, 3, 1)));
    Evaluate();
    ExpectNear(GetWorldGuides(), GetWorldCurves({first, second}, 10));

    second->SetMg(MatrixRotY(-0.4) * MatrixScale(Vector(4, 1, 1)));
    groom_.hair->SetMg(MatrixMove(Vector(10, 10, 10)) * MatrixRotX(0.3) * MatrixScale(Vector(2)));
    Evaluate();
    ExpectNear(GetWorldGuides(), GetWorldCurves({first, second}, 10));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The curves are read in the space of the object that the hair object follows: while a later operator has it follow
// another object, every guide stays on its curve, however the curve or that object is moved or scaled.
TEST_F(GuidesFromCurvesModifierTest, GuidesStayOnTheirCurvesWhileALaterOperatorHasTheHairObjectFollowAnother) {
    SplineObject* spline = AddSpline(2);
    spline->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixScale(Vector(7.3, 3, 5)));
    SetCurves({{spline, IN_EXCLUDE_ENABLED}});
    PolygonObject* other = AddQuadStrip(2);
    other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
    groom_.AddFollower(other);
    // Asserted because the rest proves nothing unless the hair object has left the spline for the
    // other object.
    ASSERT_EQ(groom_.hair->GetMg(), other->GetMg());
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));

    spline->SetMg(MatrixMove(Vector(-2, 0, 7)) * MatrixRotZ(2.1) * MatrixScale(Vector(1, 3, 1)));
    other->SetRelPos(other->GetRelPos() + Vector(3, -7, 2));
    Evaluate();
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(GuidesFromCurvesModifierTest, TheHostsHairGivesCurvesOfItsGuidesAfterTheReference) {
    SplineObject* spline = AddSpline(1);
    spline->SetMg(MatrixMove(Vector(1, 2, 3)) * MatrixRotZ(0.5));
    auto* hair = AddObject(Ohair)->As<Host::GuidesObject>();
    hair->ResizeObject(6, 2);
    // Whole-number division splits the six points into two guides of three: (0, 0, 0), (1, 1, 0),
    // (2, 2, 0) and (0, 3, 1), (1, 4, 1), (2, 5, 1).
    for (int i = 0; i < 6; ++i) hair->GetPointW()[i] = Vector(i % 3, i, i / 3);
    std::ranges::fill(hair->GetSegmentW(), Segment{3});
    hair->SetMg(MatrixMove(Vector(0, -3, 4)) * MatrixRotX(1.2) * MatrixScale(Vector(1.5)));
    SetCurves({{spline, IN_EXCLUDE_ENABLED}, {hair, IN_EXCLUDE_ENABLED}});

    const std::unique_ptr<SplineObject> hairCurves = hair->CreateSpline();
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline, hairCurves.get()}, 10));
    ExpectDescriptionToFitDefaults();
}

TEST_F(GuidesFromCurvesModifierTest, SwitchedOffEntriesAndObjectsWithoutCurvesGiveNoGuides) {
    SplineObject* spline = AddSpline(2);
    SplineObject* off = AddSpline(3);
    off->SetMg(MatrixMove(Vector(5, 0, 0)));
    // Of the 2 + 3 segments only 2 count: the first entry is a spline without points, and the one
    // of 3 segments is switched off.
    SetCurves({{AddObject(Ospline), IN_EXCLUDE_ENABLED}, {off, 0}, {spline, IN_EXCLUDE_ENABLED}});
    EXPECT_EQ(GetGuides()->GetStrandCount(), 2);
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));

    // The list takes only curves; another object that reaches it gives none.
    InExcludeData list;
    list.InsertObject(AddObject(Onull));
    list.InsertObject(spline);
    modifier_->SetParameter(C::Curves, GeData(InExcludeData::TypeId, list));
    Evaluate();
    EXPECT_EQ(GetGuides()->GetStrandCount(), 2);
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));

    // A first entry without curves still holds the hair object, and the guides stay on their curves.
    BaseObject* empty = AddObject(Ospline);
    empty->SetMg(MatrixMove(Vector(100, 50, 0)) * MatrixRotZ(0.3));
    SetCurves({{empty, IN_EXCLUDE_ENABLED}, {spline, IN_EXCLUDE_ENABLED}});
    EXPECT_EQ(PlOperator::GetHairObjectData(groom_.hair)->GetLockTarget(), empty);
    ExpectNear(GetWorldGuides(), GetWorldCurves({spline}, 10));

    SetCurves({});
    EXPECT_EQ(GetGuides()->GetStrandCount(), 0);
}

// Curves that were listed and are all gone grow no guides: the modifier fails saying so, and the guides that it showed
// stay. One that is left, an empty list or a switched-off entry do not fail it.
TEST_F(GuidesFromCurvesModifierTest, ListedCurvesThatAreAllGoneFailSayingSo) {
    const std::string why = modifier_->GetName().Utf8() + " failed: Guides from Curves grows no guides: the curves " +
                            "listed in " + modifier_->GetName().Utf8() + " are gone, so list others in its Curves";
    SplineObject* gone = AddSpline(1);
    SplineObject* kept = AddSpline(2);
    SplineObject* switchedOff = AddSpline(1);
    SetCurves({{gone, IN_EXCLUDE_ENABLED}, {kept, IN_EXCLUDE_ENABLED}, {switchedOff, 0}});
    gone->Delete();
    Evaluate();
    EXPECT_EQ(GetGuides()->GetStrandCount(), 2);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");

    const StrandPoints shown = GetAllStrands(*GetGuides());
    kept->Delete();
    Evaluate();
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), testing::HasSubstr(why));
    EXPECT_EQ(GetAllStrands(*GetGuides()), shown);
    EXPECT_THAT(TakeConsole(), testing::Contains(testing::HasSubstr(why)));
    // A switched-off entry that is gone is not looked for.
    switchedOff->Delete();
    Evaluate();
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), testing::HasSubstr(why));
    TakeConsole();

    // Either list clears the failure. The listed spline has one segment, so the guide count equals
    // the number of entries: 1, then 0.
    for (const auto& entries : {std::vector<std::pair<const BaseList2D*, int>>{{AddSpline(1), IN_EXCLUDE_ENABLED}},
                                std::vector<std::pair<const BaseList2D*, int>>{}}) {
        SetCurves(entries);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        EXPECT_EQ(GetGuides()->GetStrandCount(), int(entries.size()));
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(GuidesFromCurvesModifierTest, TheInputLinkAndTheFirstEnabledEntryAreTheSameObject) {
    SplineObject* a = AddSpline(1);
    SplineObject* b = AddSpline(1);
    const auto getLink = [&] { return PlOperator::FromObject(modifier_)->GetInputMesh(&Doc()); };
    // `b` comes first but is switched off, so the link and the lock target pass over it to `a`.
    SetCurves({{b, 0}, {a, IN_EXCLUDE_ENABLED}, {b, IN_EXCLUDE_ENABLED}});
    EXPECT_EQ(getLink(), a);
    EXPECT_EQ(PlOperator::GetHairObjectData(groom_.hair)->GetLockTarget(), a);

    PlOperator::FromObject(modifier_)->SetInputMesh(b);
    const GeData value = modifier_->GetParameter(C::Curves);
    EXPECT_EQ(value.GetCustom<InExcludeData>()->ObjectFromIndex(&Doc(), 0), b);

    SetCurves({});
    EXPECT_EQ(getLink(), nullptr);
    // A null object has no curves, so it is refused as the input and the return value says so.
    EXPECT_FALSE(PlOperator::FromObject(modifier_)->SetInputMesh(AddObject(Onull)));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
