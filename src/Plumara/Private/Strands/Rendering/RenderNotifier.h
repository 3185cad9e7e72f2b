#pragma once

#include <vector>

namespace Quorvel::Plumara {

/// Something that can show either its viewport hair or its render hair.
class RenderRepresentable {
public:
    virtual ~RenderRepresentable() = default;

    /// Told when the viewports switch; `isForced` is passed on from whoever switched them.
    virtual void OnRenderingScene(bool displayRenderHair, bool isForced) = 0;
};

/// The switch that makes the viewports show render hair, and those who listen to it. For the main thread only.
class RenderNotifier {
public:
    static RenderNotifier Instance;

    bool IsDisplayingRenderHairInViewports() const { return isDisplayingRenderHairInViewports_; }

    /// Sets the switch, and notifies when that changes it.
    void IsDisplayingRenderHairInViewports(bool display, bool isForced);

    /// Tells every listener, in the order that they registered.
    void NotifyRenderingScene(bool display, bool isForced);

    /// A listener is borrowed, and must deregister before it is destroyed.
    void RegisterRenderRepresentable(RenderRepresentable& representable);
    void DeRegisterRenderRepresentable(RenderRepresentable& representable);

private:
    bool isDisplayingRenderHairInViewports_ = false;
    std::vector<RenderRepresentable*> representables_;
};

}  // namespace Quorvel::Plumara
