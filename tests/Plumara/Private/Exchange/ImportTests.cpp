/*
 * Writes or picks Alembic archives of curves and checks what comes back through three readers: the
 * loader, a hair filled from a file, and the animation cache that plays one. Archives come from
 * stored fixtures, from the small builder below, from the archive writer used directly, or from
 * our exporter for round trips. A test works in a temporary folder of its own, usually writing one
 * file there again and again, and an archive has to be committed before it is read. The loader,
 * the captured log and the assertion counter live as long as the test, so a later load sees what
 * an earlier one left, and the log is cleared where a message must belong to one case.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <numeric>

#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/CurvesWriter.h"
#include "Alembic/Schemas/Schema.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/FileSequence.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"
#include "Plumara/Private/Exchange/PackedStrands.h"
#include "Plumara/Private/Operators/Cache/HairAnimationCache.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using Alembic::DataTypeOf;
using Alembic::Scope;
using testing::ElementsAre;
using testing::IsEmpty;

std::wstring Fixture(const char* name) {
    return ToWideChar(AlembicFixture(name));
}

// Enough to identify points made by Scene, whose y and z are zero. For points from fixtures it
// checks one coordinate of three.
std::vector<float> GetXs(const Core::Array<Vector3f>& points) {
    std::vector<float> xs;
    for (const Vector3f& point : points) xs.push_back(point.x());
    return xs;
}

/// Makes up an archive of curves whose points lie on the X axis.
class Scene {
public:
    // The default application name is one that is not taken for ours, so a test has to pass a name
    // such as "Plumara 2" to have its file recognised as our own.
    explicit Scene(const std::string& path, const char* application = "another program",
                   Alembic::Backend backend = Alembic::Backend::Ogawa)
        : archive_(path, backend, Alembic::MakeArchiveMetadata(application, "")) {}
    // A temporary Scene commits at the end of its full statement, so the line after it can already
    // read the file. A Scene kept in a named variable would leave the file uncommitted until its
    // scope ends.
    ~Scene() { archive_.Commit(); }

    /// Adds an object with a sample every second from `start`.
    Scene& Curves(const std::vector<int>& counts, double start, const std::vector<std::vector<float>>& samples) {
        // Replaces the writer of the previous object, so from here on Parameter adds to the new
        // one. The object is named by the number of objects before it, "0", then "1", and messages
        // that name the curves rely on this. Samples lie one second apart: a start of 0.5 with two
        // samples gives the times 0.5 and 1.5.
        curves_.emplace(archive_.GetTop(), std::to_string(archive_.GetTop().GetChildren().size()),
                        archive_.AddTimeSampling(Alembic::TimeSampling::Uniform(1, start)));
        for (const std::vector<float>& xs : samples) {
            std::vector<Vector3f> points;
            for (const float x : xs) points.emplace_back(x, 0, 0);
            // The same counts go with each sample and are not compared with the points, which lets
            // tests write counts that do not fit.
            curves_->Write({.positions = points, .pointCounts = counts});
        }
        return *this;
    }

    // Lets a call give its values in braces, which a vector parameter could not deduce T from. The
    // literals choose the stored type: {1, 2} is written as int, {1u, 0u} as unsigned and {5.0f}
    // as float.
    template <class T>
    Scene& Parameter(const char* name, Scope scope, std::initializer_list<T> values) {
        return Parameter(name, scope, std::vector(values));
    }

    // Needs a call of Curves before it, because the writer is empty until then. The number of
    // values is not checked against the scope, so a parameter that does not fit its curves can be
    // written on purpose.
    template <class T>
    Scene& Parameter(const char* name, Scope scope, const std::vector<T>& values) {
        AddGeometryParameter(curves_->GetParameters(), name, DataTypeOf<T>, scope).WriteArray(values);
        return *this;
    }

private:
    Alembic::OutputArchive archive_;
    // Declared after the archive whose top object it writes under, so it is destroyed first.
    std::optional<Alembic::CurvesWriter> curves_;
};

class AlembicImport : public testing::Test {
protected:
    // Loads into the shared loader with the default options. A load that succeeds takes the place
    // of what the loader held, while one that fails can leave the earlier content, which several
    // tests look at afterwards.
    bool Load(const std::wstring& file, bool firstSampleOnly = false, int frame = AlembicLoader::AllFrames) {
        return loader.LoadFromFile(file.c_str(), {}, firstSampleOnly, frame);
    }

    /// Loads a file in every way, and expects all that comes of it to fit together.
    void ExpectNoHarm(const std::wstring& file) {
        // The result is ignored: a damaged file may load or be refused, and both are fine as long
        // as the process survives.
        TestHair().LoadFromFile(file.c_str(), {});
        if (!Load(file)) return;
        // Positions and widths hold one entry per vertex at each time, so the sum of the strands'
        // point counts is the size that every sample has to have.
        const size_t vertexCount = std::reduce(loader.strandPointCounts.begin(), loader.strandPointCounts.end());
        for (const auto& [time, points] : loader.positions.GetSamples()) EXPECT_EQ(points->size(), vertexCount);
        for (const auto& [time, widths] : loader.widths.GetSamples()) EXPECT_EQ(widths->size(), vertexCount);
        // Channels lie one after the other in a single array, each with a value per vertex: 13
        // vertices and 2 channels make 26 values.
        for (const auto& [time, values] : loader.vertexChannelData.GetSamples()) {
            EXPECT_EQ(values->size(), vertexCount * loader.vertexChannelNames.size());
        }
        // Ids are filled in where a file has none, so there is one for each strand in either case.
        EXPECT_EQ(loader.strandIds.size(), loader.strandPointCounts.size());
    }

    // The two paths below are made from the folder while the fixture is constructed, so the folder
    // has to stay declared before them.
    const TemporaryFolder folder;
    const std::string path = folder.File("in.abc");
    const std::wstring widePath = folder.WideFile("in.abc");
    AlembicLoader loader;
    LogCapture log;
    AssertionCounter assertions;
};

// Inserting at a time that is already held appends to its values, while combining adds only times
// that are not held yet. Time 1 therefore ends as {1, 2} without the 3 of the other set, and time
// 0 comes over with its 4 and is ordered first.
TEST(TimeSamples, AppendToHeldTimesAndKeepThemWhenCombined) {
    TimeSamples<float> samples, other;
    const float values[] = {1, 2, 3, 4};
    samples.Insert(1, values, 1);
    const TimeSamples<float> copy = samples;
    // The order is asked for once before more is inserted, so the later call would fail if it
    // answered with an order kept from here.
    EXPECT_EQ(samples.GetOrderedSamples().size(), 1u);
    samples.Insert(1, values + 1, 1);
    other.Insert(1, values + 2, 1);
    other.Insert(0, values + 3, 1);
    samples.CombineWith(other);
    EXPECT_THAT(samples.GetOrderedSamples(), ElementsAre(testing::Pair(0, testing::Pointee(ElementsAre(4))),
                                                         testing::Pair(1, testing::Pointee(ElementsAre(1, 2)))));
    // The copy was taken before the second insertion at time 1, so sharing its values with the
    // original would show a 2 here.
    EXPECT_THAT(copy.GetFirst(), ElementsAre(1));
}

TEST_F(AlembicImport, KnowsFilesAndSequencesByName) {
    // The extension is matched without regard to case, and a name that is nothing but the
    // extension counts too.
    for (const wchar_t* name : {L"HAIR.ABC", L"hair.Abc", L".abc"}) EXPECT_TRUE(HairBaseSA::CanLoadFromFile(name));
    for (const wchar_t* name : {L"abc", L"hair.abcx", L""}) EXPECT_FALSE(HairBaseSA::CanLoadFromFile(name));
    // Only the file name decides: a # in a folder's name does not make a sequence, and a file name
    // with two separate runs of # is not one either.
    for (const wchar_t* name : {L"#", L"d#/a.##.abc"}) EXPECT_TRUE(IsFileSequence(name));
    for (const wchar_t* name : {L"d#/a.abc", L"a##b##.abc", L""}) EXPECT_FALSE(IsFileSequence(name));

    // The first four are frame numbers and the last four are not: no digits, a letter, a sign, and
    // a number too large for an int. The brackets and the space in the file name have to be
    // matched as they stand.
    for (const char* digits : {"10", "7", "07", "0002", "", "x", "-1", "99999999999"}) {
        WriteFile(folder.File(Format("take (2).{}.abc", digits)), "");
    }
    std::vector<int> frames;
    const auto files = GetOrderedSequenceFileNames(folder.WideFile("take (2).##.abc").c_str(), &frames);
    // Files are ordered by number and not by text, so 10 comes last. The length of the run of #
    // does not limit the digits, as "7" and "0002" both match "##". Two files may share a frame:
    // "07" and "7" are both frame 7, with "07" first.
    ASSERT_THAT(frames, ElementsAre(2, 7, 7, 10));
    EXPECT_EQ(files[1], folder.WideFile("take (2).07.abc"));

    Scene(path, "Plumara 2").Curves({1}, 0, {{0}});
    EXPECT_TRUE(AlembicLoader::IsPlumaraAlembicFile(widePath));
    EXPECT_FALSE(AlembicLoader::IsPlumaraAlembicFile(Fixture("hair_export")));
    // This file is empty, so it is no archive at all. Asking about it has to answer no and not
    // fail.
    EXPECT_FALSE(AlembicLoader::IsPlumaraAlembicFile(files[0]));
}

// Telling whether a file is ours reads no more than its top: a file damaged deeper down, ours or not, is told apart
// before HDF5 walks into the damage.
TEST_F(AlembicImport, KnowsItsOwnArchivesByTheirTopAlone) {
    for (const auto& [application, isOurs] : {std::pair{"Plumara 2", true}, std::pair{"another program", false}}) {
        std::filesystem::remove(path);
        Scene(path, application, Alembic::Backend::Hdf5).Curves({1}, 0, {{0}});
        std::string bytes = ReadFile(path);
        // The last occurrence of the name is the one that is damaged.
        const size_t positions = bytes.rfind("P.smp0");
        ASSERT_NE(positions, std::string::npos);
        bytes[positions] = 'Q';  // in the header of a group three below the top, whose checksum then fails
        std::filesystem::remove(path);
        WriteFile(path, bytes);
        EXPECT_EQ(AlembicLoader::IsPlumaraAlembicFile(widePath), isOurs) << application;
        // Loading goes down to the damaged group and fails whichever program wrote the file, while
        // the question above is answered from the top and still tells the two apart.
        EXPECT_FALSE(Load(widePath));
    }
}

// The same hair stored in both back ends has to read alike. It has five strands of 3, 2, 4, 2 and
// 2 points, 13 in all, and the values of its objects follow one another in a single array for each
// component.
TEST_F(AlembicImport, JoinsTheAnimatedObjectsOfAFile) {
    for (const char* name : {"hair_export", "hair_export_hdf5"}) {
        ASSERT_TRUE(Load(Fixture(name)));
        EXPECT_THAT(loader.strandPointCounts, ElementsAre(3, 2, 4, 2, 2));
        EXPECT_THAT(loader.strandIds, ElementsAre(100, 103, 106, 200, 203));
        EXPECT_THAT(loader.strandGroups, ElementsAre(0, 1, 0, 1, 2));
        EXPECT_THAT(GetXs(loader.textureCoordinates), ElementsAre(0.25, 0.5, 0.75, 0.25, 0.5));
        ASSERT_THAT(loader.positions.GetTimes(), ElementsAre(1.0f / 24, 2.0f / 24, 3.0f / 24));
        EXPECT_EQ(loader.positions.Find(0.125)->back(), Vector3f(1.25, 0.5, 1.75));
        EXPECT_THAT(*loader.strandChannelData.Find(0.125), ElementsAre(2, 2.125, 2.25, 2, 2.125));
        // Compares addresses and not values: the widths found at the third time are the very array
        // of the first.
        EXPECT_EQ(loader.widths.Find(0.125), &loader.widths.GetFirst()) << "what does not change is held once";

        // The order of channel names may differ between the two files, so the test looks up which
        // of the two comes first.
        ASSERT_THAT(loader.vertexChannelNames, testing::UnorderedElementsAre(L"mask", L"clump"));
        // Each channel takes 13 values, one per vertex, so the mask starts at 0 or at 13.
        const float* mask =
            loader.vertexChannelData.Find(2.0f / 24)->data() + (loader.vertexChannelNames[0] == L"mask" ? 0 : 13);
        // The strands start at vertices 0, 3, 5, 9 and 11, so vertices 8 to 10 are the last of the
        // third strand and both of the fourth. A wrong offset between strands would show here.
        EXPECT_THAT(std::vector(mask + 8, mask + 11), ElementsAre(1.5, 0.5, 0.625));
    }
    // With just the first option on and only the first sample wanted, one of the three times is
    // kept. Widths are still held by the loader, while channels, groups and texture coordinates
    // stay empty.
    ASSERT_TRUE(
        loader.LoadFromFile(Fixture("hair_export").c_str(), {true, false, false, false, false, false}, true, -1));
    EXPECT_EQ(loader.positions.GetSamples().size(), 1u);
    EXPECT_FALSE(loader.widths.IsEmpty());
    EXPECT_TRUE(loader.vertexChannelNames.empty() && loader.strandGroups.empty() && loader.textureCoordinates.empty());
}

TEST_F(AlembicImport, EachObjectGivesItsLatestSampleAndComponentsAreCompleted) {
    // The first object has samples at 1 and 2, the second at 0.5 and 1.5, so the joined hair has
    // the four times 0.5, 1, 1.5 and 2. Two parameters do not fit on purpose: strandGroup has
    // three values for one curve, and chan_short has one value for two vertices. Both are left
    // out, which the last two expectations check.
    Scene(path)
        .Curves({1}, 1, {{10}, {11}})
        .Parameter("chan_a", Scope::Uniform, {5.0f})
        .Parameter("strandGroup", Scope::Uniform, {1, 2, 3})
        .Curves({1, 1}, 0.5, {{20, 30}, {21, 31}})
        .Parameter("chan_caf\xE9", Scope::Constant, {7.0f})
        .Parameter("chan_a", Scope::Uniform, {6.0f, 8.0f})
        .Parameter("chan_short", Scope::Vertex, {1.0f})
        .Parameter("strandId", Scope::Uniform, {1u, 0u});
    ASSERT_TRUE(Load(widePath));
    ASSERT_THAT(loader.positions.GetTimes(), ElementsAre(0.5, 1, 1.5, 2));
    // The first object has no sample yet at 0.5, so it gives its earliest, x = 10. At 1.5 it still
    // gives that one, as its next comes at 2, while the second object has already moved to 21 and
    // 31.
    EXPECT_THAT(GetXs(*loader.positions.Find(0.5)), ElementsAre(10, 20, 30));
    EXPECT_THAT(GetXs(*loader.positions.Find(1.5)), ElementsAre(10, 21, 31));
    EXPECT_THAT(GetXs(*loader.positions.Find(2)), ElementsAre(11, 21, 31));
    EXPECT_THAT(loader.strandChannelNames, ElementsAre(L"a", L"caf\u00E9"));
    // Two channels of three strands. For "a" the objects give 5 and then 6, 8. For the second the
    // first object has no value and gets 0, and the constant 7 of the second object is spread over
    // both of its strands. The byte E9 in the stored name is read as the letter U+00E9.
    EXPECT_THAT(*loader.strandChannelData.Find(2), ElementsAre(5, 6, 8, 0, 7, 7));
    // The first object stores no ids and the second stores 1 and 0, so the strand without one gets
    // 2, which is not taken.
    EXPECT_THAT(loader.strandIds, ElementsAre(2, 1, 0));
    EXPECT_THAT(loader.vertexChannelNames, IsEmpty());
    EXPECT_THAT(loader.strandGroups, IsEmpty());

    // Appending keeps the three strands held and adds the one at 40 behind them. The curve at 50,
    // in the second object of the file, does not appear in the result.
    Scene(path).Curves({1}, 3, {{40}}).Parameter("chan_a", Scope::Uniform, {9.0f}).Curves({1}, 0, {{50}});
    ASSERT_TRUE(loader.AppendFromFile(widePath.c_str(), {}, false, nullptr));
    // The appended object starts at time 3, so at 1.5 it gives its first sample.
    EXPECT_THAT(GetXs(*loader.positions.Find(1.5)), ElementsAre(10, 21, 31, 40));
    // Now two channels of four strands: 5, 6, 8, 9 for the first, and 0, 7, 7, 0 for the second,
    // which the appended file does not have.
    EXPECT_THAT(*loader.strandChannelData.Find(3), ElementsAre(5, 6, 8, 9, 0, 7, 7, 0));
}

TEST_F(AlembicImport, ReadsTheFilesOfOtherPrograms) {
    ASSERT_TRUE(Load(Fixture("geom_params")));
    EXPECT_THAT(loader.widths.GetFirst(),
                ElementsAre(0.5, 0.4375, 0.375, 0.3125, 0.25, 0.25, 0.25, 0.125, 0.125, 0.125));
    EXPECT_THAT(GetXs(loader.textureCoordinates), ElementsAre(0.25, 0.25, 0.75, 0.75, 0.75, 0, 0.5, 1, 0.5, 0));
    EXPECT_THAT(loader.vertexChannelData.GetFirst(), ElementsAre(0, 0, 0, 0, 0, 0, 1, 0, 1, 1));

    ASSERT_TRUE(Load(Fixture("user_properties_hdf5")));
    EXPECT_THAT(loader.vertexChannelNames, ElementsAre(L"mask", L"L\u00E4nge"));
    // Two channels of four vertices each, in the order of the names above.
    EXPECT_THAT(*loader.vertexChannelData.Find(0.75), ElementsAre(1, 1.125, 1.25, 1.375, 1.5, 1.625, 1.75, 1.875));
    EXPECT_THAT(loader.strandChannelData.GetFirst(), ElementsAre(0.25, 0.75));
    // Four billion does not fit a signed 32-bit number, so this fails if ids pass through an int.
    // Groups, in contrast, are signed and may be -1.
    EXPECT_THAT(loader.strandIds, ElementsAre(7, 4'000'000'000));
    EXPECT_THAT(loader.strandGroups, ElementsAre(-1, 2));

    ASSERT_TRUE(Load(Fixture("hair_export_groom")));
    EXPECT_THAT(loader.strandIds, ElementsAre(0, 1, 2, 3, 4));

    // Two samples of the first object have other point counts; the other objects have acyclic and cyclic times.
    ASSERT_TRUE(Load(Fixture("animated_curves")));
    EXPECT_THAT(loader.strandPointCounts, ElementsAre(2, 3, 2, 2));
    // Find gives null for a time that is not held and does not fall back on the nearest one.
    EXPECT_FALSE(loader.positions.Find(0.25));
    // Nine points in strands of 2, 3, 2 and 2. Each time gives a value for every strand, though
    // the objects are sampled at different times.
    EXPECT_THAT(GetXs(*loader.positions.Find(0.125)), ElementsAre(0, 0.25, 1, 1.25, 2, 0, 2, 0, 1));
    EXPECT_THAT(GetXs(*loader.positions.Find(1.75)), ElementsAre(0, 0, 1, 1, 1, 0, 2, 0, 3));

    ASSERT_TRUE(Load(Fixture("nested_xforms")));
    EXPECT_EQ(loader.strandPointCounts.size(), 3u);
    ASSERT_TRUE(Load(Fixture("mesh_only")));
    // A file with no curves in it loads and leaves the positions empty. This differs from curves
    // that are there but cannot be used, for which Load fails.
    EXPECT_TRUE(loader.positions.IsEmpty());
    EXPECT_EQ(assertions.Count(), 0);
}

TEST_F(AlembicImport, LaterFilesOfASequenceAddOnlyTimes) {
    // Each file has a strand of one point with two channels, x and -x, and a strand of two points
    // with the id 9 and no channels. The caller chooses which channel name is written first, to
    // vary the order between files.
    const auto writeFrame = [&](const char* name, double time, float x, const char* first, const char* second) {
        Scene(folder.File(name))
            .Curves({1}, time, {{x}})
            .Parameter(first, Scope::Uniform, {x})
            .Parameter(second, Scope::Uniform, {-x})
            .Curves({2}, time, {{x, x}})
            .Parameter("strandId", Scope::Uniform, {9u});
    };
    writeFrame("h.01.abc", 1, 1, "chan_a", "chan_b");
    writeFrame("h.02.abc", 2, 2, "chan_b", "chan_a");
    writeFrame("h.03.abc", 0, 3, "chan_a", "chan_b");
    WriteFile(folder.File("h.04.abc"), "damaged");
    Scene(folder.File("h.05.abc")).Curves({3}, 5, {{5, 5, 5}});
    const std::wstring pattern = folder.WideFile("h.#.abc");

    ASSERT_TRUE(Load(pattern));
    // The first file fixes the strands, and a later one may only add times after those held. The
    // second adds time 2. The third is at time 0, the fourth cannot be read and the fifth has a
    // strand of 3 points instead, so none of these adds anything, yet the load as a whole
    // succeeds.
    EXPECT_THAT(loader.positions.GetTimes(), ElementsAre(1, 2));
    EXPECT_THAT(loader.strandPointCounts, ElementsAre(1, 2));
    EXPECT_THAT(loader.strandIds, ElementsAre(0, 9));
    EXPECT_THAT(loader.strandChannelIndices, ElementsAre(0, 1));
    // Channels are matched by name and not by position: the second file writes chan_b = 2 before
    // chan_a = -2, and the values come out in the order of the first file, a and then b. The
    // strand without channels gets 0 in both.
    EXPECT_THAT(*loader.strandChannelData.Find(2), ElementsAre(-2, 0, 2, 0));

    // Asking for one frame reads that file alone, so the time 0 that was passed over above is
    // loaded here.
    ASSERT_TRUE(Load(pattern, false, 3));
    EXPECT_FALSE(Load(pattern, false, 6));
    // Frame 6 has no file, and the failed load leaves frame 3 in the loader. The frame numbers
    // list each file found, the damaged one too.
    EXPECT_THAT(loader.positions.GetTimes(), ElementsAre(0));
    EXPECT_THAT(loader.sequenceFrameNumbers, ElementsAre(1, 2, 3, 4, 5));
    // A damaged file that is passed over within a whole sequence is an error when its frame is the
    // one asked for.
    EXPECT_FALSE(Load(pattern, false, 4));
    EXPECT_TRUE(log.Contains("Invalid Alembic archive type"));
    // A frame can be asked for only by a pattern. The name of a single file together with a frame
    // is refused.
    EXPECT_FALSE(Load(folder.WideFile("h.01.abc"), false, 1));
}

// Joins axes, given as columns, and a translation into one transform, which turns and scales a
// point first and then moves it.
Xform3f Placed(const Matrix3f& axes, const Vector3f& translation) {
    return Xform3f::FromColumns(axes.column(0), axes.column(1), axes.column(2), translation);
}

/// Fails where a point of `read` lies further than `tolerance` from the one of `expected`, by coordinate.
void ExpectNear(const std::vector<Vector3f>& read, const std::vector<Vector3f>& expected, float tolerance) {
    // Has to stop the function, since the loop indexes both lists by the length of the first.
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(read[i][axis], expected[i][axis], tolerance) << i;
    }
}

// The host's saver stores hair under its object's matrix times a mirror in Z on the right, and turned to the archive's
// up axis before that: every way of reading our archives back gives the points and root frames where the hair stood,
// however it was placed. Archives neither mirrored nor turned are read as they are stored.
TEST_F(AlembicImport, ReadsOurArchivesBackWhereTheirHairStoodHoweverItWasPlaced) {
    // Negates z and is its own inverse. It stands on the right of a placement, so it acts on the
    // hair's own coordinates before the placement does.
    const Xform3f mirror = Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f());
    const auto turn = [](float x, float y, float z, float angle) {
        return Geometry::GetRotationAroundAxis(Vector3f(x, y, z), angle);
    };
    // Scales the axes unequally, so the columns of a placement that contains it are not of unit
    // length and cannot serve as a root frame as they are.
    const Matrix3f stretched = Matrix3f::FromColumns(Vector3f(2, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 3));
    // A flip reverses handedness just as the mirror in z does. Multiplied together the two keep
    // it, so a reader cannot tell from the handedness of the stored matrix whether the archive was
    // mirrored.
    const Matrix3f flipped = Matrix3f::FromColumns(Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    const struct {
        const char* name;
        Xform3f placement;
    } placements[] = {
        {"none", Xform3f::Identity()},
        {"along z", Placed(Matrix3f::Identity(), Vector3f(0, 0, 100))},
        {"about x, along z", Placed(turn(1, 0, 0, 0.6f), Vector3f(0, 0, 100))},
        {"about z, along x", Placed(turn(0, 0, 1, 0.4f), Vector3f(7, 0, 0))},
        {"about y and x, stretched", Placed(turn(0, 1, 0, -1.1f) * turn(1, 0, 0, 0.6f) * stretched, {4, -7, 100})},
        {"flipped", Placed(flipped * turn(1, 0, 0, 0.6f), Vector3f(0, 3, -20))},
    };
    // Leaning strands, each in a frame of its own.
    const StrandPoints strands = {{{0, 0, 0}, {0.5, 1, 0.25}, {1, 2, 1}}, {{2, 0, 1}, {2, 1, 2}}};
    const Matrix3f leaning = Geometry::GetRotationAroundAxis(Vector3f(1, 2, 3).normalized(), 0.7f);
    // The translation of each frame is the first point of its strand. The check of the frames
    // below relies on it.
    const TestHair hair = TestHair::FromStrands(strands).WithIds({4, 9}).WithTransforms(
        {Placed(leaning, strands[0][0]), Placed(turn(0, 1, 0, 2), strands[1][0])});
    AlembicExporter exporter;
    exporter.filePath = widePath;

    // `placement` is where the hair is expected to stand when it is read back, and `stored` is the
    // matrix given to the exporter, which has the mirror multiplied in when there is one.
    const auto check = [&](const std::string& name, const Xform3f& placement, const Xform3f& stored) {
        SCOPED_TRACE(name);
        // Set anew in each check because it holds a reference to `stored`, which ends with this
        // call.
        exporter.evaluator = [&](void*, double, float, bool&) {
            return AlembicExporter::AlembicNodeState{&hair, stored};
        };
        ASSERT_TRUE(exporter.Export({{nullptr, L"Hair"}}, {0}));
        std::vector<Vector3f> expected;
        for (const Vector3f& point : GetAllVertices(hair)) expected.push_back(placement * point);
        // An exporter whose mirroring is not set counts as not mirrored here.
        const bool isAsStored =
            !exporter.mirroredInZ.value_or(false) && exporter.upDirectionTransform == Xform3f::Identity();
        // The third argument must make no difference to an archive of our own: both values have to
        // give the same points and frames.
        for (const bool assumed : {false, true}) {
            TestHair read;
            ASSERT_TRUE(read.LoadFromFile(widePath.c_str(), {}, assumed));
            if (isAsStored) {
                std::vector<Vector3f> asStored;
                // The matrix takes part only if the exporter applies node transforms. This
                // comparison is exact, where the one that follows allows a tolerance.
                const Xform3f whole = (exporter.useNodeTransforms ? stored : Xform3f::Identity()) * Xform3f::Identity();
                for (const Vector3f& point : GetAllVertices(hair)) asStored.push_back(whole * point);
                EXPECT_EQ(GetAllVertices(read), asStored);
            }
            ExpectNear(GetAllVertices(read), expected, 1e-4f);
            // The frames turn with the points, and stand at their roots.
            for (int strand = 0; strand < 2; ++strand) {
                // The first nine elements of a transform are its axes, so this product leaves the
                // translations out. They are compared on their own below.
                const Matrix3f axes =
                    Matrix3f::Generate([&](int i) { return placement[i]; }) *
                    Matrix3f::Generate([&](int i) { return hair.ReadStrandToObjectTransforms()[strand][i]; });
                const Xform3f frame = read.ReadStrandToObjectTransforms()[strand];
                // The axes may be stretched or flipped by the placement, whereas the frame read
                // back is a pure rotation, so the product is reduced to one before they are
                // compared.
                const Matrix3f rotation = GetRootRotation(axes);
                for (int i = 0; i < 9; ++i) EXPECT_NEAR(frame[i], rotation[i], 1e-5f) << "strand " << strand;
                // The first strand has three points, so the roots are points 0 and 3 of the joined
                // list.
                ExpectNear({frame.translation()}, {expected[strand == 0 ? 0 : 3]}, 1e-4f);
            }
        }
        HairAnimationCache cache;
        cache.SetParameterValue(HairAnimationCache::FilePath, widePath.c_str());
        ASSERT_TRUE(cache.Load(0));
        // Starts from the hair before it was placed, so except where the placement is the identity
        // the points match only if Evaluate replaced them.
        TestHair played = hair;
        HairAnimationCache::HairEvaluationContext context;
        cache.Evaluate(0, played, context, nullptr, 1);
        ExpectNear(GetAllVertices(played), expected, 1e-4f);
    };
    for (const UpDirection up : {UpDirection::X, UpDirection::Y, UpDirection::Z}) {
        exporter.upDirectionTransform = GetUpDirectionXform(UpDirection::Y, up);
        for (const bool isPlaced : {true, false}) {
            exporter.useNodeTransforms = isPlaced;
            for (const bool isMirrored : {true, false}) {
                exporter.mirroredInZ = isMirrored;
                for (const auto& [name, placement] : placements) {
                    // Without node transforms the exporter writes the hair's own coordinates, and
                    // a placement would be lost. Only the identity can be expected back then,
                    // which leaves 7 combinations of placing and placement, 14 with and without
                    // the mirror, and 42 over the three up directions.
                    if (!isPlaced && placement != Xform3f::Identity()) continue;
                    check(Format("{}, up {}, placed {}, mirrored {}", name, int(up), isPlaced, isMirrored),
                          isPlaced ? placement : Xform3f::Identity(), isMirrored ? placement * mirror : placement);
                }
            }
        }
    }
    // The loops leave both flags below at false, so they have to be set again. Placement 4 is the
    // turned, stretched and moved one.
    exporter.format = AlembicExporter::Hdf5;
    exporter.useNodeTransforms = true;
    exporter.mirroredInZ = true;
    for (const UpDirection up : {UpDirection::Y, UpDirection::Z}) {
        exporter.upDirectionTransform = GetUpDirectionXform(UpDirection::Y, up);
        check(Format("HDF5, up {}", int(up)), placements[4].placement, placements[4].placement * mirror);
    }
    EXPECT_EQ(assertions.Count(), 0);
}

// Each sample of each curves object is placed back by the transform written with it: hair keyed along Z and about X
// over three frames, two hair objects of different matrices in one archive, an archive per hair object and a file per
// frame all read back where the hair stood at each time, in the loader and in an Animation Cache.
TEST_F(AlembicImport, PlacesEachSampleOfEachObjectBackByItsOwnTransform) {
    const Xform3f mirror = Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f());
    // Both the turn and the move depend on time and on the node, so using the transform of another
    // sample or object shows as a shift: at frame 2, node 1 is turned by 2.3 and stands at (5, 0,
    // 120).
    const auto placement = [](double time, int node) {
        const float frame = static_cast<float>(time * 24);
        return Placed(Geometry::GetRotationAroundAxis(Vector3f(1, 0, 0), 0.3f + 0.5f * frame + float(node)),
                      Vector3f(5.0f * float(node), 0, 100 + 10 * frame));
    };
    const StrandPoints strands = {{{0, 0, 0}, {0.5, 1, 0.25}, {1, 2, 1}}, {{2, 0, 1}, {2, 1, 2}}};
    const TestHair hairs[] = {TestHair::FromStrands(strands), TestHair::FromStrands(strands).WithIdsFrom(10)};
    // What the cache plays on when the archive holds both nodes: the strands of both hairs in file
    // order, with the ids 0 and 1 of the first and 10 and 11 of the second.
    const TestHair both =
        TestHair::FromStrands({strands[0], strands[1], strands[0], strands[1]}).WithIds({0, 1, 10, 11});
    const auto expected = [&](double time, std::initializer_list<int> nodes) {
        std::vector<Vector3f> points;
        for (const int node : nodes)
            for (const Vector3f& point : GetAllVertices(hairs[node])) points.push_back(placement(time, node) * point);
        return points;
    };
    AlembicExporter exporter;
    exporter.mirroredInZ = true;
    exporter.upDirectionTransform = GetUpDirectionXform(UpDirection::Y, UpDirection::Z);
    // The exporter hands back the data of the node it asks about, here an int owned by the node
    // list below, which says which hair and which placement to give.
    exporter.evaluator = [&](void* data, double time, float, bool&) {
        const int node = *static_cast<int*>(data);
        return AlembicExporter::AlembicNodeState{&hairs[node], placement(time, node) * mirror};
    };
    const std::vector<AlembicExporter::AlembicNode> nodes = {{std::make_shared<int>(0), L"A"},
                                                             {std::make_shared<int>(1), L"B"}};
    const std::vector<double> times = {0, 1.0 / 24, 2.0 / 24};
    const auto expectEachTime = [&](const std::wstring& file, std::initializer_list<int> nodes) {
        SCOPED_TRACE(ToMultiByteChar(file));
        ASSERT_TRUE(Load(file));
        ASSERT_EQ(loader.positions.GetSamples().size(), times.size());
        for (const auto& [time, points] : loader.positions.GetSamples()) {
            ExpectNear({points->begin(), points->end()}, expected(time, nodes), 1e-4f);
        }
        HairAnimationCache cache;
        cache.SetParameterValue(HairAnimationCache::FilePath, file.c_str());
        for (int frame = 0; frame < std::ssize(times); ++frame) {
            ASSERT_TRUE(cache.Load(frame));
            // The hair played on needs the strands and ids of the file, so a file of one node
            // takes that node's hair alone.
            TestHair played = nodes.size() == 1 ? hairs[*nodes.begin()] : both;
            HairAnimationCache::HairEvaluationContext context;
            cache.Evaluate(static_cast<float>(times[frame]), played, context, nullptr, 1);
            ExpectNear(GetAllVertices(played), expected(times[frame], nodes), 1e-4f);
        }
    };

    exporter.filePath = widePath;
    ASSERT_TRUE(exporter.Export(nodes, times));
    expectEachTime(widePath, {0, 1});
    // Each node now gets an archive of its own, with the node's name added to the file name. The
    // one of B must hold just the hair of node 1, placed by its own matrices.
    exporter.filePerNode = true;
    exporter.filePath = widePath;
    ASSERT_TRUE(exporter.Export(nodes, times));
    expectEachTime(folder.WideFile("in_B.ABC"), {1});
    exporter.filePerNode = false;
    // With a # in the path each time goes to a file of its own, and reading the same pattern joins
    // the three files into three samples again.
    exporter.filePath = folder.WideFile("frame.#.abc");
    ASSERT_TRUE(exporter.Export({nodes[1]}, times));
    expectEachTime(folder.WideFile("frame.#.abc"), {1});
    EXPECT_EQ(assertions.Count(), 0);
}

// Curves are placed back only by one finite transform at each sample, as our exporter writes it: a transform that is
// not finite refuses the file, and one stored otherwise is passed over.
TEST_F(AlembicImport, PlacesCurvesBackOnlyByAFiniteTransformAtEachSample) {
    // Writes one strand whose transform moves it by z, stored as an array or as a scalar, and
    // gives the points of a hair read from it. An empty result means that the file was refused.
    // The inner block closes the archive before it is read.
    const auto load = [&](bool isArray, double z) {
        {
            Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
            Alembic::CurvesWriter curves(archive.GetTop(), "curves", 0);
            Xform3d moved = Xform3d::Identity();
            moved.setTranslation({0.0, 0.0, z});
            Alembic::OutputProperty& objectProperties = curves.GetObjectProperties();
            const char* const name = AlembicExporter::ReadBackTransformProperty;
            (isArray ? objectProperties.AddArray(name, DataTypeOf<Xform3d>)
                     : objectProperties.AddScalar(name, DataTypeOf<Xform3d>))
                .WriteValue(moved);
            const std::vector<Vector3f> points = {{1, 2, 3}, {4, 5, 6}};
            curves.Write({.positions = points, .pointCounts = std::vector<int>{2}});
            archive.Commit();
        }
        TestHair hair;
        return hair.LoadFromFile(widePath.c_str(), {}) ? GetAllVertices(hair) : std::vector<Vector3f>();
    };
    // The move is added to z, so 3 and 6 become 13 and 16. Stored as an array the same transform
    // is passed over, and the points come back as written.
    EXPECT_THAT(load(false, 10), ElementsAre(Vector3f(1, 2, 13), Vector3f(4, 5, 16)));
    EXPECT_THAT(load(true, 10), ElementsAre(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    EXPECT_THAT(load(false, NAN), IsEmpty());
    EXPECT_TRUE(log.Contains("The transform that places curves back is not finite"));
    EXPECT_EQ(assertions.Count(), 0);
}

// Points and widths reach every operator and the render as they are read: where one is not finite as stored, or where
// a finite transform places a point beyond the range of a float, the file is refused with why, by every way that reads
// it, and what was loaded before stays as it was.
TEST_F(AlembicImport, RefusesCurvesWhosePointsOrWidthsAreNotFinite) {
    struct Case {
        const char* name;
        Vector3f point;
        float width;
        // Doubles, because the cases need transforms that are finite as stored but whose results
        // exceed a float, such as 1e39 where the largest float is about 3.4e38.
        double scale, move;
        const char* problem;
    };
    const Case cases[] = {
        {"a point that is not a number", {NAN, 0, 0}, 0.1f, 1, 0, "A point of the curves is not finite"},
        {"an infinite point", {0, -INFINITY, 0}, 0.1f, 1, 0, "A point of the curves is not finite"},
        {"a width that is not a number", {1, 0, 0}, NAN, 1, 0, "A width of the curves is not finite"},
        {"an infinite width", {1, 0, 0}, INFINITY, 1, 0, "A width of the curves is not finite"},
        {"a huge scale", {1, 0, 0}, 0.1f, 1e300, 0, "not finite where their transform places it back"},
        {"a huge move", {1, 0, 0}, 0.1f, 1, 1e300, "not finite where their transform places it back"},
        {"a scale just beyond floats", {1, 0, 0}, 0.1f, 1e39, 0, "not finite where their transform places it back"},
    };
    const std::wstring soundPath = folder.WideFile("sound.abc");
    Scene(folder.File("sound.abc"), "Plumara").Curves({2}, 0, {{7, 8}});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        {
            Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
            Alembic::CurvesWriter curves(archive.GetTop(), "curves", 0);
            // The first four cases get no transform at all, so their refusal comes from the stored
            // values themselves.
            if (test.scale != 1 || test.move != 0) {
                // The translation is set after scaling, so the move is not scaled as well.
                Xform3d placement = Xform3d::Identity() * test.scale;
                placement.setTranslation({test.move, 0, 0});
                curves.GetObjectProperties()
                    .AddScalar(AlembicExporter::ReadBackTransformProperty, DataTypeOf<Xform3d>)
                    .WriteValue(placement);
            }
            const std::vector<Vector3f> points = {{0, 1, 0}, test.point, {0, 0, 0}, {0, 0, 1}};
            curves.Write({.positions = points,
                          .pointCounts = std::vector<int>{2, 2},
                          .widths = std::vector<float>{0.1f, test.width, 0.1f, 0.1f}});
            archive.Commit();
        }
        log.Clear();
        // Holds strands beforehand, so the comparison below shows that a failed load changed
        // nothing.
        TestHair hair = TestHair::Uniform(3, 2);
        const std::vector<Vector3f> before = GetAllVertices(hair);
        EXPECT_FALSE(hair.LoadFromFile(widePath.c_str(), {}));
        EXPECT_EQ(GetAllVertices(hair), before);
        EXPECT_TRUE(log.Contains(test.problem));

        // Joined to curves that were read before, which stay as they were.
        ASSERT_TRUE(Load(soundPath));
        EXPECT_FALSE(loader.AppendFromFile(widePath.c_str(), {}, false, nullptr));
        EXPECT_THAT(GetXs(loader.positions.GetFirst()), ElementsAre(7, 8));

        HairAnimationCache cache;
        cache.SetParameterValue(HairAnimationCache::FilePath, widePath.c_str());
        cache.SetParameterValue(HairAnimationCache::UseWidths, true);
        // The cache reports a refused file by an exception with the reason, where the loader and
        // the hair return false and log it.
        try {
            cache.Load(0);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(test.problem));
        }
        EXPECT_FALSE(cache.HasSamples());
    }
    // Widths that an Animation Cache does not take do not keep it from the points.
    HairAnimationCache cache;
    // The path still names the last refused file here. That file is rewritten in the block below,
    // and the cache does not load before then.
    cache.SetParameterValue(HairAnimationCache::FilePath, widePath.c_str());
    cache.SetParameterValue(HairAnimationCache::UseWidths, false);
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "curves", 0);
        curves.Write({.positions = std::vector<Vector3f>{{0, 1, 0}, {1, 1, 0}},
                      .pointCounts = std::vector<int>{2},
                      .widths = std::vector<float>{0.1f, NAN}});
        archive.Commit();
    }
    EXPECT_TRUE(cache.Load(0));
    // Nor a hair from them, which has the default width in their place: the check is the reading's, not the caller's.
    TestHair hair;
    ASSERT_TRUE(hair.LoadFromFile(widePath.c_str(), {.vertices = true, .widths = false}));
    EXPECT_THAT(ToVector(hair.ReadWidths()), testing::Each(HairBaseSA::DefaultWidth));
    EXPECT_EQ(assertions.Count(), 0);
}

// Texture coordinates and channels reach the operators and the render as they are read, as points do: one value that
// is not finite refuses the file, whichever back end holds it, in the first or the last
// piece of a large array, in a later sample alone or in a later file of a sequence, and what was loaded before stays.
TEST_F(AlembicImport, RefusesCurvesWhoseOtherValuesAreNotFinite) {
    // Writes `strandCount` curves of 2 points at two times, with `value` at the first or the last place of one sample
    // of one component and 0.5 everywhere else.
    struct Component {
        const char* name;
        const char* problem;
        bool hasLaterSamples;  ///< Whether the loader reads its later samples.
        // May shorten `samples` when the component is stored as a single sample. Texture
        // coordinates are only shortened here, as they are written together with the points
        // further down.
        std::function<void(Alembic::CurvesWriter&, uint32_t sampling, std::vector<std::vector<float>>& samples)> add;
        // Fixes the array's length for strands of two points: 4 for two coordinates at each point,
        // 2 for a value at each vertex and 1 for a value at each strand.
        size_t floatsPerStrand;
    };
    using Samples = std::vector<std::vector<float>>;
    // Captures by value, because the function it returns is stored in the table and runs after
    // these arguments are gone.
    const auto parameter = [](const char* name, Alembic::DataType type, Scope scope) {
        return [=](Alembic::CurvesWriter& curves, uint32_t sampling, Samples& samples) {
            Alembic::OutputProperty& property =
                AddGeometryParameter(curves.GetParameters(), name, type, scope, sampling);
            for (const std::vector<float>& values : samples) property.Write(type, std::as_bytes(std::span(values)));
        };
    };
    const auto olderChannels = [](const char* namesKey, const char* dataKey, bool isTimed) {
        return [=](Alembic::CurvesWriter& curves, uint32_t sampling, Samples& samples) {
            Alembic::OutputProperty& properties = curves.GetUserProperties();
            const char name[] = "older";
            // The span covers the whole char array, so the zero that ends the name is written too,
            // six bytes for "older".
            properties.AddArray(namesKey, Alembic::StringType)
                .Write(Alembic::StringType, std::as_bytes(std::span(name)));
            Alembic::OutputProperty& data = properties.AddArray(dataKey, DataTypeOf<float>, {}, isTimed ? sampling : 0);
            // The samples of strand data are not times: all of a channel is in one.
            if (!isTimed) samples.resize(1);
            for (const std::vector<float>& values : samples) data.WriteArray(values);
        };
    };
    // The prefix "chan_" of a stored parameter is not part of the channel's name, so messages
    // speak of clump and group. The older form keeps its names in an array of their own, without a
    // prefix.
    const Component components[] = {
        {"texture coordinates", "A texture coordinate of the curves is not finite", false,
         [](Alembic::CurvesWriter&, uint32_t, Samples& samples) { samples.resize(1); }, 4},
        {"a vertex channel", "A value of the channel clump of the curves is not finite", true,
         parameter("chan_clump", DataTypeOf<float>, Scope::Vertex), 2},
        {"a strand channel", "A value of the channel group of the curves is not finite", true,
         parameter("chan_group", DataTypeOf<float>, Scope::Uniform), 1},
        {"an older vertex channel", "A value of the channel older of the curves is not finite", true,
         olderChannels(AlembicExporter::AlembicUserKey_VertexChannelNames, AlembicExporter::AlembicUserKey_VertexData,
                       true),
         2},
        {"an older strand channel", "A value of the channel older of the curves is not finite", false,
         olderChannels(AlembicExporter::AlembicUserKey_StrandChannelNames, AlembicExporter::AlembicUserKey_StrandData,
                       false),
         1},
    };
    struct Damage {
        int sample;
        bool isLast;
        float value;
    };
    const auto write = [&](const std::string& file, Alembic::Backend backend, const Component& component,
                           int strandCount, std::optional<Damage> damage) {
        Alembic::OutputArchive archive(file, backend, Alembic::MakeArchiveMetadata("Plumara", ""));
        const uint32_t sampling = archive.AddTimeSampling(Alembic::TimeSampling::Uniform(1.0 / 24, 0));
        Alembic::CurvesWriter curves(archive.GetTop(), "curves", sampling);
        Samples samples(2, std::vector<float>(strandCount * component.floatsPerStrand, 0.5f));
        // The value has to be put in before `add` runs, since that is what writes the samples of
        // the channels.
        if (damage) {
            std::vector<float>& damaged = samples[damage->sample];
            (damage->isLast ? damaged.back() : damaged.front()) = damage->value;
        }
        component.add(curves, sampling, samples);
        std::vector<Vector3f> points(2 * strandCount);
        // Strand i stands at x = i and runs from y = 0 to y = 1, so the points themselves are
        // finite and cannot be the reason for a refusal.
        for (size_t i = 0; i < points.size(); ++i) points[i] = {float(i / 2), float(i % 2), 0};
        const std::vector<int> counts(strandCount, 2);
        for (int sample = 0; sample < 2; ++sample) {
            const bool hasCoordinates = sample == 0 && std::string_view(component.name) == "texture coordinates";
            // Takes the floats in pairs: three strands have 12 floats, which make 6 coordinates,
            // one for each point. The other components leave the span unused.
            const std::span<const Vector2f> coordinates(reinterpret_cast<const Vector2f*>(samples[0].data()),
                                                        samples[0].size() / 2);
            curves.Write({.positions = points,
                          .pointCounts = counts,
                          .textureCoordinates = hasCoordinates ? std::optional(coordinates) : std::nullopt});
        }
        archive.Commit();
    };
    const std::wstring soundPath = folder.WideFile("sound.abc");
    Scene(folder.File("sound.abc"), "Plumara").Curves({2}, 0, {{7, 8}});
    const auto makeCache = [](const std::wstring& file) {
        auto cache = std::make_unique<HairAnimationCache>();
        cache->SetParameterValue(HairAnimationCache::FilePath, file.c_str());
        // Both options are needed for the cache to read the damaged values. The next test shows
        // that it takes such files with them off.
        cache->SetParameterValue(HairAnimationCache::UseTextureCoordinates, true);
        cache->SetParameterValue(HairAnimationCache::UseChannelData, true);
        return cache;
    };
    const auto expectThrows = [](const auto& load, const char* problem) {
        try {
            load();
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(problem));
        }
    };
    for (const Component& component : components) {
        SCOPED_TRACE(component.name);
        for (const Alembic::Backend backend : {Alembic::Backend::Ogawa, Alembic::Backend::Hdf5}) {
            for (const float value : {NAN, -INFINITY}) {
                SCOPED_TRACE(testing::Message() << "backend " << int(backend) << ", " << value);
                write(path, backend, component, 3, Damage{0, true, value});
                log.Clear();
                TestHair hair = TestHair::Uniform(3, 2);
                const std::vector<Vector3f> before = GetAllVertices(hair);
                EXPECT_FALSE(hair.LoadFromFile(widePath.c_str(), {}));
                EXPECT_EQ(GetAllVertices(hair), before);
                EXPECT_TRUE(log.Contains(component.problem));

                // Joined to curves that were read before, which stay as they were.
                ASSERT_TRUE(Load(soundPath));
                EXPECT_FALSE(loader.AppendFromFile(widePath.c_str(), {}, false, nullptr));
                EXPECT_THAT(GetXs(loader.positions.GetFirst()), ElementsAre(7, 8));

                const auto cache = makeCache(widePath);
                expectThrows([&] { cache->Load(0); }, component.problem);
                EXPECT_FALSE(cache->HasSamples());
            }
        }
        // Either end of an array that is read in several pieces: 550,000 strands have more than 2 MiB of any value.
        for (const bool isLast : {false, true}) {
            // The smallest component has one float per strand: 550,000 times 4 bytes is 2,200,000,
            // above the 2,097,152 of 2 MiB.
            SCOPED_TRACE(isLast ? "the last piece" : "the first piece");
            write(path, Alembic::Backend::Ogawa, component, 550'000, Damage{0, isLast, NAN});
            log.Clear();
            EXPECT_FALSE(Load(widePath));
            EXPECT_TRUE(log.Contains(component.problem));
        }
        // Components whose later samples are not read have nothing to damage at the second time.
        if (!component.hasLaterSamples) continue;
        // Only at the second time: hair of the first time alone has nothing that is not finite.
        write(path, Alembic::Backend::Ogawa, component, 3, Damage{1, false, NAN});
        TestHair hair = TestHair::Uniform(3, 2);
        // A hair takes the first time alone and loads, while the loader reads every time of the
        // file and refuses it. The cache refuses it as well, even when asked for frame 0.
        EXPECT_TRUE(hair.LoadFromFile(widePath.c_str(), {}));
        log.Clear();
        EXPECT_FALSE(Load(widePath));
        EXPECT_TRUE(log.Contains(component.problem));
        expectThrows([&] { makeCache(widePath)->Load(0); }, component.problem);

        // Only in the second file of a sequence: the first frame stays played.
        write(folder.File("frame.1.abc"), Alembic::Backend::Ogawa, component, 3, std::nullopt);
        write(folder.File("frame.2.abc"), Alembic::Backend::Ogawa, component, 3, Damage{0, false, INFINITY});
        const auto cache = makeCache(folder.WideFile("frame.#.abc"));
        EXPECT_TRUE(cache->Load(1));
        expectThrows([&] { cache->Load(2); }, component.problem);
        // The failed second frame must not clear the samples of the first.
        EXPECT_TRUE(cache->HasSamples());
    }
    // Values that are finite load, each as it was written.
    for (const Component& component : components) {
        SCOPED_TRACE(component.name);
        write(path, Alembic::Backend::Ogawa, component, 3, std::nullopt);
        log.Clear();
        EXPECT_TRUE(Load(widePath));
        // Makes sure that the refusals above come from the one damaged value and not from how
        // these files are built.
        EXPECT_FALSE(log.Contains("not finite"));
        EXPECT_TRUE(makeCache(widePath)->Load(0));
    }
    EXPECT_EQ(assertions.Count(), 0);
}

// What is not read gives no reason to refuse: a texture coordinate or a channel value that is not finite keeps nothing
// from loading where those are not wanted, nor a channel that does not fit the curves and so is passed over.
TEST_F(AlembicImport, LoadsCurvesWhoseValuesThatAreNotReadAreNotFinite) {
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "curves", 0);
        const std::vector<Vector3f> points = {{0, 0, 0}, {0, 1, 0}};
        const std::vector<int> counts = {2};
        const std::vector<Vector2f> coordinates = {{NAN, 0}, {0, 0}};
        AddGeometryParameter(curves.GetParameters(), "chan_clump", DataTypeOf<float>, Scope::Vertex)
            .WriteArray(std::vector<float>{NAN, 1});
        AddGeometryParameter(curves.GetParameters(), "chan_group", DataTypeOf<float>, Scope::Uniform)
            .WriteArray(std::vector<float>{INFINITY});
        // Three values for two points fit no scope of these curves, so the channel is passed over
        // and its NaN does not matter.
        AddGeometryParameter(curves.GetParameters(), "chan_odd", DataTypeOf<float>, Scope::Vertex)
            .WriteArray(std::vector<float>{NAN, 1, 2});
        curves.Write({.positions = points, .pointCounts = counts, .textureCoordinates = coordinates});
        archive.Commit();
    }
    TestHair hair;
    // Each option turned off here belongs to a value in the file that is not finite. With one of
    // them on, the load would be refused.
    EXPECT_TRUE(hair.LoadFromFile(widePath.c_str(),
                                  {.textureCoordinates = false, .strandChannels = false, .vertexChannels = false}));
    EXPECT_EQ(hair.GetStrandCount(), 1);
    HairAnimationCache cache;
    cache.SetParameterValue(HairAnimationCache::FilePath, widePath.c_str());
    cache.SetParameterValue(HairAnimationCache::UseTextureCoordinates, false);
    cache.SetParameterValue(HairAnimationCache::UseChannelData, false);
    EXPECT_TRUE(cache.Load(0));
    // The odd channel alone, which fits nothing, is left out.
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "curves", 0);
        const std::vector<Vector3f> points = {{0, 0, 0}, {0, 1, 0}};
        const std::vector<int> counts = {2};
        AddGeometryParameter(curves.GetParameters(), "chan_odd", DataTypeOf<float>, Scope::Vertex)
            .WriteArray(std::vector<float>{NAN, 1, 2});
        curves.Write({.positions = points, .pointCounts = counts});
        archive.Commit();
    }
    // Loaded with the default options, which do read channels, so only the misfit can explain why
    // the NaN is not reported. The log is not cleared in this test, so the last check covers the
    // loads above as well.
    EXPECT_TRUE(Load(widePath));
    EXPECT_THAT(loader.vertexChannelNames, IsEmpty());
    EXPECT_FALSE(log.Contains("not finite"));
}

TEST_F(AlembicImport, FillsAHair) {
    TestHair hair = TestHair::Guides();
    ASSERT_TRUE(hair.LoadFromFile(Fixture("hair_export").c_str(), {}));
    // The third strand starts at vertex 5, after strands of 3 and 2 points, and has 4 points.
    EXPECT_EQ(hair.GetStrandLayout()[2], (StrandTopology{5, 4}));
    EXPECT_THAT(GetAllStrands(hair, IHair::Strand)[4], ElementsAre(Vector3f(1, 0, 1.75), Vector3f(1, 0.5, 1.75)));
    EXPECT_THAT(hair.IHair::GetStrandIds(), ElementsAre(100, 103, 106, 200, 203));
    EXPECT_THAT(ToVector(hair.ReadStrandGroups()), ElementsAre(0, 1, 0, 1, 2));
    // Vertex 12 is the last of the 13, so a shift in the arrays would show here and in the channel
    // below.
    EXPECT_EQ(hair.ReadWidths()[12], 0.0625);
    EXPECT_EQ(hair.GetTextureCoordinateDataType(0), IHair::PerStrand);
    EXPECT_EQ(hair.ReadStrandChannel(IHair::PerVertex, hair.GetChannelIndex(IHair::PerVertex, L"clump"))[12], 1.375);
    EXPECT_TRUE(hair.HasStrandToObjectTransforms() && !hair.HasSurfaceDependency());
    EXPECT_TRUE(log.Contains("Loaded Alembic hair: 5 strands, 13 vertices in", Log::Level::Verbose));

    Scene(path)
        .Curves({2, 2}, 0, {{1, 2, 3, 4}})
        .Parameter("chan_a_name_of_many_letters", Scope::Uniform, {1.0f, 2.0f});
    ASSERT_TRUE(hair.LoadFromFile(widePath.c_str(), {}));
    // The same hair is filled again. Strands of equal length need no layout of their own, just the
    // one count of 2, and the widths and groups of the first file are gone because this one has
    // none.
    EXPECT_TRUE(!hair.HasStrandTopology() && !hair.HasWidths() && !hair.HasStrandGroups());
    EXPECT_EQ(hair.GetGlobalStrandPointCount(), 2);
    EXPECT_THAT(hair.IHair::GetStrandIds(), ElementsAre(0, 1));
    EXPECT_THAT(
        ToVector(hair.ReadStrandChannel(IHair::PerStrand, hair.GetChannelIndex(IHair::PerStrand, L"a_name_of_many_"))),
        ElementsAre(1, 2));
    EXPECT_EQ(assertions.Count(), 0);
}

TEST_F(AlembicImport, WarnsOfRepeatedStrandIdsAndKeepsEachIdForItsFirstCurve) {
    Scene(path).Curves({1, 1, 1, 1}, 0, {{1, 2, 3, 4}}).Parameter("strandId", Scope::Uniform, {7u, 9u, 7u, 7u});
    TestHair hair;
    ASSERT_TRUE(hair.LoadFromFile(widePath.c_str(), {}));
    // A repeated id is replaced by its hash, hashed again while the result is taken: the third
    // curve gets the hash of 7, and the fourth, finding that in use, the hash of that hash. The
    // first curve with an id keeps it.
    EXPECT_THAT(hair.IHair::GetStrandIds(), ElementsAre(7, 9, HashMix32(7), HashMix32(HashMix32(7))));
    EXPECT_TRUE(log.Contains("2 of the 4 curves in", Log::Level::Warning));
    EXPECT_TRUE(log.Contains("repeat the strand id of an earlier curve", Log::Level::Warning));

    log.Clear();
    Scene(path).Curves({1, 1}, 0, {{1, 2}}).Parameter("strandId", Scope::Uniform, {7u, 9u});
    ASSERT_TRUE(hair.LoadFromFile(widePath.c_str(), {}));
    EXPECT_FALSE(log.Contains("repeat the strand id"));
}

TEST_F(AlembicImport, PlayingAShareOfCurvesThatRepeatAnIdGivesEachTheIdThatItHasAmongAll) {
    // Curves at x = 0, 1, 2...: the first half with ids of their own, the second half all with the first curve's id.
    const int count = 400;
    std::vector<float> xs;
    std::vector<unsigned> ids;
    for (int curve = 0; curve < count; ++curve) {
        // Two points per curve, both at the curve's number, so the x of any point tells which
        // curve it belongs to after a share has been picked.
        xs.insert(xs.end(), 2, static_cast<float>(curve));
        ids.push_back(curve < count / 2 ? 1000 + curve : 1000);
    }
    Scene(path).Curves(std::vector(count, 2), 0, {xs}).Parameter("strandId", Scope::Uniform, ids);
    HairAnimationCache cache;
    cache.SetParameterValue(HairAnimationCache::FilePath, widePath.c_str());
    cache.SetParameterValue(HairAnimationCache::UseStrandIds, true);
    // Lets the cache fill the empty hair that `play` hands to it.
    cache.SetParameterValue(HairAnimationCache::OverwriteInput, true);
    ASSERT_TRUE(cache.Load(0));
    // The id of each curve played, by its x.
    const auto play = [&](float fraction) {
        TestHair hair;
        HairAnimationCache::HairEvaluationContext context;
        cache.Evaluate(0, hair, context, nullptr, fraction);
        std::map<float, StrandId> byCurve;
        const std::vector<Vector3f> points = GetAllVertices(hair);
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
            byCurve[points[2 * strand].x()] = hair.ReadStrandIds()[strand];
        return byCurve;
    };
    const std::map<float, StrandId> all = play(1), share = play(0.25f);
    EXPECT_EQ(all.at(5), 1005u);
    // Curve 200 is the first to repeat the id 1000, so it gets the first hash of it.
    EXPECT_EQ(all.at(count / 2), HashMix32(1000));
    // A quarter of 400 is about 100. Without this lower bound an empty share would pass the
    // comparison below.
    ASSERT_GT(share.size(), 50u);
    int strays = 0;
    for (const auto& [curve, id] : share) strays += all.at(curve) != id;
    EXPECT_EQ(strays, 0);
    // One warning in all: loading once and playing twice must not repeat it.
    EXPECT_THAT(log.Warnings(), ElementsAre(testing::StartsWith("200 of the 400 curves in")));
}

TEST_F(AlembicImport, RefusesPointCountsThatAreNotADivisionOfThePoints) {
    TestHair hair = TestHair::Uniform(3, 4);
    // There are two points. The first list adds up to 2 but has a negative count, the second is
    // short by one, the third has one too many, and the last is empty. The sum of the fourth is
    // 4,294,967,298, which wraps round to exactly 2 in 32 bits, so the sum has to be taken in a
    // wider type.
    for (const std::vector<int>& counts : {std::vector{3, -1}, {1}, {1, 2}, {INT_MAX, INT_MAX, 4}, {}}) {
        Scene(path).Curves(counts, 0, {{1, 2}});
        log.Clear();
        EXPECT_FALSE(Load(widePath));
        EXPECT_FALSE(hair.LoadFromFile(widePath.c_str(), {}));
        EXPECT_TRUE(log.Contains("Hair object in alembic archive does not have any vertices"));
    }
    EXPECT_EQ(GetAllStrands(hair), GetAllStrands(TestHair::Uniform(3, 4)));

    // The second sample of the first object has 3 points for a count of 2. The whole object is
    // left out, its fitting first sample too, while the other object still loads.
    Scene(path).Curves({2}, 0, {{1, 2}, {1, 2, 3}}).Curves({1}, 0, {{7}});
    ASSERT_TRUE(Load(widePath));
    EXPECT_THAT(GetXs(loader.positions.GetFirst()), ElementsAre(7));
}

TEST_F(AlembicImport, RefusesCurvesWithoutSamplesWithoutAnAssertion) {
    // As an earlier saver wrote guides alone: the curves object, and not one sample of it.
    Scene(path).Curves({}, 0, {});
    TestHair hair;
    EXPECT_FALSE(Load(widePath));
    EXPECT_FALSE(hair.LoadFromFile(widePath.c_str(), {}));
    // The 0 is the object's name, which Scene takes from the number of objects before it.
    EXPECT_TRUE(log.Contains("The Alembic curves 0 hold no points"));
    EXPECT_EQ(assertions.Count(), 0);
}

TEST_F(AlembicImport, DoesNotBelieveInBillionsOfSamples) {
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, {});
        // Built from the schema directly, so the points can be repeated tens of thousands of times
        // without writing them again.
        Alembic::OutputProperty& curves = Alembic::CurvesSchema.AddObject(archive.GetTop(), "curves");
        curves.AddArray("nVertices", DataTypeOf<int>).WriteValue(1);
        Alembic::OutputProperty& points = curves.AddArray("P", DataTypeOf<Vector3f>);
        points.WriteValue(Vector3f());
        while (points.GetHeader().samples.count < 0x10203) points.Repeat();
        archive.Commit();
    }
    // The sample count 0x10203 is stored with its lowest byte first, as 3, 2, 1, 0. Setting these
    // bytes to FF makes the file claim 4,294,967,295 samples. The length is given because the text
    // contains a zero.
    WriteFile(path, ReplaceAll_(ReadFile(path), std::string_view("\3\2\1\0", 4), "\xFF\xFF\xFF\xFF"));
    EXPECT_FALSE(Load(widePath));
    EXPECT_TRUE(log.Contains("far more data"));
    // The first sample is really there, so reading that one alone still works: the limit is on
    // what a load asks for, not on the count in the file.
    EXPECT_TRUE(Load(widePath, true));
}

TEST_F(AlembicImport, DamagedFilesDoNoHarm) {
    for (const char* name : {"hair_export", "geom_params", "user_properties"}) {
        const std::string sound = ReadFile(AlembicFixture(name));
        // Flips one bit in every 23rd byte. As 23 is odd, the flipped bit moves through all eight
        // places: bit 0 at byte 0, bit 7 at byte 23, bit 6 at byte 46.
        for (size_t at = 0; at < sound.size(); at += 23) {
            std::string bytes = sound;
            bytes[at] ^= 1 << (at % 8);
            std::filesystem::remove(path);
            WriteFile(path, bytes);
            ExpectNoHarm(widePath);
        }
    }
    // Runs only where this shared folder is available, and is passed over without a failure
    // elsewhere.
    if (const std::string collection = SharedPath("alembic/hostile"); !collection.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(collection)) ExpectNoHarm(entry.path().wstring());
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
