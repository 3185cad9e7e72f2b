#pragma once

#include <map>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The host's id of each class of the plug-in, in the order in which start-up registers them.
/// Scene files store these, so they never change.
namespace PluginId {
enum : int {
    // Commands
    AboutPlumaraCommand = 1050487,
    AboutPlumaraDialogCommand = 1050488,
    SelectGroomDialogCommand = 1050483,
    SelectGroomCommand = 1050484,
    GenerateGroomCommand = 1050485,
    SdkExampleCommand = 1050886,
    OperatorsMenuCommand = 1050495,
    AnimationProgressDialogCommand = 1050904,
    ReportComputesCommand = 1050905,

    // Scene files and messages
    AlembicSaver = 1051497,
    AlembicLoader = 1051545,
    CoreMessage = 1050477,

    // Objects
    HairObject = 1050340,
    TestObject = 1050494,

    // Data types
    BooleanArrayDataType = 1050983,
    IntegerArrayDataType = 1050491,
    FloatArrayDataType = 1050492,
    VectorArrayDataType = 1050493,
    SplineArrayDataType = 1052666,
    HairDataType = 1050474,
    GuidesDataType = 1050475,
    GuidesDeltaDataType = 1050476,

    // Tools and their scene hook
    EditGuidesBrushTool = 1050478,
    EditGuidesSelectStrandsTool = 1050479,
    EditGuidesSelectStrandsRectTool = 1050480,
    EditGuidesPlantGuideTool = 1050481,
    EditGuidesSceneHook = 1050482,
    SurfaceCombSinkTool = 1050560,
    PartingTool = 1051573,

    // Shaders
    StrandsShaderBase = 1053324,
    StrandRootShader = 1052781,
    StrandWidthShader = 1053313,

    // Custom GUIs and the tag
    CustomGuiLongList = 1050489,
    CustomGuiSpanButton = 1050490,
    HairCacheTag = 1050341,

    // Generating and editing modifiers
    HairFromGuidesModifier = 1050343,
    HairFromMeshStripsModifier = 1052958,
    GuidesFromMeshModifier = 1050342,
    GuidesFromCurvesModifier = 1051390,
    EditGuidesModifier = 1050454,
    CurvesFromStrandsModifier = 1050344,
    MeshFromStrandsModifier = 1050345,

    // Shaping modifiers
    ChangeWidthModifier = 1050455,
    CurlModifier = 1050520,
    FrizzModifier = 1050521,
    LengthModifier = 1050524,
    DetailModifier = 1050525,
    ClumpModifier = 1050530,
    GravityModifier = 1050531,
    SymmetryModifier = 1050541,
    PropagationModifier = 1051509,
    PushAwayFromSurfaceModifier = 1050542,
    SurfaceCombModifier = 1050559,
    NormalizeModifier = 1050568,
    OscillatorModifier = 1050577,
    AnimationModifier = 1050879,

    // Further modifiers, and the descriptions that they share
    MultiplierModifier = 1050897,
    GroundStrandsModifier = 1050978,
    GroundStrandsBase = 1051382,
    RotateModifier = 1050993,
    BakedGuidesModifier = 1051492,
    BakedHairModifier = 1051134,
    BakeableInterface = 1051138,
    RuvoPhysicsModifier = 1051378,
    GuidesFromHairModifier = 1052742,
    ResolveCollisionsModifier = 1052777,
    ScatterModifier = 1052883,
    GenerateStrandDataModifier = 1052896,
    AdoptExternalGuidesModifier = 1052945,
    NoiseModifier = 1053665,
};
}  // namespace PluginId

/// The id of the modifier for each `OperatorType`; 0 for an operator that has none in this host.
const std::map<int, int>& GetOperatorTypeIdMap();

/// Whether that table holds the id: whether it is a modifier's. The hair object is none.
bool IsPlumara(int id);

/// Whether a node is one of the plug-in's modifiers; false for null.
bool IsPlumara(const GeListNode* node);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
