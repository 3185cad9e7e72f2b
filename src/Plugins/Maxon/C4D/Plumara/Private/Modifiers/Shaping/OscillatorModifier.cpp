/*
 * Drives the engine's `Oscillator` from a host modifier node and keeps its springs from frame to
 * frame. A compute notes the distribution mesh and its matrix, advances or restarts the carried
 * operator, sets its parameters and maps, and applies it to the hair. `CheckDirty` compares that
 * matrix and the document's time with the remembered ones to decide whether to compute again.
 * `CopyTo` hands the springs on together with the topology hash that they belong to.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/OscillatorModifier.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Operators/Motion/Oscillator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Oscillator;

const ModifierTable& OscillatorModifier::Table() {
    static const ModifierTable table({
        .name = "OscillatorModifier",
        .definition = &Oscillator::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, Oscillator::StrandGroupPattern),
                Row::Of(Amount, Oscillator::Amount),
                Row::Of(IterationCount, Oscillator::IterationCount),
                Row::Of(Damping, Oscillator::Damping),
                Row::Of(TimeScale, Oscillator::TimeScale),
                Row::Of(Stiffness, Oscillator::Stiffness),
                Row::Of(Inertia, Oscillator::Inertia),
                Row::Of(Gravity, Oscillator::Gravity),
                Row::Map(AmountMap),
                Row::Channel(AmountChannel),
                Row::Map(DampingMap),
                Row::Channel(DampingChannel),
                Row::Map(StiffnessMap),
                Row::Channel(StiffnessChannel),
                Row::Map(InertiaMap),
                Row::Channel(InertiaChannel),
            },
    });
    return table;
}

// Both are defined here because the header only forward-declares `Oscillator`, while the member
// that holds it may need the complete type.
OscillatorModifier::OscillatorModifier() : ShapingModifier(Table()) {}
OscillatorModifier::~OscillatorModifier() = default;

bool OscillatorModifier::Apply(const Evaluation& evaluation) {
    if (const HostTriangleMeshAccessHandle access = evaluation.hair.GetDistributionMesh())
        mesh_ = access->GetMesh();
    else
        mesh_.Reset();
    // Taken the same way as in `CheckDirty`, so that the two differ only when the matrix has
    // changed since this compute.
    meshMatrix_ = mesh_.GetMatrix(evaluation.doc);

    const BaseTime time = evaluation.doc ? evaluation.doc->GetTime() : BaseTime();
    // Comes before the parameters are set: they must go onto the operator that this returns, which
    // may have just been restarted.
    const auto [oscillator, step] = AdvanceTime(time, evaluation.input);
    CopyParametersTo(oscillator);
    SetMaps(oscillator);
    oscillator.Apply(evaluation.hair, GetCommonValue(GetHairObjectMatrix()), step, static_cast<float>(time.Get()),
                     evaluation.mesh);
    return true;
}

auto OscillatorModifier::AdvanceTime(const BaseTime& time, const Hair& input) -> std::pair<Oscillator&, float> {
    // The hash is taken at every restart, so that the next compute does not see a change that was not one. Hair with
    // ids needs no restart: the oscillator carries each spring to the strand of its id, so that a render of all
    // strands behind a viewport that shows a share of them swings as the viewport does.
    const std::uint64_t topology = input.GetTopologyHash();
    Oscillator* oscillator = &oscillator_.StartFrame(time);
    // For example, when the hash goes from 5 to 7, input without ids restarts, while input with
    // ids keeps the operator that `StartFrame` gave.
    if (topology != lastTopologyHash_ && !input.HasStrandIds()) oscillator = &oscillator_.Restart();
    lastTopologyHash_ = topology;
    return {*oscillator, static_cast<float>(oscillator_.GetStep().Get())};
}

void OscillatorModifier::SetMaps(Oscillator& oscillator) const {
    // The table's rows for maps and channels name no operator parameter, so `Apply` sets them here
    // at every compute.
    oscillator.amountMap = GetMap(AmountMap);
    oscillator.dampingMap = GetMap(DampingMap);
    oscillator.stiffnessMap = GetMap(StiffnessMap);
    oscillator.inertiaMap = GetMap(InertiaMap);
    oscillator.amountChannel = GetChannel(AmountChannel);
    oscillator.dampingChannel = GetChannel(DampingChannel);
    oscillator.stiffnessChannel = GetChannel(StiffnessChannel);
    oscillator.inertiaChannel = GetChannel(InertiaChannel);
}

bool OscillatorModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                COPYFLAGS flags, AliasTrans* trans) {
    if (!ShapingModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // With no flags the destination keeps its own springs and hash.
    if (flags == COPYFLAGS::NONE) return true;
    // Shared, not copied: the state is copied only when a compute of the source or of the copy writes it.
    auto& copy = *static_cast<OscillatorModifier*>(destination);
    copy.oscillator_ = oscillator_;
    // Goes with the springs: if the copy kept its initial hash of 0, its first compute would see a
    // change and restart input without ids.
    copy.lastTopologyHash_ = lastTopologyHash_;
    return true;
}

void OscillatorModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    ShapingModifier::CheckDirty(op, doc);
    if (mesh_.GetMatrix(doc) != meshMatrix_) InvalidateOutput();
    // Any difference counts, so a step back in time computes again too. Without a document the
    // default time stands in, as in `Apply`.
    if (const BaseTime time = doc ? doc->GetTime() : BaseTime(); time != lastCheckedTime_) {
        // Remembered so that further checks at the same time do not invalidate again: going from
        // frame 10 to 11 does so once, however often the host asks.
        lastCheckedTime_ = time;
        InvalidateOutput();
    }
}

bool RegisterOscillatorModifier() {
    return RegisterModifier<OscillatorModifier>(
        {PluginId::OscillatorModifier, StringId::OscillatorModifier, "OOscillatorModifier", "PlumaraOscillator"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
