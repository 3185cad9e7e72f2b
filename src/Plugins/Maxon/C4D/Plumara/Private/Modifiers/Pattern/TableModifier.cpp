/*
 * Runs a modifier's node from its table, whose rows decide which defaults are written, which maps
 * and ramps exist, how the interface is filled and what a change invalidates. Changes arrive as
 * messages or are found by polling in `CheckDirty`; both pass through `OnParameterChanged` to the
 * level of the row and the virtual `Invalidate`, which by default clears `isOutputValid_`. A later
 * compute has to call `UpdateMaps` before it reads a map, since `GetMap` gives the state of the
 * last update. The constructor alone adds maps and ramps, so `GetMap` and `GetRamp` throw for an
 * id that has no such row.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"

#include <algorithm>

#include "Core/ParameterContainer.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/LinkParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

void SetUpObjectParameter(Description* description, const ModifierParameter& row) {
    using enum ModifierParameter::Objects;
    switch (row.accepted) {
        case Curves: return C4DGUISetupLinkForCurves(description, row.id);
        case DistributionMeshes: return C4DGUISetupLinkForDistributionMesh(description, row.id);
        case HairObjects: return AcceptPlumaraModifiers(description, row.id);
        // A row that accepts none of these kinds leaves the description as the base class filled
        // it.
        default: return;
    }
}

}  // namespace

// Keeps a reference to the table, not a copy. Ramps are only created here; their values are read
// from the node in `GetRamp`.
TableModifier::TableModifier(const ModifierTable& table) : table_(table) {
    buttons_.Initialize(GetTable().buttons);
    for (const Row& row : GetTable().parameters) {
        // The map and its invert parameter share one user, stored under the map's id.
        if (row.kind == Row::Kind::Map) mapUsers_[row.id].Initialize(row.id, row.invertId);
        if (row.kind == Row::Kind::Ramp) ramps_.try_emplace(row.id);
    }
}

bool TableModifier::Init(GeListNode* node) {
    BaseContainer* values = node ? node->GetDataInstance() : nullptr;
    if (!values) return false;
    InitializePlugs(values, GetTable().plugs);
    // Stops at the first row whose default can't be written, and the rows after it are not tried.
    // The items below are set up all the same, and the failure shows only in the result.
    const bool areWritten = std::ranges::all_of(
        GetTable().parameters, [&](const Row& row) { return row.WriteDefault(node, GetTable().definition); });
    // The group takes the members' defaults as those of new items.
    if (!GetTable().items.arrays.empty()) items_.InitializeArrays(node, 0, GetTable().items.arrays);
    return areWritten;
}

bool TableModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                           AliasTrans* trans) {
    // The destination must be a modifier with the same table: the cast is unchecked, and
    // `GetMapUser` throws for a map the destination lacks.
    if (!PlModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    // Comes before the test of the flags, so that a copy with `NONE` takes the matrix too, though
    // not the state of the maps.
    static_cast<TableModifier*>(destination)->seenHairObjectMatrix_ = seenHairObjectMatrix_;
    if (flags == COPYFLAGS::NONE) return true;
    for (const auto& [id, user] : mapUsers_) user.CopyTo(static_cast<TableModifier*>(destination)->GetMapUser(id));
    return true;
}

// Invalidation

void TableModifier::InvalidateOperator(int) {
    InvalidateOutput();
}

// The base class is called by its qualified name. A virtual call would come back through
// `InvalidateOperator` to this method without end, and would also reach the overrides of derived
// classes.
void TableModifier::InvalidateOutput() {
    isOutputValid_ = false;
    PlModifier::InvalidateOperator(Invalidation::Full);
}

// An id without a row, or one whose row has the level `Nothing`, leaves the output valid.
void TableModifier::InvalidateForRow(int id) {
    const Row* row = table_.FindParameter(id);
    if (row && row->invalidation != Row::Nothing) Invalidate(row->invalidation);
}

bool TableModifier::Message(GeListNode* node, int type, void* data) {
    buttons_.Message(node, type, data);
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER) OnParameterChanged(data);
    return PlModifier::Message(node, type, data);
}

// Without a message only the maps are asked. A map's change takes the level of the map's own row,
// whichever parameter or object caused it.
void TableModifier::OnParameterChanged(const void* message) {
    for (auto& [id, user] : mapUsers_)
        if (user.NoticeChange(Get(), message)) InvalidateForRow(id);
    if (const auto* change = static_cast<const DescriptionPostSetValue*>(message); change && change->descid)
        InvalidateForRow(GetDescriptionId(*change->descid));
}

void TableModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    // An invalid output is computed again anyway, so the maps need polling only while it is valid.
    if (isOutputValid_) OnParameterChanged(nullptr);
    PlModifier::CheckDirty(op, doc);
}

std::vector<int> TableModifier::GetChannelChoiceIds() const {
    std::vector<int> ids;
    for (const Row& row : GetTable().parameters)
        if (row.kind == Row::Kind::StrandChannel || row.kind == Row::Kind::UvChannel) ids.push_back(row.id);
    return ids;
}

// An id that is not in the table does not count as shaping.
bool TableModifier::IsShaping(int id) const {
    const auto& rows = GetTable().parameters;
    const auto row = std::ranges::find(rows, id, &Row::id);
    return row != rows.end() && row->invalidation != Row::Nothing;
}

// The interface

bool TableModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!PlModifier::GetDDescription(node, description, flags)) return false;
    buttons_.GetDDescription(description);
    for (const Row& row : GetTable().parameters) {
        const int plug = ToParameterId(row.plug);
        if (row.kind == Row::Kind::StrandChannel) FillStrandChannelDescription(node, description, plug, row.id);
        if (row.kind == Row::Kind::UvChannel) FillUvChannelDescription(node, description, plug, row.id);
        if (row.kind == Row::Kind::ObjectList || row.kind == Row::Kind::ObjectLink)
            SetUpObjectParameter(description, row);
    }
    return true;
}

bool TableModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    buttons_.GetDParameter(node, id, value, flags);
    // An index id of 0 means that the table has no items to select from.
    if (const int index = GetTable().items.indexId; index != 0) {
        items_.GetDParameterGetIndex(node, id, value, flags, index);
        // The flag tells that the items have answered; the base class is then passed over, so that
        // it can't replace the element's value with the node's own.
        if (HasAny(flags, DESCFLAGS_GET::PARAM_GET)) return true;
    }
    return PlModifier::GetDParameter(node, id, value, flags);
}

bool TableModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    if (const int index = GetTable().items.indexId; index != 0) {
        items_.SetDParameterGetIndex(node, id, value, flags, index);
        if (HasAny(flags, DESCFLAGS_SET::PARAM_SET)) return true;
    }
    // Reached only when the items have not taken the value.
    const Row* row = table_.FindParameter(id[0].id);
    if (node && row && row->accepted == Row::Objects::HairObjects) {
        const BaseDocument* doc = node->GetDocument();
        // The list variant gives a number of replacements and the link variant a yes or no, hence
        // the comparison in only one branch.
        const bool isReplaced =
            row->kind == Row::Kind::ObjectList
                ? ReplacePlumaraModifiersForHairObjectOnInExList(node, doc, value, row->id, false) > 0
                : ReplacePlumaraModifiersForHairObjectOnBaseLink(node, doc, value, row->id, false);
        // After a replacement the flag marks the parameter as set. Passing the value on to the
        // base class would store the original one, with the operator still in it.
        if (isReplaced) {
            flags |= DESCFLAGS_SET::PARAM_SET;
            return true;
        }
    }
    return PlModifier::SetDParameter(node, id, value, flags);
}

bool TableModifier::GetDEnabling(GeListNode*, const DescID& id, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*) {
    // These tests come first, so `IsParameterEnabled` is never asked about a plug or about a
    // modifier outside a stack.
    if (IsPlugParameter(GetDescriptionId(id)) || !GetHairObject(GetObject()) || !IsInStack()) return false;
    return IsParameterEnabled(id[0].id);
}

void TableModifier::GetDependencies(AtomArray& objects, bool& hide) {
    hide = false;
    for (const Row& row : GetTable().parameters) {
        // A row without a mask is not watched. For a list the mask's value is passed on; for a
        // link it only matters that there is one.
        if (!row.watchMask) continue;
        if (row.kind == Row::Kind::ObjectList) GetDependenciesFromIxExcludeList(Get(), row.id, *row.watchMask, objects);
        if (row.kind == Row::Kind::ObjectLink) GetDependenciesFromBaseLink(Get(), row.id, objects);
    }
}

// Reading the node

const InExcludeData* TableModifier::GetObjectList(int id, GeData& holder) const {
    return GetNodeInExcludeData(Get(), id, holder);
}

StrandChannel TableModifier::GetChannel(int id) const {
    return GetStrandChannel(GetInt(id));
}

// Reads the node at each call, so a caller gets the ramp as edited. The pointer stays valid
// because entries of the map are neither moved nor erased.
RampAttributeFunction* TableModifier::GetRamp(int id) {
    RampAttributeFunction& ramp = ramps_.at(id);
    ramp.Set(Get(), id);
    return &ramp;
}

bool TableModifier::UpdateMaps(BaseDocument* doc, BaseThread* thread, const TriangleMeshAccess* mesh) {
    bool areReady = true;
    // `&=` does not short-circuit: after one map gives false the others are still updated, and the
    // result stays false.
    for (auto& [id, user] : mapUsers_) areReady &= user.Update(Get(), doc, thread, mesh);
    return areReady;
}

void TableModifier::CopyParametersTo(Core::IParameterContainer& target, const std::set<int>* include,
                                     const std::set<int>* exclude) const {
    // A table without a definition has no operator to pair its rows with, so nothing is copied.
    if (GetTable().definition)
        Core::ParameterContainer::CopyParameters(*this, target, *GetTable().definition, include, exclude);
}

void TableModifier::CopyParametersFrom(const Core::IParameterContainer& source, const std::set<int>& include) {
    if (GetTable().definition)
        Core::ParameterContainer::CopyParameters(source, *this, *GetTable().definition, &include);
}

Matrix TableModifier::GetHairObjectMatrix() const {
    const HairObject* hairObject = GetHairObjectData(GetObject());
    return hairObject ? hairObject->GetSettledMatrix() : Matrix();
}

// Asking also stores the new matrix, so a second call without a move in between gives false. Call
// it once per evaluation and keep the answer. The first call gives true unless the matrix equals
// the default one or the one taken over in `CopyTo`.
bool TableModifier::IsHairObjectMoved() {
    const Matrix matrix = GetHairObjectMatrix();
    if (matrix == seenHairObjectMatrix_) return false;
    seenHairObjectMatrix_ = matrix;
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
