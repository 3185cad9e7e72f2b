/*
 * Runs the plug-in's registration functions from one constant table, in the order of its rows,
 * until one of them returns false. Each row pairs a function with the text that the console shows
 * for it, and `RegisterClasses` knows nothing of the classes beyond that. A new class therefore
 * needs a row in the table as well as its header among the includes, or `RegisterClasses` does not
 * reach it. The result tells the caller whether the whole table went through.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Registration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GenerateGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/SdkExampleCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/TestObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Cache/AnimationProgressDialogCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/AdoptExternalGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ComputeReport.h"

#include "Platform/Host/Application/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairCacheTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AboutPlumaraDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiLongList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ChangeWidthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/DetailModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/OscillatorModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SurfaceCombModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicLoader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicSaver.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesBrushTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesPlantGuideTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesSceneHook.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/EditGuidesSelectStrandsTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PartingTool.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/SurfaceCombSinkTool.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// A plain aggregate of two pointers, which lets the whole table be a compile-time constant with
// nothing to construct at start-up. It owns neither: the names are string literals, which live as
// long as the program, and the functions are ordinary free functions. A name built at run time
// would need an owner elsewhere that outlives the table.
struct Registration {
    /// What the console calls it when it fails.
    const char* name;
    // Takes nothing and returns true on success. Every function in the table must fit this
    // signature, so a registration that needs arguments has to be wrapped in a function without
    // parameters, or in a lambda that captures nothing, before it can have a row.
    bool (*run)();
};

// Writes the function's name once and uses it twice, as text and as pointer, so that the name
// printed on failure cannot drift from the function that was called. `ROW(RegisterHairObject)`
// becomes `{ "RegisterHairObject", RegisterHairObject }`. The row of the core message is spelled
// out because its printed name differs from the name of its function. The macro is undefined right
// after the table, which keeps so short a name from touching later code.
#define ROW(function) \
    { #function, function }

// clang-format off
/// One row a class, in the order and under the headings of `PluginId` (PluginIds.h).
constexpr Registration Registrations[] = {
    // Commands
    ROW(RegisterAboutPlumaraCommand),
    ROW(RegisterAboutPlumaraDialogCommand),
    ROW(RegisterSelectGroomDialogCommand),
    ROW(RegisterSelectGroomCommand),
    ROW(RegisterGenerateGroomDialogCommand),
    ROW(RegisterPlumaraPlumaraSdkExampleCommand),
    ROW(RegisterOperatorsMenuCommand),
    ROW(RegisterAnimationProgressDialogCommand),
    ROW(RegisterReportComputesCommand),

    // Scene files and messages
    ROW(RegisterAlembicSaver),
    ROW(RegisterAlembicLoader),
    {"RegisterCoreMessage", RegisterPlumaraCoreMessage},

    // Objects
    ROW(RegisterHairObject),
    ROW(RegisterTestObject),

    // Data types
    ROW(RegisterBooleanArrayDataType),
    ROW(RegisterIntegerArrayDataType),
    ROW(RegisterFloatArrayDataType),
    ROW(RegisterVectorArrayDataType),
    ROW(RegisterSplineArrayDataType),
    ROW(RegisterHairDataType),
    ROW(RegisterGuidesDataType),
    ROW(RegisterGuidesDeltaDataType),

    // Tools and their scene hook
    ROW(RegisterEditGuidesBrushTool),
    ROW(RegisterEditGuidesSelectStrandsTool),
    ROW(RegisterEditGuidesSelectStrandsRectTool),
    ROW(RegisterEditGuidesPlantGuideTool),
    ROW(RegisterEditGuidesSceneHook),
    ROW(RegisterSurfaceCombSinkTool),
    ROW(RegisterPartingTool),

    // Shaders
    ROW(RegisterStrandsShaderBase),
    ROW(RegisterStrandRootShader),
    ROW(RegisterStrandWidthShader),

    // Custom GUIs and the tag
    ROW(RegisterCustomGUILongList),
    ROW(RegisterCustomGuiSpanButton),
    ROW(RegisterHairCacheTag),

    // Generating and editing modifiers
    ROW(RegisterHairFromGuidesModifier),
    ROW(RegisterHairFromMeshStripsModifier),
    ROW(RegisterGuidesFromMeshModifier),
    ROW(RegisterGuidesFromCurvesModifier),
    ROW(RegisterEditGuidesModifier),
    ROW(RegisterCurvesFromStrandsModifier),
    ROW(RegisterMeshFromStrandsModifier),

    // Shaping modifiers
    ROW(RegisterChangeWidthModifier),
    ROW(RegisterCurlModifier),
    ROW(RegisterFrizzModifier),
    ROW(RegisterLengthModifier),
    ROW(RegisterDetailModifier),
    ROW(RegisterClumpModifier),
    ROW(RegisterGravityModifier),
    ROW(RegisterSymmetryModifier),
    ROW(RegisterPropagationModifier),
    ROW(RegisterPushAwayFromSurfaceModifier),
    ROW(RegisterSurfaceCombModifier),
    ROW(RegisterNormalizeModifier),
    ROW(RegisterOscillatorModifier),
    ROW(RegisterAnimationModifier),

    // Further modifiers, and the descriptions that they share
    ROW(RegisterMultiplierModifier),
    ROW(RegisterGroundStrandsModifier),
    ROW(RegisterGroundStrandsBase),
    ROW(RegisterRotateModifier),
    ROW(RegisterBakedGuidesModifier),
    ROW(RegisterBakedHairModifier),
    ROW(RegisterOBakeableInterface),
    ROW(RegisterRuvoPhysicsModifier),
    ROW(RegisterGuidesFromHairModifier),
    ROW(RegisterResolveCollisionsModifier),
    ROW(RegisterScatterModifier),
    ROW(RegisterGenerateStrandDataModifier),
    ROW(RegisterAdoptExternalGuidesModifier),
    ROW(RegisterNoiseModifier),
};
// clang-format on

#undef ROW

}  // namespace

// The first failure ends the run, and nothing here takes back what earlier rows registered. If
// `RegisterAlembicLoader`, the eleventh row, returns false, the ten rows before it have already
// succeeded, the console shows "RegisterAlembicLoader() failed!", the rows after it are not run
// and the result is false. A row whose function relies on another class being registered must
// therefore stand below that class's row.
bool RegisterClasses() {
    for (const Registration& registration : Registrations) {
        // Success moves straight on to the next row, so the rest of the body is the failure path
        // alone.
        if (registration.run()) continue;
        // The name is turned into a host string first, because two C strings cannot be joined with
        // a plus sign.
        GePrint(String(registration.name) + "() failed!");
        return false;
    }
    // Reached only when every row has returned true.
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
