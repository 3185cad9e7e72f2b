/*
 * Pulls strands along a world direction by handing the settings and the hair object's matrix to
 * the engine's `Gravity`. Since the matrix is no parameter, `CheckDirty` compares its turn and its
 * axis ratios with those of the last check and invalidates the output when either differs. `Apply`
 * and `CheckDirty` must therefore go by the same matrix.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"

#include <algorithm>

#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Gravity;

const ModifierTable& GravityModifier::Table() {
    static const ModifierTable table({
        .name = "GravityModifier",
        .definition = &Gravity::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(Force, Gravity::ForceParameterName),
                Row::Ramp(ForceRamp, Row::RampShape::Falling).For(Gravity::AmountCurveParameterName),
                Row::Map(ForceMap),
                Row::Channel(ForceChannel),
                Row::Value(Direction, Vector(0, -1, 0)),
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
            },
    });
    return table;
}

bool GravityModifier::Apply(const Evaluation& evaluation) {
    Gravity gravity(evaluation.hair, GetRamp(ForceRamp));
    gravity.SetForce(GetFloat(Force));
    gravity.SetForceDirection(GetVector(Direction));
    gravity.SetForceMap(GetMap(ForceMap));
    gravity.forceChannel = GetChannel(ForceChannel);
    gravity.SetStrandGroup(GetText(StrandGroupPattern));
    // The direction is given in the world and the strands in the hair object's space, so the
    // operator needs the matrix to relate the two.
    gravity.SetHairObjectToWorldTransform(GetCommonValue(GetHairObjectMatrix()));
    gravity.Compute(evaluation.mesh);
    return true;
}

void GravityModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    // The world's down in the hair's space follows the hair object's turn and the ratios of its axes' scales, but not
    // its place or a scale that is the same along every axis.
    const Matrix matrix = GetHairObjectMatrix();
    const Vector rotation = MatrixToHPB(matrix);
    Vector axes(matrix.v1.GetLength(), matrix.v2.GetLength(), matrix.v3.GetLength());
    // Lengths of 2, 4 and 4 become 0.5, 1 and 1, while 2, 2 and 2 become 1, 1 and 1, as for an
    // unscaled object. If all are zero they stay so, which avoids a division by zero.
    if (const double largest = std::max({axes.x, axes.y, axes.z}); largest > 0) axes = axes * (1 / largest);
    // Both exchanges must run on every check. If this one stood behind the `||`, changed axes
    // would skip it, and the old rotation would set off a second update at the next check.
    const bool turned = std::exchange(hairObjectRotation_, rotation) != rotation;
    if (std::exchange(hairObjectAxes_, axes) != axes || turned) InvalidateOutput();
}

bool RegisterGravityModifier() {
    return RegisterModifier<GravityModifier>(
        {PluginId::GravityModifier, StringId::GravityModifier, "OGravityModifier", "PlumaraGravity"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
