#pragma once

#include <cmath>
#include <vector>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Random.h"

namespace Quorvel::Testing {

struct PointCloud {
    std::vector<Geometry::Vector3f> points;
    std::vector<Geometry::Vector3f> normals;
};

/// Random points of a torus around the Y axis, of radii 50 and 20: a shape that its convex hull does not follow.
inline PointCloud MakeTorusCloud(int count) {
    UniformRandomGenerator random(1);
    PointCloud cloud;
    for (int i = 0; i < count; ++i) {
        const float around = 2 * Geometry::Pi * random.GetNextFloatValue();
        const float across = 2 * Geometry::Pi * random.GetNextFloatValue();
        const Geometry::Vector3f outwards(std::cos(around), 0, std::sin(around));
        cloud.normals.push_back(outwards * std::cos(across) + Geometry::Vector3f(0, std::sin(across), 0));
        cloud.points.push_back(outwards * 50 + cloud.normals.back() * 20);
    }
    return cloud;
}

/// The points of whole-number coordinates from the origin up to, but without, the counts.
inline std::vector<Geometry::Vector3f> MakeGridPoints(int countX, int countY, int countZ) {
    std::vector<Geometry::Vector3f> points;
    for (int z = 0; z < countZ; ++z)
        for (int y = 0; y < countY; ++y)
            for (int x = 0; x < countX; ++x) points.emplace_back(x, y, z);
    return points;
}

}  // namespace Quorvel::Testing
