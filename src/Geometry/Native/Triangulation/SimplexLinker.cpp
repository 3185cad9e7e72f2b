#include "Geometry/Native/Triangulation/SimplexLinker.h"

#include <tuple>
#include <utility>

namespace Quorvel::Geometry {
namespace {

/// The face of a simplex that leaves out the point in one slot.
struct Face {
    /// Ascending, with a 0 for each that a face of lower dimension lacks.
    std::array<int, 3> points{};
    int simplex = 0;
    int slot = 0;

    friend bool operator<(const Face& a, const Face& b) {
        return std::tie(a.points, a.simplex) < std::tie(b.points, b.simplex);
    }
};

Face GetFace(const SimplexPointIndices& indices, int dimension, int simplex, int slot) {
    Face face{.simplex = simplex, .slot = slot};
    for (int other = 0, count = 0; other < dimension; ++other)
        if (other != slot) face.points[count++] = indices[other];
    std::sort(face.points.begin(), face.points.end());
    return face;
}

/// Sorts faces into pairs, which follow one another in `shared`, and single ones. False if three coincide.
bool PairUp(std::vector<Face> faces, std::vector<Face>& shared, std::vector<Face>& single) {
    std::sort(faces.begin(), faces.end());
    for (std::size_t first = 0, end = 0; first < faces.size(); first = end) {
        while (end < faces.size() && faces[end].points == faces[first].points) ++end;
        if (end - first > 2) return false;
        std::vector<Face>& target = end - first == 2 ? shared : single;
        target.insert(target.end(), faces.begin() + first, faces.begin() + end);
    }
    return true;
}

/// The volume of a cell with another site in one slot: positive when that lies on the cell's side of the face.
Lattice::Exact GetVolumeWith(const Lattice& lattice, SimplexPointIndices cell, int slot, int site) {
    cell[slot] = site;
    return lattice.GetVolume(cell);
}

/// A finite neighbour must lie beyond the face. Otherwise the face is of the hull, and has the middle of the lattice's
/// frame behind it; a gap between cells would have faces that look both ways.
bool IsFaceSound(const Lattice& lattice, const Simplex& cell, int slot) {
    const Simplex& neighbor = *cell.neighbors[slot];
    const auto backLink = std::find(neighbor.neighbors.begin(), neighbor.neighbors.end(), &cell);
    const int opposite = neighbor.pointIndices[backLink - neighbor.neighbors.begin()];
    if (opposite != Simplex::Infinity) return GetVolumeWith(lattice, cell.pointIndices, slot, opposite) < 0;

    Lattice::Exact volume = 0;
    for (int corner = 0; corner <= lattice.GetRank(); ++corner)
        volume += GetVolumeWith(lattice, cell.pointIndices, slot, lattice.GetFrame()[corner]);
    return volume > 0;
}

void Link(std::vector<Simplex>& simplices, const Face& a, const Face& b) {
    simplices[a.simplex].neighbors[a.slot] = &simplices[b.simplex];
    simplices[b.simplex].neighbors[b.slot] = &simplices[a.simplex];
}

}  // namespace

std::vector<Simplex> LinkSimplices(const std::vector<SimplexPointIndices>& cells, int dimension) {
    const int cellCount = static_cast<int>(cells.size());
    std::vector<Face> faces, shared, boundary;
    faces.reserve(cells.size() * dimension);
    for (int cell = 0; cell < cellCount; ++cell)
        for (int slot = 0; slot < dimension; ++slot) faces.push_back(GetFace(cells[cell], dimension, cell, slot));
    if (!PairUp(std::move(faces), shared, boundary)) return {};

    std::vector<Simplex> simplices(cells.size() + boundary.size());
    for (int cell = 0; cell < cellCount; ++cell) simplices[cell].pointIndices = cells[cell];
    std::vector<Face> infiniteFaces;
    int infinite = cellCount;
    for (const Face& face : boundary) {
        SimplexPointIndices& indices = simplices[infinite].pointIndices = cells[face.simplex];
        indices[face.slot] = Simplex::Infinity;
        Link(simplices, face, {.simplex = infinite, .slot = face.slot});
        for (int slot = 0; slot < dimension; ++slot)
            if (slot != face.slot) infiniteFaces.push_back(GetFace(indices, dimension, infinite, slot));
        ++infinite;
    }

    std::vector<Face> unmatched;
    if (!PairUp(std::move(infiniteFaces), shared, unmatched) || !unmatched.empty()) return {};
    for (std::size_t i = 0; i < shared.size(); i += 2) Link(simplices, shared[i], shared[i + 1]);
    return simplices;
}

bool IsEmbedded(const Lattice& lattice, const std::vector<Simplex>& simplices) {
    for (const Simplex& simplex : simplices) {
        if (!simplex.IsFinite()) continue;
        for (int slot = 0; slot <= lattice.GetRank(); ++slot)
            if (!IsFaceSound(lattice, simplex, slot)) return false;
    }
    return true;
}

}  // namespace Quorvel::Geometry
