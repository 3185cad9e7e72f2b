// Every shaping modifier, through its description as the artist sees it.

#include <set>
#include <sstream>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Operators/Motion/Oscillator.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Quorvel::Plumara;
using testing::IsEmpty;

// One row of the table: the plug-in id from which the test builds the groom, and the engine
// operator's definition, whose parameter types tell ReadCoreValue how to read each value.
struct Modifier {
    int type;
    const Core::OperatorDefinition& definition;
    /// A setting under which the parameters that it enables are tried too.
    std::optional<std::pair<int, GeData>> alternative = std::nullopt;
    /// Parameters that choose what the others show, and so compute nothing.
    std::set<int> choosers = {};
};

// A row needs an alternative when some of its parameters are disabled under the settings that the
// first pass leaves; without it they stay in the list of unreached parameters and the test fails.
// An id listed as a chooser must cause no compute at all when it is edited, while any other edited
// parameter must cause one.
const Modifier Modifiers[] = {
    {PluginId::ChangeWidthModifier, WidthChanger::GetOperatorDefinition()},
    {PluginId::ClumpModifier,
     Clumper::GetOperatorDefinition(),
     std::nullopt,
     {ClumpModifier::Mode, ClumpModifier::RandomClumpCount}},
    {PluginId::CurlModifier, Curler::GetOperatorDefinition()},
    {PluginId::DetailModifier, Detailer::GetOperatorDefinition()},
    {PluginId::FrizzModifier, Frizzer::GetOperatorDefinition()},
    {PluginId::GravityModifier, Gravity::GetOperatorDefinition()},
    {PluginId::LengthModifier, Lengthener::GetOperatorDefinition()},
    {PluginId::MultiplierModifier, Multiplier::GetOperatorDefinition()},
    {PluginId::NoiseModifier, Noise::GetOperatorDefinition()},
    {PluginId::NormalizeModifier, NormalizeStrands::GetOperatorDefinition()},
    {PluginId::OscillatorModifier, Oscillator::GetOperatorDefinition()},
    {PluginId::PropagationModifier, Propagator::GetOperatorDefinition()},
    {PluginId::PushAwayFromSurfaceModifier, PushAwayFromSurface::GetOperatorDefinition()},
    {PluginId::ResolveCollisionsModifier, ResolveCollisions::GetOperatorDefinition(),
     std::pair{ResolveCollisionsModifier::Mode, GeData(ResolveCollisions::Soft)}},
    {PluginId::RotateModifier, StrandRotator::GetOperatorDefinition()},
    {PluginId::SurfaceCombModifier, SurfaceComber::GetOperatorDefinition()},
    {PluginId::SymmetryModifier, Symmetry::GetOperatorDefinition()},
};

/// A parameter of the engine's operator, as text.
std::string ReadCoreValue(const Core::IParameterContainer& values, const Core::OperatorDefinition& definition,
                          int index) {
    std::ostringstream text;
    // The argument serves only to pick the type that is read; its value is overwritten by the
    // container's. The text has the stream's default six significant digits, so a change must show
    // within them: 1 to 1.25 does, 1000000 to 1000000.25 would not.
    const auto print = [&]<class T>(T value) {
        values.GetParameterValue(index, value);
        // A null pointer prints as empty text, and each wide character is cut to one byte, which
        // is enough to tell two plain texts apart.
        if constexpr (std::is_same_v<T, const wchar_t*>) {
            for (const wchar_t* c = value; c && *c; ++c) text << char(*c);
        } else if constexpr (std::is_same_v<T, Geometry::Vector3f>) {
            text << value.x() << ' ' << value.y() << ' ' << value.z();
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
            for (const float each : value) text << each << ' ';
        } else {
            text << value;
        }
    };
    // The type comes from the engine's definition, not from the description. A type without a case
    // fails the test here, and gives empty text both before and after an edit.
    switch (definition.GetParameter(index).type) {
        case Core::ParameterType::Int: print(0); break;
        case Core::ParameterType::Bool: print(false); break;
        case Core::ParameterType::Float: print(0.0f); break;
        case Core::ParameterType::String: print(static_cast<const wchar_t*>(nullptr)); break;
        case Core::ParameterType::Vector3: print(Geometry::Vector3f()); break;
        case Core::ParameterType::FloatArray: print(std::vector<float>()); break;
        default: ADD_FAILURE() << "No test reads parameter " << index;
    }
    return text.str();
}

class AllModifiersTest : public Testing::ModifierTest {
protected:
    /// Another value than the parameter's, as the artist could choose it; none for what is no value.
    std::optional<GeData> GetOtherValue(const DescriptionEntry& entry) {
        const int id = entry.id[0].id;
        const GeData value = modifier_->GetParameter(id);
        const BaseContainer& settings = entry.settings;
        // A step past the upper limit becomes a step down from the old value: with a maximum of 1
        // and a step of 0.25, the value 1 goes to 1.25 and then back to 0.75. The lower limit is
        // not looked at here; the integer case checks it itself.
        const auto within = [&](double changed, double step) {
            if (settings.Contains(DESC_MAX) && changed > settings.GetFloat(DESC_MAX)) changed -= 2 * step;
            return changed;
        };
        switch (entry.GetType()) {
            case DTYPE_BOOL: return GeData(!value.GetBool());
            case DTYPE_LONG: {
                // The first choice that is not the current one wins, leaving out those with "--"
                // in their label. When no choice qualifies, the loop ends without returning and
                // the value is stepped like a plain integer.
                if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE);
                    cycle && cycle->GetCount() > 0)
                    for (const auto& [choice, label] : *cycle)
                        if (choice != value.GetInt32() && label.GetString().Utf8().find("--") == std::string::npos)
                            return GeData(choice);
                // With both limits at 1, the value 1 steps to 2, comes back as 0 and falls below
                // the minimum, so there is nothing to try.
                const int other = static_cast<int>(within(value.GetInt32() + 1, 1));
                // A range of one value, as the side selector's of a single side, has no other.
                if (settings.Contains(DESC_MIN) && other < settings.GetFloat(DESC_MIN)) return std::nullopt;
                return GeData(other);
            }
            case DTYPE_REAL: return GeData(within(value.GetFloat() + 0.25, 0.25));
            case DTYPE_VECTOR: return GeData(value.GetVector() + Vector(0.5, 0.25, 0.125));
            case DTYPE_STRING: return GeData(String("1"));
            case DTYPE_BASELISTLINK:
                if (settings.GetContainerInstance(DESC_ACCEPT) &&
                    settings.GetContainerInstance(DESC_ACCEPT)->Contains(Xbase)) {
                    // Every call for such a link adds a new shader to the modifier, so asking for
                    // another value is not free of side effects, even when the caller then drops
                    // the result.
                    BaseShader* shader = modifier_->InsertShader(BaseShader::Alloc(Xcolor));
                    shader->SetParameter(COLORSHADER_COLOR, Vector(0.5));
                    return GeData(BaseLink(shader));
                }
                return GeData(BaseLink(mesh_));
            default: break;
        }
        if (entry.GetType() == SplineData::TypeId) {
            SplineData spline = *value.GetCustom<SplineData>();
            std::vector<CustomSplineKnot> knots = spline.GetKnots();
            // Heights from 0 to 1 land between 0.5 and 0.75: 0 becomes 0.5 and 1 becomes 0.75.
            // Only a height of 2/3 would stay as it is. The ramp must have at least one knot.
            knots.front().position.y = 0.5 + 0.25 * knots.front().position.y;
            spline.SetKnots(knots);
            return GeData(SplineData::TypeId, spline);
        }
        if (entry.GetType() == InExcludeData::TypeId) {
            InExcludeData list = *value.GetCustom<InExcludeData>();
            list.InsertObject(mesh_);
            return GeData(InExcludeData::TypeId, list);
        }
        return std::nullopt;
    }

    /// The parameters that the artist can change now.
    std::vector<const DescriptionEntry*> GetEditableEntries(const Description& description) const {
        // The pointers lead into the description, which must outlive them. Enabling is asked at
        // the time of the call, so an edit that shows or hides parameters calls for a new list.
        std::vector<const DescriptionEntry*> entries;
        for (const DescriptionEntry& entry : description) {
            const int id = entry.id[0].id;
            if (id >= 2000 && id < 10000 && !entry.settings.GetBool(DESC_HIDE) && modifier_->GetEnabling(id))
                entries.push_back(&entry);
        }
        return entries;
    }
};

// Each row goes through two stages on one groom: edits that must change the engine's value and
// recompute only from the modifier on, then a save and reload that must give back the same values
// and strands. Edits are not undone, so each parameter is tried on top of the earlier ones, and
// the saved scene holds them all.
TEST_F(AllModifiersTest, EveryParameterReachesItsOperatorRecomputesFromThereOnAndIsSaved) {
    for (const Modifier& tested : Modifiers) {
        const int type = tested.type;
        const Core::OperatorDefinition& definition = tested.definition;
        const std::optional<std::pair<int, GeData>>& alternative = tested.alternative;
        const std::set<int>& choosers = tested.choosers;
        SCOPED_TRACE(type);
        // The normalizer needs a few more strands than the others.
        const int strandCount = type == PluginId::NormalizeModifier ? 30 : StrandCount;
        MakeGroomBetween(type, MakeStrands(strandCount));
        PlModifier& modifier = *PlModifier::FromObject(modifier_);
        const Core::IParameterContainer& parameters = modifier.GetParameterContainer();
        std::map<int, int> unreached;
        // The plugs run from engine index to parameter id; the map is turned round so that an
        // edited id finds its index. Ids are struck off as their edits are tried, and what remains
        // at the end was never tried.
        for (const auto& [index, id] : modifier.GetParamPlugs()) unreached[id] = index;

        Description description;
        ASSERT_TRUE(modifier_->GetDescription(&description));
        // What is hidden, or stored in arrays that the modifier writes itself, is kept only for the scenes.
        const BaseContainer* arrays = modifier_->GetDataInstance()->GetContainerInstance(ID_USERDATA);
        std::erase_if(unreached, [&](const auto& entry) { return arrays && arrays->Contains(entry.first); });
        for (const DescriptionEntry& entry : description)
            if (entry.settings.GetBool(DESC_HIDE)) unreached.erase(entry.id[0].id);
        const auto tryEntries = [&](bool onlyUnreached) {
            // The list is fixed at the start of a pass. A parameter that an edit enables midway is
            // not tried in this pass, only in the second one, if the row has an alternative.
            for (const DescriptionEntry* entry : GetEditableEntries(description)) {
                const int id = entry->id[0].id;
                const std::optional<GeData> value = GetOtherValue(*entry);
                if (!value || (onlyUnreached && !unreached.contains(id))) continue;
                SCOPED_TRACE(id);

                const auto found = unreached.find(id);
                // An index of -1 marks a parameter that has no entry left in the map, such as one
                // without a plug. Its edit is still held to the compute counts, but no engine
                // value is compared.
                const int index = found == unreached.end() ? -1 : found->second;
                const std::string before = index < 0 ? "" : ReadCoreValue(parameters, definition, index);
                const int computesBefore = GetComputeCountBefore(), computesAfter = GetComputeCountAfter();
                Testing::Edit(modifier_, id, *value);
                EXPECT_EQ(HasComputed(), !choosers.contains(id));
                EXPECT_EQ(GetComputeCountBefore(), computesBefore);
                // The negated lookup counts as 1 or 0: after 3 computes, an ordinary parameter
                // must bring the operator behind the modifier to 4, and a chooser must leave it at
                // 3.
                EXPECT_EQ(GetComputeCountAfter(), computesAfter + !choosers.contains(id));
                if (index < 0) continue;
                EXPECT_NE(ReadCoreValue(parameters, definition, index), before);
                // The id is struck off even if the comparison above failed, so one fault is not
                // reported again as an unreached parameter.
                unreached.erase(found);
            }
        };
        tryEntries(false);
        if (alternative) {
            Testing::Edit(modifier_, alternative->first, alternative->second);
            tryEntries(true);
        }
        EXPECT_THAT(unreached, IsEmpty());

        // A scene file keeps every value, and the loaded modifier computes the same strands.
        std::map<int, GeData> values;
        // GetOtherValue serves here only to tell whether the entry carries a value. The kind is
        // tested first, so that no link reaches the call and no further shader is added to the
        // scene about to be saved.
        for (const DescriptionEntry* entry : GetEditableEntries(description))
            if (const int kind = entry->GetType();
                kind != DTYPE_BASELISTLINK && kind != InExcludeData::TypeId && GetOtherValue(*entry))
                values[entry->id[0].id] = modifier_->GetParameter(entry->id[0]);
        const Testing::StrandPoints strands = GetOutputStrands();
        SaveAndReload();
        BaseObject* hairObject = Doc().GetFirstObject();
        while (hairObject && hairObject->GetType() != PluginId::HairObject) hairObject = hairObject->GetNext();
        ASSERT_TRUE(hairObject);
        // The groom and the modifier are looked up again in the loaded document, and the
        // references taken from the modifier before the reload are not used past this point.
        groom_ = {hairObject, {}};
        for (BaseObject* op = hairObject->GetDown(); op; op = op->GetNext()) groom_.operators.push_back(op);
        // The modifier stands third, after the source at index 0 and the operator before it, with
        // one more operator behind. The count is asserted because the indexing below relies on it.
        ASSERT_EQ(groom_.operators.size(), 4u);
        modifier_ = groom_[2];
        ASSERT_EQ(modifier_->GetType(), type);
        // The source's strands come from a function set on the test operator, so it is set again
        // before the evaluation. It captures the count by value, as it may be called after this
        // scope's variables are gone.
        Testing::TestOperator::Of(groom_[0]).shape = [strandCount](Hair& hair) {
            Fill(hair, MakeStrands(strandCount));
        };
        for (const auto& [id, value] : values) EXPECT_TRUE(modifier_->GetParameter(id) == value) << id;
        Testing::Evaluate();
        EXPECT_EQ(GetOutputStrands(), strands);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        // The console is read after the objects are deleted, so a line printed while they go also
        // fails the row.
        EXPECT_THAT(TakeConsole(), IsEmpty());
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
