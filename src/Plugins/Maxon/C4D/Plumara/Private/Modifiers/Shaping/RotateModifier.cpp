/*
 * Binds the engine's strand rotator to a modifier node. A static table ties the node's parameter
 * ids to engine parameters, and each evaluation fills a fresh rotator from the node and runs it
 * over the hair, so nothing carries over from one run to the next. Most rows name an engine
 * parameter, but the map, channel and invert rows name none and are assigned by hand in Apply. A
 * new row of that second sort needs its own assignment there.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::StrandRotator;

// Built on the first call and shared by every instance, so nothing in it may depend on a
// particular node.
const ModifierTable& RotateModifier::Table() {
    static const ModifierTable table({
        .name = "RotateModifier",
        .definition = &StrandRotator::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
                Row::Value(FaceCoordinate, false).For(StrandRotator::FaceCoordinate),
                Row::Value(OrientByShape, false).For(StrandRotator::OrientBasedOnStrandShape),
                Row::Value(Seed, 1).For(StrandRotator::RandomSeed),
                Row::Of(Angle, StrandRotator::GlobalAngle),
                Row::Map(AngleMap),
                Row::Channel(AngleChannel),
                Row::Value(InvertAngleMap, false),
                Row::Of(Chaos, StrandRotator::GlobalChaos),
                Row::Map(ChaosMap),
                Row::Value(InvertChaosMap, false),
                Row::Channel(ChaosChannel),
                Row::Value(UseLastPoint, true).For(StrandRotator::UseLastPointForStrandVector),
                Row::Value(PointIndex, 3).For(StrandRotator::PointIndexForStrandVector),
                Row::Of(Twist, StrandRotator::Twist),
            },
    });
    return table;
}

bool RotateModifier::Apply(const Evaluation& evaluation) {
    StrandRotator rotator;
    CopyParametersTo(rotator);
    // These six have no engine parameter in the table; each must be set before the rotator runs
    // below.
    rotator.angleMap = GetMap(AngleMap);
    rotator.angleChannel = GetChannel(AngleChannel);
    rotator.invertAngleMap = GetBool(InvertAngleMap);
    rotator.chaosMap = GetMap(ChaosMap);
    rotator.chaosChannel = GetChannel(ChaosChannel);
    rotator.invertChaosMap = GetBool(InvertChaosMap);
    rotator.Apply(evaluation.hair, evaluation.mesh);
    return true;
}

bool RegisterRotateModifier() {
    return RegisterModifier<RotateModifier>(
        {PluginId::RotateModifier, StringId::RotateModifier, "ORotateModifier", "PlumaraRotate"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
