// Strands grown on a mesh stand in the space of the object that the mesh was made from; the stack hands on strands in
// the space of the hair object, which follows the input object of the last operator that has one.

#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Matrix.h"
#include "Plugins/HostMesh.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Hair;

/// The identity for a matrix that differs from it by rounding alone.
Matrix RoundToIdentity(const Matrix& matrix);

/// What takes strands grown on `mesh` into the space of the hair object of `op`: the identity while the hair object
/// follows the object that the mesh was made from, and where there is no hair object or no mesh. Strands grown there
/// then stand in the world where they would if the hair object followed their mesh.
Matrix GetMeshToHairSpace(BaseObject* op, HostTriangleMeshAccessHandle mesh);

/// Carries hair by a host matrix; the identity leaves it as it is, to the bit.
void CarryHair(Hair& hair, const Matrix& transform);

/// The guides in the space of their mesh, for growing hair there: `guides` themselves without a carry, else
/// `carried`, a copy whose points the inverse of `meshToHair` carries and whose frames the mesh gives the roots again.
const Hair& CarryGuidesToMesh(const Hair& guides, const Matrix& meshToHair, Hair& carried);

/// Carries hair from the hair object's space into that of its mesh, where the mesh gives the roots their frames; the
/// length that the strands are measured against stays as it was.
void CarryHairToMesh(Hair& hair, const Matrix& meshToHair);

/// Hair carried into the space of its mesh for as long as it lives, for an operator that works along the mesh, and
/// back into the hair object's; hair that stands there already is left as it is, to the bit. The length that the
/// strands are measured against is kept as it was.
class CarriedToMesh {
public:
    CarriedToMesh(Hair& hair, const Matrix& meshToHair);
    ~CarriedToMesh();
    CarriedToMesh(const CarriedToMesh&) = delete;
    CarriedToMesh& operator=(const CarriedToMesh&) = delete;

private:
    Hair& hair_;
    const Matrix meshToHair_;
    const float referenceLength_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
