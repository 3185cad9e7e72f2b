// Strands tied to a surface: grounding, following a deformed mesh, and keeping the grounding with the scene.

#include <functional>
#include <map>
#include <tuple>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tools/Hand.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/MeshFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using Testing::Edit;
using Testing::Evaluate;
using testing::IsEmpty;
using Testing::StrandPoints;

class GroundStrandsModifierTest : public Testing::ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::GroundStrandsModifier, strands_);
        Edit(modifier_, GroundStrandsBase::Ungrounded, false);
        HasComputed();
    }

    /// Turns the mesh's points a quarter about z, which leaves its counts as they are.
    static void TurnMesh(PolygonObject& mesh) {
        for (Vector& point : mesh.GetPointW()) point = Vector(-point.y, point.x, point.z);
        mesh.Message(MSG_UPDATE);
    }

    /// The input strands turned as the mesh is.
    StrandPoints TurnedStrands() const {
        StrandPoints turned = Testing::GetAllStrands(strands_);
        for (auto& strand : turned)
            for (Vector3f& point : strand) point = Vector3f(-point.y(), point.x(), point.z());
        return turned;
    }

    /// Expects each strand to have its root on the turned mesh, in the plane x = 0, and to point up y as the strands
    /// that come in do: what grounding them anew on that mesh gives.
    static void ExpectGroundedAnew(const StrandPoints& strands, std::size_t count) {
        ASSERT_EQ(strands.size(), count);
        for (const auto& strand : strands) {
            EXPECT_NEAR(strand.front().x(), 0, 1e-4);
            const Vector3f direction = (strand.back() - strand.front()).normalized();
            EXPECT_GT(direction.y(), 0.99) << direction;
        }
    }

    /// Reports the first point that lies apart.
    static void ExpectNear(const StrandPoints& actual, const StrandPoints& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t strand = 0; strand < actual.size(); ++strand) {
            ASSERT_EQ(actual[strand].size(), expected[strand].size());
            for (std::size_t point = 0; point < actual[strand].size(); ++point)
                ASSERT_THAT(actual[strand][point], Testing::IsNear(expected[strand][point], 1e-3))
                    << "strand " << strand << " point " << point;
        }
    }

    static unsigned StoredCount(const BaseObject* op) {
        return GetNodeIntegerArraySize(op, GroundStrandsBase::StoredFaceIndices);
    }

    const GroundStrandsBase& Modifier(const BaseObject* op) const {
        return *static_cast<const GroundStrandsBase*>(PlModifier::FromObject(op));
    }

    /// Strands with ids, so that a stored grounding can be matched to them.
    Testing::TestHair strands_ = MakeStrands().WithIdsFrom(100);
};

TEST_F(GroundStrandsModifierTest, GroundedStrandsTurnWithTheirMeshWithoutGroundingAgain) {
    ExpectNear(GetOutputStrands(), Testing::GetAllStrands(strands_));
    EXPECT_EQ(StoredCount(modifier_), unsigned(StrandCount));
    // Storing the grounding is no change that asks for another one.
    EXPECT_FALSE(HasComputed());

    TurnMesh(*mesh_);
    EXPECT_TRUE(HasComputed());
    ExpectNear(GetOutputStrands(), TurnedStrands());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(GroundStrandsModifierTest, ANewTopologyOrAClearedLinkGroundsAnew) {
    ExpectDescriptionToFitDefaults();
    // With another point count, the strands are grounded as they come on the mesh as it is.
    TurnMesh(*mesh_);
    mesh_->ResizeObject(mesh_->GetPointCount() + 1, mesh_->GetPolygonCount());
    mesh_->Message(MSG_UPDATE);
    EXPECT_TRUE(HasComputed());
    ExpectGroundedAnew(GetOutputStrands(), StrandCount);

    Edit(modifier_, GroundStrandsBase::GroundMesh, BaseLink());
    EXPECT_TRUE(GetNodeBool(modifier_, GroundStrandsBase::Ungrounded));
    Evaluate();
    EXPECT_EQ(StoredCount(modifier_), 0u);
    EXPECT_EQ(Modifier(modifier_).GetInputObject(), nullptr);
    ExpectNear(GetOutputStrands(), Testing::GetAllStrands(strands_));
}

// The switches and the blend ramp decide what the grounding writes, and a change of one grounds the strands anew where
// they come in, on the mesh as it is, as switching the grounding off and on does; undone, the record of before is
// applied again. Changed before the mesh deforms, the change shows in how the strands follow it.
TEST_F(GroundStrandsModifierTest, ChangingWhatTheGroundingWritesGroundsAnewOnTheMeshAsItIs) {
    GeData flat;
    const double x = 0, y = 0.25;
    ASSERT_TRUE(InitializeSplineData(flat, 1, &x, &y));
    const GeData falling = modifier_->GetParameter(GroundStrandsBase::BlendRamp);
    // Rotated strands land on the turned mesh whether or not they are moved onto it.
    const std::tuple<const char*, int, GeData, GeData, bool> changes[] = {
        {"positions", GroundStrandsBase::SetPositions, GeData(false), GeData(true), false},
        {"rotations", GroundStrandsBase::SetRotations, GeData(false), GeData(true), true},
        {"texture coordinates", GroundStrandsBase::SetTextureCoordinates, GeData(false), GeData(true), true},
        {"blend ramp", GroundStrandsBase::BlendRamp, flat, falling, true},
    };
    // Strands that stand off the mesh, so that moving them onto it and the ramp that weighs that show.
    StrandPoints lifted = Testing::GetAllStrands(strands_);
    for (auto& strand : lifted)
        for (Vector3f& point : strand) point.y() += 0.2f;
    const auto getUvs = [&] { return GetOutput()->GetStrandTextureCoordinates(0); };
    // Grounded at rest, with the setting given, on a mesh then turned.
    const auto groundAndTurn = [&](int id, const GeData& value, bool isRotating) {
        std::ignore = groom_.hair->Remove();
        std::ignore = mesh_->Remove();
        MakeGroom(PluginId::GroundStrandsModifier, Testing::TestHair::FromStrands(lifted).WithIdsFrom(100));
        Edit(modifier_, GroundStrandsBase::SetRotations, isRotating);
        Edit(modifier_, id, value);
        Edit(modifier_, GroundStrandsBase::Ungrounded, false);
        TurnMesh(*mesh_);
        Evaluate();
    };

    for (const auto& [name, id, changed, initial, isRotating] : changes) {
        SCOPED_TRACE(name);
        groundAndTurn(id, initial, isRotating);
        const StrandPoints applied = GetOutputStrands();
        const auto appliedUvs = getUvs();
        Edit(modifier_, id, changed);
        const StrandPoints changedAfter = GetOutputStrands();
        const auto changedAfterUvs = getUvs();
        // Grounded anew, the strands stand where they come in, their roots moved onto the turned mesh where the
        // switches and the ramp move them wholly, rather than turned with it.
        if (id == GroundStrandsBase::SetRotations || id == GroundStrandsBase::SetTextureCoordinates)
            ExpectGroundedAnew(changedAfter, StrandCount);
        Edit(modifier_, GroundStrandsBase::Ungrounded, true);
        Edit(modifier_, GroundStrandsBase::Ungrounded, false);
        EXPECT_EQ(GetOutputStrands(), changedAfter) << "switched off and on";
        EXPECT_EQ(getUvs(), changedAfterUvs) << "switched off and on";
        for (int step = 0; step < 3; ++step) ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        EXPECT_EQ(GetOutputStrands(), applied) << "undone";
        EXPECT_EQ(getUvs(), appliedUvs) << "undone";

        groundAndTurn(id, changed, isRotating);
        float moved = 0;
        const StrandPoints changedBefore = GetOutputStrands();
        for (std::size_t strand = 0; strand < std::min(applied.size(), changedBefore.size()); ++strand)
            moved = std::max(moved, Distance(changedBefore[strand].back(), applied[strand].back()));
        EXPECT_TRUE(moved > 1e-2f || getUvs() != appliedUvs) << "changed before the mesh turned";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(GroundStrandsModifierTest, EditsMadeWhileUngroundedAreUndoneOnTheHairObjectToo) {
    // Grounded: an edit records only the modifier.
    Edit(modifier_, GroundStrandsBase::SetPositions, false);
    groom_.hair->SetName("Renamed");
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(groom_.hair->GetName(), "Renamed");

    Evaluate();
    Edit(modifier_, GroundStrandsBase::Ungrounded, true);
    Edit(modifier_, GroundStrandsBase::SetPositions, true);
    groom_.hair->SetName("Renamed again");
    ASSERT_TRUE(Doc().DoUndo());
    EXPECT_EQ(groom_.hair->GetName(), "Renamed");
}

TEST_F(GroundStrandsModifierTest, LoadedCopiedAndRenderedNodesKeepTheStoredGrounding) {
    TurnMesh(*mesh_);
    Evaluate();
    const StrandPoints turned = TurnedStrands();

    // A copy, and the document that a render evaluates, begin with the grounding of the original.
    Testing::TestOperator::Of(groom_[0]).copiesShape = true;
    BaseObject* copy = Doc().InsertObject(groom_.hair->GetClone());
    Evaluate();
    ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(copy->GetDownLast(), PlugId::OutputStrands)), turned);
    copy->Delete();
    EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
        const BaseObject* hairObject = FindFirstObjectByType(&clone, PluginId::HairObject);
        EXPECT_TRUE(PlModifier::FromObject(hairObject->GetDownLast())->IsUsingRenderCount());
        ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(hairObject->GetDownLast(), PlugId::OutputStrands)),
                   turned);
        return true;
    }));

    const Filename file = folder_.File("grounded.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    BaseObject* hairObject = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
    ASSERT_TRUE(hairObject);
    const Testing::TestHair strands = strands_;
    Testing::TestOperator::Of(hairObject->GetDown()).shape = [strands](Hair& hair) { Testing::Fill(hair, strands); };
    Evaluate();
    ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(hairObject->GetDownLast(), PlugId::OutputStrands)), turned);
    EXPECT_EQ(StoredCount(hairObject->GetDownLast()), unsigned(StrandCount));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(GroundStrandsModifierTest, AStoredGroundingThatNoLongerFitsIsMadeAnew) {
    TurnMesh(*mesh_);
    Evaluate();
    const Filename file = folder_.File("grounded.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));

    struct Case {
        const char* name;
        Testing::TestHair strands;
        bool isMeshHalved;
    };
    const Case cases[] = {
        {"a strand whose id is not stored", MakeStrands(StrandCount + 1).WithIdsFrom(100), false},
        {"strands without ids", MakeStrands(), false},
        {"faces past the mesh's", strands_, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BaseDocument* loaded = Host::OpenDocument(file);
        ASSERT_TRUE(loaded);
        BaseObject* hairObject = FindFirstObjectByType(loaded, PluginId::HairObject);
        const Testing::TestHair strands = test.strands;
        Testing::TestOperator::Of(hairObject->GetDown()).shape = [strands](Hair& hair) {
            Testing::Fill(hair, strands);
        };
        // One triangle of the two that the strands were grounded on.
        auto* mesh = static_cast<PolygonObject*>(FindFirstObjectByType(loaded, Opolygon));
        if (test.isMeshHalved) mesh->GetPolygonW()[0].d = mesh->GetPolygonW()[0].c;
        mesh->Message(MSG_UPDATE);
        Evaluate();

        const BaseObject* modifier = hairObject->GetDownLast();
        if (test.isMeshHalved) {
            GeData holder;
            std::vector<int> faces;
            GetNodeIntegerArray(modifier, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(faces);
            EXPECT_THAT(faces, testing::Each(0));
        } else {
            const auto output = Testing::GetPlugHair(modifier, PlugId::OutputStrands);
            ExpectGroundedAnew(Testing::GetAllStrands(*output), test.strands.GetStrandCount());
        }
    }
}

// A quad of the ground mesh made a triangle keeps the mesh's point and polygon counts, but not the face that some
// strands were grounded on: the grounding was kept and failed, "Face 1 from surface dependency is bigger than 1 faces
// in the mesh, cannot ground". It grounds them anew on the mesh as it is, as a render does, and keeps that record
// while the mesh then deforms and more strands come in; undone, the quad grounds them anew again.
TEST_F(GroundStrandsModifierTest, AMeshThatLosesAFaceUnderTheSameCountsGroundsAnew) {
    const auto expectRender = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_THAT(TakeConsole(), IsEmpty());
        const auto shown = Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair));
        const auto rendered = Testing::Render(groom_.hair->GetName().Utf8().c_str());
        ASSERT_EQ(shown.size(), rendered.size());
        const auto [strays, gap] = Testing::CompareWithRender(shown, rendered);
        EXPECT_EQ(strays, 0);
        EXPECT_LT(gap, 1e-5f) << "the viewport's strands are the render's";
    };
    const CPolygon quad = mesh_->GetPolygonR()[0];
    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::CHANGE, mesh_);
    mesh_->GetPolygonW()[0].d = quad.c;
    mesh_->Message(MSG_UPDATE);
    Doc().EndUndo();
    EXPECT_TRUE(HasComputed());
    GeData holder;
    std::vector<int> faces;
    GetNodeIntegerArray(modifier_, GroundStrandsBase::StoredFaceIndices, holder)->GetVectorOfInt(faces);
    EXPECT_THAT(faces, testing::Each(0)) << "the one triangle left";
    expectRender("a quad made a triangle");

    // The mesh deforms while another strand comes in.
    const Testing::TestHair more = MakeStrands(StrandCount + 1).WithIdsFrom(100);
    Testing::TestOperator::Of(groom_[0]).shape = [more](Hair& hair) { Testing::Fill(hair, more); };
    mesh_->GetPointW()[0] = mesh_->GetPointW()[0] + Vector(0, 0.1, 0);
    mesh_->Message(MSG_UPDATE);
    EXPECT_TRUE(HasComputed());
    EXPECT_EQ(StoredCount(modifier_), unsigned(StrandCount + 1));
    expectRender("deformed, a strand more");

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(mesh_->GetPolygonR()[0].d, quad.d);
    expectRender("the triangle undone");
}

// The quad's corners turned by one keep the surface and every count, and every face that the grounding names, but
// its triangles are others: the record laid the strands on the other half of the quad, and they ground anew where they
// stand, on the surface as it is.
TEST_F(GroundStrandsModifierTest, AQuadWhoseCornersAreTurnedGroundsAnewWhereTheStrandsStand) {
    const CPolygon quad = mesh_->GetPolygonR()[0];
    mesh_->GetPolygonW()[0] = CPolygon(quad.b, quad.c, quad.d, quad.a);
    mesh_->Message(MSG_UPDATE);
    EXPECT_TRUE(HasComputed());
    ExpectNear(GetOutputStrands(), Testing::GetAllStrands(strands_));

    // It keeps that record while the mesh then deforms.
    TurnMesh(*mesh_);
    EXPECT_TRUE(HasComputed());
    ExpectNear(GetOutputStrands(), TurnedStrands());
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// Guides grown on one sphere and grounded on a second, as an artist builds them, which then moves.
// Another mesh of the same triangles linked as the ground, whichever way: the strands are grounded anew where they
// stand on it, as an edit of the link grounds them, rather than carried along the record made on the first mesh. Set
// in code, the record was kept, and the strands turned with the other mesh. The edit undone, the strands
// are back on the first mesh as they were; linked again and reopened, they stay on the other one.
TEST_F(GroundStrandsModifierTest, AnotherMeshOfTheSameTrianglesGroundsAnewByEveryWayOfLinkingIt) {
    // How the other mesh is linked, and whether that is a step that can be undone.
    const std::tuple<const char*, std::function<void(BaseObject*)>, bool> ways[] = {
        {"the link edited", [&](BaseObject* other) { Edit(modifier_, GroundStrandsBase::GroundMesh, BaseLink(other)); },
         true},
        {"the mesh set in code",
         [&](BaseObject* other) {
             ASSERT_TRUE(PlOperator::FromObject(modifier_)->SetInputMesh(other));
             Evaluate();
         },
         false},
        {"the link set by a script",
         [&](BaseObject* other) {
             ASSERT_TRUE(modifier_->SetParameter(DescID(GroundStrandsBase::GroundMesh), GeData(BaseLink(other))));
             Evaluate();
         },
         false},
    };
    for (const auto& [name, link, isUndoable] : ways) {
        SCOPED_TRACE(name);
        std::ignore = groom_.hair->Remove();
        std::ignore = mesh_->Remove();
        MakeGroom(PluginId::GroundStrandsModifier, strands_);
        Edit(modifier_, GroundStrandsBase::Ungrounded, false);
        Evaluate();
        const StrandPoints grounded = GetOutputStrands();
        auto* other = static_cast<PolygonObject*>(Doc().InsertObject(mesh_->GetClone()));
        TurnMesh(*other);
        Evaluate();
        link(other);
        ASSERT_EQ(Modifier(modifier_).GetInputObject(), other);
        ExpectGroundedAnew(GetOutputStrands(), StrandCount);
        const StrandPoints relinked = GetOutputStrands();

        if (isUndoable) {
            ASSERT_TRUE(Doc().DoUndo());
            Evaluate();
            ExpectNear(GetOutputStrands(), grounded);
            link(other);
            ExpectNear(GetOutputStrands(), relinked);
        }

        const Filename file = folder_.File("relinked.c4d");
        ASSERT_TRUE(SaveDocument(&Doc(), file));
        BaseObject* reopened = FindFirstObjectByType(Host::OpenDocument(file), PluginId::HairObject);
        ASSERT_TRUE(reopened);
        Testing::TestOperator::Of(reopened->GetDown()).shape = [this](Hair& hair) { Testing::Fill(hair, strands_); };
        Evaluate();
        ExpectNear(Testing::GetAllStrands(*Testing::GetPlugHair(reopened->GetDownLast(), PlugId::OutputStrands)),
                   relinked);
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

class GroundedGroomTest : public Testing::PluginTest {
protected:
    /// How the ground mesh moves: by its matrix, which the hair object follows, or by its points.
    struct Motion {
        const char* name;
        Matrix change;
        bool isByPoints;
    };

    /// What the ground mesh carries beside its points.
    enum class Surface { WithUvs, WithoutUvs, Smoothed };

    /// Builds the groom anew in an empty document; with `isBaked`, hair grows from the guides and is baked with its
    /// grounding. Both spheres stand at `placement`, the ground one moved further by `groundPlacement`. With a
    /// `share`, hair grows from the guides and is grounded live, the viewport showing that share of its strands.
    void MakeGroom(Surface surface, bool isBaked, const Matrix& placement = Matrix(),
                   const Matrix& groundPlacement = Matrix(), double share = 0) {
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        BaseObject* rest = Doc().InsertObject(Host::MakeSphere(20, 8));
        rest->SetMl(placement);
        std::unique_ptr<PolygonObject> moving = Host::MakeSphere(20, 8);
        if (surface == Surface::WithoutUvs) moving->KillTag(Tuvw);
        // As most meshes are: their normals are the host's smoothed ones.
        if (surface == Surface::Smoothed) {
            ASSERT_TRUE(moving->MakeTag(Tphong));
        }
        ASSERT_EQ(moving->GetTag(Tuvw) != nullptr, surface != Surface::WithoutUvs);
        moving->SetName("Ground");
        ground_ = Doc().InsertObject(std::move(moving));
        ground_->SetMl(placement * groundPlacement);

        std::vector<int> types = {PluginId::GuidesFromMeshModifier, PluginId::GroundStrandsModifier};
        if (isBaked || share > 0) types.insert(types.begin() + 1, PluginId::HairFromGuidesModifier);
        groom_ = Testing::AddGroom(rest, types);
        groom_.hair->SetName("Grounded");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, 8.0);
        if (isBaked || share > 0) {
            groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 200);
            groom_[1]->SetParameter(HairFromGuidesModifier::UseRenderCount, isBaked);
            if (share > 0) groom_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        }
        BaseObject* grounding = groom_.operators.back();
        PlOperator::FromObject(grounding)->SetInputMesh(ground_);
        Evaluate();
        Edit(grounding, GroundStrandsBase::Ungrounded, false);
        if (!isBaked) return;

        Testing::Press(grounding, BakeableInterface::BakeButton);
        BaseObject* baked = groom_.hair->GetDown();
        ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
        ASSERT_FALSE(GetNodeBool(baked, GroundStrandsBase::Ungrounded));
        Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    }

    /// Builds, in an empty document, guides through Edit Guides and hair of 200 strands shown whole, grounded on a
    /// sphere that coincides with the one that they grow on, both scaled by `scale`.
    void MakeEditedGroom(double scale = 1) {
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        BaseObject* rest = Doc().InsertObject(Host::MakeSphere(20, 8));
        rest->SetMl(MatrixScale(Vector(scale)));
        std::unique_ptr<PolygonObject> coinciding = Host::MakeSphere(20, 8);
        coinciding->SetName("Ground");
        ground_ = Doc().InsertObject(std::move(coinciding));
        ground_->SetMl(MatrixScale(Vector(scale)));
        groom_ = Testing::AddGroom(rest, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier,
                                          PluginId::HairFromGuidesModifier, PluginId::GroundStrandsModifier});
        groom_.hair->SetName("Grounded");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, 8.0);
        groom_[2]->SetParameter(HairFromGuidesModifier::RenderCount, 200);
        groom_[2]->SetParameter(HairFromGuidesModifier::ViewportFraction, 1.0);
        PlOperator::FromObject(groom_[3])->SetInputMesh(ground_);
        Evaluate();
        Edit(groom_[3], GroundStrandsBase::Ungrounded, false);
    }

    /// Finds the groom, its operators and its ground again after a reopen; false where the groom or the ground is gone.
    bool FindGroomAgain() {
        groom_.hair = Doc().SearchObject("Grounded");
        ground_ = static_cast<PolygonObject*>(Doc().SearchObject("Ground"));
        if (!groom_.hair || !ground_) return false;
        groom_.operators.clear();
        for (BaseObject* op = groom_.hair->GetDown(); op; op = op->GetNext()) groom_.operators.push_back(op);
        return true;
    }

    /// Bends a guide of the groom's Edit Guides, second in its stack, more towards +x the farther along it, as a stroke
    /// that can be undone.
    void BendGuide(int guide) {
        C4DGuidesEditor& editor =
            dynamic_cast<EditGuidesModifier&>(*PlModifier::FromObject(groom_[1])).GetGuidesEditor();
        editor.BeginTrackingChanges({.shape = true});
        Quorvel::Plumara::IHair& guides = editor.GetEditableGuides();
        std::vector<Vector3f> points = guides.GetStrandPoints(guide, Quorvel::Plumara::IHair::Object);
        for (std::size_t point = 1; point < points.size(); ++point) points[point].x() += 0.8f * point;
        guides.SetStrandPoints(guide, 0, static_cast<int>(points.size()), points.data(),
                               Quorvel::Plumara::IHair::Object);
        editor.CommitChanges();
        Evaluate();
    }

    /// Moves, turns or scales the ground mesh about its origin.
    void Move(const Motion& motion) {
        if (motion.isByPoints) {
            // As a tool moves them: a step that can be undone.
            Doc().StartUndo();
            Doc().AddUndo(UNDOTYPE::CHANGE, ground_);
            for (Vector& point : ground_->GetPointW()) point = motion.change * point;
            ground_->Message(MSG_UPDATE);
            Doc().EndUndo();
            Evaluate();
        } else {
            const Matrix path[] = {motion.change * ground_->GetMg()};
            ASSERT_TRUE(Host::DragObject(*ground_, path));
        }
    }

    /// The output of the hair object's last operator, in world space.
    static StrandPoints GetWorldStrands(const BaseObject* hairObject) {
        const BaseObject* last = hairObject->GetDownLast();
        const auto output = Testing::GetPlugHair(
            last, last->GetType() == PluginId::BakedHairModifier ? PlugId::OutputHair : PlugId::OutputStrands);
        if (!output) return {};
        StrandPoints strands = Testing::GetAllStrands(*output);
        const Matrix toWorld = hairObject->GetMg();
        for (auto& strand : strands)
            for (Vector3f& point : strand) point = GetCommonValue(toWorld * GetHostValue(point));
        return strands;
    }

    static void ExpectNear(const StrandPoints& actual, const StrandPoints& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        float largest = 0;
        for (std::size_t strand = 0; strand < actual.size(); ++strand) {
            ASSERT_EQ(actual[strand].size(), expected[strand].size());
            for (std::size_t point = 0; point < actual[strand].size(); ++point)
                largest = std::max(largest, (actual[strand][point] - expected[strand][point]).length());
        }
        EXPECT_LT(largest, 1e-5f);
    }

    PolygonObject* ground_ = nullptr;
    Testing::Groom groom_;
};

// Strands are grounded alike wherever their meshes stand: the distance from the origin that the hair and its ground
// share is not rounded into the search for the nearest face.
TEST_F(GroundedGroomTest, StrandsAreGroundedAlikeWhereverTheirMeshesStand) {
    const Matrix groundPlacement = MatrixMove(Vector(0, 3, 0.5)) * MatrixRotX(0.3);
    StrandPoints expected;
    for (const double distance : {0.0, 1e3, 1e4, 1e5}) {
        SCOPED_TRACE(testing::Message() << distance << " units out");
        MakeGroom(Surface::Smoothed, false, MatrixMove(distance * Vector(1, -0.37, 0.61)) * MatrixRotY(0.7),
                  groundPlacement);
        if (HasFatalFailure()) return;
        const BaseObject* last = groom_.hair->GetDownLast();
        const auto output = Testing::GetPlugHair(last, PlugId::OutputStrands);
        ASSERT_TRUE(output);
        // In the hair's own space, which follows the meshes.
        const StrandPoints strands = Testing::GetAllStrands(*output);
        if (expected.empty()) expected = strands;
        ASSERT_EQ(strands.size(), expected.size());
        float largest = 0;
        for (std::size_t strand = 0; strand < strands.size(); ++strand)
            for (std::size_t point = 0; point < strands[strand].size(); ++point)
                largest = std::max(largest, (strands[strand][point] - expected[strand][point]).length());
        // The spheres are 40 units across.
        EXPECT_LE(largest, 40 * 1e-6f);
    }
}

TEST_F(GroundedGroomTest, StrandsOnAMovedGroundMeshStayThroughASaveAndACopyAndFollowItOnAfterAReopen) {
    const Motion motions[] = {
        {"moved", MatrixMove(Vector(6, -3, 2)), false},
        {"turned", MatrixRotX(0.5) * MatrixRotY(0.2), false},
        {"scaled", MatrixScale(Vector(1.5)), false},
        {"scaled unevenly", MatrixScale(Vector(1.5, 0.8, 1)), false},
        {"points moved", MatrixMove(Vector(6, -3, 2)), true},
        {"points turned", MatrixRotX(0.5) * MatrixRotY(0.2), true},
        {"points scaled", MatrixScale(Vector(1.5)), true},
        {"points scaled unevenly", MatrixScale(Vector(1.5, 0.8, 1)), true},
    };
    const std::pair<Surface, const char*> surfaces[] = {
        {Surface::WithUvs, "with UVs, "}, {Surface::WithoutUvs, "without UVs, "}, {Surface::Smoothed, "smoothed, "}};
    for (const bool isBaked : {false, true}) {
        for (const auto& [surface, surfaceName] : surfaces) {
            for (const Motion& motion : motions) {
                SCOPED_TRACE(std::string(isBaked ? "baked, " : "") + surfaceName + motion.name);
                MakeGroom(surface, isBaked);
                if (HasFatalFailure()) return;
                const StrandPoints before = GetWorldStrands(groom_.hair);
                ASSERT_FALSE(before.empty());
                Move(motion);
                const StrandPoints followed = GetWorldStrands(groom_.hair);
                ASSERT_EQ(followed.size(), before.size());
                EXPECT_GT((followed[0].back() - before[0].back()).length(), 0.1f);

                // Applying the grounding again on the moved mesh, as a change of the mesh's points would.
                PlOperator::FromObject(groom_.hair->GetDownLast())->InvalidateOperator(Invalidation::Light);
                Evaluate();
                ExpectNear(GetWorldStrands(groom_.hair), followed);

                BaseObject* copy = Doc().InsertObject(groom_.hair->GetClone());
                Evaluate();
                ExpectNear(GetWorldStrands(copy), followed);
                copy->Delete();

                SaveAndReload();
                Evaluate();
                const BaseObject* reopened = FindFirstObjectByType(&Doc(), PluginId::HairObject);
                ExpectNear(GetWorldStrands(reopened), followed);

                // Moved back, the mesh takes the strands back with it along the stored grounding.
                ground_ = static_cast<PolygonObject*>(Doc().SearchObject("Ground"));
                ASSERT_TRUE(ground_);
                Move({motion.name, motion.change.GetInverse(), motion.isByPoints});
                ExpectNear(GetWorldStrands(reopened), before);
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// Strands by id in world space.
using WorldStrands = std::map<unsigned, std::vector<Vector3f>>;

WorldStrands InWorld(const WorldStrands& strands, const Matrix& toWorld) {
    WorldStrands placed;
    for (const auto& [id, points] : strands)
        for (const Vector3f& point : points) placed[id].push_back(GetCommonValue(toWorld * GetHostValue(point)));
    return placed;
}

/// That every strand the viewport shows is, in the world, the render's strand of its id.
void ExpectViewportIsTheRender(BaseObject* hairObject, float size) {
    WorldStrands rendered;
    ASSERT_TRUE(Host::WithRenderClone(*GetActiveDocument(), [&](BaseDocument& clone) {
        BaseObject* copy = clone.SearchObject(hairObject->GetName());
        rendered = InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(copy)), copy->GetMg());
        return true;
    }));
    const WorldStrands shown =
        InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(hairObject)), hairObject->GetMg());
    ASSERT_FALSE(shown.empty());
    const auto [strays, gap] = Testing::CompareWithRender(shown, rendered);
    EXPECT_EQ(strays, 0) << "of " << shown.size() << " viewport strands have no render strand of their id";
    EXPECT_LT(gap / size, 1e-6f) << "a viewport strand lies " << gap << " from the render's";
}

/// That the strands that the viewport shows both before and after an edit are where they were.
void ExpectShownStrandsStay(BaseObject* hairObject, const WorldStrands& before, float size) {
    const WorldStrands after =
        InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(hairObject)), hairObject->GetMg());
    const bool isFewer = after.size() <= before.size();
    const auto [strays, gap] = Testing::CompareWithRender(isFewer ? after : before, isFewer ? before : after);
    EXPECT_EQ(strays, 0) << "of the strands shown both before and after";
    EXPECT_LT(gap / size, 1e-6f) << "a strand that the viewport shows moved by " << gap;
}

// A ground mesh moved apart from the mesh that the strands grow on, by its matrix, its points or its keys: at a share
// of 0.1 the viewport kept the stored grounding of the strands that it shows, while a render, whose strands the record
// names only in part, grounded every strand afresh where it stood, 0.387 of the size (15.5 units) apart after the
// move. An edit of the share had the viewport ground afresh as well, and its strands left their places on the moved
// mesh.
TEST_F(GroundedGroomTest, AViewportShareOnAGroundMovedApartIsTheRenderThroughKeysUndoAndAReopen) {
    const Motion motions[] = {
        {"moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), false},
        {"points moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), true},
    };
    for (const double scale : {1.0, 7.3}) {
        const float size = static_cast<float>(40 * scale);
        for (const double share : {1.0, 0.1}) {
            for (const Motion& motion : motions) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", share " << share << ", " << motion.name);
                MakeGroom(Surface::WithUvs, false, MatrixScale(Vector(scale)), Matrix(), share);
                if (HasFatalFailure()) return;
                const double otherShare = share == 1 ? 0.5 : 1.0;
                ExpectViewportIsTheRender(groom_.hair, size);
                // The share edited before the move.
                Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, otherShare);
                ExpectViewportIsTheRender(groom_.hair, size);
                Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, share);
                const WorldStrands unmoved =
                    InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());

                Move(motion);
                ExpectViewportIsTheRender(groom_.hair, size);
                // The share edited after it, and the edit undone: the shown strands stay on the moved mesh.
                const WorldStrands moved =
                    InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());
                Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, otherShare);
                ExpectViewportIsTheRender(groom_.hair, size);
                ExpectShownStrandsStay(groom_.hair, moved, size);
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                ExpectViewportIsTheRender(groom_.hair, size);
                ExpectShownStrandsStay(groom_.hair, moved, size);

                // The move undone, and made again.
                ASSERT_TRUE(Doc().DoUndo());
                Evaluate();
                ExpectViewportIsTheRender(groom_.hair, size);
                ExpectShownStrandsStay(groom_.hair, unmoved, size);
                ground_ = static_cast<PolygonObject*>(Doc().SearchObject("Ground"));
                ASSERT_TRUE(ground_);
                Move(motion);
                ExpectViewportIsTheRender(groom_.hair, size);
                ExpectShownStrandsStay(groom_.hair, moved, size);

                constexpr int Fps = 30;
                const Vector position = ground_->GetRelPos();
                ASSERT_TRUE(Host::SetAnimation(
                    *ground_, DescID(ID_BASEOBJECT_REL_POSITION),
                    {{BaseTime(0, Fps), position}, {BaseTime(10, Fps), position + scale * Vector(5, 0, -3)}}));
                for (const int frame : {3, 7}) {
                    SCOPED_TRACE(testing::Message() << "at frame " << frame);
                    Doc().SetTime(BaseTime(frame, Fps));
                    Evaluate();
                    ExpectViewportIsTheRender(groom_.hair, size);
                }

                // An edit above that changes the strands grounds them anew, on the mesh where it stands now.
                const auto recordedPlaces = [&] {
                    const auto* grounding = static_cast<const GroundStrandsBase*>(PlOperator::FromObject(groom_[2]));
                    return grounding->GetGrounder().GetArray<Vector3f>(
                        Quorvel::Plumara::HairGrounder::StrandFaceBarycentricCoordinates);
                };
                const std::vector<Vector3f> placesBefore = recordedPlaces();
                Edit(groom_[0], GuidesFromMeshModifier::Length, 9.0);
                ExpectViewportIsTheRender(groom_.hair, size);
                EXPECT_NE(recordedPlaces(), placesBefore);

                SaveAndReload();
                Evaluate();
                groom_.hair = Doc().SearchObject("Grounded");
                ASSERT_TRUE(groom_.hair);
                ExpectViewportIsTheRender(groom_.hair, size);
                ground_ = static_cast<PolygonObject*>(Doc().SearchObject("Ground"));
                // The share edited after the reopen.
                const WorldStrands reopened =
                    InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());
                Edit(groom_.hair->GetDown()->GetNext(), HairFromGuidesModifier::ViewportFraction, otherShare);
                ExpectViewportIsTheRender(groom_.hair, size);
                ExpectShownStrandsStay(groom_.hair, reopened, size);
            }
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Grounded while every strand was shown, then shown at a share of 0.1, and a guide bent at its root where the viewport
// shows no strand: the strands that it bends come in changed while the shown ones come in as they were. Those strands
// are grounded anew where they stand, not turned back to the directions that the record had for them before the bend,
// in a render and in the viewport at a share of 1 again; also where the scene was saved and reopened before the bend.
TEST_F(GroundedGroomTest, AGuideBentWhereTheViewportShowsNoStrandBendsTheStrandsThatItHides) {
    constexpr float Size = 40;
    for (const bool isReopened : {false, true}) {
        SCOPED_TRACE(isReopened ? "reopened" : "live");
        bool isBentOutOfSight = false;
        for (int guide = 0; guide < 40 && !isBentOutOfSight; ++guide) {
            MakeEditedGroom();
            Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 0.1);
            if (isReopened) {
                SaveAndReload();
                Evaluate();
                ASSERT_TRUE(FindGroomAgain());
                ASSERT_EQ(groom_.operators.size(), 4u);
            }
            const auto grown = [&] {
                return Testing::GetAllStrands(*Testing::GetPlugHair(groom_[2], PlugId::OutputHair));
            };
            const StrandPoints shown = grown();

            BendGuide(guide);
            if (grown() != shown) continue;
            isBentOutOfSight = true;

            SCOPED_TRACE(testing::Message() << "guide " << guide << " bent");
            // The ground is the growth mesh's twin: grounded strands stand where they come in.
            const auto expectWhereTheyComeIn = [](BaseObject* hairObject) {
                BaseObject* grown = hairObject->GetDown()->GetNext()->GetNext();
                const auto [strays, gap] = Testing::CompareWithRender(
                    Testing::GetStrandsById(Testing::GetPublishedHair(hairObject)),
                    Testing::GetStrandsById(Testing::GetPlugHair(grown, PlugId::OutputHair)));
                EXPECT_EQ(strays, 0);
                EXPECT_LT(gap / Size, 1e-5f) << "a strand lies " << gap << " from where it comes in";
            };
            {
                SCOPED_TRACE("a render");
                ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
                    expectWhereTheyComeIn(clone.SearchObject("Grounded"));
                    return true;
                }));
            }
            ExpectViewportIsTheRender(groom_.hair, Size);
            Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
            {
                SCOPED_TRACE("every strand shown");
                expectWhereTheyComeIn(groom_.hair);
            }
            ExpectViewportIsTheRender(groom_.hair, Size);
        }
        ASSERT_TRUE(isBentOutOfSight) << "every guide bends a strand that the viewport shows";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Grounded while every strand was shown, then shown at a share of 0.1, and a guide bent at its root where the viewport
// shows no strand: the hidden strands that it bends come back by every way an artist brings them, and each is grounded
// anew where it stands, while on a ground moved apart the strands that come back as they were keep their record. A
// second groom grounded on this one's strands had the grounding grow every strand with the record as it was: the bent
// strands lay 7.94 units (0.199 of the size) from where they came in. The same holds where the scene was saved and
// reopened at the lowered share before the bend: a reopened scene kept no trace of how the hidden strands last came
// in, so that every one of them was grounded anew when it came back, and on the moved ground the 167 that the bend
// left alone lost their records and moved by up to 17.0 units (see
// StrandsHiddenAtASaveComeBackWhereTheyStoodOnAGroundMovedApart). Saved and reopened after the bend, the scene lost
// how the bent strands were before it, and they kept their records, 7.94 units from where they came in.
TEST_F(GroundedGroomTest, StrandsBentOutOfSightAreGroundedAnewByEveryWayThatBringsThemBack) {
    // The spheres' size in the hair's space, which stands where they do.
    constexpr float Size = 40;
    double scale = 1;
    enum class Way {
        ShareRaised,
        CountRaised,
        ShareRaisedWhileOff,
        GrowthOffAndOn,
        LoweringUndone,
        ReadByAnotherGroom,
        ShareKeyed,
        GuideCountKeyed
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::ShareRaised, "the share raised"},
        {Way::CountRaised, "the count raised"},
        {Way::ShareRaisedWhileOff, "the share raised while the grounding is off"},
        {Way::GrowthOffAndOn, "the growth switched off and on"},
        {Way::LoweringUndone, "the lowering of the share undone"},
        {Way::ReadByAnotherGroom, "another groom grounded on its strands"},
        {Way::ShareKeyed, "the share keyed up"},
        {Way::GuideCountKeyed, "the share raised and the guides' count keyed"},
    };
    // Whether the scene is saved and reopened at the lowered share, and whether before or after the bend.
    enum class Reopening { None, BeforeTheBend, AfterTheBend };
    BaseObject* ground = nullptr;
    const auto grown = [&] { return Testing::GetStrandsById(Testing::GetPlugHair(groom_[2], PlugId::OutputHair)); };
    using Quorvel::Plumara::HairGrounder;
    // Each recorded strand's first segment and place on its face, by its id.
    const auto getRecord = [&] {
        const auto& grounder = static_cast<const GroundStrandsBase*>(PlOperator::FromObject(ground))->GetGrounder();
        const std::vector<int>& ids = grounder.GetArray<int>(HairGrounder::StrandIds);
        const std::vector<Vector3f>& directions = grounder.GetArray<Vector3f>(HairGrounder::FirstSegmentDirections);
        const std::vector<Vector3f>& places =
            grounder.GetArray<Vector3f>(HairGrounder::StrandFaceBarycentricCoordinates);
        std::map<unsigned, std::vector<Vector3f>> record;
        for (std::size_t entry = 0; entry < ids.size() && 2 * entry + 1 < directions.size(); ++entry)
            record[static_cast<unsigned>(ids[entry])] = {directions[2 * entry], directions[2 * entry + 1],
                                                         places[entry]};
        return record;
    };
    WorldStrands unbent;
    std::map<unsigned, std::vector<Vector3f>> recordedBefore;
    // Grounded at a share of 1 and lowered to 0.1, the ground moved by its points where `isMoved`, the scene saved and
    // reopened where `reopening` says, before or after a guide is bent where no shown strand grows from it.
    bool isMoved = false;
    Reopening reopening = Reopening::None;
    const auto bendOutOfSight = [&](int guide, bool undoable) {
        MakeEditedGroom(scale);
        ground = groom_[3];
        unbent = grown();
        recordedBefore = getRecord();
        if (undoable) Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 0.1);
        if (isMoved) Move({"points moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), true});
        const auto reopen = [&] {
            SaveAndReload();
            Evaluate();
            if (!FindGroomAgain()) return false;
            ground = groom_[3];
            return true;
        };
        if (reopening == Reopening::BeforeTheBend && !reopen()) return false;
        const auto shown = grown();
        BendGuide(guide);
        const bool isOutOfSight = grown() == shown;
        if (reopening == Reopening::AfterTheBend && !reopen()) return false;
        return isOutOfSight;
    };
    // The share keyed from 0.1 up to 1 over ten frames, played to the last key, back to the first and on again.
    const auto keyShareUp = [&] {
        constexpr int Fps = 30;
        ASSERT_TRUE(Host::SetAnimation(*groom_[2], DescID(HairFromGuidesModifier::ViewportFraction),
                                       {{BaseTime(0, Fps), 0.1}, {BaseTime(10, Fps), 1.0}}));
        for (const int frame : {10, 0, 5, 10}) {
            Doc().SetTime(BaseTime(frame, Fps));
            Evaluate();
        }
    };
    // The share raised, and the guides' count keyed from 40 to 44 over ten frames and played through.
    const auto keyGuideCount = [&] {
        constexpr int Fps = 30;
        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
        ASSERT_TRUE(Host::SetAnimation(*groom_[0], DescID(GuidesFromMeshModifier::Count),
                                       {{BaseTime(0, Fps), 40}, {BaseTime(10, Fps), 44}}));
        for (const int frame : {10, 0, 5}) {
            Doc().SetTime(BaseTime(frame, Fps));
            Evaluate();
        }
    };
    for (const double each : {1.0, 7.3}) {
        scale = each;
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        int guide = 0;
        while (guide < 40 && !bendOutOfSight(guide, false)) ++guide;
        ASSERT_LT(guide, 40) << "every guide bends a strand that the viewport shows";
        SCOPED_TRACE(testing::Message() << "guide " << guide << " bent");

        // The ground is the growth mesh's twin: grounded strands stand where they come in.
        const auto expectWhereTheyComeIn = [&](const WorldStrands& strands) {
            const auto [strays, gap] = Testing::CompareWithRender(strands, grown());
            EXPECT_EQ(strays, 0);
            EXPECT_LT(gap / Size, 1e-5f) << "a strand lies " << gap << " from where it comes in";
        };
        // On a ground moved apart, where grounding anew would give other records: the strands that came back as they
        // were keep theirs, and those that the bend changed have new ones. Switched off, the growth hands on guides,
        // whose ids are those of strands, and every strand comes back to another one.
        const auto expectRecordsAsSeen = [&](const WorldStrands& strands, bool bringsTheBentStrands) {
            const WorldStrands comingIn = grown();
            const auto record = getRecord();
            int bent = 0, kept = 0;
            for (const auto& [id, points] : strands) {
                const auto before = unbent.find(id);
                if (before == unbent.end()) continue;
                const bool isBent = before->second != comingIn.at(id);
                ++(isBent ? bent : kept);
                if (isBent)
                    EXPECT_NE(record.at(id), recordedBefore.at(id)) << "bent strand " << id << " kept its record";
                else
                    EXPECT_EQ(record.at(id), recordedBefore.at(id)) << "strand " << id << " was grounded anew";
            }
            EXPECT_TRUE(bent > 0 || !bringsTheBentStrands);
            EXPECT_GT(kept, 0);
        };
        for (const Reopening each : {Reopening::None, Reopening::BeforeTheBend, Reopening::AfterTheBend}) {
            const bool reopened = each != Reopening::None;
            const char* const reopenedName =
                each == Reopening::AfterTheBend ? ", reopened after the bend" : ", reopened";
            isMoved = true;
            reopening = each;
            for (const auto& [way, name] : ways) {
                // Other guides change every strand.
                if (way == Way::GrowthOffAndOn || way == Way::LoweringUndone || way == Way::GuideCountKeyed) continue;
                SCOPED_TRACE(testing::Message() << name << ", the ground moved" << (reopened ? reopenedName : ""));
                ASSERT_TRUE(bendOutOfSight(guide, false));
                switch (way) {
                    case Way::ShareRaised: Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0); break;
                    case Way::CountRaised: Edit(groom_[2], HairFromGuidesModifier::RenderCount, 2000); break;
                    case Way::ShareRaisedWhileOff:
                        Edit(ground, ID_BASEOBJECT_GENERATOR_FLAG, false);
                        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
                        Edit(ground, ID_BASEOBJECT_GENERATOR_FLAG, true);
                        break;
                    case Way::ReadByAnotherGroom: {
                        groom_.Add(PluginId::MeshFromStrandsModifier);
                        Testing::Groom other = Testing::AddGroom(ground_, {PluginId::GuidesFromMeshModifier});
                        BaseObject* otherGround = other.Add(PluginId::GroundStrandsModifier, groom_.hair);
                        Evaluate();
                        Edit(otherGround, GroundStrandsBase::Ungrounded, false);
                        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
                        break;
                    }
                    case Way::ShareKeyed: keyShareUp(); break;
                    default: break;
                }
                // More strands at the share are others than those of before, which the bend may have left alone.
                expectRecordsAsSeen(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)),
                                    way != Way::CountRaised);
                ExpectViewportIsTheRender(groom_.hair, static_cast<float>(Size * scale));
            }
            isMoved = false;
            for (const auto& [way, name] : ways) {
                // A reopened scene has no steps to undo.
                if (reopened && way == Way::LoweringUndone) continue;
                SCOPED_TRACE(testing::Message() << name << (reopened ? reopenedName : ""));
                ASSERT_TRUE(bendOutOfSight(guide, way == Way::LoweringUndone));
                const std::size_t shownCount = Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)).size();
                switch (way) {
                    case Way::ShareRaised: Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0); break;
                    case Way::CountRaised: Edit(groom_[2], HairFromGuidesModifier::RenderCount, 2000); break;
                    case Way::ShareRaisedWhileOff:
                        Edit(ground, ID_BASEOBJECT_GENERATOR_FLAG, false);
                        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
                        Edit(ground, ID_BASEOBJECT_GENERATOR_FLAG, true);
                        break;
                    case Way::GrowthOffAndOn:
                        Edit(groom_[2], ID_BASEOBJECT_GENERATOR_FLAG, false);
                        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
                        Edit(groom_[2], ID_BASEOBJECT_GENERATOR_FLAG, true);
                        break;
                    case Way::LoweringUndone:
                        // The bend is a step of its own.
                        ASSERT_TRUE(Doc().DoUndo());
                        ASSERT_TRUE(Doc().DoUndo());
                        Evaluate();
                        break;
                    case Way::ReadByAnotherGroom: {
                        groom_.Add(PluginId::MeshFromStrandsModifier);
                        Testing::Groom other = Testing::AddGroom(ground_, {PluginId::GuidesFromMeshModifier});
                        BaseObject* otherGround = other.Add(PluginId::GroundStrandsModifier, groom_.hair);
                        Evaluate();
                        Edit(otherGround, GroundStrandsBase::Ungrounded, false);
                        const std::shared_ptr<const Hair> kept =
                            groom_.hair->GetNodeData<HairObject>()->GetRenderHair();
                        ASSERT_TRUE(kept);
                        const auto whole = Testing::GetStrandsById(std::const_pointer_cast<Quorvel::Plumara::IHair>(
                            std::static_pointer_cast<const Quorvel::Plumara::IHair>(kept)));
                        ASSERT_GT(whole.size(), shownCount * 5);
                        Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 1.0);
                        expectWhereTheyComeIn(whole);
                        continue;
                    }
                    case Way::ShareKeyed: keyShareUp(); break;
                    case Way::GuideCountKeyed: keyGuideCount(); break;
                }
                const auto shown = Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair));
                EXPECT_GT(shown.size(), shownCount);
                expectWhereTheyComeIn(shown);
                ExpectViewportIsTheRender(groom_.hair, static_cast<float>(Size * scale));
            }
        }
        reopening = Reopening::None;
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Grounded while every strand was shown, the ground moved apart, the share lowered and the scene saved: after a reopen
// the strands that come back when the share is raised stand where they stood before the save, carried by the moved
// ground, in the viewport and in a render.
TEST_F(GroundedGroomTest, StrandsHiddenAtASaveComeBackWhereTheyStoodOnAGroundMovedApart) {
    const Motion motions[] = {
        {"moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), false},
        {"points moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), true},
    };
    for (const double scale : {1.0, 7.3}) {
        const float size = static_cast<float>(40 * scale);
        for (const Motion& motion : motions) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << motion.name);
            MakeGroom(Surface::WithUvs, false, MatrixScale(Vector(scale)), Matrix(), 1.0);
            if (HasFatalFailure()) return;
            Move(motion);
            const WorldStrands whole =
                InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());
            Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
            ExpectShownStrandsStay(groom_.hair, whole, size);
            SaveAndReload();
            Evaluate();
            groom_.hair = Doc().SearchObject("Grounded");
            ASSERT_TRUE(groom_.hair);
            ExpectViewportIsTheRender(groom_.hair, size);
            ExpectShownStrandsStay(groom_.hair, whole, size);
            Edit(groom_.hair->GetDown()->GetNext(), HairFromGuidesModifier::ViewportFraction, 1.0);
            ExpectViewportIsTheRender(groom_.hair, size);
            ExpectShownStrandsStay(groom_.hair, whole, size);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// What the scene keeps of the strands out of sight belongs to its record: only the hidden strands' digests, gone once
// every strand is shown. An entry cut short, damaged, of another kind or made for another record is ignored, and the
// hidden strands come back where they stood, as in a scene that lacks it; a damaged entry taken for whole would have
// grounded anew the strands whose digests it names wrongly, off their places on the moved ground.
TEST_F(GroundedGroomTest, AStoredNoteOfTheStrandsOutOfSightThatDoesNotFitItsRecordIsIgnored) {
    constexpr float Size = 40;
    const Motion motion = {"points moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), true};
    const auto entry = [](const BaseObject* grounding) {
        return grounding->GetDataInstance()->GetData(GroundStrandsBase::StoredStrandsOutOfSight);
    };
    // Grounded at a share of 1 with guides of `length`, the ground moved apart and the share lowered to 0.1.
    const auto makeHidden = [&](double length) {
        MakeGroom(Surface::WithUvs, false, Matrix(), Matrix(), 1.0);
        if (length != 8) Edit(groom_[0], GuidesFromMeshModifier::Length, length);
        Move(motion);
        const WorldStrands whole =
            InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());
        EXPECT_EQ(entry(groom_[2]).GetType(), DA_NIL);
        Edit(groom_[1], HairFromGuidesModifier::ViewportFraction, 0.1);
        return whole;
    };

    makeHidden(9);
    const GeData otherRecords = entry(groom_[2]);
    const WorldStrands whole = makeHidden(8);
    if (HasFatalFailure()) return;
    const GeData stored = entry(groom_[2]);
    ASSERT_EQ(stored.GetType(), DA_BYTEARRAY);
    const std::size_t recorded = static_cast<const GroundStrandsBase*>(PlOperator::FromObject(groom_[2]))
                                     ->GetGrounder()
                                     .GetArray<int>(Quorvel::Plumara::HairGrounder::StrandIds)
                                     .size();
    const std::size_t hidden = recorded - Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)).size();
    ASSERT_GT(hidden, recorded / 2);
    // A digest, a bit for each recorded strand, and a digest for each hidden one.
    EXPECT_EQ(stored.GetBytes().size(), 8 + (recorded + 7) / 8 + 8 * hidden);
    const std::vector<std::byte> bytes(stored.GetBytes().begin(), stored.GetBytes().end());
    ASSERT_EQ(otherRecords.GetBytes().size(), bytes.size());
    ASSERT_NE(otherRecords.GetBytes()[0], bytes[0]);

    const auto changed = [&](const std::function<void(std::vector<std::byte>&)>& change) {
        std::vector<std::byte> damaged = bytes;
        change(damaged);
        return GeData::FromBytes(std::move(damaged));
    };
    const std::pair<const char*, GeData> entries[] = {
        {"whole", stored},
        {"cut short", changed([](auto& b) { b.resize(b.size() - 3); })},
        {"cut to its first digest", changed([](auto& b) { b.resize(8); })},
        {"empty", changed([](auto& b) { b.clear(); })},
        {"a byte more", changed([](auto& b) { b.push_back(std::byte{0}); })},
        {"a digest damaged", changed([](auto& b) { b.back() ^= std::byte{0x10}; })},
        {"a strand's bit damaged", changed([](auto& b) { b[8 + 3] ^= std::byte{0x04}; })},
        {"made for another record", otherRecords},
        {"of another kind", GeData(7)},
    };
    SaveAndReload();
    const Filename scene = folder_.File("hidden.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), scene));
    for (const auto& [name, value] : entries) {
        SCOPED_TRACE(name);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        ASSERT_TRUE(MergeDocument(&Doc(), scene));
        groom_.hair = Doc().SearchObject("Grounded");
        ASSERT_TRUE(groom_.hair);
        BaseObject* grounding = groom_.hair->GetDownLast();
        ASSERT_TRUE(std::ranges::equal(entry(grounding).GetBytes(), bytes)) << "through a save";
        grounding->GetDataInstance()->SetData(GroundStrandsBase::StoredStrandsOutOfSight, value);
        Evaluate();
        ExpectShownStrandsStay(groom_.hair, whole, Size);
        Edit(groom_.hair->GetDown()->GetNext(), HairFromGuidesModifier::ViewportFraction, 1.0);
        ExpectViewportIsTheRender(groom_.hair, Size);
        ExpectShownStrandsStay(groom_.hair, whole, Size);
        EXPECT_EQ(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)).size(), recorded);
        EXPECT_EQ(entry(grounding).GetType(), DA_NIL) << "with every strand shown";
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Shown at a share of 0.1 on a ground moved apart, saved, and shown whole as the first thing after the reopen: the
// strands that were hidden are seen again, and the scene keeps no note of them out of sight, as one that was never
// saved. The note stayed with every strand shown, and went into the next save. Bent in sight and shown at a share of
// 0.5 again, the strands keep their places.
TEST_F(GroundedGroomTest, StrandsShownWholeAtTheFirstEvaluationAfterAReopenAreSeenAgain) {
    const Motion motion = {"points moved", MatrixMove(Vector(6, -3, 2)) * MatrixRotY(0.4), true};
    for (const double scale : {1.0, 7.3}) {
        const float size = static_cast<float>(40 * scale);
        for (const bool isReopened : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (isReopened ? ", reopened" : ", live"));
            MakeEditedGroom(scale);
            Move(motion);
            Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 0.1);
            if (isReopened) {
                SaveAndReload();
                ASSERT_TRUE(FindGroomAgain());
            }
            // As a script sets it, before the scene is first evaluated.
            groom_[2]->SetParameter(HairFromGuidesModifier::ViewportFraction, 1.0);
            Evaluate();
            EXPECT_EQ(groom_[3]->GetDataInstance()->GetData(GroundStrandsBase::StoredStrandsOutOfSight).GetType(),
                      DA_NIL)
                << "with every strand shown";
            // Bent in sight, the strands keep their records.
            for (const int guide : {0, 1, 2, 3}) BendGuide(guide);
            const WorldStrands bent =
                InWorld(Testing::GetStrandsById(Testing::GetPublishedHair(groom_.hair)), groom_.hair->GetMg());
            Edit(groom_[2], HairFromGuidesModifier::ViewportFraction, 0.5);
            ExpectShownStrandsStay(groom_.hair, bent, size);
            ExpectViewportIsTheRender(groom_.hair, size);
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}
}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
