/*
 * Finds the objects behind links and copies lists of links. A link may lead to an object directly
 * or to a polygon selection tag, which stands for the object that carries it. Two of the lookups
 * also print a message when a link or a selection is empty.
 */
#include "Plugins/Maxon/C4D/Scene/Links.h"

#include "Platform/Host/Objects/BaseObject.h"
#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

BaseObject* GetObjectBehind(BaseList2D* node) {
    if (!node) return nullptr;
    return node->IsInstanceOf(Tpolygonselection) ? node->As<BaseTag>()->GetObject() : node->As<BaseObject>();
}

}  // namespace

BaseObject* GetBaseLinkObject(const BaseDocument* doc, const BaseLink* link) {
    return GetObjectBehind(GetBaseLinkLink(doc, link));
}

BaseObject* GetDistributionObjectFromBaseLink(const BaseDocument* doc, const BaseLink* link) {
    // The message does not end the call; the lookup below still runs.
    if (!link) PlPrintf("::GetDistributionObjectFromBaseLink() BaseLink is empty");
    return GetBaseLinkObject(doc, link);
}

BaseObject* GetDistributionObjectFromLink(BaseList2D* node) {
    BaseObject* object = GetObjectBehind(node);
    // A null node gives null silently; only a selection tag without an object is reported.
    if (!object && node && node->IsInstanceOf(Tpolygonselection))
        PlPrintf("::GetDistributionObjectFromLink() Selection is empty");
    return object;
}

int CopyBaseLinkArray(const BaseDocument* doc, const BaseLinkArray& source, BaseLinkArray& destination) {
    AtomArray targets;
    // The targets are collected before the other overload clears the destination, so source and
    // destination may be the same array.
    for (const BaseLink& link : source) targets.push_back(GetBaseLinkLink(doc, &link));
    return CopyBaseLinkArray(doc, targets, destination);
}

int CopyBaseLinkArray(const BaseDocument* doc, const AtomArray& source, BaseLinkArray& destination) {
    // The old links go first, so without a document the destination ends up empty and the count is
    // 0.
    destination.clear();
    if (!doc) return 0;
    // Null entries are dropped: three nodes of which one is null give two links and the result 2.
    for (const BaseList2D* node : source)
        if (node) destination.emplace_back(node);
    return int(destination.size());
}

}  // namespace Quorvel::Plugins::Maxon::C4D
