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

    /// Whether the delta was read from a damaged scene, so that its node can say so. Copies keep it; files don't.
    bool IsDamaged() const { return isDamaged_; }
    void SetDamaged(bool damaged) { isDamaged_ = damaged; }

private:
    GuidesDelta delta_;
    bool isDamaged_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
