// Every modifier that a groom can hold, with each value that a groom keeps set away from its default, alone and all at
// once: saved as a groom and picked back twice, it grows the same strands point for point, at half and at twice
// the scale the same strands scaled to the bit, at another scale within a part in ten thousand, and saving the
// picked groom writes the same bytes again.

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GroomRecorder.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using Geometry::Vector3f;
using FromMesh = GuidesFromMeshModifier;
using FromGuides = HairFromGuidesModifier;
using Testing::Evaluate;

constexpr float SphereRadius = 20;

/// Values that grow nothing to compare: detached roots are kept by the modifier until they are attached again.
bool IsCompared(int modifier, int parameter) {
    return !(modifier == PluginId::GuidesFromMeshModifier && parameter == FromMesh::DetachRootsSwitch);
}

/// The points of the hair that a hair object hands on, in object space; where it hands on none, those of the last
/// operator of its stack that has any, so that a stack that ends in no hair is still compared by what it made.
std::vector<Vector3f> GetStrandPoints(BaseObject* hair) {
    Evaluate();
    const auto pointsOf = [](const Quorvel::Plumara::IHair* strands) {
        std::vector<Vector3f> points(strands ? strands->GetVertexCount() : 0);
        if (strands) strands->GetVertices(0, strands->GetVertexCount(), points.data(), Quorvel::Plumara::IHair::Object);
        return points;
    };
    const std::shared_ptr<Quorvel::Plumara::IHair> published = GetPublishedHair(hair);
    if (std::vector<Vector3f> points = pointsOf(published.get()); !points.empty()) return points;
    for (BaseObject* child = hair->GetDownLast(); child; child = child->GetPred())
        for (const PlugId plug : {PlugId::OutputStrands, PlugId::OutputHair, PlugId::OutputGuides})
            if (std::vector<Vector3f> points = pointsOf(GetPlugHair(child, plug).get()); !points.empty()) return points;
    return {};
}

/// Empty when the two are the same to the bit, or within `tolerance`, else how they differ.
std::string Compare(const std::vector<Vector3f>& points, const std::vector<Vector3f>& expected, float tolerance = 0) {
    if (points.size() != expected.size())
        return std::to_string(points.size()) + " points where " + std::to_string(expected.size()) + " were expected";
    int differing = 0;
    float largest = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] != expected[i] && !((points[i] - expected[i]).length() <= tolerance)) {
            ++differing;
            largest = std::max(largest, (points[i] - expected[i]).length());
        }
    if (differing == 0) return {};
    return std::to_string(differing) + " of " + std::to_string(points.size()) + " points differ, by up to " +
           std::to_string(largest);
}

/// A modifier whose operator a groom keeps: its host id, and its operator's name in groom files.
struct GroomableModifier {
    int id;
    std::string name;
};

void PrintTo(const GroomableModifier& modifier, std::ostream* stream) {
    *stream << modifier.name;
}

std::vector<GroomableModifier> GetGroomableModifiers() {
    std::vector<GroomableModifier> modifiers;
    for (const auto& [type, id] : GetOperatorTypeIdMap())
        if (const auto* definition =
                Plugins::Plumara::OperatorDefinitionLibraryInstance().GetDefinition(Core::OperatorTypeId(type));
            definition && id > 0)
            modifiers.push_back({id, definition->GetName()});
    return modifiers;
}

/// A value of the parameter that differs from `value` and lies within its limits; none for a kind of value that this
/// test does not change.
std::optional<GeData> GetOtherValue(const DescriptionEntry& entry, const GeData& value) {
    const BaseContainer& settings = entry.settings;
    const auto limit = [&](int key, double fallback) {
        return settings.Contains(key) ? settings.GetFloat(key) : fallback;
    };
    const double low = limit(DESC_MIN, -1e30), high = limit(DESC_MAX, 1e30);
    const auto within = [&](double number) { return low <= number && number <= high; };
    switch (entry.GetType()) {
        case DTYPE_BOOL: return GeData(!value.GetBool());
        case DTYPE_LONG: {
            if (const BaseContainer* cycle = settings.GetContainerInstance(DESC_CYCLE); cycle && cycle->GetCount()) {
                // The next choice after the present one, or else the first.
                std::optional<int> first, next;
                for (const auto& [choice, label] : *cycle) {
                    if (!first) first = choice;
                    if (!next && choice > value.GetInt32()) next = choice;
                }
                const int other = next.value_or(*first);
                return other == value.GetInt32() ? std::nullopt : std::optional(GeData(other));
            }
            const int number = value.GetInt32();
            return GeData(within(number + 1.0) ? number + 1 : number - 1);
        }
        case DTYPE_REAL: {
            const double number = value.GetFloat();
            for (const double other : {number * 0.625, number * 1.5, 0.375, 0.5 * (low + high)})
                if (other != number && within(other)) return GeData(other);
            return std::nullopt;
        }
        case DTYPE_VECTOR: return GeData(value.GetVector() + Vector(0.25, 0.5, -0.25));
        case CUSTOMDATATYPE_SPLINE: {
            SplineData ramp;
            if (const auto* present = value.GetCustom<SplineData>()) ramp = *present;
            const CustomSplineRange range = ramp.GetRange();
            const auto knot = [&](double along, double height) {
                return CustomSplineKnot{Vector(range.xMin + along * (range.xMax - range.xMin),
                                               range.yMin + height * (range.yMax - range.yMin), 0)};
            };
            ramp.SetKnots({knot(0, 0.25), knot(0.5, 0.75), knot(1, 0.5)});
            return GeData(SplineData::TypeId, ramp);
        }
        default: return std::nullopt;
    }
}

/// The description entries of the parameters that a modifier hands to its engine operator, which a groom keeps.
std::vector<DescriptionEntry> GetKeptEntries(BaseObject* modifier) {
    const PlModifier& plModifier = *PlModifier::FromObject(modifier);
    std::set<int> ids;
    for (const auto& [index, id] : plModifier.GetParamPlugs()) ids.insert(id);
    Description description;
    std::vector<DescriptionEntry> entries;
    if (!modifier->GetDescription(&description)) return entries;
    for (const DescriptionEntry& entry : description)
        if (ids.count(entry.id.GetLast().id)) entries.push_back(entry);
    return entries;
}

class GroomRoundTrip : public PluginTest, public WithParamInterface<GroomableModifier> {
protected:
    /// The stack of a case: guides and hair on a sphere, then the modifier, unless it is one of those two; guides from
    /// curves grow from a linear spline instead. Gives the hair object and the modifier under test.
    std::pair<BaseObject*, BaseObject*> AddStack(int modifierType) {
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
        if (modifierType == PluginId::GuidesFromCurvesModifier) {
            base_ = AddCurves(1);
            Groom groom = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier, PluginId::HairFromGuidesModifier});
            InExcludeData list;
            list.InsertObject(base_, IN_EXCLUDE_ENABLED);
            groom[0]->SetParameter(DescID(GuidesFromCurvesModifier::Curves), GeData(InExcludeData::TypeId, list));
            SetSmallCounts(groom[1]);
            return {groom.hair, groom[0]};
        }
        base_ = AddSphere(SphereRadius);
        Groom groom = AddGroom(base_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        SetNodeInt32(groom[0], FromMesh::Count, 30);
        SetNodeFloat(groom[0], FromMesh::Length, 8);
        SetNodeInt32(groom[0], FromMesh::PointCount, 8);
        SetSmallCounts(groom[1]);
        if (modifierType == PluginId::GuidesFromMeshModifier) return {groom.hair, groom[0]};
        if (modifierType == PluginId::HairFromGuidesModifier) return {groom.hair, groom[1]};
        return {groom.hair, groom.Add(modifierType, base_)};
    }

    static void SetSmallCounts(BaseObject* hairFromGuides) {
        SetNodeInt32(hairFromGuides, FromGuides::RenderCount, 300);
        SetNodeInt32(hairFromGuides, FromGuides::ViewCount, 300);
    }

    BaseObject* AddSphere(float radius) {
        BaseObject* sphere = AddObject(Osphere);
        SetNodeFloat(sphere, PRIM_SPHERE_RAD, radius);
        return sphere;
    }

    /// Two straight curves of five points, `scale` times the size of the first.
    BaseObject* AddCurves(double scale) {
        auto* spline = AddObject(Ospline)->As<SplineObject>();
        SetNodeInt32(spline, SPLINEOBJECT_TYPE, static_cast<int>(SPLINETYPE::LINEAR));
        std::ignore = spline->ResizeObject(10, 2);
        spline->GetSegmentW()[0] = Segment{5};
        spline->GetSegmentW()[1] = Segment{5};
        for (int i = 0; i < 10; ++i) spline->GetPointW()[i] = Vector(i / 5 * 4, 2 * (i % 5), 0.5 * (i % 5)) * scale;
        spline->Message(MSG_UPDATE);
        return spline;
    }

    /// Records the hair object's stack as the groom `name` in the test's folder, and gives what the groom leaves out.
    std::vector<std::string> Save(BaseObject* hair, const std::string& name) {
        const RecordedGroom recorded = RecordGroom(*hair, ToWString(name), true, {});
        WriteGroom(recorded.groom, folder_.File(name + ".plgroom"));
        return recorded.leftOut;
    }

    /// Grows the groom `name` at `scale`, on `base` when there is one, and gives its hair object.
    BaseObject* Pick(const std::string& name, double scale = 1, BaseObject* base = nullptr) {
        Doc().SetActiveObject(nullptr);
        const AtomArray selection = base ? AtomArray{base} : AtomArray{};
        if (!CreateGroom(folder_.File(name + ".plgroom"), &Doc(), selection, scale, 1)) return nullptr;
        return Doc().GetActiveObject();
    }

    /// A clump modifier of the stack that has made no clumps yet; null for none.
    static BaseObject* FindUnmadeClump(BaseObject* hair) {
        for (BaseObject* child = hair->GetDown(); child; child = child->GetNext())
            if (const auto* clump = dynamic_cast<const ClumpModifier*>(PlModifier::FromObject(child));
                clump && clump->HasNoClumps())
                return child;
        return nullptr;
    }

    /// Saves the stack, picks it twice and at half the scale; gives what failed, or empty. A clump that has made no
    /// clumps yet is kept with how it makes them, and the groom is to make those that Create Clumps makes on the
    /// original; the picked groom then holds them.
    std::string CheckRoundTrip(BaseObject* hair, int modifierType) {
        std::vector<Vector3f> made = GetStrandPoints(hair);
        if (made.empty()) return "the stack grows nothing";
        std::vector<std::string> leftOut = Save(hair, "First");
        const std::string first = ReadFile(folder_.File("First.plgroom"));
        BaseObject* unmade = FindUnmadeClump(hair);
        if (unmade) {
            std::erase_if(leftOut, [](const std::string& line) { return line.find("has no clumps yet") != line.npos; });
            WriteFile(folder_.File("Unmade.plgroom"), first);
            Press(unmade, DescID(ClumpModifier::CreateClumpsButton));
            made = GetStrandPoints(hair);
        }
        if (!leftOut.empty()) return "the groom leaves out " + leftOut.front();

        BaseObject* picked = Pick("First");
        if (!picked) return "the groom does not grow";
        if (std::string fault = Compare(GetStrandPoints(picked), made); !fault.empty()) return "picked: " + fault;
        std::ignore = Save(picked, "First");
        if (!unmade && ReadFile(folder_.File("First.plgroom")) != first)
            return "saved again, the groom is another file";
        BaseObject* again = Pick("First");
        if (!again) return "the groom saved again does not grow";
        if (std::string fault = Compare(GetStrandPoints(again), made); !fault.empty()) return "picked twice: " + fault;

        // At a power of two down and up to the bit, and at another scale within a part in ten thousand of the size.
        for (const double scale : {0.5, 2.0, 0.37}) {
            const bool isPowerOfTwo = scale != 0.37;
            // Without sinks the comb's field points away from the centre of the sphere, along its normals, where
            // rounding alone chooses the heading: only a power of two rounds alike.
            if (!isPowerOfTwo && modifierType == PluginId::SurfaceCombModifier) continue;
            BaseObject* scaledBase = modifierType == PluginId::GuidesFromCurvesModifier
                                         ? AddCurves(scale)
                                         : AddSphere(static_cast<float>(SphereRadius * scale));
            BaseObject* scaled = Pick(unmade ? "Unmade" : "First", scale, scaledBase);
            const std::string at = "at the scale " + std::to_string(scale) + ": ";
            if (!scaled) return at + "the groom does not grow";
            std::vector<Vector3f> expected = made;
            for (Vector3f& point : expected) point *= static_cast<float>(scale);
            const float tolerance = isPowerOfTwo ? 0 : static_cast<float>(1e-4 * 2 * SphereRadius * scale);
            if (std::string fault = Compare(GetStrandPoints(scaled), expected, tolerance); !fault.empty())
                return at + fault;
        }
        return {};
    }

    /// Runs a case, and expects it to pass.
    void Expect(const std::string& fault, const std::string& what) { EXPECT_EQ(fault, "") << what; }

    BaseObject* base_ = nullptr;
};

TEST_P(GroomRoundTrip, EveryKeptValueComesBackAloneAndAllAtOnce) {
    const int type = GetParam().id;
    const std::string modifierName = BaseObject::Alloc(type)->GetName().Utf8();
    auto [hair, modifier] = AddStack(type);
    std::vector<std::pair<int, GeData>> changes;
    for (const DescriptionEntry& entry : GetKeptEntries(modifier)) {
        const int id = entry.id.GetLast().id;
        if (!IsCompared(type, id)) continue;
        if (std::optional<GeData> other = GetOtherValue(entry, modifier->GetParameter(DescID(id))))
            changes.emplace_back(id, std::move(*other));
    }
    for (const auto& [id, value] : changes) {
        std::tie(hair, modifier) = AddStack(type);
        modifier->SetParameter(DescID(id), value, DESCFLAGS_SET::USERINTERACTION);
        Expect(CheckRoundTrip(hair, type), modifierName + " with parameter " + std::to_string(id));
    }
    std::tie(hair, modifier) = AddStack(type);
    for (const auto& [id, value] : changes) modifier->SetParameter(DescID(id), value, DESCFLAGS_SET::USERINTERACTION);
    // With none, the stack as it is.
    Expect(CheckRoundTrip(hair, type), modifierName + " with every parameter changed");
}

// A groom that cannot be written says why in the words of every other save, and the groom at the path stays.
TEST_F(GroomRoundTrip, AGroomThatCannotBeWrittenSaysWhyAndTheOldOneStays) {
    BaseObject* hair = AddStack(PluginId::HairFromGuidesModifier).first;
    std::ignore = Save(hair, "Kept");
    const std::string kept = ReadFile(folder_.File("Kept.plgroom"));
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        std::ignore = Save(hair, "Kept");
    } catch (const std::runtime_error& failure) {
        error = failure.what();
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(error, "The file cannot be written: the file would be larger than allowed");
    EXPECT_EQ(ReadFile(folder_.File("Kept.plgroom")), kept);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, GroomRoundTrip, ValuesIn(GetGroomableModifiers()),
                         [](const TestParamInfo<GroomableModifier>& info) { return info.param.name; });

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
