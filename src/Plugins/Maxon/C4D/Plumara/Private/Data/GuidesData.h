/*
 * Makes a hair parameter value hold Guides, and gives typed access to them.
 */
#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Guides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Guides as the value of a parameter.
class GuidesData : public HairData {
public:
    static constexpr int TypeId = PluginId::GuidesDataType;

    GuidesData() : HairData(std::make_shared<Guides>(), true) {}

    // The cast is unchecked: it relies on the held hair being the Guides that the constructor put
    // there, or other Guides.
    Guides& GetGuides() { return static_cast<Guides&>(GetHair()); }
    const Guides& GetGuides() const { return static_cast<const Guides&>(GetHair()); }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
