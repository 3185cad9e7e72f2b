#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/Triangulation/Simplex.h"

namespace Quorvel::Geometry {

/// Distinct points of whole-number coordinates, and exact answers about how they lie within the space that they span.
class Lattice {
public:
    using Site = Matrix<3, 1, std::int64_t>;
    __extension__ using Exact = __int128;

    /// Coordinates from 0 up to two to this power keep every determinant within `Exact`.
    static constexpr int CoordinateBits = 40;

    /// There must be at least one site.
    explicit Lattice(std::vector<Site> sites);

    int GetSiteCount() const { return static_cast<int>(sites_.size()); }
    const Site& GetSite(int index) const { return sites_[index]; }

    /// 0 for one site, 1 for sites on a line, 2 in a plane, else 3. A simplex has one site more than this.
    int GetRank() const { return rank_; }

    /// A simplex of about the greatest volume that the sites allow.
    const SimplexPointIndices& GetFrame() const { return frame_; }

    /// The signed volume of a simplex of sites, times a factor that is the same for all of them.
    Exact GetVolume(const SimplexPointIndices& simplex) const;

private:
    /// Adds the site that gives the frame most volume along any choice of axes; false if all lie in it already.
    bool ExtendFrame();

    std::vector<Site> sites_;
    int rank_ = 0;
    SimplexPointIndices frame_{};
    /// The first `rank_` are axes on which the sites project without collapsing.
    std::array<int, 3> axes_{0, 1, 2};
};

}  // namespace Quorvel::Geometry
