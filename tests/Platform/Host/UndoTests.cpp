/*
 * Records changes in undo steps, takes them back and checks that nodes, links and evaluation are
 * as before. A change or deletion is recorded before it happens and an insertion after it, all
 * between `StartUndo` and `EndUndo`. Links matter more than pointers here, since a deleted node
 * comes back through its link. The reach of the sheet sums up the state of the whole stack: 5 when
 * untouched, from 1 * 2 + 3.
 */
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/SplineData.h"
#include "SampleStack.h"

namespace Quorvel::Testing {
namespace {

using HostUndo = SampleStack;

TEST_F(HostUndo, AChangeIsRestoredInPlace) {
    const DescID ramp = DescID::UserData(Sheet::Ramp);
    // The full and the small change must both restore all that is altered below.
    for (const UNDOTYPE type : {UNDOTYPE::CHANGE, UNDOTYPE::CHANGE_SMALL}) {
        SheetData().serial = 1;
        const BaseLink tag(sheet->MakeTag(Tphong));
        Doc().StartUndo();
        Doc().AddUndo(type, sheet);
        GeData knots = sheet->GetParameter(ramp);
        knots.GetCustom<SplineData>()->MakePointBuffer(3);
        sheet->SetParameter(ramp, knots);
        sheet->SetParameter(Sheet::Size, 2.0);
        sheet->SetRelPos({1, 1, 1});
        sheet->GetFirstShader()->SetParameter(1001, 0.5);
        sheet->KillTag(Tphong);
        // Undoing gives the sheet another `Sheet` instance, so this reference shows that the
        // replaced one is still alive and unaltered.
        Sheet& former = SheetData();
        former.serial = 2;
        Doc().EndUndo();
        Evaluate();
        EXPECT_EQ(GetReach(*sheet), 7);

        EXPECT_TRUE(Doc().DoUndo());
        EXPECT_EQ(former.serial, 2) << "The instance that asks for an undo must outlive it";
        EXPECT_EQ(SheetData().serial, 1);
        EXPECT_EQ(sheet->GetParameter(ramp).GetCustom<SplineData>()->GetKnotCount(), 0);
        EXPECT_EQ(sheet->GetMl(), Matrix());
        EXPECT_EQ(tag.GetLink(&Doc()), sheet->GetFirstTag());
        EXPECT_EQ(sheet->GetParameter(Sheet::Map).GetLink(&Doc())->GetParameter(1001), GeData(1.0));
        // The shader is restored without a second one being left beside it.
        EXPECT_EQ(sheet->GetFirstShader()->GetNext(), nullptr);
        // Children are not replaced when their parent's change is undone.
        EXPECT_EQ(sheet->GetDown(), doubler);
        Evaluate();
        EXPECT_EQ(GetReach(*sheet), 5);
    }
}

TEST_F(HostUndo, OneStepBringsBackWhatWasDeletedAndRemovesWhatWasMade) {
    BaseObject& watcher = AddObject(Sheet::Id);
    watcher.AddEventNotification(doubler, NOTIFY_EVENT::UNDO);
    const BaseLink first(doubler), second(shifter);
    const std::uint64_t guid = doubler->GetGUID();

    Doc().StartUndo();
    const BaseLink baked(&AddStep(*sheet, "Baked", 9, 0));
    Doc().AddUndo(UNDOTYPE::NEWOBJ, baked.ForceGetLink());
    Doc().AddUndo(UNDOTYPE::CHANGE, shifter);
    shifter->SetParameter(Step::Offset, 100.0);
    // The shifter was already recorded as changed, so undoing runs backwards: it returns with
    // offset 100, then gets its 3 back.
    for (BaseObject* step : {shifter, doubler}) {
        Doc().AddUndo(UNDOTYPE::DELETEOBJ, step);
        step->Delete();
    }
    Doc().EndUndo();
    Evaluate();
    // Only the baked step is left, giving 1 * 9 + 0.
    EXPECT_EQ(GetReach(*sheet), 9);
    EXPECT_FALSE(first.ForceGetLink());
    // The doubler is recorded once in this step, and the watcher hears of it once.
    EXPECT_THAT(watcher.GetNodeData<Sheet>()->messages, testing::ElementsAre(testing::Pair(MSG_NOTIFY_EVENT, 0)));

    Doc().DoUndo();
    Evaluate();
    EXPECT_EQ(GetReach(*sheet), 5);
    EXPECT_FALSE(baked.ForceGetLink());
    EXPECT_EQ(first.GetLink(&Doc()), sheet->GetDown());
    EXPECT_EQ(second.GetLink(&Doc()), sheet->GetDownLast());
    EXPECT_EQ(sheet->GetDown()->GetGUID(), guid);
}

TEST_F(HostUndo, AnEmptyOrOpenStepIsUndoneByItself) {
    // Leaves its step open; the caller decides whether to end it.
    const auto resize = [&](double size) {
        Doc().StartUndo();
        Doc().AddUndo(UNDOTYPE::CHANGE, sheet);
        sheet->SetParameter(Sheet::Size, size);
    };
    EXPECT_FALSE(Doc().AddUndo(UNDOTYPE::CHANGE, sheet));
    resize(2);
    Doc().EndUndo();
    Doc().StartUndo();
    Doc().EndUndo();
    // This undo uses up the empty step, so the size stays 2.
    EXPECT_TRUE(Doc().DoUndo());
    EXPECT_EQ(sheet->GetParameter(Sheet::Size), GeData(2.0));

    resize(3);
    resize(4);
    Doc().EndUndo();
    // Two starts and one end leave the step open. Undoing closes it and takes back both 4 and 3,
    // so the later `EndUndo` finds nothing to end.
    EXPECT_TRUE(Doc().DoUndo());
    EXPECT_EQ(sheet->GetParameter(Sheet::Size), GeData(2.0));
    EXPECT_FALSE(Doc().EndUndo());
    EXPECT_TRUE(Doc().DoUndo());
    EXPECT_FALSE(Doc().DoUndo());
    EXPECT_EQ(sheet->GetParameter(Sheet::Size), GeData(1.0));
}

TEST_F(HostUndo, ANodeGoesBackToItsPlaceOnlyIfItWasMoved) {
    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, doubler);
    Doc().InsertObject(doubler->Remove());
    Doc().DoUndo();
    EXPECT_EQ(sheet->GetDown(), doubler);

    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, shifter);
    const BaseObject* between = sheet->InsertChild(BaseObject::Alloc(Onull), doubler);
    Doc().DoUndo();
    // The shifter was recorded but not moved. Putting it back behind its former neighbour would
    // make the doubler its predecessor.
    EXPECT_EQ(shifter->GetPred(), between);
}

}  // namespace
}  // namespace Quorvel::Testing
