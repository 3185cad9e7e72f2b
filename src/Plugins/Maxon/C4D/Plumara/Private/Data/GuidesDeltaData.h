#pragma once

#include "Platform/Host/Values/CustomDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::GuidesDelta;

/// Recorded guide edits as the value of a parameter. The host copies it through `GuidesDeltaDataType`.
class GuidesDeltaData : public CustomDataType {
public:
    static constexpr int TypeId = PluginId::GuidesDeltaDataType;

    GuidesDelta& GetDelta() { return delta_; }
    const GuidesDelta& GetDelta() const { return delta_; }

private:
    GuidesDelta delta_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
