/*
 * Clones the document an object sits in, evaluates the clone with the external renderer flag and
 * finds the clone's counterpart of the object. The counterpart is found by position: `GetPlace`
 * records sibling indices in the source and `FindAtPlace` walks them in the clone. The constructor
 * announces the render before the passes run, and the destructor sends the matching end to the
 * same clone.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/RenderEvaluation.h"

#include <algorithm>
#include <vector>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The place of an object in its document: its index among its siblings at each level, from the top down.
std::vector<int> GetPlace(const BaseObject& object) {
    std::vector<int> place;
    for (const BaseObject* node = &object; node; node = node->GetUp()) {
        int index = 0;
        for (const BaseObject* pred = node->GetPred(); pred; pred = pred->GetPred()) ++index;
        place.push_back(index);
    }
    std::ranges::reverse(place);
    return place;
}

BaseObject* FindAtPlace(const BaseDocument& doc, const std::vector<int>& place) {
    BaseObject* node = nullptr;
    for (std::size_t depth = 0; depth < place.size(); ++depth) {
        node = depth == 0 ? doc.GetFirstObject() : node->GetDown();
        // The second child of the third top-level object has the place {2, 1}: two steps along the
        // top level, one down, one along.
        for (int index = 0; node && index < place[depth]; ++index) node = node->GetNext();
        if (!node) return nullptr;
    }
    return node;
}

void NotifyRender(BaseDocument& doc, bool start) {
    RenderNotificationData data{&doc, start, true};
    doc.MultiMessage(MSG_MULTI_RENDERNOTIFICATION, &data);
}

}  // namespace

RenderEvaluation::RenderEvaluation(const BaseObject& object, const std::function<void(BaseObject& copy)>& prepare) {
    const BaseDocument* doc = object.GetDocument();
    if (!doc) return;
    copy_ = CloneNode(*doc, COPYFLAGS::DOCUMENT);
    if (!copy_) return;
    NotifyRender(*copy_, true);
    BaseObject* found = FindAtPlace(*copy_, GetPlace(object));
    // Leaving here keeps `object_` null, but `copy_` stays set, so the destructor still ends the
    // render that was announced.
    if (!found || found->GetType() != object.GetType()) return;
    if (prepare) prepare(*found);
    if (copy_->ExecutePasses(nullptr, true, true, true, BUILDFLAGS::EXTERNALRENDERER)) object_ = found;
}

RenderEvaluation::~RenderEvaluation() {
    if (copy_) NotifyRender(*copy_, false);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
