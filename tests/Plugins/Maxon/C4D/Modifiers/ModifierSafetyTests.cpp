// Every registered modifier, fed what an artist's scene can hand it at its worst: no crash, no point that is not
// finite, no failed check and no flood of console lines.

#include <cmath>
#include <functional>
#include <limits>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Quorvel::Plumara;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

enum class Mesh { Square, Missing, WithoutUVs, Empty };

/// As many as the other modifier tests take.
constexpr int StrandCount = 12, PointCount = 9;

/// One row of the table: the strands that reach the modifier, and the mesh that it and they are linked to.
struct Input {
    const char* name;
    int strandCount = StrandCount;
    int pointCount = PointCount;
    float length = 10;
    Mesh mesh = Mesh::Square;
};

const Input Inputs[] = {
    {"OrdinaryStrands"},
    {"EmptyHair", 0, PointCount, 10, Mesh::Empty},
    {"OnePointStrands", StrandCount, 1},
    {"ZeroLengthStrands", StrandCount, PointCount, 0},
    {"MissingMesh", StrandCount, PointCount, 10, Mesh::Missing},
    {"MeshWithoutUVs", StrandCount, PointCount, 10, Mesh::WithoutUVs},
};

/// Where a parameter has no limit, the artist can still type a value far beyond its slider.
constexpr double FarValue = 1000;
/// The top of a count makes a groom of that size, which is a question of speed and memory, not of safety. No count
/// starts above it either: a hair count's default of ten thousand, evaluated again for every end of every parameter,
/// would make this table the slowest test under the sanitizers.
constexpr double LargestCount = 2000;
/// A text that no field of a modifier reads: a group, a number set or an expression that does not parse, with numbers
/// beyond an integer's range.
constexpr const char* UnreadableText = "-2147483649:x, 99999999999 ($(";
/// A channel index beyond those of any strands of the table.
constexpr int MissingChannel = 7;
/// More lines than a modifier has any reason to print for one evaluation.
constexpr std::size_t ConsoleFlood = 20;

constexpr int Source = PluginId::GuidesFromMeshModifier;

/// The plug-in's modifiers, as start-up has registered them.
std::vector<std::shared_ptr<const BasePlugin>> GetRegisteredModifiers() {
    std::vector<std::shared_ptr<const BasePlugin>> modifiers;
    for (auto& plugin : GetPlugins(PLUGINTYPE::OBJECT))
        if (!plugin->isBuiltIn && (plugin->info & OBJECT_MODIFIER) && IsPlumara(plugin->id))
            modifiers.push_back(plugin);
    return modifiers;
}

bool IsFinite(const Vector& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

/// A ramp of the same range as `ramp`, with a knot at each of `heights`, spread evenly.
SplineData MakeRamp(const SplineData* ramp, std::initializer_list<double> heights) {
    SplineData made;
    if (ramp) made = *ramp;
    std::vector<CustomSplineKnot> knots;
    const CustomSplineRange& range = made.GetRange();
    for (const double height : heights) {
        const double along = heights.size() < 2 ? 0.0 : double(knots.size()) / double(heights.size() - 1);
        knots.push_back({Vector(range.xMin + along * (range.xMax - range.xMin), height, 0)});
    }
    made.SetKnots(std::move(knots));
    return made;
}

/// How many points of an object, its caches and their children are not finite.
int CountNonFinitePoints(const BaseObject* object) {
    int count = 0;
    for (; object; object = object->GetNext()) {
        if (const auto* points = object->As<PointObject>())
            count += static_cast<int>(std::ranges::count_if(points->GetPointR(), [](auto& p) { return !IsFinite(p); }));
        count += CountNonFinitePoints(object->GetCache()) + CountNonFinitePoints(object->GetDeformCache()) +
                 CountNonFinitePoints(object->GetDown());
    }
    return count;
}

class ModifierSafetyTest : public Testing::ModifierTest, public testing::WithParamInterface<Input> {
protected:
    /// A groom of the modifier, after a source of the row's strands if it takes any.
    void MakeGroomOf(int type) {
        Testing::TestOperator::RestoreReplaced();
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        const Input& input = GetParam();

        PolygonObject* square = Testing::AddQuadStrip();
        if (input.mesh == Mesh::WithoutUVs) square->KillTag(Tuvw);
        mesh_ = input.mesh == Mesh::Missing ? nullptr : square;
        if (input.mesh == Mesh::Empty) mesh_ = Doc().InsertObject(PolygonObject::Alloc(0, 0));
        // For the lists of curves: one that has the row's points, along x.
        curve_ =
            Doc().InsertObject(SplineObject::Alloc(input.strandCount == 0 ? 0 : input.pointCount, SPLINETYPE::LINEAR));
        for (int point = 0; point < curve_->GetPointCount(); ++point)
            curve_->GetPointW()[point] = Vector(input.length * point / std::max(input.pointCount - 1, 1), 1, 0);

        std::unique_ptr<BaseObject> probe = BaseObject::Alloc(type);
        const PlOperator& op = *PlOperator::FromObject(probe.get());
        const bool takesStrands =
            op.HasPlug(PlugId::InputStrands) || op.HasPlug(PlugId::InputHair) || op.HasPlug(PlugId::InputGuides);
        if (!takesStrands) {
            groom_ = Testing::AddGroom(mesh_, {type});
            modifier_ = groom_[0];
            LimitCounts();
            return;
        }

        Testing::TestOperator::Replace({Source});
        groom_ = Testing::AddGroom(square, {Source});
        modifier_ = groom_.Add(type, mesh_);
        Hair holder;
        holder.SetMesh(square, nullptr);
        const Testing::TestHair strands =
            input.strandCount == 0 ? Testing::TestHair::Guides()
                                   : Testing::TestHair::OnMesh(*holder.GetDistributionMeshSA(), input.strandCount,
                                                               input.pointCount, input.length);
        const bool keepsMesh = input.mesh != Mesh::Missing;
        Testing::TestOperator::Of(groom_[0]).shape = [strands, keepsMesh](Hair& hair) {
            Testing::Fill(hair, strands);
            if (!keepsMesh) hair.SetMesh(nullptr, nullptr);
        };
        LimitCounts();
    }

    /// Lowers each count that starts above the largest that the table tries, so that no evaluation grows a larger
    /// groom than that count makes; the ends of each count are tried all the same.
    void LimitCounts() {
        Description description;
        ASSERT_TRUE(modifier_->GetDescription(&description));
        for (const DescriptionEntry& entry : description) {
            const BaseContainer* cycle = entry.settings.GetContainerInstance(DESC_CYCLE);
            const int id = entry.id[0].id;
            if (entry.GetType() != DTYPE_LONG || (cycle && cycle->GetCount())) continue;
            if (modifier_->GetParameter(id).GetInt32() > LargestCount) {
                const GeData largest(static_cast<int>(LargestCount));
                ASSERT_TRUE(modifier_->SetParameter(DescID(id), largest, DESCFLAGS_SET::NONE));
            }
        }
    }

    /// Evaluates, and expects that every point that the groom holds is finite and that the console stays calm.
    /// With `failedCheckAllowed`, a failed check may report what the modifier refuses.
    void ExpectSafeEvaluation(bool failedCheckAllowed = false) {
        Testing::Evaluate();
        if (const std::shared_ptr<Hair> output = modifier_ ? GetOutput() : nullptr) {
            const std::vector<Geometry::Vector3f> points = Testing::GetAllVertices(*output);
            EXPECT_EQ(std::ranges::count_if(points, [](auto& p) { return !p.IsFinite(); }), 0)
                << "points of the output are not finite";
        }
        EXPECT_EQ(CountNonFinitePoints(groom_.hair), 0) << "points of the hair object's caches are not finite";
        const std::vector<std::string> console = TakeConsole();
        EXPECT_LE(console.size(), ConsoleFlood) << "the console is flooded";
        if (!failedCheckAllowed) {
            EXPECT_THAT(console, Each(Not(HasSubstr("Assert failed"))));
        }
    }

    /// The values at the ends of a parameter's range, each of its choices, a map of either colour, or the row's mesh
    /// and curve for a link.
    std::vector<GeData> GetEnds(const DescriptionEntry& entry, const GeData& value) {
        const BaseContainer& settings = entry.settings;
        // An open side of a range is stored as the largest float.
        const auto isLimit = [&](int key) {
            return settings.Contains(key) && std::abs(settings.GetFloat(key)) < std::numeric_limits<float>::max();
        };
        const auto end = [&](int limit, int slider, double far) {
            return isLimit(limit) ? settings.GetFloat(limit) : isLimit(slider) ? settings.GetFloat(slider) : far;
        };
        const double low = end(DESC_MIN, DESC_MINSLIDER, -FarValue), high = end(DESC_MAX, DESC_MAXSLIDER, FarValue);
        std::vector<GeData> ends;
        switch (entry.GetType()) {
            case DTYPE_BOOL: ends.emplace_back(!value.GetBool()); break;
            case DTYPE_LONG:
                if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE);
                    cycle && cycle->GetCount()) {
                    for (const auto& [choice, label] : *cycle)
                        if (choice != value.GetInt32()) ends.emplace_back(choice);
                    break;
                }
                for (const double each : {low, std::min(high, LargestCount), 0.0})
                    ends.emplace_back(static_cast<int>(std::clamp(each, low, high)));
                break;
            case DTYPE_REAL:
                // A number's every value is the artist's to type, and a groom's or a script's to set: each side has
                // a limit that the host holds it to, and the modifier is finite there.
                EXPECT_TRUE(isLimit(DESC_MIN) && isLimit(DESC_MAX))
                    << "parameter " << entry.id[0].id << " has an open side";
                for (const double each : {low, high, 0.0}) ends.emplace_back(std::clamp(each, low, high));
                break;
            case DTYPE_VECTOR:
                for (const double each : {0.0, -FarValue, FarValue}) ends.emplace_back(Vector(each));
                break;
            case DTYPE_STRING:
                for (const char* text : {"", UnreadableText}) ends.emplace_back(String(text));
                break;
            case DTYPE_FILENAME:
                // No file, one that is not there, and a folder where a file is expected.
                for (const std::string& path : {std::string(), folder_.File("Missing"), folder_.Path()})
                    ends.emplace_back(Filename(path));
                break;
            case SplineData::TypeId: {
                // A ramp without knots, flat at either end of its values, and one knot alone.
                const SplineData* ramp = value.GetCustom<SplineData>();
                const CustomSplineRange range = ramp ? ramp->GetRange() : CustomSplineRange();
                for (const SplineData& each : {MakeRamp(ramp, {}), MakeRamp(ramp, {range.yMin, range.yMin}),
                                               MakeRamp(ramp, {range.yMax, range.yMax}), MakeRamp(ramp, {range.yMax})})
                    ends.emplace_back(SplineData::TypeId, each);
                break;
            }
            case DTYPE_BASELISTLINK:
                // A map, at either end of its values.
                if (const BaseContainer* accepted = settings.GetContainerInstance(DESC_ACCEPT);
                    accepted && accepted->Contains(Xbase)) {
                    for (const double color : {0.0, 1.0}) {
                        BaseShader* shader = modifier_->InsertShader(BaseShader::Alloc(Xcolor));
                        shader->SetParameter(COLORSHADER_COLOR, Vector(color));
                        ends.emplace_back(BaseLink(shader));
                    }
                    break;
                }
                for (BaseObject* object :
                     {static_cast<BaseObject*>(mesh_), static_cast<BaseObject*>(curve_), groom_.hair})
                    if (object) ends.emplace_back(BaseLink(object));
                break;
            default: break;
        }
        if (entry.GetType() == InExcludeData::TypeId)
            for (BaseObject* object :
                 {static_cast<BaseObject*>(mesh_), static_cast<BaseObject*>(curve_), groom_.hair}) {
                if (!object) continue;
                InExcludeData list;
                list.InsertObject(object);
                ends.emplace_back(InExcludeData::TypeId, list);
            }
        return ends;
    }

    /// The parameters that the artist can change now.
    std::vector<DescriptionEntry> GetEditableEntries() const {
        Description description;
        EXPECT_TRUE(modifier_->GetDescription(&description));
        std::vector<DescriptionEntry> entries;
        for (const DescriptionEntry& entry : description) {
            const int id = entry.id[0].id;
            if (id >= 2000 && id < 10000 && !entry.settings.GetBool(DESC_HIDE) && modifier_->GetEnabling(id))
                entries.push_back(entry);
        }
        return entries;
    }

    /// Tries each end of each parameter in turn, and, under each choice, the ends of the parameters that it shows.
    void TryEnds(const std::vector<DescriptionEntry>& entries, int depth) {
        for (const DescriptionEntry& entry : entries) {
            const int id = entry.id[0].id;
            if (!modifier_->GetEnabling(id)) continue;
            const GeData before = modifier_->GetParameter(id);
            for (const GeData& value : GetEnds(entry, before)) {
                SCOPED_TRACE(testing::Message() << "parameter " << id << " = " << value.GetFloat());
                String error;
                if (!Host::EditParameter(*modifier_, id, value, &error)) continue;
                ExpectSafeEvaluation();
                if (depth > 0 && entry.settings.GetContainerInstance(DESC_CYCLE)) {
                    std::vector<DescriptionEntry> shown;
                    for (const DescriptionEntry& each : GetEditableEntries())
                        if (std::ranges::none_of(entries, [&](auto& other) { return other.id == each.id; }))
                            shown.push_back(each);
                    TryEnds(shown, depth - 1);
                }
            }
            TryMissingChannels(entry);
            String error;
            Host::EditParameter(*modifier_, id, before, &error);
        }
    }

    /// A choice of strand channel that a scene keeps after the strands have lost the channel, which the artist's
    /// list no longer offers.
    void TryMissingChannels(const DescriptionEntry& entry) {
        const BaseContainer* cycle = entry.settings.GetContainerInstance(DESC_CYCLE);
        if (entry.GetType() != DTYPE_LONG || !cycle || cycle->GetCount() > 1) return;
        const int id = entry.id[0].id;
        for (const StrandChannelType type : {StrandChannelType::PerStrand, StrandChannelType::PerVertex}) {
            const int value = GetStrandChannelAttributeValue(type, MissingChannel);
            if (value == 0) continue;
            SCOPED_TRACE(testing::Message() << "parameter " << id << " names a missing channel " << value);
            ASSERT_TRUE(modifier_->SetParameter(DescID(id), GeData(value), DESCFLAGS_SET::NONE));
            // Generating strand data into a channel that the strands do not have is reported as a failed check.
            ExpectSafeEvaluation(true);
        }
    }

    /// Presses each button once, on a groom of its own: a button may bake the stack, or take the modifier away.
    void TryButtons(int type) {
        std::vector<int> buttons;
        for (const DescriptionEntry& entry : GetEditableEntries())
            if (entry.GetType() == DTYPE_BUTTON || entry.GetType() == CUSTOMDATATYPE_BITMAPBUTTON)
                buttons.push_back(entry.id[0].id);
        for (const int id : buttons) {
            SCOPED_TRACE(testing::Message() << "button " << id);
            MakeGroomOf(type);
            Testing::Evaluate();
            if (!Host::PressButton(*modifier_, id)) continue;
            modifier_ = nullptr;
            ExpectSafeEvaluation();
        }
    }

    SplineObject* curve_ = nullptr;
    const Testing::TemporaryFolder folder_;
};

TEST_P(ModifierSafetyTest, EveryModifierStaysFiniteAtTheEndsOfItsParameters) {
    const std::vector<std::shared_ptr<const BasePlugin>> modifiers = GetRegisteredModifiers();
    ASSERT_GE(modifiers.size(), 30u);
    for (const auto& plugin : modifiers) {
        SCOPED_TRACE(plugin->name.Utf8());
        MakeGroomOf(plugin->id);
        ExpectSafeEvaluation();
        TryEnds(GetEditableEntries(), 1);
        TryButtons(plugin->id);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        TakeConsole();
    }
}

INSTANTIATE_TEST_SUITE_P(, ModifierSafetyTest, testing::ValuesIn(Inputs),
                         [](const testing::TestParamInfo<Input>& info) { return info.param.name; });

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
