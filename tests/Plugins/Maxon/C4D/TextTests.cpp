/*
 * Pins the exact texts that the plugin's string conversions and diagnostic dumps produce. The
 * first tests cover UTF-8 and wide text in both directions, and a table of values and host
 * constants with their expected texts. The later ones need a host scene: they print to the
 * console, or compare an object's dirty counts between calls. Since whole strings are compared, a
 * change of spacing or number format fails here.
 */
#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"
#include "Plugins/Maxon/C4D/Diagnostics/Dumps.h"
#include "Plugins/Maxon/C4D/Diagnostics/ValueTexts.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

TEST(Strings, WideTextHoldsOneCodePointACharacter) {
    EXPECT_EQ(ToWString("é😀"), L"é😀");
    EXPECT_EQ(ToString(L"é😀"), "é😀");
    // A surrogate pair is joined into one character here, whereas ToString below refuses half a
    // pair.
    EXPECT_EQ(ToMaxonString(std::wstring{0xD83D, 0xDE00}), "😀");
    // In order: a lone continuation byte, a sequence cut short, a lead byte with a wrong follower,
    // an overlong slash, an encoded surrogate and a code point above U+10FFFF.
    for (const char* bad : {"\x80", "\xC3", "\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_THROW(ToWString(bad), std::range_error) << bad;
    for (const wchar_t bad : {0xD83D, 0xDE00, 0x110000, -1})
        EXPECT_THROW(ToString(std::wstring{bad, L'a'}), std::range_error);
    EXPECT_EQ(GetHashCode(nullptr), 0);
}

TEST(Strings, ValuesAndConstantsHaveFixedTexts) {
    BaseContainer message;
    message.SetInt64(BFM_CORE_PAR1, 7);
    // Lists begin with their count. Copy flags 5 are bits 4 and 1, hence two names; NONE has a
    // name of its own and counts as one; the single bit of INT_MIN has no name, hence "(0=)".
    const std::pair<std::string, const char*> cases[] = {
        {ToString<int>({5, -7}, true), "(2=0:5,1:-7)"},
        {ToString<bool>({true, false}), "(2=1,0)"},
        {ToString<std::string>({}), "(0=)"},
        {ToString<HostVector>({{1, 2.5, 1234567}}), "(1=(1,2.5,1.23457e+06))"},
        {ToString(Geometry::Xform3f::Identity()),
         "[1(1.00, 0.00, 0.00) 2(0.00, 1.00, 0.00) 3(0.00, 0.00, 1.00) t(0.00, 0.00, 0.00)]"},
        {ToString(Geometry::Box3f({-0.004f, 0, 0}, {1, 1, 1})), "[(-0.00, 0.00, 0.00) > (1.00, 1.00, 1.00)]"},
        {ToString(DescID(DescLevel(1000, DA_LONG))), "{[0](1000,DA_LONG,0)) }"},
        {C4DDescIDToString({DescLevel(10, 1), DescLevel(5, 15)}), "type(1)id(10),type(15)id(5)"},
        {C4DMessageToString(5), "5 : MSG_UPDATE"},
        {C4DMessageToString(3), "3 : ??????"},
        {C4DDATypeToString(5), "(Unknown:5)"},
        {C4DRenderResultToString(INITRENDERRESULT(-1)), "(-1)"},
        {C4DCoreMessageToString(EVMSG_CHANGE, message), "604 : EVMSG_CHANGE (7) (0)"},
        {C4DCopyFlagsToString(COPYFLAGS(5)), "5 : (2=COPYFLAGS_NO_HIERARCHY,COPYFLAGS_PRIVATE_IDENTMARKER)"},
        {C4DCopyFlagsToString(COPYFLAGS::NONE), "0 : (1=COPYFLAGS_0)"},
        {C4DDrawFlagsToString(DRAWFLAGS(INT_MIN)), "-2147483648 : (0=)"},
        {C4DDirtyFlagsToString(nullptr), "(1=Object is null)"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

using Dumps = PluginTest;

// The four calls before the container is built leave no line, as the expected console output
// starts with the container's own.
TEST_F(Dumps, OnlyContainersArePrinted) {
    BaseObject* object = AddObject(Osphere);
    object->MakeTag(Tphong);
    DumpBaseObject(object, "label");
    DumpTags(object);
    PrintDescriptions(object);
    DebugMessageType("context", 5, true);

    BaseContainer container(3);
    container.SetInt32(5, 7);
    // The text "%d" has to come out unchanged, which shows that values are not used as format
    // strings.
    container.GetOrMakeContainer(9).SetString(1, "%d");
    DumpBaseContainer(&container);
    EXPECT_THAT(TakeConsole(), ElementsAre("-----------", "Container Id [3]", " data[0] id 5 : DA_LONG = 7",
                                           " data[1] id 9 : DA_CONTAINER...", "+ data[0] id 1 : DA_STRING = %d"));
}

TEST_F(Dumps, ChangesAreNamedOnce) {
    BaseObject* object = AddObject(Onull);
    DirtyCounts counts;
    // The first call only fills the counts. Later calls report what changed since the call before,
    // so the third finds nothing.
    C4DDirtyFlagsToString(object, counts);
    object->SetRelPos({1, 0, 0});
    EXPECT_EQ(C4DDirtyFlagsToString(object, counts), "(1=DIRTYFLAGS_MATRIX)");
    EXPECT_EQ(C4DDirtyFlagsToString(object, counts), "(1=DIRTYFLAGS_0)");
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
