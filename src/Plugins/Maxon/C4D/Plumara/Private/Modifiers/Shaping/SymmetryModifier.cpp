#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"

#include <algorithm>
#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::StrandId;
using Quorvel::Plumara::Symmetry;

namespace {

using Geometry::Xform3f;

/// Leaves the images of the strands that the viewport's share leaves out out with them. The images follow the input's
/// strands, in the order of the strands that they mirror. They are told by their places: an image whose hashed id a
/// strand holds takes another, as where roots whose ids repeat have taken the hashed ids of theirs.
void LeaveImagesOutOfShare(const Hair& input, Span<const int> mirrored, Hair& output) {
    const std::vector<StrandId>& leftOut = output.GetLeftOutOfShare();
    const Span<const StrandId> inputIds = input.ReadStrandIds(), ids = output.ReadStrandIds();
    const int firstImage = input.GetStrandCount();
    if (leftOut.empty() || std::ssize(inputIds) != firstImage || std::ssize(ids) != firstImage + mirrored.size())
        return;
    std::vector<StrandId> withImages = leftOut;
    for (int image = 0; image < mirrored.size(); ++image)
        if (std::ranges::binary_search(leftOut, inputIds[mirrored[image]]))
            withImages.push_back(ids[firstImage + image]);
    output.SetLeftOutOfShare(std::move(withImages));
}

/// The rotation that turns one coordinate axis towards another.
Xform3f GetRotation(int from, int towards, float angle) {
    Xform3f rotation = Xform3f::Identity();
    rotation(from, from) = rotation(towards, towards) = std::cos(angle);
    rotation(towards, from) = std::sin(angle);
    rotation(from, towards) = -std::sin(angle);
    return rotation;
}

Xform3f GetPlaneTransform(const Geometry::Vector3f& angles) {
    enum { X, Y, Z };
    return GetRotation(X, Z, angles.y()) * GetRotation(X, Y, angles.z()) * GetRotation(Y, Z, angles.x());
}

}  // namespace

const ModifierTable& SymmetryModifier::Table() {
    static const ModifierTable table({
        .name = "SymmetryModifier",
        .definition = &Symmetry::GetOperatorDefinition(),
        .parameters =
            {
                Row::Value(UseIgnoreDistance, false).For("useIgnoreDistance"),
                Row::Of(IgnoreDistance, "ignoreDistance"),
                Row::Value(ReGround, true),
                Row::Value(Axis, int(AxisX)),
                Row::Of(StrandGroupPattern, "strandGroupPattern"),
            },
    });
    return table;
}

bool SymmetryModifier::CountsImagesOfAbsentStrands() const {
    return GetText(StrandGroupPattern).empty() && !(GetBool(UseIgnoreDistance) && GetFloat(IgnoreDistance) > 0);
}

bool SymmetryModifier::Apply(const Evaluation& evaluation) {
    if (!evaluation.mesh || evaluation.mesh->GetTriangleCount() == 0) return true;
    Symmetry symmetry;
    symmetry.strandGroupPattern = GetText(StrandGroupPattern);
    symmetry.reGround = GetBool(ReGround);
    symmetry.useIgnoreDistance = GetBool(UseIgnoreDistance);
    symmetry.ignoreDistance = GetFloat(IgnoreDistance);
    symmetry.planeTransform = GetPlaneTransform(Symmetry::GetSymmetryPlaneRotation(GetInt(Axis) - AxisX));
    // A share names its images as the render does, beside the images of the strands that the render alone holds.
    // Where it cannot tell which of those have one, it names its own as the store does, and the operators after it
    // as well.
    if (CountsImagesOfAbsentStrands()) symmetry.absent = evaluation.input.ShareStrandsOfRenderAlone();
    symmetry.imageIds = &imageIds_;
    // The strands are mirrored in their mesh's space, through its origin, and re-grounded on it there.
    const Matrix meshToHair = GetMeshToHairSpace(GetObject(), evaluation.input.GetDistributionMesh());
    Hair carried;
    const Hair& input = CarryGuidesToMesh(evaluation.input, meshToHair, carried);
    std::vector<int> mirrored;
    symmetry.Apply(input, evaluation.hair, evaluation.mesh, true, &mirrored);
    if (meshToHair != Matrix()) {
        CarryHair(evaluation.hair, meshToHair);
        evaluation.hair.SetReferenceLength(evaluation.input.GetReferenceLength());
    }
    LeaveImagesOutOfShare(evaluation.input, mirrored, evaluation.hair);
    evaluation.hair.SetStrandsOfRenderAlone(symmetry.absent ? std::move(symmetry.absentAfter) : nullptr);
    return true;
}

bool RegisterSymmetryModifier() {
    return RegisterModifier<SymmetryModifier>(
        {PluginId::SymmetryModifier, StringId::SymmetryModifier, "OSymmetryModifier", "PlumaraSymmetry"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
