#pragma once

#include <vector>

#include "Geometry/Native/Matrix.h"
#include "Geometry/Native/Triangulation/Simplex.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// The usual `precision`: a grid of 2^-27 to 2^-26 of the points' extent, no coarser than a float's step at any
/// coordinate of an eighth of the extent or more, so that snapping moves no such point and settles no tie.
inline constexpr float DefaultDelaunayPrecision = 1 << 26;

/// The share of their spacing squared within which a surface over points takes points near a common circle or sphere
/// as tied. A float's rounding moves a point by a few parts in ten million of its coordinates, which is some fifteen
/// times less for a cloud whose points lie ten thousand spacings from the origin.
inline constexpr double SurfaceDelaunayTieShare = 1e-2;

/// The Delaunay tetrahedra of the points, or with `planar` the triangles of their x and y, together with the simplices
/// that join the convex hull to infinity. Points on a common circle or sphere give no flat simplices. Only a cloud
/// whose own slivers are too thin for double precision may get some that are flat, or inside out by a rounding error.
///
/// The points are first snapped to a grid of a power of two, about 1 / `precision` of their extent. One that lands on
/// an earlier point is left out and its index appended to `duplicates`. A point is also left out, unreported, if it
/// lies behind an earlier one in a planar triangulation, or in a cluster too tight to resolve (some millionths of the
/// size of the whole).
///
/// With a `tieShare`, points that lie within about that share of their spacing squared from a common circle or sphere
/// are cut by weights that each point takes from its index and its distance to its nearest neighbour, which scale with
/// the points, and not as their coordinates round: where the share is far above that rounding, the cloud is cut alike
/// at any size. No point is left out for its weight, which stays below its spacing squared. Points on a common plane
/// of the hull are no such tie. Without a share, the cut is the plain one.
///
/// `dimension` receives the number of points of each simplex, which is lower for points that lie in a plane or on a
/// line; or -1, with an empty result, if there is no triangulation, as of no points or of one that is not finite.
std::vector<Simplex> GetDelaunayTriangulation(Span<const Vector3f> points, std::vector<int>& duplicates, int& dimension,
                                              float precision, bool planar, double tieShare = 0);

}  // namespace Quorvel::Geometry
