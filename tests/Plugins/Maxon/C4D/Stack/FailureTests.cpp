#include <gmock/gmock.h>

#include <filesystem>
#include <new>
#include <stdexcept>

#include "NativeTools/Format.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "StackTest.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::HasSubstr;

// A compute that throws leaves the hair object failed until the operator computes again: nothing hands out what the
// stack left over, whichever operator failed and whatever it threw. Out of memory, the failure also says how large the
// input was and which operator made it, as that one may have taken the memory.
TEST_F(StackTest, AComputeThatThrowsLeavesTheHairObjectFailedUntilItComputesAgain) {
    const Testing::TemporaryFolder folder;
    const std::string archive = folder.File("fur.abc");
    groom_.hair->SetName("Fur");
    struct Case {
        int index;
        std::function<void()> raise;
        std::string reason;
    };
    const std::shared_ptr<Hair> guides = Testing::GetPlugHair(groom_[0], PlugId::OutputGuides);
    ASSERT_TRUE(guides);
    const std::string input = Format(", on the {} strands of {} points that {} makes", guides->GetStrandCount(),
                                     guides->GetVertexCount(), groom_[0]->GetName().Utf8());
    for (const Case& test : {Case{1, [] { throw std::bad_alloc(); }, "out of memory" + input},
                             Case{3, [] { throw std::runtime_error("no room"); }, "no room"}}) {
        SCOPED_TRACE(test.reason);
        BaseObject* op = groom_[test.index];
        Operator(test.index).shape = [&](Hair&) { test.raise(); };
        Host::TakePrompts();
        RaiseMesh(1);
        const std::string expected = "Fur: " + op->GetName().Utf8() + " failed: " + test.reason;
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), expected);
        EXPECT_EQ(Host::GetStatusText().Utf8(), expected);
        const auto prompts = Host::TakePrompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text.Utf8(), expected);
        EXPECT_EQ(HairObjectData().GetInterfaceHairData(), nullptr);
        EXPECT_EQ(TipHeight(), -1) << "Other plug-ins get no hair";
        // It is not computed again, and so not reported again, until something changes.
        Evaluate();
        EXPECT_THAT(Host::TakePrompts(), testing::IsEmpty());

        String error;
        EXPECT_FALSE(SaveDocument(&Doc(), archive, &error));
        EXPECT_THAT(error.Utf8(), HasSubstr(expected));
        EXPECT_FALSE(std::filesystem::exists(archive));
        Host::TakePrompts();

        // Switched off, the operator no longer fails the object.
        op->SetDeformMode(false);
        Evaluate();
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        op->SetDeformMode(true);
        Evaluate();

        Operator(test.index).shape = nullptr;
        RaiseMesh(1);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        EXPECT_EQ(Host::GetStatusText().Utf8(), "") << "The status bar no longer says it fails";
        EXPECT_NE(HairObjectData().GetInterfaceHairData(), nullptr);
        EXPECT_TRUE(SaveDocument(&Doc(), archive, &error)) << error.Utf8();
        std::filesystem::remove(archive);
    }
}

// The same holds for what throws outside a compute: here the hair object's building of its cache, when it tells
// the operators that the mesh has moved, and then the operator's part of the evaluation around its compute.
TEST_F(StackTest, AnEvaluationThatThrowsOutsideAComputeFailsTheHairObjectUntilItSucceeds) {
    const Testing::TemporaryFolder folder;
    const std::string archive = folder.File("fur.abc");
    groom_.hair->SetName("Fur");
    Operator(2).invalidated = [] { throw std::bad_alloc(); };
    RaiseMesh(1);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "Fur: out of memory");
        EXPECT_THAT(Host::GetStatusText().Utf8(), HasSubstr("out of memory"));
        EXPECT_EQ(Operator(2).GetComputeFailure(), "out of memory");
        EXPECT_EQ(HairObjectData().GetInterfaceHairData(), nullptr);
        EXPECT_EQ(TipHeight(), -1) << "Other plug-ins get no hair";
        String error;
        EXPECT_FALSE(SaveDocument(&Doc(), archive, &error));
        EXPECT_THAT(error.Utf8(), HasSubstr("Fur: out of memory"));
        EXPECT_FALSE(std::filesystem::exists(archive));
        Host::TakePrompts();
        // It stays failed while it fails.
        Evaluate();
    }

    Operator(2).invalidated = nullptr;
    RaiseMesh(1);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Host::GetStatusText().Utf8(), "");
    EXPECT_EQ(TipHeight(), 113);
    String error;
    EXPECT_TRUE(SaveDocument(&Doc(), archive, &error)) << error.Utf8();
}

// What the hair object's own part of the evaluation throws stays in the status bar only until that part succeeds:
// here its building of its cache, when it tells the operators that the mesh has moved, and its execution, when it
// restarts the stack at an operator switched back on.
TEST_F(StackTest, AHairObjectsOwnFailureLeavesTheStatusBarOnceItEvaluatesAgain) {
    groom_.hair->SetName("Fur");
    int throws = 0;
    for (const int index : {0, 2}) {
        Operator(index).invalidated = [&throws] {
            if (throws > 0 && throws-- > 0) throw std::runtime_error("no room");
        };
    }

    // The cache: only the hair object tells the first lift that the mesh moved, once it has computed.
    throws = 1;
    RaiseMesh(1);
    ASSERT_EQ(throws, 0);
    EXPECT_EQ(Host::GetStatusText().Utf8(), "Fur: no room");
    RaiseMesh(1);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Host::GetStatusText().Utf8(), "") << "The status bar no longer says it fails";

    // The execution: the first operator, switched back on, restarts the stack. The host runs it again in the same
    // evaluation, and it succeeds.
    Operator(2).invalidated = nullptr;
    groom_[0]->SetDeformMode(false);
    Evaluate();
    throws = 1;
    groom_[0]->SetDeformMode(true);
    Evaluate();
    ASSERT_EQ(throws, 0);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Host::GetStatusText().Utf8(), "");
}

// A message that an operator sends itself in its part of the evaluation belongs to that part: what it throws fails the
// operator, and does not let it compute as if nothing had happened.
TEST_F(StackTest, AMessageThatThrowsWhileAnOperatorEvaluatesFailsIt) {
    groom_.hair->SetName("Fur");
    const std::string expected = "Fur: " + groom_[2]->GetName().Utf8() + " failed: no room";
    Operator(2).notified = [] { throw std::runtime_error("no room"); };
    TakeComputeCounts();
    RaiseMesh(1);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), expected);
    EXPECT_EQ(Host::GetStatusText().Utf8(), expected);
    EXPECT_EQ(TakeComputeCounts()[2], 0) << "It did not compute";
    EXPECT_EQ(TipHeight(), -1);

    Operator(2).notified = nullptr;
    RaiseMesh(1);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Host::GetStatusText().Utf8(), "");
    EXPECT_EQ(TipHeight(), 113);
}

// A picture without the strands of an operator that could not draw them would pass for the groom: it names the hair
// object, the operator and why, and the next draw that works says nothing.
TEST_F(StackTest, AnOperatorThatCannotDrawSaysWhichAndWhy) {
    groom_.hair->SetName("Fur");
    BaseObject* op = groom_[3];
    const std::string drawn = "Fur: " + op->GetName().Utf8() + " could not be drawn";
    BaseDraw view(&Doc());
    view.SetSize(40, 30);
    struct Case {
        std::function<DRAWRESULT()> draw;
        std::string failure;
    };
    for (const Case& test : {Case{[]() -> DRAWRESULT { throw std::bad_alloc(); }, drawn + ": out of memory"},
                             Case{[]() -> DRAWRESULT { throw std::runtime_error("no room"); }, drawn + ": no room"},
                             Case{[] { return DRAWRESULT::FAILURE; }, drawn}}) {
        SCOPED_TRACE(test.failure);
        Operator(3).draw = test.draw;
        String failure;
        Host::TakePicture(view, &failure);
        EXPECT_EQ(failure.Utf8(), test.failure);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "") << "Its hair is whole";

        Operator(3).draw = nullptr;
        Host::TakePicture(view, &failure);
        EXPECT_EQ(failure.Utf8(), "");
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
