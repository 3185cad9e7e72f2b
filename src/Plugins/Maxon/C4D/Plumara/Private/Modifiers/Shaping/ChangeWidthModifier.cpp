/*
 * Sets the width of the hair through a `WidthChanger` filled from the table's rows, and writes the
 * same width and ramp to hair materials and Arnold tags. `Apply` runs inside the base class's
 * `Compute`, after the maps are updated, and also refreshes the strand shader when
 * `isStrandShaderValid_` is false. A change of the width map and a render notification clear that
 * flag. `UpdateRenderPropertiesFromAttributes` reads the node directly and does not depend on a
 * compute.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Renderers.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::WidthChanger;

namespace {

// The parameters of an Arnold tag that shape the host's splines.
constexpr int ArnoldSplineWidth = 1953584561;
constexpr int ArnoldSplineWidthRamp = 1368519606;

}  // namespace

// The static is built at the first call and lasts until the program ends, as the base class needs,
// which keeps only a reference. `WidthMap` alone is given `WidthMapLevel`. The noun ends up in
// messages such as "ChangeWidthModifier:: Input guides is null".
const ModifierTable& ChangeWidthModifier::Table() {
    static const ModifierTable table({
        .name = "ChangeWidthModifier",
        .definition = &WidthChanger::GetOperatorDefinition(),
        .plugs = {PlugId::InputHair, PlugId::OutputHair},
        .parameters =
            {
                Row::Of(StrandGroupPattern, WidthChanger::StrandGroupPattern),
                Row::Of(Width, WidthChanger::Width),
                Row::Map(WidthMap, InvertWidthMap).Invalidates(WidthMapLevel),
                Row::Value(InvertWidthMap, false),
                Row::Ramp(WidthRamp, Row::RampShape::Falling).For(WidthChanger::WidthCurve),
                Row::Channel(WidthChannel, PlugId::OutputHair),
                Row::Of(Randomize, WidthChanger::Randomize),
                Row::Of(Seed, WidthChanger::RandomSeed),
                Row::Map(RandomizeMap),
                Row::Channel(RandomizeChannel, PlugId::OutputHair),
                Row::Of(UseAbsoluteLength, WidthChanger::UseAbsoluteLength),
                Row::Of(UseLongestStrandLength, WidthChanger::UseLongestStrandLength),
                Row::Of(AbsoluteLength, WidthChanger::AbsoluteLength),
            },
        .strandsNoun = "guides",
    });
    return table;
}

bool ChangeWidthModifier::Apply(const Evaluation& evaluation) {
    WidthChanger changer;
    // Covers the rows paired with an operator parameter. The maps and channels name none in the
    // table, so they are handed over one by one below.
    CopyParametersTo(changer);
    changer.widthMap = GetMap(WidthMap);
    changer.widthChannel = GetChannel(WidthChannel);
    changer.widthCurve = GetRamp(WidthRamp);
    changer.randomizeMap = GetMap(RandomizeMap);
    changer.randomizeChannel = GetChannel(RandomizeChannel);
    changer.Compute(evaluation.hair, evaluation.mesh);
    // Uses the map as it was updated for this compute. A change of another level computes the hair
    // again but leaves the flag set, and the shader is then not touched.
    if (!isStrandShaderValid_) {
        strandShaderUser_.Update(Get(), &evaluation.hair, PluginId::StrandWidthShader, GetMapUser(WidthMap));
        isStrandShaderValid_ = true;
    }
    return true;
}

// Both steps are needed: the flag marks the shader as stale, and the base call invalidates the
// output, without which `Apply`, the only place that refreshes the shader, would not run.
void ChangeWidthModifier::Invalidate(int level) {
    if (level == WidthMapLevel) isStrandShaderValid_ = false;
    ShapingModifier::Invalidate(level);
}

// Clearing the flag does not invalidate the output, so the refresh waits until something else
// causes a compute.
bool ChangeWidthModifier::Message(GeListNode* node, int type, void* data) {
    // A render may have prepared the shader's copies anew; the next compute refreshes the values.
    if (type == MSG_MULTI_RENDERNOTIFICATION) isStrandShaderValid_ = false;
    return ShapingModifier::Message(node, type, data);
}

bool ChangeWidthModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                 COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // The validity flag is not copied. A new modifier starts with false and so updates its shader
    // in its first `Apply`.
    if (flags != COPYFLAGS::NONE)
        strandShaderUser_.CopyTo(static_cast<ChangeWidthModifier*>(destination)->strandShaderUser_);
    return true;
}

void ChangeWidthModifier::UpdateRenderPropertiesFromAttributes(BaseDocument* doc, BaseList2D* target, bool isEnabled) {
    if (!target) return;
    // Only the shader is withdrawn; the width and ramp written earlier stay in the material, and
    // an Arnold tag is left as it is.
    if (!isEnabled) {
        if (target->IsInstanceOf(Mhair))
            strandShaderUser_.ClearHairMaterialShader(doc, target, HAIRMATERIAL_THICKNESS_SHADER);
        return;
    }
    const double width = GetFloat(Width);
    GeData ramp;
    const SplineData* curve = GetNodeSplineData(Get(), WidthRamp, ramp);
    if (target->IsInstanceOf(Mhair)) {
        SetNodeBool(target, HAIRMATERIAL_THICKNESS_ENABLE, true);
        // Root and tip get the same number, for example 0.5 and 0.5 for a width of 0.5, so that
        // any variation along the strand comes from the curve alone.
        SetNodeFloat(target, HAIRMATERIAL_THICKNESS_ROOT, width);
        SetNodeFloat(target, HAIRMATERIAL_THICKNESS_TIP, width);
        SetNodeSplineData(target, HAIRMATERIAL_THICKNESS_CURVE, curve);
        strandShaderUser_.SetHairMaterialShader(Get(), doc, target, HAIRMATERIAL_THICKNESS_SHADER);
    } else if (target->IsInstanceOf(ArnoldParametersTagId)) {
        // The tag gets no shader, so the values of the width map do not reach it from here.
        SetNodeFloat(target, ArnoldSplineWidth, width);
        SetNodeSplineData(target, ArnoldSplineWidthRamp, curve);
    }
}

bool RegisterChangeWidthModifier() {
    return RegisterModifier<ChangeWidthModifier>(
        {PluginId::ChangeWidthModifier, StringId::ChangeWidthModifier, "OChangeWidthModifier", "PlumaraChangeWidth"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
