// The closest points of two segments, step for step as in Geometry/Native/SegmentDistance.h.

/// Clamping before dividing makes a zero denominator harmless.
Real Fraction(Real part, Real whole) {
    return part <= 0 ? 0.0f : (part >= whole ? 1.0f : part / whole);
}

DistanceQueryResult DistanceSegmentSegment(Vector3r p0, Vector3r p1, Vector3r q0, Vector3r q1) {
    const Vector3r u = p1 - p0, v = q1 - q0, offset = q0 - p0;
    const Vector3r normal = Cross(u, v);
    Real s = Fraction(Dot(Cross(offset, v), normal), Dot(normal, normal));
    const Real t = Fraction(Dot(u * s - offset, v), Dot(v, v));
    s = Fraction(Dot(offset + v * t, u), Dot(u, u));

    const Vector3r p = p0 + u * s, q = q0 + v * t;
    const DistanceQueryResult result = {{p, q}, {s, t}, sqrt(Dot(p - q, p - q))};
    return result;
}
