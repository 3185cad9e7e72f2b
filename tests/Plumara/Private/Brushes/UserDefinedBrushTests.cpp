/*
 * Plays strokes through the brush that hands its work to a script, and checks what the script was
 * given and what became of its changes. The fixture sets a recording script on the parameters;
 * each test strokes, then reads the recorded calls beside the input and output guides. The
 * recorder really moves the strand tips, so the output also shows what the brush does once the
 * script returns, such as restoring lengths.
 */
#include <gmock/gmock.h>

#include <functional>

#include "BrushFixture.h"
#include "Plumara/Private/Brushes/IBrush.h"
#include "Plumara/Private/Brushes/UserDefined.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Plumara::Brushes {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Testing::IsNear;

/// A script brush that remembers each call and moves the tips of the strands it is given along the direction.
class RecordingBrush : public IBrush {
public:
    struct Call {
        Vector3f direction;
        float strength;
        std::vector<int> strands;
    };

    // The brush is expected to call only the list form, so a call for a single strand fails the
    // test at once.
    bool ApplyToStrand(IHair&, int, const Parameters&, const Vector3f&, float, Span<const float>) override {
        ADD_FAILURE() << "the brush hands over whole lists";
        return false;
    }
    bool ApplyToStrandList(IGuidesEditor& editor, const Parameters&, const Vector3f& direction, float strength,
                           Span<const int> strands) override {
        // The strands are copied out of the span, so a test can still read them after the stroke
        // has ended.
        calls.push_back({direction, strength, {strands.begin(), strands.end()}});
        IHair& guides = editor.GetEditableGuides();
        for (const int strand : strands) {
            // Points are read and written back in object space, the space in which the tests
            // compare the direction.
            std::vector<Vector3f> points = guides.GetStrandPoints(strand, IHair::Object);
            points.back() += direction * strength;
            guides.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
        }
        return true;
    }

    std::vector<Call> calls;
};

class UserDefinedBrush : public BrushFixture {
protected:
    UserDefinedBrush() {
        parameters.SetUserBrush(script);
        // The guides object stands away from the origin, and so from the mirror plane of the world.
        editor.SetObjectToWorldTransform(Xform3f(1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0));
    }

    /// The drag between two pixels in the guides' object space, as the brush sees it after the stroke.
    Vector3f ObjectDrag(const Vector2f& from, const Vector2f& to) {
        // A direction is turned but not shifted by the transform, so the object's offset of 0.5
        // must leave the drag as it is.
        const Vector3f world = parameters.GetBrush()->GetBrushDirectionVector(from, to);
        return TransformVector(Inverse(editor.GetObjectToWorldTransform()), world);
    }

    // Shared with the parameters, so the tests see each call the brush makes on it.
    std::shared_ptr<RecordingBrush> script = std::make_shared<RecordingBrush>();
};

TEST_F(UserDefinedBrush, HandsEachDragStepToTheScript) {
    Use(Parameters::UserDefined);
    EXPECT_EQ(parameters.GetBrush()->GetBrushName(), L"UserDefined");
    const Vector2f from = At({0, 1, 0}), to = from + Vector2f(10, 0);
    Stroke({from, to});

    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_THAT(script->calls[0].strands, ElementsAre(2));
    // A drag of 10 pixels at 0.04 a pixel gives 0.4.
    EXPECT_FLOAT_EQ(script->calls[0].strength, 0.4f) << "a tenth of a pixel's fifth, on the screen";
    EXPECT_THAT(script->calls[0].direction, IsNear(ObjectDrag(from, to), 1e-5));
    ASSERT_EQ(editor.GetCommits().size(), 1u);
    // Restoring the length moves the tip again after the script, so only the side it went to is
    // checked here, not the exact distance.
    const Vector3f moved = Output()[2][4] - Input()[2][4];
    EXPECT_GT(Dot(moved, script->calls[0].direction), 0);
    EXPECT_NEAR(Length(Output()[2]), Length(Input()[2]), 1e-4) << "the strand keeps its length";
    EXPECT_EQ(Output()[1], Input()[1]);

    // Without length preservation the script's move stays as it made it.
    parameters.SetPreserveStrandLength(false);
    // Both the record and the output start afresh, so the second stroke meets the same guides as
    // the first and can be compared with the same input.
    script->calls.clear();
    editor.SetOutputGuides(Row());
    Stroke({from, to});
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_THAT(Output()[2][4], IsNear(Input()[2][4] + 0.4f * script->calls[0].direction, 1e-5));
}

TEST_F(UserDefinedBrush, AppliesALineStrokeOnceAtTheRelease) {
    parameters.SetShape(Parameters::Line);
    Use(Parameters::UserDefined);
    const Vector2f start = At({-1.5f, 0.5f, 0}), middle = At({0, 0.5f, 0}), end = At({1.5f, 0.5f, 0});
    PressAndDrag({start, middle, end});
    // Nothing may reach the script while the line is still being dragged; the release makes the
    // one call for all strands along it.
    EXPECT_THAT(script->calls, IsEmpty());
    Release();

    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_THAT(script->calls[0].strands, ElementsAre(1, 2, 3));
    // The strength comes from the whole line, start to end, and is capped at 1, which a line of 25
    // pixels or more reaches.
    EXPECT_FLOAT_EQ(script->calls[0].strength, std::min(0.04f * Distance(start, end), 1.0f));
    EXPECT_EQ(editor.GetCommits().size(), 1u);
}

TEST_F(UserDefinedBrush, MirrorsTheDirectionWithoutThePlanesOffset) {
    parameters.SetMirroringBrushChanges(true);
    parameters.SetBrushMirrorAxis(Parameters::X);
    Use(Parameters::UserDefined);
    const Vector2f from = At({1, 1, 0}), to = from + Vector2f(5, 5);
    Stroke({from, to});

    ASSERT_EQ(script->calls.size(), 2u);
    EXPECT_THAT(script->calls[0].strands, ElementsAre(3));
    EXPECT_THAT(script->calls[1].strands, ElementsAre(1));
    const Vector3f direction = script->calls[0].direction;
    // Only x changes sign. Carried through the object's offset as if it were a point, the
    // direction would come out as -(x + 0.5) - 0.5, which is 1 too low.
    EXPECT_THAT(script->calls[1].direction, IsNear(Vector3f(-direction.x(), direction.y(), direction.z()), 1e-5));
    EXPECT_EQ(script->calls[1].strength, script->calls[0].strength);
}

TEST_F(UserDefinedBrush, WithoutAScriptChangesNothing) {
    parameters.SetUserBrush(nullptr);
    const std::function<CursorHandle(int)> cursors = [](int number) {
        return reinterpret_cast<CursorHandle>(static_cast<std::intptr_t>(100 + number));
    };
    // The parameters take the address of this function, so it has to outlive the request for the
    // cursor below.
    parameters.CursorProvider = &cursors;
    Use(Parameters::UserDefined);
    // The brush asks for cursor number 3, which the provider answers with the handle 103.
    EXPECT_EQ(parameters.GetBrush()->GetCursor(), cursors(3));
    Stroke({At({0, 1, 0}), At({0, 1, 0}) + Vector2f(10, 0)});
    EXPECT_EQ(Output(), Input());
}

}  // namespace
}  // namespace Quorvel::Plumara::Brushes
