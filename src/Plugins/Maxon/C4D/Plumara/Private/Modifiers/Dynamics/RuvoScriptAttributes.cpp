// The dynamics modifier's script parameters, each shown to the artist as a user-data attribute of the node, and the
// drawing of the solver's state.

#include <cmath>
#include <limits>

#include "NativeTools/Log.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/C4DDrawable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoScriptAttributes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoVisualizer.h"
#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Ruvo/Solver.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::PythonParam;
using Quorvel::Plumara::PythonParamType;
using Quorvel::Plumara::RuvoDataGenerator;
using Quorvel::Plumara::RuvoDataGeneratorContainer;

namespace {

// Edit-field ids for DESC_CUSTOMGUI. CycleGui serves both Enum and ChannelSelector, which store an
// integer and show it as a drop-down.
constexpr int CycleGui = 200000180;
constexpr int SplineGui = 1009059;
constexpr int InExcludeGui = CUSTOMDATATYPE_INEXCLUDE_LIST;
// Limits for an Int parameter that declares none: -2^30 and 2^30 - 1. Their difference is
// 2147483647, which still fits a 32-bit int.
constexpr int IntMinimum = -1073741824, IntMaximum = 1073741823;
constexpr float FloatLimit = std::numeric_limits<float>::max();

// The host's objects without a surface that a data generator's list refuses, besides splines.
constexpr int HostCamera = 5103, HostLight = 5102, HostSky = 5105;

// The channels that a script can name: 998 of each kind, those per strand from 1 and those per vertex from 1001.
constexpr int LastPerStrandChannel = 998, FirstPerVertexChannel = 1001, LastPerVertexChannel = 1998;

// Builds a container whose keys are the type ids, each with the value 1. The accept and refuse
// settings below are looked up by key, so the order of the types has no meaning and a repeated one
// changes nothing.
BaseContainer TypeSet(std::initializer_list<int> types) {
    BaseContainer set;
    for (const int type : types) set.SetInt32(type, 1);
    return set;
}

/// The description of the attribute of a parameter, as far as its type makes it.
BaseContainer MakeAttributeSettings(const PythonParam& parameter) {
    // The host's defaults for the data type come first, and the cases below override only what the
    // parameter itself decides. Name and parent group are left to AddDynamicAttribute, which also
    // turns away types that have no attribute before it calls this.
    BaseContainer settings = GetCustomDataTypeDefault(GetAttributeDataType(parameter.type));
    switch (parameter.type) {
        case PythonParamType::Int:
            settings.SetInt32(DESC_DEFAULT, parameter.i);
            // A limitCount of 1 means that only the minimum is given, and 2 that both are. With a
            // count of 1 and a minimum of 0 the range is 0 to 1073741823. The limits are cast to
            // int, so a fraction is cut off.
            settings.SetInt32(DESC_MIN, parameter.limitCount > 0 ? int(parameter.minimum) : IntMinimum);
            settings.SetInt32(DESC_MAX, parameter.limitCount > 1 ? int(parameter.maximum) : IntMaximum);
            break;
        case PythonParamType::Float: {
            // A missing limit becomes the largest float of that sign. The step is computed in
            // double, where the distance between both extremes does not overflow, so a parameter
            // without limits gets a step of 1.
            const float minimum = parameter.limitCount > 0 ? parameter.minimum : -FloatLimit;
            const float maximum = parameter.limitCount > 1 ? parameter.maximum : FloatLimit;
            settings.SetFloat(DESC_DEFAULT, parameter.f);
            settings.SetFloat(DESC_MIN, minimum);
            settings.SetFloat(DESC_MAX, maximum);
            settings.SetFloat(DESC_STEP, GetAttributeStep(minimum, maximum));
            break;
        }
        case PythonParamType::Bool: settings.SetInt32(DESC_DEFAULT, parameter.b ? 1 : 0); break;
        case PythonParamType::String: settings.SetString(DESC_DEFAULT, String(parameter.s)); break;
        case PythonParamType::DataGenerator:
            settings.SetInt32(DESC_CUSTOMGUI, InExcludeGui);
            settings.SetContainer(DESC_ACCEPT, TypeSet({Obase, Tpolygonselection}));
            settings.SetContainer(DESC_REFUSE, TypeSet({Ospline, HostCamera, HostLight, HostSky}));
            break;
        // The drop-down's entries are keyed by their position in enumNames, so the stored integer
        // is that index: with three names the values are 0, 1 and 2.
        case PythonParamType::Enum: {
            settings.SetInt32(DESC_CUSTOMGUI, CycleGui);
            settings.SetInt32(DESC_DEFAULT, parameter.i);
            BaseContainer names;
            for (std::size_t k = 0; k < parameter.enumNames.size(); ++k)
                names.SetString(int(k), String(parameter.enumNames[k]));
            settings.SetContainer(DESC_CYCLE, names);
            break;
        }
        // Only the default is set here. The entries depend on the strands' channels, and
        // UpdateStrandChannelData fills them in.
        case PythonParamType::ChannelSelector:
            settings.SetInt32(DESC_CUSTOMGUI, CycleGui);
            settings.SetInt32(DESC_DEFAULT, ToHostChannel(parameter.i));
            break;
        case PythonParamType::RampCurve: settings.SetInt32(DESC_CUSTOMGUI, SplineGui); break;
        // The parameter holds the time as a float in `f`; SetParameterFromAttribute turns the
        // attribute's fraction back into that form.
        case PythonParamType::Time: settings.SetData(DESC_DEFAULT, BaseTime(double(parameter.f))); break;
        // The flag goes in inverted: `b` true stores 0, and false stores 1.
        case PythonParamType::Group: settings.SetInt32(DESC_DEFAULT, parameter.b ? 0 : 1); break;
        case PythonParamType::Separator:
            settings.SetInt32(DESC_CUSTOMGUI, DTYPE_SEPARATOR);
            settings.SetBool(DESC_SEPARATORLINE, true);
            break;
        default: break;
    }
    return settings;
}

// Null when the node has no attribute of this id, for instance because the user deleted it.
// Callers have to check, as their stored ids can outlive the attribute.
const BaseContainer* FindSettings(const GeListNode* node, const DescID& id) {
    return node->GetDynamicDescription()->Find(id);
}

/// A number of a float attribute, or its default where it is not a number, which the attribute's field never takes
/// but a scene file or a program may have stored: no script has a use for it. Values past the limits are passed on as
/// they are, as a script's own default may lie there.
double GetNumber(const GeData& value, const BaseContainer* settings) {
    // Without settings there is no default to fall back on, and the value is returned even if it
    // is not a number.
    const double number = value.GetFloat();
    return std::isnan(number) && settings ? settings->GetFloat(DESC_DEFAULT) : number;
}

}  // namespace

// Int, Enum and ChannelSelector share one host type, so IsSameParameterType cannot tell them
// apart. A new parameter type needs a case here before AddDynamicAttribute will create anything
// for it.
int GetAttributeDataType(PythonParamType type) {
    switch (type) {
        case PythonParamType::Int:
        case PythonParamType::Enum:
        case PythonParamType::ChannelSelector: return DTYPE_LONG;
        case PythonParamType::Float: return DTYPE_REAL;
        case PythonParamType::Bool: return DTYPE_BOOL;
        case PythonParamType::String: return DTYPE_STRING;
        case PythonParamType::DataGenerator: return CUSTOMDATATYPE_INEXCLUDE_LIST;
        case PythonParamType::RampCurve: return CUSTOMDATATYPE_SPLINE;
        case PythonParamType::Time: return DTYPE_TIME;
        case PythonParamType::Group: return DTYPE_GROUP;
        case PythonParamType::Separator: return DTYPE_SEPARATOR;
        default: return DTYPE_NONE;
    }
}

// The check for DTYPE_NONE keeps a parameter type without an attribute from matching an id that
// carries no data type.
bool IsSameParameterType(PythonParamType type, int dataType) {
    const int expected = GetAttributeDataType(type);
    return expected != DTYPE_NONE && expected == dataType;
}

// For limits 0 and 5 a hundredth is 0.05, whose logarithm of about -1.3 is rounded down to -2,
// which gives a step of 0.01. For 0 and 2000 the power of ten is 10, and the cap makes it 1. The
// order of the limits does not matter, as only their distance counts.
double GetAttributeStep(double minimum, double maximum) {
    const double range = std::abs(minimum - maximum);
    // Equal limits leave nothing to step through; a step of 1 keeps the field usable.
    if (!(range > 0)) return 1;
    return std::min(1.0, std::pow(10.0, std::floor(std::log10(range / 100))));
}

// Channels move up by one: 1 becomes 2, 998 becomes 999 and 1001 becomes 1002. The gap between the
// two kinds, 999 and 1000, gives 0, as do negative numbers and those above 1998.
int ToHostChannel(int scriptChannel) {
    if (scriptChannel == 0) return 0;
    const bool isChannel = (scriptChannel >= 1 && scriptChannel <= LastPerStrandChannel) ||
                           (scriptChannel >= FirstPerVertexChannel && scriptChannel <= LastPerVertexChannel);
    return isChannel ? scriptChannel + 1 : 0;
}

// Undoes ToHostChannel for the values that it yields: 2 becomes 1 and 1002 becomes 1001. Host
// values of 1 and below give 0.
int ToScriptChannel(int hostChannel) {
    return hostChannel >= 2 ? hostChannel - 1 : 0;
}

// The attribute list

void RuvoPhysicsModifier::UpdateInputParamList(bool keepAttributeValues) {
    // Brings the node's attributes in line with the current script's parameters: stale ones go,
    // missing ones are made, and every value is then written from the parameter to its attribute.
    // Without a script the existing attributes are left alone.
    if (!context_) return;
    std::vector<PythonParam>& parameters = context_->GetParameters();
    // The loop below overwrites the attributes with the parameters' values, so what the artist has
    // set must be read into the parameters first. A parameter that cannot be read, such as one new
    // in this script, keeps the script's default.
    if (keepAttributeValues)
        for (PythonParam& parameter : parameters) SetParameterFromAttribute(parameter);
    // This walks the ids of the previous update, so it has to run before the list is cleared.
    RemoveUnusedDynamicAttributes();
    dynamicAttributeIds_.clear();
    channelSelectorIds_.clear();
    rampFunctions_.clear();

    // Both carry over from one parameter to the next: everything after a Group parameter goes into
    // that group until the next Group. The order of the script's parameters therefore decides the
    // layout.
    bool inGroup = false;
    DescID parentGroup;
    for (PythonParam& parameter : parameters) {
        AddDynamicAttribute(parameter, inGroup, parentGroup);
        // Must directly follow AddDynamicAttribute, since InitializeParameter takes the newest
        // entry of rampFunctions_, the one just added for this parameter. A parameter that already
        // has its function keeps it.
        if (parameter.type == PythonParamType::RampCurve && !parameter.rampFunction) InitializeParameter(parameter);
        SetAttributeFromParameter(parameter);
    }
}

// Removes those attributes of the last update whose name the script no longer has, or has with
// another data type. User data that is not in dynamicAttributeIds_ is not touched.
void RuvoPhysicsModifier::RemoveUnusedDynamicAttributes() {
    GeListNode* node = Get();
    for (const DescID& id : dynamicAttributeIds_) {
        const BaseContainer* settings = FindSettings(node, id);
        // The attribute is already gone from the node, so there is nothing to remove.
        if (!settings) continue;
        const int index = context_->FindParameterIndex(settings->GetString(DESC_SHORT_NAME).Utf8());
        // Level 0 of a user-data id is the root that all user data shares; level 1 is the
        // attribute itself and carries its data type.
        if (index >= 0 && IsSameParameterType(context_->GetParameters()[index].type, id[1].dtype)) continue;
        if (!node->GetDynamicDescription()->Remove(id)) QV_LOG_WARNING("Could not remove attribute");
    }
}

// Reuses the node's attribute of the same name and data type, or allocates one, and records its
// id. It returns false only for a type that has no attribute. `inGroup` and `parentGroup` are the
// caller's running state and are updated for the parameters that follow.
bool RuvoPhysicsModifier::AddDynamicAttribute(PythonParam& parameter, bool& inGroup, DescID& parentGroup) {
    if (GetAttributeDataType(parameter.type) == DTYPE_NONE) return false;
    GeListNode* node = Get();

    BaseContainer settings = MakeAttributeSettings(parameter);
    std::shared_ptr<RampAttributeFunction> ramp;
    if (parameter.type == PythonParamType::RampCurve)
        ramp = rampFunctions_.emplace_back(std::make_shared<RampAttributeFunction>());
    if (parameter.type == PythonParamType::Group) inGroup = true;
    // A separator shows no text, but its short name still holds the parameter's name, because
    // FindParameterID and RemoveUnusedDynamicAttributes match by the short name.
    const String name(parameter.type == PythonParamType::Separator ? std::string() : parameter.name);
    settings.SetString(DESC_NAME, name);
    settings.SetString(DESC_SHORT_NAME, String(parameter.name));
    if (inGroup && parameter.type != PythonParamType::Group)
        settings.SetData(DESC_PARENTGROUP, GeData(DescID::TypeId, parentGroup));

    DescID id;
    if (FindParameterID(parameter, id) && !IsSameParameterType(parameter.type, id[1].dtype)) {
        // An attribute of a script's earlier version that held another type: it cannot hold this value.
        if (!node->GetDynamicDescription()->Remove(id)) QV_LOG_WARNING("Could not remove attribute");
        id = DescID();
    }
    // An empty id means that no attribute was found or that the one found was just removed.
    if (id.GetDepth() == 0) id = node->GetDynamicDescription()->Alloc(settings);
    dynamicAttributeIds_.push_back(id);

    if (parameter.type == PythonParamType::ChannelSelector) channelSelectorIds_.push_back(id);
    // The ramp can be bound only now, as it needs the id of an attribute that exists.
    if (ramp) ramp->Set(node, id);
    // Set after the allocation, so that the next parameters refer to the group's final id.
    if (parameter.type == PythonParamType::Group) parentGroup = id;
    return true;
}

// Searches all of the node's user data by short name; the first match wins. On a miss `id` stays
// as it was, and AddDynamicAttribute relies on this to recognise, by the id's depth of 0, that it
// must allocate.
bool RuvoPhysicsModifier::FindParameterID(const PythonParam& parameter, DescID& id) const {
    for (const auto& [entryId, settings] : *Get()->GetDynamicDescription()) {
        if (settings.GetString(DESC_SHORT_NAME).Utf8() != parameter.name) continue;
        id = entryId;
        return true;
    }
    return false;
}

void RuvoPhysicsModifier::InitializeParameter(PythonParam& parameter) {
    if (rampFunctions_.empty()) return;
    const std::shared_ptr<RampAttributeFunction>& ramp = rampFunctions_.back();
    // The parameter and rampFunctions_ share ownership, so clearing the list in a later update
    // does not destroy a function that the parameter still holds.
    parameter.rampFunction = ramp;
    if (parameter.rampPoints.empty())
        ramp->InitializeRampDown();
    else
        ramp->SetControlPoints(parameter.rampPoints);
}

// Values in both directions

void RuvoPhysicsModifier::SetAttributeFromParameter(const PythonParam& parameter) {
    // Groups and separators only arrange the layout and hold no value.
    if (parameter.type == PythonParamType::Group || parameter.type == PythonParamType::Separator) return;
    GeListNode* node = Get();
    DescID id;
    GeData value;
    // Reading the present value does more than test that the attribute exists: types without a
    // case of their own below write this value back.
    if (!FindParameterID(parameter, id) || !node->GetParameter(id, value)) {
        QV_LOG_WARNING("Could not find attribute for python parameter {}", parameter.name);
        return;
    }
    switch (parameter.type) {
        case PythonParamType::Int:
        case PythonParamType::Enum: value = parameter.i; break;
        case PythonParamType::Float: value = double(parameter.f); break;
        case PythonParamType::Bool: value = parameter.b ? 1 : 0; break;
        case PythonParamType::String: value = String(parameter.s); break;
        case PythonParamType::ChannelSelector: value = ToHostChannel(parameter.i); break;
        case PythonParamType::RampCurve:
            if (const auto* ramp = dynamic_cast<const RampAttributeFunction*>(parameter.rampFunction.get()))
                ramp->SetControlPoints(parameter.rampPoints);
            // The control points went into the attribute through the ramp, so `value` is stale. It
            // is read again, or the SetParameter below would put the old curve back.
            node->GetParameter(id, value);
            break;
        case PythonParamType::Time: value = BaseTime(double(parameter.f)); break;
        // A data generator ends up here: the script has no objects to suggest, and the artist's
        // list is written back as it was read.
        default: break;
    }
    node->SetParameter(id, value);
}

// The counterpart of SetAttributeFromParameter. On false the parameter keeps its value. Groups and
// separators return true, as they have nothing to read and should not be logged as failures.
bool RuvoPhysicsModifier::SetParameterFromAttribute(PythonParam& parameter) {
    if (parameter.type == PythonParamType::Group || parameter.type == PythonParamType::Separator) return true;
    GeListNode* node = Get();
    DescID id;
    GeData value;
    if (!FindParameterID(parameter, id) || !node->GetParameter(id, value)) return false;
    // An attribute of another type is an earlier script's, and about to be replaced.
    if (!IsSameParameterType(parameter.type, id[1].dtype)) return false;
    switch (parameter.type) {
        case PythonParamType::Float: parameter.f = float(GetNumber(value, FindSettings(node, id))); break;
        case PythonParamType::Bool: parameter.b = value.GetInt32() != 0; break;
        case PythonParamType::String: parameter.s = value.GetString().Utf8(); break;
        case PythonParamType::DataGenerator:
            // The list of objects is turned into meshes right away, so this case costs a
            // conversion of each listed object per call.
            if (parameter.dataGenerator) UpdateDataGenerator(id, *parameter.dataGenerator);
            break;
        case PythonParamType::ChannelSelector: parameter.i = ToScriptChannel(value.GetInt32()); break;
        case PythonParamType::RampCurve: {
            // A parameter whose ramp function is missing or of another class is read through a
            // temporary one, which is enough to fetch the control points. Binding again on each
            // read uses the id just found, which differs from the earlier one when the attribute
            // has been replaced.
            auto* own = dynamic_cast<const RampAttributeFunction*>(parameter.rampFunction.get());
            RampAttributeFunction temporary;
            RampAttributeFunction& ramp = own ? const_cast<RampAttributeFunction&>(*own) : temporary;
            ramp.Set(node, id);
            ramp.GetControlPoints(parameter.rampPoints);
            break;
        }
        case PythonParamType::Time: {
            const BaseTime time = value.GetTime();
            // A time is a numerator over a denominator, in seconds. A denominator of 0 gives 0
            // instead of a division by zero.
            parameter.f = time.GetDenominator() == 0 ? 0.f : float(time.GetNumerator() / time.GetDenominator());
            break;
        }
        case PythonParamType::Int:
        case PythonParamType::Enum: parameter.i = value.GetInt32(); break;
        default: break;
    }
    return true;
}

// A failure does not end the loop: the remaining parameters are still set, and the failed one
// keeps its last value.
void RuvoPhysicsModifier::SetAllParametersFromAttributes(bool logFailures) {
    for (PythonParam& parameter : context_->GetParameters())
        if (!SetParameterFromAttribute(parameter) && logFailures)
            QV_LOG_ERROR("Cannot set parameter value: {}", parameter.name);
}

// Converts the listed objects to triangle meshes for the script. It reads distributionToWorld_,
// which must be current by then. When the attribute or its list cannot be read, the container
// keeps the meshes it had.
void RuvoPhysicsModifier::UpdateDataGenerator(const DescID& id, RuvoDataGeneratorContainer& container) const {
    GeData holder;
    if (!Get()->GetParameter(id, holder)) return;
    const auto* list = holder.GetCustom<InExcludeData>();
    if (!list) return;

    BaseDocument* doc = Get()->GetDocument();
    // The meshes are placed in the distribution mesh's space, where the script's points are. The two world matrices
    // are multiplied in double, so that a distance from the origin that both share is not rounded into the place.
    const Matrix pointsFromWorld = distributionToWorld_.GetInverse();
    std::vector<RuvoDataGenerator::WorldSpacePolygonMesh> meshes;
    for (int entry = 0; entry < list->GetObjectCount(); ++entry) {
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, entry));
        const std::unique_ptr<PolygonObject> polygon = PolygonObject::Alloc(0, 0);
        // Entries that resolve to no object, or to one that yields no polygons, are left out, so
        // positions in `meshes` need not match those in the artist's list.
        if (!object || !MakePolygon(doc, object, polygon.get())) continue;
        PolygonObjectWrapper wrapper;
        wrapper.Make(polygon.get(), object);
        const HostTriangleMeshAccess access(wrapper);
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements, so it must not be kept beyond this pass.
        RuvoDataGenerator::WorldSpacePolygonMesh& mesh = meshes.emplace_back();
        GetCommonValue(*access.GetAccessHandle(), mesh, true, true, true, false, false);
        // The product takes a point from the mesh to the world and then into the points' space.
        // With the mesh at x = 10000000.25 and the points' origin at 10000000, the offset of 0.25
        // survives; floats of that size are 1 apart and would lose it.
        mesh.meshToPointsTransform = GetCommonValue(pointsFromWorld * wrapper.GetMatrix(doc));
        mesh.pointsToMeshTransform = Geometry::Inverse(mesh.meshToPointsTransform);
    }
    // Replaces the whole set, also with an empty one, so that objects taken off the list disappear
    // from the simulation.
    container.SetMeshes(std::move(meshes));
}

// Gives all channel drop-downs the same entries, taken from the node's output strands. The ids
// come from AddDynamicAttribute, so this has an effect only after UpdateInputParamList has run.
void RuvoPhysicsModifier::UpdateStrandChannelData(GeListNode* node) {
    const BaseContainer choices = GetStrandChannelItemsDescription(node, ToParameterId(PlugId::OutputStrands));
    for (const DescID& id : channelSelectorIds_) {
        const BaseContainer* found = FindSettings(node, id);
        if (!found) continue;
        // The found settings are read-only, so a copy is changed and written back whole. Name,
        // default and parent group stay as they are.
        BaseContainer settings = *found;
        settings.SetInt32(DESC_CUSTOMGUI, CycleGui);
        settings.SetContainer(DESC_CYCLE, choices);
        node->GetDynamicDescription()->Set(id, settings);
    }
}

// Drawing

void RuvoPhysicsModifier::UpdateVisualizerSettings() {
    const BaseContainer& values = *Get()->GetDataInstance();
    visualizerSettings_.particleSize = float(values.GetFloat(ParticleSize));
    visualizerSettings_.velocityScale = float(values.GetFloat(VelocityScale));
    visualizerSettings_.constraintMaxForce = float(values.GetFloat(ConstraintMaximumForce));
    visualizerSettings_.contactScale = float(values.GetFloat(ContactScale));
    std::uint32_t mode = visualizerSettings_.mode;
    // Sets or clears just the given bits and leaves the rest of the mode alone. With a mode of
    // 0x19, switching ShowParticles off clears 0x9 and leaves 0x10. Bits that no parameter covers
    // keep their value from DefaultVisualizerSettings.
    const auto follow = [&](std::uint32_t bits, int id) { mode = values.GetInt32(id) ? mode | bits : mode & ~bits; };
    follow(0x9, ShowParticles);
    follow(0x4, ShowConstraints);
    follow(0x10, ShowColliderMeshes);
    follow(0xC0, ShowVelocities);
    follow(0x100, ShowContacts);
    visualizerSettings_.mode = static_cast<Ruvo_VisualizerMode>(mode);
}

// The parameters are read anew on every call. The reference is to a member that the next call, or
// Draw, overwrites.
const Ruvo_VisualizerSettings& RuvoPhysicsModifier::GetVisualizerSettings() {
    UpdateVisualizerSettings();
    return visualizerSettings_;
}

// The strands are drawn by the base class first, and its result stands whenever the solver is not
// drawn. The solver's state appears only in the object pass, for a selected and enabled modifier
// that is in the stack.
DRAWRESULT RuvoPhysicsModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    const DRAWRESULT strands = ShapingModifier::Draw(op, pass, view, help);
    if (!context_ || !context_->HasSolver() || !view) return strands;
    const bool isWanted = pass == DRAWPASS::OBJECT && Get()->GetDataInstance()->GetInt32(DrawSolver) != 0 &&
                          IsEnabled(op) && IsSelected(op) && IsInStack();
    if (!isWanted) return strands;
    // The solver works in world space.
    C4DDrawable drawable(view);
    drawable.SetTransform(Geometry::Xform3f::Identity());
    RuvoVisualizer visualizer(drawable);
    // Refreshed right before use, so that a change of a drawing parameter shows at the next redraw
    // without another simulation step.
    UpdateVisualizerSettings();
    context_->GetSolver()->Visualize(visualizer, &visualizerSettings_);
    return DRAWRESULT::OK;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
