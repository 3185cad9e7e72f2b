/*
 * Checks how parameter descriptions are read from text and what they then allow. A text is added
 * under a name and loaded into a Description, whose entries carry an id, a group and settings such
 * as limits and choices. The later tests use the sample sheet's description: EditParameter checks
 * a value against it, stores it, sends messages to the sheet and records an undo step. Parse
 * mistakes are read from the console, refused edits from an error string.
 */
#include <limits>
#include <numbers>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "SampleStack.h"

namespace Quorvel::Testing {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

using HostDescriptions = SampleStack;

TEST_F(HostDescriptions, TheFormatNestsIncludesAndContinues) {
    // The included text takes on the indentation of its include line, so its button and group end
    // up inside group 1.
    Host::AddDescriptionText("Shared", "button 9 \"Bake\"\ngroup 8 \"Plugs\"\n    ramp 7 \"Data\" userdata hidden");
    Host::AddDescriptionText("OSample", R"(# A comment.
group 1 "Shape"
    choice 2 "Axis" "X" "Y"  # Another.
        5="Free \"#\"" "Next"
    group 3 "Inner"
        angle 4 "Twist" -90..180 slider=0..90 default=45
    separator
    separator
    int 5 "Count" 1..
    include Shared
real 6 "Free"
group 8
    bool 10 "Late"
)");
    Description description;
    ASSERT_TRUE(description.LoadDescription("OSample")) << ConsoleLines().at(0);
    // The pairs hold an entry's own id and that of its group, in the order of the description.
    // Separators have the id 0, so they may repeat. Naming group 8 a second time reopens it: entry
    // 10 belongs to it but comes last.
    std::vector<std::pair<int, int>> groups;
    for (const DescriptionEntry& entry : description) groups.emplace_back(entry.id.GetLast().id, entry.group[0].id);
    EXPECT_THAT(groups, ElementsAre(Pair(1, DESCID_ROOT), Pair(2, 1), Pair(3, 1), Pair(4, 3), Pair(0, 1), Pair(0, 1),
                                    Pair(5, 1), Pair(9, 1), Pair(8, 1), Pair(7, 8), Pair(6, DESCID_ROOT), Pair(10, 8)));

    // Choices count up from 0, so "Y" is 1. The explicit 5 restarts the count and "Next" becomes
    // 6. The # inside quotes is text and starts no comment.
    const BaseContainer cycle = description.GetParameterI(2)->GetContainer(DESC_CYCLE);
    EXPECT_EQ(cycle.GetString(1) + cycle.GetString(5) + cycle.GetString(6), "YFree \"#\"Next");
    // Angles are written in degrees and stored in radians: 180 becomes pi and 45 becomes pi / 4.
    EXPECT_DOUBLE_EQ(description.GetParameterI(4)->GetFloat(DESC_MAX), std::numbers::pi);
    EXPECT_DOUBLE_EQ(description.GetParameterI(4)->GetFloat(DESC_DEFAULT), std::numbers::pi / 4);
    // The range "1.." is open at the top, which gives an integer the largest int as its limit.
    EXPECT_EQ(description.GetParameterI(5)->GetFloat(DESC_MAX), INT_MAX);
    EXPECT_EQ(description.GetParameterI(5)->GetFloat(DESC_STEP), 1);
    // Without a range there is no limit entry at all, rather than one with some default.
    EXPECT_FALSE(description.GetParameterI(6)->Contains(DESC_MIN));
    // An entry marked userdata is found under a user data id, not under the plain 7.
    EXPECT_EQ(description.Find(DescID::UserData(7))->GetType(), CUSTOMDATATYPE_SPLINE);
}

TEST_F(HostDescriptions, AMistakeIsReportedWithItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"float 1", "\"float\" is not a type of parameter"},
        {"int", "an id is missing"},
        {"int one", "\"one\" is not an integer"},
        {"int 9", "the id 9 is declared twice"},
        {"int 1 \"Open", "a text is not closed"},
        {"int 1 5..1", "the range \"5..1\" is empty"},
        {"int 1 5", "\"5\" is not a range"},
        {"int 1 \"A\" \"B\"", "only a choice has entries"},
        {"int 1 colour=2", "\"colour\" is not an option"},
        {"vector 1 default=1,2", "\"1,2\" cannot be the default"},
        {"include OBad", "OBad includes itself"},
        {"include OMissing", "The description OMissing was not found"},
    };
    for (const auto& [line, message] : cases) {
        Host::AddDescriptionText("OBad", String("bool 9\n") + line);
        EXPECT_FALSE(Description().LoadDescription("OBad"));
        // Exactly one line is expected, so a mistake must not set off further reports.
        EXPECT_THAT(ConsoleLines(), ElementsAre(HasSubstr(std::string("OBad.desc:2: ") + message)));
    }
}

TEST_F(HostDescriptions, AnEditByHandIsLimitedAndCanBeUndone) {
    // An excessive value is no refusal: 500 is cut to the upper limit of 100 and the edit
    // succeeds.
    EXPECT_TRUE(Host::EditParameter(*sheet, Sheet::Size, 500));
    EXPECT_EQ(sheet->GetParameter(Sheet::Size), GeData(100.0));
    // The undo message comes before the value changes hands and the other after it, with the
    // parameter's id.
    EXPECT_THAT(SheetData().messages,
                ElementsAre(Pair(MSG_DESCRIPTION_INITUNDO, 0), Pair(MSG_DESCRIPTION_POSTSETPARAMETER, Sheet::Size)));
    Doc().DoUndo();
    EXPECT_EQ(sheet->GetParameter(Sheet::Size), GeData(1.0));

    const std::tuple<int, GeData, const char*> refusals[] = {
        // A value of another kind says what the parameter takes, as a script writes it: a number that is not finite
        // is a number all the same, and a check box that is given "on" takes True or False.
        {Sheet::Size, "big", "\"Size\" of \"Sheet\" cannot hold that value: it takes a finite number"},
        {Sheet::Size, std::nan(""), "cannot hold that value: it takes a finite number"},
        {Sheet::Size, std::numeric_limits<double>::infinity(), "cannot hold that value: it takes a finite number"},
        {Sheet::AsLine, "on", "cannot hold that value: it takes True or False"},
        {Sheet::Quality, "Best", "cannot hold that value: it takes one of its choices"},
        {Sheet::Source, "Double", "cannot hold that value: it takes a link to a node, or none"},
        {Sheet::Others, 1, "cannot hold that value: it takes a list of nodes"},
        {Sheet::Quality, 2, "has no choice 2"},
        {Sheet::Source, BaseLink(doubler), "does not accept \"Double\""},
        {Sheet::Map, BaseLink(sheet), "does not accept"},
        {Sheet::Note, "text", "is disabled"},
        {4242, 1, "has no parameter 4242"}};
    for (const auto& [id, value, message] : refusals) {
        // A fresh string for each case, so no message can be left over from the one before.
        String error;
        EXPECT_FALSE(Host::EditParameter(*sheet, id, value, &error));
        EXPECT_THAT(error.Utf8(), HasSubstr(message));
    }
    // The one accepted edit was undone above, and the refused ones must not have recorded a step.
    EXPECT_EQ(Doc().GetUndoCount(), 0);
}

TEST_F(HostDescriptions, ListsAndButtonsSendTheirMessages) {
    InExcludeData list;
    list.InsertObject(doubler);
    Host::EditParameter(*sheet, Sheet::Others, GeData(InExcludeData::TypeId, list));
    // The second list has lost doubler and gained a selected shifter, so a single edit has to
    // report a removal, an addition and a change of selection.
    list.DeleteObject(0);
    list.InsertObject(shifter);
    list.GetData(0)->SetBool(IN_EXCLUDE_DATA_SELECTION, true);
    // Drops the messages of the first edit, so that the sequence below starts with the second.
    SheetData().messages.clear();
    Host::EditParameter(*sheet, Sheet::Others, GeData(InExcludeData::TypeId, list));
    EXPECT_TRUE(Host::PressButton(*sheet, Sheet::Button));
    // The two wildcards leave room for the messages ahead of the list's own; the last entry comes
    // from the button.
    EXPECT_THAT(
        SheetData().messages,
        ElementsAre(testing::_, testing::_, Pair(MSG_DESCRIPTION_INEX_DELETED, 0), Pair(MSG_DESCRIPTION_INEX_ADDED, 0),
                    Pair(MSG_DESCRIPTION_INEX_SELCHANGED, 0), Pair(MSG_DESCRIPTION_COMMAND, 0)));

    EXPECT_FALSE(Host::PressButton(*sheet, Sheet::Size));
    // The same button that worked above refuses once AsLine is on.
    sheet->SetParameter(Sheet::AsLine, true);
    EXPECT_FALSE(Host::PressButton(*sheet, Sheet::Button));
}

}  // namespace
}  // namespace Quorvel::Testing
