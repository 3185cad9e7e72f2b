#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorDependencies.h"

#include <algorithm>
#include <utility>

#include "Platform/Host/Values/AliasTrans.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

void Show(const BaseLink& link, const BaseDocument* doc) {
    if (BaseList2D* object = doc ? link.GetLink(doc) : nullptr) object->ChangeNBit(NBIT::EHIDE, NBITCONTROL::CLEAR);
}

/// The hair object and the operators of its stack change at each evaluation of the stack: a stack that watched them
/// would evaluate itself again without end.
bool IsInOwnStack(BaseList2D& dependency, BaseObject& hairObject) {
    BaseObject* object = dependency.As<BaseObject>();
    return object && PlOperator::GetHairObject(object) == &hairObject &&
           (object == &hairObject || PlOperator::FromObject(object));
}

/// An object below another hair object, such as the curves that its converter keeps, is made again when that hair
/// object grows: it grows first, wherever it lies in the document, so that this evaluation sees what it makes.
void CatchUpWithOwner(BaseList2D& dependency, const BaseObject& hairObject) {
    BaseObject* object = dependency.As<BaseObject>();
    BaseObject* owner = object ? PlOperator::GetHairObject(object->GetUp()) : nullptr;
    if (owner && owner != &hairObject) owner->GetCache();
}

}  // namespace

void OperatorDependencies::Update(BaseObject& hairObject, Purpose purpose) {
    // A render leaves the viewport's state as it is.
    const BaseLinkArray hiddenBefore = purpose == Purpose::Viewport ? std::exchange(hidden_, {}) : BaseLinkArray();
    auto sourcesBefore = std::exchange(sources_, {});

    for (BaseObject& child : hairObject.Children()) {
        PlModifier* modifier = PlModifier::FromObject(&child);
        if (!modifier || !PlOperator::IsEnabled(&child)) continue;

        AtomArray dependencies;
        bool hide = false;
        modifier->GetDependencies(dependencies, hide);

        int changes = 0;
        std::vector<Source>& sources = sources_[&child];
        for (BaseList2D* dependency : dependencies) {
            if (!dependency || IsInOwnStack(*dependency, hairObject)) continue;
            CatchUpWithOwner(*dependency, hairObject);
            changes |= CheckForChanges(*dependency, hide);
            BaseObject* object = dependency->As<BaseObject>();
            sources.emplace_back(dependency, object && &GetEvaluatedState(*object) != object);
            if (object && hide) Conceal(*object, purpose);
        }
        // An object that was deleted, or has lost its last deformer, has nothing left that could be dirty.
        const auto isGone = [&](const Source& source) { return std::ranges::count(sources, source) == 0; };
        if (std::ranges::any_of(sourcesBefore[&child], isGone)) changes |= Invalidation::DependencyCache;
        if (changes != 0) modifier->InvalidateOperator(Invalidation::Dependency | changes);
    }

    for (const BaseLink& link : hiddenBefore)
        if (std::ranges::count(hidden_, link) == 0) Show(link, hairObject.GetDocument());
    for (ObjectListDirtyChecker* checker : {&matrixChecker_, &dataChecker_, &cacheChecker_}) checker->Finish();
}

int OperatorDependencies::CheckForChanges(BaseList2D& dependency, bool isConsumed) {
    int changes = 0;
    if (matrixChecker_.CheckDirty(&dependency, dependency.GetDirty(DIRTYFLAGS::MATRIX)))
        changes |= Invalidation::DependencyMatrix;
    if (dataChecker_.CheckDirty(&dependency, dependency.GetDirty(DIRTYFLAGS::DATA)))
        changes |= Invalidation::DependencyData;

    const BaseObject* object = dependency.As<BaseObject>();
    if (!object) return changes;
    if (isConsumed && object->IsDirty(DIRTYFLAGS::CACHE)) changes |= Invalidation::DependencyCache;

    // A deformer changes neither the object nor its cache, only the deformed copy.
    const BaseObject& result = GetEvaluatedState(*object);
    if (&result != object && cacheChecker_.CheckDirty(object, result.GetDirty(DIRTYFLAGS::CACHE)))
        changes |= Invalidation::DependencyCache;
    return changes;
}

void OperatorDependencies::Conceal(BaseObject& object, Purpose purpose) {
    if (purpose == Purpose::InternalRender) return object.Touch();
    if (purpose == Purpose::ExternalRender) return object.SetRenderMode(MODE_OFF);

    for (BaseObject* part = &object; part; part = WalkDownObject(&object, part)) {
        if (part->GetType() != Opolygon && !(part->GetInfo() & OBJECT_GENERATOR)) continue;
        part->ChangeNBit(NBIT::EHIDE, NBITCONTROL::SET);
        hidden_.emplace_back(part);
    }
}

void OperatorDependencies::ShowAll(const BaseDocument* doc) {
    for (const BaseLink& link : std::exchange(hidden_, {})) Show(link, doc);
}

void OperatorDependencies::CopyHiddenFrom(const OperatorDependencies& other, const AliasTrans* trans) {
    hidden_.clear();
    for (const BaseLink& link : other.hidden_) hidden_.push_back(trans ? trans->Translate(link) : link);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
