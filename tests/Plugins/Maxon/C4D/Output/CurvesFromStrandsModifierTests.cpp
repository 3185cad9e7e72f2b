#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Objects/LineObject.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/OtherRenderers.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/CurvesFromStrandsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/ModifierTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;
using C = CurvesFromStrandsModifier;
using Testing::Evaluate;

class CurvesFromStrandsModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        Host::InstallRedshift();
        Host::InstallOctane();
        MakeGroom(PluginId::CurvesFromStrandsModifier);
    }

    C& Modifier() const { return *modifier_->GetNodeData<C>(); }
    const SplineObject* Child() const { return C::GetInternalSplineObject(modifier_, &Doc(), false); }

    /// What the modifier has written into the hair object's own curves.
    const LineObject* HairObjectCurves() const {
        const BaseObject* cache = groom_.hair->GetCache();
        const BaseObject* curves = cache ? cache->GetDeformCache() : nullptr;
        return curves ? curves->As<LineObject>() : nullptr;
    }

    static void ChooseRenderer(int id) {
        Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, id);
        Evaluate();
    }

    /// A hair material, linked from a tag of the hair object.
    BaseMaterial* AddHairMaterial() const {
        BaseMaterial* material = Doc().InsertMaterial(BaseMaterial::Alloc(Mhair));
        groom_.hair->MakeTag(Thairmaterial)->SetParameter(HAIRMATERIAL_TAG_LINK, BaseLink(material));
        return material;
    }

    static int GetLinkedShaderType(const BaseList2D* material) {
        GeData holder;
        const BaseShader* shader = GetNodeLinkShader(material, HAIRMATERIAL_COLOR_SHADER, holder, &Doc());
        return shader ? shader->GetType() : 0;
    }
};

TEST_F(CurvesFromStrandsModifierTest, ForTheHostsRendererAHiddenChildHoldsTheStrandsWithTheHairMaterial) {
    // A spline that the artist puts under the modifier is neither taken nor changed.
    SplineObject* own = modifier_->InsertChild(SplineObject::Alloc(3, SPLINETYPE::LINEAR));
    own->SetName("Curves");
    BaseMaterial* material = AddHairMaterial();
    Edit(modifier_, C::SplineType, int(SPLINETYPE::CUBIC));

    const SplineObject* child = Child();
    ASSERT_TRUE(child && child != own);
    EXPECT_EQ(child->GetPointCount(), StrandCount * PointCount);
    EXPECT_EQ(child->GetSegmentCount(), StrandCount);
    EXPECT_EQ(child->GetInterpolationType(), SPLINETYPE::CUBIC);
    EXPECT_EQ(Modifier().GetSplineType(), SPLINETYPE::CUBIC);
    modifier_->GetDataInstance()->SetInt32(C::SplineType, 99);
    EXPECT_EQ(Modifier().GetSplineType(), SPLINETYPE::LINEAR);
    modifier_->GetDataInstance()->SetInt32(C::SplineType, int(SPLINETYPE::CUBIC));
    EXPECT_EQ(child->GetEditorMode(), MODE_OFF);
    const auto strands = GetPlugHair(modifier_, PlugId::InputStrands);
    EXPECT_EQ(child->GetPointR()[PointCount], GetHostValue(strands->GetStrandPoints(1, IHair::Object)[0]));
    const BaseTag* tag = child->GetTag(Thairmaterial);
    ASSERT_TRUE(tag);
    GeData holder;
    EXPECT_EQ(GetNodeLink(tag, HAIRMATERIAL_TAG_LINK, holder, &Doc()), material);
    EXPECT_EQ(own->GetPointCount(), 3);
    EXPECT_EQ(GetChildrenCount(modifier_), 2);

    // The roots' colours reach the hair material as a strand shader, which goes when they do.
    Edit(modifier_, C::RootColorSource, C::MapColor);
    LinkShader(C::ColorMap, Xcolor);
    EXPECT_EQ(GetLinkedShaderType(material), PluginId::StrandRootShader);
    EXPECT_THAT(Modifier().GetShaderUser().GetValues(), SizeIs(StrandCount));
    Edit(modifier_, C::RootColorSource, C::NoColor);
    EXPECT_EQ(GetLinkedShaderType(material), 0);

    // Without a material on the distribution mesh the roots take the document's colour.
    Edit(modifier_, C::RootColorSource, C::MaterialColor);
    EXPECT_THAT(Modifier().GetShaderUser().GetValues(), Each(GetNodeVector(&Doc(), 2112)));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurvesFromStrandsModifierTest, RedshiftTakesTheHairObjectsCurvesAndOctaneTheChildWithItsTag) {
    EXPECT_TRUE(Child());
    EXPECT_EQ(HairObjectCurves()->GetPointCount(), 2);

    ChooseRenderer(Host::RedshiftRendererId);
    EXPECT_FALSE(GetNodeBool(modifier_, C::InternalSplines));
    // The child that was made stays for what lists it, with the strands, but is not rendered.
    ASSERT_TRUE(Child());
    EXPECT_EQ(Child()->GetPointCount(), StrandCount * PointCount);
    EXPECT_FALSE(Child()->IsVisible(true));
    ASSERT_TRUE(HairObjectCurves());
    EXPECT_EQ(HairObjectCurves()->GetPointCount(), StrandCount * PointCount);
    EXPECT_FALSE(modifier_->GetEnabling(C::RootColorSource));

    // A render sees the strands in the hair object, whose tag chooses how they are drawn.
    groom_.hair->MakeTag(Host::RedshiftObjectTag)->SetParameter(Host::RedshiftCurveMode, 1);
    const Filename listing = folder_.File("listing.txt");
    ASSERT_TRUE(Host::RenderDocument(Doc(), listing));
    // The render's copy of the test's source makes the guides of its own: three points on each corner of the square.
    const std::string drawn = Host::ReadWholeFile(listing).value_or("");
    EXPECT_THAT(drawn, HasSubstr(groom_.hair->GetName().Utf8() + " Line 12 4\n"));
    EXPECT_THAT(drawn, Not(HasSubstr(std::string(C::InternalSplineName) + " "))) << "the strands are drawn once";

    ChooseRenderer(Host::OctaneRendererId);
    EXPECT_TRUE(GetNodeBool(modifier_, C::InternalSplines));
    ASSERT_TRUE(Child());
    EXPECT_EQ(Child()->GetPointCount(), StrandCount * PointCount);
    EXPECT_TRUE(Child()->IsVisible(true));
    const BaseTag* octane = groom_.hair->GetTag(Host::OctaneObjectTag);
    EXPECT_TRUE(octane && GetNodeBool(octane, Host::OctaneHairSupport));
    EXPECT_TRUE(groom_.hair->GetTag(Thairmaterial)) << "the host's hair renderer needs a hair material";
}

// Under Redshift the hair object's curves are polylines, made at every pass; the child, the export and a switch back
// to the host's renderer still take the spline of the same strands, of the type chosen, point for point.
TEST_F(CurvesFromStrandsModifierTest, UnderRedshiftTheChildAndTheExportKeepTheSplineOfTheStrands) {
    Edit(modifier_, C::SplineType, int(SPLINETYPE::CUBIC));
    const SplineObject* child = Child();
    ASSERT_TRUE(child);
    const std::vector<Vector> points(child->GetPointR().begin(), child->GetPointR().end());
    const std::vector<Segment> segments(child->GetSegmentR().begin(), child->GetSegmentR().end());
    ASSERT_EQ(points.size(), std::size_t(StrandCount * PointCount));
    const auto expectSpline = [&](const BaseObject* object) {
        const auto* spline = object ? object->As<SplineObject>() : nullptr;
        ASSERT_TRUE(spline);
        EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::CUBIC);
        EXPECT_THAT(spline->GetPointR(), ElementsAreArray(points));
        EXPECT_THAT(spline->GetSegmentR(), ElementsAreArray(segments));
    };

    ChooseRenderer(Host::RedshiftRendererId);
    Evaluate();
    EXPECT_EQ(Child(), child);
    expectSpline(Child());
    ASSERT_TRUE(HairObjectCurves());
    EXPECT_EQ(HairObjectCurves()->GetSegmentCount(), StrandCount);
    EXPECT_GT(HairObjectCurves()->GetPointCount(), StrandCount * PointCount) << "cubic curves are drawn finer";

    Press(modifier_, C::Export);
    expectSpline(Doc().GetFirstObject());
    ASSERT_TRUE(Doc().DoUndo());

    ChooseRenderer(0);
    EXPECT_EQ(Child(), child);
    expectSpline(Child());
    EXPECT_TRUE(Child()->IsVisible(true));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

// Under Redshift the spline that the child and the export take follows every later change: of the type, and of the
// strands with their count kept, between which a render copies the scene.
TEST_F(CurvesFromStrandsModifierTest, UnderRedshiftTheChildFollowsTheTypeAndTheStrandsEditedLater) {
    ChooseRenderer(Host::RedshiftRendererId);
    const SplineObject* child = Child();
    ASSERT_TRUE(child);
    const auto expectStrands = [&](SPLINETYPE type) {
        const auto strands = GetPlugHair(modifier_, PlugId::InputStrands);
        std::vector<Vector> points;
        for (int strand = 0; strand < StrandCount; ++strand)
            for (const auto& point : strands->GetStrandPoints(strand, IHair::Object))
                points.push_back(GetHostValue(point));
        for (const BaseObject* object : std::initializer_list<const BaseObject*>{Child(), Doc().GetFirstObject()}) {
            const auto* spline = object ? object->As<SplineObject>() : nullptr;
            ASSERT_TRUE(spline);
            EXPECT_EQ(spline->GetInterpolationType(), type) << object->GetName().Utf8();
            EXPECT_THAT(spline->GetPointR(), ElementsAreArray(points)) << object->GetName().Utf8();
        }
    };
    const Filename listing = folder_.File("listing.txt");
    int height = 1;
    for (const SPLINETYPE type : {SPLINETYPE::CUBIC, SPLINETYPE::BSPLINE, SPLINETYPE::AKIMA, SPLINETYPE::LINEAR}) {
        SCOPED_TRACE(int(type));
        Edit(modifier_, C::SplineType, int(type));
        EXPECT_EQ(Child(), child);
        Press(modifier_, C::Export);
        expectStrands(type);
        ASSERT_TRUE(Doc().DoUndo());

        // The same count of strands, elsewhere.
        const double lift = ++height;
        TestOperator::Of(groom_[0]).shape = [lift](Plugin::Hair& hair) {
            Fill(hair, MakeStrands());
            for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
                std::vector<Geometry::Vector3f> points = hair.GetStrandPoints(strand, IHair::Object);
                for (Geometry::Vector3f& point : points) point.z() += float(lift);
                hair.SetStrandPoints(strand, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
            }
        };
        Edit(groom_[0], TestOperator::Height, lift);
        ASSERT_TRUE(Host::RenderDocument(Doc(), listing));
        Press(modifier_, C::Export);
        expectStrands(type);
        ASSERT_TRUE(Doc().DoUndo());
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// A second hair object whose guides come from the child's curves, as a script or another stack lists it, and become
/// its hair as they are.
class ListedChildTest : public CurvesFromStrandsModifierTest {
protected:
    void SetUp() override {
        CurvesFromStrandsModifierTest::SetUp();
        groom_.hair->SetName("Source");
        TestOperator::Of(groom_[0]).copiesShape = true;
        Evaluate();
        const Groom listing = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier, PluginId::HairFromGuidesModifier});
        listing.hair->SetName("Listing");
        listing[1]->SetParameter(HairFromGuidesModifier::Distribution, int(Quorvel::Plumara::RootGenerator::CopyInput));
        Evaluate();
        InExcludeData list;
        list.InsertObject(Child());
        Edit(listing[0], GuidesFromCurvesModifier::Curves, GeData(InExcludeData::TypeId, list));
    }

    /// The modifiers found again by their hair objects' names, as after a reopen.
    static BaseObject* Converter() { return Doc().SearchObject("Source")->GetDownLast(); }
    static BaseObject* Listing() { return Doc().SearchObject("Listing")->GetDown(); }

    static void EditRenderer(int id) { Edit(Doc().GetActiveRenderData(), RDATA_RENDERENGINE, id); }

    /// The listing's list still names the child, and it grows a guide on each of the child's curves, one for each of
    /// the strands that reach the converter.
    static void ExpectGuidesOnTheChild() {
        const SplineObject* child = C::GetInternalSplineObject(Converter(), &Doc(), false);
        ASSERT_TRUE(child);
        const GeData value = Listing()->GetParameter(GuidesFromCurvesModifier::Curves);
        EXPECT_EQ(value.GetCustom<InExcludeData>()->ObjectFromIndex(&Doc(), 0), child);

        const auto strands = GetPlugHair(Converter(), PlugId::InputStrands);
        const auto guides = GetPlugHair(Listing(), PlugId::OutputGuides);
        ASSERT_TRUE(strands && guides);
        ASSERT_GT(strands->GetStrandCount(), 0);
        ASSERT_EQ(guides->GetStrandCount(), strands->GetStrandCount());
        ASSERT_EQ(child->GetSegmentCount(), strands->GetStrandCount());
        for (int strand = 0; strand < guides->GetStrandCount(); ++strand) {
            const auto root = strands->GetStrandPoints(strand, IHair::Object)[0];
            EXPECT_LT(Distance(guides->GetStrandPoints(strand, IHair::Object)[0], root), 1e-4f) << strand;
        }
    }
};

// Another object that lists the child holds the same child, with the strands of the moment, however they are made
// again: new strands, the recompute button, a renderer that takes the hair object's own curves and the host's again,
// an undo of that choice, a render under either, and a reopen under either.
TEST_F(ListedChildTest, AnObjectThatListsTheChildKeepsItThroughRecomputesRenderersUndoAndReopen) {
    ExpectGuidesOnTheChild();
    const auto grow = [](int count) {
        TestOperator::Of(Converter()->GetPred()).shape = [count](Plugin::Hair& hair) {
            Fill(hair, MakeStrands(count));
        };
        Edit(Converter()->GetPred(), TestOperator::Height, double(count));
    };
    grow(7);
    ExpectGuidesOnTheChild();
    Press(Converter(), C::Recompute);
    ExpectGuidesOnTheChild();

    for (const int renderer : {Host::RedshiftRendererId, 0}) {
        SCOPED_TRACE(renderer);
        const bool isInternal = renderer == 0;
        EditRenderer(renderer);
        EXPECT_EQ(GetNodeBool(Converter(), C::InternalSplines), isInternal);
        ExpectGuidesOnTheChild();
        // Where the hair object's own curves are drawn, the child is not drawn as well.
        EXPECT_EQ(C::GetInternalSplineObject(Converter(), &Doc(), false)->IsVisible(true), isInternal);
        grow(isInternal ? 6 : 5);
        ExpectGuidesOnTheChild();
        EXPECT_THAT(Render("Listing"), SizeIs(isInternal ? 6 : 5));
    }

    // The undo of a renderer's choice brings the other back, with the same child.
    EditRenderer(Host::RedshiftRendererId);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_TRUE(GetNodeBool(Converter(), C::InternalSplines));
    ExpectGuidesOnTheChild();
    EditRenderer(Host::RedshiftRendererId);

    // A reopen makes the source's own strands, which the listing follows under either renderer.
    for (const int renderer : {Host::RedshiftRendererId, 0}) {
        SCOPED_TRACE(renderer);
        EditRenderer(renderer);
        SaveAndReload();
        Evaluate();
        ExpectGuidesOnTheChild();
        EditRenderer(renderer == 0 ? Host::RedshiftRendererId : 0);
        ExpectGuidesOnTheChild();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

/// A groom whose viewport shows half of what a render grows, ending in the converter, and a second hair object that
/// grows its guides on the converter's child.
class ListedChildShareTest : public PluginTest {
protected:
    static constexpr int RenderCount = 20, ViewportCount = 10;

    void SetUp() override {
        PluginTest::SetUp();
        Host::InstallRedshift();
        const Groom source = AddGroom(
            AddQuadStrip(2),
            {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::CurvesFromStrandsModifier});
        source.hair->SetName("Source");
        Evaluate();
        Edit(source[0], GuidesFromMeshModifier::Count, 4);
        Edit(source[1], HairFromGuidesModifier::RenderCount, RenderCount);
        Edit(source[1], HairFromGuidesModifier::ViewportFraction, double(ViewportCount) / RenderCount);
        const Groom listing = AddGroom(nullptr, {PluginId::GuidesFromCurvesModifier, PluginId::HairFromGuidesModifier});
        listing.hair->SetName("Listing");
        listing[1]->SetParameter(HairFromGuidesModifier::Distribution, int(Quorvel::Plumara::RootGenerator::CopyInput));
        Evaluate();
        InExcludeData list;
        list.InsertObject(C::GetInternalSplineObject(source[2], &Doc(), false));
        Edit(listing[0], GuidesFromCurvesModifier::Curves, GeData(InExcludeData::TypeId, list));
    }

    /// The guides of the listing, and the curves of the child, in a render.
    static std::pair<int, int> RenderGuidesAndCurves() {
        std::pair<int, int> counts{-1, -1};
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            const auto guides = GetPlugHair(clone.SearchObject("Listing")->GetDown(), PlugId::OutputGuides);
            const SplineObject* child =
                C::GetInternalSplineObject(clone.SearchObject("Source")->GetDownLast(), &clone, false);
            counts = {guides ? guides->GetStrandCount() : -1, child ? child->GetSegmentCount() : -1};
            return true;
        }));
        return counts;
    }
};

// A render grows the listing's guides on the curves of that render, the render's strands, whether the listing comes
// before or after the converter's hair object in the document and under either kind of renderer; the viewport on the
// viewport's share.
TEST_F(ListedChildShareTest, ARenderGrowsTheListingOnTheCurvesOfThatRenderWhereverTheListingLies) {
    for (const bool isListingFirst : {true, false}) {
        SCOPED_TRACE(isListingFirst);
        BaseObject* listing = Doc().SearchObject("Listing");
        if (!isListingFirst) {
            BaseObject* last = Doc().GetFirstObject();
            while (last->GetNext()) last = last->GetNext();
            Doc().InsertObject(listing->Remove(), nullptr, last);
        }
        ASSERT_EQ(Doc().GetFirstObject() == Doc().SearchObject("Listing"), isListingFirst);
        for (const int renderer : {0, Host::RedshiftRendererId}) {
            SCOPED_TRACE(renderer);
            Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, renderer);
            Evaluate();
            EXPECT_EQ(GetPlugHair(Doc().SearchObject("Listing")->GetDown(), PlugId::OutputGuides)->GetStrandCount(),
                      ViewportCount);
            EXPECT_EQ(RenderGuidesAndCurves(), std::make_pair(RenderCount, RenderCount));
        }
        Doc().GetActiveRenderData()->SetParameter(RDATA_RENDERENGINE, 0);
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurvesFromStrandsModifierTest, TheExportIsASplineOfTheStrandsWithTheHairObjectsTagsAsOneUndoStep) {
    groom_.hair->SetName("Fur");
    groom_.hair->MakeTag(Tphong);
    groom_.hair->MakeTag(Host::OctaneObjectTag);
    Evaluate();
    Press(modifier_, C::Export);
    const BaseObject* exported = Doc().GetFirstObject();
    ASSERT_EQ(exported->GetName(), "Fur as Curves");
    EXPECT_EQ(exported->As<SplineObject>()->GetPointCount(), StrandCount * PointCount);
    EXPECT_TRUE(exported->GetTag(Host::OctaneObjectTag));
    EXPECT_FALSE(exported->GetTag(Tphong));
    EXPECT_EQ(Doc().GetActiveObject(), exported);
    Doc().DoUndo();
    EXPECT_NE(Doc().GetFirstObject()->GetName(), "Fur as Curves");
}

TEST_F(CurvesFromStrandsModifierTest, TheRootColoursAreMadeAgainForNewStrands) {
    Edit(modifier_, C::RootColorSource, C::MapColor);
    LinkShader(C::ColorMap, Xcolor);
    ASSERT_THAT(Modifier().GetShaderUser().GetValues(), SizeIs(StrandCount));
    for (const int count : {StrandCount / 2, StrandCount + 5}) {
        TestOperator::Of(groom_[0]).shape = [count](Plugin::Hair& hair) { Fill(hair, MakeStrands(count)); };
        Edit(groom_[0], TestOperator::Height, double(count));
        EXPECT_EQ(Child()->GetSegmentCount(), count);
        EXPECT_THAT(Modifier().GetShaderUser().GetValues(), SizeIs(count));
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurvesFromStrandsModifierTest, TheRootsTakeTheColourOfTheDistributionMeshsMaterial) {
    Material* material = Doc().InsertMaterial(Material::Alloc());
    SetNodeVector(material, MATERIAL_COLOR_COLOR, Vector(0.5, 0.25, 1));
    mesh_->MakeTag(Ttexture)->SetParameter(TEXTURETAG_MATERIAL, BaseLink(material));
    TestOperator::Of(groom_[0]).shape = [this](Plugin::Hair& hair) {
        Fill(hair, MakeStrands());
        hair.SetMesh(mesh_, mesh_);
    };
    Edit(modifier_, C::RootColorSource, C::MaterialColor);
    EXPECT_THAT(Modifier().GetShaderUser().GetValues(), AllOf(SizeIs(StrandCount), Each(Vector(0.5, 0.25, 1))));

    // The hair object watches the material, whose change the roots then follow.
    AtomArray dependencies;
    bool hide = true;
    Modifier().GetDependencies(dependencies, hide);
    EXPECT_THAT(dependencies, ElementsAre(material));
    SetNodeVector(material, MATERIAL_COLOR_COLOR, Vector(1, 0, 0));
    material->SetDirty(DIRTYFLAGS::DATA);
    Evaluate();
    EXPECT_THAT(Modifier().GetShaderUser().GetValues(), Each(Vector(1, 0, 0)));
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

TEST_F(CurvesFromStrandsModifierTest, ACopyTakesTheColoursOnlyWithCopyFlags) {
    Edit(modifier_, C::RootColorSource, C::MapColor);
    LinkShader(C::ColorMap, Xcolor);
    ASSERT_THAT(Modifier().GetShaderUser().GetValues(), SizeIs(StrandCount));
    const auto copy = BaseObject::Alloc(PluginId::CurvesFromStrandsModifier);
    ASSERT_TRUE(modifier_->CopyTo(copy.get(), COPYFLAGS::NONE));
    EXPECT_THAT(copy->GetNodeData<C>()->GetShaderUser().GetValues(), IsEmpty());
    const auto clone = modifier_->GetClone();
    EXPECT_THAT(clone->GetNodeData<C>()->GetShaderUser().GetValues(), SizeIs(StrandCount));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
