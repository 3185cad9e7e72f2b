#pragma once

#include "NativeTools/Noncopyable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayGroup.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Edits all arrays of a group together. It works on copies: nothing reaches the node until `Save`.
/// An edit changes nothing, and gives false or -1, when an index is out of range or the node lacks one of the arrays.
class ParameterArrayAccess : Noncopyable {
public:
    ParameterArrayAccess(GeListNode* node, const ParameterArrayGroup& group) : node_(node), group_(group) {}

    /// The copy of a member's array, read on first use; null when the node has none.
    IArrayData* LoadArray(const ParameterArray& member);
    bool LoadArrays();

    // By the id of the array. Null when it is not of the group, or of another kind.
    IArrayData* GetArray(int id);
    BooleanArrayData* GetBooleanArray(int id) { return dynamic_cast<BooleanArrayData*>(GetArray(id)); }
    IntegerArrayData* GetIntegerArray(int id) { return dynamic_cast<IntegerArrayData*>(GetArray(id)); }
    FloatArrayData* GetFloatArray(int id) { return dynamic_cast<FloatArrayData*>(GetArray(id)); }
    VectorArrayData* GetVectorArray(int id) { return dynamic_cast<VectorArrayData*>(GetArray(id)); }
    SplineArrayData* GetSplineArray(int id) { return dynamic_cast<SplineArrayData*>(GetArray(id)); }

    unsigned GetElementCount();
    void ResizeArrays(unsigned count);
    /// Appends an item of defaults, and gives its index.
    int InsertNewElement();
    bool DeleteElement(unsigned index);
    bool ResetElement(unsigned index);
    bool MoveElement(unsigned from, unsigned to);
    /// Makes item k the one that had the index `order[k]`.
    bool SortByIndices(const std::vector<int>& order);

    /// Stores the arrays that were loaded.
    void Save();

private:
    struct LoadedArray {
        int typeId = 0;
        GeData holder;
        IArrayData* array = nullptr;
    };

    /// Calls `edit` with each loaded array. True when it answered true for all of them.
    template <class Edit>
    bool EditArrays(const char* function, Edit edit);

    GeListNode* node_;
    const ParameterArrayGroup& group_;
    /// By the id of the array.
    std::map<int, LoadedArray> loaded_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
