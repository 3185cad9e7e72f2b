/*
 * Gives every piece of interface text the plugin loads a fixed number, grouped by the kind of
 * thing it labels. Registration code passes such a number to `GeLoadString`, as the brush and
 * plant tools do for their name and help text. The numbers are the link to the string resource, so
 * a value changed here must be changed there as well.
 */
#pragma once

/// The entries of res/strings.txt, for `GeLoadString`.
namespace Quorvel::Plugins::Maxon::C4D::Plumara::StringId {

// Unscoped with an `int` base, so an entry converts to the integer id of a string without a cast,
// while the namespace keeps the names apart from the plugin ids, some of which are spelled the
// same.
enum : int {
    // Commands
    AboutPlumaraCommand = 10001,
    AboutPlumaraDialogCommand = 10002,
    SelectGroomDialogCommand = 10003,
    SelectGroomCommand = 10004,
    GenerateGroomCommand = 10005,
    OperatorsMenuCommand = 10006,
    AnimationProgressDialogCommand = 10007,

    // Scene files
    AlembicSaver = 10008,
    AlembicLoader = 10009,

    // Data types
    BooleanArrayDataType = 10010,
    IntegerArrayDataType = 10011,
    FloatArrayDataType = 10012,
    VectorArrayDataType = 10013,
    SplineArrayDataType = 10014,
    HairDataType = 10015,
    GuidesDataType = 10016,
    GuidesDeltaDataType = 10017,

    // Tools and their scene hook
    EditGuidesBrushTool = 10018,
    EditGuidesBrushToolHelp = 10019,
    EditGuidesSelectStrandsTool = 10020,
    EditGuidesSelectStrandsToolHelp = 10021,
    EditGuidesSelectStrandsRectTool = 10022,
    EditGuidesSelectStrandsRectToolHelp = 10023,
    EditGuidesPlantGuideTool = 10024,
    EditGuidesPlantGuideToolHelp = 10025,
    EditGuidesSceneHook = 10026,
    SurfaceCombSinkTool = 10027,
    SurfaceCombSinkToolHelp = 10028,
    PartingTool = 10029,
    PartingToolHelp = 10030,

    // Shaders and custom GUIs
    StrandRootShader = 10031,
    StrandWidthShader = 10032,
    CustomGuiLongList = 10033,
    CustomGuiSpanButton = 10034,

    // Objects and the tag
    HairObject = 10035,
    // Each value is written out, so the step from 10035 to 10037 shifts nothing after it; an entry
    // without a value would take its predecessor's plus one.
    TestObject = 10037,
    HairCacheTag = 10038,

    // Modifiers
    GuidesFromMeshModifier = 10039,
    GuidesFromCurvesModifier = 10040,
    HairFromGuidesModifier = 10041,
    HairFromMeshStripsModifier = 10042,
    CurvesFromStrandsModifier = 10043,
    MeshFromStrandsModifier = 10044,
    EditGuidesModifier = 10045,
    ChangeWidthModifier = 10046,
    CurlModifier = 10047,
    FrizzModifier = 10048,
    LengthModifier = 10049,
    DetailModifier = 10050,
    ClumpModifier = 10051,
    GravityModifier = 10052,
    SymmetryModifier = 10053,
    PushAwayFromSurfaceModifier = 10054,
    SurfaceCombModifier = 10055,
    NormalizeModifier = 10056,
    OscillatorModifier = 10057,
    AnimationModifier = 10058,
    MultiplierModifier = 10059,
    GroundStrandsModifier = 10060,
    RotateModifier = 10061,
    BakedGuidesModifier = 10062,
    BakedHairModifier = 10063,
    PropagationModifier = 10064,
    RuvoPhysicsModifier = 10065,
    GuidesFromHairModifier = 10066,
    ResolveCollisionsModifier = 10067,
    ScatterModifier = 10068,
    GenerateStrandDataModifier = 10069,
    AdoptExternalGuidesModifier = 10070,
    NoiseModifier = 10071,

    // Captions
    CacheRootsButton = 3100,
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara::StringId
