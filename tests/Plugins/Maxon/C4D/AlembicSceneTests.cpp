// Hair through the host's File menu: the Alembic scene saver and loader.

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Dialogs/ProgressDialog.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/SceneSaverData.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaver.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaverDialog.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

// The order matters: AddGroom gets the two ids like this, and the round trip fixture below finds
// the first directly under the hair object and the second as its next sibling.
constexpr int Source = PluginId::GuidesFromMeshModifier, Grower = PluginId::HairFromGuidesModifier;

// Runs the saver on a groom of test operators, at 24 fps with a document range of 0 to 20 and the
// current time on frame 7. Frame 7 is what the tests expect back after a save that finishes, is
// canceled or fails.
class AlembicSceneTest : public Testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // Comes before AddGroom because the code below treats the groom's modifiers as test
        // operators: it hooks the shape of groom_[1], and Touch writes its Height.
        Testing::TestOperator::Replace({Source, Grower, PluginId::BakedHairModifier});
        Doc().SetFps(24);
        Doc().SetMinTime(BaseTime(0, 24));
        Doc().SetMaxTime(BaseTime(20, 24));
        Doc().SetTime(BaseTime(7, 24));
        groom_ = Testing::AddGroom(Testing::AddQuadStrip(2), {Source, Grower});
        // Each compute of the hair notes where and with what counts the document was evaluated.
        Testing::TestOperator::Of(groom_[1]).shape = [this](Hair&) {
            computes_.push_back({Doc().GetTime().GetFrame(24), std::this_thread::get_id() != mainThread_,
                                 PlModifier::FromObject(groom_[1])->IsUsingRenderCount()});
        };
        // Nothing in the stack depends on time, so the artist's stand-in changes it whenever the export waits.
        Host::SetModalHandler([this](GeDialog&) { Touch(); });
        Testing::Evaluate();
        // Entries that the evaluation above left are dropped, so what a test finds here stems from
        // its own save.
        computes_.clear();
        // SaveDocument takes no options, so a test writes its choices to this object before it
        // saves.
        options_ = Host::GetSaverOptions("abc");
        ASSERT_NE(options_, nullptr);
        file_ = folder_.File("groom.abc");
    }

    // Writes a Height that differs from the last one, 0.001, then 0.002 and so on, so that the
    // modifier has a reason to compute again.
    void Touch() { groom_[1]->SetParameter(DescID(Testing::TestOperator::Height), 0.001 * ++touches_); }

    // The options keep start and end in order, so writing one can move the other. For 2 to 5 after
    // an end of 0, the start pushes the end to 2 and the last write sets it to 5. With last before
    // first, the end wins and pulls the start down. Frames outside 0 to 20 are clamped to the
    // document's range.
    void SetRange(int first, int last, int step = 1) {
        options_->SetParameter(DescID(AlembicSaver::StartTime), BaseTime(first, 24));
        options_->SetParameter(DescID(AlembicSaver::EndTime), BaseTime(last, 24));
        options_->SetParameter(DescID(AlembicSaver::FrameStep), step);
    }

    /// The frames that the archive holds samples for.
    std::vector<int> ReadFrames() const {
        Quorvel::Plumara::HairAnimationCache cache;
        // Widens byte by byte, which holds for ASCII paths.
        const std::wstring path(file_.begin(), file_.end());
        cache.SetParameterValue(Quorvel::Plumara::HairAnimationCache::FilePath, path.c_str());
        std::vector<int> frames;
        // An archive that does not load reads as no frames, so a test that expects frames also
        // proves that the file exists and loads.
        if (!cache.Load(0)) return frames;
        // Sample times are float seconds. Frame 5 is about 0.208333, and 24 times that can land
        // just beside 5, so it is rounded rather than truncated. The 24 has to match the fps of
        // SetUp.
        for (const float time : cache.GetAllSampleTimes()) frames.push_back(int(std::lround(time * 24)));
        return frames;
    }

    struct Compute {
        int frame;
        // True on any thread other than the one that made the fixture.
        bool isOnWorker;
        bool usesRenderCount;
    };

    // Taken at construction, which gtest does on the same thread that runs SetUp and the test
    // body.
    const std::thread::id mainThread_ = std::this_thread::get_id();
    Testing::Groom groom_;
    std::vector<Compute> computes_;
    BaseList2D* options_ = nullptr;
    std::string file_;
    int touches_ = 0;
};

// The hook in SetUp supplies the evidence: the modal handler touches the modifier while the export
// waits, so an exported frame leaves a compute with its frame, thread and count setting.
TEST_F(AlembicSceneTest, SavingStepsTheDocumentFrameByFrameOnTheWorkerWithRenderCountsAndRestoresIt) {
    SetRange(2, 5);
    String error;
    ASSERT_TRUE(SaveDocument(&Doc(), file_, &error)) << error;

    EXPECT_THAT(ReadFrames(), ElementsAre(2, 3, 4, 5));
    EXPECT_TRUE(Quorvel::Plumara::AlembicLoader::IsPlumaraAlembicFile(std::wstring(file_.begin(), file_.end())));
    ASSERT_FALSE(computes_.empty());
    std::vector<int> frames;
    for (const Compute& compute : computes_) {
        // Computes on the test's own thread say nothing about how the export steps, so they are
        // passed over.
        if (!compute.isOnWorker) continue;
        frames.push_back(compute.frame);
        EXPECT_TRUE(compute.usesRenderCount) << compute.frame;
    }
    // Fixes order and number at once: a second worker compute of frame 2 would give 2, 2, 3 and
    // fail.
    EXPECT_THAT(frames, ElementsAre(2, 3, 4, 5));
    EXPECT_EQ(Doc().GetTime(), BaseTime(7, 24));
    EXPECT_FALSE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount());
    EXPECT_EQ(Host::GetStatusText(), "Alembic export finished.");
}

TEST_F(AlembicSceneTest, TheTransformIsMirroredAlongZOnTheRightAndOnlyWithTheGlobalTransform) {
    // Removes the handler that touches the modifier. Otherwise Height would change between the
    // writes below, and they would differ by more than the two switches.
    Host::SetModalHandler({});
    // The hair object keeps to its mesh.
    for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext())
        if (object != groom_.hair) object->SetMg(Matrix(Vector(10, 20, 30), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // The hair object takes over the matrix of its mesh during evaluation, so the check of its
    // offset has to come after this.
    Testing::Evaluate();
    ASSERT_EQ(groom_.hair->GetMg().off, Vector(10, 20, 30));
    // One frame gives one sample, so reading sample 0 below covers the whole export.
    SetRange(0, 0);
    // The points as written, for a setting of the two switches.
    const auto write = [&](bool mirror, bool global) {
        options_->SetParameter(DescID(AlembicSaver::FlipZ), mirror);
        options_->SetParameter(DescID(AlembicSaver::UseNodeTransform), global);
        EXPECT_TRUE(SaveDocument(&Doc(), file_));
        const std::string listing = Testing::ListArchive(file_);
        // The search for the sample starts at the entry of P, because other properties may list a
        // sample 0 of their own.
        const std::size_t points = listing.find("array \"P\"");
        // The values follow the separator, whose three characters are skipped. Extraction then
        // ends at the first text that is not a number, so the rest of the listing does no harm.
        std::istringstream line(listing.substr(listing.find(" : ", listing.find("sample 0", points)) + 3));
        std::vector<float> values;
        for (float value = 0; line >> value;) values.push_back(value);
        return values;
    };
    const std::vector<float> plain = write(false, true), mirrored = write(true, true);
    // 54 floats are 18 points of x, y and z.
    ASSERT_EQ(plain.size(), 54u);
    ASSERT_EQ(mirrored.size(), 54u);
    // X and y stay as they are, while z is reflected about the offset of 30: a point written at
    // 30.5 without the mirror has to appear at 29.5 with it.
    for (int point = 0; point < 18; ++point) {
        EXPECT_FLOAT_EQ(mirrored[3 * point], plain[3 * point]);
        EXPECT_FLOAT_EQ(mirrored[3 * point + 1], plain[3 * point + 1]);
        // Mirrored before the translation, which stays.
        EXPECT_FLOAT_EQ(mirrored[3 * point + 2] - 30, -(plain[3 * point + 2] - 30)) << point;
    }
    // Hair lying flat at z = 30 would pass the loop even if no mirror took place; this rules that
    // out.
    EXPECT_NE(mirrored, plain);
    EXPECT_EQ(write(true, false), write(false, false)) << "Without the global transform the mirror goes too";
    // Without the global transform the x offset of 10 is absent, so adding it gives the first x of
    // the plain write.
    EXPECT_FLOAT_EQ(write(true, false)[0] + 10, plain[0]);
}

TEST_F(AlembicSceneTest, TheStepThinsTheFramesFromTheStartAndAnEndBeforeTheStartGivesTheStartAlone) {
    const auto frames = [](int first, int last, int step) {
        std::vector<int> result;
        // The times come back in seconds and are turned into frames again to keep the expected
        // lists readable.
        for (const double seconds : AlembicSaver::GetExportTimes(BaseTime(first, 24), BaseTime(last, 24), step, 24))
            result.push_back(int(std::lround(seconds * 24)));
        return result;
    };
    // From 1 in steps of 3 the next frame after 7 would be 10, which is past the end of 8. The end
    // itself is exported just when a step lands on it.
    EXPECT_THAT(frames(1, 8, 3), ElementsAre(1, 4, 7));
    EXPECT_THAT(frames(10, 5, 1), ElementsAre(10));
    EXPECT_THAT(frames(4, 4, 2), ElementsAre(4));
    // A step of 0 counts as 1, so the list still advances.
    EXPECT_THAT(frames(0, 2, 0), ElementsAre(0, 1, 2));
    // Frames come from the exact time: 1/3 s at 30 fps is frame 10, though 10 / 30 * 30 in doubles is not 10.
    EXPECT_EQ(AlembicSaver::GetExportTimes(BaseTime(1, 3), BaseTime(1, 3), 1, 30), std::vector<double>{10.0 / 30});

    SetRange(1, 8, 3);
    ASSERT_TRUE(SaveDocument(&Doc(), file_));
    EXPECT_THAT(ReadFrames(), ElementsAre(1, 4, 7));
}

TEST_F(AlembicSceneTest, CancellingStopsTheExportAndRestoresTheDocument) {
    SetRange(0, 20);
    int rounds = 0;
    // This handler replaces the one from SetUp, so it has to touch the modifier itself. The third
    // round clicks Cancel, long before the 21 frames of 0 to 20 can be through.
    Host::SetModalHandler([&](GeDialog& dialog) {
        Touch();
        if (++rounds == 3) Host::Click(dialog, IDC_CANCEL);
    });
    // Canceling is not an error: the save still reports success, and the status text tells the two
    // apart.
    ASSERT_TRUE(SaveDocument(&Doc(), file_));
    EXPECT_EQ(Host::GetStatusText(), "Alembic export canceled.");
    EXPECT_EQ(Doc().GetTime(), BaseTime(7, 24));
    EXPECT_FALSE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount());
    // How many frames got written before the cancel is left open; an archive that holds none would
    // pass as well.
    EXPECT_LT(ReadFrames().size(), 21u);
}

// A name read from a damaged scene may be any bytes; an archive names its objects in text.
TEST_F(AlembicSceneTest, AHairObjectWhoseNameIsNotTextIsNamedAndNothingIsWritten) {
    // The byte DE opens a two-byte UTF-8 sequence, but the letter o cannot continue one, so the
    // name is not valid UTF-8. The escape ends before that letter because o is no hex digit.
    groom_.hair->SetName(String(std::string("\xDEolor")));
    String error;
    EXPECT_FALSE(SaveDocument(&Doc(), file_, &error));
    EXPECT_THAT(error.Utf8(), EndsWith("groom.abc: the name \"\\xDEolor\" of a hair object is not text"));
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(AlembicSceneTest, AnUnwritableFileIsAFileErrorAndLeavesTheSceneUsable) {
    SetRange(0, 2);
    // Clears the text of any earlier export, so the later check of the status speaks for the saves
    // of this test.
    StatusSetText("");
    String error;
    const Testing::LogCapture log;
    const Filename missing = folder_.File("missing/groom.abc");
    EXPECT_FALSE(SaveDocument(&Doc(), missing, &error));
    // Why is said once, by the caller that takes it.
    EXPECT_EQ(error.Utf8(), "Cannot save " + missing.Utf8() + ": No file can be created in " + folder_.File("missing") +
                                ": no such folder");
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    const auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Plumara Alembic export failed.");
    // Where no caller takes it, the log says it with the file.
    BaseList2D* saver = Host::GetSaverOptions("abc");
    ASSERT_NE(saver, nullptr);
    // Calls the saver directly with null in place of an error string. The capture has been running
    // since before the first save, so the single entry expected next also shows that the first
    // save logged nothing.
    EXPECT_EQ(saver->GetNodeData<SceneSaverData>()->Save(saver, missing, &Doc(), SCENEFILTER_ALL, nullptr),
              FILEERROR::WRITE);
    EXPECT_THAT(log.Errors(),
                ElementsAre("The Alembic export to " + missing.Utf8() + " failed: No file can be created in " +
                            folder_.File("missing") + ": no such folder"));
    Host::TakePrompts();
    EXPECT_NE(Host::GetStatusText(), "Alembic export finished.");
    EXPECT_EQ(Doc().GetTime(), BaseTime(7, 24));
    EXPECT_FALSE(PlModifier::FromObject(groom_[1])->IsUsingRenderCount());

    // The options still hold 0 to 2, and the path now lies in a folder that exists.
    ASSERT_TRUE(SaveDocument(&Doc(), file_)) << "The next save works";
    EXPECT_THAT(ReadFrames(), ElementsAre(0, 1, 2));
}

TEST_F(AlembicSceneTest, AnExceptionOnTheWorkerIsAFailureThatStaysOffTheHostsThread) {
    Quorvel::Plumara::AlembicExporter exporter;
    exporter.filePath = std::wstring(file_.begin(), file_.end());
    // Throws for the first time asked for. An exception that leaves a thread's function ends the
    // process, so it has to be caught on the worker and kept as the dialog's failure text.
    exporter.evaluator = [](void*, double, float, bool&) -> Quorvel::Plumara::AlembicExporter::AlembicNodeState {
        throw std::runtime_error("no frame");
    };
    const Testing::LogCapture log;
    // The dialog is driven without a save around it. The null userData is fine here because this
    // evaluator ignores its arguments; the single time 0.0 makes one frame.
    GuardedDialog<AlembicSaverDialog> dialog(exporter, {{.userData = nullptr, .name = L"Fur"}}, {0.0});
    EXPECT_NO_THROW(dialog.OpenModal());
    EXPECT_TRUE(dialog.HasFailed());
    // Why is given to the save, which hands it to its caller; the log does not say it first.
    EXPECT_EQ(dialog.GetFailure(), "no frame");
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    const auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Plumara Alembic export failed.");
}

TEST_F(AlembicSceneTest, WithoutHairItSaysWhereItLookedAndWritesNothing) {
    // Drops prompts from the setup, so that the two counted at the end belong to this test.
    Host::TakePrompts();
    groom_.hair->Delete();
    String error;
    EXPECT_FALSE(SaveDocument(&Doc(), file_, &error)) << "No file is no save";
    EXPECT_THAT(error.Utf8(), HasSubstr("Document does not contain Plumara Hair."));
    BaseObject* mesh = Doc().GetFirstObject();
    ASSERT_NE(mesh, nullptr);
    // With an active object the search covers the selection instead of the whole document, which
    // the second message shows.
    Doc().SetActiveObject(mesh);
    EXPECT_FALSE(SaveDocument(&Doc(), file_, &error));
    EXPECT_THAT(error.Utf8(), HasSubstr("Selected object(s) do not contain Plumara Hair."));
    const auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].text, "Document does not contain Plumara Hair.");
    EXPECT_EQ(prompts[1].text, "Selected object(s) do not contain Plumara Hair.");
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(AlembicSceneTest, TheOptionsKeepToTheDocumentsRangeAndTakeTheRenderSettings) {
    // Refers to the live container, so each check sees what the previous SetParameter stored after
    // any correction.
    const BaseContainer& values = *options_->GetDataInstance();
    // The document range is 0 to 20, so an end of 30 is stored as 20 and, below, a start of -3 as
    // 0.
    options_->SetParameter(DescID(AlembicSaver::EndTime), BaseTime(30, 24));
    EXPECT_EQ(values.GetTime(AlembicSaver::EndTime), BaseTime(20, 24));
    options_->SetParameter(DescID(AlembicSaver::StartTime), BaseTime(-3, 24));
    EXPECT_EQ(values.GetTime(AlembicSaver::StartTime), BaseTime(0, 24));
    options_->SetParameter(DescID(AlembicSaver::EndTime), BaseTime(5, 24));
    options_->SetParameter(DescID(AlembicSaver::StartTime), BaseTime(9, 24));
    EXPECT_EQ(values.GetTime(AlembicSaver::EndTime), BaseTime(9, 24)) << "A later start moves the end";
    options_->SetParameter(DescID(AlembicSaver::EndTime), BaseTime(4, 24));
    EXPECT_EQ(values.GetTime(AlembicSaver::StartTime), BaseTime(4, 24)) << "An earlier end moves the start";
    // A step has a lower bound of 1.
    options_->SetParameter(DescID(AlembicSaver::FrameStep), -4);
    EXPECT_EQ(values.GetInt32(AlembicSaver::FrameStep), 1);

    BaseContainer& render = *Doc().GetActiveRenderData()->GetDataInstance();
    render.SetTime(RDATA_FRAMEFROM, BaseTime(3, 24));
    render.SetTime(RDATA_FRAMETO, BaseTime(6, 24));
    render.SetInt32(RDATA_FRAMESTEP, 2);
    // This message copies the render settings into the options, so it has to come after the three
    // values above are set.
    options_->Message(MSG_DESCRIPTION_IMPEXPORT_INIT);
    EXPECT_EQ(values.GetTime(AlembicSaver::StartTime), BaseTime(3, 24));
    EXPECT_EQ(values.GetTime(AlembicSaver::EndTime), BaseTime(6, 24));
    EXPECT_EQ(values.GetInt32(AlembicSaver::FrameStep), 2);
}

TEST_F(AlembicSceneTest, OpeningAnArchiveOfOursMakesAHairObjectThatReplaysIt) {
    SetRange(0, 1);
    ASSERT_TRUE(SaveDocument(&Doc(), file_));
    String error;
    const std::unique_ptr<BaseDocument> opened = LoadDocument(file_, SCENEFILTER_ALL, &error);
    ASSERT_NE(opened, nullptr) << error;
    BaseObject* hair = opened->GetFirstObject();
    ASSERT_NE(hair, nullptr);
    EXPECT_EQ(hair->GetType(), PluginId::HairObject);
    EXPECT_EQ(hair->GetName(), "groom.abc");
    BaseObject* baked = hair->GetDown();
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    EXPECT_EQ(baked->GetNext(), nullptr);
    // Parameter 2002 of the baked modifier holds the path of the archive that was opened.
    EXPECT_EQ(baked->GetDataInstance()->GetFilename(2002).GetString(), String(file_.c_str()));
    EXPECT_EQ(opened->GetActiveObject(), baked);
    EXPECT_TRUE(hair->GetNBit(NBIT::OM1_FOLD));

    // The extension is right but the content is not, so the loader has to refuse it by what it
    // reads.
    Testing::WriteFile(folder_.File("other.abc"), "not an archive");
    EXPECT_EQ(LoadDocument(folder_.File("other.abc")), nullptr);
}

// Saving with the saver's options and reading the archive back, as an artist does.
class AlembicRoundTripTest : public Testing::PluginTest {
protected:
    using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;

    // No operators are replaced here, unlike in the fixture above, so the strands come from the
    // actual modifiers: 12 guides and 80 strands for a render.
    void SetUp() override {
        PluginTest::SetUp();
        PolygonObject* mesh = Testing::AddQuadStrip(2);
        hair_ = Testing::AddGroom(mesh, {Source, Grower}).hair;
        hair_->GetDown()->SetParameter(GuidesFromMeshModifier::Count, 12);
        hair_->GetDown()->GetNext()->SetParameter(HairFromGuidesModifier::RenderCount, 80);
        // Turned about X and Y and moved along Z, which a mirror in Z does not commute with; the hair object keeps to
        // its mesh.
        const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Geometry::Vector3f(0, 1, 0), -0.4f) *
                                        Geometry::GetRotationAroundAxis(Geometry::Vector3f(1, 0, 0), 0.6f);
        mesh->SetMg(GetHostValue(Geometry::Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2),
                                                                Geometry::Vector3f(0, 0, 100))));
        Testing::Evaluate();
        ASSERT_EQ(hair_->GetMg().off, Vector(0, 0, 100));
        options_ = Host::GetSaverOptions("abc");
        ASSERT_NE(options_, nullptr);
        // Start and end at frame 0 leave one sample to compare with the render.
        options_->SetParameter(DescID(AlembicSaver::StartTime), BaseTime(0, 24));
        options_->SetParameter(DescID(AlembicSaver::EndTime), BaseTime(0, 24));
    }

    /// The strands that a render has, where they stand in the scene or in their object.
    StrandsById GetRenderStrands(bool inScene) {
        StrandsById strands;
        // The clone has objects of its own, so its hair is looked up by type; hair_ belongs to the
        // document being cloned. The strands are copied out before the callback ends.
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* hair = FindFirstObjectByType(&clone, PluginId::HairObject);
            strands = Place(Testing::GetStrandsById(Testing::GetPublishedHair(hair)), *hair, inScene);
            return true;
        }));
        return strands;
    }

    /// The strands of the hair object that opening the archive makes, where they stand in the scene.
    StrandsById Open() {
        // Kept before the active document changes, so that it can be made active again at the end.
        BaseDocument& saved = Doc();
        BaseDocument* opened = InsertBaseDocument(LoadDocument(file_));
        EXPECT_NE(opened, nullptr);
        // A function that returns a value cannot use ASSERT, so it returns no strands, which
        // ExpectSame then reports as a failure.
        if (!opened) return {};
        SetActiveDocument(opened);
        Testing::Evaluate();
        BaseObject* hair = opened->GetFirstObject();
        StrandsById strands = Place(Testing::GetStrandsById(Testing::GetPublishedHair(hair)), *hair, true);
        SetActiveDocument(&saved);
        return strands;
    }

    // Takes the strands by value and changes that copy. With inScene the object's matrix is
    // applied, so its origin lands at z = 100 here; otherwise the points stay in object space.
    static StrandsById Place(StrandsById strands, const BaseObject& object, bool inScene) {
        const Geometry::Xform3f placement = GetCommonValue(object.GetMg());
        for (auto& [id, points] : strands)
            for (Geometry::Vector3f& point : points) point = inScene ? placement * point : point;
        return strands;
    }

    /// Fails where a strand of `read` is not the strand of that id in `saved`.
    static void ExpectSame(const StrandsById& read, const StrandsById& saved) {
        // Without this an empty result would pass, since the loop below would have nothing to
        // check.
        ASSERT_FALSE(read.empty());
        int misplaced = 0;
        // Goes from read to saved, so a strand missing from `read` is not noticed here; the caller
        // compares the counts where it needs that.
        for (const auto& [id, points] : read) {
            ASSERT_TRUE(saved.contains(id)) << id;
            ASSERT_EQ(points.size(), saved.at(id).size());
            for (std::size_t point = 0; point < points.size(); ++point) {
                // At coordinates around 100 neighbouring floats are about 0.0000076 apart, so the
                // tolerance allows some 13 such steps of rounding through write and read.
                if (Distance(points[point], saved.at(id)[point]) > 1e-4f) {
                    ++misplaced;
                    // A strand counts once, however many of its points are off.
                    break;
                }
            }
        }
        EXPECT_EQ(misplaced, 0) << "strands of " << read.size();
    }

    BaseObject* hair_ = nullptr;
    BaseList2D* options_ = nullptr;
    // The cases share one path, so each save replaces the archive of the case before.
    std::string file_ = folder_.File("placed.abc");
};

// Opening the archive, loading it in Baked Hair and reading it as hair give the strands where they stood: in the
// scene, or in their object without the global transform, whatever the mirror, the up axis and the back end.
TEST_F(AlembicRoundTripTest, OurArchivesReadBackAsTheHairWasSaved) {
    const struct {
        const char* name;
        bool mirror, global;
        // The axes count from 0 for X to 2 for Z, and format 1 is HDF5, as the case names below
        // show.
        int upAxis, format;
    } cases[] = {
        {"defaults", true, true, 1, 0},
        {"without the mirror", false, true, 1, 0},
        {"without the global transform", true, false, 1, 0},
        {"up Z", true, true, 2, 0},
        {"up X, without the mirror", false, true, 0, 0},
        {"HDF5", true, true, 2, 1},
    };
    for (const auto& [name, mirror, global, upAxis, format] : cases) {
        SCOPED_TRACE(name);
        options_->SetParameter(DescID(AlembicSaver::FlipZ), mirror);
        options_->SetParameter(DescID(AlembicSaver::UseNodeTransform), global);
        options_->SetParameter(DescID(AlembicSaver::UpAxis), upAxis);
        options_->SetParameter(DescID(AlembicSaver::Format), format);
        String error;
        ASSERT_TRUE(SaveDocument(&Doc(), file_, &error)) << error;
        // Without the global transform the archive leaves out the mesh's placement, so the strands
        // to compare with are taken in object space.
        const StrandsById saved = GetRenderStrands(global);
        ASSERT_GT(saved.size(), 40u);
        // Open applies the matrix of the object that loading made. For the case without the global
        // transform that must leave the strands at their object space positions.
        ExpectSame(Open(), saved);
        // The last argument of LoadFromFile must make no difference for these archives, so both
        // values have to give the same strands.
        for (const bool assumed : {true, false}) {
            const auto read = std::make_shared<Hair>();
            ASSERT_TRUE(read->LoadFromFile(std::wstring(file_.begin(), file_.end()).c_str(), {}, assumed));
            const StrandsById strands = Testing::GetStrandsById(read);
            // Together with ExpectSame, which finds each id that was read among the saved ones,
            // equal counts mean that no strand is missing.
            EXPECT_EQ(strands.size(), saved.size());
            ExpectSame(strands, saved);
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
