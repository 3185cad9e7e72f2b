/*
 * Drives the curl modifier as a node in a groom and holds its output strands against those of a
 * Curler run directly on the same input. Most tests edit the node through the fixture's modifier_,
 * read the result with GetOutputStrands, and rebuild the expected strands with CurlDirectly. The
 * rest check when the node computes again, what it reports, its interface, parameter copying,
 * cloning and undo. Asking HasComputed also clears its answer, so the order of those calls
 * matters, and a bare call discards earlier computes.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"

#include "Core/ParameterContainer.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::Curler;
using Curl = Quorvel::Plumara::CurlParameters;
using testing::Each;
using Testing::Edit;
using testing::ElementsAre;
using testing::IsEmpty;
using Testing::StrandPoints;

class CurlModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::CurlModifier);
    }

    /// What the engine makes of the strands, with the node's ramp and the curler's defaults as `change` leaves them.
    StrandPoints CurlDirectly(const std::function<void(Curler&)>& change = [](Curler&) {}) const {
        // The curler receives this ramp by address, so it must stay in scope until Compute has
        // run.
        RampAttributeFunction ramp;
        ramp.Set(modifier_, CurlModifier::MagnitudeRamp);
        Curler curler;
        curler.Get<Curl::Magnitude>().SetRamp(&ramp);
        // Runs after the ramp is set and before Compute, so a change can override anything the
        // curler starts with.
        change(curler);
        // Compute works in place, so each call needs freshly made strands.
        Testing::TestHair hair = MakeStrands();
        curler.Compute(hair);
        return GetAllStrands(hair);
    }

    /// For each strand, whether the modifier has moved it.
    std::vector<bool> GetCurled() const {
        const StrandPoints input = GetAllStrands(MakeStrands()), output = GetOutputStrands();
        std::vector<bool> curled;
        // Compares the point before the last one. A shift of 1e-3 or less counts as not moved,
        // which keeps rounding out of the result.
        for (int strand = 0; strand < StrandCount; ++strand)
            curled.push_back((output[strand][PointCount - 2] - input[strand][PointCount - 2]).length() > 1e-3f);
        return curled;
    }

    // The link is resolved in the node's own document, so a clone has to be inserted before its
    // shader can be looked up.
    BaseShader* GetShader(const BaseObject* node, int id) const {
        return node->GetParameter(id).GetLink(node->GetDocument())->As<BaseShader>();
    }
    // A reference to the node's live parameters: copying into it edits the modifier itself.
    Core::IParameterContainer& Parameters() const { return PlModifier::FromObject(modifier_)->GetParameterContainer(); }
};

// Captures the value by copy, so the returned function can be stored and replayed on any number of
// curlers.
template <const auto& Descriptor, class Value>
std::function<void(Curler&)> Setting(Value value) {
    return [value](Curler& curler) { curler.Get<Descriptor>().SetValue(value); };
}

TEST_F(CurlModifierTest, EveryParameterReachesTheCurler) {
    // Without a visible curl, the equality below would also hold if neither side did anything.
    EXPECT_THAT(GetCurled(), testing::Contains(true));
    EXPECT_EQ(GetOutputStrands(), CurlDirectly());

    const StrandChannel half{StrandChannelType::PerStrand, 0};
    const int halfValue = GetStrandChannelAttributeValue(half.type, half.index);
    // Pairs an edit of the node with the same change made on the curler. The node takes plain
    // numbers where the curler takes enums, floats or a channel.
    const std::tuple<int, GeData, std::function<void(Curler&)>> cases[] = {
        {CurlModifier::Waveform, 0, Setting<Curl::Waveform>(Curl::WaveformType::Sine)},
        {CurlModifier::IsLengthDependent, true, Setting<Curl::IsLengthDependent>(true)},
        {CurlModifier::Magnitude, 25.0, Setting<Curl::Magnitude>(25.0f)},
        {CurlModifier::Phase, -7.0, Setting<Curl::Phase>(-7.0f)},
        {CurlModifier::PhaseOffset, 1.0, Setting<Curl::PhaseOffset>(1.0f)},
        {CurlModifier::Stretch, 1.5, Setting<Curl::Stretch>(1.5f)},
        {CurlModifier::NoiseScale, 0.5, Setting<Curl::NoiseScale>(0.5f)},
        {CurlModifier::NoiseAmount, 2.0, Setting<Curl::NoiseAmount>(2.0f)},
        {CurlModifier::StrandGroupPattern, String("1,2"), Setting<Curl::StrandGroupPattern>("1,2")},
        {CurlModifier::Axis, 0, Setting<Curl::WindingAxis>(Curl::Axis::X)},
        {CurlModifier::StretchChannel, halfValue, [&](Curler& c) { c.Get<Curl::Stretch>().SetChannel(half); }},
        {CurlModifier::PhaseChannel, halfValue, [&](Curler& c) { c.Get<Curl::Phase>().SetChannel(half); }},
        {CurlModifier::MagnitudeChannel, halfValue, [&](Curler& c) { c.Get<Curl::Magnitude>().SetChannel(half); }},
    };
    // The changes add up.
    std::vector<std::function<void(Curler&)>> changes;
    for (const auto& [id, value, change] : cases) {
        const StrandPoints before = GetOutputStrands();
        Edit(modifier_, id, value);
        changes.push_back(change);
        // Inequality shows that the edit had an effect, equality that it was the right one. For
        // the third case, a new curler replays sine, length dependence and magnitude 25, matching
        // a node that still holds all three edits.
        EXPECT_NE(GetOutputStrands(), before) << id;
        EXPECT_EQ(GetOutputStrands(), CurlDirectly([&](Curler& curler) {
                      for (const auto& each : changes) each(curler);
                  }))
            << id;
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurlModifierTest, EachMapScalesItsOwnParameter) {
    Edit(modifier_, CurlModifier::Stretch, 1.0);
    Edit(modifier_, CurlModifier::NoiseAmount, 0.0);
    // The greys differ so that swapped maps would show. The expected phase of 0.5 is grey 0.25
    // times a starting value of 2, while stretch is 1.0 times 0.125.
    const std::pair<int, double> greys[] = {
        {CurlModifier::MagnitudeMap, 0.5}, {CurlModifier::PhaseMap, 0.25}, {CurlModifier::StretchMap, 0.125}};
    for (const auto& [id, grey] : greys) Edit(GetShader(modifier_, id), COLORSHADER_COLOR, Vector(grey));
    const StrandPoints mapped = GetOutputStrands(), scaled = CurlDirectly([](Curler&curler) {
                                                        curler.Get<Curl::Magnitude>().SetValue(0.5f);
                                                        curler.Get<Curl::Phase>().SetValue(0.5f);
                                                        curler.Get<Curl::Stretch>().SetValue(0.125f);
                                                        curler.Get<Curl::NoiseAmount>().SetValue(0);
                                                    });
    for (int strand = 0; strand < StrandCount; ++strand)
        EXPECT_LT((mapped[strand].back() - scaled[strand].back()).length(), 1e-4f);
}

TEST_F(CurlModifierTest, ItComputesOnlyAfterAChangeThatMatters) {
    EXPECT_FALSE(HasComputed());
    SetNodeInt32(modifier_, 2500, 1);
    EXPECT_FALSE(HasComputed());
    SetNodeInt32(modifier_, CurlModifier::StrandGroup, 1);
    EXPECT_TRUE(HasComputed());
    LinkShader(CurlModifier::PhaseMap, Xgradient);
    EXPECT_TRUE(HasComputed());
    EXPECT_FALSE(HasComputed());

    // A later curl takes this one's output, and leaves it alone.
    BaseObject* second = groom_.Add(PluginId::CurlModifier);
    // Discards any compute caused by adding the second modifier, so the next check sees only the
    // edit.
    HasComputed();
    Edit(second, CurlModifier::Magnitude, 3.0);
    EXPECT_FALSE(HasComputed());
    Edit(modifier_, CurlModifier::Magnitude, 2.0);
    EXPECT_EQ(Testing::GetAllStrands(*Testing::GetPlugHair(second, PlugId::InputStrands)), GetOutputStrands());
}

TEST_F(CurlModifierTest, RepaintingAVertexMapComputesAgain) {
    // With the noise at zero, movement can be put down to the magnitude that the map scales.
    Edit(modifier_, CurlModifier::NoiseAmount, 0.0);
    // On an object that the hair object does not watch.
    auto* weights = Testing::AddQuadStrip()->InsertTag(NodeCast<VertexMapTag>(VariableTag::Alloc(Tvertexmap, 4)));
    // The new tag's four weights are expected to be zero, hence no strand curls at first.
    Edit(LinkShader(CurlModifier::MagnitudeMap, Xvertexmap), SLA_DIRTY_VMAP_OBJECT, BaseLink(weights));
    HasComputed();
    EXPECT_THAT(GetCurled(), Each(false));

    // This point belongs to one of the two triangles.
    weights->GetDataAddressW()[1] = 1;
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(std::ranges::count(GetCurled(), true), StrandCount / 2);
    EXPECT_FALSE(HasComputed());
}

TEST_F(CurlModifierTest, AChoiceOutOfRangeLeavesTheOutputUntilItIsMended) {
    const Testing::LogCapture log;
    // The log capture has to exist before this value is set, or the message would be missed.
    SetNodeInt32(modifier_, CurlModifier::Axis, 3);
    EXPECT_FALSE(HasComputed());
    EXPECT_TRUE(log.Contains("Value out of range"));
    SetNodeInt32(modifier_, CurlModifier::Axis, 1);
    EXPECT_TRUE(HasComputed());
}

TEST_F(CurlModifierTest, WithoutInputItSaysSo) {
    Testing::AddGroom(mesh_, {PluginId::CurlModifier});
    Testing::Evaluate();
    EXPECT_THAT(TakeConsole(), testing::Contains("CurlModifier:: Input guides is null"));
}

TEST_F(CurlModifierTest, TheInterfaceHasButtonsAndChannelsAndNeedsAStack) {
    ExpectDescriptionToFitDefaults();
    // Sine is pressed twice to show that the button sets the waveform and does not toggle it. The
    // comparison yields 0 for sine and 1 for helix.
    for (const int button : {CurlModifier::SineButton, CurlModifier::SineButton, CurlModifier::HelixButton}) {
        Testing::Press(modifier_, button);
        EXPECT_EQ(GetNodeInt32(modifier_, CurlModifier::Waveform), button == CurlModifier::HelixButton);
    }
    Description description;
    ASSERT_TRUE(modifier_->GetDescription(&description));
    EXPECT_EQ(description.GetParameterI(CurlModifier::PhaseChannel)->GetContainer(DESC_CYCLE).GetString(2), "Half");

    EXPECT_TRUE(modifier_->GetEnabling(CurlModifier::Magnitude));
    EXPECT_FALSE(modifier_->GetEnabling(DescID::UserData(ToParameterId(PlugId::InputStrands))));
    // The same parameter is disabled on a modifier that stands outside a groom.
    EXPECT_FALSE(AddObject(PluginId::CurlModifier)->GetEnabling(CurlModifier::Magnitude));
}

TEST_F(CurlModifierTest, GroomFilesReachItsParametersAndItsRamp) {
    Core::ParameterContainer stored(Curler::GetOperatorDefinition());
    const auto copy = [](const Core::IParameterContainer& source, Core::IParameterContainer& target) {
        Core::ParameterContainer::CopyParameters(source, target, Curler::GetOperatorDefinition());
    };
    const int curve = stored.GetParameterId("magnitudeCurve");
    copy(stored, Parameters());
    copy(Parameters(), stored);
    // The ramp is stored flat as position and value in turn: 0 at 0, 0.45 at 0.5, 1 at 1.
    EXPECT_THAT(stored.GetArray<float>(curve), ElementsAre(0, 0, 0.5f, 0.45f, 1, 1));

    stored.SetParameterValue(stored.GetParameterId("stretch"), 0.5f);
    // Two knots, both of value 0.25, make a constant ramp.
    const std::vector<float> flat = {0, 0.25f, 1, 0.25f};
    stored.SetParameterValue(curve, Span<const float>(flat));
    copy(stored, Parameters());
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(modifier_->GetParameter(CurlModifier::MagnitudeRamp).GetCustom<SplineData>()->GetPoint(0).y, 0.25);
    // CurlDirectly reads the ramp from the node, so the flat curve is already included and only
    // the stretch needs stating.
    EXPECT_EQ(GetOutputStrands(), CurlDirectly(Setting<Curl::Stretch>(0.5f)));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurlModifierTest, CopiesAndUndoKeepTheirOwnMaps) {
    LinkShader(CurlModifier::MagnitudeMap, Xgradient);
    const StrandPoints expected = GetOutputStrands();
    // Shows that the map matters; otherwise losing it in the undo or the copy would go unnoticed.
    EXPECT_NE(expected, CurlDirectly());

    Edit(modifier_, CurlModifier::Magnitude, 5.0);
    ASSERT_TRUE(Doc().DoUndo());
    Testing::Evaluate();
    EXPECT_EQ(GetOutputStrands(), expected);

    // From here modifier_ is the clone, so the fixture's helpers act on it.
    BaseObject* original = std::exchange(modifier_, groom_.hair->AppendChild(modifier_->GetClone()));
    EXPECT_NE(GetShader(modifier_, CurlModifier::MagnitudeMap), GetShader(original, CurlModifier::MagnitudeMap));
    // With the original gone, the clone can only rely on its own shader.
    original->Delete();
    Testing::Evaluate();
    // Forces the clone to compute anew, so the comparison does not rest on a result it already
    // had. The strands themselves are expected to stay the same.
    SetNodeInt32(modifier_, CurlModifier::StrandGroup, 1);
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(GetOutputStrands(), expected);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
