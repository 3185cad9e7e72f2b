/*
 * Reads and edits arrays kept in a node's user data, each found by a type id and an id. An edit
 * takes three steps: `GetNodeArray` puts a copy into a `GeData` holder, the edit works on that
 * copy, and `SetNodeArray` writes it back. The generic edits share these steps through
 * `EditArray`, the typed setters through `ReplaceElements`. Both need an existing entry, which
 * `InitializeNodeArray` creates.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/UserData.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

/// `function` is the name under which a missing array is reported.
IArrayData* RequireArray(const char* function, const GeListNode* node, int typeId, int id, GeData& holder) {
    IArrayData* array = GetNodeArray(node, typeId, id, holder);
    if (!array) PlPrintf("%s [%s / %d] array [%d] is null", function, node ? node->GetName().CStr() : "", typeId, id);
    return array;
}

/// Stores the array if `edit` answers true.
template <class Edit>
bool EditArray(const char* function, GeListNode* node, int typeId, int id, Edit edit) {
    // The copy lives in this holder, which therefore has to last until the store is done. Where
    // `edit` answers false, the && chain ends before the store and the node keeps its old array.
    GeData holder;
    IArrayData* array = RequireArray(function, node, typeId, id, holder);
    return array && edit(*array) && SetNodeArray(node, typeId, id, *array);
}

template <class Array, class Values>
bool ReplaceElements(GeListNode* node, int id, const Values& values) {
    GeData holder;
    // The cast is unchecked and relies on `Array::TypeId` being the type asked for. The concrete
    // class is needed for its `SetArray` of typed values.
    auto* array = static_cast<Array*>(GetNodeArray(node, Array::TypeId, id, holder));
    if (!array) return false;
    array->SetArray(values);
    return SetNodeArray(node, Array::TypeId, id, *array);
}

}  // namespace

void InitializeNodeArray(GeListNode* node, int typeId, int id) {
    // This overwrites an entry already under the id. A caller that wants to keep one looks first,
    // as `InitializeArrays` does.
    node->GetDataInstance()->GetOrMakeContainer(ID_USERDATA).SetData(id, GeData::Default(typeId));
}

IArrayData* GetNodeArray(const GeListNode* node, int typeId, int id, GeData& holder) {
    return dynamic_cast<IArrayData*>(GetUserData(node, typeId, id, holder));
}

bool SetNodeArray(GeListNode* node, int typeId, int id, const IArrayData& array) {
    return SetUserData(node, typeId, id, &array);
}

bool SetNodeArray(GeListNode* node, int typeId, int id, std::vector<GeData> elements) {
    // `__func__` is read out here because inside the lambda it would name the lambda's call
    // operator. `EditArray` calls the edit at most once, so `elements` can be moved from.
    return EditArray(__func__, node, typeId, id, [&](IArrayData& array) {
        array.SetArray(std::move(elements));
        return true;
    });
}

unsigned GetNodeArraySize(const GeListNode* node, int typeId, int id) {
    GeData holder;
    const IArrayData* array = RequireArray(__func__, node, typeId, id, holder);
    // 0 stands for an empty array as well as for a missing one.
    return array ? array->GetSize() : 0;
}

bool ResizeNodeArray(GeListNode* node, int typeId, int id, unsigned count) {
    return EditArray(__func__, node, typeId, id, [&](IArrayData& array) {
        array.Resize(count);
        return true;
    });
}

bool ResizeNodeArray(GeListNode* node, int typeId, int id, unsigned count, const GeData& fill) {
    return EditArray(__func__, node, typeId, id, [&](IArrayData& array) {
        array.Resize(count, fill);
        return true;
    });
}

bool GetNodeArrayElement(const GeListNode* node, int typeId, int id, unsigned index, GeData& element) {
    GeData holder;
    const IArrayData* array = RequireArray(__func__, node, typeId, id, holder);
    // An index that was negative before its conversion to unsigned fails here too: -1 arrives as
    // 4294967295. `element` then stays as it was.
    if (!array || index >= array->GetSize()) return false;
    element = array->GetElement(index);
    return true;
}

bool SetNodeArrayElement(GeListNode* node, int typeId, int id, unsigned index, const GeData& element) {
    return EditArray(__func__, node, typeId, id, [&](IArrayData& array) {
        if (index >= array.GetSize()) return false;
        array.SetElement(index, element);
        return true;
    });
}

bool DeleteNodeArrayElement(GeListNode* node, int typeId, int id, unsigned index) {
    return EditArray(__func__, node, typeId, id, [&](IArrayData& array) { return array.DeleteElement(index); });
}

// `std::vector<bool>` packs its values into bits, so no span of bool can view it and the vector
// itself is passed.
bool SetNodeBooleanArray(GeListNode* node, int id, const std::vector<bool>& values) {
    return ReplaceElements<BooleanArrayData>(node, id, values);
}

bool SetNodeIntegerArray(GeListNode* node, int id, Span<const int> values) {
    return ReplaceElements<IntegerArrayData>(node, id, values);
}

bool SetNodeFloatArray(GeListNode* node, int id, Span<const double> values) {
    return ReplaceElements<FloatArrayData>(node, id, values);
}

bool SetNodeFloatArray(GeListNode* node, int id, Span<const float> values) {
    return ReplaceElements<FloatArrayData>(node, id, values);
}

bool SetNodeVectorArray(GeListNode* node, int id, Span<const Vector> values) {
    return ReplaceElements<VectorArrayData>(node, id, values);
}

bool SetNodeVectorArray(GeListNode* node, int id, Span<const Geometry::Vector3f> values) {
    return ReplaceElements<VectorArrayData>(node, id, values);
}

}  // namespace Quorvel::Plugins::Maxon::C4D
