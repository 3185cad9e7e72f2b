// The edit-guides modifier as the brush tools' user: the brush settings it hands them, and the user's brush scripts.

#include <algorithm>

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/ListDirectoryC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Editing/Scripts/IBrushScriptContext.h"
#include "Plumara/Python/BrushPythonContext.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

EditGuidesModifier::~EditGuidesModifier() {
    // The brush tools' parameters outlive every modifier; a later stroke must not reach into this one.
    auto& parameters = EditGuidesBrushTool::GetBrushParameters();
    if (parameters.GuidesEditor == &editor_) parameters.GuidesEditor = nullptr;
    if (parameters.GetBrushStrengthAttenuationDiagram() == FindRamp(BrushAttenuation))
        parameters.SetBrushStrengthAttenuationDiagram(nullptr);
    if (parameters.GetStrandStrengthAttenuationDiagram() == FindRamp(StrandAttenuation))
        parameters.SetStrandStrengthAttenuationDiagram(nullptr);
    if (parameters.GetUserBrush() && parameters.GetUserBrush() == brushManager_.GetCurrentContext())
        parameters.SetUserBrush(nullptr);
}

namespace {

/// A mirror in the guides' own space passes through the origin of the mesh that the edits are replayed on, along its
/// axes, as Symmetry's does. That is the hair object's origin while it follows the mesh; while it follows another
/// object, the reflection through the mesh's is handed to the brushes in the world, so that where the followed object
/// stands or turns does not move the mirrored stroke. `meshToObject` is the identity in the first case.
void PlaceMirrorOnMesh(Quorvel::Plumara::Brushes::Parameters& parameters, const Matrix& objectToWorld,
                       const Matrix& meshToObject) {
    if (parameters.MirrorTransformInWorldSpace || meshToObject == Matrix()) return;
    const Matrix meshToWorld = objectToWorld * meshToObject;
    const Matrix mirrorOnMesh = GetHostValue(parameters.MirrorPlaneTransform);
    parameters.SetBrushMirrorPlaneObjectTransform(
        GetCommonValue(meshToWorld * mirrorOnMesh * meshToWorld.GetInverse()));
    parameters.MirrorTransformInWorldSpace = true;
}

}  // namespace

std::shared_ptr<Quorvel::Plumara::IBrushScriptContext> EditGuidesModifier::MakeBrushContext() {
    return std::make_shared<Quorvel::Plumara::BrushPythonContext>();
}

void EditGuidesModifier::UpdateBrushParameters(Quorvel::Plumara::Brushes::Parameters& parameters) {
    using Brushes = Quorvel::Plumara::Brushes::Parameters;
    parameters.SetType(static_cast<Brushes::PlumaraEditGuidesBrushType>(GetInt(BrushType)));
    parameters.SetShape(static_cast<Brushes::PlumaraEditGuidesBrushShape>(GetBrushValue(BrushShape).GetInt32()));
    parameters.SurfaceBrushByDefault = GetBrushValue(InvertSurfacePlacement).GetBool();
    // A brush on the surface takes its width at the depth where it lies whenever it is placed, so the size is the
    // setting's alone.
    const auto size = static_cast<float>(GetBrushValue(BrushSize).GetInt32());
    parameters.SetSize(size, size);
    parameters.SetMaxLimiter(GetFloat(LengthUpperLimit));
    parameters.SetMinLimiter(GetFloat(LengthLowerLimit));
    parameters.UsePenPressure = GetBool(UseTabletPressure_);
    parameters.SetStrength(static_cast<float>(GetBrushValue(BrushStrength).GetFloat()));
    const float paint = GetFloat(ChannelValue);
    std::fill(std::begin(parameters.PaintValue), std::end(parameters.PaintValue), paint);
    parameters.AffectFacingStrandsOnly = GetBool(HitTestOption);
    parameters.SetAffectSelectedOnly(GetBrushValue(AffectSelectedOnly).GetBool());
    parameters.SetAffectByRootsOnly(GetBrushValue(AffectByRoots).GetBool());
    parameters.SetRespectVertexWeights(GetBrushValue(RespectVertexWeights).GetBool());
    parameters.SetBrushStrengthAttenuationDiagram(GetRamp(BrushAttenuation));
    parameters.SetStrandStrengthAttenuationDiagram(GetRamp(StrandAttenuation));

    const int mirror = GetInt(MirrorAxis);
    parameters.SetMirroringBrushChanges(mirror != 3);
    if (mirror != 3) {
        parameters.SetBrushMirrorAxis(static_cast<Brushes::Axis>(std::clamp(mirror, 0, 2)));
        parameters.MirrorTransformInWorldSpace = GetBool(MirrorPlane);
        if (auto* editor = dynamic_cast<C4DGuidesEditor*>(parameters.GuidesEditor)) {
            editor->UpdateObjectToWorldTransform();
            editor->UpdateGuides();
        }
        PlaceMirrorOnMesh(parameters, GetObjectToWorldTransform(), GetMeshToObjectTransform());
    }
    parameters.SetPreserveStrandLength(GetBool(BrushPreserveLength));
    parameters.SetOptimizeStrandGeometry(GetBool(OptimizeGeometry));
    parameters.SetResampleStrands(GetBool(Resample));

    GetUserBrushNames();
    brushManager_.SetCurrentBrushIndex(GetInt(UserBrush));
    parameters.SetUserBrush(brushManager_.GetCurrentContext());

    parameters.SetUseElasticBrush(GetBool(Elastic));
    parameters.SetPoissonRatio(GetFloat(PoissonRatio));
    parameters.SetUseRK4Integration(GetBool(RungeKutta));
    parameters.SetUseMultiscale(GetBool(Multiscale));
    parameters.SetIsCenterMoving(GetBool(MovingCentre));
    parameters.SetUse2dField(GetBool(TwoDimensionalField));
    parameters.SetReverseSign(GetBool(ReverseSign));
    parameters.SetPinch(GetBool(Pinch));
    parameters.SetDepth3d(GetFloat(Depth));
}

GeData EditGuidesModifier::GetBrushValue(int id) const {
    // Read through the node, which answers with the element of the present brush type.
    GeData value;
    Get()->GetParameter(DescID(id), value);
    return value;
}

void EditGuidesModifier::InitializeUserBrushManager() {
    static const ListDirectoryC4D lister;
    std::wstring folder =
        Quorvel::Plumara::PythonContext::GetDefaultScriptPath(L"PlumaraC4D", L"UserBrushes", "PLUMARA_SCRIPTS_DIR");
    if (!GeFExist(Filename(String(ToString(folder))), true))
        folder = ToWString((GeGetPluginResourcePath() + "scripts" + "UserBrushes").GetString());
    brushManager_.Initialize(folder, lister);
    userBrushNames_.clear();
    for (const auto& brush : brushManager_.GetBrushes()) userBrushNames_.push_back(brush.name);
    userBrushesRead_ = true;
}

const std::vector<std::wstring>& EditGuidesModifier::GetUserBrushNames() {
    if (!userBrushesRead_) InitializeUserBrushManager();
    return userBrushNames_;
}

int EditGuidesModifier::GetAutoPushAwayDistance() const {
    return GetBool(AutoPushAway) ? static_cast<int>(GetFloat(PushAwayDistance)) : -1;
}

void EditGuidesModifier::StepBrushStrengthAttribute(int steps) {
    StepNodeParameter(Get(), BrushStrength, steps);
}

void EditGuidesModifier::StepBrushSizeAttribute(int steps) {
    const int mode = GetInt(EditingMode);
    if (mode == 3) StepNodeParameter(Get(), BrushSize, steps);
    if (mode == 1 || mode == 2) StepNodeParameter(Get(), SelectRadius, steps);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
