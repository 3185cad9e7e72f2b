/*
 * Records small hairs at given times, plays them back onto other hairs and compares points,
 * widths, channels, groups and ids, from memory and through Alembic files that are saved and
 * loaded again. MakeFrame gives the same three strands at a chosen height, and Record ties that
 * height to time, so a played height tells which moment was read. The fixture holds one cache
 * whose samples and settings carry over between the steps of a test, so the order of recording,
 * resetting and setting parameters matters. The last test covers a simpler cache that hands back
 * the latest hair that had strands.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Operators/Cache/Cacher.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;
using Cache = HairAnimationCache;

/// Three strands, at x = 0, 10 and 20, that rise by `height`, with every component.
TestHair MakeFrame(float height) {
    // Seven points in all: 0 to 2 on the first strand, 3 and 4 on the second, 5 and 6 on the
    // third. The per-vertex lists below follow that order.
    TestHair hair = TestHair::FromStrands({{{0, height, 0}, {0, height, 2}, {0, height, 6}},
                                           {{10, height, 0}, {10, height, 1}},
                                           {{20, height, 0}, {20, height, 3}}});
    // Besides the points, some values also depend on height, such as the width of point 5 and `w`
    // at point 6, which shows whether they were interpolated.
    hair.WithIds({5, 6, 7}).WithGroups({1, 2, 3}).WithWidths({8, 4, 2, 3, 1, 5 + height, 5});
    hair.AddChannel(IHair::PerVertex, L"v", {height, 2, 4, 0, 0, 0, 0});
    hair.AddChannel(IHair::PerVertex, L"w", {1, 2, 3, 4, 5, 6, 7 + height});
    hair.AddChannel(IHair::PerStrand, L"s", {height, 20, 30});
    hair.AddTextureChannel(IHair::PerStrand, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    return hair;
}

class AnimationCache : public testing::Test {
protected:
    // Channel data and strand ids are not switched on here; the tests rely on both being on by
    // default.
    AnimationCache() {
        for (const int id : {Cache::UseWidths, Cache::UseTextureCoordinates, Cache::UseStrandGroups}) {
            cache.SetParameterValue(id, true);
        }
    }

    /// Records frames whose height is 8 for each second.
    void Record(std::initializer_list<float> times) {
        // 0.5 seconds gives height 4: with times like this the heights are exact in a float and
        // can be compared for equality.
        for (const float time : times) cache.RecordSample(time, MakeFrame(8 * time));
    }

    // The default input stands at -1, a height that Record does not give for times from 0 on, so
    // -1 in a result means that the input was left alone. `hair` is taken by value, so callers
    // keep theirs.
    TestHair Play(float time, TestHair hair = MakeFrame(-1), float fraction = 1) {
        Cache::HairEvaluationContext context;
        cache.Evaluate(time, hair, context, nullptr, fraction);
        return hair;
    }

    float GetHeight(float time) { return GetAllVertices(Play(time)).front().y(); }

    void SetPath(const char* name) { cache.SetParameterValue(Cache::FilePath, folder.WideFile(name).c_str()); }

    const TemporaryFolder folder;
    Cache cache;
    LogCapture log;
};

TEST_F(AnimationCache, HasItsParametersInOrder) {
    std::string names;
    for (const auto& parameter : Cache::GetOperatorDefinition().GetParameters()) {
        names += Format("{}:{} ", parameter.name, static_cast<int>(parameter.units));
    }
    EXPECT_EQ(
        names,
        "filePath:8 timeOffset:4 timeScale:3 applyAmount:3 strandGroup:0 strandGroupPattern:0 importWidths:0 "
        "importTextureCoordinates:0 importChannelData:0 importStrandGroups:0 importStrandIds:0 overwriteInput:0 ");
}

TEST_F(AnimationCache, MapsAndInterpolatesTime) {
    EXPECT_EQ(GetHeight(1), -1);
    Record({1, 2, 4});
    // A sample plays at the first sample's time, plus its distance from that times the scale, plus
    // the offset. With offset 1 and scale 2 the samples of 1 and 2 seconds play at 2 and 4, so
    // time 3 gives 12, halfway between 8 and 16. At scale 0 they coincide at 1: 0.5 is before them
    // and gives the first, 1 gives the last. Times outside the range are held at the nearest end,
    // and NAN gives the first sample.
    const struct {
        float offset, scale, time, height;
    } cases[] = {{0, 1, 0, 8},  {0, 1, 1.25, 10}, {0, 1, 2, 16}, {0, 1, 3, 24},  {0, 1, 9, 32}, {2, 1, 4, 16},
                 {1, 2, 3, 12}, {0, 0, 0.5, 8},   {0, 0, 1, 32}, {0, -1, 1, 32}, {0, 1, NAN, 8}};
    for (const auto [offset, scale, time, height] : cases) {
        cache.SetParameterValue(Cache::TimeOffset, offset);
        cache.SetParameterValue(Cache::TimeScale, scale);
        EXPECT_EQ(GetHeight(time), height) << offset << ' ' << scale << ' ' << time;
    }
}

TEST_F(AnimationCache, RecordsEachTimeOnceAndForgetsOnANewPath) {
    SetPath("a.abc");
    Record({0, 1, 0.5});
    // A second sample at time 0 is ignored rather than replacing the first.
    cache.RecordSample(0, MakeFrame(99));
    // Setting the same path again must not empty the cache; setting another one does.
    SetPath("a.abc");
    EXPECT_THAT(ToVector(cache.GetAllSampleTimes()), ElementsAre(0, 0.5, 1));
    EXPECT_EQ(GetAllStrands(Play(0)), GetAllStrands(MakeFrame(0)));

    const Cache copy = cache;
    SetPath("b.abc");
    EXPECT_TRUE(!cache.HasSamples() && cache.GetAllSampleTimes().empty());
    cache = copy;
    EXPECT_EQ(GetHeight(0.75), 6);
}

TEST_F(AnimationCache, FollowsIdsThenRootsAndResamples) {
    Record({0, 1});
    const Vector3f far(99, 99, 99);
    // Strands 0 and 1 are matched by ids 7 and 5. Id 1234 was not recorded, so strand 2 takes the
    // cached strand with the nearest root, x = 10 for 11, and keeps its own root.
    const TestHair played =
        Play(0.5, TestHair::FromStrands({{far}, {far, far, far, far, far}, {{11, 1, 0}, far}}).WithIds({7, 5, 1234}));
    // Points are resampled by index, not by length: five points over z = 0, 2, 6 fall at indices
    // 0, 0.5, 1, 1.5 and 2 and give 0, 1, 2, 4, 6. A strand of one point gets the root.
    EXPECT_EQ(GetAllStrands(played),
              (StrandPoints{
                  {{20, 4, 0}}, {{0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 4}, {0, 4, 6}}, {{11, 1, 0}, {11, 1, 1}}}));
    EXPECT_THAT(ToVector(played.ReadStrandGroups()), ElementsAre(3, 1, 2));
    // Widths come from the earlier sample, not from between the two: the third cached strand
    // starts with 5, where the midpoint of 5 and 13 would be 9. Channels are interpolated, as `v`
    // gives 4 between 0 and 8.
    EXPECT_THAT(ToVector(played.ReadWidths()), ElementsAre(5, 8, 6, 4, 3, 2, 3, 1));
    EXPECT_THAT(ToVector(played.ReadStrandChannel(IHair::PerVertex, 0)), ElementsAre(0, 4, 3, 2, 3, 4, 0, 0));
    EXPECT_THAT(ToVector(played.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(30, 4, 20));
    EXPECT_EQ(played.ReadTextureCoordinates(0)[0], Vector3f(3, 0, 0));
    EXPECT_EQ(played.GetChannelIndex(IHair::PerVertex, L"w"), 1);
}

TEST_F(AnimationCache, BlendsWithTheInputWithinTheChosenGroups) {
    Record({1});
    cache.SetParameterValue(Cache::ApplyAmount, 0.25f);
    cache.SetParameterValue(Cache::StrandGroupPattern, L"3");
    TestHair input = MakeFrame(0);
    input.AddChannel(IHair::PerStrand, L"extra", {1, 2, 3});
    const TestHair played = Play(1, input);
    EXPECT_EQ(GetAllStrands(played)[0], GetAllStrands(input)[0]);
    // A quarter of the way from height 0 to 8 is 2; likewise the width goes from 5 toward 13 and
    // gives 7, and `w` goes from 7 toward 15 and gives 9.
    EXPECT_EQ(GetAllStrands(played)[2], GetAllStrands(MakeFrame(2))[2]);
    EXPECT_EQ(played.ReadWidths()[5], 7);
    EXPECT_EQ(played.ReadStrandChannel(IHair::PerVertex, 1)[6], 9);
    // The input's channel `extra` was not recorded and is gone after playing, which leaves `s`.
    EXPECT_EQ(played.GetStrandChannelCount(IHair::PerStrand), 1);
    EXPECT_EQ(GetAllStrands(input), GetAllStrands(MakeFrame(0))) << "the input's arrays were shared";

    // With no widths to blend with, the recorded 13 is used in full in spite of the amount.
    input.SetUseWidths(false);
    EXPECT_EQ(Play(1, input).ReadWidths()[5], 13);
}

// Of hair with several texture channels of a kind, the first is recorded, and played into the first: the others keep
// the values that the hair played onto has.
TEST_F(AnimationCache, PlaysTextureCoordinatesIntoTheChannelThatTheyWereRecordedFrom) {
    TestHair recorded = MakeFrame(0);
    recorded.AddTextureChannel(IHair::PerStrand, {{7, 0, 0}, {8, 0, 0}, {9, 0, 0}});
    cache.RecordSample(0, recorded);
    TestHair input = MakeFrame(0);
    input.WriteTextureCoordinates(0, IHair::PerStrand)[0] = {-1, 0, 0};
    input.AddTextureChannel(IHair::PerStrand, {{4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
    const TestHair played = Play(0, input);
    EXPECT_EQ(ToVector(played.ReadTextureCoordinates(0)), ToVector(recorded.ReadTextureCoordinates(0)));
    EXPECT_EQ(ToVector(played.ReadTextureCoordinates(1)), ToVector(input.ReadTextureCoordinates(1)));
}

// A groom whose first texture channel is per vertex and whose second is per strand plays them in that order, from
// memory and from the file that the cache saves, so that what reads the first channel after the cache reads the same.
TEST_F(AnimationCache, PlaysTextureChannelsInTheOrderThatTheGroomHadThem) {
    TestHair recorded = TestHair::FromStrands(GetAllStrands(MakeFrame(0))).WithIds({5, 6, 7});
    std::vector<Vector3f> alongStrands;
    for (const Vector3f& point : GetAllVertices(recorded)) alongStrands.emplace_back(point.x(), point.z(), 0);
    recorded.AddTextureChannel(IHair::PerVertex, alongStrands);
    recorded.AddTextureChannel(IHair::PerStrand, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    cache.SetParameterValue(Cache::OverwriteInput, true);
    SetPath("cache.abc");
    cache.RecordSample(0, recorded);
    const auto types = [](const TestHair& hair) {
        std::vector<IHair::StrandDataType> types;
        for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel)
            types.push_back(hair.GetTextureCoordinateDataType(channel));
        return types;
    };
    const TestHair fromMemory = Play(0);
    EXPECT_THAT(types(fromMemory), ElementsAre(IHair::PerVertex, IHair::PerStrand));
    EXPECT_EQ(ToVector(fromMemory.ReadTextureCoordinates(0)), alongStrands);

    TestHair scratch;
    ASSERT_TRUE(cache.Save(scratch));
    // Reset drops the samples but keeps the path, so Load has to fetch them from the file.
    cache.Reset();
    ASSERT_TRUE(cache.Load(0));
    const TestHair fromFile = Play(0);
    // The file gives back the first texture channel alone, so the per-strand one is not there
    // after loading.
    EXPECT_THAT(types(fromFile), ElementsAre(IHair::PerVertex));
    EXPECT_EQ(ToVector(fromFile.ReadTextureCoordinates(0)), ToVector(fromMemory.ReadTextureCoordinates(0)));
}

TEST_F(AnimationCache, OverwritesTheInputWithAllOrAShareOfItsStrands) {
    cache.SetParameterValue(Cache::OverwriteInput, true);
    EXPECT_EQ(GetHeight(0), -1);
    EXPECT_THAT(log.Warnings(), ElementsAre("No samples to transfer"));

    TestHair first = MakeFrame(0);
    // Just the first sample has a second texture channel, so what plays from it at 0.5 is that
    // sample's values, unblended.
    first.AddTextureChannel(IHair::PerVertex, GetAllVertices(first));
    cache.RecordSample(0, first);
    Record({1});
    const TestHair played = Play(0.5, TestHair::OnMesh(TestMesh::Sphere(1, 8, 4), 5));
    const TestHair expected = MakeFrame(4);
    EXPECT_EQ(GetAllStrands(played, IHair::Strand), GetAllStrands(expected));
    EXPECT_THAT(ToVector(played.ReadStrandIds()), ElementsAre(5, 6, 7));
    EXPECT_THAT(ToVector(played.ReadStrandGroups()), ElementsAre(1, 2, 3));
    EXPECT_EQ(ToVector(played.ReadWidths()), ToVector(first.ReadWidths()));
    EXPECT_EQ(ToVector(played.ReadStrandChannel(IHair::PerVertex, 1)),
              ToVector(expected.ReadStrandChannel(IHair::PerVertex, 1)));
    EXPECT_EQ(ToVector(played.ReadTextureCoordinates(0)), ToVector(first.ReadTextureCoordinates(0)));
    EXPECT_EQ(ToVector(played.ReadTextureCoordinates(1)), GetAllVertices(first));
    EXPECT_FALSE(played.HasSurfaceDependency());

    cache.Reset();
    cache.RecordSample(0, TestHair::Uniform(2000, 3));
    const auto playShare = [&] { return GetAllStrands(Play(0, TestHair(), 0.25)); };
    // A share of 0.25 of 2,000 strands is about 500, not exactly, hence the tolerance. The choice
    // must not depend on how the work is split between threads.
    EXPECT_NEAR(playShare().size(), 500, 60);
    EXPECT_EQ(WithThreads(1, playShare), WithThreads(8, playShare));
}

// Replacing the input, the pattern chooses cached strands by the groups that they were recorded with, where the cache
// has them, so that the same strands are played over a viewport's share and over a render's whole. A cache without
// groups tests the input's strand of the same index, as before.
TEST_F(AnimationCache, ChoosesStrandsToPlayInPlaceOfTheInputByTheirRecordedGroups) {
    cache.SetParameterValue(Cache::OverwriteInput, true);
    cache.SetParameterValue(Cache::StrandGroupPattern, L"2,3");
    Record({0});
    const auto playedIds = [&](std::vector<int> inputGroups) {
        TestHair input = TestHair::Uniform(static_cast<int>(inputGroups.size()), 3);
        return ToVector(Play(0, input.WithGroups(inputGroups)).ReadStrandIds());
    };
    for (const std::vector<int>& inputGroups : {std::vector<int>{1, 2, 3}, {3, 1}, {1}})
        EXPECT_THAT(playedIds(inputGroups), ElementsAre(6, 7)) << testing::PrintToString(inputGroups);

    cache.Reset();
    cache.SetParameterValue(Cache::UseStrandGroups, false);
    Record({0});
    // Now the input's groups decide by index: 3 and 2 match at 0 and 2, and 1 at index 1 does not,
    // so ids 5 and 7 play.
    EXPECT_THAT(playedIds({3, 1, 2}), ElementsAre(5, 7));
}

TEST_F(AnimationCache, ReadsZerosFromASampleThatIsTooShort) {
    Record({0});
    // One strand of three points where the first sample has three strands and seven points, so the
    // third strand's points lie past the end of this sample.
    cache.RecordSample(1, TestHair::Uniform(1, 3));
    const TestHair played = Play(1);
    EXPECT_THAT(GetAllStrands(played)[2], ElementsAre(Vector3f(), Vector3f()));
    EXPECT_EQ(played.ReadStrandChannel(IHair::PerStrand, 0)[2], 0);
}

TEST_F(AnimationCache, SavesTheRecordedSamplesWhateverItsPlaybackSettings) {
    const AssertionCounter assertions;
    TestHair scratch;
    SetPath("cache.abc");
    EXPECT_FALSE(cache.Save(scratch));
    EXPECT_EQ(assertions.LastExpression(), "vertexSampleCount > 0");

    Record({0, 0.5, 2});
    // This copy keeps the settings from before the changes below; assigning it back later undoes
    // them.
    Cache loaded = cache;
    cache.SetParameterValue(Cache::TimeOffset, 7.0f);
    cache.SetParameterValue(Cache::StrandGroupPattern, L"2");
    cache.SetParameterValue(Cache::OverwriteInput, true);
    ASSERT_TRUE(cache.Save(scratch));
    EXPECT_THAT(ListArchive(folder.File("cache.abc")),
                testing::HasSubstr("v1.0;_ai_Description=Plumara hair animation cache"));

    cache = loaded;
    cache.Reset();
    ASSERT_TRUE(cache.Load(0));
    std::filesystem::remove(folder.File("cache.abc"));
    // This succeeds with the file gone, as the first load has read the samples of the whole file.
    EXPECT_TRUE(cache.Load(1));
    EXPECT_THAT(ToVector(cache.GetAllSampleTimes()), ElementsAre(0, 0.5, 2));
    // The input has points and ids alone, so the groups, widths and channels checked below must
    // come from the cache. Time 1 is a third of the way from 0.5 to 2, so the height is 4 + 12 / 3
    // = 8.
    const TestHair played = Play(1, TestHair::FromStrands(GetAllStrands(MakeFrame(0))).WithIds({5, 6, 7}));
    EXPECT_EQ(GetAllVertices(played)[6].y(), 8);
    EXPECT_FLOAT_EQ(played.ReadStrandChannel(IHair::PerVertex, 1)[6], 15);
    EXPECT_THAT(ToVector(played.ReadStrandGroups()), ElementsAre(1, 2, 3));
    EXPECT_EQ(played.ReadWidths()[0], 8);
    EXPECT_EQ(played.ReadTextureCoordinates(0)[2], Vector3f(3, 0, 0));

    SetPath("missing/cache.abc");
    Record({0});
    EXPECT_FALSE(cache.Save(scratch));
    // The cache's own line says why, as nothing else does.
    EXPECT_THAT(log.Errors(),
                ElementsAre(testing::AllOf(testing::StartsWith("There was an error exporting Alembic file: "),
                                           testing::HasSubstr("missing/cache.abc: No file can be created in "))));
}

// A cache saved and opened again plays what the live cache plays, to the bit: points, widths, the channels of each
// kind with their names, texture coordinates, groups and ids, over hair that has them all and hair that has none, in
// either mode, at full amount and below. Channels that the recorded hair had from its second sample on only read zeros
// at the first, as the file holds them: the live cache left the input's values there, or what the strands that it
// rebuilt had in their place.
TEST_F(AnimationCache, PlaysFromItsFileWhatItPlaysFromMemory) {
    const TestHair bare = TestHair::FromStrands(GetAllStrands(MakeFrame(-1))).WithIds({5, 6, 7});
    TestHair withoutChannels = TestHair::FromStrands(GetAllStrands(MakeFrame(0))).WithIds({5, 6, 7});
    withoutChannels.WithGroups({1, 2, 3}).WithWidths({8, 4, 2, 3, 1, 5, 5});
    // The second recording has channels from its second sample on only.
    const std::vector<TestHair> recordings[] = {{MakeFrame(0), MakeFrame(8)}, {withoutChannels, MakeFrame(8)}};
    for (const std::vector<TestHair>& recording : recordings) {
        const bool isLate = &recording != &recordings[0];
        cache.Reset();
        SetPath(isLate ? "late.abc" : "cache.abc");
        for (size_t sample = 0; sample < recording.size(); ++sample)
            cache.RecordSample(static_cast<float>(sample), recording[sample]);
        TestHair scratch;
        ASSERT_TRUE(cache.Save(scratch));
        // The copy keeps the path and settings, and after the reset it is filled from the file,
        // while `cache` still plays its recorded samples.
        Cache loaded = cache;
        loaded.Reset();
        ASSERT_TRUE(loaded.Load(0));
        for (const bool overwrites : {false, true}) {
            for (const float amount : {1.0f, 0.5f}) {
                for (Cache* each : {&cache, &loaded}) {
                    each->SetParameterValue(Cache::OverwriteInput, overwrites);
                    each->SetParameterValue(Cache::ApplyAmount, amount);
                }
                for (const float time : {0.0f, 0.25f, 1.0f}) {
                    const TestHair full = MakeFrame(-1);
                    for (const TestHair* input : {&full, &bare}) {
                        TestHair fromMemory = *input, fromFile = *input;
                        // One context for each cache, so that nothing left in one by an evaluation
                        // reaches the other.
                        Cache::HairEvaluationContext memoryContext, fileContext;
                        cache.Evaluate(time, fromMemory, memoryContext, nullptr, 1);
                        loaded.Evaluate(time, fromFile, fileContext, nullptr, 1);
                        EXPECT_THAT(GetDifferences(fromFile, fromMemory), testing::IsEmpty())
                            << "late channels " << isLate << ", overwrites " << overwrites << ", amount " << amount
                            << ", time " << time << ", " << (input == &bare ? "bare" : "full");
                    }
                }
            }
        }
    }
}

TEST_F(AnimationCache, LoadsASequenceFrameByFrame) {
    SetPath("c.##.abc");
    // Frames 4 and 5 at 24 per second; ## in the path becomes the two-digit frame number, as in
    // c.05.abc.
    Record({4.0f / 24, 5.0f / 24});
    TestHair scratch;
    ASSERT_TRUE(cache.Save(scratch));
    cache.Reset();
    cache.SetParameterValue(Cache::UseStrandIds, false);
    cache.SetParameterValue(Cache::OverwriteInput, true);

    std::filesystem::copy(AlembicFixture("mesh_only"), folder.File("c.06.abc"));
    // Frame 3 has no file, and frame 6 has one without hair. Asking for 6 again must fail again,
    // not count as loaded.
    for (const int frame : {3, 6, 6}) EXPECT_FALSE(cache.Load(frame));
    EXPECT_TRUE(log.Contains("No data has been loaded from Alembic file", Log::Level::Warning));
    EXPECT_FALSE(cache.WasLoaded());

    ASSERT_TRUE(cache.Load(5) && cache.Load(4));
    std::filesystem::remove(folder.File("c.05.abc"));
    // Frame 5 is already in memory, so its file is no longer needed.
    EXPECT_TRUE(cache.Load(5));
    EXPECT_NEAR(GetHeight(4.5f / 24), 1.5, 1e-5);
    // With ids switched off the strands are numbered by index instead of 5, 6, 7.
    EXPECT_THAT(Play(0).IHair::GetStrandIds(), ElementsAre(0, 1, 2));
}

// An archive says whether its points are stored mirrored in Z, and every way of loading it mirrors them back; an
// archive that does not say is taken as the loader assumes.
TEST_F(AnimationCache, UndoesTheMirrorThatTheArchiveRecords) {
    const std::vector<Vector3f> saved = GetAllVertices(MakeFrame(8));
    std::vector<Vector3f> mirrored = saved;
    for (Vector3f& point : mirrored) point.z() = -point.z();
    const Xform3f mirror =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 0));

    struct Case {
        const char* name;
        std::optional<bool> recorded;
        bool isMirrored;
    };
    for (const auto& [name, recorded, isMirrored] : {Case{"mirrored.abc", true, true}, Case{"plain.abc", false, false},
                                                     Case{"unmarked.abc", std::nullopt, true}}) {
        SCOPED_TRACE(name);
        TestHair hair = MakeFrame(8);
        AlembicExporter exporter;
        exporter.filePath = folder.WideFile(name);
        exporter.mirroredInZ = recorded;
        exporter.evaluator = [&, isMirrored = isMirrored](void*, double, float, bool&) {
            return AlembicExporter::AlembicNodeState{&hair, isMirrored ? mirror : Xform3f::Identity()};
        };
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {1}));

        SetPath(name);
        ASSERT_TRUE(cache.Load(0));
        // `recorded` is tested for having a value, not for being true: an archive that says false
        // also gives the saved points. The unmarked one holds mirrored points, which the cache
        // plays as they are.
        EXPECT_EQ(GetAllVertices(Play(1, TestHair::FromStrands(GetAllStrands(MakeFrame(0))).WithIds({5, 6, 7}))),
                  recorded ? saved : mirrored);
        for (const bool assumed : {false, true}) {
            TestHair loaded;
            ASSERT_TRUE(loaded.LoadFromFile(exporter.filePath.c_str(), {}, assumed));
            // The unmarked archive comes out as saved just when the caller assumes a mirror.
            EXPECT_EQ(GetAllVertices(loaded), recorded || assumed ? saved : mirrored) << assumed;
        }
    }

    // What the cache records it saves as it is, and says so: it loads as recorded whatever is assumed.
    SetPath("recorded.abc");
    Record({1});
    TestHair scratch;
    ASSERT_TRUE(cache.Save(scratch));
    TestHair loaded;
    // Passing true would flip the points if the archive did not say that they are unmirrored.
    ASSERT_TRUE(loaded.LoadFromFile(folder.WideFile("recorded.abc").c_str(), {}, true));
    EXPECT_EQ(GetAllVertices(loaded), saved);
}

TEST(Cacher, RestoresTheLastHairThatHadStrands) {
    Cacher cacher;
    bool changed = true;
    TestHair empty;
    cacher.Evaluate(empty, changed);
    EXPECT_TRUE(changed && !cacher.HasCache());

    for (TestHair hair : {MakeFrame(1), TestHair::OnMesh(TestMesh::Sphere(1, 8, 4), 4), TestHair::Uniform(2, 8)}) {
        cacher.Evaluate(hair, changed);
        EXPECT_TRUE(changed);
        // Comes in as a different hair and must leave with the points of the last one cached;
        // `changed` turns false to show that the cache supplied them.
        TestHair restored = TestHair::Guides();
        cacher.Evaluate(restored, changed);
        EXPECT_FALSE(changed);
        EXPECT_EQ(GetAllStrands(restored), GetAllStrands(hair));
        EXPECT_EQ(restored.HasStrandTopology(), hair.HasStrandTopology());
    }
    // Hair whose strands have equally many points needs one count for the lot, and 2 strands of 8
    // points with 3 coordinates each make 48 values.
    EXPECT_THAT(cacher.GetPointPerStrandCounts(), ElementsAre(8));
    EXPECT_EQ(cacher.GetVertices().size(), 48u);
}

}  // namespace
}  // namespace Quorvel::Plumara
