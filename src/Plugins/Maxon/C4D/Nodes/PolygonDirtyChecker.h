#pragma once

#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Tells a deformation of a polygon object from a change of its topology.
class PolygonDirtyChecker {
public:
    /// Whether this is the polygon object of the last call, with as many points and polygons as it had then.
    bool CheckIfSameTopology(const BaseObject* object) {
        const PolygonObject* mesh = object ? object->As<PolygonObject>() : nullptr;
        const Counts counts = mesh ? Counts{mesh->GetPointCount(), mesh->GetPolygonCount()} : Counts{};
        const bool isSame = mesh && GetBaseLinkLink(mesh->GetDocument(), &objectLink_) == mesh && counts == counts_;
        objectLink_.SetLink(mesh);
        counts_ = counts;
        return isSame;
    }

private:
    struct Counts {
        int points = 0, polygons = 0;

        bool operator==(const Counts&) const = default;
    };

    BaseLink objectLink_;
    Counts counts_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
