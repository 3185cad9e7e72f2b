// The animation cache: recording over the document's frames, playing back, and its progress dialog.

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/Schema.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::HairAnimationCache;
using Testing::Edit;
using Testing::Press;
using Testing::StrandPoints;

class AnimationModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        Doc().SetFps(24);
        SetRange(0, 4);
        MakeGroom(PluginId::AnimationModifier);
        // The source's strands lean further along x at each frame, so that every sample differs.
        Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Fill(hair, Strands(CurrentFrame())); };
        path_ = folder_.Path() + "/cache.abc";
    }

    static int CurrentFrame() { return Doc().GetTime().GetFrame(Doc().GetFps()); }
    static void SetFrame(int frame) { Doc().SetTime(BaseTime(frame, Doc().GetFps())); }
    static void SetRange(int first, int last) {
        Doc().SetMinTime(BaseTime(first, Doc().GetFps()));
        Doc().SetMaxTime(BaseTime(last, Doc().GetFps()));
    }

    static Testing::TestHair Strands(int frame) {
        StrandPoints strands = Testing::GetAllStrands(MakeStrands());
        for (auto& strand : strands)
            for (std::size_t point = 1; point < strand.size(); ++point) strand[point].x() += 0.5f * float(frame);
        return Testing::TestHair::FromStrands(strands);
    }

    AnimationModifier& Modifier() const { return *modifier_->GetNodeData<AnimationModifier>(); }

    /// Presses a button without running the main loop, so that a test can run a recording round by round.
    void Click(int button) {
        String error;
        EXPECT_TRUE(Host::PressButton(*modifier_, DescID(button), &error)) << error;
    }
    void Clear() { Modifier().ClearRecordedData(modifier_, &Doc()); }

    void SetFile(const std::string& path) { Edit(modifier_, AnimationModifier::FilePath, Filename(path.c_str())); }

    /// Runs the main loop for a round at a time, calling `onRound` before each, until the recording ends. Each round
    /// has the source make its strands afresh, and so evaluates the modifier, at whatever frame the document is.
    void RunRecording(const std::function<void()>& onRound = {}) {
        for (int round = 0; Modifier().IsRecording() && round < 1000; ++round) {
            if (onRound) onRound();
            groom_[0]->SetParameter(DescID(Testing::TestOperator::Height), 0.001 * round);
            Host::PumpEventsOnce();
        }
        EXPECT_FALSE(Modifier().IsRecording());
        Testing::Evaluate();
    }

    /// The frames of the samples in the file.
    std::vector<int> GetFileFrames() const {
        HairAnimationCache cache;
        const std::wstring path(path_.begin(), path_.end());
        cache.SetParameterValue(HairAnimationCache::FilePath, path.c_str());
        std::vector<int> frames;
        if (!cache.Load(0)) return frames;
        for (const float time : cache.GetAllSampleTimes()) frames.push_back(int(std::lround(time * 24)));
        return frames;
    }

    std::string path_;
};

TEST_F(AnimationModifierTest, RecordsEveryFrameOfTheRangeOnceAndReturnsToTheFrameItStartedAt) {
    SetFile(path_);
    SetFrame(2);
    Testing::Evaluate();
    Click(AnimationModifier::RecordButton);
    ASSERT_TRUE(Modifier().IsRecording());
    ASSERT_NE(AnimationProgressDialogCommand::GetDialogInstance(), nullptr);

    // Evaluations between the frames, as other edits cause them, neither record nor skip a frame.
    RunRecording([] { EventAdd(); });

    EXPECT_EQ(GetFileFrames(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(CurrentFrame(), 2);
    EXPECT_EQ(AnimationProgressDialogCommand::GetDialogInstance(), nullptr) << "A finished recording closes the dialog";
    EXPECT_TRUE(Host::TakePrompts().empty());
    const BaseContainer& values = *modifier_->GetDataInstance();
    EXPECT_TRUE(values.GetBool(AnimationModifier::HasSamples));
    EXPECT_EQ(values.GetTime(AnimationModifier::FirstSampleTime), BaseTime(0, 24));
    EXPECT_EQ(values.GetTime(AnimationModifier::LastSampleTime), BaseTime(4, 24));

    // Played back, each frame shows what was recorded there, whatever the input is now.
    Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Fill(hair, Strands(0)); };
    for (const int frame : {3, 1, 4}) {
        SetFrame(frame);
        Testing::Evaluate();
        EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(Strands(frame))) << frame;
    }

    // A reopened scene keeps only the name, and plays the file.
    ASSERT_NO_FATAL_FAILURE(SaveAndReload("cache.c4d"));
    groom_.hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    ASSERT_NE(groom_.hair, nullptr);
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDown()->GetNext()};
    modifier_ = groom_[1];
    ASSERT_EQ(modifier_->GetType(), PluginId::AnimationModifier);
    Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) { Fill(hair, Strands(0)); };
    EXPECT_FALSE(Modifier().HasRecordedData());
    SetFrame(3);
    Testing::Evaluate();
    EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(Strands(3)));
}

// The strands recorded from a share of a larger whole keep the whole's length in the file: the stack after the cache
// measures them against it at every frame, in either mode and after the scene is reopened, whatever length the hair
// that it plays over has. It took that hair's length before.
TEST_F(AnimationModifierTest, PlaysTheLengthThatTheRecordedStrandsWereMeasuredAgainst) {
    Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) {
        Fill(hair, Strands(CurrentFrame()));
        hair.SetReferenceLength(30);
    };
    // A new shape reaches the stack once the source computes again.
    const auto reshape = [&](double height) {
        groom_[0]->SetParameter(DescID(Testing::TestOperator::Height), height);
        Testing::Evaluate();
    };
    reshape(0.5);
    SetFile(path_);
    Click(AnimationModifier::RecordButton);
    RunRecording();
    const auto expectPlayed = [&](const char* when) {
        Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) {
            Fill(hair, Strands(0));
            hair.SetReferenceLength(7);
        };
        reshape(0.7);
        for (const bool overwrites : {false, true}) {
            Edit(modifier_, AnimationModifier::OverwriteInput, overwrites);
            for (const int frame : {3, 1}) {
                SetFrame(frame);
                Testing::Evaluate();
                EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(Strands(frame))) << when << " " << frame;
                EXPECT_EQ(GetOutput()->GetLengthOfLongestInWhole(), 30)
                    << when << ", overwrites " << overwrites << ", frame " << frame;
            }
        }
    };
    expectPlayed("recorded");
    ASSERT_NO_FATAL_FAILURE(SaveAndReload("length.c4d"));
    groom_.hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    ASSERT_NE(groom_.hair, nullptr);
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDown()->GetNext()};
    modifier_ = groom_[1];
    ASSERT_FALSE(Modifier().HasRecordedData());
    expectPlayed("reopened");
}

// The cache records the widths that the strands had, saves them and plays them: replacing an input without widths,
// the strands keep those recorded, live and after the scene is reopened (they were dropped, and the strands played
// had none). Moving its input at amount 0, it leaves the input as it came, to the bit.
TEST_F(AnimationModifierTest, PlaysTheRecordedWidthsAndLeavesTheInputAtAmountZero) {
    const auto withWidths = [](Hair& hair) {
        Fill(hair, Strands(CurrentFrame()));
        hair.SetUseWidths(true);
        std::ranges::fill(hair.WriteWidths(), 0.25f);
        hair.SetReferenceLength(30);
    };
    Testing::TestOperator::Of(groom_[0]).shape = withWidths;
    SetFile(path_);
    Click(AnimationModifier::RecordButton);
    RunRecording();
    const auto expectPlayed = [&](const char* when) {
        SCOPED_TRACE(when);
        Testing::TestOperator::Of(groom_[0]).shape = [](Hair& hair) {
            Fill(hair, Strands(0));
            hair.SetReferenceLength(7);
        };
        groom_[0]->SetParameter(DescID(Testing::TestOperator::Height), 0.3);
        SetFrame(3);
        Testing::Evaluate();
        Edit(modifier_, AnimationModifier::OverwriteInput, true);
        Testing::Evaluate();
        ASSERT_TRUE(GetOutput()->HasWidths()) << when;
        EXPECT_THAT(Testing::ToVector(GetOutput()->ReadWidths()), testing::Each(0.25f)) << when;

        Edit(modifier_, AnimationModifier::OverwriteInput, false);
        Edit(modifier_, AnimationModifier::ApplyAmount, 0.0);
        Testing::Evaluate();
        Testing::TestHair input = Strands(0);
        input.SetReferenceLength(7);
        EXPECT_THAT(Testing::GetDifferences(*GetOutput(), input), testing::IsEmpty()) << when;
        Edit(modifier_, AnimationModifier::ApplyAmount, 1.0);
    };
    expectPlayed("recorded");
    ASSERT_NO_FATAL_FAILURE(SaveAndReload("widths.c4d"));
    groom_.hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    ASSERT_NE(groom_.hair, nullptr);
    groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDown()->GetNext()};
    modifier_ = groom_[1];
    ASSERT_FALSE(Modifier().HasRecordedData());
    expectPlayed("reopened");
}

TEST_F(AnimationModifierTest, AnotherFileIsPlayedByItsOwnStrandsAndNotByTheMappingMadeForTheLast) {
    SetRange(0, 1);
    // The same strands, listed the other way round in the second file.
    const auto feed = [this](bool reversed) {
        Testing::TestOperator::Of(groom_[0]).shape = [reversed](Hair& hair) {
            StrandPoints strands = Testing::GetAllStrands(Strands(CurrentFrame()));
            std::vector<Quorvel::Plumara::StrandId> ids(strands.size());
            std::iota(ids.begin(), ids.end(), 1);
            if (reversed) {
                std::ranges::reverse(strands);
                std::ranges::reverse(ids);
            }
            Fill(hair, Testing::TestHair::FromStrands(strands).WithIds(ids));
        };
        groom_[0]->SetParameter(DescID(Testing::TestOperator::Height), reversed ? 0.5 : 0.25);
    };
    const std::string reversedPath = folder_.Path() + "/reversed.abc";
    for (const bool reversed : {false, true}) {
        feed(reversed);
        SetFile(reversed ? reversedPath : path_);
        Click(AnimationModifier::RecordButton);
        RunRecording();
    }

    feed(false);
    for (const std::string& path : {path_, reversedPath}) {
        SetFile(path);
        SetFrame(1);
        Testing::Evaluate();
        EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(Strands(1))) << path;
    }
}

// A file of which a part cannot be read fails every frame that plays it, not only the one that loaded it.
TEST_F(AnimationModifierTest, AFileThatLoadsInPartFailsEveryFrame) {
    {
        using Quorvel::Geometry::Vector3f;
        Alembic::OutputArchive archive(path_, Alembic::Backend::Ogawa, {});
        Alembic::OutputProperty& sound = Alembic::CurvesSchema.AddObject(archive.GetTop(), "sound");
        sound.AddArray("nVertices", Alembic::DataTypeOf<int>).WriteArray(std::vector<int>{2});
        sound.AddArray("P", Alembic::DataTypeOf<Vector3f>).WriteArray(std::vector<Vector3f>{{0, 0, 0}, {0, 0, 1}});
        // More points counted than there are.
        Alembic::OutputProperty& broken = Alembic::CurvesSchema.AddObject(archive.GetTop(), "broken");
        broken.AddArray("nVertices", Alembic::DataTypeOf<int>).WriteValue(40);
        broken.AddArray("P", Alembic::DataTypeOf<Vector3f>).WriteValue(Vector3f());
        archive.Commit();
    }
    SetFile(path_);
    for (const int frame : {0, 1, 2}) {
        SetFrame(frame);
        Testing::Evaluate();
        EXPECT_THAT(Modifier().GetComputeFailure(), testing::HasSubstr("Unable to read Alembic curves broken"))
            << frame;
    }
    TakeConsole();
    Host::TakePrompts();
}

TEST_F(AnimationModifierTest, ARangeOfOneFrameOrOneThatEndsBeforeItStartsRecordsItsFirstFrameAlone) {
    SetFile(path_);
    for (const auto& [first, last] : {std::pair{3, 3}, std::pair{5, 2}}) {
        SetRange(first, last);
        Clear();
        Click(AnimationModifier::RecordButton);
        RunRecording();
        EXPECT_EQ(GetFileFrames(), std::vector<int>{first}) << first << ".." << last;
    }
}

TEST_F(AnimationModifierTest, CancellingOrLosingTheFocusStillWritesTheFramesRecordedSoFar) {
    SetFile(path_);
    SetRange(0, 20);
    for (const bool byFocus : {false, true}) {
        Clear();
        SetFrame(7);
        Testing::Evaluate();
        Click(AnimationModifier::RecordButton);
        RunRecording([&] {
            if (CurrentFrame() != 5) return;
            if (byFocus) {
                Host::TakeFocusFrom(*AnimationProgressDialogCommand::GetDialogInstance());
            } else {
                Click(AnimationModifier::CancelButton);
            }
        });
        const std::vector<int> frames = GetFileFrames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), 0);
        EXPECT_LE(frames.back(), 6) << "The frame in the works when Cancel is pressed is the last";
        EXPECT_GE(frames.back(), 5);
        EXPECT_EQ(CurrentFrame(), 7) << byFocus;
        const auto prompts = Host::TakePrompts();
        EXPECT_EQ(prompts.size(), byFocus ? 1u : 0u);
        if (byFocus && !prompts.empty()) {
            EXPECT_EQ(prompts[0].text, "Animation cache recording aborted.");
        }
    }
}

TEST_F(AnimationModifierTest, TakesOnlyAlembicNamesAndMendsTheSuffixOfOneChosenToSaveInto) {
    ExpectDescriptionToFitDefaults();
    const BaseContainer& values = *modifier_->GetDataInstance();
    const auto stored = [&] { return values.GetFilename(AnimationModifier::FilePath).GetString(); };
    const String folder = folder_.Path().c_str();

    SetFile("/a/x.abc");
    EXPECT_EQ(stored(), "/a/x.abc");
    SetFile("/a/y.ABC");
    EXPECT_EQ(stored(), "/a/y.ABC");
    SetFile("/a/notes.txt");
    EXPECT_EQ(stored(), "");
    auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Select an Alembic file (.abc)");
    // Emptying the name is no choice of a wrong file.
    SetFile("/a/x.abc");
    SetFile("");
    EXPECT_EQ(stored(), "");
    EXPECT_TRUE(Host::TakePrompts().empty());

    Host::QueueFileChoice(Filename(folder + "/notes.txt"));
    Press(modifier_, AnimationModifier::SaveButton);
    EXPECT_EQ(stored(), folder + "/notes.abc");
    EXPECT_EQ(Host::TakePrompts().size(), 1u) << "Only the file dialog";

    // A cancelled save dialog leaves nothing to mend the next typed name.
    Host::QueueFileChoice(std::nullopt);
    Press(modifier_, AnimationModifier::SaveButton);
    SetFile("/a/notes.txt");
    EXPECT_EQ(stored(), "");

    Host::TakePrompts();
    Press(modifier_, AnimationModifier::RecordButton);
    EXPECT_FALSE(Modifier().IsRecording());
    prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "File name must be specified before recording");
}

TEST_F(AnimationModifierTest, ADialogShowsItsProgressAndTellsOfACancelOnlyBeforeTheEnd) {
    ASSERT_TRUE(CallCommand(PluginId::AnimationProgressDialogCommand));
    AnimationProgressDialog* dialog = AnimationProgressDialogCommand::GetDialogInstance();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowTitle(), "Recording Animation...");

    dialog->SetProgress(0.555);
    dialog->SetProgressIfGreater(0.2);
    Host::TickDialogTimers();
    String text;
    dialog->GetString(AnimationProgressDialog::PercentText, text);
    EXPECT_EQ(text, "55%");
    EXPECT_TRUE(dialog->IsActive(AnimationProgressDialog::ProgressBar));

    dialog->SetTitle("Other");
    ASSERT_TRUE(CallCommand(PluginId::AnimationProgressDialogCommand));
    EXPECT_EQ(dialog->GetWindowTitle(), "Other") << "Running the command again while it is open does nothing";
    EXPECT_DOUBLE_EQ(dialog->GetProgress(), 0.555);

    dialog->SetProgress(1);
    ASSERT_TRUE(Host::Click(*dialog, AnimationProgressDialog::CancelButton));
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(Host::TakePrompts().empty()) << "Cancel at 100 % says nothing";
    EXPECT_EQ(AnimationProgressDialogCommand::GetDialogInstance(), nullptr);

    CallCommand(PluginId::AnimationProgressDialogCommand);
    ASSERT_TRUE(Host::Click(*dialog, AnimationProgressDialog::CancelButton));
    const auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Animation cache recording aborted.");

    CallCommand(PluginId::AnimationProgressDialogCommand);
    dialog->SetProgress(1);
    Host::TickDialogTimers();
    EXPECT_FALSE(dialog->IsOpen()) << "Its timer closes it at the end";
    EXPECT_TRUE(Host::TakePrompts().empty());
}

// A file's texture coordinates and groups are played, from either back end. A file without them, as the cache wrote
// before it kept them, plays as it did: moved strands keep their own, and strands put in place of others have none.
TEST_F(AnimationModifierTest, PlaysTheTextureCoordinatesAndGroupsOfAFileThatHasThem) {
    using Quorvel::Plumara::AlembicExporter;
    using Vector3f = Quorvel::Geometry::Vector3f;
    const Testing::TestHair input = MakeStrands();
    Testing::TestHair recorded = Strands(0);
    std::vector<Vector3f> coordinates;
    std::vector<int> groups;
    for (int strand = 0; strand < recorded.GetStrandCount(); ++strand) {
        coordinates.emplace_back(0.05f * float(strand), 0.5f, 0.0f);
        groups.push_back(4 + strand % 2);
    }
    recorded.WithGroups(groups).AddTextureChannel(Quorvel::Plumara::IHair::PerStrand, coordinates);

    for (const int format : {AlembicExporter::Ogawa, AlembicExporter::Hdf5}) {
        for (const bool hasThem : {true, false}) {
            AlembicExporter exporter;
            exporter.filePath = folder_.WideFile("file" + std::to_string(format) + std::to_string(hasThem) + ".abc");
            exporter.format = format;
            exporter.exportTextureCoordinates = exporter.exportStrandGroups = hasThem;
            exporter.mirroredInZ = false;
            exporter.evaluator = [&](void*, double, float, bool&) {
                return AlembicExporter::AlembicNodeState{&recorded};
            };
            ASSERT_TRUE(exporter.ExportSingleFile({{nullptr, L"Hair"}}, {0.0}));
            SetFile(std::string(exporter.filePath.begin(), exporter.filePath.end()));
            for (const bool overwrites : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << format << ", with them " << hasThem << ", overwrites " << overwrites);
                Edit(modifier_, AnimationModifier::OverwriteInput, overwrites);
                SetFrame(0);
                Testing::Evaluate();
                const std::shared_ptr<Hair> played = GetOutput();
                ASSERT_TRUE(played);
                EXPECT_EQ(GetOutputStrands(), Testing::GetAllStrands(recorded));
                const int lastChannel = played->GetTextureCoordinateChannelCount() - 1;
                if (hasThem) {
                    ASSERT_GE(lastChannel, 0);
                    EXPECT_EQ(played->GetStrandTextureCoordinates(lastChannel), coordinates);
                    EXPECT_EQ(Testing::ToVector(played->ReadStrandGroups()), groups);
                } else if (overwrites) {
                    EXPECT_EQ(lastChannel, -1);
                    EXPECT_FALSE(played->HasStrandGroups());
                } else {
                    EXPECT_EQ(played->GetStrandTextureCoordinates(0), input.GetStrandTextureCoordinates(0));
                    EXPECT_EQ(Testing::ToVector(played->ReadStrandGroups()),
                              Testing::ToVector(input.ReadStrandGroups()));
                }
            }
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

/// A groom grown on a strip, with a cache and, after it, operators that read the strands' texture coordinates: Curl's
/// noise and Frizz's amount map.
class AnimationCacheOnAGroomTest : public Testing::PluginTest {
protected:
    using StrandsById = std::map<unsigned, std::vector<Quorvel::Geometry::Vector3f>>;

    void SetUp() override {
        PluginTest::SetUp();
        Doc().SetFps(24);
        Doc().SetMinTime(BaseTime(0, 24));
        Doc().SetMaxTime(BaseTime(1, 24));
        Doc().SetTime(BaseTime(0, 24));
        mesh_ = Testing::AddQuadStrip(2);
        file_ = folder_.File("cache.abc");
    }

    /// Guides from Mesh, Hair from Guides, the cache, Curl with noise and Frizz with a gradient over u.
    Testing::Groom AddGroom(int guideCount, int renderCount, int viewCount) {
        Testing::Groom groom =
            Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                      PluginId::GenerateStrandDataModifier, PluginId::AnimationModifier,
                                      PluginId::CurlModifier, PluginId::FrizzModifier});
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, guideCount);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, renderCount);
        groom[1]->SetParameter(HairFromGuidesModifier::ViewCount, viewCount);
        Testing::Evaluate();
        // Random groups 0 to 3, of which Curl shapes two.
        using Generator = Quorvel::Plumara::GuideDataGenerator;
        Edit(groom[2], GenerateStrandDataModifier::Target, int(Generator::TargetData::StrandGroups));
        Edit(groom[2], GenerateStrandDataModifier::Method, int(Generator::GenerationMethod::Random));
        Edit(groom[2], GenerateStrandDataModifier::UseTargetRange, true);
        Edit(groom[2], GenerateStrandDataModifier::TargetMaximum, 3.0);
        Edit(groom[4], CurlModifier::Magnitude, 2.0);
        Edit(groom[4], CurlModifier::NoiseAmount, 1.0);
        Edit(groom[4], CurlModifier::StrandGroupPattern, String("1-2"));
        Edit(groom[5], FrizzModifier::Amount, 3.0);
        Edit(groom[5], FrizzModifier::AmountMap, BaseLink(groom[5]->InsertShader(BaseShader::Alloc(Xgradient))));
        return groom;
    }

    /// Records the groom's two frames into the file.
    void Record(const Testing::Groom& groom) {
        Edit(groom[3], AnimationModifier::FilePath, file_);
        String error;
        ASSERT_TRUE(Host::PressButton(*groom[3], DescID(AnimationModifier::RecordButton), &error)) << error;
        const AnimationModifier& recorder = *groom[3]->GetNodeData<AnimationModifier>();
        for (int round = 0; recorder.IsRecording() && round < 1000; ++round) {
            EventAdd();
            Host::PumpEventsOnce();
        }
        ASSERT_FALSE(recorder.IsRecording());
        Doc().SetTime(BaseTime(0, 24));
        Testing::Evaluate();
    }

    /// Turns the strip's texture coordinates about, u to 1 - u, so that grown hair takes others.
    void MirrorTextureCoordinates() {
        auto* tag = static_cast<UVWTag*>(mesh_->GetTag(Tuvw));
        for (UVWStruct& polygon : tag->GetDataAddressW())
            for (Vector* corner : {&polygon.a, &polygon.b, &polygon.c, &polygon.d}) corner->x = 1 - corner->x;
        mesh_->Message(MSG_UPDATE);
        Testing::Evaluate();
    }

    /// The largest distance of a point from its strand's point in `expected`, for the strands of `shown` (every one of
    /// `expected` when `all`); huge where a strand is missing or has another point count.
    static float LargestGap(const StrandsById& shown, const StrandsById& expected, bool all = true) {
        float largest = !all || shown.size() == expected.size() ? 0 : 1e9f;
        for (const auto& [id, points] : expected) {
            if (!shown.contains(id)) {
                if (all) return 1e9f;
                continue;
            }
            if (shown.at(id).size() != points.size()) return 1e9f;
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], shown.at(id)[point]));
        }
        return largest;
    }

    static StrandsById Shown(BaseDocument& doc) {
        return Testing::GetStrandsById(Testing::GetPublishedHair(FindFirstObjectByType(&doc, PluginId::HairObject)));
    }

    PolygonObject* mesh_ = nullptr;
    Filename file_;
};

// Hair played from a cache is shaped after it by its texture coordinates and groups as the hair recorded was: moving
// the groom recorded, whose coordinates have changed since, or in place of it or of another groom, in the viewport,
// in a render and reopened.
TEST_F(AnimationCacheOnAGroomTest, OperatorsAfterItReadTheTextureCoordinatesThatTheGroomRecordedHad) {
    Testing::Groom recorded = AddGroom(20, 300, 30);
    ASSERT_NO_FATAL_FAILURE(Record(recorded));
    const StrandsById live = Shown(Doc());
    ASSERT_GT(live.size(), 20u);
    MirrorTextureCoordinates();

    BaseDocument* const original = &Doc();
    // The groom recorded, grown now with other coordinates, plays what the cache holds in memory; another groom plays
    // the file.
    enum class Played { Moving, ReplacingItsOwn, ReplacingAnother };
    for (const Played each : {Played::Moving, Played::ReplacingItsOwn, Played::ReplacingAnother}) {
        SCOPED_TRACE(testing::Message() << "case " << int(each));
        const bool overwrites = each != Played::Moving;
        Testing::Groom played = each == Played::ReplacingAnother ? AddGroom(5, 40, 10) : recorded;
        if (each == Played::ReplacingAnother) std::ignore = recorded.hair->Remove();
        Edit(played[3], AnimationModifier::OverwriteInput, overwrites);
        Edit(played[3], AnimationModifier::FilePath, file_);
        EXPECT_LT(LargestGap(Shown(Doc()), live), 1e-5f) << "viewport";
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            // Moving, a render's strands that were not recorded follow the nearest recorded ones.
            EXPECT_LT(LargestGap(Shown(clone), live, overwrites), 1e-5f) << "render";
            return true;
        }));
        const Filename scene = folder_.File("played" + std::to_string(int(each)) + ".c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        BaseDocument* reopened = Host::OpenDocument(scene);
        ASSERT_TRUE(reopened);
        Testing::Evaluate();
        EXPECT_LT(LargestGap(Shown(*reopened), live), 1e-5f) << "reopened";
        KillDocument(reopened);
        SetActiveDocument(original);
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
