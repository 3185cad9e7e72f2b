#pragma once

#include "Platform/Host/Objects/PointObject.h"
#include "Platform/Host/Tags/BaseSelect.h"

/// The point indices of a quadrangle, or of a triangle when `d` repeats `c`.
struct CPolygon {
    int a = 0, b = 0, c = 0, d = 0;

    constexpr CPolygon() = default;
    constexpr CPolygon(int a, int b, int c) : a(a), b(b), c(c), d(c) {}
    constexpr CPolygon(int a, int b, int c, int d) : a(a), b(b), c(c), d(d) {}

    constexpr bool IsTriangle() const { return c == d; }
    constexpr int GetCornerCount() const { return IsTriangle() ? 3 : 4; }
    constexpr int& operator[](int corner) { return corner == 0 ? a : corner == 1 ? b : corner == 2 ? c : d; }
    constexpr int operator[](int corner) const { return corner == 0 ? a : corner == 1 ? b : corner == 2 ? c : d; }
    bool operator==(const CPolygon&) const = default;
};
static_assert(sizeof(CPolygon) == 16);

/// A mesh of triangles and quadrangles.
class PolygonObject : public PointObject {
public:
    /// With all points at the origin and all indices zero; null for a negative count.
    static std::unique_ptr<PolygonObject> Alloc(int pointCount, int polygonCount);

    int GetPolygonCount() const { return int(polygons_.size()); }
    std::span<const CPolygon> GetPolygonR() const { return polygons_; }
    std::span<CPolygon> GetPolygonW() { return polygons_; }

    /// The polygons that modelling commands work on; never null. It is neither copied nor saved.
    BaseSelect* GetPolygonS() { return &selection_; }

    /// Keeps the leading points and polygons, and resizes the variable tags; false for a negative count.
    bool ResizeObject(int pointCount, int polygonCount);

protected:
    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override;
    bool ReadContents(HyperFile& file) override;

private:
    std::vector<CPolygon> polygons_;
    BaseSelect selection_;
};
