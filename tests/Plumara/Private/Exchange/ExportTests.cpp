/*
 * Checks the Alembic files written from hair, mostly by comparing text listings of them with
 * fixture archives or expected fragments. The fixture class plays the host: the exporter asks its
 * evaluator for the hair of a node at a time, and the evaluator records the progress, may cancel,
 * and returns a pointer to the one hair object it keeps. A test chooses that hair with Supply,
 * sets the exporter's public options, exports a list of nodes and times, and reads back what is on
 * disk. The remaining tests cover naming, numbered sequences, cancelling and failures that must
 * leave an existing file alone.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <numeric>

#include "Alembic/Schemas/CurvesReader.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/FileSequence.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;
using Node = AlembicExporter::AlembicNode;
using State = AlembicExporter::AlembicNodeState;

/// The strands that the library's sample files hold: they bend further with each frame.
TestHair MakeBendingHair(const std::vector<int>& pointCounts, int node, float frame, float depth) {
    StrandPoints strands;
    std::vector<float> widths;
    std::vector<StrandId> ids;
    std::vector<int> groups;
    for (int strand = 0; strand < std::ssize(pointCounts); ++strand) {
        strands.emplace_back();
        for (int i = 0; i < pointCounts[strand]; ++i) {
            // The sideways offset grows with the square of the point index and linearly with the
            // frame: point 2 at frame 1 moves by 1 * 2 * 2 / 8 = 0.5. Coordinates and widths are
            // built from halves, quarters and eighths, which floats hold exactly, so listings can
            // be compared as text.
            strands.back().emplace_back(strand + frame * i * i / 8, i / 2.0, depth - strand / 4.0);
            widths.push_back(std::ldexp(0.125f, -i));
        }
        // Ids have gaps and differ between nodes, so they cannot be mistaken for indices: strand 1
        // of node 1 gets id 203 and group 2.
        ids.push_back(100 * (node + 1) + 3 * strand);
        groups.push_back(node + strand % 2);
    }
    return TestHair::FromStrands(strands).WithWidths(widths).WithIds(ids).WithGroups(groups);
}

void AddRisingChannel(TestHair& hair, IHair::StrandDataType type, const wchar_t* name, float start) {
    std::vector<float> values;
    // The count depends on the channel type, so values run on from one strand to the next: with a
    // start of 2, strands 0 and 1 get 2 and 2.125.
    for (int i = 0; i < hair.GetElementCount(type); ++i) values.push_back(start + i / 8.0f);
    hair.AddChannel(type, name, values);
}

void AddRootCoordinates(TestHair& hair) {
    std::vector<Vector3f> coordinates;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
        coordinates.emplace_back((strand + 1) / 4.0, 0.75, 9);
    hair.AddTextureChannel(IHair::PerStrand, coordinates);
}

std::string WithoutArchiveMetadata(std::string listing) {
    // Blanks the line of the root object, whose metadata names the writing application, and keeps
    // its line break. The listing must contain that line: if it is not found, erase throws
    // std::out_of_range.
    const size_t start = listing.find("object \"/\"");
    return listing.erase(start, listing.find('\n', start) - start);
}

// Each test gets its own temporary folder and an exporter that is ready to write out.abc there,
// with a small uniform hair as the default supply.
class AlembicExport : public testing::Test {
protected:
    AlembicExport() {
        exporter.filePath = folder.WideFile("out.abc");
        exporter.applicationVersion = "1.0";
        Supply([](int, double) { return TestHair::Uniform(2, 3); });
    }

    /// Like a host, gives the same hair object every time. One without points counts as none.
    void Supply(std::function<TestHair(int node, double time)> make) {
        exporter.evaluator = [this, make](void* node, double time, float progress, bool& cancel) {
            progresses.push_back(progress);
            // The count includes the current call, so it is at least 1 here and a cancelledCall of
            // 0 never cancels. It runs on over several exports, so a test that expects progress or
            // a cancel again has to clear progresses first.
            cancel = std::ssize(progresses) == cancelledCall;
            hair = make(*static_cast<int*>(node), time);
            // The state points at the fixture's hair, which the next call overwrites. An exporter
            // that needs an earlier sample has to keep what it needs from it.
            return State{hair.GetVertexCount() > 0 ? &hair : nullptr, transform};
        };
    }

    static std::vector<Node> Nodes(std::initializer_list<const wchar_t*> names) {
        std::vector<Node> nodes;
        // The node's position is stored as its user data, and the evaluator casts it back to int
        // to tell the nodes apart. The size is read before the node is added, so the first one
        // gets 0.
        for (const wchar_t* name : names) nodes.push_back({std::make_shared<int>(nodes.size()), name});
        return nodes;
    }

    // The order of a directory iteration is unspecified, so lists of several files have to be
    // compared without regard to order.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename());
        return names;
    }

    // Declared before path, which is initialized from it; members are initialized in the order of
    // declaration.
    const TemporaryFolder folder;
    const std::string path = folder.File("out.abc");
    AlembicExporter exporter;
    TestHair hair;
    Xform3f transform = Xform3f::Identity();
    std::vector<float> progresses;
    int cancelledCall = 0;
};

TEST_F(AlembicExport, WritesWhatTheLibraryWritesInBothBackEnds) {
    Supply([](int node, double time) {
        // Times are in seconds at 24 frames per second: 1/24 gives frame 0 and 3/24 gives frame 2.
        // Rounding absorbs the error of the division.
        const float frame = std::round(time * 24) - 1;
        TestHair hair = MakeBendingHair(node == 0 ? std::vector{3, 2, 4} : std::vector{2, 2}, node, frame, 2 * node);
        AddRisingChannel(hair, IHair::PerVertex, L"mask", frame / 2);
        AddRisingChannel(hair, IHair::PerVertex, L"clump", 1);
        AddRisingChannel(hair, IHair::PerStrand, L"weight", 2);
        AddRootCoordinates(hair);
        return hair;
    });
    exporter.description = "two nodes";
    for (const bool isHdf5 : {false, true}) {
        // The flag doubles as the format number: false selects Ogawa and true HDF5.
        exporter.format = isHdf5;
        progresses.clear();
        ASSERT_TRUE(exporter.Export(Nodes({L"Hair", L"Hair"}), {1.0 / 24, 2.0 / 24, 3.0 / 24}));
        const std::string listing = ListArchive(path, isHdf5);
        EXPECT_THAT(listing, HasSubstr("_ai_Application=Plumara 1.0 AlembicExporter v1.0;_ai_Description=two nodes\""));
        EXPECT_EQ(WithoutArchiveMetadata(listing),
                  WithoutArchiveMetadata(AlembicFixtureListing(isHdf5 ? "hair_export_hdf5" : "hair_export")));
        // Two nodes at three times make six evaluations, and progress is the number of the call
        // divided by 5, so the last one reports 1.
        EXPECT_THAT(progresses, ElementsAre(0, 0.2f, 0.4f, 0.6f, 0.8f, 1));
    }
}

TEST_F(AlembicExport, WritesGroomPropertiesNormalsAndVelocitiesAsTheLibraryDoes) {
    Supply([](int node, double time) {
        // The exporter may also ask for times near a sample to find velocities. The nearest half
        // second identifies the sample, and the rest is counted in quarters of a 1/24 second
        // frame: an offset of 1/96 gives round(1) / 4 = 0.25. The bend is linear in the frame, so
        // the velocity does not depend on the offset.
        const double sampleTime = std::round(time * 2) / 2;
        // Empty hair, which the evaluator reports as none: node 0 has a sample time without
        // strands.
        if (sampleTime == 1.5) return TestHair();
        const float frame = (sampleTime == 1) + std::round((time - sampleTime) * 96) / 4;
        TestHair hair = MakeBendingHair(node == 0 ? std::vector{3, 2, 3} : std::vector{2, 3}, node, frame, node);
        if (node == 0) {
            AddRisingChannel(hair, IHair::PerStrand, L"weight", frame / 2);
            AddRootCoordinates(hair);
        } else {
            hair.AddTextureChannel(IHair::PerVertex,
                                   {{0, 0, 0}, {0, 0.25, 0}, {0.25, 0, 0}, {0.25, 0.25, 0}, {0.25, 0.5, 0}});
        }
        // One entry for each strand of node 0. Node 1 has two strands and uses the first two.
        const GuideDependency guides[] = {{{7, -1, -1}, {0.5}}, {{7, -1, -1}, {0.5}}, {{7, -1, -1}, {0.75}}};
        hair.SetUsesGuideDependency(true);
        hair.SetStrandCount(hair.GetStrandCount());
        hair.SetGuideDependencies(0, hair.GetStrandCount(), guides);
        return hair;
    });
    exporter.exportGroomProperties = exporter.exportNormals = exporter.exportVelocities = true;
    // Alembic metadata joins keys and values with an equals sign, so a description that contains
    // one cannot be stored and is left out as a whole.
    exporter.description = "a=b";
    std::vector<Node> nodes = Nodes({L"Groom", L"Still"});
    // Indices into the list of times: the first node is sampled at 0.5, 1 and 1.5, the second at 2
    // alone.
    nodes[0].timeIndices = {0, 1, 2};
    nodes[1].timeIndices = {3};
    ASSERT_TRUE(exporter.Export(nodes, {0.5, 1, 1.5, 2}));

    const std::string listing = ListArchive(path);
    EXPECT_THAT(listing, testing::Not(HasSubstr("_ai_Description")));
    EXPECT_EQ(WithoutArchiveMetadata(listing),
              ReplaceAll_(WithoutArchiveMetadata(AlembicFixtureListing("hair_export_groom")), "fixture writer",
                          exporter.GetApplicationText()));
}

// A repeated point has the normal of the point that it repeats, at the root, in the middle or at the tip, and the
// strand's other points keep theirs; a strand of one point, repeated or not, has no direction, and its normals face
// down.
TEST_F(AlembicExport, GivesARepeatedPointTheNormalOfThePointThatItRepeats) {
    const std::vector<Vector3f> bent{{0, 0, 0}, {0.5f, 1, 0.2f}, {1.5f, 1.2f, 0.1f}, {2, 0.5f, 0.3f}};
    const std::vector<std::vector<int>> repeats{{0}, {2}, {3}, {0, 0, 3, 3}, {1, 1}};
    StrandPoints strands{bent};
    for (const std::vector<int>& repeated : repeats) {
        std::vector<Vector3f> points = bent;
        // Inserting from the back keeps the smaller indices valid, which requires each list to be
        // in ascending order. {0, 0, 3, 3} turns the four points into 0 0 0 1 2 3 3 3.
        for (auto point = repeated.rbegin(); point != repeated.rend(); ++point)
            points.insert(points.begin() + *point, bent[*point]);
        strands.push_back(points);
    }
    strands.push_back({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    strands.push_back({{1, 2, 3}});
    Supply([&](int, double) { return TestHair::FromStrands(strands); });
    exporter.exportNormals = true;
    ASSERT_TRUE(exporter.Export(Nodes({L"a"}), {0}));

    const auto archive = Alembic::InputArchive::Open(path);
    const Alembic::InputProperty* normals =
        archive.top.GetChildren().at(0).GetProperties().GetMembers().at(0).FindArray("N",
                                                                                     Alembic::DataTypeOf<Vector3f>);
    ASSERT_NE(normals, nullptr);
    const std::vector<Vector3f> written = normals->Read<Vector3f>();
    // The unrepeated strand was added first, so its four normals open the array and serve as the
    // reference for the others.
    const std::vector<Vector3f> plain(written.begin(), written.begin() + std::ssize(bent));
    size_t first = bent.size();
    for (const std::vector<int>& repeated : repeats) {
        SCOPED_TRACE(testing::PrintToString(repeated));
        // Repeats the same insertions on the indices 0 to 3, so source[k] tells which original
        // point the k-th written point came from: {2} gives 0 1 2 2 3.
        std::vector<int> source(bent.size());
        std::iota(source.begin(), source.end(), 0);
        for (auto point = repeated.rbegin(); point != repeated.rend(); ++point)
            source.insert(source.begin() + *point, *point);
        for (size_t k = 0; k < source.size(); ++k) EXPECT_EQ(written.at(first + k), plain[source[k]]) << k;
        first += source.size();
    }
    // What remains belongs to the last two strands, three coinciding points and one single point.
    EXPECT_THAT(std::vector(written.begin() + first, written.end()), testing::Each(Vector3f(0, -1, 0)));
}

TEST_F(AlembicExport, TurnsPointsUpBeforeItTransformsThem) {
    // The float cosine of a quarter turn, which is not quite zero. The comparisons are exact, so
    // the rotations have to carry this residue.
    constexpr float c = -4.371139e-08f;
    EXPECT_EQ(GetUpDirectionXform(UpDirection::Y, UpDirection::Y), Xform3f::Identity());
    EXPECT_EQ(GetUpDirectionXform(UpDirection::X, UpDirection::Z), Xform3f(c, 0, -1, 0, 1, 0, 1, 0, c, 0, 0, 0));
    EXPECT_EQ(GetUpDirectionXform(UpDirection::Z, UpDirection::X), Xform3f(c, 0, 1, 0, 1, 0, -1, 0, c, 0, 0, 0));
    EXPECT_EQ(GetUpDirectionXform(UpDirection::Y, UpDirection::X), Xform3f(c, -1, 0, 1, c, 0, 0, 0, 1, 0, 0, 0));
    const AssertionCounter assertions;
    EXPECT_THROW(GetUpDirectionXform(UpDirection::X, UpDirection{3}), std::logic_error);

    // Stored in strand space, and with the strands' vertices out of order.
    Supply([](int, double) {
        const Xform3f lifted(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0);
        TestHair hair =
            TestHair::FromStrands({{{0, 0, 0}}, {{0, 2, 0}}}).WithWidths({1, 2}).WithTransforms({lifted, lifted});
        // Relabels the stored points without converting them. Each is now relative to its strand's
        // frame, which lies 1 higher, so the heights 0 and 2 mean 1 and 3 in the object.
        hair.SetCoordinateSpaceInternal(IHair::Strand);
        std::swap(hair.WriteStrandTopologies()[0], hair.WriteStrandTopologies()[1]);
        return hair;
    });
    exporter.upDirectionTransform = GetUpDirectionXform(UpDirection::Y, UpDirection::Z);
    // Flattens y, doubles z and adds 5 to x. This makes the order visible: heights must be turned
    // into z first, for if the node's transform came first they would be lost.
    transform = Xform3f(1, 0, 0, 0, 0, 0, 0, 0, 2, 5, 0, 0);
    ASSERT_TRUE(exporter.Export(Nodes({L"a"}), {0}));
    // The swap puts the strand of height 3 first: (0, 3, 0) turns to z = 3 and becomes (5, 0, 6),
    // and height 1 becomes (5, 0, 2). Widths follow as 2 1. The bounds are grown on every side by
    // the largest width, 2, so z runs from 2 - 2 = 0 to 6 + 2 = 8.
    EXPECT_THAT(ListArchive(path), testing::AllOf(HasSubstr("dims=2 : 5 0 6 5 0 2\n"), HasSubstr("dims=2 : 2 1\n"),
                                                  HasSubstr(": 3 -2 0 7 2 8\n")));
    exporter.useNodeTransforms = false;
    ASSERT_TRUE(exporter.Export(Nodes({L"a"}), {0}));
    // Without the node's transform, the turn to the new up direction still applies: the heights 3
    // and 1 end up in z, and y keeps the tiny cosine residue.
    EXPECT_THAT(ListArchive(path), HasSubstr(" 3 0 -4.37113883e-08 1\n"));
}

TEST_F(AlembicExport, DescribesTheStrandsAgainWhenTheirLayoutChanges) {
    // Two strands of two points before time 2 and three from then on, so samples 0 and 1 have one
    // layout and samples 2 and 3 another.
    Supply([](int, double time) { return time < 2 ? MakeBendingHair({2, 2}, 0, time, 0) : TestHair::Uniform(3, 2); });
    exporter.exportVelocities = true;
    ASSERT_TRUE(exporter.Export(Nodes({L"a"}), {0, 1, 2, 3}));

    const auto archive = Alembic::InputArchive::Open(path);
    const auto curves = Alembic::CurvesReader::Open(archive.top.GetChildren().at(0)).value();
    const Alembic::InputProperty& ids = curves.GetParameters()[0];
    const Alembic::InputProperty& groups = curves.GetParameters()[1];
    for (uint32_t sample = 0; sample < 4; ++sample) {
        const size_t strandCount = sample < 2 ? 2 : 3;
        EXPECT_EQ(curves.ReadPointCounts(sample).size(), strandCount);
        EXPECT_EQ(curves.GetWidths()->GetCount(sample), 2 * strandCount);
        EXPECT_EQ(ids.GetElementCount(ids.GetSampleAt(sample)), strandCount);
        EXPECT_EQ(groups.GetElementCount(groups.GetSampleAt(sample)), strandCount);
    }
    const auto& velocities = *archive.top.GetChildren()[0].GetProperties().Find(".geom")->Find(".velocities");
    // Sample 2 is the first in the new layout. It gets a velocity for each of its 3 * 2 points,
    // all zero because this hair does not depend on time, instead of differences from the two
    // strands before it.
    EXPECT_EQ(velocities.Read<Vector3f>(2), std::vector<Vector3f>(6));
}

TEST_F(AlembicExport, MakesNamesSafeAndDistinct) {
    Supply([](int, double) {
        TestHair hair = TestHair::Uniform(1, 2);
        hair.AddChannel(IHair::PerVertex, L"a/b", {1, 2});
        hair.AddChannel(IHair::PerStrand, L"a_b", {3});
        return hair;
    });
    exporter.format = AlembicExporter::Hdf5;
    ASSERT_TRUE(exporter.Export(Nodes({L"x/y", L"", L".prop", L"x_y"}), {0}));
    // The slash becomes an underscore, so x/y takes x_y and the later x_y needs a number. An empty
    // name becomes Hair, and .prop gets a number though no other node has that name. Channels
    // share one set of names across vertices and strands, so the second a_b is numbered too.
    for (const char* name : {"/x_y", "/Hair", "/.prop1", "/x_y1", "chan_a_b", "chan_a_b1"}) {
        EXPECT_THAT(ListArchive(path), HasSubstr(Format("\"{}\"", name)));
    }

    // The bar in the folder's name has to survive, since only the part taken from the node's name
    // is made safe. In /../../e the slashes turn into underscores, which keeps the file inside the
    // folder.
    std::filesystem::create_directory(folder.File("a|b"));
    exporter.filePath = folder.WideFile("a|b/out.abc");
    exporter.filePerNode = true;
    ASSERT_TRUE(exporter.Export(Nodes({L"c|d", L"c_d", L"/../../e"}), {0}));
    for (const char* name : {"out_c_d.ABC", "out_c_d1.ABC", "out__.._.._e.ABC"}) {
        EXPECT_TRUE(std::filesystem::exists(folder.File("a|b/") + name)) << name;
    }
    // An export of one file per node leaves filePath at the last file written, so it has to be set
    // again before another export.
    EXPECT_EQ(exporter.filePath, folder.WideFile("a|b/out__.._.._e.ABC"));
}

TEST_F(AlembicExport, WritesAFileForEachFrameOfASequence) {
    // 29.0 / 25 * 25 can land just below 29, and plain truncation would then give 28. Yet 30.5
    // gives 30, and a number too large for a frame gives no value.
    EXPECT_EQ(GetFrameNumber(29.0 / 25, 25), 29);
    EXPECT_EQ(GetFrameNumber(5.0f / 24, 24), 5);
    EXPECT_EQ(GetFrameNumber(1, 30.5), 30);
    EXPECT_FALSE(GetFrameNumber(1e30, 24));

    exporter.filePath = folder.WideFile("h.###.abc");
    exporter.filePerNode = true;
    std::vector<Node> nodes = Nodes({L"a", L"b"});
    nodes[1].timeIndices = {1};
    ASSERT_TRUE(exporter.Export(nodes, {1, 50}));
    // At 24 frames per second, time 1 is frame 24, padded to the three places of the pattern, and
    // time 50 is frame 1200, which is allowed to be wider. The second node has just the later
    // time, so it gets no file for frame 24.
    EXPECT_THAT(Files(), UnorderedElementsAre("h.024_a.ABC", "h.1200_a.ABC", "h.1200_b.ABC"));
    EXPECT_THAT(ListArchive(folder.File("h.1200_b.ABC")), HasSubstr("cycle=0.041666666666666664 max_samples=1 : 50"));
}

TEST_F(AlembicExport, CancellingKeepsWhatWasWrittenAndErasesNothing) {
    cancelledCall = 2;
    // Cancelling counts as success: the first evaluation, node a at time 0, is kept as the only
    // sample, and node b does not appear in the archive.
    ASSERT_TRUE(exporter.Export(Nodes({L"a", L"b"}), {0, 1, 2}));
    EXPECT_THAT(ListArchive(path), testing::AllOf(HasSubstr("\"P\" float32_t[3] sampling=0 samples=1"),
                                                  HasSubstr("sample 0 t=0 : 3\n"), testing::Not(HasSubstr("/b"))));
    // Puts a complete archive where the coming sequence would write its second frame. At one frame
    // per second, times 0, 1 and 2 go to 0.abc, 1.abc and 2.abc, and the cancel comes during the
    // second evaluation.
    std::filesystem::rename(path, folder.File("1.abc"));
    const std::string good = ReadFile(folder.File("1.abc"));

    // Needed for the cancel to happen again: the count has already reached 2 and would otherwise
    // go on from there.
    progresses.clear();
    exporter.filePath = folder.WideFile("#.abc");
    exporter.framesPerSecond = 1;
    ASSERT_TRUE(exporter.Export(Nodes({L"a"}), {0, 1, 2}));
    EXPECT_TRUE(ReadFile(folder.File("1.abc")) == good);

    progresses.clear();
    exporter.filePerNode = true;
    exporter.filePath = folder.WideFile("n.abc");
    ASSERT_TRUE(exporter.Export(Nodes({L"a", L"b"}), {5, 6}));
    // There is no 2.abc and no file for node b: a cancelled export does not create files for the
    // work it did not reach.
    EXPECT_THAT(Files(), UnorderedElementsAre("0.abc", "1.abc", "n_a.ABC"));
}

TEST_F(AlembicExport, FailsWithoutHarmingTheFileThatIsThere) {
    LogCapture log;
    const AssertionCounter assertions;
    WriteFile(path, "good");
    std::vector<Node> nodes = Nodes({L"a"});
    // Three inputs that are refused: no times at all, a time that is not a number, and a time
    // index of 1 into a list with one entry.
    EXPECT_FALSE(exporter.Export(nodes, {}));
    EXPECT_FALSE(exporter.Export(nodes, {0, NAN}));
    EXPECT_FALSE(exporter.Export({{nodes[0].userData, L"a", {1}}}, {0}));

    exporter.format = 2;
    EXPECT_FALSE(exporter.Export(nodes, {0}));
    EXPECT_TRUE(log.Contains("Invalid Alembic format specified: 2"));

    exporter.format = AlembicExporter::Ogawa;
    exporter.evaluator = nullptr;
    // Calling an empty std::function throws, and the exception reaches the caller. Even then the
    // old file keeps its contents and no partial file is left beside it.
    EXPECT_THROW(exporter.Export(nodes, {0}), std::bad_function_call);
    EXPECT_EQ(ReadFile(path), "good");
    EXPECT_THAT(Files(), ElementsAre("out.abc"));

    exporter.filePath = folder.WideFile("missing/out.abc");
    exporter.filePerNode = true;
    // The evaluator is still empty, so a result of false instead of an exception also shows that
    // the file is opened before the first evaluation.
    EXPECT_FALSE(exporter.Export(nodes, {0}));
    // Why is handed to the caller, who says it: the log does not say it again, nor is it a failed check.
    EXPECT_THAT(exporter.failure, testing::HasSubstr("missing/out_a.ABC: No file can be created in "));
    EXPECT_FALSE(log.Contains("No file can be created"));
}

}  // namespace
}  // namespace Quorvel::Plumara
