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
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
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
    TextureMapParameter map = {};
    StrandChannel channel = {};
    const RampFunction* ramp = nullptr;
    std::wstring pattern = {};
    /// For the values that the case leaves as they are.
    BaseObject* node = nullptr;
};

/// Runs the engine's operator on the strands, and gives what the modifier changes of them: points or widths.
using EngineRun =
    std::function<std::vector<float>(TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings)>;

/// In object space.
std::vector<float> GetPointValues(const IHair& hair) {
    std::vector<float> values;
    for (const std::vector<Vector3f>& strand : Testing::GetAllStrands(hair))
        for (const Vector3f& point : strand) values.insert(values.end(), {point.x(), point.y(), point.z()});
    return values;
}

std::vector<float> GetWidths(const IHair& hair) {
    const Span<const float> widths = hair.ReadWidths();
    return {widths.begin(), widths.end()};
}

struct Case {
    int type;
    int mapId, channelId, rampId, patternId;
    EngineRun run;
    bool comparesWidths = false;
    /// Roots that are drawn against a chance tell a baked gradient from the function that it was baked from; a
    /// flat grey is baked exactly.
    bool mapsByGrey = false;
};

const Case Cases[] = {
    {PluginId::NoiseModifier, NoiseModifier::AmountMap, NoiseModifier::AmountChannel, NoiseModifier::AmountRamp,
     NoiseModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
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
     true},
    {PluginId::MultiplierModifier, MultiplierModifier::SpreadMap, MultiplierModifier::SpreadChannel,
     MultiplierModifier::SpreadRamp, MultiplierModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         // The ramps that the case leaves alone are the node's too.
         RampAttributeFunction fluff, shift, twist;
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
     false, true},
    {PluginId::PushAwayFromSurfaceModifier, 0, 0, PushAwayFromSurfaceModifier::DistanceRamp,
     PushAwayFromSurfaceModifier::StrandGroupPattern,
     [](TestHair& hair, const IPolygonMeshSA* mesh, const Settings& settings) {
         PushAwayFromSurface pusher;
         pusher.strandGroupPattern_ = std::string(settings.pattern.begin(), settings.pattern.end());
         pusher.distanceRamp_ = settings.ramp;
         const PolygonMeshWithTransform obstacle{mesh, Geometry::Xform3f::Identity()};
         pusher.SetTargetCollisionObjects({&obstacle, 1}, 0);
         pusher.Apply(hair, mesh);
         return GetPointValues(hair);
     }},
};

class EngineEquivalenceTest : public Testing::ModifierTest {
protected:
    std::vector<float> GetResult(bool comparesWidths) const {
        return comparesWidths ? GetWidths(*GetOutput()) : GetPointValues(*GetOutput());
    }

    static void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << i;
    }
};

TEST_F(EngineEquivalenceTest, MapsChannelsRampsAndPatternsActAsOnTheEngine) {
    // The host keeps strands in their own frames, and the engine's hair in object space.
    constexpr float Exact = 1e-5f;
    const Testing::FunctionTextureMap gradient([](const Vector3f& uvw) { return uvw.x(); });
    const Testing::FunctionTextureMap grey([](const Vector3f&) { return 0.5f; });
    const StrandChannel half{StrandChannelType::PerStrand, 0};
    for (const Case& each : Cases) {
        SCOPED_TRACE(each.type);
        MakeGroom(each.type);
        RampAttributeFunction ramp;
        ramp.Set(modifier_, each.rampId);
        const auto expect = [&](Settings settings, float tolerance, const char* what) {
            SCOPED_TRACE(what);
            settings.node = modifier_;
            ramp.Set(modifier_, each.rampId);
            TestHair hair = MakeStrands();
            const std::vector<float> expected = each.run(hair, GetOutput()->GetDistributionMeshSA().get(), settings),
                                     actual = GetResult(each.comparesWidths);
            ExpectNear(actual, expected, tolerance);
        };
        expect({.ramp = &ramp}, Exact, "defaults");
        const std::vector<float> plain = GetResult(each.comparesWidths);

        if (each.mapId && each.mapsByGrey) {
            LinkShader(each.mapId, Xcolor)->SetParameter(COLORSHADER_COLOR, Vector(0.5));
            Testing::Evaluate();
            expect({.map = &grey, .ramp = &ramp}, Exact, "grey");
            EXPECT_NE(GetResult(each.comparesWidths), plain);
        } else if (each.mapId) {
            LinkShader(each.mapId, Xgradient);
            // The host bakes the gradient into an image, which the engine's function does not.
            expect({.map = &gradient, .ramp = &ramp}, 5e-2f, "gradient");
            EXPECT_NE(GetResult(each.comparesWidths), plain);
        }
        if (each.mapId) {
            Testing::Edit(modifier_, each.mapId, BaseLink(modifier_->InsertShader(BaseShader::Alloc(Xcolor))));
            Testing::Edit(modifier_, each.channelId, GetStrandChannelAttributeValue(half.type, half.index));
            expect({.channel = half, .ramp = &ramp}, Exact, "channel");
            Testing::Edit(modifier_, each.channelId, 0);
        }

        GeData holder;
        SplineData spline = *GetNodeSplineData(modifier_, each.rampId, holder);
        std::vector<CustomSplineKnot> knots = spline.GetKnots();
        for (CustomSplineKnot& knot : knots) knot.position.y = 0.3 + 0.4 * knot.position.x;
        spline.SetKnots(knots);
        Testing::Edit(modifier_, each.rampId, GeData(SplineData::TypeId, spline));
        expect({.ramp = &ramp}, Exact, "ramp");

        Testing::Edit(modifier_, each.patternId, String("1"));
        expect({.ramp = &ramp, .pattern = L"1"}, Exact, "pattern");
        EXPECT_TRUE(GetOutput()->HasDistributionMesh()) << "The strands keep their mesh for the modifiers after";
        EXPECT_THAT(TakeConsole(), testing::IsEmpty());
    }
}

TEST(MultiplierModifierTest, TheViewportShowsItsShareOfCopiesButAtLeastOne) {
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
