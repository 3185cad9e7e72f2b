/*
 * Passes a change of the display state on to each registered object, in order of registration.
 * Only pointers are kept, so an object must deregister before it is destroyed.
 */
#include "Plumara/Private/Strands/Rendering/RenderNotifier.h"

#include <algorithm>

#include "NativeTools/Log.h"

namespace Quorvel::Plumara {

// Constant initialization makes the instance usable from the constructors of other static objects.
constinit RenderNotifier RenderNotifier::Instance;

void RenderNotifier::IsDisplayingRenderHairInViewports(bool display, bool isForced) {
    // An unchanged state is not announced, even with isForced.
    if (display == isDisplayingRenderHairInViewports_) return;
    isDisplayingRenderHairInViewports_ = display;
    NotifyRenderingScene(display, isForced);
}

void RenderNotifier::NotifyRenderingScene(bool display, bool isForced) {
    QV_LOG_VERBOSE("NotifyRenderingScene: {}", display);
    // OnRenderingScene must not register or deregister objects, as that would change the list
    // during the loop.
    for (RenderRepresentable* representable : representables_) representable->OnRenderingScene(display, isForced);
}

void RenderNotifier::RegisterRenderRepresentable(RenderRepresentable& representable) {
    if (std::ranges::count(representables_, &representable) == 0) representables_.push_back(&representable);
}

void RenderNotifier::DeRegisterRenderRepresentable(RenderRepresentable& representable) {
    std::erase(representables_, &representable);
}

}  // namespace Quorvel::Plumara
