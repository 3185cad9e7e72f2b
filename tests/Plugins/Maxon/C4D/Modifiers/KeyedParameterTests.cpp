// Keys on a modifier's integer, choice and check-box parameters give the hair that the same values typed by hand
// give, frame for frame; a value that a node holds with another type than it takes is converted or refused by name.

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::HasSubstr;

constexpr int Fps = 30, Frames = 3;
/// The largest count that the sweep keys, so that no frame grows a large groom.
constexpr int LargestCount = 200;

std::vector<std::shared_ptr<const BasePlugin>> GetRegisteredModifiers() {
    std::vector<std::shared_ptr<const BasePlugin>> modifiers;
    for (auto& plugin : GetPlugins(PLUGINTYPE::OBJECT))
        if (!plugin->isBuiltIn && (plugin->info & OBJECT_MODIFIER) && IsPlumara(plugin->id))
            modifiers.push_back(plugin);
    return modifiers;
}

/// The points of an object, of its caches and of their children, in order.
void CollectPoints(const BaseObject* object, std::vector<Vector>& points) {
    for (; object; object = object->GetNext()) {
        if (const auto* pointObject = object->As<PointObject>())
            for (const Vector& point : pointObject->GetPointR()) points.push_back(point);
        CollectPoints(object->GetCache(), points);
        CollectPoints(object->GetDeformCache(), points);
        CollectPoints(object->GetDown(), points);
    }
}

/// The values that frames 0, 1 and 2 take from keys at frames 0 and 2: an integer runs through the frame between,
/// a choice and a check box keep the first key's value until the second.
struct Sweep {
    int first, last;
    int GetValue(int frame, bool isInterpolated) const {
        if (frame == 0) return first;
        if (frame == Frames - 1) return last;
        return isInterpolated ? (first + last) / 2 : first;
    }
};

class KeyedParameterTest : public Testing::ModifierTest {
protected:
    void TearDown() override {
        Host::ResetAnimations();
        ModifierTest::TearDown();
    }

    /// A fresh groom of the modifier, after test strands when it takes any, back at frame 0.
    void MakeGroomOf(int type) {
        Host::ResetAnimations();
        Testing::TestOperator::RestoreReplaced();
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Doc().SetTime(BaseTime(0, Fps));
        std::unique_ptr<BaseObject> probe = BaseObject::Alloc(type);
        const PlOperator& op = *PlOperator::FromObject(probe.get());
        if (op.HasPlug(PlugId::InputStrands) || op.HasPlug(PlugId::InputHair) || op.HasPlug(PlugId::InputGuides)) {
            MakeGroom(type);
            return;
        }
        mesh_ = Testing::AddQuadStrip();
        groom_ = Testing::AddGroom(mesh_, {type});
        modifier_ = groom_[0];
        Testing::Evaluate();
    }

    /// The points of the hair and of what the groom makes of it, at each frame in turn.
    struct Frame {
        std::vector<Geometry::Vector3f> output;
        std::vector<Vector> made;
        bool operator==(const Frame&) const = default;
    };

    std::vector<Frame> Play(const std::function<void(int)>& setFrame) {
        std::vector<Frame> frames;
        for (int frame = 0; frame < Frames; ++frame) {
            setFrame(frame);
            Doc().SetTime(BaseTime(frame, Fps));
            Testing::Evaluate();
            Frame& points = frames.emplace_back();
            if (const auto output = GetOutput()) points.output = Testing::GetAllVertices(*output);
            CollectPoints(groom_.hair, points.made);
        }
        return frames;
    }

    /// Two values of a parameter to key from and to; none when it has no second value.
    static std::optional<Sweep> GetSweep(const DescriptionEntry& entry, int value) {
        if (entry.GetType() == DTYPE_BOOL) return Sweep{value != 0, value == 0};
        if (const BaseContainer* cycle = entry.settings.GetContainerInstance(DESC_CYCLE)) {
            for (const auto& [choice, label] : *cycle)
                if (choice != value) return Sweep{value, choice};
            return std::nullopt;
        }
        const double low = entry.settings.Contains(DESC_MIN) ? entry.settings.GetFloat(DESC_MIN) : -1e9;
        const double high = entry.settings.Contains(DESC_MAX) ? entry.settings.GetFloat(DESC_MAX) : 1e9;
        const int first = int(std::clamp<double>(std::min(value, LargestCount), low, high));
        if (first + 2 <= high) return Sweep{first, first + 2};
        if (first - 2 >= low) return Sweep{first, first - 2};
        return std::nullopt;
    }
};

// Keys came in as floats and stayed floats in the node, which the modifiers read as no integer: the hair grew with
// their defaults (0 strands, 2 points) while by hand it grew as asked. The keys are given as a script gives numbers.
TEST_F(KeyedParameterTest, KeysOnEveryIntegerChoiceAndCheckBoxGiveTheHairOfTheSameValuesByHand) {
    const std::vector<std::shared_ptr<const BasePlugin>> modifiers = GetRegisteredModifiers();
    ASSERT_GE(modifiers.size(), 30u);
    int swept = 0;
    for (const auto& plugin : modifiers) {
        MakeGroomOf(plugin->id);
        Description description;
        ASSERT_TRUE(modifier_->GetDescription(&description));
        std::vector<DescriptionEntry> entries;
        for (const DescriptionEntry& entry : description) {
            const int id = entry.id[0].id;
            const bool isTyped = entry.GetType() == DTYPE_LONG || entry.GetType() == DTYPE_BOOL;
            if (isTyped && id >= 2000 && id < 10000 && entry.id.GetDepth() == 1 && !entry.settings.GetBool(DESC_HIDE))
                entries.push_back(entry);
        }
        for (const DescriptionEntry& entry : entries) {
            const int id = entry.id[0].id;
            MakeGroomOf(plugin->id);
            if (!modifier_->GetEnabling(id)) continue;
            const std::optional<Sweep> sweep = GetSweep(entry, modifier_->GetParameter(id).GetInt32());
            if (!sweep) continue;
            const bool isInterpolated =
                entry.GetType() == DTYPE_LONG && !entry.settings.GetContainerInstance(DESC_CYCLE);
            SCOPED_TRACE(testing::Message() << plugin->name.Utf8() << ", parameter " << id << " keyed from "
                                            << sweep->first << " to " << sweep->last);

            const auto byHand = Play([&](int frame) {
                String error;
                ASSERT_TRUE(Host::EditParameter(*modifier_, id, GeData(sweep->GetValue(frame, isInterpolated)), &error))
                    << error.Utf8();
            });
            MakeGroomOf(plugin->id);
            String error;
            ASSERT_TRUE(Host::SetAnimation(*modifier_, DescID(id),
                                           {{BaseTime(0, Fps), GeData(double(sweep->first))},
                                            {BaseTime(Frames - 1, Fps), GeData(double(sweep->last))}},
                                           &error))
                << error.Utf8();
            const auto keyed = Play([](int) {});
            for (int frame = 0; frame < Frames; ++frame) {
                EXPECT_EQ(modifier_->GetParameter(id).GetType(), DA_LONG);
                EXPECT_TRUE(keyed[frame] == byHand[frame]) << "frame " << frame;
            }
            ++swept;
        }
    }
    EXPECT_GE(swept, 100);
}

// A scene saved while keys left a float in an integer holds it still: the modifier computes with the number it
// holds, as typed, and a value of another kind altogether fails the compute by the parameter's name.
TEST_F(KeyedParameterTest, AValueHeldWithAnotherTypeIsConvertedOrFailsTheComputeByName) {
    const auto strandCount = [&] {
        const auto output = GetOutput();
        return output ? output->GetStrandCount() : -1;
    };
    MakeGroom(PluginId::HairFromGuidesModifier);
    ASSERT_TRUE(Host::EditParameter(*modifier_, HairFromGuidesModifier::RenderCount, GeData(37)));
    ASSERT_TRUE(Host::EditParameter(*modifier_, HairFromGuidesModifier::ViewportFraction, GeData(1.0)));
    Testing::Evaluate();
    const int typed = strandCount();
    ASSERT_GT(typed, 0);

    for (const double held : {37.0, 37.6}) {
        SCOPED_TRACE(held);
        modifier_->GetDataInstance()->SetFloat(HairFromGuidesModifier::RenderCount, held);
        PlOperator::FromObject(modifier_)->InvalidateOperator(Invalidation::Full);
        Testing::Evaluate();
        EXPECT_EQ(strandCount(), typed);
        EXPECT_EQ(modifier_->GetParameter(HairFromGuidesModifier::RenderCount).GetType(), DA_LONG);
    }

    // A check box held as a fraction is on, as the same fraction typed or keyed makes it.
    ASSERT_TRUE(Host::EditParameter(*modifier_, HairFromGuidesModifier::ViewportFraction, GeData(0.5)));
    ASSERT_TRUE(Host::EditParameter(*modifier_, HairFromGuidesModifier::UseRenderCount, GeData(0.4)));
    Testing::Evaluate();
    const int typedOn = strandCount();
    ASSERT_TRUE(modifier_->GetParameter(HairFromGuidesModifier::UseRenderCount).GetBool());
    ASSERT_TRUE(Host::EditParameter(*modifier_, HairFromGuidesModifier::UseRenderCount, GeData(false)));
    Testing::Evaluate();
    ASSERT_NE(strandCount(), typedOn);
    modifier_->GetDataInstance()->SetFloat(HairFromGuidesModifier::UseRenderCount, 0.4);
    PlOperator::FromObject(modifier_)->InvalidateOperator(Invalidation::Full);
    Testing::Evaluate();
    EXPECT_EQ(strandCount(), typedOn);
    EXPECT_EQ(modifier_->GetParameter(HairFromGuidesModifier::UseRenderCount).GetType(), DA_LONG);
    EXPECT_TRUE(modifier_->GetParameter(HairFromGuidesModifier::UseRenderCount).GetBool());

    modifier_->GetDataInstance()->SetString(HairFromGuidesModifier::RenderCount, String("many"));
    PlOperator::FromObject(modifier_)->InvalidateOperator(Invalidation::Full);
    Testing::Evaluate();
    const std::string failure = PlOperator::GetHairObjectData(groom_.hair)->GetComputeFailure();
    EXPECT_THAT(failure, HasSubstr("\"Render Count\""));
    EXPECT_THAT(failure, HasSubstr("Hair from Guides"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
