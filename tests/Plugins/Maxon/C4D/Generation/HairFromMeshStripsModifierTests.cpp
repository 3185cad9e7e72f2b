#include <functional>
#include <map>
#include <ranges>
#include <set>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GeneratorSupport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NormalizeModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using M = HairFromMeshStripsModifier;

/// One entry of the strip list.
struct Entry {
    const BaseList2D* object;
    bool enabled = true;
    bool selected = false;
};

/// A hair object that grows hair from mesh strips: ten hairs a strip, all of them also in the viewport, each with the
/// index of its strip as a channel.
class HairFromMeshStripsModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        groom_ = AddGroom(nullptr, {PluginId::HairFromMeshStripsModifier});
        modifier_ = groom_[0];
        Evaluate();
        Edit(modifier_, M::ViewportFraction, 1.0);
        Edit(modifier_, M::HairsPerStrip, 10);
        Edit(modifier_, M::AddStripIdChannel, true);
    }

    /// Three unit squares along x from `x`, across z.
    static PolygonObject* AddStrip(double x) {
        PolygonObject* strip = AddQuadStrip(3);
        strip->SetMg(MatrixMove(Vector(x, 0, 0)));
        return strip;
    }

    /// Two squares apart, each a strip of its own.
    static PolygonObject* AddTwoStrips(double x) {
        auto object = PolygonObject::Alloc(8, 2);
        for (int i = 0; i < 8; ++i) object->GetPointW()[i] = Vector(i % 2 + 3 * (i / 4), 0, (i / 2) % 2);
        object->GetPolygonW()[0] = {0, 1, 3, 2};
        object->GetPolygonW()[1] = {4, 5, 7, 6};
        object->SetMg(MatrixMove(Vector(x, 0, 0)));
        return Doc().InsertObject(std::move(object));
    }

    M& Modifier(BaseObject* node = nullptr) const {
        return *dynamic_cast<M*>(PlModifier::FromObject(node ? node : modifier_));
    }

    InExcludeData GetList() const { return *modifier_->GetParameter(M::Strips).GetCustom<InExcludeData>(); }

    void SetList(const InExcludeData& list) { Edit(modifier_, M::Strips, GeData(InExcludeData::TypeId, list)); }

    void SetStrips(const std::vector<Entry>& entries) {
        InExcludeData list;
        for (const Entry& entry : entries) {
            list.InsertObject(entry.object, entry.enabled ? IN_EXCLUDE_ENABLED : 0);
            list.GetData(list.GetObjectCount() - 1)->SetBool(IN_EXCLUDE_DATA_SELECTION, entry.selected);
        }
        SetList(list);
    }

    /// Selects the entries of these objects only.
    void Select(const std::vector<const BaseList2D*>& objects) {
        InExcludeData list = GetList();
        for (int index = 0; index < list.GetObjectCount(); ++index)
            list.GetData(index)->SetBool(IN_EXCLUDE_DATA_SELECTION,
                                         std::ranges::count(objects, list.ObjectFromIndex(&Doc(), index)) > 0);
        SetList(list);
    }

    std::shared_ptr<Hair> GetHair(const BaseObject* node = nullptr) const {
        return GetPlugHair(node ? node : modifier_, PlugId::OutputStrands);
    }

    /// The number of hairs of each strip, in list order.
    std::vector<int> GetStripCounts(const BaseObject* node = nullptr) const {
        const std::shared_ptr<Hair> hair = GetHair(node);
        std::vector<int> counts;
        if (hair->GetStrandCount() == 0) return counts;
        for (const float strip : hair->ReadStrandChannel(Quorvel::Plumara::IHair::PerStrand, 0)) {
            counts.resize(std::max<size_t>(counts.size(), size_t(strip) + 1));
            ++counts[size_t(strip)];
        }
        return counts;
    }

    /// A card of 4 x 6 quads from `x` along x, scaled by `scale`, rooted on its side at x, whose depth along z, times
    /// `depth`, doubles from that side to the other: its hairs run slanted across it, each of its own length.
    static PolygonObject* AddUnevenStrip(double x, double scale, double depth = 1) {
        constexpr int Columns = 4, Rows = 6;
        auto object = PolygonObject::Alloc((Columns + 1) * (Rows + 1), Columns * Rows);
        const auto at = [](int column, int row) { return row * (Columns + 1) + column; };
        for (int row = 0; row <= Rows; ++row)
            for (int column = 0; column <= Columns; ++column)
                object->GetPointW()[at(column, row)] =
                    Vector(x + column, 0, row * depth * (1 + double(column) / Columns)) * scale;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column)
                object->GetPolygonW()[row * Columns + column] = {at(column, row), at(column + 1, row),
                                                                 at(column + 1, row + 1), at(column, row + 1)};
        return Doc().InsertObject(std::move(object));
    }

    /// The largest distance between a point of a viewport's strand of the groom and that point of the render's strand
    /// of its id, and the number of the viewport's strands.
    std::pair<float, size_t> GetViewportGap() const {
        std::map<unsigned, std::vector<Geometry::Vector3f>> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        float largest = 0;
        for (const auto& [id, points] : viewport) {
            const auto there = render.find(id);
            if (there == render.end() || there->second.size() != points.size()) return {INFINITY, viewport.size()};
            for (size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], there->second[point]));
        }
        return {largest, viewport.size()};
    }

    /// The largest distance between a point of a viewport's strand of the groom and that point of the render's strand
    /// that grows from the same root, and the number of the viewport's strands; infinite where a root of the viewport
    /// is none of the render's.
    std::pair<float, size_t> GetViewportGapByRoot() const {
        std::map<unsigned, std::vector<Geometry::Vector3f>> render;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            render = GetStrandsById(GetPublishedHair(FindFirstObjectByType(&clone, PluginId::HairObject)));
            return true;
        }));
        const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        float largest = 0;
        for (const auto& strand : viewport) {
            const std::vector<Geometry::Vector3f>& points = strand.second;
            const auto there = std::ranges::find_if(render, [&](const auto& renderStrand) {
                return Distance(renderStrand.second.front(), points.front()) < 1e-6f;
            });
            if (there == render.end() || there->second.size() != points.size()) return {INFINITY, viewport.size()};
            for (size_t point = 0; point < points.size(); ++point)
                largest = std::max(largest, Distance(points[point], there->second[point]));
        }
        return {largest, viewport.size()};
    }

    /// The roots in world space.
    std::vector<Vector> GetWorldRoots() const {
        std::vector<Vector> roots;
        for (const auto& points : GetAllStrands(*GetHair()))
            roots.push_back(groom_.hair->GetMg() * Vector(GetHostValue(points.front())));
        return roots;
    }
};

TEST_F(HairFromMeshStripsModifierTest, AnEmptyListGivesEmptyHairThatStillStartsTheStack) {
    EXPECT_EQ(GetHair()->GetStrandCount(), 0);
    EXPECT_NE(GetPublishedHair(groom_.hair), nullptr);
    ExpectDescriptionToFitDefaults();
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(HairFromMeshStripsModifierTest, HairsRunAcrossEachEnabledStripWhereverItLies) {
    PolygonObject* first = AddStrip(0);
    PolygonObject* second = AddStrip(10);
    second->SetMg(MatrixMove(Vector(10, 5, -2)) * MatrixRotY(0.6) * MatrixScale(Vector(2)));
    SetStrips({{first}, {second}});
    EXPECT_EQ(GetStripCounts(), (std::vector{10, 10}));

    // Every hair runs straight across its strip, from one long side to the other, in the strip's own space.
    const std::shared_ptr<Hair> hair = GetHair();
    const auto strands = GetAllStrands(*hair);
    const Span<const float> strips = hair->ReadStrandChannel(Quorvel::Plumara::IHair::PerStrand, 0);
    for (size_t strand = 0; strand < strands.size(); ++strand) {
        const Matrix toStrip = (strips[strand] == 0 ? first : second)->GetMg().GetInverse() * groom_.hair->GetMg();
        const Vector root = toStrip * Vector(GetHostValue(strands[strand].front()));
        const Vector tip = toStrip * Vector(GetHostValue(strands[strand].back()));
        EXPECT_NEAR(std::abs(tip.z - root.z), 1, 1e-4) << strand;
        EXPECT_NEAR(tip.x, root.x, 1e-4) << strand;
        EXPECT_TRUE(root.x > -1e-4 && root.x < 3 + 1e-4) << strand;
        EXPECT_NEAR(root.y, 0, 1e-4) << strand;
        EXPECT_NEAR(tip.y, 0, 1e-4) << strand;
    }

    // A first entry without polygons holds the hair object, and the hairs stay on their strips.
    PolygonObject* empty = Doc().InsertObject(PolygonObject::Alloc(0, 0));
    empty->SetMg(MatrixMove(Vector(100, 50, 0)) * MatrixRotZ(0.3));
    SetStrips({{empty}, {first}});
    EXPECT_EQ(PlOperator::GetHairObjectData(groom_.hair)->GetLockTarget(), empty);
    ASSERT_EQ(GetHair()->GetStrandCount(), 10);
    for (const Vector& root : GetWorldRoots()) {
        EXPECT_NEAR(root.y, 0, 1e-4);
        EXPECT_TRUE(root.x > -1e-4 && root.x < 3 + 1e-4) << root.x;
    }

    // A switched-off entry gives nothing; the hairs of the viewport are a part of those of a render.
    SetStrips({{first, false}, {second}});
    EXPECT_EQ(GetHair()->GetStrandCount(), 10);
    Edit(modifier_, M::ViewportFraction, 0.5);
    EXPECT_EQ(GetHair()->GetStrandCount(), 5);
    HairObject& hairObject = *PlOperator::GetHairObjectData(groom_.hair);
    hairObject.SetUsingRenderCount(true);
    Evaluate();
    EXPECT_EQ(GetHair()->GetStrandCount(), 10);
    hairObject.SetUsingRenderCount(false);
    Evaluate();
    EXPECT_EQ(GetHair()->GetStrandCount(), 5);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// The viewport numbered its hairs among themselves, so the hairs of every strip after the first took the ids of other
// hairs of the render, and operators that draw by id, such as Frizz, shaped them otherwise there.
TEST_F(HairFromMeshStripsModifierTest, TheViewportsRandomHairsAreTheRendersHairsOfTheirIdsOnEveryStrip) {
    SetStrips({{AddStrip(0)}, {AddStrip(10)}, {AddTwoStrips(20)}});
    const auto render = GetStrandsById(GetHair());
    ASSERT_EQ(render.size(), 40u);
    for (const double share : {0.1, 0.37, 0.5}) {
        Edit(modifier_, M::ViewportFraction, share);
        const auto viewport = GetStrandsById(GetHair());
        ASSERT_EQ(GetStripCounts(), std::vector<int>(4, int(std::floor(10 * share + 0.5)))) << share;
        for (const auto& [id, points] : viewport) {
            ASSERT_TRUE(render.contains(id)) << share << " " << id;
            EXPECT_EQ(points, render.at(id)) << share << " " << id;
        }
    }
}

// A strip's share is spread over its hairs, so that a Propagation whose sides run on from hair to hair gave the
// viewport's hairs other sides than the render gives them; it grows every hair of the strips for it.
TEST_F(HairFromMeshStripsModifierTest, BehindTheStripsAPropagationOfAnOddCountGrowsTheRendersSideStrands) {
    SetStrips({{AddStrip(0)}, {AddStrip(10)}, {AddTwoStrips(20)}});
    groom_.hair->SetName("Strips");
    BaseObject* propagation = groom_.Add(PluginId::PropagationModifier);
    propagation->SetParameter(PropagationModifier::Count, 3);
    propagation->SetParameter(PropagationModifier::Length, 0.4);
    Edit(modifier_, M::HairsPerStrip, 41);
    for (const double share : {0.5, 0.1}) {
        Edit(modifier_, M::ViewportFraction, share);
        std::map<unsigned, std::vector<Geometry::Vector3f>> rendered;
        ASSERT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            rendered = GetStrandsById(GetPublishedHair(clone.SearchObject("Strips")));
            return true;
        }));
        const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
        ASSERT_LT(viewport.size(), rendered.size()) << share;
        int off = 0;
        for (const auto& [id, points] : viewport) {
            const auto found = rendered.find(id);
            bool isSame = found != rendered.end() && found->second.size() == points.size();
            for (std::size_t k = 0; isSame && k < points.size(); ++k)
                isSame = Distance(points[k], found->second[k]) <= 1e-5f;
            off += !isSame;
        }
        EXPECT_EQ(off, 0) << "of " << viewport.size() << " at " << share;
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Normalize evens a strand among those that grow with it. Behind it the viewport grows every hair of the strips and
// shows as many as its share: those of the share's ids where they stand at random, and as many evenly picked where
// they stand evenly, which a share spaces anew.
TEST_F(HairFromMeshStripsModifierTest, BehindNormalizeTheViewportShowsAsManyRenderHairsAsItsShare) {
    SetStrips({{AddStrip(0)}, {AddStrip(10)}, {AddTwoStrips(20)}});
    groom_.Add(PluginId::FrizzModifier)->SetParameter(FrizzModifier::Amount, 0.3);
    Edit(modifier_, M::HairsPerStrip, 40);
    Edit(modifier_, M::ViewportFraction, 0.1);
    const auto shownIds = [&] {
        std::vector<unsigned> ids;
        for (const auto& entry : GetStrandsById(GetPublishedHair(groom_.hair))) ids.push_back(entry.first);
        return ids;
    };
    for (const int distribution : {M::Generator::Random, M::Generator::Even}) {
        SCOPED_TRACE(distribution);
        Edit(modifier_, M::Distribution, distribution);
        const std::vector<unsigned> share = shownIds();
        ASSERT_EQ(share.size(), 16u);
        BaseObject* normalize = groom_.Add(PluginId::NormalizeModifier);
        Evaluate();
        const auto [gap, count] = GetViewportGap();
        EXPECT_LT(gap, 1e-5f);
        EXPECT_EQ(count, share.size());
        if (distribution == M::Generator::Random) {
            EXPECT_EQ(shownIds(), share);
        }
        normalize->Remove().reset();
        groom_.operators.pop_back();
        Evaluate();
    }
}

// Curl and frizz shape a strand by its share of the longest hair: that of the longest hair that a render grows, in the
// viewport and in a render alike, so that on strips whose hairs differ in length each hair of the viewport is shaped
// as the render's hair of its id, at every scale, beside strips of their own counts and distributions, and behind a
// Length and one another, which change the lengths of the hairs that reach them.
TEST_F(HairFromMeshStripsModifierTest, CurlAndFrizzShapeTheViewportsHairsAsTheRendersHairsOfTheirIds) {
    BaseObject* length = groom_.Add(PluginId::LengthModifier);
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    BaseObject* frizz = groom_.Add(PluginId::FrizzModifier);
    Evaluate();
    Edit(modifier_, M::HairsPerStrip, 40);
    Edit(modifier_, M::ViewportFraction, 0.1);
    Edit(length, LengthModifier::Randomize, 0.4);
    enum Shaper { Curl, LengthDependentCurl, Frizz, LengthDependentFrizz, CurlThenFrizz };
    for (const double scale : {1.0, 7.3}) {
        PolygonObject* first = AddUnevenStrip(0, scale);
        // The second strip's hairs are all shorter than the first's longest.
        PolygonObject* second = AddUnevenStrip(6, scale, 0.5);
        SetStrips({{first}, {second}});
        // The second strip grows 25 hairs of its own, of the generator's distribution or on its vertices.
        Select({second});
        Edit(modifier_, M::StripHairCount, 25);
        for (const auto& [distribution, secondDistribution] :
             std::initializer_list<std::pair<int, int>>{{M::Generator::Random, -1},
                                                        {M::Generator::Random, M::Generator::PerVertex},
                                                        {M::Generator::PerVertex, -1}}) {
            Edit(modifier_, M::Distribution, distribution);
            Edit(modifier_, M::StripDistribution, secondDistribution == -1 ? distribution : secondDistribution);
            for (const int pointCount : {5, M::Generator::PointPerEdgeRing}) {
                Edit(modifier_, M::PointsPerStrand, pointCount);
                for (const Shaper shaper : {Curl, LengthDependentCurl, Frizz, LengthDependentFrizz, CurlThenFrizz}) {
                    SCOPED_TRACE(testing::Message()
                                 << "scale " << scale << ", distribution " << distribution << "/" << secondDistribution
                                 << ", points " << pointCount << ", shaper " << shaper);
                    const bool curls = shaper == Curl || shaper == LengthDependentCurl || shaper == CurlThenFrizz;
                    const bool frizzes = !curls || shaper == CurlThenFrizz;
                    Edit(curl, CurlModifier::Magnitude, curls ? 0.3 * scale : 0.0);
                    Edit(curl, CurlModifier::IsLengthDependent, shaper == LengthDependentCurl);
                    Edit(frizz, FrizzModifier::Amount,
                         !frizzes                         ? 0.0
                         : shaper == LengthDependentFrizz ? 0.5
                                                          : 0.5 * scale);
                    Edit(frizz, FrizzModifier::IsLengthDependent, shaper == LengthDependentFrizz);
                    const auto [gap, viewportCount] = GetViewportGap();
                    ASSERT_GT(viewportCount, 0u);
                    ASSERT_LT(viewportCount, 40u + 25u);
                    EXPECT_LT(gap, 1e-5 * scale);
                }
            }
        }
        // The strips' hairs differ in length, as they must to tell the longest of the viewport from the render's.
        const std::shared_ptr<Hair> hair = GetHair();
        float shortest = INFINITY, longest = 0;
        for (const auto& points : GetAllStrands(*hair)) {
            float length = 0;
            for (size_t k = 1; k < points.size(); ++k) length += Distance(points[k], points[k - 1]);
            shortest = std::min(shortest, length), longest = std::max(longest, length);
        }
        EXPECT_GT(longest, 1.5f * shortest);
        first->Remove().reset();
        second->Remove().reset();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Guides grown from the strips' hairs stand for the render's guides of their ids too.
TEST_F(HairFromMeshStripsModifierTest, GuidesFromTheStripsHairsCurlAndFrizzAsTheRendersGuides) {
    groom_.Add(PluginId::GuidesFromHairModifier);
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    BaseObject* frizz = groom_.Add(PluginId::FrizzModifier);
    Evaluate();
    Edit(modifier_, M::HairsPerStrip, 40);
    Edit(modifier_, M::ViewportFraction, 0.1);
    Edit(curl, CurlModifier::Magnitude, 0.3);
    Edit(frizz, FrizzModifier::Amount, 0.5);
    Edit(frizz, FrizzModifier::IsLengthDependent, true);
    SetStrips({{AddUnevenStrip(0, 1)}, {AddUnevenStrip(6, 1)}});
    const auto [gap, viewportCount] = GetViewportGap();
    EXPECT_EQ(viewportCount, 8u);
    EXPECT_LT(gap, 1e-5);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Uniform spreads a viewport's fewer hairs over the whole strip, so that they stand elsewhere than the render's hairs
// of their ids. Where a root of the viewport is one of the render's, its hair is curled, clumped and shortened as the
// render's hair of that root, since Curl takes the longest hair of a render; and what Frizz does otherwise is only
// what it draws by the id: the viewport's hairs are those of a render that grows their number.
TEST_F(HairFromMeshStripsModifierTest, UniformHairsCurlAsTheRendersHairsOfTheirRootsAndFrizzByTheirIds) {
    BaseObject* length = groom_.Add(PluginId::LengthModifier);
    groom_.Add(PluginId::ClumpModifier);
    BaseObject* curl = groom_.Add(PluginId::CurlModifier);
    BaseObject* frizz = groom_.Add(PluginId::FrizzModifier);
    Evaluate();
    Edit(modifier_, M::Distribution, M::Generator::Even);
    Edit(length, LengthModifier::Value, 0.7);
    // 31 roots a strip: a viewport of 3, 11 or 16 of them stands on the render's.
    constexpr int HairCount = 31;
    for (const double scale : {1.0, 7.3}) {
        PolygonObject* first = AddUnevenStrip(0, scale);
        PolygonObject* second = AddUnevenStrip(6, scale, 0.5);
        // The second strip's longest hairs, the longest of all, grow from its second column, where no hair of the
        // viewport stands.
        for (int point = 0; point < second->GetPointCount(); ++point)
            if (point % 5 == 1) second->GetPointW()[point].z *= 4;
        second->Message(MSG_UPDATE);
        SetStrips({{first}, {second}});
        Edit(curl, CurlModifier::Magnitude, 0.5 * scale);
        Edit(frizz, FrizzModifier::Amount, 0.0);
        Edit(frizz, FrizzModifier::OutlierShare, 0.0);
        for (const int waveform : {0, 1}) {
            Edit(curl, CurlModifier::Waveform, waveform);
            for (const double share : {0.1, 0.37, 0.5}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << ", waveform " << waveform << ", share " << share);
                Edit(modifier_, M::HairsPerStrip, HairCount);
                Edit(modifier_, M::ViewportFraction, share);
                const auto [gap, viewportCount] = GetViewportGapByRoot();
                ASSERT_EQ(viewportCount, 2 * std::floor(HairCount * share + 0.5));
                EXPECT_LT(gap, 1e-5 * scale);
            }
        }

        // On one strip, the viewport's frizzed hairs are a render's that grows as many.
        SetStrips({{first}});
        Edit(frizz, FrizzModifier::Amount, 0.5 * scale);
        Edit(frizz, FrizzModifier::OutlierShare, 0.1);
        for (const double share : {0.1, 0.37, 0.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", frizz, share " << share);
            Edit(modifier_, M::HairsPerStrip, HairCount);
            Edit(modifier_, M::ViewportFraction, share);
            const auto viewport = GetStrandsById(GetPublishedHair(groom_.hair));
            Edit(modifier_, M::HairsPerStrip, int(viewport.size()));
            Edit(modifier_, M::ViewportFraction, 1.0);
            EXPECT_EQ(viewport, GetStrandsById(GetPublishedHair(groom_.hair)));
        }
        first->Remove().reset();
        second->Remove().reset();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(HairFromMeshStripsModifierTest, TheMaterialSelectionsOfAStripGiveItsStrandGroups) {
    // Two strips in one object: the first square in the selection of material 3, the second in that of 5.
    PolygonObject* strips = AddTwoStrips(0);
    for (const auto& [name, polygon] : {std::pair{"Strand Selection.3", 0}, {"Strand Selection.5", 1}}) {
        BaseTag* tag = strips->MakeTag(Tpolygonselection);
        tag->SetName(name);
        tag->As<SelectionTag>()->GetBaseSelect()->Select(polygon);
    }
    // A selection of another name is no material.
    BaseTag* other = strips->MakeTag(Tpolygonselection);
    other->SetName("Strand Selection.x");
    other->As<SelectionTag>()->GetBaseSelect()->Select(1);
    PolygonObject* plain = AddStrip(10);
    SetStrips({{strips}, {plain}});

    /// The group of each strand, keyed by its strip.
    const auto getGroups = [&] {
        const std::shared_ptr<Hair> hair = GetHair();
        const Span<const float> stripIds = hair->ReadStrandChannel(Quorvel::Plumara::IHair::PerStrand, 0);
        std::map<int, std::set<int>> groups;
        for (int strand = 0; strand < hair->GetStrandCount(); ++strand)
            groups[int(stripIds[strand])].insert(hair->ReadStrandGroups()[strand]);
        return groups;
    };
    Edit(modifier_, M::MaterialIdsAsStrandGroups, true);
    // A strip without material selections keeps its index.
    EXPECT_EQ(getGroups(), (std::map<int, std::set<int>>{{0, {3}}, {1, {5}}, {2, {2}}}));

    // A changed selection regroups the strands.
    BaseTag* five = strips->GetTag(Tpolygonselection, 1);
    five->As<SelectionTag>()->GetBaseSelect()->Deselect(1);
    five->SetDirty(DIRTYFLAGS::DATA);
    Evaluate();
    EXPECT_EQ(getGroups(), (std::map<int, std::set<int>>{{0, {3}}, {1, {0}}, {2, {2}}}));

    // Without them, a strip's own group is written, and kept while only the strands' shape changes.
    Edit(modifier_, M::MaterialIdsAsStrandGroups, false);
    Select({plain});
    Edit(modifier_, M::StripStrandGroup, 7);
    ASSERT_TRUE(GetHair()->HasStrandGroups());
    const auto grouped = getGroups();
    EXPECT_EQ(grouped.at(2), std::set<int>{7});
    Edit(modifier_, M::Volume, 0.2);
    ASSERT_TRUE(GetHair()->HasStrandGroups());
    EXPECT_EQ(getGroups(), grouped);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(HairFromMeshStripsModifierTest, PerStripSettingsFollowTheirStripThroughReorderingRemovalSaveAndLoad) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    PolygonObject* c = AddStrip(10);
    SetStrips({{a}, {b}, {c}});

    // The settings of the selected strips can be edited only while some strip is selected.
    String error;
    EXPECT_FALSE(Host::EditParameter(*modifier_, M::StripHairCount, 7, &error));
    Select({b});
    Edit(modifier_, M::StripHairCount, 7);
    Select({c});
    Edit(modifier_, M::StripHairCount, 3);
    EXPECT_EQ(GetStripCounts(), (std::vector{10, 7, 3}));
    EXPECT_EQ(modifier_->GetParameter(M::StripHairCount).GetInt32(), 3);

    InExcludeData list = GetList();
    list.MoveObject(2, 0);
    SetList(list);
    EXPECT_EQ(GetStripCounts(), (std::vector{3, 10, 7}));

    list = GetList();
    list.DeleteObject(1);
    SetList(list);
    EXPECT_EQ(GetStripCounts(), (std::vector{3, 7}));
    EXPECT_EQ(GetNodeIntegerArraySize(modifier_, M::StripIds), 2u);
    EXPECT_FALSE(Modifier().GetSettings().GetObjectId(a));

    const Filename file(folder_.Path() + "/strips.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    std::unique_ptr<BaseDocument> loaded = LoadDocument(file);
    ASSERT_NE(loaded, nullptr);
    BaseDocument* doc = InsertBaseDocument(std::move(loaded));
    SetActiveDocument(doc);
    Evaluate();
    BaseObject* copy = nullptr;
    for (BaseObject* object : doc->GetAllObjects())
        if (object->GetType() == PluginId::HairFromMeshStripsModifier) copy = object;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetStripCounts(copy), (std::vector{3, 7}));

    // A new strip gets the next id, and default settings.
    modifier_ = copy;
    list = GetList();
    list.InsertObject(doc->InsertObject(MakeQuadStrip(2)));
    SetList(list);
    EXPECT_EQ(GetStripCounts(), (std::vector{3, 7, 10}));
    EXPECT_EQ(Modifier().GetSettings().ReadIds(copy), (std::vector{2, 3, 4}));
    EXPECT_EQ(copy->GetParameter(M::LastStripId).GetInt32(), 4);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(HairFromMeshStripsModifierTest, ResetGivesTheSelectedStripsDefaultsAndKeepsTheirIds) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    SetStrips({{a, true, true}, {b, true, true}});
    Edit(modifier_, M::StripHairCount, 4);
    Edit(modifier_, M::StripVolume, 0.5);
    Select({a});
    Edit(modifier_, M::StripHairCount, 6);
    EXPECT_EQ(GetStripCounts(), (std::vector{6, 4}));
    const std::vector<int> ids = Modifier().GetSettings().ReadIds(modifier_);

    Press(modifier_, M::ResetButton);
    EXPECT_EQ(GetStripCounts(), (std::vector{10, 4}));
    EXPECT_EQ(Modifier().GetSettings().ReadIds(modifier_), ids);
    EXPECT_EQ(ReadFloats(modifier_, M::StripVolumes), (std::vector<float>{0, 0.5}));

    // With its id kept, the strip still owns its element when another strip leaves.
    Edit(modifier_, M::StripHairCount, 2);
    InExcludeData list = GetList();
    list.DeleteObject(1);
    SetList(list);
    EXPECT_EQ(GetStripCounts(), (std::vector{2}));
}

TEST_F(HairFromMeshStripsModifierTest, AnObjectOfSeveralStripsGivesItsSettingsToAllAndStoresTheDirectionOfItsFirst) {
    PolygonObject* pair = AddTwoStrips(0);
    PolygonObject* single = AddStrip(10);
    SetStrips({{pair, true, true}, {single}});
    Edit(modifier_, M::StripHairCount, 4);
    EXPECT_EQ(GetStripCounts(), (std::vector{4, 4, 10}));

    // With no strip selected the button turns every strip; each object stores the new root side of its first strip,
    // and its other strips take their own again.
    Select({});
    const std::vector<Vector> roots = GetWorldRoots();
    const std::vector<int> before = ReadIntegers(modifier_, M::StripDirections);
    Press(modifier_, M::RotateButton);
    const std::vector<Vector> turned = GetWorldRoots();
    ASSERT_EQ(turned.size(), roots.size());
    for (size_t strand = 0; strand < roots.size(); ++strand) {
        const bool isFirstOfItsObject = strand < 4 || strand >= 8;
        EXPECT_EQ((turned[strand] - roots[strand]).GetLength() > 0.1, isFirstOfItsObject) << strand;
    }
    const std::vector<int> after = ReadIntegers(modifier_, M::StripDirections);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after, before);
    const auto& generator = Modifier().GetGenerator();
    EXPECT_EQ(after[0], generator.stripBoundaryIndices_[0]);
    EXPECT_EQ(after[1], generator.stripBoundaryIndices_[2]);

    // The stored direction holds after the strips are found again.
    pair->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_EQ(GetWorldRoots().size(), turned.size());
    for (size_t strand = 0; strand < turned.size(); ++strand)
        EXPECT_LT((GetWorldRoots()[strand] - turned[strand]).GetLength(), 1e-3) << strand;
}

TEST_F(HairFromMeshStripsModifierTest, AStripGrowsFromTheSameSideWhenItIsMovedTurnedOrReordered) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(10);
    /// The roots of each strip in its own space, by the strip's object.
    const auto getRoots = [&] {
        const std::shared_ptr<Hair> hair = GetHair();
        const Span<const float> strips = hair->ReadStrandChannel(Quorvel::Plumara::IHair::PerStrand, 0);
        const InExcludeData list = GetList();
        const auto strands = GetAllStrands(*hair);
        std::map<const BaseList2D*, std::vector<Vector>> roots;
        for (size_t strand = 0; strand < strands.size(); ++strand) {
            const auto* strip = list.ObjectFromIndex(&Doc(), int(strips[strand]))->As<BaseObject>();
            const Matrix hairToStrip = strip->GetMg().GetInverse() * groom_.hair->GetMg();
            roots[strip].push_back(hairToStrip * Vector(GetHostValue(strands[strand].front())));
        }
        return roots;
    };
    SetStrips({{a}, {b}});
    const auto roots = getRoots();
    const std::vector<int> directions = ReadIntegers(modifier_, M::StripDirections);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"half turn", [&] { b->SetMg(MatrixMove(Vector(10, 0, 0)) * MatrixRotY(3.14)); }},
        {"quarter turn", [&] { b->SetMg(MatrixMove(Vector(10, 0, 0)) * MatrixRotY(1.5)); }},
        {"reference turned", [&] { a->SetMg(MatrixRotX(2.5)); }},
        {"reordered",
         [&] {
             SetStrips({{b}, {a}});
         }},
    };
    for (const Change& change : changes) {
        change.make();
        Evaluate();
        const auto now = getRoots();
        ASSERT_EQ(now.size(), 2u) << change.name;
        for (const auto& [strip, points] : roots) {
            ASSERT_EQ(now.at(strip).size(), points.size()) << change.name;
            for (size_t k = 0; k < points.size(); ++k)
                EXPECT_LT((now.at(strip)[k] - points[k]).GetLength(), 1e-3) << change.name << " " << k;
        }
        EXPECT_EQ(ReadIntegers(modifier_, M::StripDirections), directions) << change.name;
    }
}

TEST_F(HairFromMeshStripsModifierTest, OnlyChangedStripsAreConvertedAgain) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    SetStrips({{a}, {b}});
    const int converted = Modifier().GetConversionCount();
    EXPECT_EQ(converted, 2);

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change unchanged[] = {
        {"volume", [&] { Edit(modifier_, M::Volume, 0.2); }},
        {"hairs per strip", [&] { Edit(modifier_, M::HairsPerStrip, 12); }},
        {"order",
         [&] {
             SetStrips({{b}, {a}});
         }},
        {"switch",
         [&] {
             SetStrips({{b, false}, {a}});
         }},
        {"move",
         [&] {
             a->SetMg(MatrixMove(Vector(0, 3, 0)));
             Evaluate();
         }},
    };
    for (const Change& change : unchanged) {
        change.make();
        EXPECT_EQ(Modifier().GetConversionCount(), converted) << change.name;
    }
    EXPECT_EQ(GetStripCounts(), (std::vector{12}));

    a->GetPointW()[0] = Vector(0, 0.5, 0);
    a->Message(MSG_UPDATE);
    Evaluate();
    EXPECT_EQ(Modifier().GetConversionCount(), converted + 1);
}

TEST_F(HairFromMeshStripsModifierTest, ADeletedStripLeavesTheListAndTheViewport) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    SetStrips({{a}, {b}});
    ASSERT_EQ(Modifier().GetStripDisplays().size(), 2u);
    // A display keeps its own points, across the generator's change of strips.
    const StripDisplay* display = Modifier().GetStripDisplays()[0];
    EXPECT_GE(display->GetCenterLine().size(), 2u);

    modifier_->SetBit(BIT_ACTIVE);
    EXPECT_THAT(DrawGroom(groom_.hair), testing::Not(testing::IsEmpty()));
    b->Remove().reset();
    EXPECT_FALSE(DrawGroom(groom_.hair).empty());
    Evaluate();
    EXPECT_EQ(GetList().GetObjectCount(), 1);
    EXPECT_EQ(GetStripCounts(), (std::vector{10}));
    EXPECT_EQ(Modifier().GetStripDisplays().size(), 1u);
}

// The highlighted strips are drawn where they stand, however their matrices move and turn them.
TEST_F(HairFromMeshStripsModifierTest, AStripIsHighlightedWhereItStands) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    b->SetMg(MatrixMove(Vector(5, 2, -1)) * MatrixRotY(0.6) * MatrixScale(Vector(1, 2, -1)));
    SetStrips({{a}, {b}});
    Evaluate();
    modifier_->SetBit(BIT_ACTIVE);
    BaseDraw& view = Host::GetViewport();
    Host::DrawDocument(view);
    std::vector<std::vector<Vector>> drawn;
    for (const Host::DrawCall& call : view.GetDrawCalls()) {
        const auto* mesh = call.kind == Host::DrawCall::Kind::Mesh && call.mesh.ForceGetLink()
                               ? call.mesh.ForceGetLink()->As<PolygonObject>()
                               : nullptr;
        if (!mesh || mesh == a || mesh == b) continue;
        std::vector<Vector>& points = drawn.emplace_back();
        for (const Vector& point : mesh->GetPointR()) points.push_back(call.matrix * point);
    }
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& [strip, points] : {std::pair{a, drawn[0]}, std::pair{b, drawn[1]}}) {
        ASSERT_EQ(int(points.size()), strip->GetPointCount());
        for (int point = 0; point < strip->GetPointCount(); ++point)
            EXPECT_THAT(points[point], IsNearVector(strip->GetMg() * strip->GetPointR()[point])) << point;
    }
}

TEST_F(HairFromMeshStripsModifierTest, AStripDeletedWithUndoComesBackWithItsSettings) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    SetStrips({{a}, {b, true, true}});
    Edit(modifier_, M::StripHairCount, 4);

    Doc().StartUndo();
    Doc().AddUndo(UNDOTYPE::DELETEOBJ, b);
    b->Remove().reset();
    Doc().EndUndo();
    Evaluate();
    EXPECT_EQ(GetStripCounts(), (std::vector{10}));

    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    EXPECT_EQ(GetList().GetObjectCount(), 2);
    EXPECT_EQ(GetStripCounts(), (std::vector{10, 4}));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(HairFromMeshStripsModifierTest, TheInterfaceFollowsTheSelectionAndKeepsTheInputLinkOnTheFirstStrip) {
    PolygonObject* a = AddStrip(0);
    PolygonObject* b = AddStrip(5);
    const auto getRotateLabel = [&] {
        Description description;
        EXPECT_TRUE(modifier_->GetDescription(&description));
        return description.GetParameterI(M::RotateButton)->GetString(DESC_NAME);
    };
    SetStrips({{a, false}, {b}});
    EXPECT_EQ(PlOperator::FromObject(modifier_)->GetInputMesh(&Doc()), b);
    EXPECT_EQ(getRotateLabel(), "Rotate All Strands");
    EXPECT_FALSE(modifier_->GetEnabling(M::StripHairCount));

    Select({b});
    EXPECT_EQ(getRotateLabel(), "Rotate Selected Strands");
    for (const int id : {M::StripHairCount, M::StripVolume, M::ResetButton, M::FirstStripDistributionButton})
        EXPECT_TRUE(modifier_->GetEnabling(id)) << id;
    for (const int id : {M::LastStripId, M::StripId, M::StripDirection}) EXPECT_FALSE(modifier_->GetEnabling(id)) << id;
    Press(modifier_, M::FirstStripDistributionButton);
    EXPECT_EQ(ReadIntegers(modifier_, M::StripDistributions), (std::vector{2, 0}));

    PlOperator::FromObject(modifier_)->SetInputMesh(a);
    EXPECT_EQ(GetList().ObjectFromIndex(&Doc(), 0), a);
    ExpectDescriptionToFitDefaults();
}

TEST_F(HairFromMeshStripsModifierTest, AnObjectThatIsNoStripEmptiesTheHairUntilItIsSwitchedOff) {
    PolygonObject* strip = AddStrip(0);
    // A closed box: every vertex has three edges, yet no vertex lies on an open tube.
    auto box = PolygonObject::Alloc(8, 6);
    for (int i = 0; i < 8; ++i) box->GetPointW()[i] = Vector(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    const CPolygon faces[] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::ranges::copy(faces, box->GetPolygonW().begin());
    PolygonObject* noStrip = Doc().InsertObject(std::move(box));
    SetStrips({{strip}, {noStrip}});
    EXPECT_EQ(GetHair()->GetStrandCount(), 0);
    // The failure is not tried again at every evaluation.
    HasComputed();
    EXPECT_FALSE(HasComputed());

    SetStrips({{strip}, {noStrip, false}});
    EXPECT_EQ(GetStripCounts(), (std::vector{10}));
}

TEST_F(HairFromMeshStripsModifierTest, FewerThanTwoPointsPerStrandAreHeldAtTwoThatARendererTakes) {
    SetStrips({{AddStrip(0)}});
    const auto expectPoints = [&](int stored, int points) {
        EXPECT_EQ(modifier_->GetParameter(M::PointsPerStrand).GetInt32(), stored);
        const auto strands = GetAllStrands(*GetHair());
        EXPECT_THAT(strands, testing::AllOf(testing::SizeIs(10), testing::Each(testing::SizeIs(points))));
    };
    for (const int count : {1, 0}) {
        SCOPED_TRACE(count);
        Edit(modifier_, M::PointsPerStrand, count);
        expectPoints(2, 2);
    }
    // One point on each of the strip's two rings.
    Edit(modifier_, M::PointsPerStrand, -1);
    expectPoints(-1, 2);
    // A scene may hold what the field no longer takes: it grows as the field would hold it.
    modifier_->GetDataInstance()->SetInt32(M::PointsPerStrand, 1);
    Modifier().InvalidateOperator(255);
    Evaluate();
    expectPoints(1, 2);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A comb has no surface to comb strips' hairs along. It left them out of its first output, though a later one, after it
// was switched off and on or the scene reopened, found them in the cache and gave them all.
TEST_F(HairFromMeshStripsModifierTest, ACombWithoutASurfaceGivesTheStrandsAsTheyCameFromTheFirstEvaluationOn) {
    SetStrips({{AddStrip(0)}});
    groom_.Add(PluginId::SurfaceCombModifier);
    Evaluate();
    const auto countPublished = [&] { return GetPublishedHair(groom_.hair)->GetVertexCount(); };
    const int count = GetHair()->GetVertexCount();
    ASSERT_GT(count, 0);
    EXPECT_EQ(countPublished(), count);
    groom_[1]->SetDeformMode(false);
    Evaluate();
    groom_[1]->SetDeformMode(true);
    Evaluate();
    EXPECT_EQ(countPublished(), count);
    const String name = groom_.hair->GetName();
    SaveAndReload();
    Evaluate();
    EXPECT_EQ(GetPublishedHair(Doc().SearchObject(name))->GetVertexCount(), count);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

// The strips are read in the space of the object that the hair object follows: a later operator that has it follow
// another object leaves every strand where it grew, however unevenly either object is scaled.
TEST_F(HairFromMeshStripsModifierTest, StripHairStaysWhereItGrewWhileALaterOperatorHasTheHairObjectFollowAnother) {
    PolygonObject* strip = AddStrip(0);
    strip->SetMg(MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixScale(Vector(7.3, 3, 5)));
    SetStrips({{strip}});
    const auto getInWorld = [&] {
        std::map<unsigned, std::vector<Geometry::Vector3f>> strands = GetStrandsById(GetPublishedHair(groom_.hair));
        for (auto& [id, points] : strands)
            for (Geometry::Vector3f& point : points) point = GetCommonValue(groom_.hair->GetMg() * GetHostValue(point));
        return strands;
    };
    const auto grown = getInWorld();
    ASSERT_EQ(grown.size(), 10u);

    PolygonObject* other = AddQuadStrip(2);
    other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixScale(Vector(0.5, 2, 1)));
    groom_.AddFollower(other);
    ASSERT_EQ(groom_.hair->GetMg(), other->GetMg());
    const auto followed = getInWorld();
    ASSERT_EQ(followed.size(), grown.size());
    for (const auto& [id, points] : grown) {
        ASSERT_EQ(followed.at(id).size(), points.size());
        for (std::size_t point = 0; point < points.size(); ++point)
            EXPECT_LT(Distance(points[point], followed.at(id)[point]), 1e-3f) << "strand " << id << " point " << point;
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
