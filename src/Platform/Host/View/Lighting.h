#pragma once

#include <span>
#include <vector>

#include "Platform/Host/Values/Matrix.h"

namespace Host {

/// A stretch of a line in camera space.
struct LineSegment {
    Vector32 a, b;
    Vector32 colorA, colorB;
    /// In pixels.
    float width = 1;
    float zOffset = 0;
};

/// The viewport's lights, which move with the camera, and the soft shadows that dense lines cast.
/// A few lines keep their plain colours; the more of them lie together, the more they are lit like hair.
/// Everything is in camera space.
class Lighting {
public:
    /// `pixelSize` is about the extent of one pixel where the lines are.
    Lighting(std::span<const LineSegment> lines, float pixelSize);

    Vector32 ShadeSurface(const Vector32& color, const Vector32& point, const Vector32& normal) const;
    Vector32 ShadeLine(const Vector32& color, const Vector32& point, const Vector32& tangent) const;

private:
    /// A grid over the lines whose z axis runs along a light.
    class ShadowGrid {
    public:
        ShadowGrid(std::span<const LineSegment> lines, float pixelSize, const Vector32& toLight);

        /// The share of the light that reaches a point.
        float GetTransmittance(const Vector32& point) const;
        /// The mean of what the lines take out of the light on its way to them, from 0 to 1.
        float GetMeanLoss() const { return meanLoss_; }

    private:
        void Accumulate();

        Matrix32 cameraToGrid_;
        std::vector<float> cells_;
        float meanLoss_ = 0;
    };

    ShadowGrid key_;
    ShadowGrid fill_;
    /// 0 for plain lines, 1 for hair.
    float hairiness_;
};

}  // namespace Host
