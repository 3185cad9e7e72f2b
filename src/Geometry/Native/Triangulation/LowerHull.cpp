#include "Geometry/Native/Triangulation/LowerHull.h"

#include <libqhull_r/libqhull_r.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Quorvel::Geometry {
namespace {

/// Qhull reports to the standard error stream unless it is given another.
std::FILE* GetDiscardStream() {
    static const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen("/dev/null", "we"), std::fclose);
    return stream.get();
}

/// The state of one run of Qhull.
class Qhull {
public:
    Qhull() { qh_zero(&state_, GetDiscardStream()); }
    Qhull(const Qhull&) = delete;
    Qhull& operator=(const Qhull&) = delete;

    ~Qhull() {
        int leftBlocks = 0;
        int leftBytes = 0;
        qh_freeqhull(&state_, !qh_ALL);
        qh_memfreeshort(&state_, &leftBlocks, &leftBytes);
    }

    /// The coordinates must outlive this object.
    bool Build(std::vector<double>& coordinates, int dimension, std::string command) {
        const int count = static_cast<int>(coordinates.size()) / dimension;
        return qh_new_qhull(&state_, dimension, count, coordinates.data(), False, command.data(), nullptr,
                            GetDiscardStream()) == qh_ERRnone;
    }

    /// The facets that do not touch the last point.
    std::vector<SimplexPointIndices> GetFacetsApartFromLastPoint() {
        std::vector<SimplexPointIndices> facets;
        for (const facetT* facet = state_.facet_list; facet && facet->next; facet = facet->next) {
            SimplexPointIndices indices{};
            for (int slot = 0; slot < state_.hull_dim; ++slot)
                indices[slot] = qh_pointid(&state_, SETelemt_(facet->vertices, slot, vertexT)->point);
            if (std::find(indices.begin(), indices.end(), state_.num_points - 1) == indices.end())
                facets.push_back(indices);
        }
        return facets;
    }

private:
    qhT state_;
};

/// A projective map keeps facets flat, and this one brings the point infinitely high above within reach. With that
/// point appended, the underside is the facets that do not touch it: no normal of a steep facet need be trusted.
void AppendPointAtInfinity(std::vector<double>& coordinates, int dimension) {
    for (std::size_t first = 0; first < coordinates.size(); first += dimension) {
        const double divisor = 1 + coordinates[first + dimension - 1];
        for (int axis = 0; axis < dimension; ++axis) coordinates[first + axis] /= divisor;
    }
    coordinates.insert(coordinates.end(), dimension - 1, 0.0);
    coordinates.push_back(1);
}

}  // namespace

std::vector<SimplexPointIndices> GetLowerHull(std::vector<double> coordinates, int dimension, bool joggle) {
    AppendPointAtInfinity(coordinates, dimension);

    // Qt: cut every facet into simplices. QJ: joggle. Q12: bear with wide facets. Q5: skip measuring their width.
    const auto hull = std::make_unique<Qhull>();
    if (!hull->Build(coordinates, dimension, joggle ? "qhull QJ Pp" : "qhull Qt Q12 Q5 Pp")) return {};
    return hull->GetFacetsApartFromLastPoint();
}

}  // namespace Quorvel::Geometry
