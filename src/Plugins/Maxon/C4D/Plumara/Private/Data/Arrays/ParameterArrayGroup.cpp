/*
 * Lets visible parameters of a node show and change elements of hidden arrays. `InitializeArrays`
 * fills `arrays_`, the map from a member's id to its array and default, and has to run before the
 * other methods find anything. The parameter callbacks look the member up with `FindMember`, then
 * read or write one element or all selected ones. Changes of length go through a
 * `ParameterArrayAccess`, which keeps the arrays equally long.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayGroup.h"

#include <algorithm>

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

constexpr int ArrayTypes[] = {BooleanArrayData::TypeId, IntegerArrayData::TypeId, FloatArrayData::TypeId,
                              VectorArrayData::TypeId, SplineArrayData::TypeId};

// Stops at the shorter of the two: a selection of true, false, true, true on an array of 3
// elements gives 0 and 2. A null array gives no indices, so callers that find some also know that
// the array is there.
std::vector<unsigned> GetSelectedIndices(const std::vector<bool>& selection, const IArrayData* array) {
    std::vector<unsigned> indices;
    for (unsigned index = 0; array && index < array->GetSize() && index < selection.size(); ++index)
        if (selection[index]) indices.push_back(index);
    return indices;
}

}  // namespace

void ParameterArrayGroup::InitializeArrays(GeListNode* node, unsigned count,
                                           const std::vector<ParameterArray::Description>& arrays) {
    if (!node || arrays.empty()) return;
    for (const ParameterArray::Description& array : arrays) {
        if (std::ranges::count(ArrayTypes, array.arrayTypeId) == 0) {
            PlPrintf("ParameterArrayGroup::InitializeArrays() Param [%d] bad array type [%d]", array.arrayParameterId,
                     array.arrayTypeId);
            // A skipped description never enters `arrays_`, so its member is later treated like
            // any unrelated parameter.
            continue;
        }
        BaseContainer& values = *node->GetDataInstance();
        // The member's present value becomes the default for new and reset elements, which is why
        // it has to be set before this call.
        arrays_[array.memberParameterId] = {array, values.GetData(array.memberParameterId)};
        // An array of the right type that the node already has is kept, and only its length is
        // adjusted below.
        if (!values.GetOrMakeContainer(ID_USERDATA).GetCustomDataType(array.arrayParameterId, array.arrayTypeId))
            InitializeNodeArray(node, array.arrayTypeId, array.arrayParameterId);
    }
    // This comes after the loop because the access walks `arrays_`. It resizes the whole group,
    // including arrays registered by an earlier call.
    ParameterArrayAccess access(node, *this);
    access.ResizeArrays(count);
    access.Save();
}

void ParameterArrayGroup::ValidateArrays(GeListNode* node, unsigned count) const {
    ParameterArrayAccess access(node, *this);
    // Arrays are never shortened: with 5 elements, a `count` of 3 changes nothing and a `count` of
    // 8 adds three defaults. The node is tested before `GetElementCount`, the first call that
    // would read from it.
    if (!node || access.GetElementCount() >= count) return;
    access.ResizeArrays(count);
    access.Save();
}

const ParameterArray* ParameterArrayGroup::FindMember(const GeListNode* node, const DescID& id) const {
    // Only the first level of the id decides which member is meant.
    const auto found = arrays_.find(id[0].id);
    return node && found != arrays_.end() ? &found->second : nullptr;
}

void ParameterArrayGroup::GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags,
                                        int index) const {
    const ParameterArray* member = FindMember(node, id);
    // The flag tells the host that the value has been supplied, so it is set only after a
    // successful read. A negative `index` becomes a huge unsigned number and fails the range
    // check.
    if (member && member->GetElementData(node, index, value)) flags |= DESCFLAGS_GET::PARAM_GET;
}

void ParameterArrayGroup::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags,
                                        int index) const {
    const ParameterArray* member = FindMember(node, id);
    if (member && member->SetElementData(node, index, value)) flags |= DESCFLAGS_SET::PARAM_SET;
}

void ParameterArrayGroup::GetDParameterGetIndex(const GeListNode* node, const DescID& id, GeData& value,
                                                DESCFLAGS_GET& flags, int indexParameterId) const {
    if (node) GetDParameter(node, id, value, flags, node->GetDataInstance()->GetInt32(indexParameterId));
}

void ParameterArrayGroup::SetDParameterGetIndex(GeListNode* node, const DescID& id, const GeData& value,
                                                DESCFLAGS_SET& flags, int indexParameterId) const {
    if (node) SetDParameter(node, id, value, flags, node->GetDataInstance()->GetInt32(indexParameterId));
}

void ParameterArrayGroup::GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags,
                                        const std::vector<bool>& selection) const {
    const ParameterArray* member = FindMember(node, id);
    if (!member) return;
    GeData holder;
    const IArrayData* array =
        GetNodeArray(node, member->description.arrayTypeId, member->description.arrayParameterId, holder);
    const std::vector<unsigned> indices = GetSelectedIndices(selection, array);
    if (indices.empty()) return;

    const GeData& first = array->GetElement(indices.front());
    // A single selected element equals itself and so reads as its own value. Elements of 1, 1 and
    // 2 give the mixed value.
    const bool areEqual = std::ranges::all_of(indices, [&](unsigned i) { return array->GetElement(i) == first; });
    value = areEqual ? first : GeData::TriState();
    flags |= DESCFLAGS_GET::PARAM_GET;
}

void ParameterArrayGroup::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags,
                                        const std::vector<bool>& selection) const {
    const ParameterArray* member = FindMember(node, id);
    if (!member) return;
    // The names bind by position, so they have to follow the order of the fields in `Description`.
    const auto& [memberId, arrayId, typeId] = member->description;
    GeData holder;
    IArrayData* array = GetNodeArray(node, typeId, arrayId, holder);
    const std::vector<unsigned> indices = GetSelectedIndices(selection, array);
    // All elements change in one copy that is stored once, since going through `SetElementData`
    // would copy and store the whole array for each index.
    for (const unsigned index : indices) array->SetElement(index, value);
    if (!indices.empty() && SetNodeArray(node, typeId, arrayId, *array)) flags |= DESCFLAGS_SET::PARAM_SET;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
