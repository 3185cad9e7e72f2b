#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayData.h"

// The array parameters of nodes. Each is the user-data entry of its id, which the node's `Init` must create.
// For a missing one, a function prints a line and gives null, 0 or false.
//
// Every change stores the whole array anew: to change many elements, get the array, edit it, and set it once.
namespace Quorvel::Plugins::Maxon::C4D {

/// Gives the node an empty array, without telling anybody. For `Init`.
void InitializeNodeArray(GeListNode* node, int typeId, int id);

/// A copy of the array, which lives in `holder`.
IArrayData* GetNodeArray(const GeListNode* node, int typeId, int id, GeData& holder);
bool SetNodeArray(GeListNode* node, int typeId, int id, const IArrayData& array);
bool SetNodeArray(GeListNode* node, int typeId, int id, std::vector<GeData> elements);

unsigned GetNodeArraySize(const GeListNode* node, int typeId, int id);
/// New elements are the array's default.
bool ResizeNodeArray(GeListNode* node, int typeId, int id, unsigned count);
bool ResizeNodeArray(GeListNode* node, int typeId, int id, unsigned count, const GeData& fill);

// False, silently, for an index out of range.
bool GetNodeArrayElement(const GeListNode* node, int typeId, int id, unsigned index, GeData& element);
bool SetNodeArrayElement(GeListNode* node, int typeId, int id, unsigned index, const GeData& element);
bool DeleteNodeArrayElement(GeListNode* node, int typeId, int id, unsigned index);

// The same by kind. These replace all elements.
bool SetNodeBooleanArray(GeListNode* node, int id, const std::vector<bool>& values);
bool SetNodeIntegerArray(GeListNode* node, int id, Span<const int> values);
bool SetNodeFloatArray(GeListNode* node, int id, Span<const double> values);
bool SetNodeFloatArray(GeListNode* node, int id, Span<const float> values);
bool SetNodeVectorArray(GeListNode* node, int id, Span<const Vector> values);
bool SetNodeVectorArray(GeListNode* node, int id, Span<const Geometry::Vector3f> values);

// For each kind: `GetNodeIntegerArray`, `SetNodeIntegerArray` from an array, `GetNodeIntegerArraySize`,
// `ResizeNodeIntegerArray` with or without a fill, and `ClearNodeIntegerArray`.
#define QV_NODE_ARRAY_FUNCTIONS(Kind, Element)                                                           \
    inline Kind##ArrayData* GetNode##Kind##Array(const GeListNode* node, int id, GeData& holder) {       \
        return static_cast<Kind##ArrayData*>(GetNodeArray(node, Kind##ArrayData::TypeId, id, holder));   \
    }                                                                                                    \
    inline bool SetNode##Kind##Array(GeListNode* node, int id, const Kind##ArrayData& array) {           \
        return SetNodeArray(node, Kind##ArrayData::TypeId, id, array);                                   \
    }                                                                                                    \
    inline unsigned GetNode##Kind##ArraySize(const GeListNode* node, int id) {                           \
        return GetNodeArraySize(node, Kind##ArrayData::TypeId, id);                                      \
    }                                                                                                    \
    inline bool ResizeNode##Kind##Array(GeListNode* node, int id, unsigned count) {                      \
        return ResizeNodeArray(node, Kind##ArrayData::TypeId, id, count);                                \
    }                                                                                                    \
    inline bool ResizeNode##Kind##Array(GeListNode* node, int id, unsigned count, const Element& fill) { \
        return ResizeNodeArray(node, Kind##ArrayData::TypeId, id, count, fill);                          \
    }                                                                                                    \
    inline bool ClearNode##Kind##Array(GeListNode* node, int id) {                                       \
        return ResizeNodeArray(node, Kind##ArrayData::TypeId, id, 0);                                    \
    }

QV_NODE_ARRAY_FUNCTIONS(Boolean, bool)
QV_NODE_ARRAY_FUNCTIONS(Integer, int)
QV_NODE_ARRAY_FUNCTIONS(Float, double)
QV_NODE_ARRAY_FUNCTIONS(Vector, Vector)
QV_NODE_ARRAY_FUNCTIONS(Spline, GeData)

#undef QV_NODE_ARRAY_FUNCTIONS

}  // namespace Quorvel::Plugins::Maxon::C4D
