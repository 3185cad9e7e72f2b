#pragma once

#include <unordered_set>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/PriorityList.h"

namespace Host {

/// One pass over a document.
///
/// Every object has one turn, in the order of the scene or earlier when another asks for its results. What changes an
/// object up to the building of its cache is dealt with in this pass; later changes, such as those that its modifiers
/// make, are seen by the next. No change starts a pass by itself, so a scene cannot keep itself busy.
class Evaluation {
public:
    /// `passes` holds the passes to run, and `RENDER` for a render.
    Evaluation(BaseDocument& doc, BaseThread* thread, EXECUTIONFLAGS passes);
    ~Evaluation();
    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;

    /// False when the thread asked to stop.
    bool Run();

    /// Gives an object its turn now, if this thread is building the caches of its document and it has not had it.
    static void CatchUp(BaseObject& object);

private:
    bool IsStopped() const;
    void CheckDirty();
    std::vector<PriorityList::Call> CollectCalls() const;
    void Execute(const PriorityList::Call& call);

    void BuildCaches(BaseObject* first);
    void TakeTurn(BaseObject& object);
    void Generate(BaseObject& generator);
    static void SetCache(BaseObject& object, std::unique_ptr<BaseObject> cache);

    BaseLinkArray FindModifiers(const BaseObject& object) const;
    static std::vector<BaseObject::Dependence> ListDeformInputs(const BaseObject& object,
                                                                const std::vector<BaseObject*>& targets,
                                                                const BaseLinkArray& modifiers);
    void Deform(BaseObject& object);
    void ApplyModifiers(BaseObject& target, const BaseLinkArray& modifiers);

    BaseDocument& doc_;
    BaseThread* thread_;
    EXECUTIONFLAGS passes_;
    Evaluation* outer_;
    bool isBuildingCaches_ = false;
    std::unordered_set<std::uint64_t> hadTurn_;
    /// Each object's dirty count at its turn. It takes effect when the pass ends, so that until then every other
    /// object sees the same changes.
    std::vector<std::pair<BaseLink, unsigned>> seenCounts_;
};

}  // namespace Host
