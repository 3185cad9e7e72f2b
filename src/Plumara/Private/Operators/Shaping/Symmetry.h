#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/NewStrandIds.h"

namespace Quorvel::Plumara {

/// Adds the mirror image of strands to a hair.
class Symmetry {
public:
    static constexpr const char* OperatorName = "Symmetry";
    static constexpr float IgnoreDistanceDefaultValue = 1;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// The Euler angles of the plane across the X, Y or Z axis, for 0, 1 or 2. Throws for any other.
    static Vector3f GetSymmetryPlaneRotation(int axis);

    /// Writes the input's strands and then the images to the output, which must be another hair. With `skipIfNone` the
    /// output is not touched when there are no images. The mesh may be null. `mirrored`, where given, takes the input
    /// strand of each image, in the order of the images.
    void Apply(const IHair& input, IHair& output, const IPolygonMeshSA* mesh, bool skipIfNone = true,
               std::vector<int>* mirrored = nullptr) const;

    /// With `absent`, the strands that the whole hair holds after the images and the output lacks: those of
    /// `absent` and their images.
    mutable std::shared_ptr<const AbsentStrands> absentAfter;

    /// The mirror is this frame's XY plane.
    Xform3f planeTransform = Xform3f::Identity();

    /// Strands whose roots are this near to the mirror get no image.
    bool useIgnoreDistance = false;
    float ignoreDistance = IgnoreDistanceDefaultValue;

    /// Attaches the images to the mesh.
    bool reGround = false;
    std::string strandGroupPattern;
    /// The strands of the whole hair that the input, a share of it, lacks; null for none. Each of them has an image,
    /// as where no group or distance leaves a strand out, and the images of the input are named as in the whole hair.
    std::shared_ptr<const AbsentStrands> absent;
    /// Where given, keeps the images' ids from one evaluation to the next.
    NewStrandIdCache* imageIds = nullptr;

private:
    std::vector<int> ChooseStrands(const IHair& input) const;
};

}  // namespace Quorvel::Plumara
