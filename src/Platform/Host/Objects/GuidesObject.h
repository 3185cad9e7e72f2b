#pragma once

#include "Platform/Host/Objects/SplineObject.h"

/// The host's own hair object.
inline constexpr int Ohair = 1017305;

namespace Host {

/// `Ohair`, as far as plug-ins see it: one segment for each guide, from the root to the tip.
class GuidesObject : public SegmentedObject {
public:
    /// The guides as a linear spline that lies where the object does; null when there are none.
    std::unique_ptr<SplineObject> CreateSpline() const;
};

}  // namespace Host
