#pragma once

#include <vector>

#include "Geometry/Native/Matrix.h"
#include "Platform/Host/Values/Matrix.h"

class BaseDraw;

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What the viewport shows of one strip: the line across it from root to tip, ending in an arrow head, and its root
/// boundary. It holds copies of the points, so that it outlives the generator's strips, which any change drops.
class StripDisplay {
public:
    /// The length of the arrow head's strokes, in pixels.
    static constexpr double ArrowLength = 20;

    StripDisplay(std::vector<Geometry::Vector3f> centerLine, std::vector<Geometry::Vector3f> rootBoundary)
        : centerLine_(std::move(centerLine)), rootBoundary_(std::move(rootBoundary)) {}

    /// The points are in the space of `matrix`, which is the view's matrix. Nothing is drawn without a view or a line.
    void Draw(BaseDraw* view, const Matrix& matrix, bool selected) const;

    const std::vector<Geometry::Vector3f>& GetCenterLine() const { return centerLine_; }
    const std::vector<Geometry::Vector3f>& GetRootBoundary() const { return rootBoundary_; }

private:
    std::vector<Geometry::Vector3f> centerLine_;
    std::vector<Geometry::Vector3f> rootBoundary_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
