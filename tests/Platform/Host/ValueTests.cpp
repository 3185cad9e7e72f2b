/*
 * Checks the plain values of the host: typed data and containers, the file stream, times,
 * matrices, ramps, filenames and texts. `MakeOneOfEach` builds a container with many types of
 * value, which the copy and file tests both use, so a type added there is covered by both. Many
 * cases concern input that does not fit, such as another type, a number out of range, too many
 * knots or bytes that are no character. Such input must give a neutral result or a refusal and
 * leave the neighbouring data as it was.
 */
#include "Platform/Host/Values/HyperFile.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Support/Host/HostShapes.h"
#include "Support/Host/HostTest.h"

namespace Quorvel::Testing {
namespace {

using HostValues = HostTest;

// In a position, x is the place along the ramp and y the value there. The knots keep the order
// given, so a test can pass them unsorted.
SplineData MakeRamp(std::initializer_list<Vector> positions, CustomSplineKnotInterpolation interpolation) {
    std::vector<CustomSplineKnot> knots;
    for (const Vector& position : positions) knots.push_back({position, interpolation});
    SplineData ramp;
    ramp.SetKnots(knots);
    return ramp;
}

BaseContainer MakeOneOfEach(const BaseList2D& linked) {
    InExcludeData list;
    list.InsertObject(&linked, 3);
    list.GetData(0)->SetBool(IN_EXCLUDE_DATA_SELECTION, true);
    BaseContainer inner(7);
    // Text beyond ASCII inside a nested container, so that both the nesting and the encoding have
    // to survive.
    inner.SetString(1, "gr\u00FC\u00DF");
    const GeData values[] = {GeData(),
                             -5,
                             std::int64_t(1) << 40,
                             0.25,
                             BaseTime(7, 24),
                             Vector(1, 2, 3),
                             MatrixRotX(1),
                             "text",
                             Filename("a/b.c"),
                             GeData::FromBytes({std::byte(1), std::byte(0)}),
                             inner,
                             BaseLink(&linked),
                             GeData::TriState(),
                             GeData(DescID::TypeId, DescID::UserData(4)),
                             GeData::Default(DATETIME_DATA),
                             GeData(InExcludeData::TypeId, list),
                             GeData(SplineData::TypeId, MakeRamp({{0, 1, 0}}, CustomSplineKnotInterpolation::Linear))};
    BaseContainer container(42);
    // Ids count down from 1000 in the order of the list: the empty value gets 1000, `inner` 990
    // and the in-exclude list 985. Other tests use these ids, so new values belong at the end.
    for (const GeData& value : values) container.SetData(1000 - container.GetCount(), value);
    return container;
}

TEST_F(HostValues, CopiesAreIndependent) {
    const BaseContainer original = MakeOneOfEach(AddObject(Onull));
    BaseContainer copy = original;
    EXPECT_EQ(copy, original);
    // Writing into the nested values of the copy must not reach the original, even if the two
    // share storage until then.
    copy.GetContainerInstance(990)->SetInt32(2, 1);
    copy.GetDataPointer(985)->GetCustom<InExcludeData>()->DeleteObject(0);
    EXPECT_EQ(original.GetContainerInstance(990)->GetCount(), 1);
    EXPECT_EQ(original.GetData(985).GetCustom<InExcludeData>()->GetObjectCount(), 1);

    GeData nested = original;
    // The new value comes out of the very container that the assignment replaces, so it must not
    // be lost when the old contents go.
    nested = nested.GetContainer()->GetData(990);
    EXPECT_EQ(nested.GetContainer()->GetId(), 7);
}

TEST_F(HostValues, GettersOfAnotherTypeGiveNeutralResults) {
    // Numbers convert by cutting off the fraction, stop at the limit of the target type, and turn
    // NaN into 0.
    EXPECT_EQ(GeData(2.9).GetInt32(), 2);
    EXPECT_EQ(GeData(1e300).GetInt32(), INT_MAX);
    EXPECT_EQ(GeData(std::nan("")).GetInt32(), 0);
    EXPECT_EQ(GeData("1").GetMatrix(), Matrix());
    // Asking a custom value for a different custom type gives null, not a wrongly cast pointer.
    EXPECT_EQ(GeData::Default(CUSTOMDATATYPE_SPLINE).GetCustom<InExcludeData>(), nullptr);
    EXPECT_EQ(GeData::Default(1234567).GetType(), DA_NIL);
    BaseContainer container;
    container.SetFloat(1, 2);
    // Unlike a single value, a container does not convert: the entry is a float, so asking for an
    // integer gives the default.
    EXPECT_EQ(container.GetInt32(1, -1), -1);
}

TEST_F(HostValues, ContainersKeepTheirOrderAndFindEveryId) {
    std::vector<int> ids = {0, 1, 2};
    // The ids fall from 100000 to 99307 in steps of 7 between small ones, so neither sorted order
    // nor consecutive ids can be relied on.
    for (int i = 0; i < 100; ++i) ids.push_back(100000 - 7 * i);
    ids.push_back(3);
    BaseContainer container;
    for (const int id : ids) container.SetInt32(id, -id);
    const auto expectAll = [&] {
        for (int index = 0; index < int(ids.size()); ++index) {
            EXPECT_EQ(container.GetIndexId(index), ids[index]);
            // All stored values are zero or negative, so the default 1 can only mean that the id
            // was not found.
            EXPECT_EQ(container.GetInt32(ids[index], 1), -ids[index]);
        }
        EXPECT_EQ(container.GetIndexId(int(ids.size())), NOTOK);
    };
    // Setting an id that exists must keep its place and add no second entry.
    container.SetInt32(ids[50], -ids[50]);
    expectAll();
    // Later entries move up by one, and looking them up by id must follow.
    EXPECT_TRUE(container.RemoveData(1));
    std::erase(ids, 1);
    expectAll();
    EXPECT_FALSE(container.Contains(1));
}

TEST_F(HostValues, EveryTypeSurvivesAFileAndNoTruncatedOneIsRead) {
    const BaseContainer original = MakeOneOfEach(AddObject(Onull));
    HyperFile file;
    ASSERT_TRUE(file.WriteContainer(original));
    BaseContainer loaded;
    ASSERT_TRUE(file.ReadContainer(loaded));
    EXPECT_EQ(loaded, original);

    for (std::size_t size = 0; size < file.GetBytes().size(); ++size) {
        // Each shorter prefix, the empty one included, has to be refused.
        EXPECT_FALSE(HyperFile(file.GetBytes().substr(0, size)).ReadContainer(loaded));
        std::string damaged = file.GetBytes();
        damaged[size] = char(~damaged[size]);
        // The result is ignored because an inverted byte may still form a valid value; the read
        // only has to return.
        HyperFile(damaged).ReadContainer(loaded);
    }
}

TEST_F(HostValues, AChunkFencesItsReaderIn) {
    HyperFile file;
    file.WriteChunk(3, [&] { return file.WriteInt32(1) && file.WriteInt32(2); });
    file.WriteChunk(0, [] { return true; });
    file.WriteInt32(9);
    int number = 0;
    double real = 0;
    EXPECT_TRUE(
        file.ReadChunk([&](int level) { return level == 3 && !file.ReadFloat(real) && file.ReadInt32(number); }));
    // The chunk is empty. Its reader must not get at the 9 that follows, and the failure still
    // leaves the file positioned behind the chunk.
    EXPECT_FALSE(file.ReadChunk([&](int) { return file.ReadInt32(number); }));
    EXPECT_TRUE(file.ReadInt32(number));
    EXPECT_EQ(number, 9);
}

TEST_F(HostValues, NoFrameIsLostToRounding) {
    // At 49 frames a second plain doubles go wrong at once: 1.0 / 49 * 49 is just below 1 and
    // would be cut to frame 0. Negative frames test rounding below zero.
    for (const int fps : {24, 25, 30, 49, 60}) {
        for (int frame = -50; frame < 2000; ++frame) {
            ASSERT_EQ(BaseTime(frame, fps).GetFrame(fps), frame);
            ASSERT_EQ(BaseTime(double(frame) / fps), BaseTime(frame, fps));
            ASSERT_EQ(BaseTime(float(frame) / float(fps)).GetFrame(fps), frame);
        }
    }
    // 1/3 - 1/2 is -1/6, and a negative denominator counts as a negative time. A zero denominator
    // or NaN gives time zero.
    EXPECT_EQ(BaseTime(1, 3) - BaseTime(1, 2), BaseTime(1, -6));
    EXPECT_LT(BaseTime(1, 3), BaseTime(1, 2));
    EXPECT_EQ(BaseTime(5, 0), BaseTime());
    EXPECT_EQ(BaseTime(std::nan("")), BaseTime());
}

TEST_F(HostValues, AnglesAndInversesRoundTrip) {
    // In the last case the pitch is a right angle, where heading and bank are not unique. That is
    // why rotated points are compared below and not the angles.
    for (const Vector hpb : {Vector(0.3, -1.1, 2), Vector(-3, 0, 0), Vector(0.5, std::acos(0.0), 0.25)}) {
        const Matrix rotation = HPBToMatrix(hpb);
        // Applied to a point from right to left: scale, rotation, move. The angles must come out
        // unaffected by the other two.
        const Matrix matrix = MatrixMove({1, 2, 3}) * rotation * MatrixScale({2, 3, 4});
        const Vector point(5, -6, 7);
        EXPECT_THAT(HPBToMatrix(MatrixToHPB(matrix)) * point, IsNearVector(rotation * point));
        EXPECT_THAT(matrix.GetInverse() * (matrix * point), IsNearVector(point));
    }
}

TEST_F(HostValues, RampsFollowTheirKnotsInAnyOrder) {
    const SplineData linear = MakeRamp({{1, 0, 0}, {0, 1, 0}}, CustomSplineKnotInterpolation::Linear);
    // Sorted by x, the ramp falls from 1 to 0, so a quarter of the way gives 0.75. Outside the
    // knots the nearest end value holds.
    EXPECT_DOUBLE_EQ(linear.GetPoint(0.25).y, 0.75);
    EXPECT_EQ(linear.GetPoint(-1).y, 1);
    EXPECT_EQ(linear.GetPoint(2).y, 0);
    const SplineData cubic = MakeRamp({{0, 0, 0}, {0.5, 0.45, 0}, {1, 1, 0}}, CustomSplineKnotInterpolation::Cubic);
    EXPECT_NEAR(cubic.GetPoint(0.5).y, 0.45, 1e-6);
    // A tangent is half the difference between the neighbouring values, and an end knot stands in
    // for its missing neighbour: 0.45 / 2 = 0.225 and 1 / 2 = 0.5. The middle of the segment is
    // the mean 0.225 plus an eighth of the tangents' difference, 0.190625.
    EXPECT_NEAR(cubic.GetPoint(0.25).y, 0.225 + (0.225 - 0.5) / 8, 1e-6);
    EXPECT_EQ(SplineData().GetPoint(0.5).y, 0);
}

// A ramp holds at most the knots that its editor takes, whether set or read from a file (which, holding more, can only
// be damaged or foreign): one set with more is refused whole, one read with more keeps the first and says so.
TEST_F(HostValues, ARampHoldsAtMostTheKnotsThatItsEditorTakes) {
    constexpr int most = SplineData::MostKnots;
    const std::vector<CustomSplineKnot> two = {{{0, 0.25, 0}}, {{1, 0.5, 0}}};
    for (const int count : {0, 1, most, most + 1, 3 * most}) {
        SCOPED_TRACE(count);
        std::vector<CustomSplineKnot> knots(count);
        for (int i = 0; i < count; ++i) knots[i].position = {i / double(3 * most), 0.5, 0};
        const bool fits = count <= most;
        const std::vector<CustomSplineKnot> kept(knots.begin(), knots.begin() + std::min(count, most));

        SplineData set;
        // Starts from two known knots, so that a refusal shows as these two left unchanged.
        ASSERT_TRUE(set.SetKnots(two));
        EXPECT_EQ(set.SetKnots(knots), fits);
        EXPECT_EQ(set.GetKnots(), fits ? knots : two);
        EXPECT_EQ(set.MakePointBuffer(count), fits);

        HyperFile file;
        // Writes the arrays directly, which gets round the limit in `SetKnots` and makes a file
        // with too many knots.
        ASSERT_TRUE(file.WriteArray(knots) && file.WriteArray(std::vector{CustomSplineRange{}}));
        HyperFile written(file.GetBytes());
        SplineData read;
        EXPECT_EQ(read.Read(written), fits);
        // Reading too many reports failure and yet leaves the first knots in place, so the ramp
        // remains usable.
        EXPECT_EQ(read.GetKnots(), kept);
        if (count > 0) {
            EXPECT_EQ(read.GetPoint(1).y, 0.5);
        }
    }
}

TEST_F(HostValues, FilenamesAndTexts) {
    // The name has several dots and so has the folder: the suffix starts at the last dot of the
    // name, and a dot in a folder is none.
    Filename file = Filename("/a.b/") + "scene.v2.ABC";
    EXPECT_EQ(file.GetDirectory(), Filename("/a.b"));
    EXPECT_TRUE(file.CheckSuffix("abc"));
    file.SetSuffix("h5");
    EXPECT_EQ(file.GetFileString(), "scene.v2.h5");
    EXPECT_EQ(Filename("/a.b/c").GetSuffix(), "");
    EXPECT_EQ(String::VectorToString({1.5, 100, -0.12345}), "(1.5;100;-0.123)");
    // Three places before the point, padded with spaces, and two after it.
    EXPECT_EQ(String::FloatToString(2, 3, 2), "  2.00");
    // Modules that were built apart agree on a hash, so it can never change.
    EXPECT_EQ(String("a").GetHashCode(), 0xAF63DC4C8601EC8C);
}

TEST_F(HostValues, TextIsShownAsItStandsAndOtherBytesEscaped) {
    // Valid characters and backslashes stay. Control characters, tab and newline included, and
    // bytes that are not valid UTF-8 become escapes, one for each byte: overlong forms,
    // surrogates, values beyond U+10FFFF and sequences cut short. The text with a zero byte needs
    // an explicit length, as a literal would end there.
    const std::pair<std::string, std::string> cases[] = {
        {"Color \u00e9\u20ac\U0001F600 \\x", "Color \u00e9\u20ac\U0001F600 \\x"},
        {"\xDEolor", "\\xDEolor"},
        {"a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},
        {std::string("\0z", 2), "\\x00z"},
        {"\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"\xE2\x82", "\\xE2\\x82"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(String(text).Escaped().Utf8(), shown) << shown;
}

// A script reads a text with its bytes that are no characters escaped, and what it writes of that is the same bytes.
TEST_F(HostValues, EscapedTextComesBackAsTheSameBytes) {
    // Here control characters stay as they are. A backslash is not escaped either, even right
    // before an escape, and an escape takes exactly two digits, so the x41 after an escaped FF
    // remains text. Escapes with one digit or small letters are ordinary text in both directions.
    const std::pair<std::string, std::string> cases[] = {
        {"\xDEolor", "\\xDEolor"},
        {"\\\xFF", "\\\\xFF"},
        {"\xFFx41", "\\xFFx41"},
        {"\xC0\xAF \xED\xA0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},
        {"a\nb \\x4 \\xab \\x0A \u00e9", "a\nb \\x4 \\xab \\x0A \u00e9"},
        {"", ""},
    };
    for (const auto& [text, read] : cases) {
        EXPECT_EQ(String(text).EscapedBytes().Utf8(), read) << read;
        EXPECT_EQ(String::FromEscapedBytes(read).Utf8(), text) << read;
        // Escaping what is escaped changes nothing, as a message that names a node is escaped again for a script.
        EXPECT_EQ(String(read).EscapedBytes().Utf8(), read) << read;
    }
    // The escapes of bytes that make a character make it; those of controls are no bytes that `EscapedBytes` writes.
    EXPECT_EQ(String::FromEscapedBytes("\\x0A \\xC3\\xA9").Utf8(), "\\x0A \u00e9");
}

}  // namespace
}  // namespace Quorvel::Testing
