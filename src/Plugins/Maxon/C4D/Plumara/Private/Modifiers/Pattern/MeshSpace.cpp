#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"

#include <algorithm>

#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"
#include "Plumara/Private/Exchange/HairSpace.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The carry there and back turned the frames and made them rigid again: the mesh gives the roots those that it gave
/// them, where they have roots on it.
void PlaceFramesOnMesh(Hair& hair) {
    hair.InvalidateSurfaceTransforms();
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = hair.GetDistributionMeshSA();
    hair.ValidateStrandToObjectTransforms(mesh.get());
}

}  // namespace

Matrix RoundToIdentity(const Matrix& matrix) {
    constexpr double Rounding = 1e-9;
    const Matrix identity;
    const bool isIdentity =
        std::max({(matrix.off - identity.off).GetLength(), (matrix.v1 - identity.v1).GetLength(),
                  (matrix.v2 - identity.v2).GetLength(), (matrix.v3 - identity.v3).GetLength()}) <= Rounding;
    return isIdentity ? identity : matrix;
}

Matrix GetMeshToHairSpace(BaseObject* op, HostTriangleMeshAccessHandle mesh) {
    const HairObject* hairObject = op ? PlOperator::GetHairObjectData(op) : nullptr;
    if (!hairObject || !IsBeingEdited(mesh)) return {};
    const BaseDocument* doc = op->GetDocument();
    // A mesh whose object is gone, or that was made from none, stands in the hair object's space, as it was made.
    const BaseObject* meshObject = GetBaseLinkObject(doc, &mesh->GetMesh().GetSourceLink());
    const BaseObject* followed = hairObject->GetFollowedObject();
    // The hair object stands where the object that it follows does; while that is the mesh's, so do the strands.
    if (!meshObject || meshObject == followed) return {};
    return RoundToIdentity(hairObject->GetSettledMatrix().GetInverse() * meshObject->GetMg());
}

void CarryHair(Hair& hair, const Matrix& transform) {
    if (transform != Matrix()) Quorvel::Plumara::TransformHair(hair, GetCommonValue(transform));
}

const Hair& CarryGuidesToMesh(const Hair& guides, const Matrix& meshToHair, Hair& carried) {
    if (meshToHair == Matrix()) {
        // What was carried before lets go of its arrays and its mesh.
        if (carried.GetStrandCount() > 0 || carried.HasDistributionMesh()) carried.Clear();
        return guides;
    }
    carried.CopyFrom__deprecated(guides);
    CarryHair(carried, meshToHair.GetInverse());
    PlaceFramesOnMesh(carried);
    return carried;
}

void CarryHairToMesh(Hair& hair, const Matrix& meshToHair) {
    if (meshToHair == Matrix()) return;
    const float referenceLength = hair.GetReferenceLength();
    CarryHair(hair, meshToHair.GetInverse());
    hair.SetReferenceLength(referenceLength);
    PlaceFramesOnMesh(hair);
}

CarriedToMesh::CarriedToMesh(Hair& hair, const Matrix& meshToHair)
    : hair_(hair), meshToHair_(meshToHair), referenceLength_(hair.GetReferenceLength()) {
    CarryHairToMesh(hair_, meshToHair_);
}

CarriedToMesh::~CarriedToMesh() {
    if (meshToHair_ == Matrix()) return;
    CarryHair(hair_, meshToHair_);
    hair_.SetReferenceLength(referenceLength_);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
