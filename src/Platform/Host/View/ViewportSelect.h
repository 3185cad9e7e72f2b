#pragma once

#include "Platform/Host/View/BaseDraw.h"

/// Objects under the cursor, nearest first.
class C4DObjectList {
public:
    struct Entry {
        BaseObject* object;
        double z;
    };

    int GetCount() const { return int(entries.size()); }
    BaseObject* GetObject(int index) const {
        return index >= 0 && index < GetCount() ? entries[index].object : nullptr;
    }
    /// The depth after projection, which is 1 at the far plane and outside the list.
    double GetZ(int index) const { return index >= 0 && index < GetCount() ? entries[index].z : 1; }

    std::vector<Entry> entries;
};

struct ViewportSelect {
    /// Lists the visible objects whose polygons show at a pixel or, failing that, less than `radius` pixels from it;
    /// polygons of a cache count as their generator's. `projection` receives the matrix that the depths came through.
    static bool PickObject(const BaseDraw* view, BaseDocument* doc, int x, int y, int radius, C4DObjectList* list,
                           Matrix4d* projection = nullptr);
};
