#pragma once

#include <vector>

#include "Geometry/Native/IPointCloud.h"

namespace Quorvel::Geometry {

/// Strips of points: one array of vertices, strip after strip, and the offset in it at which each strip starts.
class IPolylineMesh : public IPointCloud {
public:
    virtual unsigned GetStripCount() const = 0;
    virtual const Vector3f* GetVertices() const = 0;
    virtual void SetVertices(const Vector3f* vertices, unsigned count) = 0;
    virtual const int* GetOffsets() const = 0;
    virtual void SetOffsets(const int* offsets, unsigned count) = 0;

    /// Takes over both arrays and leaves them empty.
    virtual void Set(std::vector<Vector3f>& vertices, std::vector<int>& offsets) = 0;

    virtual int GetOffset(unsigned strip) const = 0;
    virtual unsigned GetPointCount(unsigned strip) const = 0;

    virtual bool HasStripRootOrientations() const = 0;

    /// Makes room for one orientation for each strip there is now, or drops them. Set the strips first.
    virtual void SetHasStripRootOrientations(bool has) = 0;

    /// Zero for a strip that has none.
    virtual const Vector3f& GetStripRootOrientation(unsigned strip) const = 0;

    virtual void SetStripRootOrientation(unsigned strip, const Vector3f& orientation) = 0;

protected:
    ~IPolylineMesh() = default;
};

}  // namespace Quorvel::Geometry
