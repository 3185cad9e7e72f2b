#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GenerateGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "ShippedGrooms.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <regex>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using Geometry::Vector3f;
using FromMesh = GuidesFromMeshModifier;
using FromGuides = HairFromGuidesModifier;
using Testing::Evaluate;

/// The points of the hair that a hair object hands on, in object space.
std::vector<Vector3f> GetStrandPoints(BaseObject* hair) {
    Evaluate();
    const std::shared_ptr<Quorvel::Plumara::IHair> published = GetPublishedHair(hair);
    if (!published) return {};
    std::vector<Vector3f> points(published->GetVertexCount());
    published->GetVertices(0, published->GetVertexCount(), points.data(), Quorvel::Plumara::IHair::Object);
    return points;
}

/// The points of the guides that the first operator of a hair object makes, in object space.
std::vector<Vector3f> GetGuidePoints(BaseObject* hair) {
    Evaluate();
    const std::shared_ptr<Plugin::Hair> guides = GetPlugHair(hair->GetDown(), PlugId::OutputGuides);
    if (!guides) return {};
    std::vector<Vector3f> points(guides->GetVertexCount());
    guides->GetVertices(0, guides->GetVertexCount(), points.data(), Quorvel::Plumara::IHair::Object);
    return points;
}

class GroomSaving : public PluginTest {
protected:
    /// A small stack on a sphere of radius 30, selected. The clumps are made by hand: a clump without any would make
    /// its own in the new groom.
    Groom AddSmallGroom() {
        BaseObject* sphere = AddObject(Osphere);
        SetNodeFloat(sphere, PRIM_SPHERE_RAD, 30);
        Groom groom = AddGroom(
            sphere, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::ClumpModifier});
        SetNodeInt32(groom[0], FromMesh::Count, 40);
        SetNodeFloat(groom[0], FromMesh::Length, 8);
        SetNodeInt32(groom[1], FromGuides::RenderCount, 2000);
        SetNodeInt32(groom[1], FromGuides::ViewCount, 2000);
        Evaluate();
        Press(groom[2], DescID(ClumpModifier::CreateClumpsButton));
        Doc().SetActiveObject(groom.hair);
        return groom;
    }

    /// Opens the dialog on the selected hair object.
    GeDialog& OpenDialog() {
        CallCommand(PluginId::GenerateGroomCommand);
        GeDialog* dialog = Host::FindDialog("Generate Groom");
        if (!dialog || !dialog->IsOpen()) throw std::runtime_error("The dialog did not open");
        Host::EnterValue(*dialog, GenerateGroomDialog::Directory, String(folder_.Path()));
        return *dialog;
    }

    /// Generates with these values, and gives the texts of the prompts that it showed.
    std::vector<String> Generate(GeDialog& dialog, const String& name, const String& thumbnail = {},
                                 bool isBaseOptional = false) {
        Host::EnterValue(dialog, GenerateGroomDialog::Name, name);
        Host::EnterValue(dialog, GenerateGroomDialog::Thumbnail, thumbnail);
        Host::EnterValue(dialog, GenerateGroomDialog::BaseIsOptional, isBaseOptional);
        Host::Click(dialog, GenerateGroomDialog::Generate);
        std::vector<String> texts;
        for (const Host::Prompt& prompt : Host::TakePrompts())
            if (prompt.kind != Host::Prompt::Kind::File) texts.push_back(prompt.text);
        return texts;
    }

    /// The files of the test's folder, scratch files included.
    std::vector<std::string> ListFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            if (entry.path().extension() != ".log") names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }
};

TEST_F(GroomSaving, TheCommandIsInTheMenuAndOpensOnlyOnAHairObject) {
    CreatePlumaraMenu();
    // The commands of the product menu, in order.
    std::string commands;
    for (const BaseContainer::Entry& menu : *GetMenuResource("M_EDITOR"))
        if (const BaseContainer* entries = menu.data.GetContainer())
            for (const BaseContainer::Entry& entry : *entries)
                if (entry.id == MENURESOURCE_COMMAND) commands += entry.data.GetString().Utf8() + " ";
    EXPECT_THAT(commands, HasSubstr("PLUGIN_CMD_1050483 PLUGIN_CMD_1050485 PLUGIN_CMD_1052958 "));

    AddObject(Osphere);
    Doc().SetActiveObject(Doc().GetFirstObject());
    EXPECT_TRUE(CallCommand(PluginId::GenerateGroomCommand));
    const std::vector<Host::Prompt> prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_THAT(prompts[0].text.Utf8(), HasSubstr("Select the hair object"));
    EXPECT_FALSE(Host::FindDialog("Generate Groom"));

    // An operator of the stack stands for its hair object.
    const Groom groom = AddSmallGroom();
    Doc().SetActiveObject(groom[2]);
    EXPECT_TRUE(OpenDialog().IsOpen());
}

TEST_F(GroomSaving, EveryFailureSaysWhyLeavesTheDialogOpenAndKeepsWhatWasThere) {
    AddSmallGroom();
    GeDialog& dialog = OpenDialog();
    WriteFile(folder_.File("Kept.plgroom"), "kept");
    WriteFile(folder_.File("picture.txt"), "no picture");
    std::filesystem::create_directory(folder_.File("Folder.plgroom"));
    const String folder(folder_.Path());

    struct Case {
        String name;
        String directory;
        String thumbnail;
        String prompt;
    };
    const String blank = "The name is blank", control = "The name cannot hold a control character",
                 hidden = "The name cannot hold a character that shows nothing";
    const String tooLong =
        "The name is too long: a file's name in that folder takes at most 255 bytes, with its extension .plgroom";
    const Case cases[] = {
        {"Small", folder + "/missing", {}, "The directory " + folder + "/missing is not a folder that exists"},
        {"Small",
         folder + "/Kept.plgroom",
         {},
         "The directory " + folder + "/Kept.plgroom is not a folder that exists"},
        {"Small", folder, folder + "/missing.png",
         "The thumbnail " + folder + "/missing.png is not a file that exists"},
        {"Small", folder, folder + "/picture.txt", "Thumbnail is not a PNG image"},
        {"", folder, {}, blank},
        {"../Small", folder, {}, "The name cannot hold a /"},
        {"..", folder, {}, "The name cannot be . or .."},
        // A blank name is as good as none, and a control character has no place in a file name: a null one would end
        // the path before its extension.
        {"   ", folder, {}, blank},
        {"\n", folder, {}, blank},
        {String(std::string("Small\0", 6)), folder, {}, control},
        {"Sm\001all", folder, {}, control},
        // Spaces of other scripts are as blank, and a C1 control is as much a control.
        {"\u00a0\u00a0", folder, {}, blank},
        {"\u3000", folder, {}, blank},
        {"Sm\u0085all", folder, {}, control},
        // Characters that show nothing are as blank alone, and one that turns the text's direction hides the name's
        // own.
        {"\u200b", folder, {}, blank},
        {"\ufeff\ufeff", folder, {}, blank},
        {"\u180e", folder, {}, blank},
        {"\u200b \u2060", folder, {}, blank},
        {"Fur\u202egnp.", folder, {}, "The name cannot hold a character that turns the direction of the text"},
        {"\u2066Fur", folder, {}, "The name cannot hold a character that turns the direction of the text"},
        {"Fur\u2069", folder, {}, "The name cannot hold a character that turns the direction of the text"},
        {"Fur\u061c", folder, {}, "The name cannot hold a character that turns the direction of the text"},
        // Inside a name, one that shows nothing makes it read as another, as a control character would.
        {"Fur\u200b", folder, {}, hidden},
        {"Long\u2060Hair", folder, {}, hidden},
        {"\ufeffFur", folder, {}, hidden},
        {"Fu\u00adr", folder, {}, hidden},
        {"Fur\u200c", folder, {}, hidden},
        {"Fur\u200d", folder, {}, hidden},
        {"Fur\u180e", folder, {}, hidden},
        // A joiner that joins nothing: at an end, doubled, between Latin letters, or after a letter before an emoji.
        {"\u200d\U0001f469", folder, {}, hidden},
        {"Fu\u200cr", folder, {}, hidden},
        {"Fu\u200dr", folder, {}, hidden},
        {"\u0645\u06cc\u200c\u200c\u062e\u0648\u0627\u0647\u0645", folder, {}, hidden},
        {"a\u200d\U0001f469", folder, {}, hidden},
        {"Long\u2028Hair", folder, {}, control},
        // With its extension, a longer name than the file system takes.
        {String(std::string(248, 'a')), folder, {}, tooLong},
        // Of characters of two bytes each: the limit is in bytes.
        {String([] {
             std::string text;
             for (int i = 0; i < 124; ++i) text += "\u00e9";
             return text;
         }()),
         folder,
         {},
         tooLong},
        // Answered no, as nothing is queued.
        {"Kept", folder, {}, "The groom Kept.plgroom exists. Replace it?"},
        {"Folder", folder, {}, "The groom cannot be written: The file cannot be replaced: it is a folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.Utf8());
        Host::EnterValue(dialog, GenerateGroomDialog::Directory, test.directory);
        EXPECT_THAT(Generate(dialog, test.name, test.thumbnail), ElementsAre(test.prompt));
        EXPECT_TRUE(dialog.IsOpen());
    }
    EXPECT_EQ(ReadFile(folder_.File("Kept.plgroom")), "kept");
    EXPECT_THAT(ListFolder(), ElementsAre("Folder.plgroom", "Kept.plgroom", "picture.txt"));

    Host::QueueAnswer(true);
    EXPECT_THAT(Generate(dialog, "Kept.plgroom"), SizeIs(1));
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_THAT(ReadFile(folder_.File("Kept.plgroom")), StartsWith("<?xml"));

    // The longest name that the file system takes, with the extension.
    const std::string longest(255 - std::string(".plgroom").size(), 'a');
    EXPECT_THAT(Generate(OpenDialog(), String(longest)), IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(folder_.File(longest + ".plgroom")));
    std::filesystem::remove(folder_.File(longest + ".plgroom"));

    // Odd names that are still names of a file in the folder.
    for (const char* name : {"...", "a\\b", " Spaced "}) EXPECT_THAT(Generate(OpenDialog(), name), IsEmpty());
    EXPECT_THAT(ListFolder(), ElementsAre(" Spaced .plgroom", "....plgroom", "Folder.plgroom", "Kept.plgroom",
                                          "a\\b.plgroom", "picture.txt"));

    // A word that needs a non-joiner or joiner between its letters to be spelt, and an emoji that a joiner binds.
    for (const char* name : {"\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", "\u0915\u094d\u200d\u0937",
                             "\U0001f468\u200d\U0001f469\u200d\U0001f467", "\u2764\ufe0f\u200d\U0001f525"}) {
        SCOPED_TRACE(name);
        EXPECT_THAT(Generate(OpenDialog(), name), IsEmpty());
        EXPECT_TRUE(std::filesystem::exists(folder_.File(std::string(name) + ".plgroom")));
    }
}

TEST_F(GroomSaving, TheTemplateGrowsTheSameStrandsAndThePickerShowsIt) {
    const Groom groom = AddSmallGroom();
    SetNodeFloat(groom[2], ClumpModifier::Amount, 0.75);
    const std::vector<Vector3f> made = GetStrandPoints(groom.hair);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(GetStrandPoints(groom.hair), made);

    CallCommand(PluginId::SelectGroomDialogCommand);
    GeDialog& picker = *Host::FindDialog("Select Groom");
    const std::string thumbnail = SourcePath("res/icons/PlumaraCurl.png");
    EXPECT_THAT(Generate(OpenDialog(), "Small", String(thumbnail)), IsEmpty());
    EXPECT_TRUE(LoadThumbnail(folder_.File("Small.plgroom")));
    // The hair object is still selected, and a groom whose base is not optional makes its own base, so it suits only
    // an empty selection.
    ASSERT_EQ(Doc().GetActiveObject(), groom.hair);
    EXPECT_FALSE(Host::Click(picker, Host::FindButton(picker, "Small")));
    // The picker follows the selection: nothing selected, every groom suits.
    Doc().SetActiveObject(nullptr);
    EventAdd();
    Evaluate();
    ASSERT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, "Small")));
    BaseObject* picked = Doc().GetActiveObject();
    ASSERT_NE(picked, groom.hair);
    EXPECT_EQ(picked->GetName(), "Small");
    EXPECT_EQ(GetStrandPoints(picked), made);
}

struct ScaledGroom {
    double scale;
    float length;
};

class GroomSavingAtScale : public GroomSaving, public WithParamInterface<ScaledGroom> {};

// A groom is kept at the size that it is seen, and the picker makes up for the scale of what it grows on: to the last
// bit, also where the picker's factor is no power of two and rounds.
TEST_P(GroomSavingAtScale, AGroomOnAScaledObjectGrowsTheSameOnAnotherOfThatScale) {
    const auto [scale, length] = GetParam();
    const Groom groom = AddSmallGroom();
    SetNodeFloat(groom[0], FromMesh::Length, length);
    BaseObject* sphere = groom.hair->GetNext();
    sphere->SetRelScale(Vector(scale));
    const std::vector<Vector3f> made = GetStrandPoints(groom.hair);
    ASSERT_FALSE(made.empty());
    TakeConsole();
    EXPECT_THAT(Generate(OpenDialog(), "Scaled", {}, true), IsEmpty());
    EXPECT_THAT(TakeConsole(), IsEmpty());
    if (scale == 2) {
        EXPECT_THAT(ReadFile(folder_.File("Scaled.plgroom")),
                    AllOf(HasSubstr("radius=\"60\""), HasSubstr("length=\"16\"")));
        // A sphere that is scaled unevenly grows again round, at the mean of its scale.
        sphere->SetRelScale(Vector(1, 2, 3));
        EXPECT_THAT(Generate(OpenDialog(), "Uneven"), IsEmpty());
        EXPECT_THAT(ReadFile(folder_.File("Uneven.plgroom")), HasSubstr("radius=\"60\""));
        EXPECT_THAT(TakeConsole(),
                    ElementsAre("The groom Uneven does not keep the uneven scale of the sphere Sphere, which "
                                "grows again round, of radius 60"));
    }

    BaseObject* other = AddObject(Osphere);
    SetNodeFloat(other, PRIM_SPHERE_RAD, 30);
    other->SetRelScale(Vector(scale));
    Doc().SetActiveObject(other);
    CallCommand(PluginId::SelectGroomDialogCommand);
    GeDialog& picker = *Host::FindDialog("Select Groom");
    Host::EnterValue(picker, SelectGroomDialog::Directory, String(folder_.Path()));
    ASSERT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, "Scaled")));
    BaseObject* picked = Doc().GetActiveObject();
    ASSERT_EQ(picked->GetName(), "Scaled");
    EXPECT_TRUE(GetStrandPoints(picked) == made) << "the picked groom grows other strands";
}

INSTANTIATE_TEST_SUITE_P(Scales, GroomSavingAtScale,
                         Values(ScaledGroom{2, 8}, ScaledGroom{3, 0.1f}, ScaledGroom{3, 1.0f / 3},
                                ScaledGroom{1.5, 0.1f}, ScaledGroom{1.5, 1.0f / 3}, ScaledGroom{0.7, 0.1f},
                                ScaledGroom{0.7, 1.0f / 3}));

// An object is seen at its parents' scale times its own: a groom is kept at that size, and the picker makes up for it,
// on the object itself and on a polygon selection of it.
TEST_F(GroomSaving, AGroomUnderAScaledParentIsKeptAtTheSizeThatItIsSeen) {
    const Groom groom = AddSmallGroom();
    BaseObject* parent = AddObject(Onull);
    parent->SetRelScale(Vector(2));
    BaseObject* sphere = Doc().InsertObject(groom.hair->GetNext()->Remove(), parent);
    sphere->SetRelScale(Vector(1.5));
    Evaluate();
    const std::vector<Vector3f> made = GetStrandPoints(groom.hair);
    ASSERT_FALSE(made.empty());
    Doc().SetActiveObject(groom.hair);
    EXPECT_THAT(Generate(OpenDialog(), "UnderParent", {}, true), IsEmpty());
    EXPECT_THAT(ReadFile(folder_.File("UnderParent.plgroom")),
                AllOf(HasSubstr("radius=\"90\""), HasSubstr("length=\"24\"")));

    BaseObject* otherParent = AddObject(Onull);
    otherParent->SetRelScale(Vector(2));
    BaseObject* other = AddObject(Osphere, otherParent);
    SetNodeFloat(other, PRIM_SPHERE_RAD, 30);
    other->SetRelScale(Vector(1.5));
    const auto pick = [&](const char* name, double scale) {
        CallCommand(PluginId::SelectGroomDialogCommand);
        GeDialog& picker = *Host::FindDialog("Select Groom");
        Host::EnterValue(picker, SelectGroomDialog::Directory, String(folder_.Path()));
        Host::EnterValue(picker, SelectGroomDialog::Scale, scale);
        EXPECT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, name)));
        Evaluate();
        return Doc().GetActiveObject();
    };
    Doc().SetActiveObject(other);
    BaseObject* picked = pick("UnderParent", 1);
    ASSERT_EQ(picked->GetName(), "UnderParent");
    EXPECT_TRUE(GetStrandPoints(picked) == made) << "the picked groom grows other strands";

    // On a polygon selection of a mesh seen at 3 a groom picked at 3 has the lengths that it has at 1.
    WriteFile(folder_.File("Any.plgroom"),
              "<Groom name='Any'><Thumbnail>iVBORw0K</Thumbnail><Stack><Sphere "
              "optional='true'/><GuidesFromMesh count='20' length='8'/><HairFromGuides/>"
              "</Stack></Groom>");
    PolygonObject* mesh = AddQuadStrip(4);
    Doc().InsertObject(mesh->Remove(), otherParent);
    BaseTag* tag = mesh->MakeTag(Tpolygonselection);
    Doc().SetActiveObject(mesh);
    Doc().SetActiveTag(tag);
    EXPECT_EQ(GetNodeFloat(pick("Any", 2)->GetDown(), FromMesh::Length), 8 * 2 / 2.0);
    mesh->SetRelScale(Vector(1.5));
    Doc().SetActiveObject(mesh);
    Doc().SetActiveTag(tag);
    EXPECT_EQ(GetNodeFloat(pick("Any", 3)->GetDown(), FromMesh::Length), 8.0);
}

// A mirror turns an object over but leaves it its size: a groom is kept, and picked, at the size of its scale, whatever
// the sign of it, its own or its parents'.
TEST_F(GroomSaving, AMirroredObjectIsSeenAtTheSizeOfItsScale) {
    const Groom groom = AddSmallGroom();
    BaseObject* sphere = groom.hair->GetNext();
    struct Mirror {
        Vector scale;
        const char *name, *radius, *length;
    };
    for (const Mirror& mirror :
         {Mirror{Vector(-1, 1, 1), "OneAxis", "30", "8"}, Mirror{Vector(-1), "Through", "30", "8"},
          Mirror{Vector(-1.5, 1.5, 1.5), "Larger", "45", "12"}}) {
        SCOPED_TRACE(mirror.name);
        sphere->SetRelScale(mirror.scale);
        Doc().SetActiveObject(groom.hair);
        EXPECT_THAT(Generate(OpenDialog(), mirror.name, {}, true), IsEmpty());
        const std::string xml = ReadFile(folder_.File(std::string(mirror.name) + ".plgroom"));
        const auto valueOf = [&](const std::string& name) {
            std::smatch found;
            return std::regex_search(xml, found, std::regex(" " + name + "=\"([^\"]*)\"")) ? found[1].str()
                                                                                           : std::string();
        };
        EXPECT_EQ(valueOf("radius"), mirror.radius);
        EXPECT_EQ(valueOf("length"), mirror.length);
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
    // A parent scaled unevenly stretches the sphere as its own scale does.
    BaseObject* parent = AddObject(Onull);
    parent->SetRelScale(Vector(2, 1, 0.5));
    Doc().InsertObject(sphere->Remove(), parent);
    sphere->SetRelScale(Vector(1));
    Doc().SetActiveObject(groom.hair);
    EXPECT_THAT(Generate(OpenDialog(), "Stretched", {}, true), IsEmpty());
    EXPECT_THAT(TakeConsole(), ElementsAre("The groom Stretched does not keep the uneven scale of the sphere Sphere, "
                                           "which grows again round, of radius 35"));

    WriteFile(folder_.File("Any.plgroom"),
              "<Groom name='Any'><Thumbnail>iVBORw0K</Thumbnail><Stack><Sphere "
              "optional='true'/><GuidesFromMesh count='20' length='8'/><HairFromGuides/>"
              "</Stack></Groom>");
    struct Case {
        Vector own, parent;
        double seen;
    };
    for (const Case& test : {Case{Vector(-1, 1, 1), Vector(1), 1}, Case{Vector(-2), Vector(1), 2},
                             Case{Vector(2, -2, 2), Vector(-1.5), 3}, Case{Vector(1), Vector(-2, 2, 2), 2}}) {
        SCOPED_TRACE(testing::Message() << "own " << test.own.x << ", parent " << test.parent.x);
        BaseObject* parent = AddObject(Onull);
        parent->SetRelScale(test.parent);
        PolygonObject* mesh = AddQuadStrip(4);
        Doc().InsertObject(mesh->Remove(), parent);
        mesh->SetRelScale(test.own);
        Doc().SetActiveObject(mesh);
        CallCommand(PluginId::SelectGroomDialogCommand);
        GeDialog& picker = *Host::FindDialog("Select Groom");
        Host::EnterValue(picker, SelectGroomDialog::Directory, String(folder_.Path()));
        Host::EnterValue(picker, SelectGroomDialog::Scale, 2.0);
        ASSERT_TRUE(Host::DoubleClick(picker, Host::FindButton(picker, "Any")));
        Evaluate();
        EXPECT_FLOAT_EQ(static_cast<float>(GetNodeFloat(Doc().GetActiveObject()->GetDown(), FromMesh::Length)),
                        static_cast<float>(8 * 2 / test.seen));
    }
}

TEST_F(GroomSaving, AnOptionalBaseLetsTheGroomGrowOnTheSelectedMesh) {
    AddSmallGroom();
    EXPECT_THAT(Generate(OpenDialog(), "Fixed"), IsEmpty());
    EXPECT_THAT(Generate(OpenDialog(), "Optional", {}, true), IsEmpty());
    PolygonObject* strip = AddQuadStrip(4);
    const AtomArray selection{strip};
    EXPECT_FALSE(CreateGroomFileFilter(folder_.File("Fixed.plgroom"), selection));
    ASSERT_TRUE(CreateGroomFileFilter(folder_.File("Optional.plgroom"), selection));
    ASSERT_TRUE(CreateGroom(folder_.File("Optional.plgroom"), &Doc(), selection, 1, 1));
    BaseObject* hair = Doc().GetActiveObject();
    GeData holder;
    EXPECT_EQ(GetNodeLink(hair->GetDown(), ToParameterId(PlugId::InputMesh), holder, &Doc()), strip);
    EXPECT_FALSE(GetStrandPoints(hair).empty());
}

// A groom keeps the points of the mesh that it grows on, and a point that is not finite is none that it reads back.
TEST_F(GroomSaving, ABaseWithAPointThatIsNotFiniteIsNotWritten) {
    PolygonObject* strip = AddQuadStrip(2);
    strip->SetName("Skin");
    const Groom groom = AddGroom(strip, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    Doc().SetActiveObject(groom.hair);
    Evaluate();
    for (const double bad : {double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        strip->GetPointW()[3].y = bad;
        strip->Message(MSG_UPDATE);
        Evaluate();
        Host::TakePrompts();
        const std::vector<String> prompts = Generate(OpenDialog(), "Skin");
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_THAT(prompts[0].Utf8(), HasSubstr("A point of the mesh Skin that the hair grows on is not finite"));
        EXPECT_FALSE(std::filesystem::exists(folder_.File("Skin.plgroom")));
    }
    strip->GetPointW()[3].y = 0;
    strip->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_THAT(Generate(OpenDialog(), "Skin"), IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(folder_.File("Skin.plgroom")));
}

// The values that Generate Strand Data stores are written as a list of numbers, and one that is not finite, as an
// expression that divides by nought gives, is none that a groom reads back: no file is written, and the prompt names
// the operator.
TEST_F(GroomSaving, StoredValuesThatAreNotFiniteAreNotWritten) {
    using Generator = Quorvel::Plumara::GuideDataGenerator;
    Groom groom = AddSmallGroom();
    BaseObject* data = groom.Add(PluginId::GenerateStrandDataModifier);
    data->SetName("Data");
    data->SetParameter(GenerateStrandDataModifier::Target, int(Generator::TargetData::Widths));
    data->SetParameter(GenerateStrandDataModifier::Method, int(Generator::GenerationMethod::SeExpr));
    // Storing anew forgets what was stored.
    const auto store = [&](const char* expression) {
        data->SetParameter(GenerateStrandDataModifier::StoreValues, false);
        Evaluate();
        data->SetParameter(GenerateStrandDataModifier::Expression, String(expression));
        data->SetParameter(GenerateStrandDataModifier::StoreValues, true);
        Evaluate();
        ASSERT_GT(GetNodeFloatArraySize(data, GenerateStrandDataModifier::StoredValues), 0);
    };
    Doc().SetActiveObject(groom.hair);
    for (const char* expression : {"1/0", "0/0", "-1/0"}) {
        SCOPED_TRACE(expression);
        store(expression);
        Host::TakePrompts();
        const std::vector<String> prompts = Generate(OpenDialog(), "Stored");
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_THAT(prompts[0].Utf8(), HasSubstr("A value that Data stores is not "));
        EXPECT_THAT(prompts[0].Utf8(), HasSubstr("which a groom cannot hold"));
        EXPECT_FALSE(std::filesystem::exists(folder_.File("Stored.plgroom")));
    }
    // Finite values are written, and read back as they were.
    store("$id * 0.5");
    EXPECT_THAT(Generate(OpenDialog(), "Stored"), IsEmpty());
    ASSERT_TRUE(std::filesystem::exists(folder_.File("Stored.plgroom")));
    const std::string written = ReadFile(folder_.File("Stored.plgroom"));
    EXPECT_THAT(written, HasSubstr("storedValues"));
    // A groom that is refused leaves the one already there as it was.
    store("1/0");
    const std::vector<String> prompts = Generate(OpenDialog(), "Stored");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_THAT(prompts[0].Utf8(), HasSubstr("which a groom cannot hold"));
    EXPECT_EQ(ReadFile(folder_.File("Stored.plgroom")), written);
    Doc().SetActiveObject(nullptr);
    ASSERT_TRUE(CreateGroom(folder_.File("Stored.plgroom"), &Doc(), {}, 1, 1, true));
}

// Values stored for every kind of target, of one value or of several a sample, for strands or for their points, are
// written so that they grow again.
TEST_F(GroomSaving, StoredValuesOfEveryTargetGrowAgain) {
    using Generator = Quorvel::Plumara::GuideDataGenerator;
    const struct {
        Generator::TargetData target;
        int channelType, values;
    } cases[] = {
        {Generator::TargetData::Widths, 0, 1},
        {Generator::TargetData::TextureCoordinates, 1, 1},
        {Generator::TargetData::TextureCoordinates, 0, 1},
        {Generator::TargetData::NewStrandDataChannel, 1, 2},
        {Generator::TargetData::NewStrandDataChannel, 0, 3},
        {Generator::TargetData::StrandRotations, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(int(test.target) * 100 + test.channelType * 10 + test.values);
        Groom groom = AddSmallGroom();
        BaseObject* data = groom.Add(PluginId::GenerateStrandDataModifier);
        data->SetName("Data");
        data->SetParameter(GenerateStrandDataModifier::Target, int(test.target));
        data->SetParameter(GenerateStrandDataModifier::NewChannelType, test.channelType);
        data->SetParameter(GenerateStrandDataModifier::SampleValueCount, test.values);
        data->SetParameter(GenerateStrandDataModifier::Method, int(Generator::GenerationMethod::Random));
        data->SetParameter(GenerateStrandDataModifier::StoreValues, true);
        Evaluate();
        ASSERT_GT(GetNodeFloatArraySize(data, GenerateStrandDataModifier::StoredValues), 0);
        Doc().SetActiveObject(groom.hair);
        EXPECT_THAT(Generate(OpenDialog(), "Stored"), IsEmpty());
        Doc().SetActiveObject(nullptr);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        TakeConsole();
        EXPECT_TRUE(CreateGroom(folder_.File("Stored.plgroom"), &Doc(), {}, 1, 1, true));
        EXPECT_THAT(TakeConsole(), IsEmpty());
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        std::filesystem::remove(folder_.File("Stored.plgroom"));
    }
}

// So are a point and a handle of the curves that guides grow from.
TEST_F(GroomSaving, CurvesWithAKnotThatIsNotFiniteAreNotWritten) {
    auto* spline = AddObject(Ospline)->As<SplineObject>();
    spline->SetName("Curve");
    ASSERT_TRUE(spline->ResizeObject(3, 1));
    SetNodeInt32(spline, SPLINEOBJECT_TYPE, static_cast<int>(SPLINETYPE::BEZIER));
    spline->GetSegmentW()[0] = Segment{3};
    for (int i = 0; i < 3; ++i) {
        spline->GetPointW()[i] = Vector(i, 4 * i, 0.5 * i);
        spline->GetTangentW()[i] = {Vector(0, -1, 0), Vector(0, 1, 0)};
    }
    spline->Message(MSG_UPDATE);
    const Groom groom = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier});
    InExcludeData list;
    list.InsertObject(spline, IN_EXCLUDE_ENABLED);
    groom[0]->SetParameter(DescID(GuidesFromCurvesModifier::Curves), GeData(InExcludeData::TypeId, list));
    Doc().SetActiveObject(groom.hair);
    ASSERT_FALSE(GetGuidePoints(groom.hair).empty());

    const std::pair<const char*, std::function<double&()>> coordinates[] = {
        {"a point", [&]() -> double& { return spline->GetPointW()[1].y; }},
        {"a handle", [&]() -> double& { return spline->GetTangentW()[2].vr.z; }},
    };
    for (const auto& [what, coordinate] : coordinates) {
        const double kept = coordinate();
        for (const double bad : {double(NAN), double(INFINITY), 1e39}) {
            SCOPED_TRACE(Message() << what << " at " << bad);
            coordinate() = bad;
            spline->Message(MSG_UPDATE);
            Host::TakePrompts();
            const std::vector<String> prompts = Generate(OpenDialog(), "Curve");
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_THAT(prompts[0].Utf8(),
                        HasSubstr("A point or handle of the spline Curve that the hair grows on is not finite"));
            EXPECT_FALSE(std::filesystem::exists(folder_.File("Curve.plgroom")));
            coordinate() = kept;
        }
    }
    spline->Message(MSG_UPDATE);
    EXPECT_THAT(Generate(OpenDialog(), "Curve"), IsEmpty());
    Doc().SetActiveObject(nullptr);
    EXPECT_TRUE(CreateGroom(folder_.File("Curve.plgroom"), &Doc(), {}, 1, 1));
}

TEST_F(GroomSaving, ARampThatThePickerRefusesIsNotWritten) {
    const Groom groom = AddGroom(AddObject(Osphere), {PluginId::GuidesFromMeshModifier,
                                                      PluginId::HairFromGuidesModifier, PluginId::CurlModifier});
    Doc().SetActiveObject(groom.hair);
    // The plug-in's own code may give a ramp knots that its editor does not take; no ramp holds more knots than that.
    const auto setRamp = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        return SetNodeSplinePositions(groom[2], CurlModifier::MagnitudeRamp, unsigned(xs.size()), xs.data(), ys.data());
    };
    std::vector<double> xs(SplineData::MostKnots + 1), ys(xs.size(), 0.5);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = double(i) / SplineData::MostKnots;
    EXPECT_FALSE(setRamp(xs, ys));
    for (const auto& [x, y] : {std::pair{1.5, 0.5}, std::pair{0.5, -0.25}}) {
        ASSERT_TRUE(setRamp({0, x}, {1, y}));
        EXPECT_THAT(
            Generate(OpenDialog(), "Beyond"),
            ElementsAre("The ramp Magnitude Ramp of Curl has a knot outside the ramp's range of 0 to 1, which a "
                        "groom cannot hold"));
    }
    EXPECT_THAT(ListFolder(), IsEmpty());

    // At the editor's limits the groom is written, and grows again.
    xs.pop_back();
    ys.pop_back();
    ys.front() = 0;
    ys.back() = 1;
    for (double& x : xs) x = std::min(x * SplineData::MostKnots / (SplineData::MostKnots - 1), 1.0);
    ASSERT_TRUE(setRamp(xs, ys));
    EXPECT_THAT(Generate(OpenDialog(), "Most"), IsEmpty());
    EXPECT_TRUE(CreateGroom(folder_.File("Most.plgroom"), &Doc(), {}, 1, 1));
}

TEST_F(GroomSaving, WhatATemplateCannotHoldIsNamedOnceInTheConsole) {
    const Groom groom = AddSmallGroom();
    // A map that is no longer the white one that a new clump has.
    GeData holder;
    SetNodeVector(GetNodeLinkShader(groom[2], ClumpModifier::AmountMap, holder, &Doc()), COLORSHADER_COLOR,
                  Vector(0.5));
    // The choice of a strand channel is the modifier's, not the engine operator's; frizz passes its choice on only as
    // a switch.
    SetNodeInt32(groom[2], ClumpModifier::TwistChannel, 2);
    BaseObject* frizz = groom.hair->InsertChild(BaseObject::Alloc(PluginId::FrizzModifier), groom[2]);
    SetNodeInt32(frizz, FrizzModifier::AmountChannel, 2);
    BaseObject* off = groom.hair->InsertChild(BaseObject::Alloc(PluginId::CurlModifier), frizz);
    off->SetName("Off");
    off->SetDeformMode(false);
    groom.hair->InsertChild(BaseObject::Alloc(PluginId::CurvesFromStrandsModifier), off)->SetName("Curves");
    // Values and a ramp of the modifier's own, which no parameter of the engine's operator carries, and a ramp whose
    // knots are joined by straight lines, which a template holds as smooth ones.
    SetNodeInt32(groom[1], FromGuides::Seed, 5);
    SetNodeBool(groom[1], FromGuides::KeepSegmentLengths, true);
    const double xs[] = {0, 1}, ys[] = {0.5, 1};
    ASSERT_TRUE(SetNodeSplinePositions(groom[2], ClumpModifier::AmountRamp, 2, xs, ys, nullptr));
    BaseObject* curl = groom.hair->InsertChild(BaseObject::Alloc(PluginId::CurlModifier), frizz);
    const CustomSplineKnotInterpolation straight[] = {CustomSplineKnotInterpolation::Linear,
                                                      CustomSplineKnotInterpolation::Linear};
    ASSERT_TRUE(SetNodeSplinePositions(curl, CurlModifier::MagnitudeRamp, 2, xs, ys, straight));
    // Without edits, an edit guides modifier leaves nothing out, and says nothing.
    BaseObject* edit = groom.hair->InsertChild(BaseObject::Alloc(PluginId::EditGuidesModifier), curl);
    // A clump without clumps leaves the strands as they come; the groom's makes those that Create Clumps makes.
    groom.hair->InsertChild(BaseObject::Alloc(PluginId::ClumpModifier), edit)->SetName("Unmade");
    Evaluate();
    TakeConsole();

    EXPECT_THAT(Generate(OpenDialog(), "Small"), IsEmpty());
    EXPECT_THAT(TakeConsole(),
                UnorderedElementsAre("The groom Small does not keep the value Random Seed of Hair from Guides",
                                     "The groom Small does not keep the value Keep Segment Lengths of Hair from Guides",
                                     "The groom Small does not keep the map Amount Map of Clump",
                                     "The groom Small does not keep the ramp Amount Ramp of Clump",
                                     "The groom Small does not keep the channel choice Twist Channel of Clump",
                                     "The groom Small does not keep the channel choice Amount Channel of Frizz",
                                     "The groom Small does not keep the ramp Magnitude Ramp of Curl",
                                     "The groom Small does not keep that Unmade has no clumps yet: the groom makes "
                                     "those that Create Clumps makes",
                                     "The groom Small does not keep Off, which is switched off",
                                     "The groom Small does not keep Curves, which a groom cannot hold"));
}

// A groom keeps a keyed value at the frame where it is generated, and names each such value once: the value at that
// frame is what the picked groom grows with.
TEST_F(GroomSaving, AKeyedValueIsNamedAndKeptAtItsFrame) {
    constexpr int Fps = 30;
    const Groom groom = AddSmallGroom();
    ASSERT_TRUE(
        Host::SetAnimation(*groom[0], DescID(FromMesh::Length), {{BaseTime(0, Fps), 8.0}, {BaseTime(10, Fps), 12.0}}));
    ASSERT_TRUE(Host::SetAnimation(*groom[1], DescID(FromGuides::RenderCount),
                                   {{BaseTime(0, Fps), 2000}, {BaseTime(10, Fps), 1000}}));
    Doc().SetTime(BaseTime(5, Fps));
    Evaluate();
    TakeConsole();
    EXPECT_THAT(Generate(OpenDialog(), "Keyed"), IsEmpty());
    EXPECT_THAT(TakeConsole(), UnorderedElementsAre("The groom Keyed does not keep the keys of Length of Guides from "
                                                    "Mesh, but its value at this frame",
                                                    "The groom Keyed does not keep the keys of Render Count of Hair "
                                                    "from Guides, but its value at this frame"));
    EXPECT_THAT(ReadFile(folder_.File("Keyed.plgroom")),
                AllOf(HasSubstr(R"(length="10")"), HasSubstr(R"(renderCount="1500")")));

    // Without keys, nothing is named.
    Host::ResetAnimations();
    EXPECT_THAT(Generate(OpenDialog(), "Still"), IsEmpty());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A clump that has made no clumps yet is kept with all that decides how it makes them, so that the picked groom makes
// those that Create Clumps makes on the stack that it came from: at its own scale, and halved at half of it.
TEST_F(GroomSaving, AClumpWithoutClumpsMakesThoseThatCreateClumpsWouldMake) {
    using Quorvel::Plumara::Clumper;
    const struct {
        const char* name;
        int method;
        int count;
        int seed;
    } cases[] = {
        {"Forty", Clumper::AtRandom, 40, 3},
        {"One", Clumper::AtRandom, 1, 1},
        {"Guided", Clumper::FromGuides, 10, 1},
    };
    for (const auto& [name, method, count, seed] : cases) {
        SCOPED_TRACE(name);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        BaseObject* sphere = AddObject(Osphere);
        SetNodeFloat(sphere, PRIM_SPHERE_RAD, 30);
        const Groom groom = AddGroom(
            sphere, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::ClumpModifier});
        SetNodeInt32(groom[0], FromMesh::Count, 60);
        SetNodeFloat(groom[0], FromMesh::Length, 8);
        SetNodeInt32(groom[1], FromGuides::RenderCount, 2000);
        SetNodeInt32(groom[1], FromGuides::ViewCount, 2000);
        SetNodeInt32(groom[2], ClumpModifier::CreateMethod, method);
        SetNodeInt32(groom[2], ClumpModifier::RandomClumpCount, count);
        SetNodeInt32(groom[2], ClumpModifier::RandomSeed, seed);
        Evaluate();
        Doc().SetActiveObject(groom.hair);
        TakeConsole();
        EXPECT_THAT(Generate(OpenDialog(), name, {}, true), IsEmpty());
        EXPECT_THAT(TakeConsole(), ElementsAre(HasSubstr("has no clumps yet")));

        Press(groom[2], DescID(ClumpModifier::CreateClumpsButton));
        const std::vector<Vector3f> made = GetStrandPoints(groom.hair);
        const int clumpCount = static_cast<ClumpModifier*>(PlModifier::FromObject(groom[2]))->GetClumpCount();
        if (method == Clumper::AtRandom) {
            EXPECT_EQ(clumpCount, count);
        }
        Doc().SetActiveObject(nullptr);
        ASSERT_TRUE(CreateGroom(folder_.File(std::string(name) + ".plgroom"), &Doc(), {}, 1, 1));
        BaseObject* picked = Doc().GetActiveObject();
        EXPECT_TRUE(GetStrandPoints(picked) == made) << "the picked groom makes other clumps";
        EXPECT_EQ(static_cast<ClumpModifier*>(PlModifier::FromObject(picked->GetDownLast()))->GetClumpCount(),
                  clumpCount);

        BaseObject* half = AddObject(Osphere);
        SetNodeFloat(half, PRIM_SPHERE_RAD, 15);
        ASSERT_TRUE(CreateGroom(folder_.File(std::string(name) + ".plgroom"), &Doc(), {half}, 0.5, 1));
        std::vector<Vector3f> halved = made;
        for (Vector3f& point : halved) point *= 0.5f;
        EXPECT_TRUE(GetStrandPoints(Doc().GetActiveObject()) == halved) << "at half the scale the clumps differ";
    }
}

// A sphere keeps its segments, which decide the mesh that the hair grows on; a new sphere's are not written.
TEST_F(GroomSaving, ASphereComesBackWithItsSegments) {
    for (const int segments : {48, 64, 7}) {
        SCOPED_TRACE(segments);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        const Groom groom = AddSmallGroom();
        SetNodeInt32(groom.hair->GetNext(), PRIM_SPHERE_SUB, segments);
        const std::vector<Vector3f> made = GetStrandPoints(groom.hair);
        TakeConsole();
        const std::string name = "Round" + std::to_string(segments);
        EXPECT_THAT(Generate(OpenDialog(), String(name)), IsEmpty());
        EXPECT_THAT(TakeConsole(), IsEmpty());
        const std::string text = ReadFile(folder_.File(name + ".plgroom"));
        EXPECT_EQ(text.find("segments=\"" + std::to_string(segments) + "\"") != std::string::npos, segments != 48);
        EXPECT_EQ(text.find("segments") != std::string::npos, segments != 48);
        Doc().SetActiveObject(nullptr);
        ASSERT_TRUE(CreateGroom(folder_.File(name + ".plgroom"), &Doc(), {}, 1, 1));
        BaseObject* picked = Doc().GetActiveObject();
        EXPECT_EQ(GetNodeInt32(picked->GetNext(), PRIM_SPHERE_SUB), segments);
        EXPECT_TRUE(GetStrandPoints(picked) == made) << "the picked groom grows other strands";
    }
}

// Curves keep their points, and grow the same guides again: Bezier curves with their handles, and linear ones as
// Bezier curves whose handles lie a third of the way along each segment. Other kinds are named.
TEST_F(GroomSaving, CurvesGrowTheSameGuidesAgain) {
    struct Case {
        SPLINETYPE type;
        const char* name;
        std::vector<std::string> console;
        bool hasHandles = true;
    };
    const Case cases[] = {
        {SPLINETYPE::BEZIER, "Bezier", {}},
        // The host draws a Bezier spline without handles as if they lay a third of the way to each neighbour.
        {SPLINETYPE::BEZIER, "Handleless", {}, false},
        {SPLINETYPE::LINEAR, "Linear", {}},
        {SPLINETYPE::AKIMA,
         "Akima",
         {"The groom Akima does not keep the kind of the spline Spline, which grows again as a Bezier spline"}},
        {SPLINETYPE::BEZIER,
         "Closed",
         {"The groom Closed does not keep the closed segments of the spline Spline, which grow again open"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto* spline = AddObject(Ospline)->As<SplineObject>();
        // A spline that becomes a Bezier spline after it has its points has no handles until they are written.
        SetNodeInt32(spline, SPLINEOBJECT_TYPE, static_cast<int>(test.hasHandles ? test.type : SPLINETYPE::LINEAR));
        ASSERT_TRUE(spline->ResizeObject(5, 2));
        SetNodeInt32(spline, SPLINEOBJECT_TYPE, static_cast<int>(test.type));
        spline->GetSegmentW()[0] = Segment{3};
        spline->GetSegmentW()[1] = Segment{2, test.name == std::string("Closed")};
        for (int i = 0; i < 5; ++i) {
            spline->GetPointW()[i] = Vector(i % 3, 4 * i, 0.5 * i);
            if (test.hasHandles) spline->GetTangentW()[i] = {Vector(0, -1, 0.25 * i), Vector(0, 1, -0.25 * i)};
        }
        ASSERT_EQ(spline->GetTangentR().empty(), !test.hasHandles);
        spline->Message(MSG_UPDATE);
        const Groom groom = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier});
        InExcludeData list;
        list.InsertObject(spline, IN_EXCLUDE_ENABLED);
        groom[0]->SetParameter(DescID(GuidesFromCurvesModifier::Curves), GeData(InExcludeData::TypeId, list));
        Doc().SetActiveObject(groom.hair);
        const std::vector<Vector3f> made = GetGuidePoints(groom.hair);
        ASSERT_FALSE(made.empty());
        TakeConsole();

        EXPECT_THAT(Generate(OpenDialog(), test.name), IsEmpty());
        // The list of curves is what the base entry keeps.
        EXPECT_EQ(TakeConsole(), test.console);
        Doc().SetActiveObject(nullptr);
        ASSERT_TRUE(CreateGroom(folder_.File(std::string(test.name) + ".plgroom"), &Doc(), {}, 1, 1));
        if (test.console.empty()) {
            EXPECT_EQ(GetGuidePoints(Doc().GetActiveObject()), made);
        }
    }
}

// The grooms that ship, created through the picker and generated again, grow the same strands from the new file; and
// generating a groom created from that file gives the same file again.
/// One case a shipped groom, so that they run side by side.
class ShippedGroomSaving : public GroomSaving, public WithParamInterface<const char*> {};

TEST_P(ShippedGroomSaving, SurvivesTheWayRound) {
    const std::string name = GetParam();
    const std::filesystem::path path = SourcePath("res/grooms/" + name + ".plgroom");
    const auto createAndGenerate = [&](const Filename& from, const std::string& as) {
        Doc().SetActiveObject(nullptr);
        EXPECT_TRUE(CreateGroom(from, &Doc(), {}, 1, 1));
        BaseObject* hair = Doc().GetActiveObject();
        const std::vector<Vector3f> points = GetStrandPoints(hair);
        EXPECT_THAT(Generate(OpenDialog(), String(as)), IsEmpty());
        Doc().DoUndo();
        return points;
    };
    TakeConsole();
    const std::vector<Vector3f> shipped = createAndGenerate(Filename(path.string()), name + "1");
    // A shipped groom holds nothing that a template cannot.
    EXPECT_THAT(TakeConsole(), Not(Contains(HasSubstr("does not keep"))));
    ASSERT_FALSE(shipped.empty());
    const std::vector<Vector3f> generated = createAndGenerate(folder_.File(name + "1.plgroom"), name + "2");
    EXPECT_TRUE(generated == shipped);
    // The files differ only in the name.
    std::string first = ReadFile(folder_.File(name + "1.plgroom"));
    first.replace(first.find(name + "1"), name.size() + 1, name + "2");
    EXPECT_EQ(ReadFile(folder_.File(name + "2.plgroom")), first);
}

INSTANTIATE_TEST_SUITE_P(GroomSaving, ShippedGroomSaving, ValuesIn(ShippedGrooms),
                         [](const TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
