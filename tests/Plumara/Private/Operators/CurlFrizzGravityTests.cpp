/*
 * Runs the curl, frizz, gravity, length, width and noise operators on small synthetic hair and
 * checks where the points end up. The curl takes its hair when it computes, while the frizz and
 * gravity are constructed on the hair and write back into that same object, so their results are
 * read from it afterwards. Reference positions therefore come from copies or from the input kept
 * aside. Several tests compare two results with each other, between scales, versions or
 * transforms, and some also check that points moved, since an operator that did nothing would pass
 * the comparison too.
 */
#include <gmock/gmock.h>

#include "Core/OperatorDefinitionLibraryBase.h"
#include "Core/OperatorTemplate.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/OperatorChecks.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using P = CurlParameters;
using testing::ElementsAre;

/// One turn over the strand, without noise.
Curler MakePlainCurler() {
    Curler curler;
    // A default curler adds noise, even at a magnitude of zero, which would spoil the exact
    // positions expected of it. Waveform and magnitude keep their defaults, so a test that expects
    // offsets of 1 relies on the default magnitude being 1.
    curler.Get<P::NoiseAmount>().SetValue(0);
    curler.Get<P::Phase>().SetValue(1);
    return curler;
}

// The hair is taken by value, so the curl changes a copy and the caller can still use its own hair
// as the uncurled reference.
StrandPoints Curled(const Curler& curler, TestHair hair) {
    curler.Compute(hair);
    return GetAllStrands(hair);
}

TEST(Curl, GeneratesItsDefinitionAndValidatesValues) {
    // Parameters are looked up by position, so the order of the definition is part of what is
    // checked: inserting or moving one shifts the indices below.
    const auto& parameters = Curler::GetOperatorDefinition().GetParameters();
    ASSERT_EQ(parameters.size(), 13u);
    EXPECT_THAT(parameters[0].valueEnumerationEntries, ElementsAre(L"Sine", L"Helix"));
    EXPECT_EQ(parameters[2].defaultValue.As<float>(), 2);
    EXPECT_EQ(parameters[1].units, Core::ParameterUnits::Distance);
    EXPECT_EQ(parameters[2].units, Core::ParameterUnits::InverseDistance);
    // The flag names another parameter, the switch that decides whether this value is counted per
    // unit of length or per strand.
    EXPECT_STREQ(parameters[2].unitsFlag, "isLengthDependent");
    EXPECT_EQ(parameters[6].units, Core::ParameterUnits::None) << "a frequency over the texture";
    EXPECT_STREQ(parameters[9].name, "axis");
    EXPECT_STREQ(parameters[11].name, Curler::NoiseMagnitudeParameterName);
    EXPECT_EQ(parameters[11].units, Core::ParameterUnits::Distance);

    Curler curler;
    // The enumeration has two entries, 0 and 1, so 2 is the first value out of range. The setter
    // has to throw before it stores anything, which the next check shows by reading the earlier
    // value back.
    EXPECT_THAT([&] { curler.Get<P::Waveform>().SetValue(P::WaveformType{2}); },
                testing::ThrowsMessage<std::out_of_range>("Value out of range"));
    EXPECT_EQ(curler.Get<P::Waveform>().GetValue(), P::WaveformType::Helix);

    using Range = Parameters::RangeCheckTrait<float>;
    // Validate takes the new value and then the previous one. With a range of 0 to 1, a new 3 and
    // a previous 0.5, clamping gives the upper bound 1, and keeping the previous value gives 0.5.
    EXPECT_EQ((Range{{}, Range::Range{0, 1}, {}, Range::Policy::Clamp}).Validate(3, 0.5f), 1);
    EXPECT_EQ((Range{{}, Range::Range{0, 1}, {}, Range::Policy::KeepPrevious}).Validate(3, 0.5f), 0.5f);
}

TEST(Curl, OffsetsAQuarterTurnByWaveformAndAxis) {
    // Less the point's own position (0, 0, 1), the offsets are (1, -1, 0) and (1, 0, -1) for the
    // helix and (1, 0, 0) and (0, 0, 1) for the sine. That fits a sine on one axis and, for the
    // helix, a cosine less one on a second: 1 and -1 at a quarter turn. Both are zero at the
    // start, which is why the root stays in place.
    const std::tuple<P::WaveformType, P::Axis, Vector3f> cases[] = {{P::WaveformType::Helix, P::Axis::Z, {1, -1, 1}},
                                                                    {P::WaveformType::Helix, P::Axis::Y, {1, 0, 0}},
                                                                    {P::WaveformType::Sine, P::Axis::Z, {1, 0, 1}},
                                                                    {P::WaveformType::Sine, P::Axis::X, {0, 0, 2}}};
    for (const auto& [waveform, axis, expected] : cases) {
        Curler curler = MakePlainCurler();
        curler.Get<P::Waveform>().SetValue(waveform);
        curler.Get<P::WindingAxis>().SetValue(axis);
        // Five points over a length of 4 are one unit apart, so point 1 has made a quarter of the
        // single turn. Identity transforms keep the strand's axes equal to the object's, so the
        // expected values can be written down directly.
        const auto points = Curled(curler, TestHair::Uniform(1, 5, 4).WithTransforms({Xform3f::Identity()}))[0];
        EXPECT_EQ(points[0], Vector3f());
        EXPECT_THAT(points[1], IsNear(expected));
    }
}

TEST(Curl, FollowsABentStrandAndScalesWithLengthAndRamp) {
    // The first strand bends in the xz plane and has segments of unequal length. The second is a
    // single point, which has no direction to curl around and must come back unchanged.
    const StrandPoints strands{{{0, 0, 0}, {0, 0, 2}, {2, 0, 4}, {4, 0, 4}, {6, 0, 4}}, {{0, 0, 0}}};
    Curler curler = MakePlainCurler();
    CurveDiagramData ramp;
    ramp.SetFlat(3);
    curler.Get<P::Magnitude>().SetRamp(&ramp.GetRamp());
    const StrandPoints curled = Curled(curler, TestHair::FromStrands(strands));
    EXPECT_NEAR(curled[0][2].x(), 2, 1e-5) << "The offset is not across the strand";
    // Point 2 of 0 to 4 is halfway by index, so the helix is at its far side, 2 away from the
    // start at a magnitude of 1, and the flat ramp of 3 makes that 6. Counted by length the point
    // would be past the half, at about 4.83 of 8.83, and the distance would fall short of 6.
    EXPECT_NEAR(Distance(curled[0][2], strands[0][2]), 6, 1e-5);
    EXPECT_EQ(curled[1], strands[1]);

    // At a hundred units a turn, both strands have made half of one at 50.
    curler.Get<P::IsLengthDependent>().SetValue(true);
    // Half a turn is again 2 times the ramp's 3, so the strand of length 100 is moved by 6. The
    // strand of length 50 gets half of that, 3, because the offset shrinks with the strand's
    // length as well.
    const StrandPoints two = Curled(curler, TestHair::FromStrands({{{}, {0, 0, 50}, {0, 0, 100}}, {{}, {0, 0, 50}}}));
    EXPECT_NEAR(Distance(two[0][1], Vector3f(0, 0, 50)), 6, 1e-4);
    EXPECT_NEAR(Distance(two[1][1], Vector3f(0, 0, 50)), 3, 1e-4);
}

TEST(Curl, NoiseCurlsWithoutMagnitudeAndABadPhaseIsReported) {
    const TestHair hair = TestHair::OnMesh(TestMesh::Sphere(), 1, 6);
    Curler curler;
    // With the magnitude at zero, what still moves the strand is the noise, which has a magnitude
    // of its own.
    curler.Get<P::Magnitude>().SetValue(0);
    EXPECT_GT(GetLargestDistance(Curled(curler, hair)[0], GetAllStrands(hair)[0]), 1e-3);

    // The capture has to exist before the curl runs, or the message would be written before
    // anything records it.
    const LogCapture log;
    curler.Get<P::Stretch>().SetValue(INFINITY);
    // An infinite stretch gives phases that are not finite. The strand must then be left exactly
    // as it was, so the distance is compared with zero and not with a tolerance.
    EXPECT_EQ(GetLargestDistance(Curled(curler, hair)[0], GetAllStrands(hair)[0]), 0);
    EXPECT_TRUE(log.Contains("Invalid values inf"));
}

// Hair and lengths scaled by a power of two scale every product exactly, so the scaled result is the result scaled.
TEST(ShapingOperators, CurlAndFrizzAtAScaleAreTheirResultsScaled) {
    constexpr float Scale = 1.0f / 128;
    const TestHair whole = TestHair::OnMesh(TestMesh::Sphere(), 40, 12);
    const TestHair small = TestHair::OnMesh(TestMesh::Sphere(Scale), 40, 12, Scale);
    // The tolerance shrinks with the scale, so the small hair is held to the same relative
    // accuracy as the whole. A failed ASSERT leaves only this lambda, and the test goes on with
    // its next case.
    const auto expectScaled = [&](const StrandPoints& scaled, const StrandPoints& unscaled) {
        ASSERT_EQ(scaled.size(), unscaled.size());
        for (std::size_t strand = 0; strand < scaled.size(); ++strand)
            for (std::size_t point = 0; point < scaled[strand].size(); ++point)
                ASSERT_LT(Distance(scaled[strand][point], unscaled[strand][point] * Scale), 1e-5f * Scale)
                    << strand << ", " << point;
        // Hair that was not shaped at all would also match its scaled copy, so the first strand
        // must have moved visibly.
        EXPECT_GT(GetLargestDistance(unscaled[0], GetAllStrands(whole)[0]), 0.01f) << "nothing moved";
    };

    // Length-dependent curls count their turns over lengths, the others over each strand.
    for (const bool isLengthDependent : {false, true}) {
        SCOPED_TRACE(isLengthDependent);
        // Length-dependent curls make a turn in a hundred units at a phase of 1, so their phase is
        // a hundred times larger to give a comparable number of turns.
        const float wave = isLengthDependent ? 100 : 1;
        const auto makeCurler = [&](float lengthScale) {
            Curler curler;
            curler.Get<P::IsLengthDependent>().SetValue(isLengthDependent);
            curler.Get<P::Magnitude>().SetValue(0.25f * lengthScale);
            curler.SetNoiseMagnitude(Curler::NoiseMagnitudeDefaultValue * lengthScale);
            curler.Get<P::NoiseAmount>().SetValue(0.1f);
            // On hair 1/128 as long, a phase counted per length must be 128 times as large to make
            // the same number of turns.
            const float perLength = isLengthDependent ? 1 / lengthScale : 1;
            curler.Get<P::Phase>().SetValue(1.5f * wave * perLength);
            curler.SetNoisePhase(Curler::NoisePhaseDefaultValue * perLength);
            // The stretch takes both factors squared where the phase takes them once, so stretch
            // times length squared is the same at both scales, just as phase times length is. For
            // length-dependent curls it is 0.5 * 100 * 100 = 5000 on the whole hair and 5000 * 128
            // * 128 on the small.
            curler.Get<P::Stretch>().SetValue(0.5f * wave * wave * perLength * perLength);
            return curler;
        };
        expectScaled(Curled(makeCurler(Scale), small), Curled(makeCurler(1), whole));
    }

    // The frizz's units are those that groom templates scale it by.
    class Library : public Core::OperatorDefinitionLibraryBase {
    public:
        Library() : OperatorDefinitionLibraryBase(L".plgroom", "Groom", L"Plumara", L"Grooms", "PLUMARA_GROOMS_DIR") {
            AddDefinition(Frizzer::GetOperatorDefinition());
        }
    } library;
    for (const bool isLengthDependent : {false, true}) {
        SCOPED_TRACE(isLengthDependent);
        Core::OperatorTemplate entry;
        entry.type = Frizzer::GetOperatorDefinition().type;
        // The template holds the same text for both scales. Unlike the curl above, whose values
        // are converted by hand, the frizz relies on SetParameterValues to convert them by the
        // units in its definition.
        entry.parameterValues = {{"amount", isLengthDependent ? L"2" : L"0.1"},
                                 {"scale", isLengthDependent ? L"100" : L"2"},
                                 {"isLengthDependent", isLengthDependent ? L"true" : L"false"}};
        const auto frizz = [&](TestHair hair, float lengthScale) {
            Frizzer frizzer(hair, nullptr);
            EXPECT_TRUE(entry.SetParameterValues(frizzer, library, lengthScale, 1));
            frizzer.Compute(nullptr);
            return GetAllStrands(hair);
        };
        expectScaled(frizz(small, Scale), frizz(whole, 1));
    }
}

// A groom picked at half its scale grows its strands halved to the bit, so nothing that decides where a point goes may
// be a length of the frizz's own: neither whether a point's amplitude is negligible, nor the face that a moved root is
// attached to again.
TEST(Frizz, AtHalfTheScaleIsItsResultHalvedToTheBit) {
    // Halving a float changes only its exponent, short of underflow, so the two results can be
    // compared for equality without a tolerance.
    constexpr float Scale = 0.5f;
    const TestMesh wholeMesh = TestMesh::Sphere(20), smallMesh = TestMesh::Sphere(20 * Scale);
    CurveDiagramData rising, barelyAtTheRoot;
    rising.SetKnots({{0, 0.5f}, {0.3f, 0.8f}, {0.6f, 0.2f}, {1, 1}}, false);
    // Its amplitude at the roots is 1.6e-5 at the whole scale and half of that at the half.
    barelyAtTheRoot.SetKnots({{0, 4e-6f}, {0.3f, 0.8f}, {0.6f, 0.2f}, {1, 1}}, false);
    // The ramps are told apart by their address when a failure is labelled, and null stands for no
    // ramp.
    const struct {
        const CurveDiagramData* ramp;
        bool isLengthDependent;
    } cases[] = {{nullptr, false}, {nullptr, true}, {&rising, false}, {&rising, true}, {&barelyAtTheRoot, false}};
    for (const auto& test : cases) {
        const CurveDiagramData* ramp = test.ramp;
        const bool isLengthDependent = test.isLengthDependent;
        SCOPED_TRACE(testing::Message() << "ramp "
                                        << (ramp == &rising ? "rising"
                                            : ramp          ? "barely"
                                                            : "none")
                                        << ", length dependent " << isLengthDependent);
        const auto frizz = [&](const TestMesh& mesh, float lengthScale) {
            // Mesh radius and strand length shrink together, 20 and 12 to 10 and 6, so the small
            // hair is the whole one halved before the frizz starts.
            TestHair hair = TestHair::OnMesh(mesh, 600, 12, 12 * lengthScale);
            Frizzer frizzer(hair, ramp);
            frizzer.SetParameterValue(Frizzer::IsLengthDependent, isLengthDependent);
            // Amounts are lengths unless they are shares of the length, and the scale is a frequency along lengths.
            const float length = isLengthDependent ? 1 : lengthScale;
            // At half the scale this gives an amount of 2, an outlier amount of 2.5 and a scale of
            // 2. When length dependent, the amounts stay 4 and 5 and the scale doubles to 4.
            frizzer.SetParameterValue(Frizzer::Amount, 4 * length);
            frizzer.SetParameterValue(Frizzer::OutlierAmount, 5 * length);
            frizzer.SetParameterValue(Frizzer::Scale, isLengthDependent ? 2 / lengthScale : 2.0f);
            // The mesh is passed so that moved roots are attached to it again, which brings the
            // choice of face into the comparison.
            frizzer.Compute(&mesh);
            return GetAllStrands(hair);
        };
        const StrandPoints small = frizz(smallMesh, Scale), whole = frizz(wholeMesh, 1);
        ASSERT_EQ(small.size(), whole.size());
        for (std::size_t strand = 0; strand < small.size(); ++strand)
            for (std::size_t point = 0; point < small[strand].size(); ++point)
                ASSERT_EQ(small[strand][point], whole[strand][point] * Scale) << strand << ", " << point;
    }
}

TEST(ShapingOperators, CurlFrizzAndGravityObeyMapsChannelsAndGroups) {
    const TestHair input = TestHair::OnMesh(TestMesh::Plane(), 6);
    ExpectRestrictionsSplitStrands(input, [](TestHair& hair, const Restriction& restriction) {
        Curler curler;
        curler.Get<P::Magnitude>().SetMap(restriction.map);
        curler.Get<P::Magnitude>().SetChannel(restriction.channel);
        // The curl and gravity take the group pattern as UTF-8, while the frizz below takes the
        // wide string as it is.
        curler.Get<P::StrandGroupPattern>().SetValue(ToUtf8(restriction.groupPattern).c_str());
        curler.Compute(hair);
    });
    // The versions compute their noise differently, so the restrictions are checked for each of
    // the three.
    for (const int version : {1, 2, 3}) {
        ExpectRestrictionsSplitStrands(input, [&](TestHair& hair, const Restriction& restriction) {
            Frizzer frizzer(hair, nullptr);
            frizzer.SetVersion(version);
            frizzer.SetFrizzMap(restriction.map);
            frizzer.SetFrizzChannel(restriction.channel);
            frizzer.SetParameterValue(Frizzer::StrandGroupPattern, restriction.groupPattern.c_str());
            frizzer.Compute(nullptr);
        });
    }
    ExpectRestrictionsSplitStrands(input, [](TestHair& hair, const Restriction& restriction) {
        // Gravity is given the ramp's address, so the ramp is declared first and outlives it.
        const FunctionRamp stiffness(0.5f);
        Gravity gravity(hair, &stiffness);
        gravity.SetForceMap(restriction.map);
        gravity.forceChannel = restriction.channel;
        gravity.SetStrandGroup(ToUtf8(restriction.groupPattern));
        gravity.Compute(nullptr);
    });
}

// Strands of many lengths, so that a share of them seldom holds the longest.
TEST(ShapingOperators, CurlFrizzAndWidthShapeAShareOfTheHairAsTheWhole) {
    TestHair input = TestHair::OnMesh(TestMesh::Sphere(), 300, 8, 5);
    Lengthener lengthener;
    // Randomizing the lengths matters to operators that measure against the longest strand: on
    // strands of equal length, a share would have the same longest strand as the whole.
    lengthener.SetParameterValue(Lengthener::Randomize, 0.8f);
    lengthener.Apply(input, nullptr);
    ExpectSameResultInAShare(input, [](TestHair& hair) { Curler().Compute(hair); });
    for (const bool isLengthDependent : {false, true}) {
        ExpectSameResultInAShare(input, [&](TestHair& hair) {
            Frizzer frizzer(hair, nullptr);
            frizzer.SetParameterValue(Frizzer::IsLengthDependent, isLengthDependent);
            frizzer.Compute(nullptr);
        });
    }
    ExpectSameResultInAShare(input, [](TestHair& hair) { Gravity(hair, nullptr).Compute(nullptr); });
    ExpectSameResultInAShare(input, [](TestHair& hair) { Noise(hair, nullptr).Compute(nullptr); });
    ExpectSameResultInAShare(input, [](TestHair& hair) {
        Lengthener lengthener;
        lengthener.SetParameterValue(Lengthener::Randomize, 0.5f);
        lengthener.Apply(hair, nullptr);
    });
    // Widths along the longest strand's length, seen as points.
    ExpectSameResultInAShare(input, [](TestHair& hair) {
        WidthChanger widths;
        widths.SetParameterValue(WidthChanger::UseAbsoluteLength, true);
        widths.SetParameterValue(WidthChanger::UseLongestStrandLength, true);
        widths.Compute(hair, nullptr);
        const StrandLayout layout = hair.GetStrandLayout();
        const Span<const float> values = hair.ReadWidths();
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
            std::vector<Vector3f> points = hair.GetStrandPoints(strand, IHair::Strand);
            const Span<const float> strandWidths = layout.Slice(values, strand);
            // The helper compares points, so each width replaces the x of its point. Without this
            // a wrong width would go unnoticed, as changing widths leaves the positions alone.
            for (std::size_t point = 0; point < points.size(); ++point) points[point].x() = strandWidths[point];
            hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Strand);
        }
    });
}

TEST(Frizz, DependsOnStrandIdsAlone) {
    for (const int version : {1, 3}) {
        ExpectSameResultPerId(TestHair::OnMesh(TestMesh::Sphere(), 300), [&](TestHair& hair) {
            Frizzer frizzer(hair, nullptr);
            frizzer.SetVersion(version);
            frizzer.Compute(nullptr);
        });
    }
}

TEST(Frizz, StrandsOfAGroupShareNoiseThatVersionThreeScalesByLength) {
    // The middle points are both halfway along, at 1 of 2 and at 2 of 4, so noise taken by the
    // share of the length is the same for both.
    const StrandPoints strands{{{}, {0, 0, 1}, {0, 0, 2}}, {{}, {0, 0, 2}, {0, 0, 4}}};
    for (const int version : {2, 3}) {
        TestHair hair = TestHair::FromStrands(strands);
        Frizzer frizzer(hair, nullptr);
        frizzer.SetVersion(version);
        // Outliers are moved by an amount of their own, which would hide the offset that the group
        // shares.
        frizzer.SetParameterValue(Frizzer::OutlierPercent, 0.0f);
        // Both strands carry the value 7, which puts them in one group.
        frizzer.SetGroupChannel({StrandChannelType::PerStrand, hair.AddChannel(IHair::PerStrand, L"Tuft", {7, 7})});
        frizzer.Compute(nullptr);

        const StrandPoints after = GetAllStrands(hair);
        const Vector3f onLong = after[1][1] - strands[1][1];
        // Two offsets of zero would satisfy the comparison below in either version, so the long
        // strand must have moved. In version 3 the short strand then moves by 2 / 4 = 0.5 of it.
        EXPECT_GT(onLong.length(), 0.1f);
        EXPECT_THAT(after[0][1] - strands[0][1], IsNear(onLong * (version == 3 ? 0.5f : 1)));
    }
}

TEST(Frizz, VersionOneKeepsRootsAndSegmentLengths) {
    TestHair hair = TestHair::Uniform(1, 5, 4);
    Frizzer frizzer(hair, nullptr);
    frizzer.SetVersion(1);
    frizzer.Compute(nullptr);
    const auto points = GetAllStrands(hair)[0];
    EXPECT_EQ(points[0], Vector3f());
    // Five points over a length of 4 start with segments of length 1, and version 1 may turn them
    // but not stretch them.
    for (int i = 1; i < 5; ++i) EXPECT_NEAR(Distance(points[i], points[i - 1]), 1, 1e-5);
}

TEST(Frizz, MarksOutliersAndAttachesMovedRoots) {
    const TestMesh mesh = TestMesh::Plane(100, 100, 4, 4);
    const TestHair input = TestHair::OnMesh(mesh, 40);
    TestHair hair = input;
    Frizzer frizzer(hair, nullptr);
    // With no ordinary frizz, outliers are the only strands that move, so movement tells which
    // strands the channel should mark.
    frizzer.SetParameterValue(Frizzer::Amount, 0.0f);
    frizzer.SetParameterValue(Frizzer::OutlierPercent, 0.5f);
    frizzer.SetParameterValue(Frizzer::AddOutlierChannel, true);
    frizzer.Compute(&mesh);

    const int channel = hair.GetChannelIndex(IHair::PerStrand, L"FrizzOutliers");
    const StrandPoints before = GetAllStrands(input), after = GetAllStrands(hair);
    // The surface dependencies are read after the frizz, so they describe where the roots are
    // attached now. Evaluating them on the mesh must give the moved roots and not the original
    // ones.
    const std::vector<Vector3f> roots = mesh.GetVertices(hair.ReadSurfaceDependencies(), false);
    for (int strand = 0; strand < 40; ++strand) {
        EXPECT_EQ(hair.GetStrandChannelData(channel, strand), GetLargestDistance(before[strand], after[strand]) > 1e-3);
        EXPECT_THAT(after[strand][0], IsNear(roots[strand], 1e-4));
    }
}

TEST(Gravity, HangsStrandsAlongTheWorldsDownWithoutTearingThem) {
    // The repeated point makes a segment of length zero, which has no direction. Segment lengths
    // 1, 0 and 2 must survive, hence the expected -1, -1 and -3.
    TestHair hair = TestHair::FromStrands({{{}, {0, 0, 1}, {0, 0, 1}, {0, 0, 3}}});
    hair.WithTransforms({Xform3f::LookAt({}, {0, 1, 0}, {1, 0, 0})});
    Gravity gravity(hair, nullptr);
    // The rotation takes the hair object's x axis to the world's y, so the world's down is -x for
    // the hair. The translation must have no effect, as down is a direction.
    gravity.SetHairObjectToWorldTransform(Xform3f(0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 5, 5));
    gravity.Compute(nullptr);
    EXPECT_LT(GetLargestDistance(GetAllStrands(hair)[0], {{}, {-1, 0, 0}, {-1, 0, 0}, {-3, 0, 0}}), 1e-5);
}

// The force is a weight against each segment's direction: a hair object that is scaled turns the world's down into
// the hair's space, but the strands bend alike at every scale.
TEST(Gravity, BendsAlikeUnderAScaledHairObject) {
    const std::vector<std::vector<Vector3f>> strands{{{}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 1, 4}}};
    const auto hang = [&](float scale) {
        TestHair hair = TestHair::FromStrands(strands);
        hair.WithTransforms({Xform3f(0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 2, 3)});
        const FunctionRamp stiffness(0.6f);
        Gravity gravity(hair, &stiffness);
        gravity.SetForce(0.7f);
        // The scale multiplies the rotation alone. If it stayed in the down vector brought into
        // the hair's space, the force would weigh more or less against the stiffness, and the
        // strand would bend by a different amount.
        gravity.SetHairObjectToWorldTransform(Xform3f(0, scale, 0, -scale, 0, 0, 0, 0, scale, 5, 5, 5));
        gravity.Compute(nullptr);
        return GetAllStrands(hair)[0];
    };
    const std::vector<Vector3f> plain = hang(1);
    // A strand that did not bend would be equal at all scales.
    EXPECT_GT(GetLargestDistance(plain, strands[0]), 0.5f);
    for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        EXPECT_LT(GetLargestDistance(hang(scale), plain), 1e-5);
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
