#pragma once

#include <memory>

namespace Quorvel::Geometry {
class IPolygonMeshSA;
}

namespace Quorvel::Plumara {

/// A hair that knows the mesh its strands grow on, so that its strand frames can be brought up to date against it.
class IDistributionMeshSource {
public:
    virtual ~IDistributionMeshSource() = default;

    /// May be null or empty.
    virtual std::shared_ptr<Geometry::IPolygonMeshSA> GetDistributionMeshSA() const = 0;
};

}  // namespace Quorvel::Plumara
