/*
 * Samples a prepared shader at all coordinates up front, so that the sampler only looks colours up
 * by index. The sampler refers to the map that made it, which must therefore outlive it.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DTextureMap.h"

#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector3f;
using Quorvel::Plumara::IMapSampler;
using Quorvel::Plumara::ITextureMap;

namespace {

class C4DMapSampler : public IMapSampler {
public:
    C4DMapSampler(const ITextureMap& map, std::vector<Vector3f> colors) : map_(map), colors_(std::move(colors)) {}

    // The fallback value goes unused, since every coordinate has received a colour.
    float GetValue(int index, float) const override { return Quorvel::Plumara::GetGreyValue(Span(colors_)[index]); }
    Vector3f GetValue3(int index, const Vector3f&) const override { return Span(colors_)[index]; }
    const ITextureMap& GetMap() const override { return map_; }

private:
    const ITextureMap& map_;
    std::vector<Vector3f> colors_;
};

}  // namespace

std::shared_ptr<IMapSampler> C4DTextureMap::CreateSampler(Span<const Vector3f> coordinates, bool invert) const {
    // Null tells the caller that there is no prepared shader to sample.
    if (!shader_ || !shader_->GetShader()) return nullptr;
    std::vector<Vector3f> colors(coordinates.size());
    Evaluate3(*shader_, coordinates.data(), coordinates.size(), colors.data());
    // Inverts each channel by itself: 0.25 becomes 0.75.
    if (invert)
        for (Vector3f& color : colors) color = Vector3f::Filled(1) - color;
    return std::make_shared<C4DMapSampler>(*this, std::move(colors));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
