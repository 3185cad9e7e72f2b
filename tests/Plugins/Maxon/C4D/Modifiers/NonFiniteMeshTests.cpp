// A scene may hold a polygon object with a point that is not finite, and a script may set one. Every modifier that
// reads such a mesh fails, naming it, and keeps what it showed; once the mesh is finite again the stack computes again.

#include <cmath>
#include <fstream>
#include <functional>

#include "Platform/Host/Application/User.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Dynamics/RuvoPhysicsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PushAwayFromSurfaceModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ResolveCollisionsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using Testing::Edit;
using Testing::Evaluate;
using Testing::GetAllStrands;
using Testing::StrandPoints;
using Testing::ToVector;
using Method = Quorvel::Plumara::GuideDataGenerator::GenerationMethod;

/// The first plug of these that an operator has holds what it shows.
constexpr PlugId OutputPlugs[] = {PlugId::OutputStrands, PlugId::OutputHair, PlugId::OutputGuides};

/// Runs once, and leaves the strands as they are.
constexpr char StillScript[] = R"(
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return True
)";

GeData ListOf(const BaseObject* object) {
    InExcludeData list;
    list.InsertObject(object, IN_EXCLUDE_ENABLED);
    return GeData(InExcludeData::TypeId, list);
}

int CountNonFinite(const StrandPoints& strands) {
    int count = 0;
    for (const auto& points : strands)
        count += int(std::ranges::count_if(points, [](auto& p) { return !p.IsFinite(); }));
    return count;
}

/// How many points of an object, of its caches and of what hangs below it are not finite.
int CountNonFinitePoints(const BaseObject* object) {
    if (!object) return 0;
    int count = CountNonFinitePoints(object->GetCache()) + CountNonFinitePoints(object->GetDeformCache());
    if (const auto* points = object->As<PointObject>())
        count += int(std::ranges::count_if(points->GetPointR(), [](const Vector& p) {
            return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
        }));
    for (const BaseObject* child = object->GetDown(); child; child = child->GetNext())
        count += CountNonFinitePoints(child);
    return count;
}

/// How strands differ from those expected: "" when they are the same.
std::string Compare(const StrandPoints& strands, const StrandPoints& expected) {
    if (strands == expected) return "";
    std::size_t changed = 0;
    for (std::size_t strand = 0; strand < std::min(strands.size(), expected.size()); ++strand)
        changed += strands[strand] != expected[strand];
    return testing::PrintToString(strands.size()) + " strands for " + testing::PrintToString(expected.size()) + ", " +
           testing::PrintToString(changed) + " of them changed, " + testing::PrintToString(CountNonFinite(strands)) +
           " points not finite";
}

/// How far a point of the strands lies at most from the same point of those expected; infinite where they are not
/// the same strands.
float LargestGap(const StrandPoints& strands, const StrandPoints& expected) {
    if (strands.size() != expected.size()) return INFINITY;
    float largest = 0;
    for (std::size_t strand = 0; strand < strands.size(); ++strand) {
        if (strands[strand].size() != expected[strand].size()) return INFINITY;
        for (std::size_t point = 0; point < strands[strand].size(); ++point)
            largest = std::max(largest, Distance(strands[strand][point], expected[strand][point]));
    }
    return largest;
}

/// Guides and hair on a strip called Skin, and a second strip called Other that lies over it, for the modifiers that
/// take more meshes than their hair's.
class NonFiniteMeshTest : public Testing::PluginTest {
public:
    std::string WriteScript() const {
        const std::string path = folder_.File("still.py");
        std::ofstream(path) << StillScript;
        return path;
    }

protected:
    void SetUp() override {
        PluginTest::SetUp();
        MakeScene();
    }

    void MakeScene() {
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        skin_ = Testing::AddQuadStrip(2);
        skin_->SetName("Skin");
        other_ = Testing::AddQuadStrip(2);
        other_->SetName("Other");
        other_->SetMg(MatrixMove(Vector(0, 0.5, 0)));
        groom_ = Testing::AddGroom(skin_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 200);
        groom_[1]->SetParameter(HairFromGuidesModifier::ViewCount, 200);
        Evaluate();
    }

    static StrandPoints Shown(const BaseObject* op) {
        for (const PlugId plug : OutputPlugs)
            if (PlOperator::FromObject(op)->HasPlug(plug))
                if (const std::shared_ptr<Hair> hair = Testing::GetPlugHair(op, plug)) return GetAllStrands(*hair);
        return {};
    }

    static StrandPoints Published(BaseObject* hairObject) {
        const auto hair = Testing::GetPublishedHair(hairObject);
        return hair ? GetAllStrands(*hair) : StrandPoints();
    }

    static void SetPoint(PolygonObject& mesh, int index, const Vector& point) {
        mesh.GetPointW()[index] = point;
        mesh.Message(MSG_UPDATE);
        Evaluate();
    }

    PolygonObject* skin_ = nullptr;
    PolygonObject* other_ = nullptr;
    Testing::Groom groom_;
};

/// A modifier that reads a mesh, added to the groom, and the mesh that it reads.
struct Consumer {
    const char* name;
    /// Gives the modifier, and the mesh that it reads beside the hair's, or the skin.
    std::function<std::pair<BaseObject*, PolygonObject*>(NonFiniteMeshTest&, Testing::Groom&, PolygonObject& skin,
                                                         PolygonObject& other)>
        add;
};

TEST_F(NonFiniteMeshTest, EveryModifierThatReadsAMeshWithAPointThatIsNotFiniteFailsNamingItAndKeepsWhatItShowed) {
    const std::vector<Consumer> consumers = {
        {"Guides from Mesh", [](auto&, Testing::Groom& groom, PolygonObject& skin,
                                PolygonObject&) { return std::pair<BaseObject*, PolygonObject*>(groom[0], &skin); }},
        {"Push Away from Surface",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::PushAwayFromSurfaceModifier);
             Evaluate();
             Edit(op, PushAwayFromSurfaceModifier::CollisionObjects, ListOf(&other));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Resolve Collisions",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::ResolveCollisionsModifier);
             Evaluate();
             Edit(op, ResolveCollisionsModifier::CollisionObjects, ListOf(&other));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Ground Strands",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::GroundStrandsModifier, &other);
             Evaluate();
             Edit(op, GroundStrandsBase::Ungrounded, false);
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Generate Strand Data, distance",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::GenerateStrandDataModifier);
             Evaluate();
             Edit(op, GenerateStrandDataModifier::Objects, ListOf(&other));
             Edit(op, GenerateStrandDataModifier::Method, int(Method::StrandDistanceToObject));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Generate Strand Data, inside",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::GenerateStrandDataModifier);
             Evaluate();
             Edit(op, GenerateStrandDataModifier::Objects, ListOf(&other));
             Edit(op, GenerateStrandDataModifier::Method, int(Method::IsInsideObject));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Mesh from Strands, proxies",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::MeshFromStrandsModifier);
             Evaluate();
             Edit(op, MeshFromStrandsModifier::MeshType, Quorvel::Plumara::MeshFromHairGenerator::ProxyMesh);
             Edit(op, MeshFromStrandsModifier::Proxies, ListOf(&other));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Dynamics",
         [](NonFiniteMeshTest& test, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             BaseObject* op = groom.Add(PluginId::RuvoPhysicsModifier);
             Evaluate();
             Edit(op, RuvoPhysicsModifier::ScriptFile, Filename(test.WriteScript()));
             Edit(op, RuvoPhysicsModifier::CollisionObjects, ListOf(&other));
             return std::pair<BaseObject*, PolygonObject*>(op, &other);
         }},
        {"Hair from Mesh Strips",
         [](auto&, Testing::Groom& groom, PolygonObject&, PolygonObject& other) {
             std::ignore = groom.hair->Remove();
             groom = Testing::AddGroom(nullptr, {PluginId::HairFromMeshStripsModifier});
             Evaluate();
             Edit(groom[0], HairFromMeshStripsModifier::Strips, ListOf(&other));
             return std::pair<BaseObject*, PolygonObject*>(groom[0], &other);
         }},
        {"Baked Hair",
         [](auto&, Testing::Groom& groom, PolygonObject& skin, PolygonObject&) {
             Testing::Press(groom[1], BakeableInterface::BakeButton);
             BaseObject* baked = groom.hair->GetDown();
             EXPECT_EQ(baked->GetType(), PluginId::BakedHairModifier);
             groom.operators = {baked};
             return std::pair<BaseObject*, PolygonObject*>(baked, &skin);
         }},
        {"Baked Guides",
         [](auto&, Testing::Groom& groom, PolygonObject& skin, PolygonObject&) {
             Testing::Press(groom[0], BakeableInterface::BakeButton);
             BaseObject* baked = groom.hair->GetDown();
             EXPECT_EQ(baked->GetType(), PluginId::BakedGuidesModifier);
             groom.operators = {baked, baked->GetNext()};
             return std::pair<BaseObject*, PolygonObject*>(baked, &skin);
         }},
    };
    // The engine holds points as floats: one beyond their range is as infinite there.
    const std::vector<double> badValues = {NAN, INFINITY, -INFINITY, 1e39};

    for (const Consumer& consumer : consumers) {
        SCOPED_TRACE(consumer.name);
        MakeScene();
        const auto [op, mesh] = consumer.add(*this, groom_, *skin_, *other_);
        Evaluate();
        ASSERT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        const StrandPoints shown = Shown(op), published = Published(groom_.hair);
        ASSERT_THAT(published, Not(IsEmpty()));
        ASSERT_EQ(CountNonFinite(published), 0);
        const Vector kept = mesh->GetPointR()[3];
        TakeConsole();
        Host::TakePrompts();

        for (const double bad : badValues) {
            SCOPED_TRACE(bad);
            SetPoint(*mesh, 3, Vector(kept.x, bad, kept.z));
            EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                        HasSubstr(op->GetName().Utf8() + " failed: A point of the mesh " + mesh->GetName().Utf8() +
                                  " is not finite"));
            EXPECT_EQ(Compare(Shown(op), shown), "") << "in what the modifier shows";
            const StrandPoints after = Published(groom_.hair);
            EXPECT_EQ(CountNonFinite(after), 0) << "of " << after.size() << " published strands";
            EXPECT_EQ(CountNonFinitePoints(groom_.hair), 0) << "in the hair object's caches";
            TakeConsole();
            Host::TakePrompts();
        }

        SetPoint(*mesh, 3, kept);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        EXPECT_EQ(Compare(Shown(op), shown), "");
        EXPECT_EQ(Compare(Published(groom_.hair), published), "");
    }
}

// A list with one object refused among others fails the modifier, and keeps it failed through edits that do not
// touch the list, until that object is finite again.
TEST_F(NonFiniteMeshTest, AListWithOneObjectRefusedAmongOthersStaysFailedUntilItIsFinite) {
    PolygonObject* third = Testing::AddQuadStrip(2);
    third->SetName("Third");
    third->SetMg(MatrixMove(Vector(0, 0.8, 0)));
    InExcludeData list;
    for (BaseObject* object : {static_cast<BaseObject*>(other_), static_cast<BaseObject*>(third)})
        list.InsertObject(object, IN_EXCLUDE_ENABLED);
    BaseObject* op = groom_.Add(PluginId::GenerateStrandDataModifier);
    Evaluate();
    Edit(op, GenerateStrandDataModifier::Objects, GeData(InExcludeData::TypeId, list));
    Edit(op, GenerateStrandDataModifier::Method, int(Method::StrandDistanceToObject));
    ASSERT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    const StrandPoints shown = Shown(op), published = Published(groom_.hair);

    SetPoint(*third, 3, Vector(1, NAN, 1));
    const std::string failure = "Generate Strand Data failed: A point of the mesh Third is not finite";
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), HasSubstr(failure));
    Host::TakePrompts();
    Edit(op, GenerateStrandDataModifier::UseTargetRange,
         !op->GetParameter(GenerateStrandDataModifier::UseTargetRange).GetBool());
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), HasSubstr(failure));
    EXPECT_EQ(Compare(Shown(op), shown), "");
    Host::TakePrompts();

    SetPoint(*third, 3, Vector(1, 0, 1));
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Compare(Published(groom_.hair), published), "");
}

// A matrix that places the points counts as they do, as that of a part joined into the mesh.
TEST_F(NonFiniteMeshTest, APartPlacedByAMatrixThatIsNotFiniteFailsTheMeshAsItsPointsWould) {
    const StrandPoints published = Published(groom_.hair);
    BaseObject* part = skin_->AppendChild(Testing::MakeQuadStrip(1));
    part->SetMl(MatrixScale(Vector(INFINITY, 1, 1)));
    Evaluate();
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                HasSubstr("Guides from Mesh failed: A point of the mesh Skin is not finite"));
    part->Delete();
    Evaluate();
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Compare(Published(groom_.hair), published), "");
}

// An edit that set the point, undone, gives the mesh and the hair back.
TEST_F(NonFiniteMeshTest, AnUndoneEditOfThePointGrowsTheHairAgain) {
    const StrandPoints published = Published(groom_.hair);
    ASSERT_TRUE(Doc().StartUndo());
    ASSERT_TRUE(Doc().AddUndo(UNDOTYPE::CHANGE, skin_));
    ASSERT_TRUE(Doc().EndUndo());
    SetPoint(*skin_, 3, Vector(INFINITY, 0, 1));
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), HasSubstr("A point of the mesh Skin is not finite"));
    Host::TakePrompts();
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    auto* skin = static_cast<PolygonObject*>(Doc().SearchObject("Skin"));
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetPointR()[3], Vector(1, 0, 1));
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_EQ(Compare(Published(groom_.hair), published), "");
}

// A scene saved with such a mesh keeps it as it was, and the baked strands with it: it opens failing, and grows the
// same hair once the point is finite again.
TEST_F(NonFiniteMeshTest, ASceneSavedWithSuchAMeshOpensWithNothingLostAndGrowsOnceItIsFinite) {
    Testing::Press(groom_[1], BakeableInterface::BakeButton);
    ASSERT_EQ(groom_.hair->GetDown()->GetType(), PluginId::BakedHairModifier);
    Edit(groom_.hair->GetDown(), GroundStrandsBase::Ungrounded, false);
    const StrandPoints published = Published(groom_.hair);
    const StrandPoints baked = GetAllStrands(*Testing::GetPlugHair(groom_.hair->GetDown(), PlugId::BakedHair));
    ASSERT_THAT(published, Not(IsEmpty()));
    const Vector kept = skin_->GetPointR()[3];
    SetPoint(*skin_, 3, Vector(kept.x, NAN, kept.z));
    ASSERT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), HasSubstr("A point of the mesh Skin is not finite"));
    Host::TakePrompts();

    SaveAndReload();
    Evaluate();
    BaseObject* hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    auto* skin = static_cast<PolygonObject*>(Doc().SearchObject("Skin"));
    ASSERT_TRUE(hair && skin);
    EXPECT_TRUE(std::isnan(skin->GetPointR()[3].y));
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                HasSubstr("Baked Hair failed: A point of the mesh Skin is not finite"));
    EXPECT_EQ(Compare(GetAllStrands(*Testing::GetPlugHair(hair->GetDown(), PlugId::BakedHair)), baked), "");
    Host::TakePrompts();

    SetPoint(*skin, 3, kept);
    EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    EXPECT_LT(LargestGap(Published(hair), published), 1e-5f);
}

// Grounded hair in a scene that opens with such a mesh keeps the grounding that the scene stored: once the mesh is
// finite again the strands follow it as they do in a scene that opened with it sound.
TEST_F(NonFiniteMeshTest, GroundedHairOpenedWithSuchAMeshFollowsItOnceItIsFinite) {
    const std::pair<const char*, std::function<PolygonObject*()>> groundings[] = {
        {"Baked Hair",
         [&] {
             Testing::Press(groom_[1], BakeableInterface::BakeButton);
             Edit(groom_.hair->GetDown(), GroundStrandsBase::Ungrounded, false);
             return skin_;
         }},
        {"Ground Strands",
         [&] {
             BaseObject* op = groom_.Add(PluginId::GroundStrandsModifier, other_);
             Evaluate();
             Edit(op, GroundStrandsBase::Ungrounded, false);
             return other_;
         }},
    };
    for (const auto& [name, ground] : groundings) {
        SCOPED_TRACE(name);
        // The strands on the mesh with a point moved, in a scene that opened sound and in one that did not.
        std::vector<StrandPoints> moved;
        for (const bool opensBroken : {false, true}) {
            MakeScene();
            PolygonObject* mesh = ground();
            const std::string meshName = mesh->GetName().Utf8();
            const Vector kept = mesh->GetPointR()[3];
            if (opensBroken) SetPoint(*mesh, 3, Vector(kept.x, NAN, kept.z));
            Host::TakePrompts();
            SaveAndReload();
            Evaluate();
            EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8().empty(), !opensBroken);
            Host::TakePrompts();
            mesh = static_cast<PolygonObject*>(Doc().SearchObject(String(meshName)));
            ASSERT_TRUE(mesh);
            SetPoint(*mesh, 3, kept + Vector(0, 0.4, 0));
            EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
            moved.push_back(Published(FindFirstObjectByType(&Doc(), PluginId::HairObject)));
        }
        ASSERT_THAT(moved[0], Not(IsEmpty()));
        EXPECT_EQ(Compare(moved[1], moved[0]), "");
    }
}

// A texture coordinate that is not finite is read as a corner without one is, as zero, with a warning: the mesh has
// its points, and the strands grow on it as on the mesh with that coordinate at zero.
TEST_F(NonFiniteMeshTest, ATextureCoordinateThatIsNotFiniteIsReadAsZeroWithAWarning) {
    using Distribution = Quorvel::Plumara::RootGenerator::RootGenerationMethod;
    // The strands, and their texture coordinates, of a groom whose first corner has this coordinate.
    const auto grow = [&](int distribution, const Vector& uvw) {
        MakeScene();
        skin_->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressW()[0].a = uvw;
        skin_->Message(MSG_UPDATE);
        Edit(groom_[0], GuidesFromMeshModifier::Distribution, distribution);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        const auto hair = Testing::GetPublishedHair(groom_.hair);
        EXPECT_TRUE(hair && hair->GetTextureCoordinateChannelCount() > 0);
        return std::pair(Published(groom_.hair),
                         hair ? ToVector(hair->ReadTextureCoordinates(0)) : std::vector<Geometry::Vector3f>());
    };
    for (const int distribution : {Distribution::Uniform, Distribution::RandomUV, Distribution::RandomArea}) {
        SCOPED_TRACE(distribution);
        const auto expected = grow(distribution, Vector());
        ASSERT_THAT(expected.first, Not(IsEmpty()));
        EXPECT_THAT(TakeConsole(), IsEmpty());
        for (const double bad : {double(NAN), double(INFINITY), 1e39}) {
            SCOPED_TRACE(bad);
            const auto grown = grow(distribution, Vector(bad, 0.5, 0));
            EXPECT_EQ(Compare(grown.first, expected.first), "");
            EXPECT_EQ(std::ranges::count_if(grown.second, [](auto& uv) { return !uv.IsFinite(); }), 0);
            EXPECT_EQ(grown.second, expected.second);
            EXPECT_THAT(TakeConsole(),
                        Contains(HasSubstr("A texture coordinate of the mesh Skin is not finite: it is read as 0")));
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
