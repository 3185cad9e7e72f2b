#pragma once

#include "Platform/Host/Nodes/TypedNode.h"

// Parameters of render settings.
inline constexpr int RDATA_XRES = 5008;
inline constexpr int RDATA_YRES = 5009;
inline constexpr int RDATA_FRAMEFROM = 5017;
inline constexpr int RDATA_FRAMETO = 5018;
inline constexpr int RDATA_FRAMESTEP = 5081;
inline constexpr int RDATA_RENDERENGINE = 5300;

/// An effect or renderer that takes part in a render.
class BaseVideoPost : public TypedNode<BaseVideoPost, VPbase> {};

/// The bit of a video post that is switched off.
inline constexpr int BIT_VPDISABLED = 4;

/// The render settings of a document.
class RenderData : public TypedNode<RenderData, Rbase> {
public:
    BaseVideoPost* GetFirstVideoPost() const { return static_cast<BaseVideoPost*>(videoPosts_.GetFirst()); }
    NodeRange<BaseVideoPost> VideoPosts() const { return NodeRange<BaseVideoPost>(GetFirstVideoPost()); }
    /// Inserts after `pred`, or first.
    BaseVideoPost* InsertVideoPost(std::unique_ptr<BaseVideoPost> post, BaseVideoPost* pred = nullptr) {
        return videoPosts_.Insert(std::move(post), pred);
    }

private:
    NodeList videoPosts_{*this, VPbase};
};
