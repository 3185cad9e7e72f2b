// What the collision kernels share. The records are mirrored in DeviceRecords.h.

// Fused operations would round otherwise than the host does.
#pragma OPENCL FP_CONTRACT OFF

typedef float Real;
typedef float3 Vector3r;

typedef struct __attribute__((aligned(16))) {
    Vector3r position[2];
    uint particleIds[2];
    Real radius;
} CollisionObjectCapsuleStruct;

typedef struct __attribute__((aligned(16))) {
    Vector3r contactPoint1;
    Vector3r contactPoint2;
    Vector3r normal;
    Real distance;
} ContactDataStruct;

typedef struct __attribute__((aligned(16))) {
    uint3 size;
    Vector3r cellSize;
    Vector3r origin;
    uint maxCellCount;
    uint reach[3];
} SpatialGrid;

typedef struct {
    Vector3r closest[2];
    Real parameter[2];
    Real distance;
} DistanceQueryResult;

// The built-in products may be fused, or summed in any order.

Real Dot(Vector3r a, Vector3r b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3r Cross(Vector3r a, Vector3r b) {
    return a.yzx * b.zxy - a.zxy * b.yzx;
}

/// A box is two consecutive points: its minimum and its maximum.
bool BoxesOverlap(global const Vector3r* boxes, uint a, uint b) {
    return all(boxes[2 * a] <= boxes[2 * b + 1]) && all(boxes[2 * b] <= boxes[2 * a + 1]);
}

bool AreConnected(global const CollisionObjectCapsuleStruct* capsules, uint a, uint b) {
    const uint2 endsA = vload2(0, capsules[a].particleIds), endsB = vload2(0, capsules[b].particleIds);
    return any(endsA == endsB) || any(endsA == endsB.yx);
}

bool MayTouch(global const CollisionObjectCapsuleStruct* capsules, global const Vector3r* boxes, uint a, uint b) {
    return BoxesOverlap(boxes, a, b) && !AreConnected(capsules, a, b);
}
