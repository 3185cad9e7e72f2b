#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"
#include "Plumara/Private/Strands/ITextureMap.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The shader that a map user has prepared just now, as an `ITextureMap`.
class C4DTextureMap : public Quorvel::Plumara::ITextureMap {
public:
    explicit C4DTextureMap(const C4DMapUser& user) : shader_(user.GetShaderWrapper()) {}

    std::shared_ptr<Quorvel::Plumara::IMapSampler> CreateSampler(Span<const Geometry::Vector3f> coordinates,
                                                                 bool invert) const override;

private:
    std::shared_ptr<const BaseShaderWrapper> shader_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
