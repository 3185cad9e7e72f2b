#include "Platform/Host/Plugins/BuiltIns.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {

namespace {

constexpr const char* NodeDescription = R"(
string 900 "Name"
)";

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

constexpr const char* SplineDescription = R"(
choice 1000 "Type" "Linear" "Cubic" "Akima" "B-Spline" "Bezier" default=0
)";

constexpr const char* DocumentDescription = R"(
int 2001 "FPS" 1..1000 default=30
time 2002 "Time" default=0
time 2003 "Minimum Time" default=0
time 2004 "Maximum Time" default=3
color 2112 "Default Object Color" default=0.8,0.8,0.8
)";

constexpr const char* RenderDataDescription = R"(
int 5300 "Renderer" default=0
real 5008 "Width" 1..16384 step=1 default=1280
real 5009 "Height" 1..16384 step=1 default=720
time 5017 "From" default=0
time 5018 "To" default=0
int 5081 "Frame Step" 1.. default=1
)";

template <class Node>
void RegisterNode(PLUGINTYPE type, int id, const String& name, int info = 0, const char* description = nullptr) {
    const String descriptionName = description ? "Host" + String::IntToString(id) : String();
    if (description) AddDescriptionText(descriptionName, description);
    RegisterPlugin({.id = id, .type = type, .name = name, .info = info, .description = descriptionName, .makeNode = [] {
                        return std::make_unique<Node>();
                    }});
}

void RegisterCoreNodes() {
    AddDescriptionText("Tbaselist2d", NodeDescription);
    AddDescriptionText("Obase", ObjectDescription);
    RegisterNode<BaseDocument>(PLUGINTYPE::NODE, Tbasedocument, "Document", 0, DocumentDescription);
    RegisterNode<RenderData>(PLUGINTYPE::NODE, Rbase, "Render Settings", 0, RenderDataDescription);
    RegisterNode<BaseObject>(PLUGINTYPE::OBJECT, Onull, "Null");
    RegisterNode<PolygonObject>(PLUGINTYPE::OBJECT, Opolygon, "Polygon");
    RegisterNode<SplineObject>(PLUGINTYPE::OBJECT, Ospline, "Spline", OBJECT_ISSPLINE, SplineDescription);
    RegisterNode<LineObject>(PLUGINTYPE::OBJECT, Oline, "Line", PLUGINFLAG_HIDE);
}

}  // namespace

void RegisterBuiltIns() {
    RegisterCoreNodes();
}

}  // namespace Host
