#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/CurvesWriter.h"
#include "Alembic/Schemas/GeometryParameter.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// Strands of 20 units on a ball of 50, bent a little so that their frames turn along them. They stand for a whole
/// whose longest strand is 30, as a viewport's share does for the render's hair.
TestHair MakeGroom(const TestMesh& ball) {
    TestHair hair = TestHair::OnMesh(ball, 200, 20, 20);
    Noise noise(hair, nullptr);
    noise.SetParameterValue(Noise::Amount, 1.0f);
    noise.Compute(nullptr);
    hair.SetReferenceLength(30);
    return hair;
}

/// The points of each strand in object space, by its id.
std::map<StrandId, std::vector<Vector3f>> ByIds(const IHair& hair, const Xform3f& transform = Xform3f::Identity()) {
    StrandPoints strands = GetAllStrands(hair);
    const std::vector<StrandId> ids = ToVector(hair.ReadStrandIds());
    std::map<StrandId, std::vector<Vector3f>> byId;
    for (size_t i = 0; i < strands.size(); ++i) {
        for (Vector3f& point : strands[i]) point = transform * point;
        byId[ids[i]] = strands[i];
    }
    return byId;
}

/// How far the strand of an id lies at most from the strand of that id in the other.
std::vector<float> GetGaps(const std::map<StrandId, std::vector<Vector3f>>& a,
                           const std::map<StrandId, std::vector<Vector3f>>& b) {
    std::vector<float> gaps;
    for (const auto& [id, points] : a) gaps.push_back(b.contains(id) ? GetLargestDistance(points, b.at(id)) : 1e9f);
    std::ranges::sort(gaps);
    return gaps;
}

/// The rounding of points that go from the strands' space to the file's and back, carried along the strands by their
/// frames: a hundred-thousandth of the size of the groom, some 140 units across.
constexpr float Rounding = 1.4e-3f;

class ReloadedHair : public testing::Test {
protected:
    /// Writes the hair with our exporter and reads it back as Baked Hair does.
    TestHair ExportAndReload(const TestHair& hair) {
        exporter.filePath = folder.WideFile("hair.abc");
        exporter.evaluator = [&](void*, double, float, bool&) {
            return AlembicExporter::AlembicNodeState{&hair, transform};
        };
        EXPECT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0}));
        TestHair reloaded;
        EXPECT_TRUE(reloaded.LoadFromFile(exporter.filePath.c_str(), {}));
        return reloaded;
    }

    const TemporaryFolder folder;
    const TestMesh ball = TestMesh::Sphere(50);
    AlembicExporter exporter;
    Xform3f transform = Xform3f::Identity();
};

struct Shaper {
    const char* name;
    std::function<void(TestHair&)> apply;
};

Curler MakeCurler(CurlParameters::WaveformType waveform) {
    Curler curler;
    curler.Get<CurlParameters::Magnitude>().SetValue(2);
    curler.Get<CurlParameters::Waveform>().SetValue(waveform);
    return curler;
}

const Shaper Shapers[] = {
    {"Curl Helix", [](TestHair& hair) { MakeCurler(CurlParameters::WaveformType::Helix).Compute(hair); }},
    {"Curl Sine", [](TestHair& hair) { MakeCurler(CurlParameters::WaveformType::Sine).Compute(hair); }},
    {"Frizz",
     [](TestHair& hair) {
         Frizzer frizzer(hair, nullptr);
         frizzer.SetParameterValue(Frizzer::Amount, 3.0f);
         frizzer.Compute(nullptr);
     }},
    {"Gravity",
     [](TestHair& hair) {
         Gravity gravity(hair, nullptr);
         gravity.SetForce(0.9f);
         gravity.Compute(nullptr);
     }},
    {"Length",
     [](TestHair& hair) {
         Lengthener lengthener;
         lengthener.SetParameterValue(Lengthener::Value, 0.83f);
         lengthener.Apply(hair, nullptr);
     }},
    {"Noise",
     [](TestHair& hair) {
         Noise noise(hair, nullptr);
         noise.SetParameterValue(Noise::Amount, 2.0f);
         noise.Compute(nullptr);
     }},
};

// The file keeps each root's frame, and the length that strands' shares are taken of, so that operators that wind
// strands about the frames by their share shape the hair read back as they shaped the hair that was written: strand by
// strand, by id. Without them, Curl put the strands a median 5 units apart, and Frizz 1.
TEST_F(ReloadedHair, ShapesAsTheHairThatWasWritten) {
    const TestHair groom = MakeGroom(ball);
    exporter.format = AlembicExporter::Hdf5;
    const TestHair reloadedFromHdf5 = ExportAndReload(groom);
    exporter.format = AlembicExporter::Ogawa;
    const TestHair reloaded = ExportAndReload(groom);
    EXPECT_EQ(GetAllStrands(reloadedFromHdf5, IHair::Strand), GetAllStrands(reloaded, IHair::Strand));
    EXPECT_EQ(reloaded.GetReferenceLength(), 30);
    for (const Shaper& shaper : Shapers) {
        TestHair live = groom, read = reloaded;
        shaper.apply(live);
        shaper.apply(read);
        const std::vector<float> gaps = GetGaps(ByIds(live), ByIds(read));
        ASSERT_EQ(gaps.size(), 200u);
        EXPECT_GT(GetGaps(ByIds(groom), ByIds(live)).back(), 0.1f) << shaper.name << " moves the strands";
        EXPECT_LE(gaps.back(), Rounding) << shaper.name << ", median " << gaps[gaps.size() / 2];
    }
}

// A file without frames, as those written before they were kept, or by other programs, stands its strands in object
// space: Curl winds them about other directions than the hair that was written.
TEST_F(ReloadedHair, ReadFromAFileWithoutFramesStandsInObjectSpace) {
    exporter.exportStrandFrames = false;
    const TestHair groom = MakeGroom(ball);
    TestHair reloaded = ExportAndReload(groom);
    for (const Xform3f& frame : reloaded.ReadStrandToObjectTransforms()) ASSERT_EQ(frame, Xform3f::Identity());
    EXPECT_EQ(reloaded.GetReferenceLength(), 0) << "stands for itself";

    TestHair live = groom;
    Shapers[0].apply(live);
    Shapers[0].apply(reloaded);
    const std::vector<float> gaps = GetGaps(ByIds(live), ByIds(reloaded));
    EXPECT_GT(gaps[gaps.size() / 2], 1) << "median";
}

// The frames are turned as the points are, and mirrored back with them under the placement: the hair read back is
// curled as the hair written, placed as it was.
TEST_F(ReloadedHair, TurnsAndMirrorsTheFramesAsThePoints) {
    const Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(1, 2, 3).normalized(), 0.7f);
    const Xform3f moved = Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2), Vector3f(5, -3, 8));
    const Xform3f mirror = Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f());
    const TestHair groom = MakeGroom(ball);
    for (const bool isMirrored : {false, true}) {
        transform = isMirrored ? moved * mirror : moved;
        exporter.mirroredInZ = isMirrored;
        TestHair live = groom, read = ExportAndReload(groom);
        Shapers[0].apply(live);
        Shapers[0].apply(read);
        const std::vector<float> gaps = GetGaps(ByIds(live, moved), ByIds(read));
        EXPECT_LE(gaps.back(), Rounding) << "mirrored " << isMirrored << ", median " << gaps[gaps.size() / 2];
        EXPECT_NEAR(read.GetReferenceLength(), 30, 1e-5f);
    }
    // Lengths grow with the transform's scale.
    transform = moved * Xform3f::FromColumns(Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2), Vector3f());
    exporter.mirroredInZ = false;
    EXPECT_NEAR(ExportAndReload(groom).GetReferenceLength(), 60, 1e-4f);
}

/// The groom turned about the X axis, as on a mesh that turns.
TestHair Turned(const TestHair& groom, float angle) {
    TestHair turned = groom;
    turned.SetCoordinateSpace(IHair::Strand);
    const Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(1, 0, 0), angle);
    for (Xform3f& frame : turned.WriteStrandToObjectTransforms()) {
        frame = Xform3f::FromColumns(turn * frame.column(0), turn * frame.column(1), turn * frame.column(2),
                                     turn * frame.translation());
    }
    return turned;
}

// An Animation Cache that overwrites its input plays the strands in the frames that their roots had, blended between
// the samples as the points are, from its recording and from its file: Curl after it winds them as it wound the hair
// recorded. Without them, it put the strands a median 3.3 units apart.
TEST_F(ReloadedHair, AnimationCacheOverwritingItsInputPlaysTheRootFrames) {
    const TestHair groom = MakeGroom(ball);
    const auto expectCurledAsRecorded = [&](HairAnimationCache& cache, float time, float angle) {
        TestHair live = Turned(groom, angle), played = groom;
        HairAnimationCache::HairEvaluationContext context;
        cache.Evaluate(time, played, context, nullptr, 1);
        Shapers[0].apply(live);
        Shapers[0].apply(played);
        const std::vector<float> gaps = GetGaps(ByIds(live), ByIds(played));
        EXPECT_LE(gaps.back(), Rounding) << "at " << time << ", median " << gaps[gaps.size() / 2];
    };
    // Curl's noise reads the texture coordinates, which the cache keeps only when asked to.
    const auto setUp = [&](HairAnimationCache& cache) {
        cache.SetParameterValue(HairAnimationCache::OverwriteInput, true);
        cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, true);
        cache.SetParameterValue(HairAnimationCache::FilePath, folder.WideFile("cache.abc").c_str());
    };
    HairAnimationCache recorded;
    setUp(recorded);
    recorded.RecordSample(0, groom);
    recorded.RecordSample(1, Turned(groom, 0.2f));
    TestHair scratch;
    ASSERT_TRUE(recorded.Save(scratch));

    HairAnimationCache loaded;
    setUp(loaded);
    ASSERT_TRUE(loaded.Load(0));
    for (HairAnimationCache* cache : {&recorded, &loaded}) {
        expectCurledAsRecorded(*cache, 0, 0);
        expectCurledAsRecorded(*cache, 1, 0.2f);
    }
}

// Curves that stand for a larger whole, read with curves that stand for themselves, are measured against the longest of
// those wholes and strands.
TEST_F(ReloadedHair, MeasuresCurvesReadTogetherAgainstTheLongestWhole) {
    for (const float longer : {25.0f, 40.0f}) {
        const TestHair share = MakeGroom(ball), own = TestHair::Uniform(3, 5, longer);
        exporter.filePath = folder.WideFile("two.abc");
        exporter.evaluator = [&](void* node, double, float, bool&) {
            return AlembicExporter::AlembicNodeState{*static_cast<int*>(node) == 0 ? &share : &own};
        };
        ASSERT_TRUE(exporter.Export({{std::make_shared<int>(0), L"Share"}, {std::make_shared<int>(1), L"Own"}}, {0}));
        TestHair reloaded;
        ASSERT_TRUE(reloaded.LoadFromFile(exporter.filePath.c_str(), {}));
        ASSERT_EQ(reloaded.GetStrandCount(), 203);
        EXPECT_NEAR(reloaded.GetReferenceLength(), std::max(longer, 30.0f), 1e-4f) << longer;
    }
}

// Frames are read as strictly as the rest of a file: axes that are no numbers or lie along each other stand the strand
// in object space, as do frames that are not one a strand; scaled or skewed axes are made a rotation about the third.
TEST_F(ReloadedHair, TakesOnlyFramesThatMakeARotation) {
    constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix3f frames[] = {
        Matrix3f::FromColumns(Vector3f(0, 0, 3), Vector3f(-1, 2, 0), Vector3f(-3, 0, 0)),
        Matrix3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, Nan, 0), Vector3f(0, 0, 1)),
        Matrix3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 0, 1)),
        Matrix3f::Zero(),
    };
    const auto load = [&](Span<const Matrix3f> stored) {
        const std::string path = folder.File("frames.abc");
        {
            Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("test", ""));
            Alembic::CurvesWriter curves(archive.GetTop(), "Hair",
                                         archive.AddTimeSampling(Alembic::TimeSampling::Uniform(1, 0)));
            const std::vector<Vector3f> points{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1},
                                               {2, 0, 0}, {2, 0, 1}, {3, 0, 0}, {3, 0, 1}};
            curves.Write({.positions = points, .pointCounts = std::vector<int>(4, 2)});
            AddGeometryParameter(curves.GetParameters(), AlembicExporter::AlembicUserKey_strandFrame,
                                 Alembic::DataTypeOf<Matrix3f>, Alembic::Scope::Uniform)
                .WriteArray(stored);
            archive.Commit();
        }
        TestHair hair;
        EXPECT_TRUE(hair.LoadFromFile(folder.WideFile("frames.abc").c_str(), {}));
        return ToVector(hair.ReadStrandToObjectTransforms());
    };

    const std::vector<Xform3f> loaded = load(frames);
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_THAT(loaded[0].column(0), IsNear(Vector3f(0, 0, 1)));
    EXPECT_THAT(loaded[0].column(1), IsNear(Vector3f(0, 1, 0)));
    EXPECT_THAT(loaded[0].column(2), IsNear(Vector3f(-1, 0, 0)));
    EXPECT_EQ(loaded[0].translation(), Vector3f(0, 0, 0)) << "at the root";
    for (int strand = 1; strand < 4; ++strand) {
        Xform3f identity = Xform3f::Identity();
        identity.setTranslation(Vector3f(strand, 0, 0));
        EXPECT_EQ(loaded[strand], identity) << strand;
    }
    for (const Xform3f& frame : load(Span(frames).first(3))) EXPECT_EQ(frame, Xform3f::Identity());

    // Axes too long to square give their directions all the same.
    const Matrix3f longAxes[] = {
        Matrix3f::FromColumns(Vector3f(3e38f, 0, 0), Vector3f(0, 0, -3e38f), Vector3f(0, 3e38f, 0)),
        Matrix3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1e30f)),
        Matrix3f::FromColumns(Vector3f(1e-30f, 0, 0), Vector3f(0, 1e-30f, 0), Vector3f(0, 0, 1e-30f)),
        Matrix3f::Identity(),
    };
    const std::vector<Xform3f> fromLong = load(longAxes);
    ASSERT_EQ(fromLong.size(), 4u);
    EXPECT_THAT(fromLong[0].column(0), IsNear(Vector3f(1, 0, 0)));
    EXPECT_THAT(fromLong[0].column(1), IsNear(Vector3f(0, 0, -1)));
    EXPECT_THAT(fromLong[0].column(2), IsNear(Vector3f(0, 1, 0)));
    for (int strand = 1; strand < 4; ++strand) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_THAT(fromLong[strand].column(axis), IsNear(Xform3f::Identity().column(axis))) << strand;
        }
    }
}

/// Four strands of two points, each one unit along Z, with the parameters that `add` writes beside them.
std::vector<Xform3f> LoadWithParameters(const TemporaryFolder& folder,
                                        const std::function<void(Alembic::OutputProperty&)>& add,
                                        float* referenceLength = nullptr) {
    const std::string path = folder.File("parameters.abc");
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("test", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "Hair",
                                     archive.AddTimeSampling(Alembic::TimeSampling::Uniform(1, 0)));
        const std::vector<Vector3f> points{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1},
                                           {2, 0, 0}, {2, 0, 1}, {3, 0, 0}, {3, 0, 1}};
        curves.Write({.positions = points, .pointCounts = std::vector<int>(4, 2)});
        add(curves.GetParameters());
        archive.Commit();
    }
    TestHair hair;
    EXPECT_TRUE(hair.LoadFromFile(folder.WideFile("parameters.abc").c_str(), {}));
    if (referenceLength) *referenceLength = hair.GetReferenceLength();
    return ToVector(hair.ReadStrandToObjectTransforms());
}

// A length that is no length, or not one value, leaves the strands standing for themselves, as does one so short that
// the strands would be thousands of times as long (with a length of 1e-38, Curl made their points no numbers) or so
// long that they would be less than a thousandth of it (1e30 was taken, and left Curl and Frizz by length flat), with
// one warning; frames of another type or another count than one a strand leave them in object space.
TEST_F(ReloadedHair, IgnoresParametersThatDoNotFit) {
    using Alembic::Scope;
    constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const auto lengthOf = [&](const std::function<void(Alembic::OutputProperty&)>& add) {
        float length = -1;
        LoadWithParameters(folder, add, &length);
        return length;
    };
    const auto constant = [](Alembic::DataType type) {
        return [type](Alembic::OutputProperty& parameters) -> Alembic::OutputProperty& {
            return AddGeometryParameter(parameters, AlembicExporter::AlembicUserKey_referenceLength, type,
                                        Scope::Constant);
        };
    };
    for (const float stored : {-1.0f, 0.0f, Nan, Infinity, -Infinity, 1e-38f, 1e-30f, 1e-4f, 1001.0f, 1e6f, 1e30f}) {
        const LogCapture log;
        EXPECT_EQ(lengthOf([&](auto& p) { constant(Alembic::DataTypeOf<float>)(p).WriteValue(stored); }), 0) << stored;
        EXPECT_EQ(log.Warnings().size(), std::isfinite(stored) && stored > 0 ? 1u : 0u) << stored;
    }
    for (const float stored : {7.5f, 0.01f, 1000.0f}) {
        EXPECT_EQ(lengthOf([&](auto& p) { constant(Alembic::DataTypeOf<float>)(p).WriteValue(stored); }), stored);
    }
    EXPECT_EQ(lengthOf([&](auto& p) { constant(Alembic::DataTypeOf<int>)(p).WriteValue(7); }), 0) << "int";
    EXPECT_EQ(lengthOf([&](auto& p) { constant(Alembic::DataTypeOf<Vector3f>)(p).WriteValue(Vector3f(7, 7, 7)); }), 0)
        << "vector";
    EXPECT_EQ(lengthOf([&](auto& p) {
                  constant(Alembic::DataTypeOf<float>)(p).WriteArray(std::vector<float>{7, 8});
              }),
              0)
        << "two values";
    EXPECT_EQ(lengthOf([&](auto& p) { constant(Alembic::DataTypeOf<float>)(p).WriteArray(std::vector<float>{}); }), 0)
        << "none";

    const Matrix3f turned = Matrix3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    const auto framesOf = [&](Scope scope, Alembic::DataType type, auto values) {
        return LoadWithParameters(folder, [&](Alembic::OutputProperty& parameters) {
            AddGeometryParameter(parameters, AlembicExporter::AlembicUserKey_strandFrame, type, scope)
                .WriteArray(values);
        });
    };
    const auto expectObjectSpace = [](const std::vector<Xform3f>& frames, const char* what) {
        ASSERT_EQ(frames.size(), 4u) << what;
        for (int strand = 0; strand < 4; ++strand) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(frames[strand].column(axis), Xform3f::Identity().column(axis)) << what << " " << strand;
            }
        }
    };
    expectObjectSpace(framesOf(Scope::Vertex, Alembic::DataTypeOf<Matrix3f>, std::vector<Matrix3f>(8, turned)),
                      "one a point");
    expectObjectSpace(framesOf(Scope::Uniform, Alembic::DataTypeOf<Matrix3f>, std::vector<Matrix3f>(5, turned)),
                      "one too many");
    expectObjectSpace(framesOf(Scope::Uniform, Alembic::DataTypeOf<Vector3f>, std::vector<Vector3f>(12)), "vectors");
    expectObjectSpace(framesOf(Scope::Uniform, Alembic::DataTypeOf<float>, std::vector<float>(36, 1.0f)), "floats");
    expectObjectSpace(framesOf(Scope::Uniform, Alembic::DataTypeOf<Matrix3f>, std::vector<Matrix3f>{}), "none");
    // One for all is one for each.
    const std::vector<Xform3f> shared =
        framesOf(Scope::Constant, Alembic::DataTypeOf<Matrix3f>, std::vector<Matrix3f>{turned});
    ASSERT_EQ(shared.size(), 4u);
    for (const Xform3f& frame : shared) EXPECT_THAT(frame.column(0), IsNear(Vector3f(0, 1, 0)));
}

// Curves without frames, read with curves that have them from a file that stores them mirrored, stand in object space
// as they do when read alone.
TEST_F(ReloadedHair, CurvesWithoutFramesBesideCurvesWithThemStandInObjectSpace) {
    const Xform3f mirror = Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f());
    const TestHair share = MakeGroom(ball), own = TestHair::Uniform(3, 5, 4);
    ASSERT_FALSE(own.HasStrandToObjectTransforms());
    for (const bool isMirrored : {false, true}) {
        exporter.filePath = folder.WideFile("mixed.abc");
        exporter.mirroredInZ = isMirrored;
        exporter.evaluator = [&](void* node, double, float, bool&) {
            const TestHair* hair = *static_cast<int*>(node) == 0 ? &share : &own;
            return AlembicExporter::AlembicNodeState{hair, isMirrored ? mirror : Xform3f::Identity()};
        };
        ASSERT_TRUE(exporter.Export({{std::make_shared<int>(0), L"Share"}, {std::make_shared<int>(1), L"Own"}}, {0}));
        TestHair reloaded;
        ASSERT_TRUE(reloaded.LoadFromFile(exporter.filePath.c_str(), {}));
        ASSERT_EQ(reloaded.GetStrandCount(), 203);
        const Span<const Xform3f> frames = reloaded.ReadStrandToObjectTransforms();
        for (int strand = 200; strand < 203; ++strand) {
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(frames[strand].column(axis), Xform3f::Identity().column(axis))
                    << "mirrored " << isMirrored << ", strand " << strand << ", axis " << axis;
            }
        }
    }
}

// An Animation Cache that overwrites hair without frames with strands recorded in theirs gives the hair the frames (it
// wrote them past the end of the hair's empty ones).
TEST_F(ReloadedHair, AnimationCacheOverwritingHairWithoutFramesGivesItTheRecordedFrames) {
    const TestHair groom = MakeGroom(ball);
    HairAnimationCache cache;
    cache.SetParameterValue(HairAnimationCache::OverwriteInput, true);
    cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, true);
    cache.RecordSample(0, groom);
    // Measured against the length of the groom, which the cache keeps.
    TestHair played = TestHair::Uniform(3, 5), live = groom;
    ASSERT_FALSE(played.HasStrandToObjectTransforms());
    HairAnimationCache::HairEvaluationContext context;
    cache.Evaluate(0, played, context, nullptr, 1);
    ASSERT_EQ(played.GetStrandCount(), 200);
    ASSERT_TRUE(played.HasStrandToObjectTransforms());
    Shapers[0].apply(live);
    Shapers[0].apply(played);
    const std::vector<float> gaps = GetGaps(ByIds(live), ByIds(played));
    EXPECT_LE(gaps.back(), Rounding) << "median " << gaps[gaps.size() / 2];
}

// A file sequence keeps the frames of each of its files: hair read from it is curled as the hair of its first frame.
TEST_F(ReloadedHair, FileSequencesKeepTheFramesOfEachFrame) {
    const TestHair groom = MakeGroom(ball), turned = Turned(groom, 0.3f);
    exporter.filePath = folder.WideFile("seq.#.abc");
    exporter.evaluator = [&](void*, double time, float, bool&) {
        return AlembicExporter::AlembicNodeState{time == 0 ? &groom : &turned};
    };
    ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24}));
    for (const auto& [file, written] : {std::pair{"seq.0.abc", &groom}, std::pair{"seq.1.abc", &turned}}) {
        TestHair live = *written, read;
        ASSERT_TRUE(read.LoadFromFile(folder.WideFile(file).c_str(), {})) << file;
        Shapers[0].apply(live);
        Shapers[0].apply(read);
        const std::vector<float> gaps = GetGaps(ByIds(live), ByIds(read));
        EXPECT_LE(gaps.back(), Rounding) << file << ", median " << gaps[gaps.size() / 2];
    }
}

}  // namespace
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// A cache that records into a file, or plays one, in either mode.
void SetUpCache(HairAnimationCache& cache, const std::wstring& path, bool overwrites) {
    cache.SetParameterValue(HairAnimationCache::OverwriteInput, overwrites);
    cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, true);
    cache.SetParameterValue(HairAnimationCache::FilePath, path.c_str());
}

// The Animation Cache keeps the length that its strands' shares are taken of, in its recording and in its file, and
// gives it to the hair that it plays, in either mode and at any share: Curl after it winds each strand as it wound the
// hair recorded, over hair measured against another length or none. Without it, the played hair kept the length of
// the hair that it was played over.
TEST_F(ReloadedHair, AnimationCacheKeepsTheLengthThatSharesAreTakenOf) {
    const TestHair groom = MakeGroom(ball);
    for (const bool overwrites : {false, true}) {
        HairAnimationCache recorded, loaded;
        SetUpCache(recorded, folder.WideFile("kept.abc"), overwrites);
        SetUpCache(loaded, folder.WideFile("kept.abc"), overwrites);
        recorded.RecordSample(0, groom);
        recorded.RecordSample(1, groom);
        TestHair scratch;
        ASSERT_TRUE(recorded.Save(scratch));
        ASSERT_TRUE(loaded.Load(0));
        for (HairAnimationCache* cache : {&recorded, &loaded}) {
            for (const float fraction : overwrites ? std::vector{1.0f, 0.4f} : std::vector{1.0f}) {
                for (const float otherLength : {0.0f, 25.0f, 1e6f}) {
                    const std::string name = fmt::format("overwrites {}, from file {}, share {}, over {}", overwrites,
                                                         cache == &loaded, fraction, otherLength);
                    TestHair played = groom, live = groom;
                    played.SetReferenceLength(otherLength);
                    HairAnimationCache::HairEvaluationContext context;
                    cache->Evaluate(0.5f, played, context, nullptr, fraction);
                    EXPECT_NEAR(played.GetLengthOfLongestInWhole(), 30, 1e-5f) << name;
                    Shapers[0].apply(live);
                    Shapers[0].apply(played);
                    const std::vector<float> gaps = GetGaps(ByIds(played), ByIds(live));
                    ASSERT_FALSE(gaps.empty()) << name;
                    EXPECT_LE(gaps.back(), Rounding) << name << ", median " << gaps[gaps.size() / 2];
                }
            }
        }
    }
}

// Hair recorded as standing for itself is played as standing for itself: an overwriting cache measures its strands
// against the longest of all it holds, at every share, and not against the length of the hair that it replaces.
TEST_F(ReloadedHair, AnimationCacheOverwritingWithHairThatStandsForItselfMeasuresAllItHolds) {
    TestHair groom = MakeGroom(ball);
    groom.SetReferenceLength(0);
    const float longest = groom.GetLengthOfLongestInWhole();
    HairAnimationCache recorded, loaded;
    SetUpCache(recorded, folder.WideFile("own.abc"), true);
    SetUpCache(loaded, folder.WideFile("own.abc"), true);
    recorded.RecordSample(0, groom);
    TestHair scratch;
    ASSERT_TRUE(recorded.Save(scratch));
    ASSERT_TRUE(loaded.Load(0));
    for (HairAnimationCache* cache : {&recorded, &loaded}) {
        for (const float fraction : {1.0f, 0.4f}) {
            TestHair played = MakeGroom(ball);
            HairAnimationCache::HairEvaluationContext context;
            cache->Evaluate(0, played, context, nullptr, fraction);
            EXPECT_NEAR(played.GetLengthOfLongestInWhole(), longest, 1e-4f)
                << "from file " << (cache == &loaded) << ", share " << fraction;
            EXPECT_EQ(played.GetReferenceLength() == 0, fraction == 1) << "share " << fraction;
        }
    }
}

/// The frames of the strands, without their roots.
std::vector<Matrix3f> GetRotations(const IHair& hair) {
    std::vector<Matrix3f> rotations;
    if (!hair.HasStrandToObjectTransforms()) return std::vector<Matrix3f>(hair.GetStrandCount(), Matrix3f::Identity());
    for (const Xform3f& frame : hair.ReadStrandToObjectTransforms())
        rotations.push_back(Matrix3f::FromColumns(frame.column(0), frame.column(1), frame.column(2)));
    return rotations;
}

bool IsNearly(const std::vector<Matrix3f>& a, const std::vector<Matrix3f>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (!(std::abs(a[i](row, column) - b[i](row, column)) <= 1e-4f)) return false;
            }
        }
    }
    return true;
}

// Frames that appear and vanish over a recording: each sample without them stands in object space, in the recording,
// in each file of its sequence and in the files played back in any order, and never takes another sample's frames.
TEST_F(ReloadedHair, AnimationCacheFramesThatAppearAndVanishStandInObjectSpaceWhereTheyAreNot) {
    const TestHair groom = MakeGroom(ball), turned = Turned(groom, 0.3f);
    TestHair plain = groom;
    plain.SetCoordinateSpace(IHair::Object);
    plain.SetUseStrandToObjectTransforms(false);
    const std::vector<Matrix3f> none(200, Matrix3f::Identity()), turnedFrames = GetRotations(turned);
    // Which hair each frame records.
    const std::vector<const TestHair*> frames = {&plain, &turned, &plain, &turned};
    const auto expected = [&](int frame) { return frames[frame] == &plain ? none : turnedFrames; };

    HairAnimationCache recorded;
    SetUpCache(recorded, folder.WideFile("recorded.#.abc"), true);
    for (int frame = 0; frame < std::ssize(frames); ++frame) recorded.RecordSample(frame / 24.0f, *frames[frame]);
    TestHair scratch;
    ASSERT_TRUE(recorded.Save(scratch));
    // The same hair exported as a sequence.
    exporter.filePath = folder.WideFile("exported.#.abc");
    exporter.evaluator = [&](void*, double time, float, bool&) {
        return AlembicExporter::AlembicNodeState{frames[static_cast<int>(std::lround(time * 24))]};
    };
    ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24, 2.0 / 24, 3.0 / 24}));

    for (const char* name : {"recorded", "exported"}) {
        for (int frame = 0; frame < std::ssize(frames); ++frame) {
            TestHair read;
            ASSERT_TRUE(read.LoadFromFile(folder.WideFile(fmt::format("{}.{}.abc", name, frame)).c_str(), {}));
            EXPECT_TRUE(IsNearly(GetRotations(read), expected(frame))) << name << " file " << frame;
        }
        for (const std::vector<int>& order :
             {std::vector{0, 1, 2, 3}, std::vector{3, 2, 1, 0}, std::vector{1, 0, 3, 2}}) {
            HairAnimationCache loaded;
            SetUpCache(loaded, folder.WideFile(fmt::format("{}.#.abc", name)), true);
            for (const int frame : order) ASSERT_TRUE(loaded.Load(frame));
            for (HairAnimationCache* cache : {&recorded, &loaded}) {
                for (const int frame : order) {
                    TestHair played = groom;
                    HairAnimationCache::HairEvaluationContext context;
                    cache->Evaluate(frame / 24.0f, played, context, nullptr, 1);
                    EXPECT_TRUE(IsNearly(GetRotations(played), expected(frame)))
                        << name << " frame " << frame << ", from files " << (cache == &loaded) << ", first "
                        << order[0];
                }
            }
        }
    }
}

// The cache reads a file's length and frames as the loader does: what does not fit leaves its strands standing for
// themselves, in object space.
TEST_F(ReloadedHair, AnimationCacheTakesOnlyLengthsAndFramesThatFit) {
    constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
    const auto play = [&](const std::function<void(Alembic::OutputProperty&)>& add) {
        LoadWithParameters(folder, add);
        HairAnimationCache cache;
        SetUpCache(cache, folder.WideFile("parameters.abc"), true);
        EXPECT_TRUE(cache.Load(0));
        TestHair played = MakeGroom(ball);
        HairAnimationCache::HairEvaluationContext context;
        cache.Evaluate(0, played, context, nullptr, 0.5f);
        return played;
    };
    const auto length = [](float stored) {
        return [stored](Alembic::OutputProperty& parameters) {
            AddGeometryParameter(parameters, AlembicExporter::AlembicUserKey_referenceLength,
                                 Alembic::DataTypeOf<float>, Alembic::Scope::Constant)
                .WriteValue(stored);
        };
    };
    for (const float stored : {-1.0f, Nan, std::numeric_limits<float>::infinity(), 1e-4f, 1e6f, 1e30f}) {
        EXPECT_EQ(play(length(stored)).GetLengthOfLongestInWhole(), 1) << stored;
    }
    for (const float stored : {7.5f, 1000.0f}) EXPECT_EQ(play(length(stored)).GetLengthOfLongestInWhole(), stored);
    const Matrix3f turned = Matrix3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1));
    const TestHair played = play([&](Alembic::OutputProperty& parameters) {
        AddGeometryParameter(parameters, AlembicExporter::AlembicUserKey_strandFrame, Alembic::DataTypeOf<Matrix3f>,
                             Alembic::Scope::Uniform)
            .WriteArray(std::vector<Matrix3f>(5, turned));
    });
    EXPECT_TRUE(IsNearly(GetRotations(played), std::vector<Matrix3f>(played.GetStrandCount(), Matrix3f::Identity())));
}

// A sequence whose files stand for wholes of different lengths plays each frame against its own file's length,
// whichever file was read first, from either kind of archive.
TEST_F(ReloadedHair, AnimationCacheSequencePlaysEachFileAgainstItsOwnLength) {
    TestHair first = MakeGroom(ball), second = MakeGroom(ball);
    second.SetReferenceLength(40);
    exporter.evaluator = [&](void*, double time, float, bool&) {
        return AlembicExporter::AlembicNodeState{time == 0 ? &first : &second};
    };
    for (const int format : {AlembicExporter::Ogawa, AlembicExporter::Hdf5}) {
        exporter.format = format;
        const std::wstring path = folder.WideFile(format == AlembicExporter::Hdf5 ? "hdf5.#.abc" : "ogawa.#.abc");
        exporter.filePath = path;
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24}));
        for (const std::vector<int>& order : {std::vector{0, 1}, std::vector{1, 0}}) {
            HairAnimationCache loaded;
            SetUpCache(loaded, path, true);
            for (const int frame : order) ASSERT_TRUE(loaded.Load(frame));
            for (const int frame : {0, 1}) {
                TestHair played = first;
                HairAnimationCache::HairEvaluationContext context;
                loaded.Evaluate(frame / 24.0f, played, context, nullptr, 0.5f);
                EXPECT_NEAR(played.GetLengthOfLongestInWhole(), frame == 0 ? 30 : 40, 1e-4f)
                    << "format " << format << ", frame " << frame << ", first read " << order[0];
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara {
namespace {

// A single file whose first sample stands in object space keeps the frames of the samples after it, in either kind of
// archive: the frames are written from the first sample that has them on, and each sample before stands in object
// space. They were dropped, as the file had no place for them.
TEST_F(ReloadedHair, FramesThatAppearAfterTheFirstSampleAreKeptInASingleFile) {
    const TestHair groom = MakeGroom(ball), turned = Turned(groom, 0.3f);
    TestHair plain = groom;
    plain.SetCoordinateSpace(IHair::Object);
    plain.SetUseStrandToObjectTransforms(false);
    const std::vector<const TestHair*> samples = {&plain, &plain, &turned, &plain, &groom};
    const auto expected = [&](int sample) {
        return samples[sample] == &plain ? std::vector<Matrix3f>(200, Matrix3f::Identity())
                                         : GetRotations(*samples[sample]);
    };
    exporter.evaluator = [&](void*, double time, float, bool&) {
        return AlembicExporter::AlembicNodeState{samples[static_cast<int>(std::lround(time * 24))]};
    };
    for (const int format : {AlembicExporter::Ogawa, AlembicExporter::Hdf5}) {
        exporter.format = format;
        exporter.filePath = folder.WideFile(format == AlembicExporter::Hdf5 ? "late.hdf5.abc" : "late.ogawa.abc");
        const std::wstring path = exporter.filePath;
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24, 2.0 / 24, 3.0 / 24, 4.0 / 24}));
        HairAnimationCache cache;
        SetUpCache(cache, path, true);
        ASSERT_TRUE(cache.Load(0));
        for (int sample = 0; sample < std::ssize(samples); ++sample) {
            TestHair played = groom;
            HairAnimationCache::HairEvaluationContext context;
            cache.Evaluate(sample / 24.0f, played, context, nullptr, 1);
            EXPECT_TRUE(IsNearly(GetRotations(played), expected(sample))) << "format " << format << ", " << sample;
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara {
namespace {

TestHair WithoutFrames(const TestHair& groom) {
    TestHair plain = groom;
    plain.SetCoordinateSpace(IHair::Object);
    plain.SetUseStrandToObjectTransforms(false);
    return plain;
}

bool StandsInObjectSpace(const IHair& hair) {
    return std::ranges::all_of(hair.ReadStrandToObjectTransforms(), [](const Xform3f& frame) {
        return frame.column(0) == Vector3f(1, 0, 0) && frame.column(1) == Vector3f(0, 1, 0) &&
               frame.column(2) == Vector3f(0, 0, 1);
    });
}

// A file sequence whose files differ in frames and lengths: each frame's hair stands in its own file's frames, in
// object space where that file has none, and is measured against its own file's length, through the loader and the
// Animation Cache, whatever order the frames load in, as each file read alone. Without it, the loader gave the first
// frame, which has no frames, the second frame's frames (and the third none at all).
TEST_F(ReloadedHair, FileSequencesWhoseFilesDifferInFramesAndLengths) {
    const TestHair groom = MakeGroom(ball), plain = WithoutFrames(groom);
    TestHair framed = Turned(groom, 0.3f);
    framed.SetReferenceLength(40);
    const TestHair* const written[] = {&plain, &framed, &plain};
    const double times[] = {0, 1.0 / 24, 2.0 / 24};
    for (const int format : {AlembicExporter::Ogawa, AlembicExporter::Hdf5}) {
        const std::wstring sequence = folder.WideFile("mixed.#.abc");
        exporter.filePath = sequence;
        exporter.format = format;
        exporter.evaluator = [&](void*, double time, float, bool&) {
            return AlembicExporter::AlembicNodeState{written[std::lround(time * 24)]};
        };
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {times[0], times[1], times[2]}));

        AlembicLoader loader;
        ASSERT_TRUE(loader.LoadFromFile(sequence.c_str(), {}, false, AlembicLoader::AllFrames));
        ASSERT_EQ(loader.strandFrames.GetTimes(), loader.positions.GetTimes());
        for (int frame = 0; frame < 3; ++frame) {
            const Core::Array<Matrix3f>& frames = *loader.strandFrames.Find(static_cast<float>(times[frame]));
            ASSERT_EQ(frames.size(), 200u);
            const bool isIdentity =
                std::ranges::all_of(frames, [](const Matrix3f& m) { return m == Matrix3f::Identity(); });
            EXPECT_EQ(isIdentity, frame != 1) << "frame " << frame;
        }

        HairAnimationCache cache;
        cache.SetParameterValue(HairAnimationCache::OverwriteInput, true);
        cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, true);
        cache.SetParameterValue(HairAnimationCache::FilePath, sequence.c_str());
        for (const int frame : {2, 0, 1}) ASSERT_TRUE(cache.Load(frame));
        for (int frame = 0; frame < 3; ++frame) {
            for (const float fraction : {1.0f, 0.5f}) {
                // As the loader reads that frame's file alone.
                TestHair played = groom, live;
                ASSERT_TRUE(live.LoadFromFile(folder.WideFile(fmt::format("mixed.{}.abc", frame)).c_str(), {}));
                HairAnimationCache::HairEvaluationContext context;
                cache.Evaluate(static_cast<float>(times[frame]), played, context, nullptr, fraction);
                EXPECT_EQ(StandsInObjectSpace(played), frame != 1) << "frame " << frame << ", share " << fraction;
                EXPECT_NEAR(played.GetReferenceLength(), frame == 1 ? 40 : 30, 1e-5f) << "frame " << frame;
                Shapers[0].apply(live);
                Shapers[0].apply(played);
                const std::vector<float> gaps = GetGaps(ByIds(played), ByIds(live));
                EXPECT_LE(gaps.back(), Rounding)
                    << "frame " << frame << ", share " << fraction << ", format " << format;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara {
namespace {

// Where the length that shares are taken of changes over time, as that of stretching cards or of guides whose lengths
// change, each played frame has the length of its own sample, blended between samples as the points are, whether
// recorded, saved as one file or a sequence, or exported to either kind of archive. A sample without a length stood
// for itself, and is measured by its longest strand, the first sample's included: between it and a sample with a
// length the two are blended, so that the length does not jump at the sample (it took the other sample's length up to
// the sample, and the input's at it). Every later sample took the first sample's length.
TEST_F(ReloadedHair, AnimationCachePlaysEachSampleAgainstItsOwnLength) {
    const TestHair groom = MakeGroom(ball);
    TestHair own = groom;
    own.SetReferenceLength(0);
    const float ownLongest = own.GetLengthOfLongestInWhole();
    for (const std::vector<float>& lengths : {std::vector<float>{30, 31, 32, 33}, std::vector<float>{0, 31, 0, 33}}) {
        std::vector<TestHair> samples(lengths.size(), groom);
        for (size_t frame = 0; frame < lengths.size(); ++frame) samples[frame].SetReferenceLength(lengths[frame]);
        const auto live = [&](float frame) {
            const auto at = [&](int sample) { return lengths[sample] > 0 ? lengths[sample] : ownLongest; };
            const int lower = static_cast<int>(frame);
            if (frame == lower) return at(lower);
            return at(lower) + (at(lower + 1) - at(lower)) * (frame - lower);
        };
        const std::string schedule = fmt::format("lengths {}", fmt::join(lengths, " "));
        for (const bool overwrites : {false, true}) {
            const auto record = [&](HairAnimationCache& cache, const std::wstring& path) {
                SetUpCache(cache, path, overwrites);
                for (size_t frame = 0; frame < samples.size(); ++frame)
                    cache.RecordSample(frame / 24.0f, samples[frame]);
            };
            HairAnimationCache recorded, toSequence;
            record(recorded, folder.WideFile("recorded.abc"));
            record(toSequence, folder.WideFile("recorded.#.abc"));
            TestHair scratch;
            ASSERT_TRUE(recorded.Save(scratch));
            ASSERT_TRUE(toSequence.Save(scratch));
            for (const int format : {AlembicExporter::Ogawa, AlembicExporter::Hdf5}) {
                exporter.format = format;
                exporter.filePath = folder.WideFile(format == AlembicExporter::Hdf5 ? "hdf5.abc" : "ogawa.abc");
                exporter.evaluator = [&](void*, double time, float, bool&) {
                    return AlembicExporter::AlembicNodeState{&samples[std::lround(time * 24)]};
                };
                ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24, 2.0 / 24, 3.0 / 24}));
            }
            HairAnimationCache file, sequence, ogawa, hdf5;
            SetUpCache(file, folder.WideFile("recorded.abc"), overwrites);
            SetUpCache(sequence, folder.WideFile("recorded.#.abc"), overwrites);
            SetUpCache(ogawa, folder.WideFile("ogawa.abc"), overwrites);
            SetUpCache(hdf5, folder.WideFile("hdf5.abc"), overwrites);
            for (HairAnimationCache* cache : {&file, &ogawa, &hdf5}) ASSERT_TRUE(cache->Load(0));
            for (const int frame : {2, 0, 3, 1}) ASSERT_TRUE(sequence.Load(frame));
            const std::pair<const char*, HairAnimationCache*> all[] = {{"recorded", &recorded},
                                                                       {"saved", &file},
                                                                       {"saved as a sequence", &sequence},
                                                                       {"exported to ogawa", &ogawa},
                                                                       {"exported to hdf5", &hdf5}};
            for (const auto& [name, cache] : all) {
                for (const float fraction : overwrites ? std::vector{1.0f, 0.4f} : std::vector{1.0f}) {
                    for (const float frame : {0.0f, 1.0f, 1.5f, 2.0f, 3.0f}) {
                        TestHair played = own;
                        HairAnimationCache::HairEvaluationContext context;
                        cache->Evaluate(frame / 24.0f, played, context, nullptr, fraction);
                        EXPECT_NEAR(played.GetLengthOfLongestInWhole(), live(frame), 1e-4f)
                            << schedule << ", " << name << ", overwrites " << overwrites << ", share " << fraction
                            << ", frame " << frame;
                    }
                }
            }
        }
    }
}

// What older files and other programs give plays as before: one length written once holds at every time of the points.
// A sequence read whole keeps each file's own length, and a file without one stands for itself at its times.
TEST_F(ReloadedHair, LengthsAreReadAtEachTimeAndOneLengthHoldsForAll) {
    const std::string once = folder.File("once.abc");
    {
        Alembic::OutputArchive archive(once, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("test", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "Hair",
                                     archive.AddTimeSampling(Alembic::TimeSampling::Uniform(1.0 / 24, 0)));
        for (int sample = 0; sample < 3; ++sample) {
            const float y = static_cast<float>(sample);
            curves.Write({.positions = std::vector<Vector3f>{{0, y, 0}, {0, y, 1}, {1, y, 0}, {1, y, 1}},
                          .pointCounts = std::vector<int>(2, 2)});
        }
        AddGeometryParameter(curves.GetParameters(), AlembicExporter::AlembicUserKey_referenceLength,
                             Alembic::DataTypeOf<float>, Alembic::Scope::Constant)
            .WriteValue(7.5f);
        archive.Commit();
    }
    HairAnimationCache cache;
    SetUpCache(cache, folder.WideFile("once.abc"), true);
    ASSERT_TRUE(cache.Load(0));
    for (const float frame : {0.0f, 1.0f, 1.5f, 2.0f}) {
        TestHair played = MakeGroom(ball);
        HairAnimationCache::HairEvaluationContext context;
        cache.Evaluate(frame / 24.0f, played, context, nullptr, 0.5f);
        EXPECT_EQ(played.GetLengthOfLongestInWhole(), 7.5f) << "frame " << frame;
    }

    // Each schedule as a sequence read whole, and as a single file, whose property starts at the first sample that
    // has a length.
    for (const std::vector<float>& lengths : {std::vector<float>{30, 0, 32}, std::vector<float>{0, 0, 32}}) {
        std::vector<TestHair> samples(lengths.size(), MakeGroom(ball));
        for (size_t sample = 0; sample < lengths.size(); ++sample) samples[sample].SetReferenceLength(lengths[sample]);
        exporter.evaluator = [&](void*, double time, float, bool&) {
            return AlembicExporter::AlembicNodeState{&samples[std::lround(time * 24)]};
        };
        for (const char* name : {"whole.#.abc", "single.abc"}) {
            const std::wstring path = folder.WideFile(name);
            exporter.filePath = path;
            ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24, 2.0 / 24}));
            AlembicLoader loader;
            ASSERT_TRUE(loader.LoadFromFile(path.c_str(), {}, false, AlembicLoader::AllFrames));
            std::vector<float> read;
            for (const auto& [time, points] : loader.positions.GetSamples()) {
                const auto* length = loader.referenceLengths.Find(time);
                read.push_back(length ? length->front() : -1);
            }
            EXPECT_THAT(read, testing::Pointwise(testing::FloatNear(1e-4f), lengths)) << name;
            EXPECT_NEAR(loader.referenceLength, lengths[0], 1e-4f) << name;
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// A groom of the same roots recorded otherwise than `groom`: turned, longer, with widths, channels, texture
/// coordinates and groups that it lacks, and measured against another length.
TestHair MakeOtherRecording(const TestHair& groom) {
    TestHair recorded = Turned(groom, 0.3f);
    Shapers[4].apply(recorded);
    const int strands = recorded.GetStrandCount(), vertices = recorded.GetVertexCount();
    std::vector<int> groups(strands);
    for (int strand = 0; strand < strands; ++strand) groups[strand] = strand % 3;
    recorded.WithGroups(groups).WithWidths(std::vector<float>(vertices, 0.25f));
    recorded.AddChannel(IHair::PerVertex, L"v", std::vector<float>(vertices, 3.0f));
    recorded.AddChannel(IHair::PerStrand, L"s", std::vector<float>(strands, 4.0f));
    recorded.AddTextureChannel(IHair::PerStrand, std::vector<Vector3f>(strands, Vector3f(0.5f, 0.5f, 0)));
    recorded.SetReferenceLength(40);
    return recorded;
}

// An Animation Cache that moves its input at amount 0 leaves it as it came, to the bit, in its space, frames,
// measures and every array, and so do all the operators after it: from memory and from its file. So does an amount
// below 0 or one that is no number, as a script or a file may give: the latter played the points whole and left the
// input's length to measure them by. It switched the hair
// to object space and gave it the recorded length, groups, widths and channels, so that every operator after it shaped
// the strands otherwise than without the cache.
TEST_F(ReloadedHair, AnimationCacheAtNoAmountLeavesTheHairAsItCame) {
    TestHair input = MakeGroom(ball);
    input.SetReferenceLength(25);
    input.SetCoordinateSpace(IHair::Strand);
    ASSERT_TRUE(input.HasStrandToObjectTransforms());
    HairAnimationCache recorded, loaded;
    SetUpCache(recorded, folder.WideFile("other.abc"), false);
    SetUpCache(loaded, folder.WideFile("other.abc"), false);
    for (HairAnimationCache* cache : {&recorded, &loaded}) {
        for (const int id : {HairAnimationCache::UseWidths, HairAnimationCache::UseStrandGroups})
            cache->SetParameterValue(id, true);
        cache->SetParameterValue(HairAnimationCache::ApplyAmount, 0.0f);
    }
    const TestHair other = MakeOtherRecording(input);
    recorded.RecordSample(0, other);
    recorded.RecordSample(1, Turned(other, 0.1f));
    TestHair scratch;
    ASSERT_TRUE(recorded.Save(scratch));
    ASSERT_TRUE(loaded.Load(0));
    for (const float amount : {0.0f, -0.5f, std::nanf("")}) {
        for (HairAnimationCache* cache : {&recorded, &loaded}) {
            const std::string from =
                (cache == &loaded ? "from file, amount " : "recorded, amount ") + std::to_string(amount);
            cache->SetParameterValue(HairAnimationCache::ApplyAmount, amount);
            TestHair played = input;
            HairAnimationCache::HairEvaluationContext context;
            cache->Evaluate(0.5f, played, context, &ball, 1);
            EXPECT_THAT(GetDifferences(played, input), testing::IsEmpty()) << from;
            for (const Shaper& shaper : Shapers) {
                TestHair alone = input, after = played;
                shaper.apply(alone);
                shaper.apply(after);
                EXPECT_THAT(GetDifferences(after, alone), testing::IsEmpty()) << from << ", " << shaper.name;
            }
        }
    }
}

// Below full amount, the played hair is measured as its points are blended: amount x recorded + (1 - amount) x the
// input's length, each side measured by its longest strand where it stood for itself. At full amount, hair played from
// a recording that stood for itself is measured by the recorded strands, not by the input's length, so that a
// viewport's share and the render's whole are measured alike; hair that stood for itself played from such a recording
// still does. The recorded length was taken at every amount, or the input's kept.
TEST_F(ReloadedHair, AnimationCacheBlendsTheLengthAsThePoints) {
    const TestHair groom = MakeGroom(ball);
    TestHair recording = MakeOtherRecording(groom);
    recording.SetReferenceLength(0);
    const float recordedLongest = recording.GetLengthOfLongestInWhole();
    TestHair ownGroom = groom;
    ownGroom.SetReferenceLength(0);
    const float inputLongest = ownGroom.GetLengthOfLongestInWhole();
    ASSERT_GT(std::abs(recordedLongest - inputLongest), 1);
    const struct {
        float recorded, input, amount, played;
    } cases[] = {
        {40, 25, 0.25f, 0.25f * 40 + 0.75f * 25},
        {40, 0, 0.5f, 0.5f * 40 + 0.5f * inputLongest},
        {0, 25, 0.5f, 0.5f * recordedLongest + 0.5f * 25},
        {0, 0, 0.5f, 0.5f * recordedLongest + 0.5f * inputLongest},
        {40, 25, 1, 40},
        {0, 25, 1, recordedLongest},
        {0, 0, 1, 0},
    };
    for (const auto& [recordedLength, inputLength, amount, expected] : cases) {
        recording.SetReferenceLength(recordedLength);
        HairAnimationCache recorded, loaded;
        SetUpCache(recorded, folder.WideFile("blend.abc"), false);
        SetUpCache(loaded, folder.WideFile("blend.abc"), false);
        recorded.RecordSample(0, recording);
        TestHair scratch;
        ASSERT_TRUE(recorded.Save(scratch));
        ASSERT_TRUE(loaded.Load(0));
        for (HairAnimationCache* cache : {&recorded, &loaded}) {
            cache->SetParameterValue(HairAnimationCache::ApplyAmount, amount);
            TestHair played = groom;
            played.SetReferenceLength(inputLength);
            HairAnimationCache::HairEvaluationContext context;
            cache->Evaluate(0, played, context, nullptr, 1);
            EXPECT_NEAR(played.GetReferenceLength(), expected, 1e-3f)
                << "recorded " << recordedLength << ", input " << inputLength << ", amount " << amount
                << (cache == &loaded ? ", from file" : "");
        }
    }
}

// A length stored beyond a thousand times the longest strand of its time is refused at that time alone, with one
// warning for each file that holds one, in a single file and in a sequence: that time is measured as one without a
// length is, by its longest strand. 1e9 was taken, and Curl and Frizz by length left the strands flat.
TEST_F(ReloadedHair, AnimationCacheRefusesAHugeLengthAtItsTimeAlone) {
    const TestHair groom = MakeGroom(ball);
    TestHair own = groom;
    own.SetReferenceLength(0);
    const float ownLongest = own.GetLengthOfLongestInWhole();
    std::vector<TestHair> samples(3, groom);
    samples[1].SetReferenceLength(1e9f);
    samples[2].SetReferenceLength(1001 * ownLongest);
    exporter.evaluator = [&](void*, double time, float, bool&) {
        return AlembicExporter::AlembicNodeState{&samples[std::lround(time * 24)]};
    };
    for (const char* name : {"huge.abc", "huge.#.abc"}) {
        const std::wstring path = folder.WideFile(name);
        exporter.filePath = path;
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0, 1.0 / 24, 2.0 / 24}));
        for (const bool overwrites : {false, true}) {
            const LogCapture log;
            HairAnimationCache cache;
            SetUpCache(cache, path, overwrites);
            for (const int frame : {0, 1, 2}) ASSERT_TRUE(cache.Load(frame)) << name;
            EXPECT_EQ(log.Warnings().size(), path.find(L'#') == std::wstring::npos ? 1u : 2u) << name;
            for (const int frame : {0, 1, 2}) {
                TestHair played = own;
                HairAnimationCache::HairEvaluationContext context;
                cache.Evaluate(frame / 24.0f, played, context, nullptr, 1);
                EXPECT_NEAR(played.GetLengthOfLongestInWhole(), frame == 0 ? 30 : ownLongest, 1e-4f)
                    << name << ", overwrites " << overwrites << ", frame " << frame;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
