#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"

#include <algorithm>
#include <span>

#include "NativeTools/Format.h"
#include "Platform/Host/Application/Events.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Diagnostics/ValueTexts.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

struct NamedValue {
    int value;
    const char* name;
};

using NameTable = std::span<const NamedValue>;

constexpr NamedValue DataTypes[] = {
    {0, "DA_NIL"},
    {14, "DA_VOID"},
    {15, "DA_LONG"},
    {19, "DA_REAL"},
    {22, "DA_TIME"},
    {23, "DA_VECTOR"},
    {25, "DA_MATRIX"},
    {26, "DA_LLONG"},
    {128, "DA_BYTEARRAY"},
    {130, "DA_STRING"},
    {131, "DA_FILENAME"},
    {132, "DA_CONTAINER"},
    {133, "DA_ALIASLINK"},
    {256, "DA_MARKER"},
    {257, "DA_MISSINGPLUG"},
    {258, "DA_UUID"},
    {1000000, "DA_CUSTOMDATATYPE"},
    {1000481, "CUSTOMDATATYPE_GRADIENT"},
    {1000486, "CUSTOMDATATYPE_DESCID"},
    {1001053, "CUSTOMDATATYPE_BITMAPBUTTON"},
    {1009060, "CUSTOMDATATYPE_SPLINE"},
    {1009290, "CUSTOMDATATYPE_INEXCLUDE_LIST"},
    {1011153, "CUSTOMDATATYPE_MATPREVIEW"},
    {200000275, "CUSTOMDATATYPE_UNITSCALE"},
};

constexpr NamedValue NodeMessages[] = {
    {1, "MSG_POINTS_CHANGED"},
    {2, "MSG_POLYGONS_CHANGED"},
    {5, "MSG_UPDATE"},
    {6, "MSG_SMALLUPDATE"},
    {7, "MSG_CHANGE"},
    {9, "MSG_BASECONTAINER"},
    {10, "MSG_SEGMENTS_CHANGED"},
    {13, "MSG_MULTI_DOCUMENTIMPORTED"},
    {14, "MSG_FILTER"},
    {15, "MSG_TRANSFERGOALS"},
    {16, "MSG_DESCRIPTION_INITUNDO"},
    {17, "MSG_DESCRIPTION_CHECKUPDATE"},
    {18, "MSG_DESCRIPTION_COMMAND"},
    {19, "MSG_DESCRIPTION_POSTSETPARAMETER"},
    {20, "MSG_DESCRIPTION_VALIDATE"},
    {21, "MSG_EDIT"},
    {22, "MSG_MENUPREPARE"},
    {23, "MSG_RETRIEVEPRIVATEDATA"},
    {24, "MSG_DESCRIPTION_REMOVE_ENTRY"},
    {25, "MSG_DESCRIPTION_EDIT_ENTRY"},
    {26, "MSG_DESCRIPTION_CHECKDRAGANDDROP"},
    {27, "MSG_DESCRIPTION_GETBITMAP"},
    {30, "MSG_DESCRIPTION_GETOBJECTS"},
    {31, "MSG_DESCRIPTION_USERINTERACTION_END"},
    {32, "MSG_MOVE_FINISHED"},
    {33, "MSG_EDITABLE_END"},
    {1001069, "MSG_MATERIALDRAGANDDROP"},
    {1001071, "MSG_MULTI_RENDERNOTIFICATION"},
    {1001073, "MSG_DRAGANDDROP"},
    {1001078, "MSG_PYTHON_RESET"},
    {1001090, "MSG_GETCUSTOMICON"},
    {1015632, "MSG_TRANSLATE_POINTS"},
    {1015633, "MSG_TRANSLATE_POLYGONS"},
    {1015634, "MSG_TRANSLATE_NGONS"},
    {1015822, "MSG_PRETRANSLATE_POINTS"},
    {1015823, "MSG_PRETRANSLATE_POLYGONS"},
    {1015824, "MSG_PRETRANSLATE_NGONS"},
    {1015831, "MSG_TRANSLATE_SEGMENTS"},
    {1015832, "MSG_PRETRANSLATE_SEGMENTS"},
    {1016685, "MSG_SOFTTAG_UPDATE"},
    {1018756, "MSG_DRAGANDDROP"},
    {1021543, "MSG_MOVE_START"},
    {1022176, "MSG_GETSELECTION"},
    {1023019, "MSG_REDIRECT"},
    {1024114, "MSG_INITIALCHANNEL"},
    {1024639, "MSG_NOTIFY_EVENT"},
    {1025528, "MSG_TOOL_TRANSFORM"},
    {1025664, "MSG_GETACTIVEREDIRECT"},
    {1027944, "MSG_TAG_MODIFY"},
    {1028476, "MSG_GETREALCAMERADATA"},
    {1028478, "MSG_ADAPTVIEW_START"},
    {1028479, "MSG_ADAPTVIEW_END"},
    {1028521, "MSG_CURRENTSTATE_END"},
    {1030412, "MSG_ALLOWXPRESSODROP"},
    {1036447, "MSG_GETREALTAGDATA"},
    {1036464, "MSG_DESCRIPTION_INEX_DELETED"},
    {1036465, "MSG_DESCRIPTION_INEX_ADDED"},
    {1037151, "MSG_DESCRIPTION_INEX_SELCHANGED"},
    {200000091, "MSG_DOCUMENT_MODE_CHANGED"},
    {200000096, "MSG_TOOL_RESTART"},
    {200000125, "MSG_DEFORMMODECHANGED"},
    {200000160, "MSG_CALCMEMUSAGE"},
    {200000169, "MSG_DESCRIPTION_GETINLINEOBJECT"},
    {200000285, "MSG_TOOL_ASK"},
    {200000288, "MSG_DESCRIPTION_IMPEXPORT_INIT"},
    {300001037, "MSG_ANIMATE"},
    {300001046, "MSG_DESCRIPTION_POPUP"},
    {300001052, "MSG_GET_INHERITANCECONTAINER"},
    {300001069, "MSG_SCALEDOCUMENT"},
    {300001071, "MSG_STRINGUNDO"},
    {431000094, "MSG_DESCRIPTION_ALLOWOVERRIDE"},
    {431000124, "MSG_MATERIAL_OVERRIDE"},
    {431000140, "MSG_DESCRIPTION_TAKECHANGED"},
    {431000149, "MSG_XREFINIT"},
    {431000173, "MSG_SYMMETRY_FLIP"},
    {431000175, "MSG_DESCRIPTION_CUSTOMGUI_NOTIFICATION"},
    {440000109, "MSG_TRANSFORM_OBJECT"},
    {440000137, "MSG_TOOL_RESIZE"},
    {440000184, "MSG_INVOKE_SCRIPT_FUNCTION"},
    {440000218, "MSG_TOOL_SWITCHACTION"},
    {440000249, "MSG_DESCRIPTION_USERINTERACTION_START"},
    {440000286, "MSG_DISABLE_SYMMETRY_OBJECTS"},
    {440000287, "MSG_ENABLE_SYMMETRY_OBJECTS"},
    {465001611, "MSG_DESCRIPTION_SWAP"},
    {475000000, "MSG_UPDATE_NGONS"},
};

constexpr NamedValue CoreMessages[] = {
    {-465001000, "EVMSG_TLOM_MERGE"},
    {-200000078, "EVMSG_SHOWIN_MT"},
    {-200000077, "EVMSG_SHOWIN_LM"},
    {-200000076, "EVMSG_SHOWIN_FC"},
    {-200000075, "EVMSG_SHOWIN_TL"},
    {-200000074, "EVMSG_SHOWIN_SB"},
    {-826267, "EVMSG_TOOLCHANGED"},
    {-1012, "EVMSG_VIEWWINDOW_3DPAINTUPD"},
    {-1011, "EVMSG_VIEWWINDOW_OUTPUT"},
    {-1010, "EVMSG_FCURVECHANGE"},
    {-1009, "EVMSG_MATERIALSELECTION"},
    {-1008, "EVMSG_MATERIALPREVIEW"},
    {-1003, "EVMSG_RAYTRACER_FINISHED"},
    {-1002, "EVMSG_BROWSERCHANGE"},
    {-1001, "EVMSG_TIMELINESELECTION"},
    {0, "MOVE_START"},
    {1, "MOVE_CONTINUE"},
    {2, "MOVE_END"},
    {604, "EVMSG_CHANGE"},
    {1026569, "EVMSG_CHANGEDSCRIPTMODE"},
    {200000009, "EVMSG_AUTKEYMODECHANGED"},
    {200000010, "EVMSG_UPDATESCHEME"},
    {200000073, "EVMSG_UPDATEHIGHLIGHT"},
    {200000099, "EVMSG_UPDATEBASEDRAW"},
    {400008000, "EVMSG_GRAPHVIEWCHANGED"},
    {431000159, "EVMSG_TAKECHANGED"},
    {1633908343, "EVMSG_ACTIVEVIEWCHANGED"},
    {1685218156, "EVMSG_DOCUMENTRECALCULATED"},
    {1701080438, "EVMSG_ASYNCEDITORMOVE"},
    {1952671847, "EVMSG_TIMECHANGED"},
};

constexpr NamedValue NotifyEvents[] = {
    {-1, "NOTIFY_EVENT_NONE"},        {10, "NOTIFY_EVENT_ALL"},           {11, "NOTIFY_EVENT_ANY"},
    {100, "NOTIFY_EVENT_PRE_DEFORM"}, {101, "NOTIFY_EVENT_POST_DEFORM"},  {102, "NOTIFY_EVENT_UNDO"},
    {103, "NOTIFY_EVENT_MESSAGE"},    {104, "NOTIFY_EVENT_FREE"},         {107, "NOTIFY_EVENT_COPY"},
    {108, "NOTIFY_EVENT_CACHE"},      {109, "NOTIFY_EVENT_REMOVE"},       {110, "NOTIFY_EVENT_CLONE"},
    {111, "NOTIFY_EVENT_INSERT"},     {112, "NOTIFY_EVENT_SELECTIONBIT"}, {113, "NOTIFY_EVENT_HIGHLIGHTBIT"},
    {200, "NOTIFY_EVENT_SETNAME"},
};

constexpr NamedValue Projections[] = {
    {0, "PERSPECTIVE"}, {1, "PARALLEL"},   {2, "LEFT"},       {3, "RIGHT"},     {4, "FRONT"},
    {5, "BACK"},        {6, "TOP"},        {7, "BOTTOM"},     {8, "MILITARY"},  {9, "FROG"},
    {10, "BIRD"},       {11, "GENTLEMAN"}, {12, "ISOMETRIC"}, {13, "DIMETRIC"},
};

constexpr NamedValue RenderResults[] = {
    {0, "INITRENDERRESULT_OK"},
    {-100, "INITRENDERRESULT_OUTOFMEMORY"},
    {-101, "INITRENDERRESULT_ASSETMISSING"},
    {-102, "INITRENDERRESULT_UNKNOWNERROR"},
    {-103, "INITRENDERRESULT_USERBREAK"},
};

// Flags are named in the order of their table, which is not always that of their bits.

constexpr NamedValue ExecutionFlags[] = {
    {0x2, "EXECUTIONFLAGS_ANIMATION"},     {0x4, "EXECUTIONFLAGS_EXPRESSION"},
    {0x8, "EXECUTIONFLAGS_CACHEBUILDING"}, {0x10, "EXECUTIONFLAGS_CAMERAONLY"},
    {0x20, "EXECUTIONFLAGS_INDRAG"},       {0x40, "EXECUTIONFLAGS_INMOVE"},
    {0x80, "EXECUTIONFLAGS_RENDER"},       {0x100, "EXECUTIONFLAGS_ALLOW_PRIORITYSHIFT"},
};

constexpr NamedValue CopyFlags[] = {
    {0x4, "COPYFLAGS_NO_HIERARCHY"},
    {0x8, "COPYFLAGS_NO_ANIMATION"},
    {0x10, "COPYFLAGS_NO_BITS"},
    {0x20, "COPYFLAGS_NO_MATERIALPREVIEW"},
    {0x80, "COPYFLAGS_NO_BRANCHES"},
    {0x400, "COPYFLAGS_DOCUMENT"},
    {0x800, "COPYFLAGS_NO_NGONS"},
    {0x2000, "COPYFLAGS_CACHE_BUILD"},
    {0x4000, "COPYFLAGS_RECURSIONCHECK"},
    {0x1, "COPYFLAGS_PRIVATE_IDENTMARKER"},
    {0x100, "COPYFLAGS_PRIVATE_NO_INTERNALS"},
    {0x200, "COPYFLAGS_PRIVATE_NO_PLUGINLAYER"},
    {0x1000, "COPYFLAGS_PRIVATE_UNDO"},
    {0x8000, "COPYFLAGS_PRIVATE_CONTAINER_COPY_DIRTY"},
    {0x10000, "COPYFLAGS_PRIVATE_CONTAINER_COPY_IDENTICAL"},
    {0x20000, "COPYFLAGS_PRIVATE_NO_TAGS"},
    {0x40000, "COPYFLAGS_PRIVATE_DELETE"},
    {0x100000, "COPYFLAGS_PRIVATE_NO_ASSETS"},
    {0x200000, "COPYFLAGS_PRIVATE_NO_RESULTASSETS"},
    {0x400000, "COPYFLAGS_PRIVATE_NO_LOGS"},
    {0x20000000, "COPYFLAGS_PRIVATE_BODYPAINT_NODATA"},
    {0x40000000, "COPYFLAGS_PRIVATE_BODYPAINT_CONVERTLAYER"},
};

constexpr NamedValue DrawFlags[] = {
    {0x2, "DRAWFLAGS_NO_THREAD"},
    {0x4, "DRAWFLAGS_NO_REDUCTION"},
    {0x100, "DRAWFLAGS_NO_ANIMATION"},
    {0x400, "DRAWFLAGS_ONLY_ACTIVE_VIEW"},
    {0x1000, "DRAWFLAGS_NO_EXPRESSIONS"},
    {0x2000, "DRAWFLAGS_INDRAG"},
    {0x4000, "DRAWFLAGS_NO_HIGHLIGHT_PLANE"},
    {0x8000, "DRAWFLAGS_FORCEFULLREDRAW"},
    {0x10000, "DRAWFLAGS_ONLY_CAMERAEXPRESSION"},
    {0x20000, "DRAWFLAGS_INMOVE"},
    {0x400000, "DRAWFLAGS_ONLY_BASEDRAW"},
    {0x40000, "DRAWFLAGS_ONLY_HIGHLIGHT"},
    {0x80000, "DRAWFLAGS_STATICBREAK"},
    {0x8, "DRAWFLAGS_PRIVATE_NO_WAIT_GL_FINISHED"},
    {0x10, "DRAWFLAGS_PRIVATE_ONLYBACKGROUND"},
    {0x200, "DRAWFLAGS_PRIVATE_NOBLIT"},
    {0x800, "DRAWFLAGS_PRIVATE_OPENGLHACK"},
    {0x200000, "DRAWFLAGS_PRIVATE_ONLY_PREPARE"},
    {0x1000000, "DRAWFLAGS_PRIVATE_NO_3DCLIPPING"},
    {0x2000000, "DRAWFLAGS_DONT_OVERWRITE_RENDERING"},
};

constexpr NamedValue ShaderInfoFlags[] = {
    {0x4, "TRANSFORM"},     {0x10, "BUMP_SUPPORT"},       {0x20, "ALPHA_SUPPORT"},   {0x40, "REFLECTIONS"},
    {0x80, "DUDVREQUIRED"}, {0x100, "DYNAMICSUBSHADERS"}, {0x200, "TRANSPARENCIES"},
};

constexpr std::string_view FrequentNodeMessages[] = {"MSG_GETCUSTOMICON", "MSG_GETREALCAMERADATA", "MSG_GETREALTAGDATA",
                                                     "MSG_DESCRIPTION_GETINLINEOBJECT",
                                                     "MSG_DESCRIPTION_ALLOWOVERRIDE"};

std::string FindName(NameTable table, int value, const std::string& fallback = "??????") {
    const auto found = std::ranges::find(table, value, &NamedValue::value);
    return found != table.end() ? found->name : fallback;
}

std::string ValueAndName(NameTable table, int value) {
    return Format("{} : {}", value, FindName(table, value));
}

std::string ValueAndFlagNames(NameTable table, int value, const char* zeroName) {
    std::vector<std::string> names;
    if (value == 0) names.emplace_back(zeroName);
    for (const NamedValue& flag : table)
        if (value & flag.value) names.emplace_back(flag.name);
    return Format("{} : {}", value, ToString(names));
}

}  // namespace

std::string C4DDATypeToString(int type) {
    return FindName(DataTypes, type, Format("(Unknown:{})", type));
}

std::string C4DRenderResultToString(INITRENDERRESULT result) {
    return FindName(RenderResults, ToBits(result), Format("({})", ToBits(result)));
}

std::string C4DMessageToString(int id) {
    return ValueAndName(NodeMessages, id);
}

std::string C4DCoreMessageToString(int id, const BaseContainer& message) {
    return Format("{} ({}) ({})", ValueAndName(CoreMessages, id), std::uint64_t(message.GetInt64(BFM_CORE_PAR1)),
                  std::uint64_t(message.GetInt64(BFM_CORE_PAR2)));
}

std::string C4DNotifyEventToString(NOTIFY_EVENT event) {
    return ValueAndName(NotifyEvents, ToBits(event));
}

std::string C4DProjectionTypeToString(int projection) {
    return ValueAndName(Projections, projection);
}

std::string C4DExecutionFlagsToString(EXECUTIONFLAGS flags) {
    return ValueAndFlagNames(ExecutionFlags, ToBits(flags), "EXECUTIONFLAGS_0");
}

std::string C4DCopyFlagsToString(COPYFLAGS flags) {
    return ValueAndFlagNames(CopyFlags, ToBits(flags), "COPYFLAGS_0");
}

std::string C4DDrawFlagsToString(DRAWFLAGS flags) {
    return ValueAndFlagNames(DrawFlags, ToBits(flags), "DRAWFLAGS_NONE");
}

std::string C4DShaderInfoToString(SHADERINFO flags) {
    return ValueAndFlagNames(ShaderInfoFlags, ToBits(flags), "NONE");
}

std::string C4DDescIDToString(const DescID& id) {
    std::string text;
    for (int i = 0; i < id.GetDepth(); ++i) text += Format("{}type({})id({})", i > 0 ? "," : "", id[i].dtype, id[i].id);
    return text;
}

void DebugMessageType(const std::string& context, int id, bool verbose) {
    if (!verbose && std::ranges::count(FrequentNodeMessages, FindName(NodeMessages, id)) > 0) return;
    PlPrintfNull("%s %s", context.c_str(), C4DMessageToString(id).c_str());
}

void DebugCoreMessage(const std::string& context, int id, const BaseContainer& message, bool verbose) {
    if (!verbose && id == EVMSG_UPDATEHIGHLIGHT) return;
    PlPrintfNull("%s %s", context.c_str(), C4DCoreMessageToString(id, message).c_str());
}

}  // namespace Quorvel::Plugins::Maxon::C4D
