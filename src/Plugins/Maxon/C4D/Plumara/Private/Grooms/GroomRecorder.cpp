#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GroomRecorder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "NativeTools/PendingFile.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/HostServices.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

namespace BaseType = Core::StandardOperatorType;
using Geometry::Vector3f;
using Plugins::Plumara::OperatorDefinitionLibraryInstance;

std::string GetName(const BaseList2D& node) {
    return node.GetName().Utf8();
}

/// The operator type of a modifier's plug-in id; none for a modifier that templates do not know.
const Core::OperatorDefinition* FindDefinition(int pluginId) {
    for (const auto& [type, id] : GetOperatorTypeIdMap())
        if (id == pluginId) return OperatorDefinitionLibraryInstance().GetDefinition(Core::OperatorTypeId(type));
    return nullptr;
}

// The base entry

/// The object that the first operator that is switched on and links one grows on.
BaseObject* FindBaseObject(BaseObject& hair) {
    for (BaseObject* child = hair.GetDown(); child; child = child->GetNext())
        if (const PlModifier* modifier = PlModifier::FromObject(child))
            if (BaseObject* input = modifier->GetInputObject()) return input;
    return nullptr;
}

/// The mean scale at which an object is seen, which the picker divides a groom's lengths by; 1 for none.
double GetMeanScale(const BaseObject& object) {
    return GetSeenScale(&object);
}

/// Names the sphere's own values, those of the primitive and not of every object, that a template does not hold, where
/// they differ from a new sphere's.
void ListOtherSphereValues(const BaseObject& sphere, const BaseObject& fresh, std::vector<std::string>& leftOut) {
    Description description;
    if (!description.LoadDescription(Osphere)) return;
    for (const DescriptionEntry& parameter : description) {
        const int id = parameter.id.GetLast().id;
        if (id == PRIM_SPHERE_RAD || id == PRIM_SPHERE_SUB) continue;
        if (sphere.GetParameter(DescID(id)) == fresh.GetParameter(DescID(id))) continue;
        leftOut.push_back("the value " + parameter.settings.GetString(DESC_NAME).Utf8() + " of the sphere " +
                          GetName(sphere));
    }
}

/// A template's sphere is round, so one that its scale stretches grows again at its mean radius, which is named. Its
/// segments are written where they are not those of a new sphere, which the picker makes.
void RecordSphere(const BaseObject& sphere, Core::OperatorTemplate& entry, std::vector<std::string>& leftOut) {
    using Library = Core::IOperatorDefinitionLibrary;
    entry.type = BaseType::Sphere;
    const auto radius = static_cast<float>(GetNodeFloat(&sphere, PRIM_SPHERE_RAD) * GetMeanScale(sphere));
    const std::wstring text = Core::OperatorTemplate::GetStringWithoutTrailingZeroes(radius);
    entry.parameterValues.emplace_back(Library::RadiusParameterName, text);
    const std::unique_ptr<BaseObject> fresh = BaseObject::Alloc(Osphere);
    if (const int segments = GetNodeInt32(&sphere, PRIM_SPHERE_SUB);
        segments != GetNodeInt32(fresh.get(), PRIM_SPHERE_SUB))
        entry.parameterValues.emplace_back(Library::SegmentsParameterName, std::to_wstring(segments));
    ListOtherSphereValues(sphere, *fresh, leftOut);
    // A mirror leaves a sphere round; a parent that is scaled unevenly stretches it as its own scale does.
    const Vector scale = sphere.GetRelScale();
    const Matrix up = sphere.GetUpMg();
    const double x = up.v1.GetLength(), y = up.v2.GetLength(), z = up.v3.GetLength();
    const double most = std::max({x, y, z}), Rounding = 1e-9;
    if (std::abs(scale.x) != std::abs(scale.y) || std::abs(scale.y) != std::abs(scale.z) ||
        most - std::min({x, y, z}) > most * Rounding)
        leftOut.push_back("the uneven scale of the sphere " + GetName(sphere) +
                          ", which grows again round, of radius " + ToMultiByteChar(text));
}

/// The handles of a point of a linear spline as a Bezier spline's: a third of the way to each neighbour on its curve,
/// which runs along the same straight segments at the same pace.
Tangent GetLinearHandles(std::span<const Vector> curve, int knot) {
    Tangent handles;
    if (knot > 0) handles.vl = (curve[knot - 1] - curve[knot]) / 3;
    if (knot + 1 < std::ssize(curve)) handles.vr = (curve[knot + 1] - curve[knot]) / 3;
    return handles;
}

/// Bezier splines keep their handles, and linear ones take handles that keep them straight, as does a Bezier spline
/// that has no handles, which the host draws straight; a template holds no other kind of spline, so the caller names
/// it.
void RecordCurves(const SplineObject& spline, const std::string& name, const Vector& scale,
                  Core::OperatorTemplate& entry) {
    entry.type = BaseType::Curves;
    const bool isLinear = spline.GetInterpolationType() == SPLINETYPE::LINEAR || spline.GetTangentR().empty();
    entry.curves = std::make_unique<Geometry::SplineMesh>();
    const std::span<const Vector> points = spline.GetPointR();
    const std::span<const Tangent> tangents = spline.GetTangentR();
    // Without segments, all points form one curve.
    std::vector<Segment> segments(spline.GetSegmentR().begin(), spline.GetSegmentR().end());
    if (segments.empty()) segments.push_back({spline.GetPointCount(), false});

    entry.curves->SetSplineCount(static_cast<unsigned>(segments.size()));
    int point = 0;
    for (unsigned curve = 0; curve < segments.size(); ++curve) {
        const int count = std::clamp(segments[curve].count, 0, static_cast<int>(points.size()) - point);
        entry.curves->SetKnotCount(curve, static_cast<unsigned>(count));
        const std::span<const Vector> curvePoints = points.subspan(point, count);
        for (int knot = 0; knot < count; ++knot, ++point) {
            const Tangent tangent =
                isLinear || point >= std::ssize(tangents) ? GetLinearHandles(curvePoints, knot) : tangents[point];
            const Vector3f in = GetCommonValue(tangent.vl * scale), position = GetCommonValue(points[point] * scale),
                           out = GetCommonValue(tangent.vr * scale);
            // A knot that is not finite would be written as a number that no groom reads back.
            if (!in.IsFinite() || !position.IsFinite() || !out.IsFinite())
                throw std::runtime_error("A point or handle of the spline " + name +
                                         " that the hair grows on is not finite");
            entry.curves->SetKnot(curve, static_cast<unsigned>(knot), in, position, out);
        }
    }
}

void RecordPolygons(const PolygonObject& mesh, const Vector& scale, Core::OperatorTemplate& entry) {
    entry.type = BaseType::PolygonMesh;
    std::vector<Vector3f> vertices;
    for (const Vector& point : mesh.GetPointR()) vertices.push_back(GetCommonValue(point * scale));
    // A point that is not finite would be written as a number that no groom reads back.
    if (!std::ranges::all_of(vertices, &Vector3f::IsFinite))
        throw std::runtime_error("A point of the mesh " + GetName(mesh) + " that the hair grows on is not finite");
    std::vector<int> counts, corners;
    for (const CPolygon& polygon : mesh.GetPolygonR()) {
        counts.push_back(polygon.GetCornerCount());
        for (int corner = 0; corner < polygon.GetCornerCount(); ++corner) corners.push_back(polygon[corner]);
    }
    entry.polygonMesh = std::make_unique<Geometry::PolygonMesh>();
    if (vertices.empty() ||
        !entry.polygonMesh->Set(vertices.data(), static_cast<unsigned>(vertices.size()), counts.data(),
                                static_cast<unsigned>(counts.size()), corners.data(), nullptr, 0, nullptr))
        throw std::runtime_error("The mesh " + GetName(mesh) + " that the hair grows on has no valid polygons");
}

/// A sphere keeps its radius, and another object its points in its own space. Both take on the scale at which the
/// object is seen, its own and its parents', as the lengths of the stack do, since a groom is made at the size that it
/// is seen.
void RecordBase(BaseObject& base, bool isOptional, Core::OperatorTemplate& entry, std::vector<std::string>& leftOut) {
    entry.optional = isOptional;
    if (base.GetType() == Osphere) return RecordSphere(base, entry, leftOut);
    const Vector scale = base.GetRelScale() * GetParentsScale(base);
    if (const SplineObject* spline = base.GetRealSpline()) {
        const SPLINETYPE type = spline->GetInterpolationType();
        if (type != SPLINETYPE::BEZIER && type != SPLINETYPE::LINEAR)
            leftOut.push_back("the kind of the spline " + GetName(base) + ", which grows again as a Bezier spline");
        if (std::ranges::any_of(spline->GetSegmentR(), &Segment::closed))
            leftOut.push_back("the closed segments of the spline " + GetName(base) + ", which grow again open");
        return RecordCurves(*spline, GetName(base), scale, entry);
    }
    const auto* mesh = dynamic_cast<const PolygonObject*>(&base);
    if (!mesh) mesh = dynamic_cast<const PolygonObject*>(base.GetCache());
    if (!mesh) throw std::runtime_error("A groom cannot keep the object " + GetName(base) + " that the hair grows on");
    RecordPolygons(*mesh, scale, entry);
}

// What a template leaves out

/// Whether a map is still what a new modifier has: a colour shader of the same colour.
bool IsUntouchedMap(const BaseShader* shader, const BaseShader* fresh) {
    const auto colorOf = [](const BaseShader* map) {
        return std::pair(GetNodeVector(map, COLORSHADER_COLOR), GetNodeFloat(map, COLORSHADER_BRIGHTNESS));
    };
    return shader && fresh && shader->GetType() == Xcolor && fresh->GetType() == Xcolor &&
           colorOf(shader) == colorOf(fresh);
}

/// Names the links, maps and lists of an operator that lead elsewhere in the scene: a template keeps no links. The
/// link to the object that the hair grows on is the base entry.
void ListLinks(const BaseObject& op, const BaseObject& base, std::vector<std::string>& leftOut) {
    const BaseDocument* doc = op.GetDocument();
    const bool isLinkedToBase = PlOperator::FromObject(&op)->HasPlug(PlugId::InputMesh);
    const std::unique_ptr<BaseObject> fresh = BaseObject::Alloc(op.GetType());
    Description description;
    if (!const_cast<BaseObject&>(op).GetDescription(&description)) return;
    for (const DescriptionEntry& entry : description) {
        const int id = entry.id.GetLast().id;
        const std::string what = entry.settings.GetString(DESC_NAME).Utf8() + " of " + GetName(op);
        GeData holder;
        if (entry.GetType() == CUSTOMDATATYPE_INEXCLUDE_LIST) {
            const InExcludeData* list = GetNodeInExcludeData(&op, id, holder);
            // A list of the base alone, such as the curves that guides grow from, is the base entry.
            const bool isBaseAlone =
                isLinkedToBase && list && list->GetObjectCount() == 1 && list->ObjectFromIndex(doc, 0) == &base;
            if (list && list->GetObjectCount() > 0 && !isBaseAlone) leftOut.push_back("the list " + what);
        } else if (entry.GetType() == DTYPE_BASELISTLINK) {
            const BaseList2D* target = GetNodeLink(&op, id, holder, doc);
            if (!target) continue;
            // A new groom links the mesh plug of each operator that has one to its base, but not to a selection.
            if (isLinkedToBase && target == &base) continue;
            if (const auto* shader = dynamic_cast<const BaseShader*>(target)) {
                GeData freshHolder;
                if (IsUntouchedMap(shader, fresh ? GetNodeLinkShader(fresh.get(), id, freshHolder, nullptr) : nullptr))
                    continue;
                leftOut.push_back("the map " + what);
            } else {
                leftOut.push_back("the link " + what + " to " + GetName(*target));
            }
        }
    }
}

/// Whether two values of a parameter give the same strands: the engine takes numbers and ramps in single precision.
bool IsSameValue(const GeData& value, const GeData& other) {
    if (value.GetType() != other.GetType()) return false;
    if (value.GetType() == DA_REAL) return static_cast<float>(value.GetFloat()) == static_cast<float>(other.GetFloat());
    if (value.GetType() == DA_VECTOR) return GetCommonValue(value.GetVector()) == GetCommonValue(other.GetVector());
    if (value.GetType() != CUSTOMDATATYPE_SPLINE) return value == other;
    const auto knotsOf = [](const GeData& ramp) {
        std::vector<std::tuple<float, float, CustomSplineKnotInterpolation>> knots;
        if (const auto* spline = ramp.GetCustom<SplineData>())
            for (const CustomSplineKnot& knot : spline->GetKnots())
                knots.emplace_back(knot.position.x, knot.position.y, knot.interpolation);
        return knots;
    };
    return knotsOf(value) == knotsOf(other);
}

/// Names the values that a new operator does not take on from the entry: those of the modifier's own that shape the
/// strands, the choices of a channel, most of which are the modifier's and not the engine operator's, and ramps whose
/// knots a template holds only as positions and values.
void ListOwnValues(const BaseObject& op, const PlModifier& modifier, const Core::OperatorTemplate& entry,
                   float readScale, std::vector<std::string>& leftOut) {
    constexpr int FirstOwnId = 2000, LastOwnId = 999999;
    const std::unique_ptr<BaseObject> fresh = BaseObject::Alloc(op.GetType());
    PlModifier* freshModifier = PlModifier::FromObject(fresh.get());
    Description description;
    if (!freshModifier || !const_cast<BaseObject&>(op).GetDescription(&description)) return;
    entry.SetParameterValues(freshModifier->GetParameterContainer(), OperatorDefinitionLibraryInstance(), readScale, 1);
    const std::vector<int> channelIds = modifier.GetChannelChoiceIds();
    std::set<int> keptIds;
    for (const auto& [index, id] : modifier.GetParamPlugs()) keptIds.insert(id);

    for (const DescriptionEntry& parameter : description) {
        const int id = parameter.id.GetLast().id, type = parameter.GetType();
        const bool isChannel = std::ranges::count(channelIds, id) > 0, isRamp = type == CUSTOMDATATYPE_SPLINE;
        const bool isPlain = type == DTYPE_BOOL || type == DTYPE_LONG || type == DTYPE_REAL || type == DTYPE_VECTOR ||
                             type == DTYPE_STRING || type == DTYPE_FILENAME || type == DTYPE_TIME;
        // A plain value that the engine's operator carries is in the entry.
        const bool isOwn = (isPlain || isRamp) && id >= FirstOwnId && id <= LastOwnId && modifier.IsShaping(id) &&
                           (isRamp || keptIds.count(id) == 0);
        if (!isChannel && !isOwn) continue;
        if (IsSameValue(op.GetParameter(DescID(id)), fresh->GetParameter(DescID(id)))) continue;
        const std::string kind = isChannel ? "the channel choice " : isRamp ? "the ramp " : "the value ";
        leftOut.push_back(kind + parameter.settings.GetString(DESC_NAME).Utf8() + " of " + GetName(op));
    }
}

/// Names the values of an operator that are keyed: a groom keeps each at the frame where it is generated.
void ListKeyedValues(const BaseObject& op, std::vector<std::string>& leftOut) {
    Description description;
    if (!const_cast<BaseObject&>(op).GetDescription(&description)) return;
    const BaseDocument* doc = op.GetDocument();
    const BaseTime time = doc ? doc->GetTime() : BaseTime();
    for (const DescriptionEntry& entry : description) {
        if (Host::GetAnimatedValue(op, entry.id, time).GetType() == DA_NIL) continue;
        leftOut.push_back("the keys of " + entry.settings.GetString(DESC_NAME).Utf8() + " of " + GetName(op) +
                          ", but its value at this frame");
    }
}

bool HasHandEdits(const BaseObject& op) {
    for (const int id : {EditGuidesModifier::InputDelta, EditGuidesModifier::OutputDelta}) {
        GeData holder;
        const GuidesDeltaData* data = EditGuidesModifier::GetDelta(&op, id, holder);
        if (!data) continue;
        const Quorvel::Plumara::GuidesDelta& delta = data->GetDelta();
        if (!delta.GetGuideShapeChanges().empty() || !delta.GetRootModifications().empty() ||
            !delta.GetDeletedStrands().empty() || delta.GetCreatedGuidesCount() > 0)
            return true;
    }
    return false;
}

/// The reason why a child of the hair object has no entry; empty when it has one.
std::string GetReasonToLeaveOut(BaseObject& child, const Core::OperatorDefinition* definition) {
    const int type = child.GetType();
    if (type == PluginId::BakedGuidesModifier || type == PluginId::BakedHairModifier)
        return "the baked strands of " + GetName(child);
    if (!PlModifier::FromObject(&child) || !definition) return GetName(child) + ", which a groom cannot hold";
    if (!PlOperator::IsEnabled(&child)) return GetName(child) + ", which is switched off";
    return {};
}

/// The name that the panel of `child` shows for its parameter `id`; none where the panel shows none.
std::optional<std::string> FindPanelName(BaseObject& child, int id) {
    Description description;
    const DescriptionEntry* parameter =
        id > 0 && child.GetDescription(&description) ? description.Find(DescID(id)) : nullptr;
    if (!parameter) return std::nullopt;
    return parameter->settings.GetString(DESC_NAME).Utf8();
}

/// Throws, naming the ramp, for a ramp of the entry that the picker refuses, so that no groom is written that cannot
/// grow again: a script or a scene may give a ramp more knots, or knots beyond its range, than its editor takes.
void CheckRamps(BaseObject& child, PlModifier& modifier, const Core::OperatorTemplate& entry) {
    Core::IParameterContainer& container = modifier.GetParameterContainer();
    for (const auto& [name, text] : entry.parameterValues) {
        const int index = container.GetParameterId(name.c_str());
        const int id = index != Core::InvalidParameterId ? modifier.GetNodeParamId(index) : 0;
        if (id <= 0 || child.GetParameter(DescID(id)).GetType() != SplineData::TypeId) continue;
        const char* fault = FindRampFault(text);
        if (!fault) continue;
        throw std::runtime_error("The ramp " + FindPanelName(child, id).value_or(name) + " of " + GetName(child) + " " +
                                 fault + ", which a groom cannot hold");
    }
}

/// Throws, naming the value and the operator, for a value of the entry that the picker would refuse, such as a stored
/// value that is not finite: it is read by the same rule as every value of a groom, so that no groom is written that
/// cannot grow again.
void CheckValuesReadable(BaseObject& child, PlModifier& modifier, const Core::OperatorTemplate& entry) {
    const auto unreadable = entry.FindUnreadableValue(OperatorDefinitionLibraryInstance());
    if (!unreadable) return;
    const Core::IParameterContainer& container = modifier.GetParameterContainer();
    const int index = container.GetParameterId(unreadable->parameter.c_str());
    const int id = index != Core::InvalidParameterId ? modifier.GetNodeParamId(index) : 0;
    // A value that no panel shows is one that the modifier keeps for itself, as the values that it stores are.
    const std::optional<std::string> label = FindPanelName(child, id);
    const std::string value =
        label ? "A number of " + *label + " of " + GetName(child) : "A value that " + GetName(child) + " stores";
    throw std::runtime_error(value + " " + unreadable->reason + ", which a groom cannot hold");
}

/// The entry's lengths are at `distanceScale`, and come back as they are at `readScale`.
void RecordOperator(BaseObject& child, const Core::OperatorDefinition& definition, const BaseObject& base,
                    float distanceScale, float readScale, RecordedGroom& recorded) {
    PlModifier& modifier = *PlModifier::FromObject(&child);
    Core::OperatorTemplate& entry = recorded.groom.AddOperator();
    entry.type = definition.type;
    entry.name = ToWString(child.GetName());
    modifier.SaveToGroom();
    // The values that lie in the world hold the scale at which the hair's object is seen already: they are written as
    // the scene holds them.
    const Core::IParameterContainer& container = modifier.GetParameterContainer();
    std::vector<const char*> inWorld;
    if (GetMeanScale(base) != 1) inWorld = GetWorldSpaceParameters(entry.type, container);
    const Core::ParameterScales worldScales{inWorld, static_cast<float>(GetSceneToCentimeterScale()),
                                            GetGroomDistanceScale(1)};
    if (!entry.GetParameterValues(container, OperatorDefinitionLibraryInstance(), distanceScale, readScale,
                                  worldScales))
        throw std::runtime_error("The values of " + GetName(child) + " cannot be kept in a groom");
    CheckRamps(child, modifier, entry);
    CheckValuesReadable(child, modifier, entry);
    ListLinks(child, base, recorded.leftOut);
    ListOwnValues(child, modifier, entry, readScale, recorded.leftOut);
    ListKeyedValues(child, recorded.leftOut);
    if (child.GetType() == PluginId::EditGuidesModifier && HasHandEdits(child))
        recorded.leftOut.push_back("the hand edits of " + GetName(child));
    if (const auto* clump = dynamic_cast<const ClumpModifier*>(&modifier); clump && clump->HasNoClumps())
        recorded.leftOut.push_back("that " + GetName(child) +
                                   " has no clumps yet: the groom makes those that Create Clumps makes");
}

}  // namespace

BaseObject* FindSelectedHairObject(const BaseDocument* doc) {
    if (!doc) return nullptr;
    for (BaseList2D* node : doc->GetActiveObjects())
        if (auto* object = dynamic_cast<BaseObject*>(node))
            if (BaseObject* hair = PlOperator::GetHairObject(object)) return hair;
    return nullptr;
}

RecordedGroom RecordGroom(BaseObject& hair, const std::wstring& name, bool isBaseOptional,
                          std::string_view thumbnailPng) {
    BaseObject* base = FindBaseObject(hair);
    if (!base) throw std::runtime_error("The hair object " + GetName(hair) + " grows on nothing");
    RecordedGroom recorded;
    recorded.groom.SetName(name);
    if (!thumbnailPng.empty())
        recorded.groom.SetThumbnail(ToBase64(reinterpret_cast<const unsigned char*>(thumbnailPng.data()),
                                             static_cast<std::uint32_t>(thumbnailPng.size())));
    RecordBase(*base, isBaseOptional, recorded.groom.AddOperator(), recorded.leftOut);
    // The inverse of what the picker does to a groom that grows on a scaled object, and what the picker does at its
    // own scale 1 on an object of this scale: the lengths are written to come back as they are, to the last bit.
    const auto distanceScale = static_cast<float>(GetSceneToCentimeterScale() * GetMeanScale(*base));
    const float readScale = GetGroomDistanceScale(1 / GetMeanScale(*base));

    for (BaseObject* child = hair.GetDown(); child; child = child->GetNext()) {
        const Core::OperatorDefinition* definition = FindDefinition(child->GetType());
        if (std::string reason = GetReasonToLeaveOut(*child, definition); !reason.empty())
            recorded.leftOut.push_back(std::move(reason));
        else
            RecordOperator(*child, *definition, *base, distanceScale, readScale, recorded);
    }
    return recorded;
}

void WriteGroom(const Core::Template& groom, const Filename& path) {
    const std::string xml = groom.GetXML(OperatorDefinitionLibraryInstance());
    if (xml.empty()) throw std::runtime_error("The groom holds an operator that templates do not know");
    WriteFileContent(path.Utf8(), {xml});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
