/*
 * Checks GuideDataGenerator, the operator that computes a value per strand or vertex and writes it
 * into a hair's channels, groups, ids, widths, texture coordinates or rotations. The tests set
 * parameters on a generator, run Evaluate on a small TestHair and read the written data back from
 * the hair. The helpers build a generator with plain output, run it, and fetch the first channel
 * that it added. Besides the hair, Evaluate can fill the generator's own store of values, and its
 * changed flag speaks only of that store. Expected numbers are worked out by hand from the strand
 * positions, so a change to a test hair means working them out again.
 */
#include <gmock/gmock.h>

#include <numbers>
#include <set>

#include "Core/OperatorDefinitionLibraryBase.h"
#include "Core/OperatorTemplate.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using D = GuideDataGenerator;
using Method = D::GenerationMethod;
using Target = D::TargetData;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatNear;
using testing::Pointwise;

/// A generator by a method, with neither range switch on, so that the values are written as they come.
D MakeGenerator(Method method, Target target = Target::NewStrandDataChannel, int sampleValueCount = 1) {
    D generator;
    generator.SetParameterValue(D::GenerationMethodParameter, static_cast<int>(method));
    generator.SetParameterValue(D::TargetDataParameter, static_cast<int>(target));
    generator.SetParameterValue(D::SampleValueCount, sampleValueCount);
    // This switch is on in a new generator. Left on, Index over four strands would come out as 0,
    // 1/3, 2/3, 1 and not as 0, 1, 2, 3.
    generator.SetParameterValue(D::UseTargetValueRange, false);
    return generator;
}

D MakeExpressionGenerator(const wchar_t* text, Target target = Target::NewStrandDataChannel) {
    D generator = MakeGenerator(Method::SeExpr, target);
    generator.SetParameterValue(D::SeExprValue, text);
    return generator;
}

/// Runs the generator and tells whether the stored values changed.
bool Generate(D& generator, IHair& hair, const Xform3f& hairToWorld = Xform3f::Identity()) {
    // Starts as false because Evaluate leaves the flag untouched when it has nothing to report; a
    // true result can then only come from Evaluate itself.
    bool changed = false;
    generator.Evaluate(hair, changed, hairToWorld, 0);
    return changed;
}

std::vector<float> Channel(const IHair& hair, IHair::StrandDataType type, int channel) {
    return ToVector(hair.ReadStrandChannel(type, channel));
}

std::vector<std::wstring> ChannelNames(const IHair& hair, IHair::StrandDataType type) {
    // Copies the names into strings of their own, so that they compare by content with the
    // expected lists.
    std::vector<std::wstring> names;
    for (const StrandChannelName& name : hair.GetStrandChannelNames(type)) names.emplace_back(name.View());
    return names;
}

/// The values of the first new per-strand channel.
std::vector<float> Generated(D generator, TestHair hair) {
    // Counted before the run, since new channels go after the existing ones: with four channels
    // present the new one is read at index 4. Both arguments are copies, so a caller can run the
    // same generator and hair again without traces of the last run.
    const int channel = hair.GetStrandChannelCount(IHair::PerStrand);
    Generate(generator, hair);
    return Channel(hair, IHair::PerStrand, channel);
}

TEST(GenerateStrandDataDefinition, ListsItsParametersAndChoices) {
    const Core::OperatorDefinition& definition = D::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "GenerateStrandData");
    EXPECT_EQ(definition.type, 27);
    const auto& parameters = definition.GetParameters();
    // Stops the test on a mismatch, as the lines below index into the list.
    ASSERT_EQ(parameters.size(), 22u);
    EXPECT_STREQ(parameters[D::RandomSeed].name, "randomSeed");
    EXPECT_EQ(parameters[D::RandomSeed].units, Core::ParameterUnits::Seed);
    EXPECT_EQ(parameters[D::GenerationMethodParameter].valueEnumerationEntries.size(), 11u);
    EXPECT_EQ(parameters[D::GenerationMethodParameter].valueEnumerationEntries[9], L"SeExpr");
    // The order matters as much as the names: MakeGenerator stores a target as the integer of its
    // enumerator, so entry 1 has to be the new channel, which is also the default checked below.
    EXPECT_THAT(parameters[D::TargetDataParameter].valueEnumerationEntries,
                ElementsAre(L"ExistingStrandDataChannel", L"NewStrandDataChannel", L"StrandGroups", L"StrandIds",
                            L"Widths", L"TextureCoordinates", L"StrandRotations"));
    EXPECT_STREQ(parameters[D::StoredValueFirstVertexIndices].name, "storedValueFirstVertexIndices");
    EXPECT_STREQ(parameters[D::TargetChannelIndex].name, "targetChannelIndex");

    const D generator;
    EXPECT_EQ(generator.GetText(D::NewChannelName), L"My Channel");
    EXPECT_EQ(generator.Get<int>(D::TargetDataParameter), 1);
    EXPECT_TRUE(generator.Get<bool>(D::UseTargetValueRange));
    EXPECT_EQ(generator.Get<int>(D::SampleValueCount), 1);
    EXPECT_EQ(generator.insideTestAxis_, 1);
    // No channel is chosen until Evaluate has prepared the target.
    EXPECT_EQ(generator.targetChannel_.type, StrandChannelType::None);
}

TEST(GenerateStrandData, NamesNewChannelsUniquelyAfterTheExistingOnes) {
    struct Case {
        const wchar_t* baseName;
        int count;
        std::vector<std::wstring> expected;
    };
    // Covers the naming rules with "My Channel" already taken. A single taken name gets a number,
    // several channels are numbered from 1 even if the plain name is free, an empty name becomes
    // NewChannel, and a name of 20 characters is cut to 15.
    const Case cases[] = {
        {L"My Channel", 1, {L"My Channel", L"My Channel1"}},
        {L"Dir", 3, {L"My Channel", L"Dir1", L"Dir2", L"Dir3"}},
        {L"", 1, {L"My Channel", L"NewChannel"}},
        {L"AVeryLongChannelName", 1, {L"My Channel", L"AVeryLongChanne"}},
    };
    for (const Case& c : cases) {
        TestHair hair = TestHair::Uniform(3, 2);
        hair.AddChannel(IHair::PerStrand, L"My Channel", {{5, 5, 5}});
        D generator;
        generator.SetParameterValue(D::NewChannelName, c.baseName);
        generator.SetParameterValue(D::SampleValueCount, c.count);
        // False although the hair gained channels: the flag reports on stored values, and this
        // generator stores none.
        EXPECT_FALSE(Generate(generator, hair));
        EXPECT_THAT(ChannelNames(hair, IHair::PerStrand), ElementsAreArray(c.expected)) << c.baseName;
        EXPECT_THAT(Channel(hair, IHair::PerStrand, 1), ElementsAre(0, 0, 0)) << "Constant writes the minimum";
        // With several new channels the target is the first of them, here index 1 behind the
        // existing channel 0.
        EXPECT_EQ(generator.targetChannel_.index, 1);
    }

    // Per vertex, and on an existing channel when none is named.
    TestHair hair = TestHair::Uniform(2, 3);
    D generator = MakeGenerator(Method::Constant, Target::ExistingStrandDataChannel);
    // Type 1 makes the new channel per vertex, so two strands of three vertices give six values
    // below.
    generator.SetParameterValue(D::NewChannelType, 1);
    generator.SetParameterValue(D::MinimumTargetValue, 0.5f);
    Generate(generator, hair);
    EXPECT_THAT(ChannelNames(hair, IHair::PerVertex), ElementsAre(L"My Channel"));
    EXPECT_THAT(Channel(hair, IHair::PerVertex, 0), ElementsAre(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(GenerateStrandData, ChangesNothingForAMissingChannelOrABadCountOrIndex) {
    TestHair input = TestHair::Uniform(2, 2);
    // Gives the hair channels 0 to 2, each holding 1 and 2, values that Index would not write: it
    // would give 0 and 1.
    for (int i = 0; i < 3; ++i) input.AddChannel(IHair::PerStrand, L"C" + std::to_wstring(i), {{1, 2}});
    struct Case {
        Target target;
        int channelIndex, sampleValueCount;
        bool isAsserted;
    };
    // The first case starts at channel 2 and wants two channels, but 3 does not exist, and that
    // alone asserts. A negative channel index, a count of zero or less and a negative texture
    // channel are turned down silently.
    const Case cases[] = {
        {Target::ExistingStrandDataChannel, 2, 2, true},  {Target::ExistingStrandDataChannel, -1, 1, false},
        {Target::ExistingStrandDataChannel, 0, 0, false}, {Target::NewStrandDataChannel, 0, -2, false},
        {Target::TextureCoordinates, 0, 1, false},
    };
    for (const Case& c : cases) {
        TestHair hair = input;
        D generator = MakeGenerator(Method::Index, c.target, c.sampleValueCount);
        generator.targetChannel_ = {StrandChannelType::PerStrand, c.channelIndex};
        // This is what makes the TextureCoordinates case fail, as its other values are in range.
        generator.SetParameterValue(D::TargetChannelIndex, -1);
        // Created after the generator is set up and just before Evaluate, so that the count
        // belongs to this one case.
        const AssertionCounter asserts;
        // Starts as true, unlike in Generate, so that a reset to false on the early way out would
        // show.
        bool changed = true;
        generator.Evaluate(hair, changed, Xform3f::Identity(), 0);
        EXPECT_TRUE(changed) << "The flag is left alone";
        EXPECT_EQ(asserts.Count(), c.isAsserted ? 1 : 0);
        if (c.isAsserted) {
            EXPECT_THAT(asserts.LastExpression(), testing::StartsWith("targetChannel_.type =="));
        }
        EXPECT_EQ(hair.GetStrandChannelCount(IHair::PerStrand), 3);
        EXPECT_EQ(hair.GetTextureCoordinateChannelCount(), 0);
        EXPECT_THAT(Channel(hair, IHair::PerStrand, 2), ElementsAre(1, 2));
    }

    D generator;
    // The targets are numbered 0 to 6, so 7 is one past the last. This assert reaches the caller
    // as a logic_error, where the refusals above return normally.
    generator.SetParameterValue(D::TargetDataParameter, 7);
    TestHair hair = input;
    EXPECT_THAT([&] { Generate(generator, hair); }, testing::ThrowsMessage<std::logic_error>("Assert failed"));
}

TEST(GenerateStrandData, MapsIntoTheTargetRangeFromTheMeasuredOrTheGivenSourceRange) {
    const TestHair four = TestHair::Uniform(4, 2);
    D index = MakeGenerator(Method::Index);
    EXPECT_THAT(Generated(index, four), ElementsAre(0, 1, 2, 3));
    // With no source range given, the range is measured from the values themselves: 0 to 3 is
    // taken to 0 to 1, so strand 1 gets 1/3, and 7/3 once the maximum is 7.
    index.SetParameterValue(D::UseTargetValueRange, true);
    EXPECT_THAT(Generated(index, four), Pointwise(FloatNear(1e-6), {0.0f, 1 / 3.0f, 2 / 3.0f, 1.0f}));
    index.SetParameterValue(D::MaximumTargetValue, 7.0f);
    EXPECT_THAT(Generated(index, four), Pointwise(FloatNear(1e-5), {0.0f, 7 / 3.0f, 14 / 3.0f, 7.0f}));

    // Strands of a single vertex, so that P[0] is simply 1, 3 and 5.
    const TestHair hair = TestHair::FromStrands({{{1, 0, 0}}, {{3, 0, 0}}, {{5, 0, 0}}});
    D x = MakeExpressionGenerator(L"P[0]");
    // A given source range replaces the measured one and clamps. From 2 to 4, the value 1 gives
    // -0.5 and is held at 0, 3 gives 0.5, and 5 gives 1.5 and is held at 1.
    x.SetParameterValue(D::UseSourceValueRange, true);
    x.SetParameterValue(D::MinimumSourceValue, 2.0f);
    x.SetParameterValue(D::MaximumSourceValue, 4.0f);
    EXPECT_THAT(Generated(x, hair), ElementsAre(0, 0.5f, 1));
    // The clamped fractions 0, 0.5 and 1 are then spread over 10 to 20. Without this switch they
    // are written as they are.
    x.SetParameterValue(D::UseTargetValueRange, true);
    x.SetParameterValue(D::MinimumTargetValue, 10.0f);
    x.SetParameterValue(D::MaximumTargetValue, 20.0f);
    EXPECT_THAT(Generated(x, hair), ElementsAre(10, 15, 20));

    // An expression that does not parse gives 1, which the measured range 0 to 1 takes to the maximum.
    D broken = MakeExpressionGenerator(L"1 +");
    EXPECT_THAT(Generated(broken, hair), ElementsAre(1, 1, 1));
    broken.SetParameterValue(D::UseTargetValueRange, true);
    broken.SetParameterValue(D::MaximumTargetValue, 3.0f);
    EXPECT_THAT(Generated(broken, hair), ElementsAre(3, 3, 3));
    EXPECT_THAT(Generated(MakeExpressionGenerator(L""), hair), ElementsAre(0, 0, 0)) << "Empty means 0";
    // An expression may have several statements, with Windows line ends between them; the value of
    // the last one counts, so 1, 3 and 5 are doubled.
    EXPECT_THAT(Generated(MakeExpressionGenerator(L"a = P[0];\r\na * 2"), hair), ElementsAre(2, 6, 10));
}

// Positions spread over their measured range at any scale: a spread that is only rounding at their size maps to the
// minimum, a real one, however small the hair, across the target range.
TEST(GenerateStrandData, MapsPositionsAlikeAtAnyScale) {
    // Returns the mapped z of three strands at 5, 5 + spread / 2 and 5 + spread, all multiplied by
    // the scale. Floats near 5 lie about 4.8e-7 apart, so a spread of 2e-6 is some four steps of
    // rounding and one of 5e-4 about a thousand.
    const auto map = [](float spread, float scale) {
        StrandPoints strands;
        for (int strand = 0; strand < 3; ++strand)
            strands.push_back({Vector3f(1, 2, 5 + spread * 0.5f * static_cast<float>(strand)) * scale});
        D generator = MakeGenerator(Method::ObjectSpacePosition, Target::NewStrandDataChannel, 3);
        generator.SetParameterValue(D::UseTargetValueRange, true);
        TestHair hair = TestHair::FromStrands(strands);
        Generate(generator, hair);
        // Channel 2 holds z. It spans 0 to 1 by itself while x stays at 1 and y at 2, so each
        // component is measured over its own range.
        return Channel(hair, IHair::PerStrand, 2);
    };
    for (const float spread : {2e-6f, 5e-4f}) {
        // The result at scale 1 is checked against fixed numbers first and then serves as the
        // measure for the other scales.
        const std::vector<float> whole = map(spread, 1);
        EXPECT_THAT(whole, Pointwise(FloatNear(1e-3f),
                                     spread < 1e-5f ? std::vector<float>{0, 0, 0} : std::vector<float>{0, 0.5f, 1}));
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
            EXPECT_THAT(map(spread, scale), Pointwise(FloatNear(1e-3f), whole)) << spread << " at scale " << scale;
    }
}

TEST(GenerateStrandData, MeasuresStrandsAndPlacesPerStrandAndPerVertex) {
    // The first strand is straight and 5 long. The second goes up by 1 and then sideways by 1, so
    // its length is 2 and its one right-angled turn gives a curviness of pi / 2.
    const TestHair bent = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 5}}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}});
    EXPECT_THAT(Generated(MakeGenerator(Method::StrandLength), bent), ElementsAre(5, 2));
    EXPECT_THAT(Generated(MakeGenerator(Method::StrandCurviness), bent),
                Pointwise(FloatNear(1e-6), {0.0f, std::numbers::pi_v<float> / 2}));

    TestHair hair = bent;
    D length = MakeGenerator(Method::StrandLength);
    length.SetParameterValue(D::NewChannelType, 1);
    Generate(length, hair);
    // Strand length is a value per strand; asked for per vertex it writes 0 to all five vertices.
    EXPECT_THAT(Channel(hair, IHair::PerVertex, 0), ElementsAre(0, 0, 0, 0, 0));

    // A scalar fills every component; a position repeats z.
    const Xform3f shift =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(10, 20, 30));
    TestHair placed = TestHair::FromStrands({{{1, 2, 3}}});
    D world = MakeGenerator(Method::WorldSpacePosition, Target::NewStrandDataChannel, 4);
    // The root (1, 2, 3) moves by (10, 20, 30) to (11, 22, 33), and the fourth component takes z
    // once more.
    Generate(world, placed, shift);
    std::vector<float> components;
    for (int j = 0; j < 4; ++j) components.push_back(Channel(placed, IHair::PerStrand, j)[0]);
    EXPECT_THAT(components, ElementsAre(11, 22, 33, 33));
    // The hair already has four channels, so Generated reads the fifth. One sample value holds
    // only the first component of the position, and without the transform that is 1.
    EXPECT_THAT(Generated(MakeGenerator(Method::ObjectSpacePosition), placed), ElementsAre(1)) << "Only x";
}

TEST(GenerateStrandData, TestsDistanceToAndInclusionInReferenceMeshes) {
    const TestMesh box = TestMesh::Box();
    const Xform3f raised =
        Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2));
    // The box is moved up by 2 through its transform. The point (0, 0, 4) lies at height 2 in the
    // box's own space and counts as outside, so (0, 0, 2) can only be inside if that transform is
    // applied.
    const D::WorldSpacePolygonMesh meshes[] = {{box.ToPolygonMesh(), raised, Xform3f::Identity()}};
    const TestHair hair = TestHair::FromStrands({{{0, 0, 2}, {0, 0, 4}}, {{3, 0, 0}, {3, 0, 2}}});

    D inside = MakeGenerator(Method::IsInsideObject);
    inside.SetParameterValue(D::NewChannelType, 1);
    inside.meshes_ = meshes;
    TestHair tested = hair;
    Generate(inside, tested);
    EXPECT_THAT(Channel(tested, IHair::PerVertex, 0), ElementsAre(1, 0, 0, 0));
    EXPECT_THAT(Generated(MakeGenerator(Method::IsInsideObject), hair), ElementsAre(0, 0)) << "No meshes";

    D distance = MakeGenerator(Method::StrandDistanceToObject);
    distance.meshes_ = meshes;
    // Distances are expected to the mesh's first position, carried into world space by the same
    // transform. Per strand they start from the root vertex.
    const Vector3f reference = raised * box.GetPositions()[0];
    EXPECT_THAT(Generated(distance, hair), Pointwise(FloatNear(1e-5), {Distance(Vector3f(0, 0, 2), reference),
                                                                       Distance(Vector3f(3, 0, 0), reference)}));
    // Asks for strand 1 and vertex 1 directly, which shows that the distance can be had for
    // vertices other than the root.
    EXPECT_FLOAT_EQ(distance.GetStrandDistanceFromObject(hair, 1, 1), Distance(Vector3f(3, 0, 2), reference));
}

TEST(GenerateStrandData, DrawsTheSameRandomValueForAStrandInAnySubset) {
    TestHair hair = TestHair::Uniform(6, 2).WithGroups({{1, 2, 1, 2, 1, 2}});
    const std::vector<float> all = Generated(MakeGenerator(Method::Random), hair);
    // All six values have to differ, or a match in the subset below could come about by chance.
    EXPECT_EQ(std::set<float>(all.begin(), all.end()).size(), 6u);
    EXPECT_TRUE(std::ranges::all_of(all, [](float value) { return value >= 0 && value <= 1; }));

    D some = MakeGenerator(Method::Random);
    // Selects strands 1, 3 and 5. They must get what they got among all six, so a draw may depend
    // on the strand and the seed but not on how many strands were handled before it; the others
    // read 0 in the new channel.
    some.SetParameterValue(D::StrandGroupPattern, L"2");
    const std::vector<float> subset = Generated(some, hair);
    EXPECT_THAT(subset, ElementsAre(0, all[1], 0, all[3], 0, all[5]));

    some.SetParameterValue(D::RandomSeed, 2);
    EXPECT_NE(Generated(some, hair)[1], all[1]);
    // No strand is in group 9, yet the channel is added and reads 0 throughout.
    some.SetParameterValue(D::StrandGroupPattern, L"9");
    TestHair untouched = hair;
    Generate(some, untouched);
    EXPECT_EQ(untouched.GetStrandChannelCount(IHair::PerStrand), 1) << "The target is still prepared";
    EXPECT_THAT(Channel(untouched, IHair::PerStrand, 0), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST(GenerateStrandData, StoresValuesAndReplaysThemByStrandId) {
    D generator = MakeExpressionGenerator(L"strandId * 10 + point");
    generator.SetParameterValue(D::NewChannelType, 1);
    generator.SetParameterValue(D::IsStoringValues, true);
    const TestHair input = TestHair::Uniform(3, 2).WithIds({{4, 5, 6}});

    TestHair hair = input;
    EXPECT_TRUE(Generate(generator, hair));
    // Values lie strand after strand: strand id 4 with points 0 and 1 gives 40 and 41. The
    // first-vertex indices below tell where each strand's run begins.
    EXPECT_THAT(generator.GetArray<float>(D::StoredValues), ElementsAre(40, 41, 50, 51, 60, 61));
    EXPECT_THAT(generator.GetArray<int>(D::StoredValueStrandIds), ElementsAre(4, 5, 6));
    EXPECT_THAT(generator.GetArray<int>(D::StoredValueFirstVertexIndices), ElementsAre(0, 2, 4));

    // Replayed on strands that changed: a strand of 5 is gone, one of 4 is longer, one of 6 shorter, one is new.
    generator.SetParameterValue(D::SeExprValue, L"0");
    // The expression is now 0, so whatever is not 0 below must come from the store.
    TestHair changed =
        TestHair::FromStrands({{{0, 0, 0}}, {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}}, {{2, 0, 0}}}).WithIds({{6, 4, 7}});
    EXPECT_FALSE(Generate(generator, changed));
    // Strands are matched by id and vertices by their place along the strand. Id 6 keeps its first
    // value 60, id 4 gets 40 and 41 and then 0 for its extra vertex, and the unknown id 7 gets 0.
    EXPECT_THAT(Channel(changed, IHair::PerVertex, 0), ElementsAre(60, 40, 41, 0, 0));

    generator.SetParameterValue(D::IsStoringValues, false);
    // Starts again from the hair without channels. The first run without storing empties the store
    // and reports that as a change; the second finds nothing to empty and reports none.
    hair = input;
    EXPECT_TRUE(Generate(generator, hair)) << "Switching off forgets the values";
    EXPECT_TRUE(generator.GetArray<float>(D::StoredValues).empty());
    EXPECT_TRUE(generator.GetArray<int>(D::StoredValueStrandIds).empty());
    EXPECT_FALSE(Generate(generator, hair));
}

TEST(GenerateStrandData, WritesGroupsIdsWidthsCoordinatesAndRotations) {
    const TestHair input = TestHair::FromStrands({{{2.9f, 0, 0}, {0, 0, 1}}, {{-1.5f, 0, 0}, {0, 0, 1}}});
    {
        TestHair hair = input;
        D groups = MakeGenerator(Method::ObjectSpacePosition, Target::StrandGroups);
        Generate(groups, hair);
        // Groups are whole numbers cut towards zero: 2.9 becomes 2 and -1.5 becomes -1, where
        // rounding down would give -2.
        EXPECT_THAT(ToVector(hair.ReadStrandGroups()), ElementsAre(2, -1));
        D huge = MakeExpressionGenerator(L"[1e30, 0, 0]", Target::StrandGroups);
        Generate(huge, hair);
        EXPECT_THAT(ToVector(hair.ReadStrandGroups()), ElementsAre(INT_MAX, INT_MAX)) << "Held to the range";
    }
    {
        TestHair hair = input;
        D ids = MakeExpressionGenerator(L"index + 100", Target::StrandIds);
        Generate(ids, hair);
        EXPECT_THAT(hair.GetStrandIds(), ElementsAre(100, 101));
    }
    {
        TestHair hair = input;
        D widths = MakeExpressionGenerator(L"point + 0.5", Target::Widths);
        Generate(widths, hair);
        // Widths are written per vertex, and point starts from 0 again on each strand.
        EXPECT_THAT(ToVector(hair.ReadWidths()), ElementsAre(0.5f, 1.5f, 0.5f, 1.5f));
    }
    {
        // The coordinates of strands outside the pattern stay as they were.
        TestHair hair = input;
        hair.WithGroups({{1, 2}});
        hair.AddTextureChannel(IHair::PerStrand, {{{7, 7, 7}, {8, 8, 8}}});
        // The whole vector is written although the sample count is 1: that count sizes channels,
        // not texture coordinates.
        D coordinates = MakeExpressionGenerator(L"[1, 2, 3]", Target::TextureCoordinates);
        coordinates.SetParameterValue(D::StrandGroupPattern, L"2");
        Generate(coordinates, hair);
        EXPECT_THAT(hair.GetStrandTextureCoordinates(0), ElementsAre(Vector3f(7, 7, 7), Vector3f(1, 2, 3)));
    }
    {
        TestHair hair = input;
        D rotations = MakeExpressionGenerator(L"index * 0.5", Target::StrandRotations);
        Generate(rotations, hair);
        EXPECT_THAT(ToVector(hair.ReadStrandRotations()), ElementsAre(0, 0.5f));
    }
}

/// The ids of the strands after the generator has written new ones.
std::vector<StrandId> IdsWritten(D generator, TestHair hair) {
    // Works on copies, so each call below starts from the ids that the test gave its hair.
    Generate(generator, hair);
    return hair.GetStrandIds();
}

TEST(GenerateStrandData, GivesIdsThatDoNotDependOnTheOtherStrandsGrown) {
    // Ids that the written strands give up are free for the others, so each strand gets the id that it asks for.
    const TestHair all = TestHair::Uniform(8, 2).WithIdsFrom(0);
    // Strand 0 asks for 1, which strand 1 holds until it is rewritten itself. If held ids were not
    // released first, almost every strand would be pushed off its wish.
    D next = MakeExpressionGenerator(L"strandId + 1", Target::StrandIds);
    EXPECT_THAT(IdsWritten(next, all), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));

    // A share of the strands, as a viewport shows, gives each strand the id that it has among all, where the ids
    // asked for collide with those that others hold.
    const int count = 2000, shown = 200;
    // Strand 1 asks for 7919 % 3000 = 1919. Among all 2000 strands another one holds that id,
    // among the first 200 none does, and the outcome has to be the same. No two strands ask for
    // the same id, as 7919 and 3000 have no common factor.
    D scattered = MakeExpressionGenerator(L"(strandId * 7919) % 3000", Target::StrandIds);
    const std::vector<StrandId> ofAll = IdsWritten(scattered, TestHair::Uniform(count, 2).WithIdsFrom(0));
    const std::vector<StrandId> ofShare = IdsWritten(scattered, TestHair::Uniform(shown, 2).WithIdsFrom(0));
    int differing = 0;
    for (int strand = 0; strand < shown; ++strand) differing += ofShare[strand] != ofAll[strand];
    EXPECT_EQ(differing, 0);

    // Strands that all ask for one id take it in turn along its chain of rehashes, however many they are.
    const std::vector<StrandId> equal =
        IdsWritten(MakeExpressionGenerator(L"5", Target::StrandIds), TestHair::Uniform(100000, 2).WithIdsFrom(0));
    EXPECT_THAT(std::vector(equal.begin(), equal.begin() + 3), ElementsAre(5, HashMix32(5), HashMix32(HashMix32(5))));
    // The ids must still be unique when 100000 strands start from the same wish.
    EXPECT_EQ(std::set(equal.begin(), equal.end()).size(), equal.size());

    // Strands outside the pattern keep theirs, and an id that one of them holds is not taken from it.
    TestHair some = TestHair::Uniform(4, 2).WithIdsFrom(0);
    some.WithGroups({{1, 2, 1, 2}});
    next.SetParameterValue(D::StrandGroupPattern, L"1");
    // Strands 0 and 2 ask for 1 and 3, which strands 1 and 3 hold and keep, so each moves on by
    // one rehash.
    EXPECT_THAT(IdsWritten(next, some), ElementsAre(HashMix32(1), 1, HashMix32(3), 3));

    // Hair without ids knows its strands by their indices, and those that the generator does not write keep them.
    TestHair withoutIds = TestHair::Uniform(4, 2);
    withoutIds.WithGroups({{1, 2, 1, 2}});
    // Here index counts the strands being written, not those of the hair: strand 2 is the second
    // in the pattern and gets 101, not 102.
    D hundreds = MakeExpressionGenerator(L"index + 100", Target::StrandIds);
    hundreds.SetParameterValue(D::StrandGroupPattern, L"1");
    EXPECT_THAT(IdsWritten(hundreds, withoutIds), ElementsAre(100, 1, 101, 3));
}

TEST(GenerateStrandData, SamplesTheTextureMapAtTheRoots) {
    TestHair hair = TestHair::Uniform(2, 2);
    hair.AddTextureChannel(IHair::PerStrand, {{{0.25f, 0.5f, 0}, {0.75f, 1, 0}}});
    // Returns the coordinates it is asked at, so the channels show where the map was sampled: u in
    // channel 0 and a constant 1 in channel 2.
    const FunctionTextureMap map([](const Vector3f& uvw) { return Vector3f(uvw.x(), uvw.y(), 1); });
    D generator = MakeGenerator(Method::TextureMap, Target::NewStrandDataChannel, 4);
    generator.textureMap_ = TextureMapWithPerStrandValues(&map);
    Generate(generator, hair);
    EXPECT_THAT(Channel(hair, IHair::PerStrand, 0), ElementsAre(0.25f, 0.75f));
    EXPECT_THAT(Channel(hair, IHair::PerStrand, 2), ElementsAre(1, 1));
    EXPECT_THAT(Channel(hair, IHair::PerStrand, 3), ElementsAre(0, 0)) << "A colour has three components";

    D expression = MakeExpressionGenerator(L"texture(u, v, 0)[1]");
    expression.textureMap_ = TextureMapWithPerStrandValues(&map);
    // The four channels from the first run are still there, so the new one is read at index 4. It
    // holds the second colour component, which is v.
    EXPECT_THAT(Generated(expression, hair), ElementsAre(0.5f, 1));
}

// A groom grown at a scale scales the source range while it ranges over lengths, and the target range while it ranges
// over widths: strands of another size get the same values, or the same widths scaled.
TEST(GenerateStrandData, ScalesItsRangesWithAGroomOnlyWhereTheyMeasureLengths) {
    // A minimal library that knows just this operator, so that the template's type and parameter
    // names can be resolved.
    class Library : public Core::OperatorDefinitionLibraryBase {
    public:
        Library() : OperatorDefinitionLibraryBase(L".plgroom", "Groom", L"Plumara", L"Grooms", "PLUMARA_GROOMS_DIR") {
            AddDefinition(D::GetOperatorDefinition());
        }
    } library;
    // Widths are lengths, so the target range scales with them. StrandLength measures lengths, so
    // its source range scales and the results stay the same. Index into a plain channel has
    // neither and must ignore the scale.
    const struct {
        const wchar_t* method;
        const wchar_t* target;
        bool isScaled;
    } cases[] = {{L"Index", L"Widths", true},
                 {L"StrandLength", L"NewStrandDataChannel", false},
                 {L"Index", L"NewStrandDataChannel", false}};
    // A power of two, so scaling a float changes only its exponent and the results can be compared
    // for exact equality.
    constexpr float Scale = 1.0f / 128;
    for (const auto& test : cases) {
        const wchar_t* method = test.method;
        const wchar_t* target = test.target;
        const bool isScaled = test.isScaled;
        SCOPED_TRACE(testing::Message() << method << " to " << target);
        Core::OperatorTemplate entry;
        entry.type = D::GetOperatorDefinition().type;
        entry.parameterValues = {{"generationMethod", method},     {"targetData", target},
                                 {"useSourceValueRange", L"true"}, {"minimumSourceValue", L"1"},
                                 {"maximumSourceValue", L"3"},     {"minimumTargetValue", L"0.1"},
                                 {"maximumTargetValue", L"0.3"}};
        // The strands are 1.5, 2.5 and 4 long before scaling. From the range 1 to 3 into 0.1 to
        // 0.3, StrandLength gives about 0.15, 0.25 and, clamped, 0.3. Were the source range not
        // scaled, the small strands would all fall below 1 and give 0.1.
        const auto generate = [&](float scale) {
            D generator;
            EXPECT_TRUE(entry.SetParameterValues(generator, library, scale, 1));
            TestHair hair = TestHair::FromStrands(
                {{{0, 0, 0}, {0, 0, 1.5f * scale}}, {{0, 0, 0}, {0, 0, 2.5f * scale}}, {{0, 0, 0}, {0, 0, 4 * scale}}});
            bool changed = false;
            generator.Evaluate(hair, changed, Xform3f::Identity(), 0);
            // The comparison goes through a wstring because two wide literals would be compared by
            // address.
            return target == std::wstring(L"Widths") ? ToVector(hair.ReadWidths()) : Channel(hair, IHair::PerStrand, 0);
        };
        const std::vector<float> whole = generate(1), scaled = generate(Scale);
        ASSERT_EQ(scaled.size(), whole.size());
        // Guards the loop below: a constant result would pass the unscaled cases without proving
        // anything.
        EXPECT_NE(whole.front(), whole.back());
        for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(scaled[i], isScaled ? whole[i] * Scale : whole[i]);
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
