/*
 * Builds a small stack for tests and logs what the host calls on it. A Sheet generates a triangle
 * whose point 1 carries a length, the reach, in x; the Steps below it scale and shift that x, and
 * GetReach reads the outcome from the caches. Calls are noted in one list for the whole file,
 * which the constructor empties and TakeCalls hands over. The constructor registers the types
 * before it adds objects of them.
 */
#include "SampleStack.h"

#include <utility>

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Plugins/TagData.h"
#include "Platform/Host/Values/HyperFile.h"

namespace Quorvel::Testing {

namespace {

// The default of 1 for Size matters: tests count on setting 1.0 being no change and on a reach of
// 5 after both Steps.
constexpr const char* SheetDescription = R"(
length 2001 "Size" 0..100 default=1
link 2002 "Source" accept=5155 refuse=2000002
bool 2003 "As Line" default=false
shader 2004 "Map"
list 2005 "Others" accept=5155
choice 2007 "Quality" "Draft" "Final" default=0
string 2008 "Note" readonly
button 3000 "Button"
)";

// Execute tells its two calls apart by this value, so it has to differ from
// EXECUTIONPRIORITY_EXPRESSION.
constexpr int LatePriority = 9000;

std::vector<std::string> calls;

}  // namespace

// The shader is inserted first because the link in Map has to point at the node's own copy of it.
bool Sheet::Init(GeListNode* node) {
    node->SetParameter(Map, BaseLink(node->InsertShader(BaseShader::Alloc(Xcolor))));
    return node->SetParameter(DescID::UserData(Ramp), GeData::Default(CUSTOMDATATYPE_SPLINE));
}

// A negative serial makes the write fail. The text behind the serial is left unread by Read, so a
// loader has to skip to the end of this data itself.
bool Sheet::Write(GeListNode*, HyperFile* file) {
    return serial >= 0 && file->WriteInt32(serial) && file->WriteString("never read");
}

bool Sheet::Read(GeListNode*, HyperFile* file, int level) {
    return level == DiskLevel && file->ReadInt32(serial);
}

bool Sheet::CopyTo(NodeData* destination, GeListNode*, GeListNode*, COPYFLAGS flags, AliasTrans*) {
    // Flags of NONE succeed without copying the serial, which lets a test tell a plain CopyTo from
    // a clone.
    if (flags != COPYFLAGS::NONE) static_cast<Sheet*>(destination)->serial = serial;
    return true;
}

bool Sheet::Message(GeListNode*, int type, void* data) {
    if (type == MSG_MULTI_RENDERNOTIFICATION) isRendering = static_cast<RenderNotificationData*>(data)->start;
    const bool isSet = type == MSG_DESCRIPTION_POSTSETPARAMETER;
    // The data is read as a set parameter for that one message type; other types bring other data
    // and are recorded with 0.
    messages.emplace_back(type, isSet ? static_cast<DescriptionPostSetValue*>(data)->descid->GetLast().id : 0);
    return true;
}

// The button is enabled while "As Line" is off; other parameters stay enabled.
bool Sheet::GetDEnabling(GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE, const BaseContainer*) {
    return id[0].id != Button || !node->GetParameter(AsLine).GetBool();
}

// The late entry is added first, so the log shows whether the host sorts by priority or keeps the
// order of adding.
bool Sheet::AddToExecution(BaseObject* op, PriorityList* list) {
    list->Add(op, LatePriority, EXECUTIONFLAGS::EXPRESSION);
    list->Add(op, EXECUTIONPRIORITY_EXPRESSION, EXECUTIONFLAGS::EXPRESSION);
    return true;
}

EXECUTIONRESULT Sheet::Execute(BaseObject*, BaseDocument*, BaseThread*, int priority, EXECUTIONFLAGS) {
    calls.push_back(priority == LatePriority ? "late" : "execute");
    return EXECUTIONRESULT::OK;
}

// Makes the triangle, or reports it unchanged. The reach is the size, ten times that while
// rendering, plus the source's points: size 1 with a source of 4 points gives 5, or 14 while
// rendering.
VirtualObjects Sheet::GetVirtualObjects(BaseObject* op, HierarchyHelp* help) {
    auto* source = static_cast<BaseObject*>(op->GetParameter(Source).GetLink(help->GetDocument()));
    op->NewDependenceList();
    op->AddDependence(source, DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE | DIRTYFLAGS::CHILDREN);
    // A source that generates its form keeps the points in its cache; another source is used
    // itself. Without a source, the points count as 0.
    const BaseObject* form = source && source->GetCache() ? source->GetCache() : source;
    const auto* points = form ? form->As<PointObject>() : nullptr;
    const double reach =
        op->GetParameter(Size).GetFloat() * (isRendering ? 10 : 1) + (points ? points->GetPointCount() : 0);

    const bool isDirty = op->CheckCache(help) || op->IsDirty(DIRTYFLAGS::CACHE) || !op->CompareDependenceList();
    // The exchange stands on the left so that it runs in either case: behind the dirty check it
    // could be skipped, and GetContour would use an old reach.
    if (std::exchange(reach_, reach) == reach && !isDirty) return VirtualObjects::Unchanged();
    calls.push_back("generate");
    // As a line there is no polygon result; GetContour gives the form with the same reach.
    if (op->GetParameter(AsLine).GetBool()) return nullptr;
    auto triangle = PolygonObject::Alloc(3, 1);
    triangle->GetPointW()[1] = {reach, 0, 0};
    triangle->GetPointW()[2] = {0, 2, 0};
    triangle->GetPolygonW()[0] = {0, 2, 1};
    return triangle;
}

std::unique_ptr<SplineObject> Sheet::GetContour(BaseObject*, BaseDocument*, double, BaseThread*) {
    calls.push_back("contour");
    auto line = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    line->GetPointW()[1] = {reach_, 0, 0};
    return line;
}

void Step::CheckDirty(BaseObject* op, BaseDocument*) {
    // Until it has been computed once, a Step marks itself dirty at each check, and logs it;
    // ModifyObject ends that.
    if (isComputed_) return;
    calls.push_back("check " + op->GetName().Utf8());
    op->SetDirty(DIRTYFLAGS::DATA);
}

bool Step::ModifyObject(BaseObject* mod, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, double, int,
                        BaseThread*) {
    calls.push_back(mod->GetName().Utf8());
    // A reach of 1 becomes 2 under "Double" (factor 2, offset 0) and then 5 under "Shift" (factor
    // 1, offset 3).
    for (Vector& point : op->As<PointObject>()->GetPointW())
        point.x = point.x * mod->GetParameter(Factor).GetFloat() + mod->GetParameter(Offset).GetFloat();
    // Makes the tag if the object lacks it, so repeated runs do not pile up tags.
    if (!op->GetCacheParent()->GetTag(SampleStack::RelayTag)) op->GetCacheParent()->MakeTag(SampleStack::RelayTag);
    // This set and the mark on the parent below happen in the middle of an evaluation, so a host
    // that took them for edits would compute the stack again.
    mod->SetParameter(RunCount, mod->GetParameter(RunCount).GetInt32() + 1);
    mod->GetUp()->SetDirty(DIRTYFLAGS::DATA);
    isComputed_ = true;
    return true;
}

SampleStack::SampleStack() {
    calls.clear();
    // The text is added before the plug-in that names it is registered.
    Host::AddDescriptionText("OSheet", SheetDescription);
    RegisterObjectPlugin(Sheet::Id, "Sheet", OBJECT_GENERATOR | OBJECT_ISSPLINE | OBJECT_CALL_ADDEXECUTION,
                         std::make_unique<Sheet>, "OSheet", nullptr, Sheet::DiskLevel);
    RegisterObjectPlugin(Step::Id, "Step", OBJECT_MODIFIER, std::make_unique<Step>, "");
    RegisterTagPlugin(RelayTag, "Relay", 0, std::make_unique<TagData>, "");
    sheet = &AddObject(Sheet::Id);
    // The order of the two matters: doubling and then shifting 1 gives 5, the other way round 8.
    doubler = &AddStep(*sheet, "Double", 2, 0);
    shifter = &AddStep(*sheet, "Shift", 1, 3);
}

BaseObject& SampleStack::AddStep(BaseObject& parent, const char* name, double factor, double offset) {
    BaseObject& step = AddObject(Step::Id, &parent);
    step.SetName(name);
    step.SetParameter(Step::Factor, factor);
    step.SetParameter(Step::Offset, offset);
    return step;
}

double SampleStack::GetReach(const BaseObject& generator) {
    const BaseObject* result = generator.GetCache();
    // Modifiers leave their result in the deform cache of the generated object; without one, the
    // generated points are read as they are.
    if (result && result->GetDeformCache()) result = result->GetDeformCache();
    // With nothing generated the result is NaN, which equals no number, so a comparison with an
    // expected reach fails.
    return result ? result->As<PointObject>()->GetPointR()[1].x : std::nan("");
}

std::vector<std::string> SampleStack::TakeCalls() {
    // Leaves the list empty, so the next call returns just what happened in between.
    return std::exchange(calls, {});
}

}  // namespace Quorvel::Testing
