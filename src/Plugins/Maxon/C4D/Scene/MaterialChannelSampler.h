#pragma once

#include "NativeTools/Noncopyable.h"
#include "Platform/Host/Nodes/BaseMaterial.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Reads a material's channel at texture coordinates. The colour channel mixes its texture with its colour; the others
/// give their texture alone. The document and the material must outlive it.
class MaterialChannelSampler : Noncopyable {
public:
    MaterialChannelSampler(BaseDocument* doc, BaseMaterial* material, int channel);
    ~MaterialChannelSampler();

    /// False when the material or the channel is missing or its texture cannot be prepared. All samples are black then.
    bool IsInitialized() const { return textureInitialized_; }

    Vector Sample(const Vector& uvw) const;

private:
    static constexpr int NoMixing = -1;

    BaseDocument* doc_;
    BaseChannel* channel_;
    bool textureInitialized_ = false;
    bool hasTexture_ = false;
    double mixStrength_ = 1;
    int mixMode_ = NoMixing;
    /// The channel's colour times its brightness.
    Vector color_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
