#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"

#include "Core/Split.h"
#include "Core/Template.h"
#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

namespace BaseType = Core::StandardOperatorType;
using Plugins::Plumara::OperatorDefinitionLibraryInstance;

/// Characters that a one-line name never means: the C0 and C1 controls, delete, and the line and paragraph
/// separators. A null one would end the path.
bool IsControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

/// The characters that Unicode counts as white space, which alone make a name as good as none.
bool IsWhiteSpace(wchar_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

/// Unicode's format characters, which show nothing of their own: a name that holds one reads as another name.
bool IsInvisible(wchar_t c) {
    return c == 0xad || (c >= 0x600 && c <= 0x605) || c == 0x61c || c == 0x6dd || c == 0x70f || c == 0x8e2 ||
           c == 0x180e || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206f) || c == 0xfeff ||
           (c >= 0xfff9 && c <= 0xfffb) || c == 0x110bd || c == 0x110cd || (c >= 0x13430 && c <= 0x1343f) ||
           (c >= 0x1bca0 && c <= 0x1bca3) || (c >= 0x1d173 && c <= 0x1d17a) || c == 0xe0001 ||
           (c >= 0xe0020 && c <= 0xe007f);
}

/// Letters of the scripts whose words need a joiner or non-joiner between two letters to be spelt right: Arabic,
/// Syriac, Thaana, N'Ko and their kin, the Indic scripts, Myanmar, Khmer and Mongolian.
bool JoinsLetters(wchar_t c) {
    return (c >= 0x620 && c <= 0x8ff && c != 0x61c && c != 0x6dd && c != 0x70f && c != 0x8e2) ||
           (c >= 0x900 && c <= 0xdff) || (c >= 0x1000 && c <= 0x109f) || (c >= 0x1780 && c <= 0x17ff) ||
           (c >= 0x1820 && c <= 0x18af) || (c >= 0xfb50 && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfefc);
}

/// Pictographs that a joiner binds into one emoji, such as a family or a flag.
bool IsPictograph(wchar_t c) {
    return (c >= 0x2600 && c <= 0x27bf) || (c >= 0x1f000 && c <= 0x1faff);
}

/// Whether the joiner or non-joiner at `at` spells what stands around it: between two letters of a script that
/// needs it, or a joiner between two pictographs (the first perhaps asked to show as an emoji). Anywhere else, as at
/// either end, beside another or between Latin letters, it shows nothing and makes the name read as another.
bool IsSpellingJoiner(std::wstring_view name, std::size_t at) {
    if (name[at] != 0x200c && name[at] != 0x200d) return false;
    if (at == 0 || at + 1 >= name.size()) return false;
    const wchar_t before = name[at - 1], after = name[at + 1];
    if (JoinsLetters(before) && JoinsLetters(after)) return true;
    return name[at] == 0x200d && (IsPictograph(before) || before == 0xfe0f) && IsPictograph(after);
}

/// The characters that turn the direction of the text after them, so that a name reads as another than it is.
bool TurnsDirection(wchar_t c) {
    return c == 0x61c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

/// False, with the reason in `why`, for a groom whose file or own name hides what it reads as.
bool IsNameShown(const Core::Template& groom, const Filename& path, std::string& why) {
    Filename file = path.GetFileString();
    file.ClearSuffix();
    if (const std::string fault = FindGroomNameFault(ToWString(file.GetString())); !fault.empty()) {
        why = "its file's name " + fault;
        return false;
    }
    // A groom from elsewhere may have no name of its own: it is then named as a hair object is by default.
    const wchar_t* name = groom.GetName();
    if (const std::string fault = FindHiddenCharacterFault(name ? name : L""); !fault.empty()) {
        why = "its name " + fault;
        return false;
    }
    return true;
}

/// False, with the reason in `why`, for a groom that cannot be read or has no stack to grow.
bool Load(Core::Template& groom, const Filename& path, std::string& why) {
    try {
        if (!groom.Load(ToWString(path.GetString()), OperatorDefinitionLibraryInstance())) {
            why = groom.GetLoadError().empty() ? "it cannot be read" : groom.GetLoadError();
            return false;
        }
        if (!IsNameShown(groom, path, why)) return false;
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    if (groom.GetOperators().empty()) why = "its stack is empty";
    return !groom.GetOperators().empty();
}

bool CanServeAsBase(const BaseList2D* node, Core::OperatorTypeId baseType) {
    if (!node) return false;
    if (baseType == BaseType::Curves || baseType == BaseType::PolylineMesh) return ValidateInputCurvesObjectType(node);
    return (baseType == BaseType::PolygonMesh || baseType == BaseType::Sphere) &&
           ValidateDistributionMeshObjectType(node);
}

std::unique_ptr<BaseObject> MakeSpline(const Geometry::SplineMesh& curves) {
    int knotCount = 0;
    for (unsigned curve = 0; curve < curves.GetSplineCount(); ++curve) knotCount += curves.GetKnotCount(curve);
    std::unique_ptr<SplineObject> spline = SplineObject::Alloc(knotCount, SPLINETYPE::BEZIER);
    if (!spline || !spline->ResizeObject(knotCount, curves.GetSplineCount())) return nullptr;

    int point = 0;
    for (unsigned curve = 0; curve < curves.GetSplineCount(); ++curve) {
        spline->GetSegmentW()[curve] = {static_cast<int>(curves.GetKnotCount(curve)), false};
        for (unsigned knot = 0; knot < curves.GetKnotCount(curve); ++knot, ++point) {
            Geometry::Vector3f in, position, out;
            curves.GetKnot(curve, knot, in, position, out);
            spline->GetPointW()[point] = GetHostValue(position);
            spline->GetTangentW()[point] = {GetHostValue(in), GetHostValue(out)};
        }
    }
    return spline;
}

/// A number of a groom's sphere, held within the limits of the sphere's parameter as the host holds a typed one, which
/// the console then names. Throws for a text that is no finite number.
double ReadSphereValue(BaseObject& sphere, int id, const Core::ParameterDefinition& definition,
                       const std::wstring& text, const Filename& path) {
    double number = NAN;
    if (float real = 0; definition.type == Core::ParameterType::Float && definition.GetValue(text.c_str(), real))
        number = real;
    else if (int integer = 0; definition.type == Core::ParameterType::Int && definition.GetValue(text.c_str(), integer))
        number = integer;
    if (!std::isfinite(number))
        throw std::runtime_error("the " + std::string(definition.name) + " \"" + ToMultiByteChar(text) +
                                 "\" of the sphere is not a number");
    Description description;
    const DescriptionEntry* parameter = sphere.GetDescription(&description) ? description.Find(DescID(id)) : nullptr;
    if (!parameter) return number;
    double held = number;
    if (const GeData* low = parameter->settings.GetDataPointer(DESC_MIN)) held = std::max(held, low->GetFloat());
    if (const GeData* high = parameter->settings.GetDataPointer(DESC_MAX)) held = std::min(held, high->GetFloat());
    if (held != number) {
        const std::wstring heldText = definition.type == Core::ParameterType::Int
                                          ? std::to_wstring(static_cast<int>(held))
                                          : Core::OperatorTemplate::GetStringWithoutTrailingZeroes(float(held));
        PlPrintf("The groom %s sets %s of Sphere beyond its range: it takes %s", path.Utf8().c_str(), definition.name,
                 ToMultiByteChar(heldText).c_str());
    }
    return held;
}

/// A sphere of the stored radius, 50 without one, and of the stored segments, a new sphere's without them. No scale
/// reaches it.
std::unique_ptr<BaseObject> MakeSphere(const Core::OperatorTemplate& entry, const Filename& path) {
    using Library = Core::IOperatorDefinitionLibrary;
    const Core::OperatorDefinition& definition = Library::GetSphereOperatorDefinition();
    std::unique_ptr<BaseObject> sphere = BaseObject::Alloc(Osphere);
    sphere->MakeTag(Tphong);
    SetNodeFloat(sphere.get(), PRIM_SPHERE_RAD,
                 definition.GetDefinition(Library::RadiusParameterName)->defaultValue.As<float>());
    for (const auto& [name, text] : entry.parameterValues) {
        const Core::ParameterDefinition* parameter = definition.GetDefinition(name.c_str());
        if (name == Library::RadiusParameterName)
            SetNodeFloat(sphere.get(), PRIM_SPHERE_RAD,
                         static_cast<float>(ReadSphereValue(*sphere, PRIM_SPHERE_RAD, *parameter, text, path)));
        else if (name == Library::SegmentsParameterName)
            SetNodeInt32(sphere.get(), PRIM_SPHERE_SUB,
                         static_cast<int>(ReadSphereValue(*sphere, PRIM_SPHERE_SUB, *parameter, text, path)));
    }
    return sphere;
}

/// Says in one line why a groom does not grow, naming the file.
void SayWhyNotGrown(const Filename& path, const std::string& why) {
    PlPrintf("The groom %s cannot be grown: %s", path.Utf8().c_str(), why.c_str());
}

/// A value of a groom as a message quotes it: a long list only by its start.
std::string Abbreviate(const std::wstring& text) {
    constexpr std::size_t Longest = 40;
    std::string narrow = ToMultiByteChar(text.substr(0, Longest));
    return text.size() > Longest ? narrow + "..." : narrow;
}

/// A groom's operator as its file names it.
std::string GetOperatorName(const Core::OperatorTemplate& entry) {
    const Core::OperatorDefinition* definition = OperatorDefinitionLibraryInstance().GetDefinition(entry.type);
    return definition ? definition->GetName() : "an operator that grooms do not know";
}

std::unique_ptr<BaseObject> MakeBaseObject(const Core::OperatorTemplate& entry, const Filename& path) {
    switch (entry.type) {
        case BaseType::Sphere: return MakeSphere(entry, path);
        case BaseType::Curves:
            if (auto spline = entry.curves ? MakeSpline(*entry.curves) : nullptr) return spline;
            SayWhyNotGrown(path, "its curves have no knots");
            return nullptr;
        case BaseType::PolygonMesh:
        case BaseType::PolylineMesh:
            SayWhyNotGrown(path, "it grows on the mesh that it keeps, which cannot be made: select a mesh for it");
            return nullptr;
        default:
            SayWhyNotGrown(
                path, "its stack begins with " + GetOperatorName(entry) + ", which is no object that hair grows on");
            return nullptr;
    }
}

/// The selected object where the template allows it, or else a new one, which `made` then holds too.
BaseObject* CreateDistributionObject(BaseDocument& doc, const AtomArray& selection, const Core::OperatorTemplate& entry,
                                     const Filename& path, BaseObject*& made) {
    if (entry.optional && !selection.empty()) {
        for (BaseList2D* node : selection)
            if (CanServeAsBase(node, entry.type)) return GetDistributionObjectFromLink(node);
        SayWhyNotGrown(path, "no selected object is one that it grows on");
        return nullptr;
    }
    std::unique_ptr<BaseObject> object = MakeBaseObject(entry, path);
    if (!object) return nullptr;
    made = doc.InsertObject(std::move(object));
    doc.AddUndo(UNDOTYPE::NEWOBJ, made);
    return made;
}

BaseObject* CreateHairObject(BaseDocument& doc, const wchar_t* name) {
    constexpr float PhongAngle = 40 * std::numbers::pi_v<float> / 180;
    BaseObject* hair = doc.InsertObject(BaseObject::Alloc(PluginId::HairObject));
    hair->SetName(name ? ToMaxonString(name) : "Plumara Hair");
    hair->SetPhong(true, false, PhongAngle);
    doc.SetActiveObject(hair);
    doc.AddUndo(UNDOTYPE::NEWOBJ, hair);
    return hair;
}

/// Null for an operator that this host does not have.
PlModifier* AddHairOperator(BaseObject& hair, const Core::OperatorTemplate& entry, const BaseObject* base) {
    const auto found = GetOperatorTypeIdMap().find(entry.type);
    std::unique_ptr<BaseObject> object =
        found != GetOperatorTypeIdMap().end() && found->second > 0 ? BaseObject::Alloc(found->second) : nullptr;
    if (!object) {
        PlPrintf("HairTemplate::AddOperator() Operator %d not implemented", entry.type);
        return nullptr;
    }
    PlModifier* modifier = PlModifier::FromObject(hair.InsertChild(std::move(object), hair.GetDownLast()));
    if (modifier && modifier->HasPlug(PlugId::InputMesh)) modifier->SetInputMesh(base);
    return modifier;
}

/// A groom is outside input: every value of its operators must read as one of its parameter before anything is made.
bool AreValuesReadable(const Core::Template& groom, const Filename& path) {
    // The base entry's element also holds the flags of the base, which are no parameters of its own; its other values
    // are read as any operator's.
    constexpr std::string_view BaseFlags[] = {"optional", "referenced"};
    for (const Core::OperatorTemplate& entry : groom.GetOperators()) {
        const bool isBase = &entry == &groom.GetOperators().front();
        const auto unreadable = entry.FindUnreadableValue(
            OperatorDefinitionLibraryInstance(), isBase ? std::span(BaseFlags) : std::span<const std::string_view>());
        if (unreadable) {
            SayWhyNotGrown(path, "the value \"" + Abbreviate(unreadable->text) + "\" of " + unreadable->parameter +
                                     " of " + GetOperatorName(entry) + " " + unreadable->reason);
            return false;
        }
    }
    return true;
}

/// Holds a value that a groom has set within the limits of the node's parameter, as the host holds a value that a
/// script sets, and says so in one line. False, with the reason, for a value that is not finite or a choice that the
/// parameter does not have. The limits are those of the stored value; the line gives the operator's.
bool HoldWithinLimits(PlModifier& modifier, int index, const std::string& what, const Filename& path) {
    BaseList2D& node = *modifier.GetObject();
    const int id = modifier.GetNodeParamId(index);
    Description description;
    const DescriptionEntry* entry =
        id > 0 && node.GetDescription(&description) ? description.Find(DescID(id)) : nullptr;
    if (!entry) return true;
    const GeData value = node.GetParameter(DescID(id));
    const BaseContainer& settings = entry->settings;
    const auto limit = [&](double number) {
        if (settings.Contains(DESC_MIN)) number = std::max(number, settings.GetFloat(DESC_MIN));
        if (settings.Contains(DESC_MAX)) number = std::min(number, settings.GetFloat(DESC_MAX));
        return number;
    };
    GeData held;
    if (value.GetType() == DA_REAL) {
        if (!std::isfinite(value.GetFloat())) {
            SayWhyNotGrown(path, what + " is not finite at this scale");
            return false;
        }
        // The operator holds its numbers as floats: a limit that no float is, such as a number of turns in radians,
        // lies between two, and the one that a groom at the limit writes may be just beyond it.
        if (const double number = limit(value.GetFloat());
            static_cast<float>(number) != static_cast<float>(value.GetFloat()))
            held = number;
    } else if (value.GetType() == DA_LONG) {
        if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE)) {
            if (cycle->GetCount() > 0 && !cycle->Contains(value.GetInt32())) {
                SayWhyNotGrown(path, what + " is not one of its choices");
                return false;
            }
        } else if (const auto number = static_cast<int>(limit(value.GetInt32())); number != value.GetInt32()) {
            held = number;
        }
    } else if (value.GetType() == DA_VECTOR) {
        const Vector vector = value.GetVector();
        if (!std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z)) {
            SayWhyNotGrown(path, what + " is not finite at this scale");
            return false;
        }
    }
    if (held.GetType() == DA_NIL) return true;
    node.SetParameter(DescID(id), held);
    float taken = 0;
    modifier.GetParameterContainer().GetParameterValue(index, taken);
    int takenCount = 0;
    modifier.GetParameterContainer().GetParameterValue(index, takenCount);
    const std::wstring text = held.GetType() == DA_REAL ? Core::OperatorTemplate::GetStringWithoutTrailingZeroes(taken)
                                                        : std::to_wstring(takenCount);
    PlPrintf("The groom %s sets %s beyond its range: it takes %s", path.Utf8().c_str(), what.c_str(),
             ToMultiByteChar(text).c_str());
    return true;
}

/// Why a groom's list of sides names one that no side count reaches: sides count from the first that the side
/// control shows to the most sides that the modifier takes. Null when it names none.
const char* FindSidesFault(const std::wstring& text, BaseList2D& node) {
    Description description;
    if (!node.GetDescription(&description)) return nullptr;
    const DescriptionEntry* first = description.Find(DescID(PropagationModifier::SelectedSide));
    const DescriptionEntry* most = description.Find(DescID(PropagationModifier::SideCount));
    const double low = first ? first->settings.GetFloat(DESC_MIN) : 1;
    const double high = most && most->settings.Contains(DESC_MAX) ? most->settings.GetFloat(DESC_MAX) : INT_MAX;
    std::vector<double> sides;
    Core::Split(text, L' ', sides);
    const bool isWithin = std::ranges::all_of(sides, [&](double side) { return side >= low && side <= high; });
    return isWithin ? nullptr : "names a side beyond the sides that Propagation takes";
}

/// An entry's last value of a name, which is the one that it sets; null without one.
const std::wstring* FindLastValue(const Core::OperatorTemplate& entry, std::string_view name) {
    const auto& values = entry.parameterValues;
    const auto given =
        std::find_if(values.rbegin(), values.rend(), [&](const auto& pair) { return pair.first == name; });
    return given != values.rend() ? &given->second : nullptr;
}

/// The numbers of an entry's last value of a name, none without one. Read once its values are known to be numbers.
template <class Number>
std::vector<Number> GetNumbers(const Core::OperatorTemplate& entry, std::string_view name) {
    std::vector<Number> numbers;
    const std::wstring* given = FindLastValue(entry, name);
    if (given && !given->empty()) Core::Split(*given, L' ', numbers);
    return numbers;
}

/// The values in each sample that Generate Strand Data stores, as its target takes them: three for texture
/// coordinates, one for each channel for strand data, and one otherwise. Zero where it writes none.
std::size_t GetSampleComponentCount(const Core::OperatorTemplate& entry) {
    using Quorvel::Plumara::GuideDataGenerator;
    using Target = GuideDataGenerator::TargetData;
    static constexpr std::wstring_view targets[] = {
        L"ExistingStrandDataChannel", L"NewStrandDataChannel", L"StrandGroups", L"StrandIds", L"Widths",
        L"TextureCoordinates",        L"StrandRotations"};
    auto target = Target::NewStrandDataChannel;
    if (const std::wstring* given = FindLastValue(entry, GuideDataGenerator::TargetDataParameterName)) {
        const auto* named = std::ranges::find(targets, std::wstring_view(*given));
        if (named == std::end(targets)) return 0;
        target = static_cast<Target>(named - std::begin(targets));
    }
    switch (target) {
        case Target::TextureCoordinates: return 3;
        case Target::ExistingStrandDataChannel:
        case Target::NewStrandDataChannel: {
            const auto count = GetNumbers<int>(entry, GuideDataGenerator::SampleValueCountParameterName);
            if (count.empty()) return 1;
            return count.size() == 1 && count[0] > 0 ? static_cast<std::size_t>(count[0]) : 0;
        }
        default: return 1;
    }
}

/// Why the values that Generate Strand Data stores do not fit the strands that they say they are of: each named strand
/// begins its samples at a first index, in order and within the values. An older form gives one count of samples for
/// every strand in place of the first indices, and is taken as it is. Null when they fit.
std::optional<std::string> FindStoredValuesFault(const Core::OperatorTemplate& entry) {
    using Quorvel::Plumara::GuideDataGenerator;
    if (entry.type != static_cast<Core::OperatorTypeId>(Quorvel::Plumara::OperatorType::GenerateStrandData))
        return std::nullopt;
    const auto values = GetNumbers<double>(entry, GuideDataGenerator::StoredValuesParameterName);
    const auto ids = GetNumbers<double>(entry, GuideDataGenerator::StoredValueStrandIdsParameterName);
    const auto firsts = GetNumbers<double>(entry, GuideDataGenerator::StoredValueFirstVertexIndicesParameterName);
    if (firsts.empty() || firsts.front() != 0) return std::nullopt;
    const std::string what = "the stored values of " + std::string(GuideDataGenerator::OperatorName);
    if (ids.size() != firsts.size())
        return fmt::format("{} name {} strands but begin {}", what, ids.size(), firsts.size());
    if (!std::ranges::is_sorted(firsts)) return what + " begin strands out of order";
    // The first indices count samples, each of as many values as the target takes.
    const std::size_t components = GetSampleComponentCount(entry);
    if (components == 0) return std::nullopt;
    if (values.size() % components != 0)
        return fmt::format("{} are {}, which are not samples of {}", what, values.size(), components);
    if (firsts.back() > static_cast<double>(values.size() / components))
        return fmt::format("{} are {}, fewer than their strands take", what, values.size());
    return std::nullopt;
}

/// Why a value of a groom is none that the node's own parameter takes, beyond its type: a ramp that the host's ramp
/// cannot be, or sides that no side count reaches. Checked before any value is set, so that nothing of it is made.
bool AreValuesTaken(const Core::OperatorTemplate& entry, PlModifier& modifier, const Filename& path) {
    Core::IParameterContainer& container = modifier.GetParameterContainer();
    BaseList2D& node = *modifier.GetObject();
    for (const auto& [name, text] : entry.parameterValues) {
        const int index = container.GetParameterId(name.c_str());
        const int id = index != Core::InvalidParameterId ? modifier.GetNodeParamId(index) : 0;
        const char* fault = nullptr;
        if (id > 0 && node.GetParameter(DescID(id)).GetType() == SplineData::TypeId)
            fault = FindRampFault(text);
        else if (node.GetType() == PluginId::PropagationModifier &&
                 name == Quorvel::Plumara::Propagator::PerStrandSideIndicesParameterName)
            fault = FindSidesFault(text, node);
        if (fault) {
            SayWhyNotGrown(path, "the value \"" + Abbreviate(text) + "\" of " + name + " of " + GetOperatorName(entry) +
                                     " " + fault);
            return false;
        }
    }
    if (const std::optional<std::string> fault = FindStoredValuesFault(entry)) {
        SayWhyNotGrown(path, *fault);
        return false;
    }
    return true;
}

/// Sets again, at `worldScale`, the values of the entry that lie in the world; those that it does not hold take their
/// defaults at that scale, as the others do at theirs.
void SetWorldSpaceValues(const Core::OperatorTemplate& entry, Core::IParameterContainer& container, float worldScale,
                         float detail) {
    const Core::OperatorDefinition* definition = OperatorDefinitionLibraryInstance().GetDefinition(entry.type);
    if (!definition) return;
    for (const char* name : GetWorldSpaceParameters(entry.type, container)) {
        const Core::ParameterDefinition* parameter = definition->GetDefinition(name);
        const int id = container.GetParameterId(name);
        if (!parameter || id == Core::InvalidParameterId) continue;
        if (const std::wstring* given = FindLastValue(entry, name))
            Core::OperatorTemplate::SetParameterValue(container, given->c_str(), nullptr, *parameter, id, worldScale,
                                                      detail);
        else
            Core::OperatorTemplate::SetParameterValue(container, nullptr, &parameter->defaultValue, *parameter, id,
                                                      worldScale, detail);
    }
}

/// The entry without its stored values where it says that they are world positions, which are set at a scale of
/// their own: reading them at the hair's first would only be undone. Null for any other entry.
std::optional<Core::OperatorTemplate> GetWithoutWorldValues(const Core::OperatorTemplate& entry) {
    using Quorvel::Plumara::GuideDataGenerator;
    if (entry.type != static_cast<Core::OperatorTypeId>(Quorvel::Plumara::OperatorType::GenerateStrandData))
        return std::nullopt;
    const std::wstring* method = FindLastValue(entry, GuideDataGenerator::GenerationMethodParameterName);
    if (!method || *method != L"WorldSpacePosition") return std::nullopt;
    Core::OperatorTemplate without;
    without.type = entry.type;
    for (const auto& pair : entry.parameterValues)
        if (pair.first != GuideDataGenerator::StoredValuesParameterName) without.parameterValues.push_back(pair);
    return without;
}

/// Applies an entry's values to its modifier, each held within the limits of its parameter. Lengths in the hair's
/// space are set at `distanceScale`, those in the world at `worldScale`.
bool SetValues(const Core::OperatorTemplate& entry, PlModifier& modifier, float distanceScale, float worldScale,
               float detail, const Filename& path) {
    Core::IParameterContainer& container = modifier.GetParameterContainer();
    if (!AreValuesTaken(entry, modifier, path)) return false;
    const bool isWorldApart = worldScale != distanceScale;
    const std::optional<Core::OperatorTemplate> without =
        isWorldApart ? GetWithoutWorldValues(entry) : std::optional<Core::OperatorTemplate>();
    const auto set = [&](const Core::OperatorTemplate& values) {
        return values.SetParameterValues(container, OperatorDefinitionLibraryInstance(), distanceScale, detail);
    };
    // Should the container not take the entry's values as world positions, it takes them all as they come.
    if (!set(without ? *without : entry) ||
        (without && GetWorldSpaceParameters(entry.type, container).empty() && !set(entry))) {
        SayWhyNotGrown(path, "the values of " + GetOperatorName(entry) + " cannot be set");
        return false;
    }
    if (isWorldApart) SetWorldSpaceValues(entry, container, worldScale, detail);
    for (const auto& [name, text] : entry.parameterValues) {
        const int index = container.GetParameterId(name.c_str());
        if (index != Core::InvalidParameterId &&
            !HoldWithinLimits(modifier, index, name + " of " + GetOperatorName(entry), path))
            return false;
    }
    return true;
}

/// Whether the stack above the base begins with an operator that makes strands: the others shape the strands that
/// come to them, and a groom grows no others. Says why in one line when it does not.
bool BeginsWithStrands(const Core::Template& groom, const Filename& path) {
    using Quorvel::Plumara::OperatorType;
    const std::vector<Core::OperatorTemplate>& entries = groom.GetOperators();
    const auto makesStrands = [](Core::OperatorTypeId type) {
        return type == Core::OperatorTypeId(OperatorType::GuidesFromMesh) ||
               type == Core::OperatorTypeId(OperatorType::GuidesFromCurves);
    };
    if (entries.size() > 1 && makesStrands(entries[1].type)) return true;
    SayWhyNotGrown(path, entries.size() > 1 ? "its stack begins with " + GetOperatorName(entries[1]) +
                                                  ", which makes no strands: a stack begins with GuidesFromMesh or "
                                                  "GuidesFromCurves"
                                            : "its stack holds no operator above its base");
    return false;
}

/// Takes out what a refused groom has made, so that a groom either grows whole or leaves the scene as it was.
void RemoveMade(std::initializer_list<BaseObject*> objects) {
    for (BaseObject* object : objects)
        if (object) std::ignore = object->Remove();
}

bool BuildGroom(const Core::Template& groom, BaseDocument& doc, const AtomArray& selection, double scale, float detail,
                const Filename& path, bool mustMakeStrands) {
    const float distanceScale = GetGroomDistanceScale(scale);
    const std::vector<Core::OperatorTemplate>& entries = groom.GetOperators();
    if (!AreValuesReadable(groom, path)) return false;
    BaseObject* madeBase = nullptr;
    const BaseObject* base = CreateDistributionObject(doc, selection, entries.front(), path, madeBase);
    if (!base) return false;
    if (mustMakeStrands && !BeginsWithStrands(groom, path)) {
        RemoveMade({madeBase});
        return false;
    }

    BaseObject* hair = CreateHairObject(doc, groom.GetName());
    // The hair takes on the scale at which its base is seen, which the world holds already.
    const float worldScale = GetGroomDistanceScale(scale * GetSeenScale(base));
    for (size_t i = 1; i < entries.size(); ++i) {
        PlModifier* modifier = AddHairOperator(*hair, entries[i], base);
        if (!modifier) continue;
        if (!SetValues(entries[i], *modifier, distanceScale, worldScale, detail, path)) {
            RemoveMade({hair, madeBase});
            return false;
        }
        modifier->LoadFromGroom();
    }
    return true;
}

}  // namespace

const char* FindRampFault(const std::wstring& text) {
    std::vector<double> numbers;
    Core::Split(text, L' ', numbers);
    if (numbers.size() < 2 || numbers.size() % 2 != 0) return "is not pairs of a position and a value";
    if (numbers.size() / 2 > SplineData::MostKnots) return "has more knots than a ramp takes";
    if (!std::ranges::all_of(numbers, [](double number) { return number >= 0 && number <= 1; }))
        return "has a knot outside the ramp's range of 0 to 1";
    return nullptr;
}

std::string FindHiddenCharacterFault(std::wstring_view name) {
    if (std::ranges::any_of(name, IsControl)) return "cannot hold a control character";
    if (std::ranges::any_of(name, TurnsDirection))
        return "cannot hold a character that turns the direction of the text";
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (IsInvisible(name[at]) && !IsSpellingJoiner(name, at)) return "cannot hold a character that shows nothing";
    }
    return {};
}

std::string FindGroomNameFault(std::wstring_view name) {
    if (std::ranges::all_of(name, [](wchar_t c) { return IsWhiteSpace(c) || IsInvisible(c); })) return "is blank";
    if (name == L"." || name == L"..") return "cannot be . or ..";
    if (name.find(L'/') != std::wstring_view::npos) return "cannot hold a /";
    return FindHiddenCharacterFault(name);
}

AtomArray GetGroomBaseObjects(const BaseDocument* doc) {
    if (!doc) return {};
    BaseTag* tag = doc->GetActiveTag();
    return tag && tag->GetType() == Tpolygonselection ? AtomArray{tag} : doc->GetActiveObjects();
}

bool CreateGroomFileFilter(const Filename& path, const AtomArray& selection, std::string* why) {
    Core::Template groom;
    std::string fault;
    if (!Load(groom, path, fault)) {
        if (why) *why = std::move(fault);
        return false;
    }
    const Core::OperatorTemplate& base = groom.GetOperators().front();
    return selection.empty() || (base.optional && CanServeAsBase(selection.front(), base.type));
}

bool CreateGroom(const Filename& path, BaseDocument* doc, const AtomArray& selection, double scale, double detail,
                 bool mustMakeStrands) {
    if (!doc) return false;
    Core::Template groom;
    if (std::string why; !Load(groom, path, why)) {
        PlPrintf("The groom %s cannot be read: %s", path.Utf8().c_str(), why.c_str());
        return false;
    }

    bool isComplete = false;
    doc->StartUndo();
    try {
        isComplete = BuildGroom(groom, *doc, selection, scale, static_cast<float>(detail), path, mustMakeStrands);
    } catch (const std::exception& error) {
        QV_LOG_ERROR("A value of the groom {} cannot be read: {}", path.Utf8(), error.what());
    }
    doc->EndUndo();
    EventAdd();
    return isComplete;
}

float GetGroomDistanceScale(double scale) {
    return static_cast<float>(scale / GetSceneToCentimeterScale());
}

double GetSeenScale(const BaseObject* object) {
    if (!object) return 1;
    // A mirror turns the object over and leaves it its size.
    const Vector own = object->GetRelScale();
    const double mean = (std::abs(own.x) + std::abs(own.y) + std::abs(own.z)) / 3 * GetParentsScale(*object);
    return mean != 0 ? mean : 1;
}

std::vector<const char*> GetWorldSpaceParameters(Core::OperatorTypeId type,
                                                 const Core::IParameterContainer& container) {
    using Quorvel::Plumara::GuideDataGenerator;
    if (type != static_cast<Core::OperatorTypeId>(Quorvel::Plumara::OperatorType::GenerateStrandData)) return {};
    const int id = container.GetParameterId(GuideDataGenerator::GenerationMethodParameterName);
    int method = 0;
    if (id != Core::InvalidParameterId) container.GetParameterValue(id, method);
    if (method != static_cast<int>(GuideDataGenerator::GenerationMethod::WorldSpacePosition)) return {};
    return {GuideDataGenerator::StoredValuesParameterName, GuideDataGenerator::MinimumSourceValueParameterName,
            GuideDataGenerator::MaximumSourceValueParameterName};
}

double GetParentsScale(const BaseObject& object) {
    const Matrix up = object.GetUpMg();
    return (up.v1.GetLength() + up.v2.GetLength() + up.v3.GetLength()) / 3;
}

std::unique_ptr<BaseBitmap> LoadThumbnail(const Filename& path) {
    constexpr double PixelRatio = 1.5;
    return CreateBitmapFromPngData(
        Core::Template::LoadThumbnailPngBase64(ToWString(path.GetString()),
                                               OperatorDefinitionLibraryInstance().GetRootElementName()),
        PixelRatio);
}

std::unique_ptr<BaseBitmap> CreateBitmapFromPngData(std::string_view base64, double pixelRatio) {
    bstring bytes;
    FromBase64(base64, bytes);
    auto bitmap = std::make_unique<BaseBitmap>();
    if (bytes.empty() || !bitmap->InitFromPng({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        return nullptr;
    bitmap->AddChannel();
    bitmap->SetData(BASEBITMAP_DATA_GUIPIXELRATIO, pixelRatio);
    return bitmap;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
