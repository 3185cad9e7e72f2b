/*
 * Registers the node types, tags, shaders, materials and dialog elements that the host brings
 * along. Description texts list the parameters of a type, and RegisterNode files such a text under
 * a name made from the id and hands the registry the factories for the node and the class behind
 * it. RegisterBuiltIns runs the four groups in turn.
 */
#include "Platform/Host/Plugins/BuiltIns.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Dialogs/BitmapButtonCustomGui.h"
#include "Platform/Host/Dialogs/ProgressBarCustomGui.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/ObjLoader.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/GuidesObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Scripts/ScriptList.h"
#include "Platform/Host/Scripts/ScriptNode.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/GradientShader.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/ConstraintTag.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Tags/VertexColorTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Platform/Host/View/CameraObject.h"

namespace Host {

namespace {

// In these texts the number is the id that code uses to reach the value, and the quoted text is
// its label. Labels can change freely, but a new number cuts off the code that reads the old one.
constexpr const char* NodeDescription = R"(
string 900 "Name"
)";

// The include refers to the text above by the name that RegisterCoreNodes gives it, so both must
// change together.
constexpr const char* ObjectDescription = R"(
group 110050 "Basic"
    include Tbaselist2d
    choice 901 "Visible in Editor" "On" "Off" "Default"
    choice 902 "Visible in Renderer" "On" "Off" "Default"
    bool 1000999 "Enabled"
group 5155 "Coordinates"
    vector 903 "Position"
    vector 904 "Rotation"
    vector 905 "Scale"
)";

// Id 1000 is SPLINEOBJECT_TYPE, and the entries stand in the order of SPLINETYPE, from 0 to 4. A
// new type has to be added in both places.
constexpr const char* SplineDescription = R"(
choice 1000 "Type" "Linear" "Cubic" "Akima" "B-Spline" "Bezier" default=0
)";

// The lower limit of 1 keeps the frame rate from being zero or negative.
constexpr const char* DocumentDescription = R"(
int 2001 "FPS" 1..1000 default=30
time 2002 "Time" default=0
time 2003 "Minimum Time" default=0
time 2004 "Maximum Time" default=3
bool 2600 "Linear Workflow" default=false
color 2112 "Default Object Color" default=0.8,0.8,0.8
)";

// A range such as 1.. has a lower limit only, so the frame step is at least 1 but otherwise free.
constexpr const char* RenderDataDescription = R"(
int 5300 "Renderer" default=0
real 5008 "Width" 1..16384 step=1 default=1280
real 5009 "Height" 1..16384 step=1 default=720
time 5017 "From" default=0
time 5018 "To" default=0
int 5081 "Frame Step" 1.. default=1
)";

constexpr const char* SphereDescription = R"(
length 1110 "Radius" 0..1000000 step=1 default=100
int 1111 "Segments" 4..1000 default=48
)";

// The field of view stays below 180 degrees, where a perspective image would become infinitely
// wide. The target distance is kept above zero.
constexpr const char* CameraDescription = R"(
choice 1001 "Projection" "Perspective" "Parallel" default=0
angle 1008 "Field of View" 1..170 default=36
length 1010 "Target Distance" 0.001.. default=700
)";

constexpr const char* PhongDescription = R"(
bool 1001 "Angle Limit" default=false
angle 1002 "Phong Angle" 0..180 default=80
)";

constexpr const char* UvwDescription = R"(
bool 1000 "Lock UVW" default=false
)";

// An entry can carry its own value: UVW Mapping is 6 although it is fifth in the list, and the
// default names that value, not the position.
constexpr const char* TextureDescription = R"(
link 1010 "Material" accept=5702
string 1006 "Selection"
choice 1004 "Projection" "Spherical" "Cylindrical" "Flat" "Cubic" 6="UVW Mapping" default=6
)";

// The local ids do not follow the order of the rows: scale is 2213 and rotation 2211, so they
// cannot be counted up from 2210.
constexpr const char* ConstraintDescription = R"(
bool 1002 "Follow" default=false
link 30001 "Target" accept=5155
bool 30004 "Position" default=true
bool 30005 "Scale" default=false
bool 30006 "Rotation" default=true
bool 2210 "Local Position" default=false
bool 2213 "Local Scale" default=false
bool 2211 "Local Rotation" default=false
)";

constexpr const char* ColorShaderDescription = R"(
color 1000 "Color" default=1,1,1
percent 1001 "Brightness" 0.. default=100
)";

constexpr const char* GradientShaderDescription = R"(
gradient 1007 "Gradient"
choice 1001 "Type" 2000="U" "V" 2004="Circular" default=2000
)";

// A link can accept several types, separated by commas.
constexpr const char* VertexMapShaderDescription = R"(
link 1001 "Vertex Map" accept=5682,431000045
bool 1002 "Invert" default=false
)";

// Brightness has no upper limit and may exceed 100 percent, while the mix strength ends there.
constexpr const char* MaterialDescription = R"(
color 2100 "Color" default=0.8,0.8,0.8
percent 2101 "Brightness" 0.. default=100
shader 8000 "Texture"
choice 2103 "Mix Mode" "Normal" "Add" "Subtract" "Multiply" default=0
percent 2102 "Mix Strength" 0..100 default=100
shader 8002 "Luminance Texture"
)";

// By default a hair thins from 1 at the root to 0.1 at the tip.
constexpr const char* HairMaterialDescription = R"(
shader 3000 "Color Texture"
bool 1501 "Thickness" default=true
length 3009 "Root Thickness" 0.. default=1
length 3010 "Tip Thickness" 0.. default=0.1
ramp 3011 "Thickness Curve"
shader 3013 "Thickness Texture"
)";

constexpr const char* HairTagDescription = R"(
link 1000 "Material" accept=1017730
)";

/// `Data` is the class behind each node, if it has one.
template <class Node, class Data = void>
void RegisterNode(PLUGINTYPE type, int id, const String& name, int info = 0, const char* description = nullptr) {
    // Id 1017305 would give the name Host1017305. Since ids differ, texts of different types
    // cannot replace each other; a type without a text passes an empty name.
    const String descriptionName = description ? "Host" + String::IntToString(id) : String();
    if (description) AddDescriptionText(descriptionName, description);
    DataAllocator allocator;
    // The test must happen at compile time, because make_unique<void> would not compile for nodes
    // that have no class behind them.
    if constexpr (!std::is_void_v<Data>) allocator = [] { return std::make_unique<Data>(); };
    // The node class chosen here has to be the one that callers cast to, as LineObject::Alloc does
    // with Oline.
    RegisterPlugin({.id = id,
                    .type = type,
                    .name = name,
                    .info = info,
                    .description = descriptionName,
                    .allocator = allocator,
                    .makeNode = [] { return std::make_unique<Node>(); }});
}

void RegisterCoreNodes() {
    // These two texts belong to no single id, so they are added under fixed names instead of
    // through RegisterNode.
    AddDescriptionText("Tbaselist2d", NodeDescription);
    AddDescriptionText("Obase", ObjectDescription);
    RegisterNode<BaseDocument>(PLUGINTYPE::NODE, Tbasedocument, "Document", 0, DocumentDescription);
    RegisterNode<RenderData>(PLUGINTYPE::NODE, Rbase, "Render Settings", 0, RenderDataDescription);
    RegisterNode<BaseObject>(PLUGINTYPE::OBJECT, Onull, "Null");
    RegisterNode<PolygonObject>(PLUGINTYPE::OBJECT, Opolygon, "Polygon");
    RegisterNode<SplineObject>(PLUGINTYPE::OBJECT, Ospline, "Spline", OBJECT_ISSPLINE, SplineDescription);
    // Hidden, yet it must be registered, because LineObject::Alloc creates its nodes by this id.
    RegisterNode<LineObject>(PLUGINTYPE::OBJECT, Oline, "Line", PLUGINFLAG_HIDE);
    RegisterNode<GuidesObject>(PLUGINTYPE::OBJECT, Ohair, "Host Hair");
}

void RegisterTags() {
    constexpr PLUGINTYPE Tag = PLUGINTYPE::TAG;
    // Tags registered with this may occur several times on one object; the phong and protection
    // tags leave the flag out.
    constexpr int Many = TAG_VISIBLE | TAG_MULTIPLE;
    RegisterNode<BaseTag>(Tag, Tphong, "Phong", TAG_VISIBLE, PhongDescription);
    RegisterNode<BaseTag>(Tag, Tprotection, "Protection", TAG_VISIBLE);
    RegisterNode<UVWTag>(Tag, Tuvw, "UVW", Many, UvwDescription);
    RegisterNode<SelectionTag>(Tag, Tpolygonselection, "Polygon Selection", Many);
    RegisterNode<VertexMapTag>(Tag, Tvertexmap, "Vertex Map", Many);
    RegisterNode<VertexColorTag>(Tag, Tvertexcolor, "Vertex Color", Many);
    RegisterNode<TextureTag>(Tag, Ttexture, "Texture", Many, TextureDescription);
    // The one tag here with a class behind it: the node is a plain BaseTag, and ConstraintTag
    // supplies the behaviour.
    RegisterNode<BaseTag, ConstraintTag>(Tag, Tconstraint, "Constraint", Many | TAG_EXPRESSION, ConstraintDescription);
    RegisterNode<BaseTag>(Tag, Thairmaterial, "Hair Material", Many, HairTagDescription);
}

// The shaders share BaseShader as their node and differ in the class behind it. Materials and the
// video post have no such class; only Material brings a node class of its own.
void RegisterShading() {
    constexpr PLUGINTYPE Shader = PLUGINTYPE::SHADER;
    RegisterNode<BaseShader, ColorShader>(Shader, Xcolor, "Color", 0, ColorShaderDescription);
    RegisterNode<BaseShader, GradientShader>(Shader, Xgradient, "Gradient", 0, GradientShaderDescription);
    RegisterNode<BaseShader, VertexMapShader>(Shader, Xvertexmap, "Vertex Map", 0, VertexMapShaderDescription);
    RegisterNode<Material>(PLUGINTYPE::MATERIAL, Mmaterial, "Material", 0, MaterialDescription);
    RegisterNode<BaseMaterial>(PLUGINTYPE::MATERIAL, Mhair, "Hair Material", 0, HairMaterialDescription);
    RegisterNode<BaseVideoPost>(PLUGINTYPE::VIDEOPOST, VPhair, "Hair Render");
}

/// The class of a custom GUI that only dialogs use.
template <class Gui, int Id>
class GadgetClass : public CustomGuiData {
public:
    int GetId() const override { return Id; }
    const char* GetResourceSym() const override { return ""; }
    // An empty list ties the element to no parameter type.
    std::vector<int> GetResourceDataType() const override { return {}; }

    std::unique_ptr<iCustomGui> Alloc([[maybe_unused]] const BaseContainer& settings) override {
        // One template thus serves elements with and without settings. An element that has both
        // constructors is made by the default one and never sees the settings.
        if constexpr (std::is_default_constructible_v<Gui>)
            return std::make_unique<Gui>();
        else
            return std::make_unique<Gui>(settings);
    }
};

void RegisterServices() {
    // The sphere is a plain BaseObject whose shape comes from SphereObject, hence the generator
    // flag, while the camera is a node class of its own.
    RegisterNode<BaseObject, SphereObject>(PLUGINTYPE::OBJECT, Osphere, "Sphere", OBJECT_GENERATOR, SphereDescription);
    RegisterNode<CameraObject>(PLUGINTYPE::OBJECT, Ocamera, "Camera", PLUGINFLAG_HIDE, CameraDescription);
    // The loader and the script need nothing from their nodes beyond BaseList2D; their work is
    // done in the classes behind them.
    RegisterNode<BaseList2D, ObjLoader>(PLUGINTYPE::SCENELOADER, FORMAT_OBJIMPORT, "Wavefront OBJ");
    RegisterNode<BaseList2D, ScriptNode>(PLUGINTYPE::NODE, ID_SCRIPT, "Script");
    // Unlike nodes, these are registered as finished instances that the registry takes over. One
    // instance makes every element of its kind through Alloc.
    RegisterCustomGuiPlugin("Bitmap Button", 0,
                            std::make_unique<GadgetClass<BitmapButtonCustomGui, CUSTOMGUI_BITMAPBUTTON>>());
    RegisterCustomGuiPlugin("Progress Bar", 0,
                            std::make_unique<GadgetClass<ProgressBarCustomGui, CUSTOMGUI_PROGRESSBAR>>());
}

}  // namespace

// This runs again after a reset, so the four functions must keep no state that lets them work only
// once.
void RegisterBuiltIns() {
    RegisterCoreNodes();
    RegisterTags();
    RegisterShading();
    RegisterServices();
}

}  // namespace Host
