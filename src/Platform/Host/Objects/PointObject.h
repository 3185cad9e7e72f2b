#pragma once

#include "Platform/Host/Objects/BaseObject.h"

/// An object made of points. Writing to its arrays counts as no change until it is sent `MSG_UPDATE`.
class PointObject : public BaseObject {
public:
    ~PointObject() override { FreeNodeData(); }

    bool IsInstanceOf(int id) const override { return id == Opoint || BaseObject::IsInstanceOf(id); }
    void GetDimension(Vector& center, Vector& radius) override;

    int GetPointCount() const { return int(points_.size()); }
    std::span<const Vector> GetPointR() const { return points_; }
    std::span<Vector> GetPointW() { return points_; }

protected:
    /// Keeps the leading points, and resizes the tags that hold one element a point.
    void ResizePoints(int count);

    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override;
    bool ReadContents(HyperFile& file) override;

private:
    std::vector<Vector> points_;
};
