#pragma once

#include <optional>

#include "Platform/Host/Shaders/Sampling.h"

// The node types of the host's hair renderer.
inline constexpr int VPhair = 1017325;
inline constexpr int Thairmaterial = 1017729;
inline constexpr int Mhair = 1017730;

/// The link from a hair material tag to its material.
inline constexpr int HAIRMATERIAL_TAG_LINK = 1000;

// Parameters of a hair material.
inline constexpr int HAIRMATERIAL_THICKNESS_ENABLE = 1501;
inline constexpr int HAIRMATERIAL_COLOR_SHADER = 3000;
inline constexpr int HAIRMATERIAL_THICKNESS_ROOT = 3009;
inline constexpr int HAIRMATERIAL_THICKNESS_TIP = 3010;
inline constexpr int HAIRMATERIAL_THICKNESS_CURVE = 3011;
inline constexpr int HAIRMATERIAL_THICKNESS_SHADER = 3013;

class HairGuides;

/// How the hair renderer asks a shader for the value of one strand, at `t` from its root to its tip.
struct HairPluginObjectData {
    using SampleFunction = Vector (*)(BaseShader* shader, NodeData* data, ChannelData* where, HairGuides* guides,
                                      int strand, double t);

    int version = 0;
    int type = 0;
    SampleFunction fnSample = nullptr;
};

// What a shader's record holds in `version` and `type`.
inline constexpr int HAIR_PLUGIN_VERSION = 1000;
inline constexpr int HAIR_PLUGIN_TYPE_SHADER = 128;

/// Asks a shader for its record. The message's data is a `HairPluginMessageData`.
inline constexpr int MSG_HAIR_GET_OBJECT_TYPE = 1018952;

struct HairPluginMessageData {
    HairPluginObjectData* data = nullptr;
};

namespace Host {

/// What the hair renderer gets from a prepared shader for a strand; none when the shader gives no values by strand.
std::optional<Vector> SampleStrand(BaseShader& shader, int strand, double t);

}  // namespace Host
