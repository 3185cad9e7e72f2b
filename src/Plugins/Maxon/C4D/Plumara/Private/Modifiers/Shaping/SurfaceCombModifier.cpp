/*
 * Runs the engine's surface comber from sinks that the node stores as parallel arrays, and edits
 * those arrays for the sink tool, the viewport handles and the delete button. An evaluation first
 * opens the distribution mesh, then rebuilds the comber's sinks if they are marked stale, hands
 * over the maps and ramps, and combs. Edits go the other way: they change the arrays, save them
 * and mark the sinks stale for the next evaluation. The mesh stays open between evaluations
 * because the tool and the handles look up places on it, so they are refused until one has
 * succeeded.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"

#include <algorithm>
#include <map>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/Picking.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::SinkMirrorType;
using Quorvel::Plumara::SinkType;
using Quorvel::Plumara::SurfaceComber;
using Modifier = SurfaceCombModifier;

namespace {

/// An invalidation level beyond `Row::Output`: the sinks have changed.
constexpr int Sinks = 2;

/// The host's qualifier bit of the Ctrl key.
constexpr int CtrlQualifier = 2;
/// The host's own move tool, which editing the sinks hands back to.
constexpr int HostMoveTool = 200000083;
/// The host's parameter that switches an object on and off.
constexpr int EnabledParameter = 1000999;

/// A drag of more pixels than this makes a directional sink.
constexpr int PointSinkDragDistance = 1;

// Stands in for elements that a shorter array lacks. The index must be 0 or more.
template <class Value>
Value GetElementOr(const std::vector<Value>& values, int index, Value fallback) {
    return index < std::ssize(values) ? values[index] : fallback;
}

/// The stored number of a type of sink or mirror axis, or `fallback` for one that names none.
template <class Enum>
Enum ToEnum(int value, Enum last, Enum fallback) {
    // Holds only for an enumeration whose values run from 0 to the last without gaps. A stored -1,
    // for one, gives the fallback.
    return value >= 0 && value <= static_cast<int>(last) ? static_cast<Enum>(value) : fallback;
}

}  // namespace

// A setting of the sinks needs three things: a row for the selected sink's control, an entry that
// pairs the control with its array, and a line in RebuildSinks that passes the element to the
// comber.
const ModifierTable& SurfaceCombModifier::Table() {
    // Marks a row whose change makes the comber's sinks stale. The index of the selected sink is
    // not wrapped, as selecting another sink changes no strand.
    const auto sink = [](Row row) { return std::move(row).Invalidates(Sinks); };
    static const ModifierTable table({
        .name = "SurfaceCombModifier",
        .definition = &SurfaceComber::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroupPattern, SurfaceComber::StrandGroupPattern),
                Row::Of(RandomSeed, SurfaceComber::RandomSeed),
                Row::Of(ApplyToDirection, SurfaceComber::ApplyToDirection),
                Row::Of(ApplyToShape, SurfaceComber::ApplyToShape),
                Row::Of(AffectWholeStrand, SurfaceComber::AffectWholeStrand),
                Row::Map(SlopeMap),
                Row::Ramp(SlopeRamp).For(SurfaceComber::SlopeCurve),
                Row::Channel(SlopeChannel),
                Row::Of(MinimumBend, SurfaceComber::MinimumBendValue),
                Row::Of(MaximumBend, SurfaceComber::MaximumBendValue),
                Row::Of(Chaos, SurfaceComber::Chaos),
                Row::Map(ChaosMap),
                Row::Channel(ChaosChannel),
                Row::Of(OrientationType, SurfaceComber::SinkOrientationType),
                Row::GreyMap(OrientationMap, 0.5),
                Row::Of(UseVectorOrientationMap, SurfaceComber::UseVectorOrientationMap),
                Row::Channel(OrientationChannel),
                Row::Value(Detach, false),

                sink(Row::Value(SinkCount, 0)),
                Row::Value(SelectedSink, -1).Invalidates(Row::Nothing),
                sink(Row::Value(SelectedSinkFace, -1)),
                sink(Row::Value(SelectedSinkCoordinate, Vector())),
                sink(Row::Value(SelectedSinkDirection, Vector())),
                sink(Row::Value(SelectedSinkType, int(SinkType::Directional))),
                sink(Row::Value(SelectedSinkMirror, int(SinkMirrorType::None))),
                sink(Row::Value(SelectedSinkOverridesSlope, false)),
                sink(Row::Ramp(SelectedSinkSlopeRamp)),
            },
        .items =
            {
                .indexId = SelectedSink,
                .arrays =
                    {
                        {SelectedSinkFace, SinkFaces, IntegerArrayData::TypeId},
                        {SelectedSinkCoordinate, SinkCoordinates, VectorArrayData::TypeId},
                        {SelectedSinkDirection, SinkDirections, VectorArrayData::TypeId},
                        {SelectedSinkType, SinkTypes, IntegerArrayData::TypeId},
                        {SelectedSinkMirror, SinkMirrors, IntegerArrayData::TypeId},
                        {SelectedSinkOverridesSlope, SinkOverridesSlope, BooleanArrayData::TypeId},
                        {SelectedSinkSlopeRamp, SinkSlopeRamps, SplineArrayData::TypeId},
                    },
            },
        .strandsNoun = "guides",
    });
    return table;
}

SurfaceCombModifier::SurfaceCombModifier() : ShapingModifier(Table()) {}

// The handle is closed while the surface it is open on still exists, since members are destroyed
// only after this body. It may be null or closed already, after Free or without any evaluation.
SurfaceCombModifier::~SurfaceCombModifier() {
    EndEditing(access_);
}

// Invalidation

void SurfaceCombModifier::InvalidateOperator(int flags) {
    // Only marks the sinks; the next Apply rebuilds them, as the number of faces is known there.
    areSinksValid_ = false;
    ShapingModifier::InvalidateOperator(flags);
}

// The output is dropped whatever the level, but the sinks are rebuilt only for their own, so a
// change of slope or chaos does not read the arrays again.
void SurfaceCombModifier::Invalidate(int level) {
    if (level == Sinks) areSinksValid_ = false;
    InvalidateOutput();
}

// Evaluation

bool SurfaceCombModifier::Apply(const Evaluation& evaluation) {
    // Strands that grow on no surface have nothing to be combed along: they go on as they came, so that the first
    // evaluation gives what a later one, which finds them in the cache, gives.
    if (!OpenSurface(evaluation)) return true;
    comber_.SetHair(&evaluation.hair);
    comber_.SetMeshAccesshandle(evaluation.mesh);
    CopyParametersTo(comber_);
    // The sinks outlive an evaluation in the comber. The flag is set after the rebuild, and each
    // change to the arrays has to clear it.
    if (!areSinksValid_) {
        RebuildSinks(evaluation.mesh->GetTriangleCount());
        areSinksValid_ = true;
    }
    // Unlike the sinks, these are handed over on every evaluation.
    SetModulation();
    // The strands are combed along the mesh where it lies, in its own space.
    const CarriedToMesh onMesh(evaluation.hair, GetMeshToHairSpace(GetObject(), evaluation.hair.GetDistributionMesh()));
    bool isFieldNew = false;
    comber_.Apply(isFieldNew);
    return true;
}

// Leaves the handle open for the tool after a success. After a failure it is closed, and the
// tool's updates and handle drags are refused.
bool SurfaceCombModifier::OpenSurface(const Evaluation& evaluation) {
    // The old handle refers to the surface that is replaced below, so it is closed first.
    EndEditing(access_);
    const HostTriangleMeshAccessHandle mesh = evaluation.hair.GetDistributionMesh();
    if (!mesh || !evaluation.mesh) return false;
    surface_ = mesh->GetMesh();
    mesh_ = evaluation.hair.GetDistributionMeshSA();
    BeginEditing(access_, std::as_const(surface_));
    return IsBeingEdited(access_);
}

// The map, channel and detach rows name no engine parameter in the table, so they reach the comber
// only through these setters.
void SurfaceCombModifier::SetModulation() {
    comber_.SetSlopeDiagram(GetRamp(SlopeRamp));
    comber_.SetSlopeMap(GetMap(SlopeMap));
    comber_.SetSlopeChannel(GetChannel(SlopeChannel));
    comber_.SetChaosMap(GetMap(ChaosMap));
    comber_.SetChaosChannel(GetChannel(ChaosChannel));
    comber_.SetOrientMap(GetMap(OrientationMap));
    comber_.SetOrientChannel(GetChannel(OrientationChannel));
    comber_.SetDetach(GetBool(Detach));
}

// The sinks

void SurfaceCombModifier::ClearSinks() {
    while (comber_.GetSinkCount() > 0) comber_.DeleteSink(0);
}

void SurfaceCombModifier::RebuildSinks(int faceCount) {
    // Sinks are appended below, so any left from the last rebuild would comb the strands a second
    // time.
    ClearSinks();
    ParameterArrayAccess access(Get(), GetItemArrays());
    std::vector<int> faces, types, mirrors;
    std::vector<Geometry::Vector3f> coordinates, directions;
    std::vector<bool> overrides;
    if (const IntegerArrayData* array = access.GetIntegerArray(SinkFaces)) array->GetVectorOfInt(faces);
    if (const IntegerArrayData* array = access.GetIntegerArray(SinkTypes)) array->GetVectorOfInt(types);
    if (const IntegerArrayData* array = access.GetIntegerArray(SinkMirrors)) array->GetVectorOfInt(mirrors);
    if (const VectorArrayData* array = access.GetVectorArray(SinkCoordinates)) array->GetVectorOfVector3(coordinates);
    if (const VectorArrayData* array = access.GetVectorArray(SinkDirections)) array->GetVectorOfVector3(directions);
    if (const BooleanArrayData* array = access.GetBooleanArray(SinkOverridesSlope)) array->GetVectorOfBool(overrides);

    // A faceless mesh has no place for any sink; one past the mesh's faces goes to its last.
    std::map<unsigned, const Quorvel::Plumara::RampFunction*> slopes;
    for (int sink = 0; sink < GetInt(SinkCount) && faceCount > 0; ++sink) {
        int face = GetElementOr(faces, sink, faceCount - 1);
        // A negative or missing face is treated the same way: with 100 faces, -1 and 120 both
        // become 99. ClampFace does likewise for the handles, which keeps them on the sinks they
        // stand for.
        if (face < 0 || face >= faceCount) face = faceCount - 1;
        // The comber counts mirror images as sinks too, so its index can run ahead of the stored
        // number. Settings are given by index, but array elements are read by sink.
        const int index = comber_.AddSink();
        comber_.SetSinkDirection(index, GetElementOr(directions, sink, Geometry::Vector3f()));
        comber_.SetSinkCoordinate(index, face, GetElementOr(coordinates, sink, Geometry::Vector3f()));
        comber_.SetSinkType(index, ToEnum(GetElementOr(types, sink, 0), SinkType::Directional, SinkType::Outward));
        SetSinkMirrorType(index, ToEnum(GetElementOr(mirrors, sink, 0), SinkMirrorType::Z, SinkMirrorType::None));
        // A sink without a slope of its own gets no entry in the map.
        if (!GetElementOr(overrides, sink, false)) continue;
        const RampArrayAttributeFunction* slope = GetOverrideSlopeRamp(sink);
        slopes[index] = slope;
        // The image shares the ramp of its sink, and must be looked up after the mirror type has
        // been set, which is what creates it.
        if (const int image = comber_.FindFirstMirrorSinkIndex(index); image >= 0) slopes[image] = slope;
    }
    // The map holds pointers into the member deque, which therefore has to last as long as the
    // comber uses them.
    comber_.SetPerSinkSlopeDiagrams(std::move(slopes));
    // Whatever the comber worked out for the vertices came from the old sinks.
    comber_.InvalidateVertexSinkDirections();
    areHandlesValid_ = false;
}

void SurfaceCombModifier::SetSinkMirrorType(int sink, SinkMirrorType axis) {
    if (sink < 0 || sink >= comber_.GetSinkCount()) return;
    // Negative when the sink has no image yet.
    const int image = comber_.FindFirstMirrorSinkIndex(sink);
    if (axis != SinkMirrorType::None && image < 0) {
        comber_.AddMirroredSink(axis, sink);
    } else if (axis != SinkMirrorType::None) {
        // An existing image gets the new axis, where adding another would leave two.
        comber_.SetSinkMirrorType(image, axis);
    } else if (image > sink) {
        comber_.DeleteSink(image);
    }
}

// Grows the deque up to the sink: asking for sink 3 first makes four ramps. Adding at the end of a
// deque leaves references to its elements valid, so pointers given out earlier in the same rebuild
// still hold.
const RampArrayAttributeFunction* SurfaceCombModifier::GetOverrideSlopeRamp(int sink) {
    while (std::ssize(sinkSlopeRamps_) <= sink) sinkSlopeRamps_.emplace_back();
    RampArrayAttributeFunction& ramp = sinkSlopeRamps_[sink];
    // Ties the ramp to the element again each time, since a deletion can have moved another sink's
    // slope to this number.
    ramp.Set(Get(), SinkSlopeRamps, sink);
    return &ramp;
}

bool SurfaceCombModifier::DeleteSelectedSink() {
    const int count = GetInt(SinkCount), selected = GetInt(SelectedSink);
    BaseDocument* doc = Get()->GetDocument();
    if (selected < 0 || selected >= count) return false;
    if (doc) {
        doc->StartUndo();
        // Recorded before anything changes, so that undo brings back the arrays, the count and the
        // selection together. Without a document the sink is deleted with no undo.
        doc->AddUndo(UNDOTYPE::CHANGE, Get());
    }
    ParameterArrayAccess access(Get(), GetItemArrays());
    access.DeleteElement(selected);
    access.Save();
    // The count is lowered only after the shorter arrays have been saved.
    SetNodeInt32(Get(), SinkCount, count - 1);
    // Deleting sink 2 of three selects sink 1, and deleting the only sink gives -1, which is none.
    // In other cases the number stays and now means the sink that followed.
    if (selected == count - 1) SetNodeInt32(Get(), SelectedSink, count - 2);
    if (doc) doc->EndUndo();
    return true;
}

// The sink tool

int SurfaceCombModifier::SurfaceToolAddComponent(BaseDocument*, const Vector&, const Vector&, int qualifier) {
    const int sink = GetInt(SinkCount);
    ParameterArrayAccess access(Get(), GetItemArrays());
    access.ResizeArrays(sink + 1);
    IntegerArrayData* types = access.GetIntegerArray(SinkTypes);
    // Leaves before the save and before the count is raised.
    if (!types) return -1;
    // Tests a single bit, so Ctrl counts along with other qualifiers: 3 & 2 is 2.
    const SinkType type = (qualifier & CtrlQualifier) != 0 ? SinkType::Inward : SinkType::Outward;
    types->SetElement(sink, int(type));
    access.Save();
    SetNodeInt32(Get(), SinkCount, sink + 1);
    return sink;
}

bool SurfaceCombModifier::SurfaceToolUpdateComponent(BaseDocument* doc, int sink, const Vector& root, const Vector& tip,
                                                     int dragDistance) {
    if (sink < 0 || sink >= GetInt(SinkCount) || !IsBeingEdited(access_)) return false;
    int face = -1;
    Vector weights;
    Geometry::Vector3f direction;
    // Turns the two world points into the stored form: a face, the weights of its corners and a
    // direction in its frame. Nothing has been written yet if this fails.
    if (!GetFaceAndDirectionFromWorldCoordinates(doc, access_, root, tip, face, weights, direction)) return false;

    ParameterArrayAccess access(Get(), GetItemArrays());
    IntegerArrayData* faces = access.GetIntegerArray(SinkFaces);
    VectorArrayData* coordinates = access.GetVectorArray(SinkCoordinates);
    VectorArrayData* directions = access.GetVectorArray(SinkDirections);
    IntegerArrayData* types = access.GetIntegerArray(SinkTypes);
    // All four arrays are checked before the first write, so a sink is not left half moved.
    if (!faces || !coordinates || !directions || !types) return false;
    faces->SetElement(sink, face);
    coordinates->SetElement(sink, weights);
    directions->SetElement(sink, Vector(GetHostValue(direction)));
    // A distance of 1 keeps the type and 2 makes it directional. Dragging back does not undo this,
    // as no branch restores the earlier type.
    if (dragDistance > PointSinkDragDistance) types->SetElement(sink, int(SinkType::Directional));
    access.Save();
    SetNodeInt32(Get(), SelectedSink, sink);
    // The arrays were written directly and not through the selected sink's rows, so the sinks are
    // marked stale here.
    Invalidate(Sinks);
    EventAdd();
    return true;
}

// The updates have already stored the sink; this asks for one more rebuild with its final state.
void SurfaceCombModifier::SurfaceToolFinishedComponent(BaseDocument*, int) {
    Invalidate(Sinks);
}

// The host's callbacks

bool SurfaceCombModifier::Read(GeListNode* node, HyperFile* file, int level) {
    if (!ShapingModifier::Read(node, file, level)) return false;
    // The array of faces decides how many sinks there really are.
    const unsigned stored = GetNodeIntegerArraySize(node, SinkFaces);
    // A count of 5 with 3 stored faces becomes 3, while a count of 2 with 3 stored faces stays 2.
    if (const int count = GetInt(SinkCount); count < 0 || stored < static_cast<unsigned>(count)) {
        node->GetDataInstance()->SetInt32(SinkCount, static_cast<int>(stored));
        PlPrintfNull("%s:: Fixed sink count = [%d]", GetTable().name, stored);
    }
    // Uses the repaired count, so this and the check of the selection have to come after the
    // repair.
    GetItemArrays().ValidateArrays(node, GetInt(SinkCount));
    if (GetInt(SelectedSink) >= GetInt(SinkCount)) node->GetDataInstance()->SetInt32(SelectedSink, -1);
    areSinksValid_ = false;
    return true;
}

void SurfaceCombModifier::Free(GeListNode* node) {
    // Closed before the base class lets go of the node.
    EndEditing(access_);
    ShapingModifier::Free(node);
}

bool SurfaceCombModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND) {
        if (const auto* command = static_cast<const DescriptionCommand*>(data)) OnCommand(command->id[0].id);
    } else if (type == MSG_DESCRIPTION_POSTSETPARAMETER) {
        const auto* change = static_cast<const DescriptionPostSetValue*>(data);
        // The message arrives once the value is set, so the test sees the new state: switching the
        // object off makes the tool leave, switching it on does nothing here.
        if (change && change->descid && GetDescriptionId(*change->descid) == EnabledParameter &&
            !IsEnabled(GetObject()))
            PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::LeaveTool, -1);
    }
    // The base class gets every message, including those handled above.
    return ShapingModifier::Message(node, type, data);
}

void SurfaceCombModifier::OnCommand(int id) {
    BaseDocument* doc = Get()->GetDocument();
    switch (id) {
        case DeleteSinkButton: DeleteSelectedSink(); break;
        case EditSinksButton:
        case LeaveSinkEditingButton:
            // Both buttons change the document's active tool, so without a document neither does
            // anything.
            if (!doc) return;
            doc->SetAction(id == EditSinksButton ? int(PluginId::SurfaceCombSinkTool) : HostMoveTool);
            // Sent for entering and leaving alike, after the tool has changed, so that this object
            // is the one selected.
            PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::SelectObject, Get());
            break;
        default: break;
    }
}

bool SurfaceCombModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!ShapingModifier::GetDDescription(node, description, flags)) return false;
    // Comes after the base class has filled the description, whose entry for the control is
    // changed here.
    CustomGuiSpanButton::SetText(description, Detach, DetachText, AttachText);
    return true;
}

// The count, the index and the place of a sink are shown but never editable, because the tool, the
// handles and the delete button keep them in step with the arrays. The other controls of a sink
// need a selected one to write to.
bool SurfaceCombModifier::IsParameterEnabled(int id) const {
    const bool isSinkSelected = GetInt(SelectedSink) >= 0;
    switch (id) {
        case SinkCount:
        case SelectedSink:
        case SelectedSinkFace:
        case SelectedSinkCoordinate:
        case SelectedSinkDirection: return false;
        case SelectedSinkType:
        case SelectedSinkMirror:
        case SelectedSinkOverridesSlope:
        case DeleteSinkButton: return isSinkSelected;
        case SelectedSinkSlopeRamp:
            // The switch shows the selected sink's element.
            return isSinkSelected && Get()->GetParameter(DescID(SelectedSinkOverridesSlope)).GetBool();
        default: return true;
    }
}

int SurfaceCombModifier::GetHairDrawFlags() {
    const BaseDocument* doc = Get()->GetDocument();
    // The strands being edited are drawn only while the sink tool is active and this very object
    // is selected, so other comb modifiers in the scene draw as usual.
    const bool isEditing = doc && doc->GetAction() == PluginId::SurfaceCombSinkTool && IsSelected(GetObject());
    return isEditing ? DrawStrands | DrawEditing : DrawStrands;
}

bool RegisterSurfaceCombModifier() {
    return RegisterModifier<SurfaceCombModifier>(
        {PluginId::SurfaceCombModifier, StringId::SurfaceCombModifier, "OSurfaceCombModifier", "PlumaraSurfaceComb"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
