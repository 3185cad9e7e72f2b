// Maps, channels, ramps and group patterns set in the host act as they do on the engine's operators.

#include <climits>
#include <functional>

#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/GradientShader.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Quorvel::Plumara;
using Testing::TestHair;

/// What a modifier is given, for the engine's operator.
struct Settings {
    // Left empty unless a check names it, so each run hands the operator just the map, channel,
    // ramp or pattern that the check sets on the modifier.
    TextureMapParameter map = {};
    StrandChannel channel = {};
    // Borrowed from the test, which refills the function from the node before each run; null for a
    // modifier without a ramp, so a run has to accept null.
    const RampFunction* ramp = nullptr;
    // Wide, as SetParameterValue takes it. Runs that fill a std::string member narrow it character
    // by character, which holds for plain ASCII such as "1" but would garble other text.
    std::wstring pattern = {};
    /// For the values that the case leaves as they are.
    BaseObject* node = nullptr;
};

/// Runs the engine's operator on the strands, and gives what the modifier changes of them: points or widths.
using EngineRun =
    std::function<std::vector<float>(TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings)>;

/// In object space.
std::vector<float> GetPointValues(const IHair& hair) {
    // Flattened as x, y, z, point after point and strand after strand, so a failure at index 7 is
    // the y of the third point. Strand borders are lost: two results with equal totals but other
    // strand lengths differ only by their values.
    std::vector<float> values;
    for (const std::vector<Vector3f>& strand : Testing::GetAllStrands(hair))
        for (const Vector3f& point : strand) values.insert(values.end(), {point.x(), point.y(), point.z()});
    return values;
}

std::vector<float> GetWidths(const IHair& hair) {
    // The span only views the hair's own storage. The copy lets the values outlive the hair, which
    // for an engine run is a local of the check.
    const Span<const float> widths = hair.ReadWidths();
    return {widths.begin(), widths.end()};
}

// Read for a modifier that turns strands by a stored rotation; comparing points there would not
// look at the value that its operator writes.
std::vector<float> GetRotations(const IHair& hair) {
    const Span<const float> rotations = hair.ReadStrandRotations();
    return {rotations.begin(), rotations.end()};
}

// One modifier beside the engine operator that it should match. `run` and `read` must give the
// same quantity in the same order, since the test compares them index by index. Rows are filled by
// position, so a row that sets a later member must write out those before it.
struct Case {
    int type;
    /// The ramp is 0 for a modifier that has none.
    int mapId, channelId, rampId, patternId;
    // Gets strands made anew for each check, so it may change them in place.
    EngineRun run;
    std::vector<float> (*read)(const IHair& hair) = &GetPointValues;
    /// Roots that are drawn against a chance tell a baked gradient from the function that it was baked from; a
    /// flat grey is baked exactly.
    bool mapsByGrey = false;
    /// What the case sets before it starts, for a modifier whose defaults leave the strands as they are.
    std::vector<std::pair<int, GeData>> setUp = {};
};

// An id of 0 skips the checks that need it: without a map id neither map nor channel is tried, and
// without a ramp id the operator gets a null ramp. A pattern id is needed in every row, as the
// pattern check is not conditional.
const Case Cases[] = {
    {PluginId::NoiseModifier, NoiseModifier::AmountMap, NoiseModifier::AmountChannel, NoiseModifier::AmountRamp,
     NoiseModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         // Set before the operator is built on the hair, so that it works in the space in which
         // the results are compared.
         hair.SetCoordinateSpace(IHair::Object);
         Noise noise(hair, settings.ramp);
         noise.SetParameterValue(Noise::StrandGroupPattern, settings.pattern.c_str());
         noise.SetAmountMap(settings.map);
         noise.amountChannel = settings.channel;
         noise.Compute(mesh);
         return GetPointValues(hair);
     }},
    {PluginId::ChangeWidthModifier, ChangeWidthModifier::WidthMap, ChangeWidthModifier::WidthChannel,
     ChangeWidthModifier::WidthRamp, ChangeWidthModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         WidthChanger changer;
         changer.SetParameterValue(WidthChanger::StrandGroupPattern, settings.pattern.c_str());
         changer.widthMap = settings.map;
         changer.widthChannel = settings.channel;
         changer.widthCurve = settings.ramp;
         changer.Compute(hair, mesh);
         return GetWidths(hair);
     },
     &GetWidths},
    {PluginId::MultiplierModifier, MultiplierModifier::SpreadMap, MultiplierModifier::SpreadChannel,
     MultiplierModifier::SpreadRamp, MultiplierModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         // The ramps that the case leaves alone are the node's too.
         RampAttributeFunction fluff, shift, twist;
         // The operator is given the addresses of these functions, so they have to be filled
         // before Apply and stay alive until it returns.
         fluff.Set(settings.node, MultiplierModifier::FluffRamp);
         shift.Set(settings.node, MultiplierModifier::ShiftRamp);
         twist.Set(settings.node, MultiplierModifier::TwistRamp);
         Multiplier multiplier;
         multiplier.fluff.curve = &fluff;
         multiplier.shift.curve = &shift;
         multiplier.twistCurve = &twist;
         multiplier.strandGroupPattern = std::string(settings.pattern.begin(), settings.pattern.end());
         multiplier.spread.map = settings.map;
         multiplier.spread.channel = settings.channel;
         multiplier.spread.curve = settings.ramp;
         // This operator writes its strands to a second hair, so the result is read from there;
         // `hair` is its input.
         TestHair output;
         multiplier.Apply(&hair, &output, mesh);
         return GetPointValues(output);
     }},
    {PluginId::PropagationModifier, PropagationModifier::DistributionMap, PropagationModifier::DistributionChannel,
     PropagationModifier::DistributionRamp, PropagationModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         RampAttributeFunction twist, fanning, length;
         twist.Set(settings.node, PropagationModifier::TwistRamp);
         fanning.Set(settings.node, PropagationModifier::FanningRamp);
         length.Set(settings.node, PropagationModifier::LengthRamp);
         Propagator propagator;
         // The side strands' ids come from the operator's id, which the modifier took at its first compute.
         propagator.SetParameterValue(Propagator::OperatorId,
                                      GetNodeInt32(settings.node, PropagationModifier::OperatorId));
         propagator.SetParameterValue(Propagator::StrandGroupPattern, settings.pattern.c_str());
         propagator.twistCurve_ = &twist;
         propagator.fanningCurve_ = &fanning;
         propagator.lengthCurve_ = &length;
         propagator.distributionCurve_ = settings.ramp;
         propagator.distributionMap_ = settings.map;
         propagator.distributionChannel_ = settings.channel;
         propagator.Apply(&hair, mesh);
         return GetPointValues(hair);
     },
     &GetPointValues, true},
    {PluginId::PushAwayFromSurfaceModifier,
     0,
     0,
     PushAwayFromSurfaceModifier::DistanceRamp,
     PushAwayFromSurfaceModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         PushAwayFromSurface pusher;
         pusher.strandGroupPattern_ = std::string(settings.pattern.begin(), settings.pattern.end());
         pusher.distanceRamp_ = settings.ramp;
         // Must equal the Distance that this row's setUp gives the modifier, or the two sides push
         // by different amounts.
         pusher.distance_ = 3;
         // The mesh that the strands grow on is also the obstacle, untransformed. It is a local of
         // the run, so that the span made of its address stays valid through Apply.
         const PolygonMeshWithTransform obstacle{mesh, Geometry::Xform3f::Identity()};
         pusher.SetTargetCollisionObjects({&obstacle, 1}, 0);
         pusher.Apply(hair, mesh);
         return GetPointValues(hair);
     },
     &GetPointValues,
     false,
     // Far enough to reach beyond the roots.
     {{PushAwayFromSurfaceModifier::Distance, 3.0}}},
    {PluginId::GravityModifier, GravityModifier::ForceMap, GravityModifier::ForceChannel, GravityModifier::ForceRamp,
     GravityModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         hair.SetCoordinateSpace(IHair::Object);
         Gravity gravity(hair, settings.ramp);
         gravity.SetForceMap(settings.map);
         gravity.forceChannel = settings.channel;
         gravity.SetStrandGroup(std::string(settings.pattern.begin(), settings.pattern.end()));
         gravity.Compute(mesh);
         return GetPointValues(hair);
     }},
    {PluginId::FrizzModifier, FrizzModifier::AmountMap, FrizzModifier::AmountChannel, FrizzModifier::AmountRamp,
     FrizzModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         hair.SetCoordinateSpace(IHair::Object);
         Frizzer frizzer(hair, settings.ramp);
         frizzer.SetParameterValue(Frizzer::StrandGroupPattern, settings.pattern.c_str());
         // Choosing a channel also has the operator add its outlier channel.
         frizzer.SetParameterValue(Frizzer::AddOutlierChannel, settings.channel.type != StrandChannelType::None);
         frizzer.SetFrizzMap(settings.map);
         frizzer.SetFrizzChannel(settings.channel);
         frizzer.Compute(mesh);
         return GetPointValues(hair);
     }},
    {PluginId::LengthModifier,
     LengthModifier::ValueMap,
     LengthModifier::ValueChannel,
     0,
     LengthModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         Lengthener lengthener;
         // The modifier's limits, which are not the operator's.
         lengthener.SetParameterValue(Lengthener::MinimumValue, 0.01f);
         lengthener.SetParameterValue(Lengthener::MaximumValue, 10.0f);
         // The same 0.5 that setUp gives the modifier; change both together.
         lengthener.SetParameterValue(Lengthener::Value, 0.5f);
         lengthener.SetParameterValue(Lengthener::StrandGroupPattern, settings.pattern.c_str());
         lengthener.SetLengthMap(settings.map);
         lengthener.SetLengthChannel(settings.channel);
         lengthener.Apply(hair, mesh);
         return GetPointValues(hair);
     },
     &GetPointValues,
     false,
     {{LengthModifier::Value, 0.5}}},
    {PluginId::RotateModifier,
     RotateModifier::AngleMap,
     RotateModifier::AngleChannel,
     0,
     RotateModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         StrandRotator rotator;
         // Paired with the Angle of 0.5 in this row's setUp.
         rotator.SetParameterValue(StrandRotator::GlobalAngle, 0.5f);
         rotator.SetParameterValue(StrandRotator::StrandGroupPattern, settings.pattern.c_str());
         rotator.angleMap = settings.map;
         rotator.angleChannel = settings.channel;
         rotator.Apply(hair, mesh);
         return GetRotations(hair);
     },
     &GetRotations,
     false,
     {{RotateModifier::Angle, 0.5}}},
};

class EngineEquivalenceTest : public Testing::ModifierTest {
protected:
    // Reads the modifier's current output, so call it after the scene has been evaluated. The
    // values are copied, and a result kept from before an edit can be compared with a later one.
    std::vector<float> GetResult(const Case& each) const { return each.read(*GetOutput()); }

    // The sizes are asserted first because the loop indexes both vectors by the length of
    // `actual`. A failed assertion returns from this helper alone, so the checks after it in the
    // test still run.
    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << i;
    }
};

TEST_F(EngineEquivalenceTest, MapsChannelsRampsAndPatternsActAsOnTheEngine) {
    // The host keeps strands in their own frames, and the engine's hair in object space.
    constexpr float Exact = 1e-5f;
    // The engine's counterpart of the host's gradient shader: the value is u itself, for example
    // 0.25 at a quarter of the way across.
    const Testing::FunctionTextureMap gradient([](const Vector3f& uvw) { return uvw.x(); });
    // The same 0.5 as the colour that the grey shader is given below.
    const Testing::FunctionTextureMap grey([](const Vector3f&) { return 0.5f; });
    const StrandChannel half{StrandChannelType::PerStrand, 0};
    for (const Case& each : Cases) {
        SCOPED_TRACE(each.type);
        // A new groom for each case, so that ramps, patterns and shaders left on one modifier
        // cannot reach the next.
        MakeGroom(each.type);
        // Applied before the first check, so these values are part of `plain` as well.
        for (const auto& [id, value] : each.setUp) Testing::Edit(modifier_, id, value);
        RampAttributeFunction ramp;
        // Holds the address, not the contents: `ramp` is still unfilled here, and each check loads
        // it from the node before the operator reads it.
        const RampFunction* const rampOrNone = each.rampId ? &ramp : nullptr;
        // Taken by value, because the node is filled in here while callers name only what they
        // vary.
        const auto expect = [&](Settings settings, float tolerance, const char* what) {
            SCOPED_TRACE(what);
            settings.node = modifier_;
            // Loaded again at each check, which is how the ramp edited further down reaches the
            // engine's side.
            if (each.rampId) ramp.Set(modifier_, each.rampId);
            // Fresh strands each time, since most runs alter the hair that they are given.
            TestHair hair = MakeStrands();
            const std::vector<float> expected = each.run(hair, GetOutput()->GetDistributionMeshSA().get(), settings),
                                     actual = GetResult(each);
            ExpectNear(actual, expected, tolerance);
        };
        expect({.ramp = rampOrNone}, Exact, "defaults");
        // The baseline for the inequality checks: without them, a map or pattern ignored by both
        // sides would still compare as equal.
        const std::vector<float> plain = GetResult(each);

        if (each.mapId && each.mapsByGrey) {
            // The colour is set on the shader after it is linked, so the scene has to be evaluated
            // before the output is read.
            LinkShader(each.mapId, Xcolor)->SetParameter(COLORSHADER_COLOR, Vector(0.5));
            Testing::Evaluate();
            expect({.map = &grey, .ramp = rampOrNone}, Exact, "grey");
            EXPECT_NE(GetResult(each), plain);
        } else if (each.mapId) {
            LinkShader(each.mapId, Xgradient);
            // The host bakes the gradient into an image, which the engine's function does not.
            expect({.map = &gradient, .ramp = rampOrNone}, 5e-2f, "gradient");
            EXPECT_NE(GetResult(each), plain);
        }
        if (each.mapId) {
            // A colour shader with its default settings replaces the one linked above, while the
            // engine's side has no map at all. The check therefore also relies on such a shader
            // leaving the amount as it is.
            Testing::Edit(modifier_, each.mapId, BaseLink(modifier_->InsertShader(BaseShader::Alloc(Xcolor))));
            Testing::Edit(modifier_, each.channelId, GetStrandChannelAttributeValue(half.type, half.index));
            expect({.channel = half, .ramp = rampOrNone}, Exact, "channel");
            // Cleared so that the ramp and pattern checks, which give the engine no channel,
            // compare like with like.
            Testing::Edit(modifier_, each.channelId, 0);
        }

        if (each.rampId) {
            GeData holder;
            SplineData spline = *GetNodeSplineData(modifier_, each.rampId, holder);
            std::vector<CustomSplineKnot> knots = spline.GetKnots();
            // A straight line from the knots' own x: 0 gives 0.3, 0.5 gives 0.5 and 1 gives 0.7,
            // so the ramp neither vanishes nor reaches full strength at its ends.
            for (CustomSplineKnot& knot : knots) knot.position.y = 0.3 + 0.4 * knot.position.x;
            spline.SetKnots(knots);
            // The edited ramp stays on the node, so the pattern check below runs with it on both
            // sides.
            Testing::Edit(modifier_, each.rampId, GeData(SplineData::TypeId, spline));
            expect({.ramp = &ramp}, Exact, "ramp");
        }

        Testing::Edit(modifier_, each.patternId, String("1"));
        expect({.ramp = rampOrNone, .pattern = L"1"}, Exact, "pattern");
        EXPECT_NE(GetResult(each), plain);
        EXPECT_TRUE(GetOutput()->HasDistributionMesh()) << "The strands keep their mesh for the modifiers after";
        // Taken once per case, so a message printed during any check fails the case that caused
        // it.
        EXPECT_THAT(TakeConsole(), testing::IsEmpty());
    }
}

TEST(MultiplierModifierTest, TheViewportShowsItsShareOfCopiesButAtLeastOne) {
    // In the viewport, 3 copies at 50 percent are 1.5 and count as 2, while 0.1 of a copy, none
    // and a negative share all give 1. A render ignores that minimum and keeps 0 as 0. INT_MAX at
    // 100 percent must come back unchanged, which a product of copies and percent held in an int
    // could not do.
    const std::tuple<int, int, bool, int> cases[] = {
        {3, 50, false, 2},  {1, 10, false, 1}, {0, 0, false, 1},
        {0, 100, true, 0},  {7, 100, true, 7}, {INT_MAX, 100, false, INT_MAX},
        {5, -20, false, 1},
    };
    for (const auto& [copies, percent, isRender, expected] : cases)
        EXPECT_EQ(MultiplierModifier::GetCopyCount(copies, percent, isRender), expected) << copies << " " << percent;
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
