// The boxes and the contacts of capsules.

kernel void BoundingBoxKernel(global const CollisionObjectCapsuleStruct* capsules, global Vector3r* boundingBoxes,
                              Real collisionTolerance, uint capsuleCount) {
    const size_t g = get_global_id(0);
    if (g >= capsuleCount) return;
    const CollisionObjectCapsuleStruct capsule = capsules[g];
    const Real margin = capsule.radius + collisionTolerance;
    boundingBoxes[2 * g] = fmin(capsule.position[0], capsule.position[1]) - margin;
    boundingBoxes[2 * g + 1] = fmax(capsule.position[0], capsule.position[1]) + margin;
}

ContactDataStruct GetCapsuleContact(CollisionObjectCapsuleStruct a, CollisionObjectCapsuleStruct b) {
    const DistanceQueryResult axes = DistanceSegmentSegment(a.position[0], a.position[1], b.position[0], b.position[1]);
    const Vector3r offset = axes.closest[0] - axes.closest[1];
    ContactDataStruct contact;
    contact.normal = axes.distance > 0 ? offset / axes.distance : offset;
    contact.contactPoint1 = axes.closest[0] - contact.normal * a.radius;
    contact.contactPoint2 = axes.closest[1] + contact.normal * b.radius;
    contact.distance = axes.distance - a.radius - b.radius;
    return contact;
}

/// Runs in batches: the global offset is the number of the batch's first pair.
kernel void CollisionDetectionKernel(global const CollisionObjectCapsuleStruct* capsules,
                                     global const uint2* collisionPairs, global ContactDataStruct* resultContacts,
                                     ulong pairsCount, uint capsuleCount, ulong resultBufferSize) {
    const size_t g = get_global_id(0), slot = g - get_global_offset(0);
    if (g >= pairsCount || slot >= resultBufferSize) return;
    const uint2 pair = collisionPairs[g];
    if (pair.x >= capsuleCount || pair.y >= capsuleCount) return;
    resultContacts[slot] = GetCapsuleContact(capsules[pair.x], capsules[pair.y]);
}
