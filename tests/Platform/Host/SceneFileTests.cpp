/*
 * Writes the sample scene to a temporary folder, reads it back and checks what survives, what is
 * refused and what stays untouched. Each test works on the document and sheet that the base
 * fixture sets up, changes them, and goes through the document calls for saving, loading, opening
 * or merging. Damage is made by editing the saved bytes directly, once on the whole file and once
 * on the node stream without its file header. The evaluated reach of the sheet serves as proof
 * that links, children and parameters work again after a load.
 */
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/NativeFormat.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Nodes/NodeStorage.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Plugins/SceneSaverData.h"
#include "Platform/Host/Values/HyperFile.h"
#include "SampleStack.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {
namespace {

using testing::HasSubstr;

class HostSceneFiles : public SampleStack {
protected:
    /// Why the file does not load; empty when it does.
    std::string FindLoadError() const {
        String error;
        return LoadDocument(file, SCENEFILTER_ALL, &error) ? "" : error.Utf8();
    }

    // Declared before `file`, whose initialiser asks it for a path; members are initialised in the
    // order of their declaration.
    const TemporaryFolder folder;
    const std::string file = folder.File("Scene.c4d");
};

TEST_F(HostSceneFiles, ASceneComesBackWholeAndSavesToTheSameBytes) {
    PolygonObject& grid = AddGrid();
    grid.MakeTag(Ttexture)->SetParameter(1010, BaseLink(Doc().InsertMaterial(BaseMaterial::Alloc(Mmaterial))));
    grid.ChangeNBit(NBIT::OHIDE, NBITCONTROL::SET);
    sheet->SetParameter(Sheet::Source, BaseLink(&grid));
    sheet->SetRelPos({1, 2, 3});
    SheetData().serial = 12;
    Doc().SetTime(BaseTime(7, 30));
    Evaluate();
    ASSERT_TRUE(SaveDocument(&Doc(), file));

    BaseDocument* loaded = Host::OpenDocument(file);
    ASSERT_EQ(loaded, &Doc());
    EXPECT_EQ(loaded->GetDocumentPath() + loaded->GetDocumentName(), Filename(file));
    ASSERT_TRUE(SaveDocument(loaded, folder.File("Again.c4d")));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary files.
    EXPECT_TRUE(ReadFile(folder.File("Again.c4d")) == ReadFile(file));

    // `sheet` was set for the document before the load, so the loaded nodes are reached from
    // `loaded`.
    BaseObject& copy = *loaded->GetFirstObject();
    EXPECT_EQ(copy.GetNodeData<Sheet>()->serial, 12);
    // The import message must come last, after everything that reading the scene may send.
    EXPECT_EQ(copy.GetNodeData<Sheet>()->messages.back().first, MSG_MULTI_DOCUMENTIMPORTED);
    EXPECT_EQ(copy.GetParameter(Sheet::Map).GetLink(loaded), copy.GetFirstShader());
    EXPECT_TRUE(copy.GetNext()->GetNBit(NBIT::OHIDE));
    EXPECT_EQ(loaded->GetTime().GetFrame(loaded->GetFps()), 7);
    Evaluate();
    // The source link has to find the loaded grid: size 1 plus its 4 points is 5, doubled is 10,
    // shifted by 3 is 13.
    EXPECT_EQ(GetReach(copy), (1 + 4) * 2 + 3);

    const auto materials = LoadDocument(file, SCENEFILTER::MATERIALS);
    EXPECT_TRUE(materials->GetFirstMaterial() && !materials->GetFirstObject());
}

TEST_F(HostSceneFiles, ABadFileGivesAnErrorAndNoDocument) {
    EXPECT_THAT(FindLoadError(), HasSubstr("no such file"));
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    const std::string good = ReadFile(file);
    const auto changed = [&](std::size_t position) {
        // Flipping one bit guarantees that the byte differs from the good one, whatever it held.
        std::string bytes = good;
        bytes[position] ^= 2;
        return bytes;
    };
    // Each kind of damage has its own message: too few bytes is "cut short", while one byte too
    // many or a flipped bit in the middle is "damaged". The version is judged before the contents,
    // so a flip at byte 8 is reported as a version.
    const std::pair<std::string, const char*> cases[] = {
        {"", "format is unknown"}, {good.substr(0, 12), "cut short"}, {good.substr(0, good.size() - 1), "cut short"},
        {good + "x", "damaged"},   {changed(8), "unknown version 0"}, {changed(good.size() / 2), "damaged"}};
    for (const auto& [bytes, reason] : cases) {
        WriteFile(file, bytes);
        EXPECT_THAT(FindLoadError(), HasSubstr(reason));
    }
    // Sealed again, changed contents pass the header, as the tests that damage scenes need.
    for (std::string bytes : {good + "x", changed(good.size() / 2)}) {
        // Seals the bytes in place, so the loader gets past the header to the contents. The load
        // may then succeed or fail for another reason, but it may no longer blame the header's
        // checks.
        Host::NativeFormat::Seal({reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()});
        WriteFile(file, bytes);
        EXPECT_THAT(FindLoadError(), testing::Not(testing::AnyOf(HasSubstr("damaged"), HasSubstr("cut short"))));
    }
    // The good file goes back first, so that the emptied registry is the one reason left to fail.
    // The number in the message is `Sheet::Id`.
    WriteFile(file, good);
    Host::ResetRegistry();
    EXPECT_THAT(FindLoadError(), HasSubstr("missing plug-in 2000001"));
}

TEST_F(HostSceneFiles, DamageThatPassesTheChecksumIsStillSafe) {
    AddGrid();
    HyperFile written;
    ASSERT_TRUE(Host::NodeStorage(written).Write(Doc()));
    for (std::size_t position = 0; position < written.GetBytes().size(); ++position) {
        std::string bytes = written.GetBytes();
        // Odd positions lose or gain their lowest bit, even ones their highest, so both small and
        // large errors in counts and ids occur. Nothing is expected of the result; reading, and
        // evaluating whatever document comes out, just has to return.
        bytes[position] ^= position % 2 ? 1 : 0x80;
        HyperFile damaged(bytes);
        if (const auto doc = NodeCast<BaseDocument>(Host::NodeStorage(damaged).Read())) doc->ExecutePasses();
    }
}

TEST_F(HostSceneFiles, AFailedSaveLeavesTheEarlierFile) {
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    const std::string good = ReadFile(file);
    EXPECT_FALSE(SaveDocument(&Doc(), folder.File("missing/Scene.c4d")));
    // The first save gave the document its path, and a save that fails must not replace it.
    EXPECT_EQ(Doc().GetDocumentPath(), Filename(folder.Path()));

    SheetData().serial = -1;
    String error;
    EXPECT_FALSE(SaveDocument(&Doc(), file, &error));
    EXPECT_THAT(error.Utf8(), HasSubstr("\"Sheet\" cannot be written"));
    EXPECT_TRUE(ReadFile(file) == good);
    // A single entry shows that the failed write left no partial file beside the scene.
    EXPECT_EQ(BrowseFiles(folder.Path()).size(), 1u);
}

TEST_F(HostSceneFiles, MergingIsOneUndoStep) {
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    ASSERT_TRUE(MergeDocument(&Doc(), file));
    Evaluate();
    // Merged objects go in front of those already there, so the first object is the copy and the
    // fixture's sheet follows it.
    EXPECT_EQ(Doc().GetFirstObject()->GetNext(), sheet);
    EXPECT_EQ(GetReach(*Doc().GetFirstObject()), 5);
    Doc().DoUndo();
    EXPECT_EQ(Doc().GetFirstObject(), sheet);
}

TEST_F(HostSceneFiles, TheSuffixChoosesASaverWithItsOptions) {
    struct Saver : SceneSaverData {
        FILEERROR Save(BaseSceneSaver* node, const Filename& file, BaseDocument*, SCENEFILTER, String*) override {
            WriteFile(file.Utf8(), node->GetParameter(1).GetString().Utf8());
            return FILEERROR::NONE;
        }
    };
    RegisterSceneSaverPlugin(2000010, "Text", 0, std::make_unique<Saver>, "", "txt");
    // Options belong to the suffix and are set before saving; the saver then finds them on the
    // node that it is handed.
    Host::GetSaverOptions("txt")->SetParameter(1, "option");
    EXPECT_TRUE(SaveDocument(&Doc(), folder.File("out.TXT")));
    EXPECT_EQ(ReadFile(folder.File("out.TXT")), "option");
    // Exporting through a saver plug-in does not rename the document, unlike a save in the native
    // format.
    EXPECT_EQ(Doc().GetDocumentName(), Filename("Untitled"));
}

}  // namespace
}  // namespace Quorvel::Testing
