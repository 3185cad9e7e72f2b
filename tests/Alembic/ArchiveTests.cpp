/*
 * Writes small archives through OutputArchive, reads them back through InputArchive and checks
 * both the values and the files left on disk. Content is added below GetTop() and replaces what
 * lies at the path only at Commit(), so a round trip commits before it opens the path again. The
 * parameterised tests run once for each back end, in a temporary folder of their own; the plain
 * ones after them cover Ogawa hashes, indexed parameters, time lookup and metadata text.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <numeric>
#include <set>
#include <thread>

#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/CurvesReader.h"
#include "Alembic/Schemas/CurvesWriter.h"
#include "Alembic/Schemas/Schema.h"
#include "RawOgawa.h"
#include "Support/Alembic/ArchiveTools.h"

namespace Quorvel::Alembic {
namespace {

using namespace Testing;
using Geometry::Vector2f;
using Geometry::Vector3f;
using testing::ElementsAre;

class AlembicArchive : public testing::TestWithParam<Backend> {
protected:
    size_t CountFiles() const { return std::distance(std::filesystem::directory_iterator(folder.Path()), {}); }

    const TemporaryFolder folder;
    const std::string path = folder.File("test.abc");
};

INSTANTIATE_TEST_SUITE_P(, AlembicArchive, testing::Values(Backend::Ogawa, Backend::Hdf5));

TEST_P(AlembicArchive, IsCompleteOrAbsent) {
    WriteFile(path, "the good file");
    {
        OutputArchive abandoned(path, GetParam(), {});
        abandoned.GetTop().GetProperties().AddArray("a", DataTypeOf<int>).WriteValue(1);
    }
    {
        // No time sampling was added, so index 7 names none. The property still takes its value,
        // and Commit() is where the error must come.
        OutputArchive failing(path, GetParam(), {});
        failing.GetTop().GetProperties().AddArray("a", DataTypeOf<int>, {}, 7).WriteValue(1);
        EXPECT_THROW(failing.Commit(), ArchiveError);
    }
    EXPECT_EQ(ReadFile(path), "the good file");
    // One entry means that neither attempt left a temporary file beside the old one.
    EXPECT_EQ(CountFiles(), 1u);

    // Committing through a link must write to its target and keep the link, so the folder then
    // holds two entries.
    std::filesystem::create_symlink(path, folder.File("link.abc"));
    OutputArchive(folder.File("link.abc"), GetParam(), {}).Commit();
    EXPECT_TRUE(InputArchive::Open(path).top.GetChildren().empty());
    EXPECT_EQ(CountFiles(), 2u);

    for (const std::string& bad : {folder.Path(), folder.File("missing/test.abc"), std::string()}) {
        EXPECT_THROW(OutputArchive(bad, GetParam(), {}), ArchiveError) << bad;
    }
}

TEST_P(AlembicArchive, FailsCleanlyWhenTheDiskIsFull) {
    CopyArchive(AlembicFixture("hair_export"), path, GetParam());
    const std::string good = ReadFile(path);

    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the archive can report.
    const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const size_t room : {size_t(0), good.size() / 3, good.size() - 1}) {
        // Only the soft limit is lowered, since a lowered hard limit could not be raised again
        // without privileges.
        const rlimit limit{room, usual.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The system's reason reaches the error, as a full disk's would.
        EXPECT_THAT([&] { CopyArchive(AlembicFixture("hair_export"), path, GetParam()); },
                    testing::ThrowsMessage<ArchiveError>(testing::HasSubstr("the file would be larger than allowed")));
        setrlimit(RLIMIT_FSIZE, &usual);
    }
    std::signal(SIGXFSZ, usualHandler);
    EXPECT_TRUE(ReadFile(path) == good);
    EXPECT_EQ(CountFiles(), 1u);
}

TEST_P(AlembicArchive, RefusesWhatOtherReadersWouldRefuse) {
    OutputArchive archive(path, GetParam(), {});
    archive.GetTop().AddChild("taken");
    for (const char* name : {"taken", "", "a/b"}) EXPECT_THROW(archive.GetTop().AddChild(name), ArchiveError);

    OutputProperty& scalar = archive.GetTop().GetProperties().AddScalar("s", DataTypeOf<int>);
    EXPECT_THROW(scalar.Repeat(), ArchiveError);
    EXPECT_THROW(scalar.WriteValue(1.0f), ArchiveError);
    EXPECT_THROW(scalar.WriteArray(std::vector{1, 2}), ArchiveError);
    EXPECT_THROW(Metadata({{"key", "a;b"}}), ArchiveError);
    EXPECT_THROW(TimeSampling::Uniform(0, 1), ArchiveError);
    // The times of one cycle must fit in it: 0 and 2 lie further apart than the cycle of 1.
    // Acyclic times must rise, so 1 followed by 1 is refused too.
    EXPECT_THROW(TimeSampling(1, {0, 2}), ArchiveError);
    EXPECT_THROW(TimeSampling(TimeSampling::Acyclic, {1, 1}), ArchiveError);
}

TEST_P(AlembicArchive, HoldsLongListsAndMoreMetadataThanItsTable) {
    constexpr int ObjectCount = 260;
    std::vector<double> times(10'000);
    std::iota(times.begin(), times.end(), 0.5);
    std::vector<int> large(2'500'000);
    std::iota(large.begin(), large.end(), 0);

    OutputArchive output(path, GetParam(), {});
    const uint32_t sampling = output.AddTimeSampling({TimeSampling::Acyclic, times});
    OutputProperty& property = output.GetTop().GetProperties().AddArray("large", DataTypeOf<int>, {}, sampling);
    property.WriteArray(large);
    // One written sample and 9,999 repeats give each of the 10,000 times its sample. Sample i lies
    // at i + 0.5, so the last one is at 9,999.5 and must still read as the one array written.
    for (size_t i = 1; i < times.size(); ++i) property.Repeat();
    for (int i = ObjectCount; i > 0; --i) output.GetTop().AddChild(std::to_string(i), {{"n", std::to_string(i)}});
    output.Commit();

    const InputArchive input = InputArchive::Open(path);
    const InputProperty& read = *input.top.GetProperties().Find("large");
    EXPECT_TRUE(read.Read<int>(9'999) == large);
    EXPECT_EQ(read.GetTime(9'999), 9'999.5);
    EXPECT_THROW(read.Read<uint32_t>(), ArchiveError);
    int expected = ObjectCount;
    for (const InputObject& child : input.top.GetChildren())
        EXPECT_EQ(child.GetMetadata().Get("n"), std::to_string(expected--));
    EXPECT_EQ(expected, 0);
}

TEST_P(AlembicArchive, GivesEqualFilesFromSeveralThreadsAtOnce) {
    {
        // A jthread joins when it is destroyed, so the end of this block waits for the three
        // copies before the files are compared.
        std::vector<std::jthread> threads;
        for (const char* name : {"a", "b", "c"}) {
            threads.emplace_back(CopyArchive, AlembicFixture("hair_export_hdf5"), folder.File(name), GetParam());
        }
    }
    EXPECT_TRUE(ReadFile(folder.File("a")) == ReadFile(folder.File("b")));
    EXPECT_TRUE(ReadFile(folder.File("a")) == ReadFile(folder.File("c")));
}

TEST_P(AlembicArchive, CurvesKeepAllPropertiesInStep) {
    const std::vector<Vector3f> points{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const std::vector<float> widths{3, 2, 1};
    OutputArchive output(path, GetParam(), {});
    CurvesWriter writer(output.GetTop(), "curves", output.AddTimeSampling(TimeSampling::Uniform(0.5, 1)));
    writer.Write({.positions = points, .pointCounts = std::vector{3}});
    writer.Write({.positions = points, .widths = widths});
    // The point count of 3 from the first write still holds here and no longer matches two points.
    // The writer accepts this, and ReadPointCounts(2) throws.
    writer.Write({.positions = std::span(points).first(2)});
    output.Commit();

    const InputArchive input = InputArchive::Open(path);
    ASSERT_TRUE(CurvesSchema.Matches(input.top.GetChildren().at(0)));
    const CurvesReader curves = CurvesReader::Open(input.top.GetChildren().at(0)).value();
    EXPECT_THAT(curves.ReadPointCounts(1), ElementsAre(3));
    EXPECT_THROW(curves.ReadPointCounts(2), ArchiveError);
    EXPECT_TRUE(curves.GetPointCounts().GetHeader().samples.IsConstant());
    EXPECT_EQ(curves.GetWidths()->GetClock().GetSampleCount(), 3u);
    EXPECT_EQ(curves.GetWidths()->GetCount(1), 0u);
    EXPECT_EQ(curves.GetWidths()->GetCount(2), 3u);
    EXPECT_FALSE(curves.GetTextureCoordinates());
}

TEST(AlembicOgawa, ObjectHashesTellEveryDifference) {
    const TemporaryFolder folder;
    const auto hashTree = [&](const char* object, const char* property, int value, double step) {
        OutputArchive archive(folder.File("a"), Backend::Ogawa, {});
        const uint32_t sampling = archive.AddTimeSampling(TimeSampling::Uniform(step, 0));
        OutputProperty& compound =
            archive.GetTop().AddChild("parent").AddChild(object).GetProperties().AddCompound("c");
        compound.AddArray(property, DataTypeOf<int>, {}, sampling).WriteValue(value);
        archive.Commit();
        const RawOgawa file(folder.File("a"));
        // The top object's group lists its properties, its child "parent" and then its header
        // bytes, which end in the 16 compared here. The names and values that vary lie below
        // "parent", so a change must carry upwards to be seen.
        const std::string headers = file.Data(file.Get(file.Field({2, 2})));
        return headers.substr(headers.size() - 16);
    };
    EXPECT_EQ(hashTree("o", "p", 1, 2), hashTree("o", "p", 1, 2));
    // Each later member changes one argument of the first, so five different hashes mean that none
    // of the four changes goes unseen.
    const std::set hashes{hashTree("o", "p", 1, 2), hashTree("x", "p", 1, 2), hashTree("o", "x", 1, 2),
                          hashTree("o", "p", 9, 2), hashTree("o", "p", 1, 9)};
    EXPECT_EQ(hashes.size(), 5u);
}

TEST(AlembicSchemas, ExpandIndexedParameters) {
    const InputArchive archive = InputArchive::Open(AlembicFixture("geom_params"));
    const CurvesReader curves = CurvesReader::Open(archive.top.GetChildren().at(1)).value();
    const GeometryParameter coordinates = curves.GetTextureCoordinates().value();
    EXPECT_EQ(coordinates.GetScope(), Scope::Vertex);
    EXPECT_EQ(curves.GetWidths()->GetScope(), Scope::Uniform);

    // GetCount() must give the expanded count, five here, although only three different values
    // occur.
    std::vector<Vector2f> values(coordinates.GetCount(0));
    ASSERT_TRUE(coordinates.Read(0, std::span(values)));
    EXPECT_THAT(values,
                ElementsAre(Vector2f(0, 0), Vector2f(0.5, 0.25), Vector2f(1, 1), Vector2f(0.5, 0.25), Vector2f(0, 0)));
}

TEST(AlembicTimeSampling, FindsTheSampleInForce) {
    // Samples 0 to 4 lie at 0.75, 1.25, 1.75, 2.25 and 2.75. Time 2.3 thus gives 3, a time before
    // the first gives 0 and one after the last gives 4. As 1.249999 already counts as 1.25, the
    // search allows a small tolerance.
    const TimeSampling cyclic(1, {0.75, 1.25});
    const std::pair<double, uint32_t> cases[] = {{-5, 0}, {1.2, 0}, {1.249999, 1}, {1.25, 1}, {2.3, 3}, {1e30, 4}};
    for (const auto& [time, sample] : cases) EXPECT_EQ(cyclic.GetFloorSample(time, 5), sample) << time;
    EXPECT_EQ(TimeSampling().GetFloorSample(4e9, UINT32_MAX), 4'000'000'000u);
}

TEST(AlembicMetadata, ParsesLeniently) {
    // Keys come out sorted, the first of two equal keys wins, and a value starts after the first
    // '=' and may hold another. The entry c=3, behind one without '=', is lost.
    EXPECT_EQ(Metadata::Parse("b=1;a=x=y;b=2;e=;stop;c=3").GetText(), "a=x=y;b=1");
    EXPECT_EQ(Metadata::Parse("ab=1;b=2").Get("b"), "2");
}

}  // namespace
}  // namespace Quorvel::Alembic
