/*
 * Tests modifiers that are described by a table of parameter rows, the checks of such a table, and
 * the per-frame state that copies of an operator share. The fixture registers a sample modifier
 * under the id of the frizz modifier and builds a groom with it. The sample's overrides note the
 * invalidation levels, the operator's parameters and the map's value, and the tests edit node
 * parameters and read these notes back. The levels pile up until they are taken, so the fixture
 * clears them once the groom stands. The last two tests need no groom.
 */
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/FrameCarriedOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::Frizzer;
using testing::ElementsAre;
using testing::IsEmpty;

/// Has the kinds of row that the curl modifier lacks, and notes what it is given.
class SampleModifier : public ShapingModifier {
public:
    enum Parameter { Amount = 2001, Seed, Curve, Map, Invert, Label, Numbers, Objects, Refuse };
    // One level past Output, so that a row that names this level can be told from a row that keeps
    // the default one.
    static constexpr int Roots = Row::Output + 1;

    SampleModifier() : ShapingModifier(Table()) {}

    // Starts from the defaults of the operator's definition, and each Apply copies the rows over
    // them. A parameter without a row, such as OutlierAmount, therefore keeps its default.
    Core::ParameterContainer parameters{Frizzer::GetOperatorDefinition()};
    std::vector<int> levels;
    float mapValue = 0;
    bool hadMesh = false;

private:
    static const ModifierTable& Table() {
        // A local static is built on the first call, so the operator's definition is asked for
        // then and not during static initialization.
        static const ModifierTable table({
            .name = "SampleModifier",
            .definition = &Frizzer::GetOperatorDefinition(),
            .plugs = {PlugId::InputHair, PlugId::OutputHair},
            .parameters =
                {
                    Row::Of(Amount, Frizzer::Amount),
                    Row::Value(Seed, 7).For("randomSeed").Invalidates(Roots),
                    Row::FlatRamp(Curve, 0.5).For(Frizzer::AmountCurve),
                    Row::Map(Map, Invert).Invalidates(Roots),
                    Row::Value(Invert, false).Invalidates(Row::Nothing),
                    Row::Value(Label).Invalidates(Row::Nothing),
                    Row::Array(Numbers, IntegerArrayData::TypeId),
                    Row::Custom(Objects, InExcludeData::TypeId),
                    Row::Value(Refuse, false),
                },
        });
        return table;
    }

    // Only listens: the level goes on to the base unchanged, or the sample would no longer be
    // invalidated like other modifiers.
    void Invalidate(int level) override {
        levels.push_back(level);
        ShapingModifier::Invalidate(level);
    }

    bool IsParameterEnabled(int id) const override { return id != Amount || !GetBool(Refuse); }

    // The notes are taken before the return, so they are fresh even when Refuse makes it give
    // false, which means that nothing was computed.
    bool Apply(const Evaluation& evaluation) override {
        CopyParametersTo(parameters);
        mapValue = GetMap(Map).GetValue(Geometry::Vector3f());
        hadMesh = evaluation.mesh;
        return !GetBool(Refuse);
    }
};

class ModifierPatternTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        Host::AddDescriptionText("OSample", "real 2001 \"Amount\"");
        // The sample takes over this id, so the id has to be free before RegisterModifier claims
        // it again.
        Host::UnregisterPlugin(PluginId::FrizzModifier);
        RegisterModifier<SampleModifier>({PluginId::FrizzModifier, StringId::TestObject, "OSample", "PlumaraLogo"});
        MakeGroom(PluginId::FrizzModifier);
        // Levels noted while the groom was being made belong to no test.
        Sample().levels.clear();
    }

    SampleModifier& Sample() const { return *modifier_->GetNodeData<SampleModifier>(); }
};

TEST_F(ModifierPatternTest, RowsGiveDefaultsAndReachTheOperator) {
    const Core::ParameterContainer& parameters = Sample().parameters;
    EXPECT_EQ(GetNodeFloat(modifier_, SampleModifier::Amount), Frizzer::AmountDefaultValue);
    // This row names its target by the string "randomSeed", and the value still arrives under the
    // operator's numeric id.
    EXPECT_EQ(parameters.Get<int>(Frizzer::RandomSeed), 7);
    EXPECT_EQ(parameters.Get<float>(Frizzer::OutlierAmount), Frizzer::OutlierAmountDefaultValue);
    // The flat ramp arrives as pairs of position and value: (0, 0.5) and (1, 0.5).
    EXPECT_THAT(parameters.GetArray<float>(Frizzer::AmountCurve), ElementsAre(0, 0.5f, 1, 0.5f));
    // A row without a default writes nothing into the node's container.
    EXPECT_FALSE(modifier_->GetDataInstance()->Contains(SampleModifier::Label));
    EXPECT_TRUE(modifier_->GetParameter(SampleModifier::Objects).GetCustom<InExcludeData>());
    EXPECT_TRUE(Sample().hadMesh);
    EXPECT_EQ(GetOutputStrands(), GetAllStrands(MakeStrands()));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(ModifierPatternTest, AChangeInvalidatesTheLevelOfItsRow) {
    const auto takeLevels = [&] {
        // A compute and a noted level must come together, so each is checked against the other.
        // The exchange empties the list, and the next call sees only newer changes.
        const bool hasComputed = HasComputed();
        EXPECT_EQ(hasComputed, !Sample().levels.empty());
        return std::exchange(Sample().levels, {});
    };
    SetNodeInt32(modifier_, SampleModifier::Label, 1);
    EXPECT_THAT(takeLevels(), IsEmpty());
    SetNodeInt32(modifier_, SampleModifier::Seed, 1);
    EXPECT_THAT(takeLevels(), ElementsAre(SampleModifier::Roots));
    // The row of Numbers names no level and so falls back to Output.
    ResizeNodeIntegerArray(modifier_, SampleModifier::Numbers, 2);
    EXPECT_THAT(takeLevels(), ElementsAre(ModifierParameter::Output));

    EXPECT_EQ(Sample().mapValue, 1);
    // Invert's own row invalidates nothing. The level expected here is that of the Map row, which
    // names Invert as its inversion, and the map's value goes from 1 to 0.
    SetNodeBool(modifier_, SampleModifier::Invert, true);
    EXPECT_THAT(takeLevels(), ElementsAre(SampleModifier::Roots));
    EXPECT_EQ(Sample().mapValue, 0);
}

TEST_F(ModifierPatternTest, AClassCanRefuseToComputeAndDisableParameters) {
    SetNodeBool(modifier_, SampleModifier::Refuse, true);
    // The row of Refuse does invalidate, but an Apply that returns false does not count as a
    // compute.
    EXPECT_FALSE(HasComputed());
    EXPECT_FALSE(modifier_->GetEnabling(SampleModifier::Amount));
}

TEST(ModifierTableTest, MistakesAreRefused) {
    using Row = ModifierParameter;
    const Testing::AssertionCounter failures;
    // The mistakes in turn: a parameter name that the definition lacks, a parameter id that it
    // lacks, and two rows for the same node id.
    const std::vector<Row> tables[] = {
        {Row::Of(2001, "amuont")}, {Row::Of(2001, 99)}, {Row::Map(2001), Row::Ramp(2001)}};
    for (const std::vector<Row>& rows : tables)
        EXPECT_ANY_THROW(
            ModifierTable({.name = "", .definition = &Frizzer::GetOperatorDefinition(), .parameters = rows}));
}

/// A carried state that counts its copies: a copy of a million strands' state is what an undo step must not cost.
struct CountedState {
    // Has to be spelled out, because declaring a copy constructor removes the implicit default
    // one.
    CountedState() = default;
    // No move operations exist beside the copying ones, so a move lands here and is counted too.
    CountedState(const CountedState& other) : pushes(other.pushes) { ++copies; }
    CountedState& operator=(const CountedState& other) {
        pushes = other.pushes;
        ++copies;
        return *this;
    }
    int pushes = 0;
    // Shared by all instances, so a test sets it to 0 just before the copy that it measures.
    static inline int copies = 0;
};

TEST(FrameCarriedOperatorTest, ACopySharesTheStateUntilAComputeOfEitherWritesIt) {
    const auto frame = [](int f) { return BaseTime(f, 30); };
    // Each compute of a frame pushes once more than the state that it starts from.
    const auto compute = [&](FrameCarriedOperator<CountedState>& carried, int f) {
        return ++carried.StartFrame(frame(f)).pushes;
    };
    FrameCarriedOperator<CountedState> source;
    for (int f = 0; f <= 5; ++f) compute(source, f);
    // Computing frame 5 again starts from the 5 pushes that frame 4 left, and gives 6 once more
    // instead of 7.
    ASSERT_EQ(compute(source, 5), 6);

    CountedState::copies = 0;
    FrameCarriedOperator<CountedState> copy = source;
    EXPECT_EQ(CountedState::copies, 0) << "the copy of the node copies no state";

    // The source computes its frame again, and goes on: the copy is left as the source was when it was taken.
    EXPECT_EQ(compute(source, 5), 6);
    EXPECT_EQ(compute(source, 6), 7);
    EXPECT_EQ(compute(source, 6), 7);
    EXPECT_EQ(compute(copy, 5), 6) << "the copy computes the frame again from the frame before";
    EXPECT_EQ(compute(copy, 6), 7);
    EXPECT_EQ(compute(copy, 7), 8);
    // The copy went from frame 6 to frame 7, a step of one frame.
    EXPECT_EQ(copy.GetStep(), frame(1));
    EXPECT_EQ(compute(source, 6), 7) << "the source is not touched by the copy's computes";
    // From frame 7 back to frame 2 there is no state to go on from, so the count begins at 0 and
    // the push makes it 1.
    EXPECT_EQ(compute(copy, 2), 1) << "a step back starts afresh";
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
