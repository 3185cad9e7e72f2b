// Baking a stack into one modifier, and what the baked hair and guides modifiers do with it afterwards.

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "Alembic/OutputArchive.h"
#include "Alembic/Schemas/CurvesWriter.h"
#include "Alembic/Schemas/Schema.h"
#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/HairSpace.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using testing::ElementsAre;
using Testing::Evaluate;
using testing::IsEmpty;

constexpr int RenderCount = 300, ViewCount = 30;

using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;

StrandsById GetStrandsById(const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
    StrandsById strands;
    if (!hair) return strands;
    const Testing::StrandPoints points = Testing::GetAllStrands(*hair);
    for (std::size_t strand = 0; strand < points.size(); ++strand)
        strands[hair->GetStrandIds()[strand]] = points[strand];
    return strands;
}

class BakedModifierTest : public Testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = Testing::AddQuadStrip(2);
        groom_ = Testing::AddGroom(mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        groom_[1]->SetParameter(HairFromGuidesModifier::ViewCount, ViewCount);
        Evaluate();
        // The distribution gives about as many as asked.
        viewCount_ = Testing::GetPlugHair(groom_[1], PlugId::OutputHair)->GetStrandCount();
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
            renderCount_ = Testing::GetPlugHair(hairObject->GetDownLast(), PlugId::OutputHair)->GetStrandCount();
            return true;
        }));
        ASSERT_GT(renderCount_, 5 * viewCount_);
    }

    std::vector<int> GetChildTypes() const {
        std::vector<int> types;
        for (const BaseObject& child : groom_.hair->Children()) types.push_back(child.GetType());
        return types;
    }

    /// Bakes the hair and carries out the end of the bake.
    BaseObject* Bake() {
        Testing::Press(groom_[1], BakeableInterface::BakeButton);
        return groom_.hair->GetDown()->GetType() == PluginId::BakedHairModifier ? groom_.hair->GetDown() : nullptr;
    }

    static std::shared_ptr<Hair> Plug(const BaseObject* op, PlugId plug) { return Testing::GetPlugHair(op, plug); }

    /// An archive of straight strands that lie on the strip along z, one at each of x = 0, 1, ...
    /// With `withChannels`, each strand and each point carry a weight.
    Filename WriteHairFile(int strandCount, bool withChannels = false, int pointCount = 3) {
        Quorvel::Plumara::AlembicExporter exporter;
        exporter.filePath = folder_.WideFile("hair" + std::to_string(strandCount) + "x" + std::to_string(pointCount) +
                                             (withChannels ? "weights" : "") + ".abc");
        Testing::TestHair hair = Testing::TestHair::Uniform(strandCount, pointCount);
        if (withChannels) {
            using Quorvel::Plumara::IHair;
            hair.AddChannel(IHair::PerStrand, L"strand weight", std::vector<float>(strandCount, 0.5f));
            hair.AddChannel(IHair::PerVertex, L"point weight", std::vector<float>(strandCount * pointCount, 0.25f));
        }
        exporter.evaluator = [&](void*, double, float, bool&) {
            return Quorvel::Plumara::AlembicExporter::AlembicNodeState{&hair};
        };
        EXPECT_TRUE(exporter.ExportSingleFile({{nullptr, L"hair"}}, {0.0}));
        return Filename(std::string(exporter.filePath.begin(), exporter.filePath.end()));
    }

    /// Raises the strip's points without changing its topology, which only deforms it.
    static void Raise(PolygonObject& mesh, double height) {
        for (Vector& point : mesh.GetPointW()) point.y += height;
        mesh.Message(MSG_UPDATE);
        Evaluate();
    }

    /// The strands of a render of the document's first hair object, in world space.
    StrandsById GetRenderedInWorld() {
        StrandsById world;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
            const Matrix toWorld = hairObject->GetMg();
            world = GetStrandsById(Testing::GetPublishedHair(hairObject));
            for (auto& [id, points] : world)
                for (Geometry::Vector3f& point : points) point = GetCommonValue(toWorld * GetHostValue(point));
            return true;
        }));
        return world;
    }

    /// The strands that the viewport shows of the document's first hair object, in world space.
    StrandsById GetShownInWorld() {
        BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
        StrandsById world = GetStrandsById(Testing::GetPublishedHair(hairObject));
        const Matrix toWorld = hairObject->GetMg();
        for (auto& [id, points] : world)
            for (Geometry::Vector3f& point : points) point = GetCommonValue(toWorld * GetHostValue(point));
        return world;
    }

    /// How far the farthest point that the viewport shows lies from that of the render's strand of the same id; 1e30
    /// where it shows none or one that the render lacks.
    static float GetLargestShownMove(const StrandsById& shown, const StrandsById& rendered) {
        float largest = shown.empty() ? 1e30f : 0;
        for (const auto& [id, points] : shown) {
            const auto found = rendered.find(id);
            if (found == rendered.end() || found->second.size() != points.size()) return 1e30f;
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], found->second[point]));
        }
        return largest;
    }

    /// Writes the render hair of a groom grown on `placed` to an archive named after `name`, in world space; `written`
    /// takes its strands.
    Filename WriteGrownHair(BaseObject* placed, const std::string& name, StrandsById* written = nullptr) {
        Testing::Groom grown =
            Testing::AddGroom(placed, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        grown[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        grown[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        Evaluate();
        if (written) *written = GetRenderedInWorld();
        Quorvel::Plumara::AlembicExporter exporter;
        exporter.filePath = folder_.WideFile(name + ".abc");
        exporter.mirroredInZ = false;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
            const std::shared_ptr<Quorvel::Plumara::IHair> hair = Testing::GetPublishedHair(hairObject);
            exporter.evaluator = [&](void*, double, float, bool&) {
                return Quorvel::Plumara::AlembicExporter::AlembicNodeState{hair.get(),
                                                                           GetCommonValue(hairObject->GetMg())};
            };
            return exporter.ExportSingleFile({{nullptr, L"hair"}}, {0.0});
        }));
        std::ignore = grown.hair->Remove();
        return Filename(std::string(exporter.filePath.begin(), exporter.filePath.end()));
    }

    struct FollowingGroom {
        Testing::Groom read;
        /// Baked Hair, or the Ground Strands after it.
        BaseObject* grounding = nullptr;
        /// The last operator, which grounds on the other object without moving a strand.
        BaseObject* follower = nullptr;
    };

    /// Hair read from `file` and grounded on `placed` by Baked Hair or by a Ground Strands after it, after which a
    /// Ground Strands on `other` has the hair object follow that.
    static FollowingGroom AddFollowingGroom(BaseObject* placed, BaseObject* other, const Filename& file,
                                            bool isGroundedByBakedHair) {
        FollowingGroom groom{Testing::AddGroom(placed, {PluginId::BakedHairModifier})};
        Evaluate();
        Testing::Edit(groom.read[0], BakedHairModifier::Ungrounded, !isGroundedByBakedHair);
        Testing::Edit(groom.read[0], BakedHairModifier::File, file);
        groom.grounding = groom.read[0];
        if (!isGroundedByBakedHair) {
            groom.grounding = groom.read.Add(PluginId::GroundStrandsModifier);
            PlOperator::FromObject(groom.grounding)->SetInputMesh(placed);
            Evaluate();
            Testing::Edit(groom.grounding, GroundStrandsBase::Ungrounded, false);
        }
        groom.follower = groom.read.Add(PluginId::GroundStrandsModifier);
        PlOperator::FromObject(groom.follower)->SetInputMesh(other);
        Evaluate();
        Testing::Edit(groom.follower, GroundStrandsBase::SetPositions, false);
        Testing::Edit(groom.follower, GroundStrandsBase::SetRotations, false);
        Testing::Edit(groom.follower, GroundStrandsBase::Ungrounded, false);
        EXPECT_EQ(groom.read.hair->GetMg(), other->GetMg());
        return groom;
    }

    /// How far the farthest point moved from one set of strands to the other; 1e30 where they are not the same strands.
    static float GetLargestMove(const StrandsById& before, const StrandsById& after) {
        float largest = before.size() == after.size() ? 0 : 1e30f;
        for (const auto& [id, points] : before) {
            const auto found = after.find(id);
            if (found == after.end() || found->second.size() != points.size()) return 1e30f;
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], found->second[point]));
        }
        return largest;
    }

    PolygonObject* mesh_ = nullptr;
    Testing::Groom groom_;
    int viewCount_ = 0, renderCount_ = 0;
};

TEST_F(BakedModifierTest, ABakeCapturesRenderCountsAndEndsWhenTheQueueIsPumpedInOneUndoStep) {
    GeData shaderHolder;
    const BaseShader* shader =
        GetNodeLinkShader(groom_[1], HairFromGuidesModifier::DisplacementMap, shaderHolder, &Doc());
    ASSERT_TRUE(shader);
    // The shader goes with its operator when the bake ends.
    const int shaderType = shader->GetType();
    ASSERT_TRUE(BakeableInterface::StartBake(groom_[1], &Doc()));
    ASSERT_TRUE(Doc().ExecutePasses());
    BaseObject* baked = groom_.hair->GetDownLast();
    ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    // Captured at render counts, while the operators wait for the main loop.
    EXPECT_EQ(Plug(baked, PlugId::BakedHair)->GetStrandCount(), renderCount_);
    EXPECT_THAT(GetChildTypes(), ElementsAre(PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                             PluginId::BakedHairModifier));

    Evaluate();
    EXPECT_THAT(GetChildTypes(), ElementsAre(PluginId::BakedHairModifier));
    EXPECT_FALSE(PlOperator::GetHairObjectData(baked)->IsUsingRenderCount());
    EXPECT_TRUE(GetNodeBool(baked, BakedHairModifier::KeepBakedHair));
    // The viewport shows a share, a render all; the map is the baked modifier's own now.
    EXPECT_NEAR(Plug(baked, PlugId::OutputHair)->GetStrandCount(), renderCount_ / 10, renderCount_ / 20);
    GeData holder;
    const BaseShader* map = GetNodeLinkShader(baked, BakedHairModifier::DisplacementMap, holder, &Doc());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetMain(), baked);
    EXPECT_EQ(map->GetType(), shaderType);
    EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        const BaseObject* rendered = FindFirstObjectByType(&clone, PluginId::BakedHairModifier);
        EXPECT_EQ(Plug(rendered, PlugId::OutputHair)->GetStrandCount(), renderCount_);
        return true;
    }));

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_THAT(GetChildTypes(), ElementsAre(PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier));
    EXPECT_EQ(Plug(groom_.hair->GetDownLast(), PlugId::OutputHair)->GetStrandCount(), viewCount_);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Baked Hair showed its own default share of a tenth, whatever share of the stack's strands the viewport showed: a
// stack that showed all 300 strands showed 30 once baked. The bake takes the share that the viewport showed, at the
// frame of the bake where the share is keyed, and keeps it through a save and a reopen; the bake undone shows the
// stack's strands again. At a share of 1 the viewport shows the very strands that it showed, below it Baked Hair's own
// choice of about as many.
TEST_F(BakedModifierTest, ABakeShowsTheShareOfTheStrandsThatTheViewportShowed) {
    const auto shown = [&] { return GetStrandsById(Testing::GetPublishedHair(groom_.hair)); };
    const auto expectShareKept = [&](BaseObject* baked, const StrandsById& before, double share) {
        EXPECT_EQ(GetNodeFloat(baked, BakedHairModifier::ViewportFraction),
                  static_cast<double>(before.size()) / renderCount_);
        EXPECT_EQ(GetNodeInt32(baked, BakedHairModifier::ShownAtBake), -1) << "taken by the capture";
        const StrandsById after = shown();
        const double spread = 3 * std::sqrt(renderCount_ * share * (1 - share)) + 1;
        EXPECT_NEAR(static_cast<double>(after.size()), static_cast<double>(before.size()), spread);
        if (share == 1.0) {
            // Grounded again on the mesh, within rounding.
            EXPECT_LT(GetLargestMove(before, after), 1e-5f) << "the very strands";
        }
        return after;
    };
    for (const double share : {1.0, 0.5, 0.1}) {
        SCOPED_TRACE(share);
        Testing::Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
        const StrandsById before = shown();
        ASSERT_NEAR(static_cast<double>(before.size()), share * renderCount_, 2);
        BaseObject* baked = Bake();
        ASSERT_TRUE(baked);
        Evaluate();
        ASSERT_THAT(GetChildTypes(), ElementsAre(PluginId::BakedHairModifier));
        expectShareKept(baked, before, share);

        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        ASSERT_THAT(GetChildTypes(), ElementsAre(PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier));
        groom_.operators = {groom_.hair->GetDown(), groom_.hair->GetDownLast()};
        EXPECT_TRUE(shown() == before) << "the bake undone";
    }

    // Keyed from every strand to a fifth: baked at frame 10, it keeps the fifth at every frame.
    constexpr int Fps = 30;
    ASSERT_TRUE(Host::SetAnimation(*groom_[1], DescID(HairFromGuidesModifier::ViewportFraction),
                                   {{BaseTime(0, Fps), 1.0}, {BaseTime(10, Fps), 0.2}}));
    Doc().SetTime(BaseTime(10, Fps));
    Evaluate();
    const StrandsById keyed = shown();
    ASSERT_NEAR(static_cast<double>(keyed.size()), 0.2 * renderCount_, 2);
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Evaluate();
    const StrandsById after = expectShareKept(baked, keyed, 0.2);
    Doc().SetTime(BaseTime(0, Fps));
    Evaluate();
    EXPECT_TRUE(shown() == after) << "at frame 0";

    SaveAndReload();
    groom_.hair = FindFirstObjectByType(&Doc(), PluginId::HairObject);
    ASSERT_TRUE(groom_.hair);
    Evaluate();
    EXPECT_EQ(GetNodeFloat(groom_.hair->GetDown(), BakedHairModifier::ViewportFraction),
              static_cast<double>(keyed.size()) / renderCount_);
    EXPECT_TRUE(shown() == after) << "reopened";
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// A Baked Hair from a scene saved before it noted the strands shown at a bake holds no such count: one that captures
// the stack then keeps its own share, where a missing count read as none shown and left the viewport empty.
TEST_F(BakedModifierTest, ACaptureWithoutANotedCountKeepsItsOwnShare) {
    BaseObject* baked = Doc().InsertObject(BaseObject::Alloc(PluginId::BakedHairModifier), groom_.hair, groom_[1]);
    ASSERT_TRUE(baked);
    ASSERT_TRUE(baked->GetDataInstance()->RemoveData(BakedHairModifier::ShownAtBake));
    Evaluate();
    ASSERT_TRUE(GetNodeBool(baked, BakedHairModifier::KeepBakedHair)) << "captured";
    EXPECT_EQ(GetNodeFloat(baked, BakedHairModifier::ViewportFraction), 0.1);
    EXPECT_GT(Testing::GetPublishedHair(groom_.hair)->GetStrandCount(), 0);
}

// Baking leaves every strand of a render where it was, on a mesh that its matrix moves, turns and scales, mirrored
// too: the hair object follows the mesh, so the captured strands lie in the hair object's space, which is the mesh's,
// and grounding them there must not take them through the mesh's matrix once more. Moved after the bake, the mesh takes
// the strands with it; the same holds after a save and a reopen.
TEST_F(BakedModifierTest, BakedHairStaysWhereItWasOnAMeshPlacedByItsMatrix) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const std::vector<std::pair<const char*, Matrix>> placements = {
        {"scaled", turned * MatrixScale(Vector(7.3))},
        {"mirrored", turned * MatrixScale(Vector(-7.3, 7.3, 7.3))},
    };
    for (const auto& [name, placement] : placements) {
        SCOPED_TRACE(name);
        // A mesh placed before the hair is grown on it, as an artist places a body before grooming it.
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        groom_ = Testing::AddGroom(placed, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        Evaluate();
        StrandsById expected = GetRenderedInWorld();
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(renderCount_));
        ASSERT_TRUE(Bake());
        Evaluate();
        // The strip is some 15 across here, 100 out: the strands move by rounding only.
        EXPECT_LT(GetLargestMove(expected, GetRenderedInWorld()), 1e-3f);

        const Matrix moved = MatrixMove(Vector(-20, 5, 40)) * MatrixRotZ(0.7) * placement;
        placed->SetMg(moved);
        const Matrix follow = moved * placement.GetInverse();
        for (auto& [id, points] : expected)
            for (Geometry::Vector3f& point : points) point = GetCommonValue(follow * GetHostValue(point));
        Evaluate();
        EXPECT_LT(GetLargestMove(expected, GetRenderedInWorld()), 1e-3f);

        const Filename scene = folder_.File(std::string(name) + ".c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        EXPECT_LT(GetLargestMove(expected, GetRenderedInWorld()), 1e-3f);

        // Set free of the mesh, the hair object takes the place that it would have without the lock, and the strands
        // stay where they are.
        Testing::Edit(FindFirstObjectByType(&Doc(), PluginId::BakedHairModifier), BakedHairModifier::Ungrounded, true);
        Evaluate();
        EXPECT_LT(GetLargestMove(expected, GetRenderedInWorld()), 1e-3f);
        // The next placement is grown in the reopened scene.
        std::ignore = FindFirstObjectByType(&Doc(), PluginId::HairObject)->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Our archives hold hair in the world, as its hair object placed it. Read into Baked Hair and grounded on the mesh that
// it was grown on, wherever that mesh's matrix puts it, every strand stands where it was written, and so after a save
// and a reopen.
TEST_F(BakedModifierTest, HairFromOurFileStaysWhereItWasWrittenOnAMeshPlacedByItsMatrix) {
    std::ignore = groom_.hair->Remove();
    const std::vector<std::pair<const char*, Matrix>> placements = {
        {"moved", MatrixMove(Vector(100, -30, 20))},
        {"turned", MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3)},
        {"scaled up", MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3) * MatrixScale(Vector(7.3))},
        {"scaled down", MatrixMove(Vector(-4, 2, 1)) * MatrixRotZ(-1.1) * MatrixScale(Vector(0.37))},
    };
    for (const auto& [name, placement] : placements) {
        SCOPED_TRACE(name);
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        StrandsById written;
        // As the scene saver writes it: the render hair, under its object's matrix.
        const Filename file = WriteGrownHair(placed, std::string(name), &written);
        ASSERT_GT(written.size(), 100u);

        Testing::Groom read = Testing::AddGroom(placed, {PluginId::BakedHairModifier});
        Evaluate();
        Testing::Edit(read[0], BakedHairModifier::Ungrounded, false);
        Testing::Edit(read[0], BakedHairModifier::File, file);
        Evaluate();
        // The strip is some 15 across at most, 100 out: the strands move by rounding only.
        EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

        const Filename scene = folder_.File(std::string(name) + ".c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);
        // The next placement is grown in the reopened scene.
        std::ignore = FindFirstObjectByType(&Doc(), PluginId::HairObject)->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The hair object follows the object of the last operator that reads one. Hair from our file grounded on the mesh that
// it was grown on, by Baked Hair or by a Ground Strands after it, stays where it was written while a later operator
// has the hair object follow another object, however unevenly either is scaled, and follows its own mesh as that
// deforms.
TEST_F(BakedModifierTest, GroundedHairStaysOnItsMeshWhileALaterOperatorHasTheHairObjectFollowAnother) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const Matrix elsewhere = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1));
    for (const auto& [name, placement] : {std::pair{"scaled", turned * MatrixScale(Vector(7.3))},
                                          std::pair{"scaled unevenly", turned * MatrixScale(Vector(7.3, 3, 5))}}) {
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        PolygonObject* other = Testing::AddQuadStrip(2);
        other->SetMg(elsewhere);
        StrandsById written;
        const Filename file = WriteGrownHair(placed, std::string(name), &written);

        for (const bool isGroundedByBakedHair : {true, false}) {
            SCOPED_TRACE(std::string(name) + (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
            Testing::Groom read = Testing::AddGroom(placed, {PluginId::BakedHairModifier});
            Evaluate();
            Testing::Edit(read[0], BakedHairModifier::Ungrounded, !isGroundedByBakedHair);
            Testing::Edit(read[0], BakedHairModifier::File, file);
            if (!isGroundedByBakedHair) {
                BaseObject* grounding = read.Add(PluginId::GroundStrandsModifier);
                PlOperator::FromObject(grounding)->SetInputMesh(placed);
                Evaluate();
                Testing::Edit(grounding, GroundStrandsBase::Ungrounded, false);
            }
            EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

            // Grounded where the strands are, and moved by neither switch: it only has the hair object follow.
            BaseObject* follower = read.Add(PluginId::GroundStrandsModifier);
            PlOperator::FromObject(follower)->SetInputMesh(other);
            Evaluate();
            Testing::Edit(follower, GroundStrandsBase::SetPositions, false);
            Testing::Edit(follower, GroundStrandsBase::SetRotations, false);
            Testing::Edit(follower, GroundStrandsBase::Ungrounded, false);
            ASSERT_EQ(read.hair->GetMg(), other->GetMg());
            EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

            // Its points moved and turned, the mesh takes Baked Hair's strands with it: in its own space they move as
            // it does. (A Ground Strands whose mesh is only a dependency of the hair object grounds anew on its
            // change.)
            if (isGroundedByBakedHair) {
                const Matrix deformation = MatrixMove(Vector(0.3, 0.2, -0.1)) * MatrixRotY(0.4);
                for (Vector& point : placed->GetPointW()) point = deformation * point;
                placed->Message(MSG_UPDATE);
                Evaluate();
                StrandsById followed = written;
                const Matrix follow = placement * deformation * placement.GetInverse();
                for (auto& [id, points] : followed)
                    for (Geometry::Vector3f& point : points) point = GetCommonValue(follow * GetHostValue(point));
                EXPECT_LT(GetLargestMove(followed, GetRenderedInWorld()), 1e-3f);
                for (Vector& point : placed->GetPointW()) point = deformation.GetInverse() * point;
                placed->Message(MSG_UPDATE);
            }
            std::ignore = read.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Grounded hair goes where its mesh's matrix takes it while a later operator has the hair object follow another
// object, as it does while the hair object follows the mesh: moved or turned, however unevenly the mesh is scaled, it
// keeps its place and shape in the mesh's space, and so after a save and a reopen.
TEST_F(BakedModifierTest, GroundedHairGoesWhereItsMeshsMatrixTakesItWhileTheHairObjectFollowsAnother) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    BaseObject* other = Testing::AddQuadStrip(2);
    other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
    other->SetName("other");
    for (const auto& [scaling, placement] : {std::pair{"scaled", turned * MatrixScale(Vector(7.3))},
                                             std::pair{"scaled unevenly", turned * MatrixScale(Vector(7.3, 3, 5))}}) {
        BaseObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        placed->SetName(scaling);
        StrandsById written;
        const Filename file = WriteGrownHair(placed, std::string(scaling) + " to follow", &written);

        for (const bool isGroundedByBakedHair : {true, false}) {
            for (const auto& [change, moved] :
                 {std::pair{"moved", MatrixMove(Vector(-20, 5, 40)) * placement},
                  std::pair{"turned", MatrixMove(Vector(-20, 5, 40)) * MatrixRotZ(0.7) * placement}}) {
                SCOPED_TRACE(std::string(scaling) + ", " + change +
                             (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
                AddFollowingGroom(placed, other, file, isGroundedByBakedHair);
                ASSERT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

                placed->SetMg(moved);
                Evaluate();
                StrandsById followed = written;
                const Matrix follow = moved * placement.GetInverse();
                for (auto& [id, points] : followed)
                    for (Geometry::Vector3f& point : points) point = GetCommonValue(follow * GetHostValue(point));
                EXPECT_LT(GetLargestMove(followed, GetRenderedInWorld()), 1e-3f);

                const Filename scene = folder_.File(std::string(scaling) + " " + change + ".c4d");
                ASSERT_TRUE(SaveDocument(&Doc(), scene));
                ASSERT_TRUE(Host::OpenDocument(scene));
                Evaluate();
                EXPECT_LT(GetLargestMove(followed, GetRenderedInWorld()), 1e-3f) << "reopened";
                std::ignore = FindFirstObjectByType(&Doc(), PluginId::HairObject)->Remove();
                placed = Doc().SearchObject(String(scaling));
                other = Doc().SearchObject(String("other"));
                ASSERT_TRUE(placed && other);
                placed->SetMg(placement);
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// While a later operator has the hair object follow another object, grounded hair goes where its mesh's matrix takes
// it in the viewport as in a render: the viewport computes again when only the mesh's matrix changes, whether moved
// by hand, by keys from frame to frame, or back by undo; so too where that object stood just where the mesh did when
// the strands were grounded.
TEST_F(BakedModifierTest, TheViewportShowsGroundedHairWhereItsMeshsMatrixTakesItWhileTheHairObjectFollowsAnother) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const Matrix elsewhere = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1));
    BaseObject* other = Testing::AddQuadStrip(2);
    for (const auto& [scaling, placement] :
         {std::pair{"scale 1", turned}, std::pair{"scale 7.3", turned * MatrixScale(Vector(7.3))},
          std::pair{"scaled unevenly", turned * MatrixScale(Vector(7.3, 3, 5))}}) {
        BaseObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        const Filename file = WriteGrownHair(placed, std::string(scaling) + " shown");

        for (const auto& [followedAt, followed] :
             {std::pair{"elsewhere", elsewhere}, std::pair{"where the mesh stands", placement}})
            for (const bool isGroundedByBakedHair : {true, false}) {
                SCOPED_TRACE(std::string(scaling) + ", followed " + followedAt +
                             (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
                other->SetMg(followed);
                const FollowingGroom groom = AddFollowingGroom(placed, other, file, isGroundedByBakedHair);
                ASSERT_LT(GetLargestShownMove(GetShownInWorld(), GetRenderedInWorld()), 1e-3f);

                // By hand, as the artist drags it, and back by undo.
                Doc().StartUndo();
                Doc().AddUndo(UNDOTYPE::CHANGE, placed);
                placed->SetMg(MatrixMove(Vector(-20, 5, 40)) * MatrixRotZ(0.7) * placement);
                Doc().EndUndo();
                Evaluate();
                EXPECT_LT(GetLargestShownMove(GetShownInWorld(), GetRenderedInWorld()), 1e-3f) << "moved";
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                EXPECT_EQ(placed->GetMg(), placement);
                EXPECT_LT(GetLargestShownMove(GetShownInWorld(), GetRenderedInWorld()), 1e-3f) << "undone";

                // By keys, frame by frame.
                const Vector rest = placed->GetRelPos();
                Host::SetAnimation(*placed, DescID(ID_BASEOBJECT_REL_POSITION),
                                   {{BaseTime(0, 30), rest}, {BaseTime(10, 30), rest + Vector(12.1, -3, 4)}});
                for (const int frame : {0, 3, 10, 4}) {
                    Doc().SetTime(BaseTime(frame, 30));
                    Evaluate();
                    EXPECT_LT(GetLargestShownMove(GetShownInWorld(), GetRenderedInWorld()), 1e-3f) << "frame " << frame;
                }
                std::ignore = groom.read.hair->Remove();
                ASSERT_TRUE(Host::SetAnimation(*placed, DescID(ID_BASEOBJECT_REL_POSITION), {}));
                Doc().SetTime(BaseTime(0, 30));
                placed->SetMg(placement);
            }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Hair from our file grounded on its mesh after a later operator has the hair object follow another object stays
// where it was written, the grounding being recorded where the lock already stands; it stands there in the scene saved
// and opened again, and when the lock goes.
TEST_F(BakedModifierTest, HairGroundedWhileTheHairObjectFollowsAnotherStaysThroughAReopenAndWhenTheLockGoes) {
    std::ignore = groom_.hair->Remove();
    const Matrix placement =
        MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3) * MatrixScale(Vector(7.3, 3, 5));
    PolygonObject* placed = Testing::AddQuadStrip(2);
    placed->SetMg(placement);
    placed->SetName("placed");
    PolygonObject* other = Testing::AddQuadStrip(2);
    other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
    other->SetName("other");
    StrandsById written;
    const Filename file = WriteGrownHair(placed, "placed", &written);

    for (const bool isGroundedByBakedHair : {true, false}) {
        SCOPED_TRACE(isGroundedByBakedHair ? "by Baked Hair" : "by Ground Strands");
        Testing::Groom read = Testing::AddGroom(placed, {PluginId::BakedHairModifier});
        Evaluate();
        Testing::Edit(read[0], BakedHairModifier::File, file);
        BaseObject* grounding = read[0];
        if (!isGroundedByBakedHair) {
            grounding = read.Add(PluginId::GroundStrandsModifier);
            PlOperator::FromObject(grounding)->SetInputMesh(placed);
            Evaluate();
        }
        BaseObject* follower = read.Add(PluginId::GroundStrandsModifier);
        PlOperator::FromObject(follower)->SetInputMesh(other);
        Evaluate();
        Testing::Edit(follower, GroundStrandsBase::SetPositions, false);
        Testing::Edit(follower, GroundStrandsBase::SetRotations, false);
        Testing::Edit(follower, GroundStrandsBase::Ungrounded, false);
        ASSERT_EQ(read.hair->GetMg(), other->GetMg());
        Testing::Edit(grounding, isGroundedByBakedHair ? BakedHairModifier::Ungrounded : GroundStrandsBase::Ungrounded,
                      false);
        EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

        const Filename scene = folder_.File(isGroundedByBakedHair ? "baked.c4d" : "grounded.c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), scene));
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "reopened";

        BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
        std::ignore = hairObject->GetDownLast()->Remove();
        Evaluate();
        EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "without the lock";
        std::ignore = hairObject->Remove();
        placed = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
        other = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
        ASSERT_TRUE(placed && other);
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Grounded hair stays on its mesh when the object that the hair object follows is put below the hair object, which
// cannot follow it there and keeps where it stood without the lock: the mesh itself, or another that a later operator
// has it follow; and so once that object is taken out again.
TEST_F(BakedModifierTest, GroundedHairStaysOnItsMeshWhenTheFollowedObjectIsPutBelowTheHairObject) {
    std::ignore = groom_.hair->Remove();
    const Matrix placement =
        MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3) * MatrixScale(Vector(7.3, 3, 5));
    PolygonObject* placed = Testing::AddQuadStrip(2);
    placed->SetMg(placement);
    PolygonObject* other = Testing::AddQuadStrip(2);
    other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
    StrandsById written;
    const Filename file = WriteGrownHair(placed, "placed", &written);

    for (const bool isGroundedByBakedHair : {true, false}) {
        for (const bool followsOther : {false, true}) {
            SCOPED_TRACE(fmt::format("{}, {} below", isGroundedByBakedHair ? "by Baked Hair" : "by Ground Strands",
                                     followsOther ? "the other object" : "the mesh"));
            Testing::Groom read = Testing::AddGroom(placed, {PluginId::BakedHairModifier});
            Evaluate();
            Testing::Edit(read[0], BakedHairModifier::File, file);
            BaseObject* grounding = read[0];
            if (!isGroundedByBakedHair) {
                grounding = read.Add(PluginId::GroundStrandsModifier);
                PlOperator::FromObject(grounding)->SetInputMesh(placed);
                Evaluate();
            }
            PolygonObject* followed = followsOther ? other : placed;
            if (followsOther) {
                BaseObject* follower = read.Add(PluginId::GroundStrandsModifier);
                PlOperator::FromObject(follower)->SetInputMesh(other);
                Evaluate();
                Testing::Edit(follower, GroundStrandsBase::SetPositions, false);
                Testing::Edit(follower, GroundStrandsBase::SetRotations, false);
                Testing::Edit(follower, GroundStrandsBase::Ungrounded, false);
            }
            Testing::Edit(grounding,
                          isGroundedByBakedHair ? BakedHairModifier::Ungrounded : GroundStrandsBase::Ungrounded, false);
            ASSERT_EQ(read.hair->GetMg(), followed->GetMg());
            EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f);

            const Matrix place = followed->GetMg(), hairPlace = read.hair->GetMg();
            Doc().InsertObject(followed->Remove(), read.hair, read.hair->GetDownLast());
            followed->SetMg(place);
            Evaluate();
            EXPECT_LT((read.hair->GetMg().off - hairPlace.off).GetLength(), 1e-9) << "the hair object";
            EXPECT_LT((followed->GetMg().off - place.off).GetLength(), 1e-9) << "the object below it";
            EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "below the hair object";
            Doc().InsertObject(followed->Remove(), nullptr, nullptr);
            followed->SetMg(place);
            Evaluate();
            EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "taken out again";
            std::ignore = read.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// While a later operator has the hair object follow another object, strands grounded on their mesh stay there when that
// object moves, and through an edit above the grounding or a change of the lock that grounds them again, undone or
// not, saved and reopened: the strands that come in have moved with the hair object, and are grounded again as they
// stood when they were recorded. Switched off, the grounding keeps nothing of the record that it had; undone, it has it
// all back.
TEST_F(BakedModifierTest, GroundedHairStaysOnItsMeshThroughAnEditAboveItAfterTheFollowedObjectMoved) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const Matrix elsewhere = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1));
    for (const auto& [scaling, placement] :
         {std::pair{"scale 1", turned}, std::pair{"scaled unevenly", turned * MatrixScale(Vector(7.3, 3, 5))}}) {
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        placed->SetName("placed");
        PolygonObject* other = Testing::AddQuadStrip(2);
        other->SetName("other");
        StrandsById written;
        const Filename file = WriteGrownHair(placed, std::string(scaling) + " edited", &written);

        // The followed object stands elsewhere, or just where the mesh does, when the strands are grounded.
        for (const auto& [followedAt, followed] :
             {std::pair{"elsewhere", elsewhere}, std::pair{"where the mesh stands", placement}})
            for (const bool isGroundedByBakedHair : {true, false}) {
                SCOPED_TRACE(std::string(scaling) + ", followed " + followedAt +
                             (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
                const Matrix followedMoved = MatrixMove(Vector(12.1, 0, 0)) * followed;
                other->SetMg(followed);
                const FollowingGroom groom = AddFollowingGroom(placed, other, file, isGroundedByBakedHair);
                BaseObject* grounding = groom.grounding;
                const auto expectOnItsMesh = [&](const char* when) {
                    const StrandsById rendered = GetRenderedInWorld();
                    EXPECT_LT(GetLargestMove(written, rendered), 1e-3f) << when;
                    EXPECT_LT(GetLargestShownMove(GetShownInWorld(), rendered), 1e-3f) << when;
                };
                ASSERT_TRUE(grounding->GetDataInstance()->Contains(GroundStrandsBase::StoredHairToSurface));
                other->SetMg(followedMoved);
                Evaluate();
                expectOnItsMesh("the followed object moved");

                // The edit above grounds the strands again.
                Testing::Edit(groom.read[0], BakedHairModifier::ViewportFraction, 0.5);
                expectOnItsMesh("edited above");
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                expectOnItsMesh("the edit undone");
                Testing::Edit(groom.read[0], BakedHairModifier::ViewportFraction, 0.5);
                expectOnItsMesh("edited again");

                // The lock goes back to the mesh, and comes again.
                Testing::Edit(groom.follower, GroundStrandsBase::Ungrounded, true);
                ASSERT_EQ(groom.read.hair->GetMg(), placed->GetMg());
                expectOnItsMesh("the lock gone back to the mesh");
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                ASSERT_EQ(groom.read.hair->GetMg(), other->GetMg());
                expectOnItsMesh("the lock undone");
                const Filename scene =
                    folder_.File(std::string(scaling) + (isGroundedByBakedHair ? " baked" : "") + ".c4d");
                ASSERT_TRUE(SaveDocument(&Doc(), scene));
                ASSERT_TRUE(Host::OpenDocument(scene));
                Evaluate();
                expectOnItsMesh("reopened");

                // The record and what took the hair into the mesh's space go together, and come back together by undo.
                BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
                grounding = isGroundedByBakedHair ? hairObject->GetDown() : hairObject->GetDown()->GetNext();
                const int ungrounded =
                    isGroundedByBakedHair ? BakedHairModifier::Ungrounded : GroundStrandsBase::Ungrounded;
                const StrandsById grounded = GetRenderedInWorld();
                Testing::Edit(grounding, ungrounded, true);
                EXPECT_FALSE(grounding->GetDataInstance()->Contains(GroundStrandsBase::StoredHairToSurface));
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                EXPECT_TRUE(grounding->GetDataInstance()->Contains(GroundStrandsBase::StoredHairToSurface));
                EXPECT_LT(GetLargestMove(grounded, GetRenderedInWorld()), 1e-3f) << "ungrounding undone";
                Testing::Edit(grounding, ungrounded, true);
                Testing::Edit(grounding, ungrounded, false);
                EXPECT_TRUE(grounding->GetDataInstance()->Contains(GroundStrandsBase::StoredHairToSurface));

                std::ignore = hairObject->Remove();
                placed = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                other = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                ASSERT_TRUE(placed && other);
            }
        std::ignore = placed->Remove();
        std::ignore = other->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// While a later operator has the hair object follow another object, the switches and the blend ramp of a grounding
// change only what it writes: changed before that object or the mesh moves or after, by hand or across keyed frames,
// undone, saved and reopened, at any viewport share, they leave the strands where the record has them on their mesh.
// So too where that object stood just where the mesh did when the strands were grounded.
TEST_F(BakedModifierTest, ChangingWhatAGroundingWritesAfterItsMeshOrTheFollowedObjectMovedKeepsTheHairOnItsMesh) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const Matrix elsewhere = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1));
    const Vector move(12.1, 0, 0);
    GeData flat;
    const double x = 0, y = 0.25;
    ASSERT_TRUE(InitializeSplineData(flat, 1, &x, &y));
    struct Change {
        const char* name;
        int id;
        GeData changed;
    };
    const Change changes[] = {{"positions", GroundStrandsBase::SetPositions, GeData(false)},
                              {"rotations", GroundStrandsBase::SetRotations, GeData(false)},
                              {"texture coordinates", GroundStrandsBase::SetTextureCoordinates, GeData(false)},
                              {"blend ramp", GroundStrandsBase::BlendRamp, flat}};
    for (const auto& [scaling, placement] :
         {std::pair{"scale 1", turned}, std::pair{"scale 7.3", turned * MatrixScale(Vector(7.3))},
          std::pair{"scaled unevenly", turned * MatrixScale(Vector(7.3, 3, 5))}}) {
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        placed->SetName("placed");
        PolygonObject* other = Testing::AddQuadStrip(2);
        other->SetMg(elsewhere);
        other->SetName("other");
        StrandsById written;
        const Filename file = WriteGrownHair(placed, std::string(scaling) + " switched", &written);
        for (const auto& [followedAt, followed] :
             {std::pair{"elsewhere", elsewhere}, std::pair{"where the mesh stands", placement}}) {
            for (const bool isMeshMoving : {false, true}) {
                for (const bool isGroundedByBakedHair : {true, false}) {
                    for (const Change& change : changes) {
                        const double share = &change - changes < 2 ? 1.0 : 0.5;
                        SCOPED_TRACE(testing::Message()
                                     << scaling << ", " << change.name << ", share " << share << ", followed "
                                     << followedAt
                                     << (isMeshMoving ? ", the mesh moving" : ", the followed object moving")
                                     << (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
                        other->SetMg(followed);
                        const FollowingGroom groom = AddFollowingGroom(placed, other, file, isGroundedByBakedHair);
                        BaseObject* grounding = groom.grounding;
                        const GeData initial = grounding->GetParameter(change.id);
                        const Matrix& rest = isMeshMoving ? placement : followed;
                        const auto moveBy = [&](const Matrix& motion) {
                            (isMeshMoving ? placed : other)->SetMg(motion * rest);
                            Evaluate();
                        };
                        // Where the mesh's motion takes the strands from where they were written.
                        const auto expectOnItsMesh = [&](const Matrix& motion, const std::string& when) {
                            StrandsById expected = written;
                            if (isMeshMoving)
                                for (auto& [id, points] : expected)
                                    for (Geometry::Vector3f& point : points)
                                        point = GetCommonValue(motion * GetHostValue(point));
                            const StrandsById rendered = GetRenderedInWorld();
                            EXPECT_LT(GetLargestMove(expected, rendered), 1e-3f) << when;
                            EXPECT_LT(GetLargestShownMove(GetShownInWorld(), rendered), 1e-3f) << when;
                        };
                        Testing::Edit(groom.read[0], BakedHairModifier::ViewportFraction, share);

                        // Changed before the move and back after it, and changed after it and undone.
                        const Matrix motion = MatrixMove(move) * MatrixRotZ(isMeshMoving ? 0.7 : 0.0);
                        Testing::Edit(grounding, change.id, change.changed);
                        moveBy(motion);
                        expectOnItsMesh(motion, "changed, then moved");
                        Testing::Edit(grounding, change.id, initial);
                        expectOnItsMesh(motion, "changed back after the move");
                        Testing::Edit(grounding, change.id, change.changed);
                        expectOnItsMesh(motion, "changed after the move");
                        ASSERT_TRUE(Doc().DoUndo());
                        Evaluate();
                        expectOnItsMesh(motion, "the change undone");
                        Testing::Edit(grounding, change.id, change.changed);
                        const Filename scene = folder_.File("switched.c4d");
                        ASSERT_TRUE(SaveDocument(&Doc(), scene));
                        ASSERT_TRUE(Host::OpenDocument(scene));
                        Evaluate();
                        expectOnItsMesh(motion, "reopened");

                        // Keyed, it moves from frame to frame; the change goes back at a moved frame.
                        BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
                        grounding = isGroundedByBakedHair ? hairObject->GetDown() : hairObject->GetDown()->GetNext();
                        placed = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                        other = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                        ASSERT_TRUE(placed && other);
                        moveBy(Matrix());
                        BaseObject* moving = isMeshMoving ? placed : other;
                        ASSERT_TRUE(
                            Host::SetAnimation(*moving, DescID(ID_BASEOBJECT_REL_POSITION),
                                               {{BaseTime(0, 30), rest.off}, {BaseTime(10, 30), rest.off + move}}));
                        Doc().SetTime(BaseTime(7, 30));
                        Evaluate();
                        Testing::Edit(grounding, change.id, initial);
                        for (const int frame : {0, 3, 10, 4}) {
                            Doc().SetTime(BaseTime(frame, 30));
                            Evaluate();
                            expectOnItsMesh(MatrixMove(move * frame / 10.0), "frame " + std::to_string(frame));
                        }
                        std::ignore = hairObject->Remove();
                        ASSERT_TRUE(Host::SetAnimation(*moving, DescID(ID_BASEOBJECT_REL_POSITION), {}));
                        Doc().SetTime(BaseTime(0, 30));
                        moveBy(Matrix());
                    }
                }
            }
        }
        std::ignore = placed->Remove();
        std::ignore = other->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The grounding's record kept without the lock of its time, as scenes from before hold it, or with one that is no
// invertible matrix, as a damaged scene may hold it, takes the lock of the moment: the strands stay on their mesh
// through an edit above, and when the lock goes back to the mesh after a reopen.
TEST_F(BakedModifierTest, AGroundingRecordWithoutAUsableLockTakesTheLockOfTheMoment) {
    std::ignore = groom_.hair->Remove();
    const Matrix turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);
    const Matrix elsewhere = MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1));
    const Matrix flat(Vector(1, 2, 3), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 0));
    const Matrix notFinite(Vector(std::numeric_limits<double>::quiet_NaN(), 0, 0), Vector(1, 0, 0), Vector(0, 1, 0),
                           Vector(0, 0, 1));
    const std::pair<const char*, GeData> records[] = {{"without the lock", GeData()},
                                                      {"a number", GeData(3.0)},
                                                      {"flat", GeData(flat)},
                                                      {"not finite", GeData(notFinite)}};
    for (const auto& [scaling, placement] :
         {std::pair{"scale 1", turned}, std::pair{"scale 7.3", turned * MatrixScale(Vector(7.3))}}) {
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(placement);
        placed->SetName("placed");
        PolygonObject* other = Testing::AddQuadStrip(2);
        other->SetMg(elsewhere);
        other->SetName("other");
        StrandsById written;
        const Filename file = WriteGrownHair(placed, std::string(scaling) + " record", &written);
        for (const auto& [record, lock] : records) {
            for (const bool isGroundedByBakedHair : {true, false}) {
                SCOPED_TRACE(std::string(scaling) + ", " + record +
                             (isGroundedByBakedHair ? ", by Baked Hair" : ", by Ground Strands"));
                const FollowingGroom groom = AddFollowingGroom(placed, other, file, isGroundedByBakedHair);
                BaseContainer& data = *groom.grounding->GetDataInstance();
                ASSERT_TRUE(data.Contains(GroundStrandsBase::StoredHairToSurface));
                if (lock.GetType() == DA_NIL) {
                    ASSERT_TRUE(data.RemoveData(GroundStrandsBase::StoredUnlockedToHair));
                } else {
                    data.SetData(GroundStrandsBase::StoredUnlockedToHair, lock);
                }
                Testing::Edit(groom.read[0], BakedHairModifier::ViewportFraction, 0.5);
                EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "edited above";

                const Filename scene = folder_.File(std::string(scaling) + " " + record +
                                                    (isGroundedByBakedHair ? " baked" : "") + ".c4d");
                ASSERT_TRUE(SaveDocument(&Doc(), scene));
                ASSERT_TRUE(Host::OpenDocument(scene));
                Evaluate();
                EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "reopened";
                BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
                std::ignore = hairObject->GetDownLast()->Remove();
                Evaluate();
                EXPECT_LT(GetLargestMove(written, GetRenderedInWorld()), 1e-3f) << "without the lock";
                EXPECT_LT(GetLargestShownMove(GetShownInWorld(), GetRenderedInWorld()), 1e-3f) << "without the lock";
                std::ignore = hairObject->Remove();
                placed = static_cast<PolygonObject*>(Doc().SearchObject(String("placed")));
                other = static_cast<PolygonObject*>(Doc().SearchObject(String("other")));
                ASSERT_TRUE(placed && other);
            }
        }
        std::ignore = placed->Remove();
        std::ignore = other->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Curl and Frizz after a bake on a mesh that its matrix moves, turns and scales wind each strand as they wound it in
// the stack that was baked: the baked strands keep their root frames and the length that their shares are taken of.
TEST_F(BakedModifierTest, CurlAndFrizzAfterABakeOnAPlacedMeshWindTheStrandsAsBefore) {
    struct Case {
        int shaper, parameter;
        double value;
    };
    std::ignore = groom_.hair->Remove();
    for (const Case& shaping : {Case{PluginId::CurlModifier, CurlModifier::Magnitude, 2.0},
                                Case{PluginId::FrizzModifier, FrizzModifier::Amount, 3.0}}) {
        SCOPED_TRACE(testing::Message() << "shaper " << shaping.shaper);
        PolygonObject* placed = Testing::AddQuadStrip(2);
        placed->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3) * MatrixScale(Vector(7.3)));
        groom_ = Testing::AddGroom(placed, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        groom_[0]->SetParameter(GuidesFromMeshModifier::LengthRandomness, 0.9);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
        BaseObject* shaper = groom_.Add(shaping.shaper);
        Evaluate();
        Testing::Edit(shaper, shaping.parameter, shaping.value);
        const StrandsById shaped = GetRenderedInWorld();
        ASSERT_GT(shaped.size(), 100u);
        ASSERT_TRUE(Bake());
        Evaluate();
        // Some 100 out and 7.3 times the size, rounding alone moves them.
        EXPECT_LT(GetLargestMove(shaped, GetRenderedInWorld()), 1e-3f);
        std::ignore = groom_.hair->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// Registers a class again at another level of storage, for as long as it lives. Nodes made meanwhile store themselves
/// at that level, as those of an earlier build did.
class ClassAtLevel {
public:
    ClassAtLevel(int id, int level) : registered_(*FindPlugin(id)) {
        BasePlugin atLevel = registered_;
        atLevel.diskLevel = level;
        Host::UnregisterPlugin(id);
        EXPECT_TRUE(RegisterPlugin(std::move(atLevel)));
    }
    ~ClassAtLevel() {
        Host::UnregisterPlugin(registered_.id);
        EXPECT_TRUE(RegisterPlugin(registered_));
    }
    ClassAtLevel(const ClassAtLevel&) = delete;
    ClassAtLevel& operator=(const ClassAtLevel&) = delete;

private:
    const BasePlugin registered_;
};

// Scenes from before kept the baked strands in the hair object's space at the bake, grounded them through the matrix
// that the hair object would have without its lock, and stored the node at the class's first level. Such a scene
// shows its bake as it did, and keeps showing it so once saved again.
TEST_F(BakedModifierTest, ABakeFromAnEarlierSceneStaysAsItWasShown) {
    std::ignore = groom_.hair->Remove();
    PolygonObject* placed = Testing::AddQuadStrip(2);
    placed->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3) * MatrixScale(Vector(7.3)));
    groom_ = Testing::AddGroom(placed, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
    groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, RenderCount);
    Evaluate();
    const StrandsById grown = GetRenderedInWorld();
    ASSERT_TRUE(Bake());
    Evaluate();
    const Filename baked = folder_.File("baked.c4d"), earlier = folder_.File("earlier.c4d"),
                   again = folder_.File("again.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), baked));

    StrandsById shown;
    {
        const ClassAtLevel firstLevel(PluginId::BakedHairModifier, 0);
        ASSERT_TRUE(Host::OpenDocument(baked));
        BaseObject* hairObject = FindFirstObjectByType(&Doc(), PluginId::HairObject);
        BaseObject* modifier = FindFirstObjectByType(&Doc(), PluginId::BakedHairModifier);
        ASSERT_TRUE(hairObject && modifier);
        // The bake as such a scene holds it, grounded as it was.
        const Matrix unlockedToHairObject = hairObject->GetDataInstance()->GetMatrix(HairObject::GroundingMatrix);
        ASSERT_NE(unlockedToHairObject, Matrix());
        HairData stored;
        stored.SetValue(*Plug(modifier, PlugId::BakedHair));
        Quorvel::Plumara::TransformHair(stored.GetHair(), GetCommonValue(unlockedToHairObject));
        stored.SetKeepWithScene(true);
        ASSERT_TRUE(SetNodeHairData(modifier, ToParameterId(PlugId::BakedHair), &stored));
        BaseContainer& values = *modifier->GetDataInstance();
        values.SetFloat(BakedHairModifier::ReferenceLength, stored.GetHair().GetReferenceLength());
        values.RemoveData(BakedHairModifier::UnlockedSpace);
        modifier->GetNodeData<BakedHairModifier>()->InvalidateGrounding();
        Evaluate();
        shown = GetRenderedInWorld();
        // They took the strands through the mesh's matrix once more, far from where they grew.
        ASSERT_GT(GetLargestMove(grown, shown), 10.0f);
        ASSERT_TRUE(SaveDocument(&Doc(), earlier));
    }

    for (const Filename& scene : {earlier, again}) {
        SCOPED_TRACE(scene.GetString().Utf8());
        ASSERT_TRUE(Host::OpenDocument(scene));
        Evaluate();
        EXPECT_EQ(GetLargestMove(shown, GetRenderedInWorld()), 0.0f);
        // Saved again at the present level.
        if (scene == earlier) {
            ASSERT_TRUE(SaveDocument(&Doc(), again));
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(BakedModifierTest, BakedHairAndItsGroundingSurviveASceneRoundTrip) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    const auto bakedHair = Plug(baked, PlugId::BakedHair);
    ASSERT_EQ(bakedHair->GetStrandCount(), renderCount_);
    EXPECT_FALSE(GetNodeBool(baked, GroundStrandsBase::Ungrounded));
    EXPECT_EQ(GetNodeIntegerArraySize(baked, GroundStrandsBase::StoredFaceIndices), unsigned(renderCount_));

    const Filename file = folder_.File("baked.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    BaseDocument* loaded = Host::OpenDocument(file);
    ASSERT_TRUE(loaded);
    BaseObject* again = FindFirstObjectByType(loaded, PluginId::BakedHairModifier);
    ASSERT_TRUE(again);

    // Before it computes, only the baked plug holds strands.
    const auto reloaded = Plug(again, PlugId::BakedHair);
    EXPECT_EQ(reloaded->GetStrandCount(), renderCount_);
    EXPECT_EQ(reloaded->GetStrandIds(), bakedHair->GetStrandIds());
    EXPECT_EQ(reloaded->GetStrandChannelCount(IHair::PerStrand), bakedHair->GetStrandChannelCount(IHair::PerStrand));
    EXPECT_EQ(reloaded->GetStrandChannelCount(IHair::PerVertex), bakedHair->GetStrandChannelCount(IHair::PerVertex));
    EXPECT_EQ(Testing::GetAllStrands(*reloaded), Testing::GetAllStrands(*bakedHair));
    EXPECT_EQ(Plug(again, PlugId::OutputHair)->GetStrandCount(), 0);
    EXPECT_EQ(Plug(again, PlugId::InputHair)->GetStrandCount(), 0);
    EXPECT_EQ(GetNodeIntegerArraySize(again, GroundStrandsBase::StoredFaceIndices), unsigned(renderCount_));

    // The stored grounding is taken back, and the hair follows its mesh.
    std::vector<int> faces;
    GeData holder;
    GetNodeIntegerArray(again, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(faces);
    auto* mesh = static_cast<PolygonObject*>(FindFirstObjectByType(loaded, Opolygon));
    for (Vector& point : mesh->GetPointW()) point.y += 5;
    mesh->Message(MSG_UPDATE);
    Evaluate();
    std::vector<int> facesAfter;
    GetNodeIntegerArray(again, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(facesAfter);
    EXPECT_EQ(facesAfter, faces);
    const auto output = Plug(again, PlugId::OutputHair);
    ASSERT_GT(output->GetStrandCount(), 0);
    EXPECT_NEAR(output->GetStrandPoints(0, IHair::Object).front().y(), 5, 1e-4);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The strip's second quad made a triangle keeps the strip's point and polygon counts, but not the face that some baked
// strands were grounded on: the baked hair failed, "Face 3 from surface dependency is bigger than 3 faces in the mesh",
// and grounds them anew on the strip as it is.
TEST_F(BakedModifierTest, AMeshThatLosesAFaceUnderTheSameCountsGroundsTheBakedHairAnew) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    EXPECT_THAT(TakeConsole(), IsEmpty());
    const int shownCount = Plug(baked, PlugId::OutputHair)->GetStrandCount();
    mesh_->GetPolygonW()[1].d = mesh_->GetPolygonW()[1].c;
    mesh_->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_THAT(TakeConsole(), IsEmpty());
    std::vector<int> faces;
    GeData holder;
    GetNodeIntegerArray(baked, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(faces);
    ASSERT_EQ(faces.size(), std::size_t(renderCount_));
    EXPECT_THAT(faces, testing::Each(testing::Lt(3))) << "the strip's three triangles";
    EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetStrandCount(), shownCount);
}

// Curls grow with a strand's share of the longest strand that the hair stands for. The baked hair keeps that length, in
// the scene too, so that its viewport share curls each strand as the stack did before the bake.
TEST_F(BakedModifierTest, AShareOfTheBakedHairCurlsAsTheStackDidAlsoAfterAReload) {
    Testing::Edit(groom_[0], GuidesFromMeshModifier::LengthRandomness, 0.9);
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    Evaluate();
    Testing::Edit(curl, CurlModifier::Magnitude, 2.0);
    const auto byId = [](const std::shared_ptr<Quorvel::Plumara::IHair>& hair) {
        std::map<unsigned, std::vector<Geometry::Vector3f>> strands;
        if (!hair) return strands;
        const Testing::StrandPoints points = Testing::GetAllStrands(*hair);
        for (std::size_t strand = 0; strand < points.size(); ++strand)
            strands[hair->GetStrandIds()[strand]] = points[strand];
        return strands;
    };
    std::map<unsigned, std::vector<Geometry::Vector3f>> render;
    ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        render = byId(Testing::GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
        return true;
    }));
    const auto expectCurledAsRendered = [&](BaseObject* hairObject) {
        const auto shown = byId(Testing::GetPublishedHair(hairObject));
        ASSERT_GT(shown.size(), 2u);
        ASSERT_LT(shown.size(), render.size() / 2);
        float largest = 0;
        for (const auto& [id, points] : shown)
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], render.at(id).at(point)));
        EXPECT_LT(largest, 1e-5f);
    };

    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 0.03);
    expectCurledAsRendered(groom_.hair);

    const Filename scene = folder_.File("curled.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    BaseDocument* loaded = Host::OpenDocument(scene);
    ASSERT_TRUE(loaded);
    Evaluate();
    expectCurledAsRendered(FindFirstObjectByType(loaded, PluginId::HairObject));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Normalize evens a strand among those that grow with it: behind a share of the baked hair, the viewport's strands were
// evened among the share's, not the render's. The viewport now normalizes every baked strand and shows its share.
TEST_F(BakedModifierTest, BehindNormalizeAShareOfTheBakedHairIsTheRendersStrandsOfItsIds) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 1.0);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 0.1);
    const auto shownIds = [&] {
        std::vector<unsigned> ids;
        for (const auto& entry : GetStrandsById(Testing::GetPublishedHair(groom_.hair))) ids.push_back(entry.first);
        return ids;
    };
    const std::vector<unsigned> share = shownIds();
    BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
    Evaluate();
    const StrandsById render = GetRenderedInWorld();
    StrandsById shown = GetStrandsById(Testing::GetPublishedHair(groom_.hair));
    const Matrix toWorld = groom_.hair->GetMg();
    for (auto& [id, points] : shown)
        for (Geometry::Vector3f& point : points) point = GetCommonValue(toWorld * GetHostValue(point));
    ASSERT_EQ(render.size(), std::size_t(renderCount_));
    EXPECT_EQ(shownIds(), share);
    StrandsById rendered;
    for (const auto& [id, points] : shown)
        if (render.contains(id)) rendered[id] = render.at(id);
    EXPECT_LT(GetLargestMove(shown, rendered), 1e-5f);
    normalize->SetDeformMode(false);
    Evaluate();
    EXPECT_EQ(shownIds(), share);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// The length that a reopened scene gives the baked hair is taken as a file's is: one far beyond the strands (1e30, or
// two thousand times the longest) is refused with one line and forgotten, and the hair stands for itself; a sound one
// is kept. Such a length was taken, and left Curl and Frizz by length flat.
TEST_F(BakedModifierTest, AReopenedSceneGivesTheBakedHairOnlyALengthThatFitsItsStrands) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Evaluate();
    TakeConsole();
    const float longest = Plug(baked, PlugId::BakedHair)->GetLengthOfLongestInWhole();
    for (const double stored : {1e30, 2000.0 * longest, 3.0 * longest}) {
        // Each round saves the scene that the last one opened.
        FindFirstObjectByType(&Doc(), PluginId::BakedHairModifier)
            ->GetDataInstance()
            ->SetFloat(BakedHairModifier::ReferenceLength, stored);
        const Filename file = folder_.File("stored.c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), file));
        BaseDocument* loaded = Host::OpenDocument(file);
        ASSERT_TRUE(loaded);
        Evaluate();
        Evaluate();
        BaseObject* again = FindFirstObjectByType(loaded, PluginId::BakedHairModifier);
        ASSERT_TRUE(again);
        const bool fits = stored < 1000.0 * longest;
        EXPECT_NEAR(Plug(again, PlugId::OutputHair)->GetLengthOfLongestInWhole(), fits ? stored : longest, 1e-3)
            << stored;
        EXPECT_EQ(TakeConsole().size(), fits ? 0u : 1u) << stored;
        EXPECT_EQ(again->GetDataInstance()->GetFloat(BakedHairModifier::ReferenceLength), fits ? stored : 0.0)
            << stored;
    }
}

// Hair read from a file stands for itself: the longest of its strands is what Curl and Frizz take shares of, in a
// render as in any share that the viewport shows, even where a Length between them changes the strands' lengths.
TEST_F(BakedModifierTest, HairFromAFileIsShapedAsInARenderAtAnyShareBehindALength) {
    const Filename file = WriteHairFile(200, false, 12);
    std::ignore = groom_.hair->Remove();
    struct Case {
        int shaper, parameter;
        double value, factor;
    };
    for (const Case& shaping : {Case{PluginId::CurlModifier, CurlModifier::Magnitude, 0.2, 1.5},
                                Case{PluginId::FrizzModifier, FrizzModifier::Amount, 0.3, 0.7}}) {
        for (const double share : {0.3, 1.0}) {
            SCOPED_TRACE(testing::Message() << "shaper " << shaping.shaper << ", share " << share);
            Testing::Groom groom = Testing::AddGroom(mesh_, {PluginId::BakedHairModifier, PluginId::LengthModifier});
            Evaluate();
            Testing::Edit(groom[0], BakedHairModifier::File, file);
            Testing::Edit(groom[0], BakedHairModifier::ViewportFraction, share);
            Testing::Edit(groom[1], LengthModifier::Value, shaping.factor);
            BaseObject* shaper = groom.Add(shaping.shaper);
            Evaluate();
            Testing::Edit(shaper, shaping.parameter, shaping.value);
            const StrandsById shown = GetStrandsById(Testing::GetPublishedHair(groom.hair));
            StrandsById render;
            ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                render = GetStrandsById(Testing::GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
                return true;
            }));
            ASSERT_EQ(render.size(), 200u);
            ASSERT_GT(shown.size(), 20u);
            float largest = 0;
            for (const auto& [id, points] : shown) {
                ASSERT_EQ(points.size(), render.at(id).size());
                for (std::size_t point = 0; point < points.size(); ++point)
                    largest = std::max(largest, Distance(points[point], render.at(id)[point]));
            }
            EXPECT_LT(largest, 1e-5f);
            std::ignore = groom.hair->Remove();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Hair that our exporter wrote keeps the frames of its roots, so that Curl winds it, read back, as it wound the hair
// that was written, strand by strand, whether Baked Hair grounds it again or not.
TEST_F(BakedModifierTest, HairReadBackFromOurFileCurlsAsTheHairThatWasWritten) {
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    Evaluate();
    Testing::Edit(curl, CurlModifier::Magnitude, 2.0);
    const StrandsById live = GetStrandsById(Testing::GetPublishedHair(groom_.hair));
    const std::shared_ptr<Hair> grown = Plug(groom_[1], PlugId::OutputHair);
    ASSERT_TRUE(grown);

    Quorvel::Plumara::AlembicExporter exporter;
    exporter.filePath = folder_.WideFile("grown.abc");
    exporter.mirroredInZ = false;
    exporter.evaluator = [&](void*, double, float, bool&) {
        return Quorvel::Plumara::AlembicExporter::AlembicNodeState{grown.get()};
    };
    ASSERT_TRUE(exporter.ExportSingleFile({{nullptr, L"hair"}}, {0.0}));
    std::ignore = groom_.hair->Remove();

    for (const bool isGrounded : {false, true}) {
        SCOPED_TRACE(testing::Message() << "grounded " << isGrounded);
        Testing::Groom groom = Testing::AddGroom(mesh_, {PluginId::BakedHairModifier});
        Evaluate();
        Testing::Edit(groom[0], BakedHairModifier::Ungrounded, !isGrounded);
        Testing::Edit(groom[0], BakedHairModifier::File,
                      Filename(std::string(exporter.filePath.begin(), exporter.filePath.end())));
        Testing::Edit(groom[0], BakedHairModifier::ViewportFraction, 1.0);
        BaseObject* shaper = groom.Add(PluginId::CurlModifier);
        Evaluate();
        Testing::Edit(shaper, CurlModifier::Magnitude, 2.0);
        const StrandsById read = GetStrandsById(Testing::GetPublishedHair(groom.hair));
        ASSERT_EQ(read.size(), live.size());
        std::vector<float> gaps;
        for (const auto& [id, points] : live) {
            ASSERT_EQ(points.size(), read.at(id).size());
            float largest = 0;
            for (std::size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], read.at(id)[point]));
            gaps.push_back(largest);
        }
        std::ranges::sort(gaps);
        EXPECT_LT(gaps.back(), 1e-4f) << "median " << gaps[gaps.size() / 2];
        std::ignore = groom.hair->Remove();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(BakedModifierTest, TheEnabledFilesAreCombinedAndAddedToTheBakedHairOrTakeItsPlace) {
    const std::vector<Filename> files = {WriteHairFile(2), WriteHairFile(3), WriteHairFile(4)};
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    for (int slot = 0; slot < 3; ++slot) Testing::Edit(baked, BakedHairModifier::File + slot, files[slot]);
    Testing::Edit(baked, BakedHairModifier::FileEnabled + 1, false);
    EXPECT_TRUE(GetNodeBool(baked, BakedHairModifier::FilesLoaded));
    EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetStrandCount(), renderCount_ + 2 + 4);
    EXPECT_EQ(Plug(baked, PlugId::BakedHair)->GetStrandCount(), renderCount_);

    Testing::Edit(baked, BakedHairModifier::KeepBakedHair, false);
    EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetStrandCount(), 2 + 4);

    // A loaded scene reads its files again.
    const Filename scene = folder_.File("files.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    BaseObject* again = FindFirstObjectByType(Host::OpenDocument(scene), PluginId::BakedHairModifier);
    ASSERT_TRUE(again);
    EXPECT_FALSE(GetNodeBool(again, BakedHairModifier::FilesLoaded));
    Evaluate();
    EXPECT_EQ(Plug(again, PlugId::OutputHair)->GetStrandCount(), 2 + 4);
    EXPECT_THAT(Host::TakePrompts(), IsEmpty());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// The stored grounding, by strand id: the face, the place on it and the root's offset from it.
std::map<int, std::tuple<int, Vector, Vector>> GetStoredGrounding(const BaseObject* op) {
    GeData holders[4];
    std::vector<int> ids, faces;
    GetNodeIntegerArray(op, GroundStrandsBase::StoredStrandIds, holders[0])->GetVectorOfInt(ids);
    GetNodeIntegerArray(op, GroundStrandsBase::StoredFaceIndices, holders[1])->GetVectorOfInt(faces);
    const VectorArrayData* places = GetNodeVectorArray(op, GroundStrandsBase::StoredBarycentricCoordinates, holders[2]);
    const VectorArrayData* offsets = GetNodeVectorArray(op, GroundStrandsBase::StoredRootOffsets, holders[3]);
    EXPECT_EQ(ids.size(), faces.size());
    EXPECT_EQ(places->GetSize(), faces.size());
    EXPECT_EQ(offsets->GetSize(), faces.size());
    std::map<int, std::tuple<int, Vector, Vector>> grounding;
    for (unsigned i = 0; i < std::min(ids.size(), faces.size()); ++i)
        grounding[ids[i]] = {faces[i], places->GetVector(i), offsets->GetVector(i)};
    return grounding;
}

/// Expects the strands of `after` to be those of `before` raised by `height`.
void ExpectRaised(const Testing::StrandPoints& after, const Testing::StrandPoints& before, float height) {
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t strand = 0; strand < after.size(); ++strand) {
        ASSERT_EQ(after[strand].size(), before[strand].size());
        for (std::size_t point = 0; point < after[strand].size(); ++point)
            ASSERT_THAT(after[strand][point],
                        Testing::IsNear(before[strand][point] + Geometry::Vector3f(0, height, 0), 1e-4))
                << "strand " << strand << " point " << point;
    }
}

TEST_F(BakedModifierTest, HairAddedFromAFileFollowsTheMeshAlsoAfterAReloadAndTheBakedStrandsKeepTheirGrounding) {
    const Filename file = WriteHairFile(3);
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    const auto bakedGrounding = GetStoredGrounding(baked);
    ASSERT_EQ(bakedGrounding.size(), size_t(renderCount_));

    Testing::Edit(baked, BakedHairModifier::File, file);
    const Testing::StrandPoints atRest = Testing::GetAllStrands(*Plug(baked, PlugId::OutputHair));
    ASSERT_EQ(atRest.size(), size_t(renderCount_ + 3));
    Raise(*mesh_, 5);
    ExpectRaised(Testing::GetAllStrands(*Plug(baked, PlugId::OutputHair)), atRest, 5);
    // Every strand is grounded, and those that were keep the record they had.
    auto grounding = GetStoredGrounding(baked);
    EXPECT_EQ(grounding.size(), size_t(renderCount_ + 3));
    for (const auto id : Plug(baked, PlugId::OutputHair)->GetStrandIds())
        EXPECT_TRUE(grounding.contains(int(id))) << id;
    for (const auto& [id, record] : bakedGrounding) EXPECT_EQ(grounding.at(id), record) << id;

    // A reload reads the file again and grounds nothing anew.
    const Filename scene = folder_.File("files.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    BaseDocument* loaded = Host::OpenDocument(scene);
    BaseObject* again = FindFirstObjectByType(loaded, PluginId::BakedHairModifier);
    ASSERT_TRUE(again);
    Raise(*static_cast<PolygonObject*>(FindFirstObjectByType(loaded, Opolygon)), 5);
    ExpectRaised(Testing::GetAllStrands(*Plug(again, PlugId::OutputHair)), atRest, 10);
    EXPECT_EQ(GetStoredGrounding(again), grounding);
    EXPECT_THAT(Host::TakePrompts(), IsEmpty());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(BakedModifierTest, ALoadedGroundingThatLacksTheFilesStrandsIsKeptForTheBakedOnesAndGroundsTheOthers) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    const auto bakedGrounding = GetStoredGrounding(baked);
    const Testing::StrandPoints atRest = Testing::GetAllStrands(*Plug(baked, PlugId::OutputHair));
    const Filename scene = folder_.File("baked.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));

    // As a scene holds it whose files' strands were never grounded, or whose file has changed since.
    BaseDocument* loaded = Host::OpenDocument(scene);
    BaseObject* again = FindFirstObjectByType(loaded, PluginId::BakedHairModifier);
    ASSERT_TRUE(again);
    again->GetDataInstance()->SetFilename(BakedHairModifier::File, WriteHairFile(2));
    auto& mesh = *static_cast<PolygonObject*>(FindFirstObjectByType(loaded, Opolygon));
    Raise(mesh, 5);
    const Testing::StrandPoints once = Testing::GetAllStrands(*Plug(again, PlugId::OutputHair));
    ASSERT_EQ(once.size(), size_t(renderCount_ + 2));
    ExpectRaised({once.begin(), once.begin() + renderCount_}, atRest, 5);
    const auto grounding = GetStoredGrounding(again);
    EXPECT_EQ(grounding.size(), size_t(renderCount_ + 2));
    for (const auto& [id, record] : bakedGrounding) EXPECT_EQ(grounding.at(id), record) << id;

    // The file's strands were grounded where the mesh was then, and follow it from there.
    Raise(mesh, 5);
    ExpectRaised(Testing::GetAllStrands(*Plug(again, PlugId::OutputHair)), once, 5);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(BakedModifierTest, FilesThatAreNoAlembicArchivesOrCannotBeReadFailTheEvaluation) {
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Host::TakePrompts();

    // A choice that is not an archive is refused, and the slot keeps the name of the last load.
    Testing::Edit(baked, BakedHairModifier::File, Filename(folder_.File("hair.txt")));
    EXPECT_EQ(baked->GetDataInstance()->GetFilename(BakedHairModifier::File).GetString(), "");
    auto prompts = Host::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "Select an Alembic file (.abc)");

    struct Case {
        int slot;
        const char* name;
        std::string message;
    };
    for (const Case& test :
         {Case{3, "missing.ABC", "Error loading file 4. " + folder_.File("missing.ABC") + ": there is no such file"},
          Case{2, "hair.abd", "File 3 is invalid."}}) {
        SCOPED_TRACE(test.message);
        const std::uint32_t stamp = Plug(baked, PlugId::OutputHair)->GetDirty();
        // As a scene that was written elsewhere could hold it.
        baked->GetDataInstance()->SetFilename(BakedHairModifier::File + test.slot, Filename(folder_.File(test.name)));
        Testing::Press(baked, BakedHairModifier::ReloadFiles);
        // The hair object fails, naming the modifier, the file and why, rather than passing on hair that was not read.
        const std::string failure =
            groom_.hair->GetName().Utf8() + ": " + baked->GetName().Utf8() + " failed: " + test.message;
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), failure);
        prompts = Host::TakePrompts();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text.Utf8(), failure);
        EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetDirty(), stamp);
        // Said once: later evaluations do not try again until something changes.
        for (int frame = 1; frame <= 3; ++frame) {
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            Evaluate();
        }
        EXPECT_THAT(Host::TakePrompts(), IsEmpty());
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), failure);
        Doc().SetTime(BaseTime());
        Testing::Edit(baked, BakedHairModifier::File + test.slot, Filename());
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    }
}

TEST_F(BakedModifierTest, AnArchiveThatCannotBeReadFailsWithItsCauseAndTheNextFileReplacesAllThatItBrought) {
    using Quorvel::Plumara::IHair;
    using Counts = std::pair<std::size_t, std::size_t>;
    const Filename weighted = WriteHairFile(4, true), plain = WriteHairFile(3);
    // The first half of a sound archive, and one whose bytes past its header are overwritten.
    const std::string bytes = Testing::ReadFile(weighted.GetString().Utf8());
    const std::string truncated = folder_.File("truncated.abc"), overwritten = folder_.File("overwritten.abc");
    Testing::WriteFile(truncated, bytes.substr(0, bytes.size() / 2));
    Testing::WriteFile(overwritten, bytes.substr(0, 16) + std::string(bytes.size() - 16, '\x7f'));

    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::KeepBakedHair, false);
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    const auto channelNames = [&] {
        const std::shared_ptr<Hair> output = Plug(baked, PlugId::OutputHair);
        return Counts(output->GetStrandChannelNames(IHair::PerStrand).size(),
                      output->GetStrandChannelNames(IHair::PerVertex).size());
    };
    for (const std::string& damaged : {truncated, overwritten}) {
        SCOPED_TRACE(damaged);
        Testing::Edit(baked, BakedHairModifier::File, weighted);
        ASSERT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        EXPECT_EQ(channelNames(), Counts(1, 1));

        Testing::Edit(baked, BakedHairModifier::File, Filename(damaged));
        const std::string failure = Host::FindEvaluationFailure(Doc()).Utf8();
        const std::string said =
            groom_.hair->GetName().Utf8() + ": " + baked->GetName().Utf8() + " failed: Error loading file 1. ";
        // The cause follows, not in the log alone.
        EXPECT_TRUE(failure.starts_with(said) && failure.size() > said.size() + 10) << failure;
        const std::vector<std::string> console = TakeConsole();
        EXPECT_EQ(console.size(), 1u) << testing::PrintToString(console);
        Host::TakePrompts();

        // The sound archive brings its own strands and channels and nothing of the files before it.
        Testing::Edit(baked, BakedHairModifier::File, plain);
        EXPECT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
        EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetStrandCount(), 3);
        EXPECT_EQ(channelNames(), Counts(0, 0));
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// An archive that loads in part is no sound file: the part that cannot be read fails the modifier at every compute,
// not at the first one alone, until the file is mended or replaced.
TEST_F(BakedModifierTest, AnArchiveThatLoadsInPartFailsAtEveryComputeNamingTheFile) {
    const std::string path = folder_.File("part.abc");
    {
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, {});
        Alembic::OutputProperty& sound = Alembic::CurvesSchema.AddObject(archive.GetTop(), "sound");
        sound.AddArray("nVertices", Alembic::DataTypeOf<int>).WriteArray(std::vector<int>{3, 3});
        sound.AddArray("P", Alembic::DataTypeOf<Geometry::Vector3f>)
            .WriteArray(
                std::vector<Geometry::Vector3f>{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}});
        // More points counted than there are.
        Alembic::OutputProperty& broken = Alembic::CurvesSchema.AddObject(archive.GetTop(), "broken");
        broken.AddArray("nVertices", Alembic::DataTypeOf<int>).WriteValue(40);
        broken.AddArray("P", Alembic::DataTypeOf<Geometry::Vector3f>).WriteValue(Geometry::Vector3f());
        archive.Commit();
    }
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::KeepBakedHair, false);
    Testing::Edit(baked, BakedHairModifier::File, Filename(path));
    const std::string said =
        groom_.hair->GetName().Utf8() + ": " + baked->GetName().Utf8() + " failed: Error loading file 1.";
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                testing::AllOf(testing::StartsWith(said), testing::HasSubstr("broken")));
    // Something else changes: the file is no sounder for it.
    Testing::Edit(baked, BakedHairModifier::ViewportFraction, 0.5);
    EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(), testing::StartsWith(said));
    TakeConsole();
    Host::TakePrompts();
}

// A file whose points are not finite, as stored or where the transform written with them places them, or whose texture
// coordinates or channels are not, fails the modifier saying so, and the hair that it showed stays.
TEST_F(BakedModifierTest, AnArchiveWhosePointsAreNotFiniteFailsAndTheHairShownStays) {
    const auto write = [&](const char* name, float x, double scale, float u = 0, float channel = 0) {
        const std::string path = folder_.File(name);
        Alembic::OutputArchive archive(path, Alembic::Backend::Ogawa, Alembic::MakeArchiveMetadata("Plumara", ""));
        Alembic::CurvesWriter curves(archive.GetTop(), "hair", 0);
        curves.GetObjectProperties()
            .AddScalar(Quorvel::Plumara::AlembicExporter::ReadBackTransformProperty,
                       Alembic::DataTypeOf<Geometry::Matrix<3, 4, double>>)
            .WriteValue(Geometry::Matrix<3, 4, double>::Identity() * scale);
        const std::vector<Geometry::Vector3f> points = {{x, 0, 0}, {x, 1, 0}};
        const std::vector<Geometry::Vector2f> coordinates = {{u, 0}, {0, 0}};
        AddGeometryParameter(curves.GetParameters(), "chan_mask", Alembic::DataTypeOf<float>, Alembic::Scope::Vertex)
            .WriteArray(std::vector<float>{0, channel});
        curves.Write({.positions = points, .pointCounts = std::vector<int>{2}, .textureCoordinates = coordinates});
        archive.Commit();
        return Filename(path);
    };
    BaseObject* baked = Bake();
    ASSERT_TRUE(baked);
    Testing::Edit(baked, BakedHairModifier::KeepBakedHair, false);
    Testing::Edit(baked, BakedHairModifier::File, write("sound.abc", 1, 1));
    ASSERT_EQ(Host::FindEvaluationFailure(Doc()).Utf8(), "");
    const std::uint32_t stamp = Plug(baked, PlugId::OutputHair)->GetDirty();
    for (const auto& [file, problem] :
         {std::pair{write("nan.abc", NAN, 1), "A point of the curves is not finite"},
          std::pair{write("far.abc", 1, 1e300), "A point of the curves is not finite where their transform places it"},
          std::pair{write("uv.abc", 1, 1, NAN), "A texture coordinate of the curves is not finite"},
          std::pair{write("mask.abc", 1, 1, 0, -INFINITY),
                    "A value of the channel mask of the curves is not finite"}}) {
        SCOPED_TRACE(problem);
        Testing::Edit(baked, BakedHairModifier::File, file);
        EXPECT_THAT(Host::FindEvaluationFailure(Doc()).Utf8(),
                    testing::AllOf(testing::HasSubstr("failed: Error loading file 1."), testing::HasSubstr(problem)));
        EXPECT_EQ(Plug(baked, PlugId::OutputHair)->GetDirty(), stamp);
        TakeConsole();
        Host::TakePrompts();
    }
}

TEST_F(BakedModifierTest, BakedGuidesFollowTheirMeshAndTheirOrientationSwitchAndSurviveAReload) {
    Testing::Press(groom_[0], BakeableInterface::BakeButton);
    BaseObject* baked = groom_.hair->GetDown();
    ASSERT_EQ(baked->GetType(), PluginId::BakedGuidesModifier);
    EXPECT_THAT(GetChildTypes(), ElementsAre(PluginId::BakedGuidesModifier, PluginId::HairFromGuidesModifier));
    EXPECT_EQ(Plug(baked, PlugId::BakedGuides)->GetStrandCount(), 20);
    EXPECT_EQ(baked->GetParameter(BakedGuidesModifier::DistributionMesh).GetBaseLink()->GetLink(&Doc()), mesh_);

    const float rootBefore = Plug(baked, PlugId::OutputGuides)->GetStrandPoints(0, IHair::Object).front().y();
    for (Vector& point : mesh_->GetPointW()) point.y += 3;
    mesh_->Message(MSG_UPDATE);
    Evaluate();
    const auto guides = Plug(baked, PlugId::OutputGuides);
    EXPECT_NEAR(guides->GetStrandPoints(0, IHair::Object).front().y(), rootBefore + 3, 1e-4);
    EXPECT_TRUE(guides->HasTopologyOrientation());
    Testing::Edit(baked, BakedGuidesModifier::TopologyOrientation, false);
    EXPECT_FALSE(Plug(baked, PlugId::OutputGuides)->HasTopologyOrientation());
    EXPECT_EQ(Plug(groom_.hair->GetDownLast(), PlugId::OutputHair)->GetStrandCount(), viewCount_);

    const Filename file = folder_.File("guides.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    BaseObject* again = FindFirstObjectByType(Host::OpenDocument(file), PluginId::BakedGuidesModifier);
    ASSERT_TRUE(again);
    EXPECT_EQ(Plug(again, PlugId::BakedGuides)->GetStrandCount(), 20);
    EXPECT_EQ(Plug(again, PlugId::OutputGuides)->GetStrandCount(), 0);
    Evaluate();
    EXPECT_EQ(Plug(again, PlugId::OutputGuides)->GetStrandCount(), 20);
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
