#pragma once

#include <deque>

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Host {

/// The undo steps of one document.
class UndoStack {
public:
    UndoStack();
    ~UndoStack();

    void Start();
    bool Add(UNDOTYPE type, BaseList2D& node);
    bool End();
    bool Undo();
    int GetCount() const { return int(steps_.size()); }

    /// Frees what `Undo` has replaced.
    void FreeRetired();

private:
    /// Where a node lay.
    struct Place {
        BaseLink owner;
        std::size_t branch = 0;
        BaseLink pred;
    };

    struct Entry {
        UNDOTYPE type;
        BaseLink node;
        Place place;
        unsigned insertionCount;
        std::unique_ptr<BaseList2D> snapshot;
    };

    using Step = std::vector<Entry>;

    static Place GetPlace(const BaseList2D& node);
    static NodeList* FindList(const Place& place);
    static void ClaimIdentities(BaseList2D& root);

    void TakeBack(Entry& entry);
    void Restore(BaseList2D& node, const Entry& entry);
    void RetireData(BaseList2D& node);
    void Retire(BaseList2D& root);

    std::deque<Step> steps_;
    /// How many `Start` calls are waiting for their `End`. While any is, the last step is the open one.
    int openCount_ = 0;

    // An undo may be asked for from a callback of the very plug-in instance that it replaces.
    std::vector<std::unique_ptr<BaseList2D>> retiredNodes_;
    std::vector<std::unique_ptr<NodeData>> retiredData_;
};

}  // namespace Host
