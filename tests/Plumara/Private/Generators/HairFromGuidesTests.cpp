#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/StrandInterpolator.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Plumara/Private/Strands/Ramps/CurveDiagramData.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using Generator = HairFromGuidesGenerator;
using enum Generator::GuideArea;
using Lists = std::vector<std::vector<GuideDependency2>>;

/// Evenly spaced guides of 5 points and length 2, with 500 random roots among them.
struct Groom {
    explicit Groom(TestMesh surface = TestMesh::Plane(10, 10, 10, 10), int guideCount = 30, bool onPolygons = false,
                   float length = 2)
        : mesh(std::move(surface)) {
        GuidesFromMeshGenerator planter(&guides);
        planter.rootGenerationMethod_ = RootGenerator::Even;
        planter.rootCount_ = guideCount;
        planter.pointCount_ = 5;
        planter.length_ = length;
        planter.lengthRandomness_ = 0;
        planter.useNgonSurfaceDependency_ = generator.useNgonSurfaceDependency_ = onPolygons;
        planter.SetDistributionMesh(&mesh);
        planter.GenRoots();
        planter.UpdateState();

        hair.SetUsesGuideDependency(true);
        generator.rootGenerationMethod_ = RootGenerator::RandomArea;
        generator.rootCount_ = 500;
        generator.SetTarget(guides, hair, roots);
        generator.SetDistributionMesh(&mesh);
    }

    Lists Grow(bool keepRoots = false) {
        generator.GenRoots(keepRoots);
        generator.UpdateState();
        return GetLists();
    }

    Lists GetLists() const {
        Lists lists;
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
            lists.push_back(ToVector(hair.ReadGuideLists()[strand]));
        return lists;
    }

    int Find(const GuideDependency2& guide) const { return FindStrandByKey(guides, guide.guideIndex); }
    Vector3f GetRoot(int strand) const { return hair.GetStrandPoints(strand, IHair::Object)[0]; }
    Vector3f GetGuideRoot(int guide) const { return guides.GetStrandPoints(guide, IHair::Object)[0]; }

    std::map<StrandId, Vector3f> GetRootsById() const {
        std::map<StrandId, Vector3f> byId;
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
            byId[hair.ReadStrandIds()[strand]] = GetRoot(strand);
        return byId;
    }

    /// A per-strand channel of the guides: 1 for those right of the middle.
    StrandChannel MarkRightGuides() {
        std::vector<float> values;
        for (int guide = 0; guide < guides.GetStrandCount(); ++guide) values.push_back(GetGuideRoot(guide).x() > 0);
        return {StrandChannelType::PerStrand, guides.AddChannel(IHair::PerStrand, L"right", values)};
    }

    /// The strands that follow guides on both sides of the middle.
    int CountMixed() const {
        return std::ranges::count_if(GetLists(), [&](const auto& list) {
            const auto isRight = [&](const GuideDependency2& guide) { return GetGuideRoot(Find(guide)).x() > 0; };
            return std::ranges::any_of(list, isRight) && !std::ranges::all_of(list, isRight);
        });
    }

    TestMesh mesh;
    TestHair guides = TestHair::Guides(), hair = TestHair::Guides(), roots;
    Generator generator;
};

TEST(HairFromGuides, CircleWeightsAreThoseOfTestingEveryGuide) {
    Groom groom;
    groom.generator.guideAreaCircleThroughNearest = false;
    groom.generator.guideAreaCircleRadius = 3;
    const Lists lists = groom.Grow();
    ASSERT_EQ(lists.size(), 500u);
    for (int strand = 0; strand < 500; ++strand) {
        std::map<int, float> expected;
        float sum = 0;
        for (int guide = 0; guide < 30; ++guide)
            if (const float depth = 3 - Distance(groom.GetRoot(strand), groom.GetGuideRoot(guide)); depth > 0)
                sum += expected[guide] = depth;
        ASSERT_EQ(lists[strand].size(), expected.size());
        EXPECT_TRUE(std::ranges::is_sorted(lists[strand], std::greater(), &GuideDependency2::weight));
        for (const auto& guide : lists[strand]) EXPECT_NEAR(guide.weight, expected[groom.Find(guide)] / sum, 1e-4f);
    }
}

TEST(HairFromGuides, EachAreaAndSpaceChoosesOtherGuidesOnAnyThreads) {
    using enum Generator::Triangulation;
    std::vector<Lists> seen;
    for (const auto& choice : {std::pair(NClosestGuides, DistributionMesh),
                               {Circle, DistributionMesh},
                               {Barycentric, DistributionMesh},
                               {Barycentric, NearestNeighbourTriangulation}}) {
        const auto area = choice.first;
        const auto triangulation = choice.second;
        for (const bool inUvSpace : {false, true}) {
            const auto grow = [&] {
                Groom groom(TestMesh::Plane(30, 5, 10, 10));
                groom.generator.guideArea = area;
                groom.generator.guideAreaBarycentricTriangulationType = triangulation;
                groom.generator.SetParameterValue(Generator::InterpolateGuidesInUvSpace, inUvSpace);
                const Lists lists = groom.Grow();
                // Equal guides blend to their own shape only if the weights add up to 1.
                for (const auto& points : GetAllStrands(groom.hair, IHair::Strand))
                    EXPECT_NEAR(points.back().z(), 2, 1e-4f);
                return lists;
            };
            const Lists lists = WithThreads(1, grow);
            EXPECT_GT(lists.size(), 300u);
            EXPECT_TRUE(lists == WithThreads(8, grow));
            EXPECT_EQ(std::ranges::count(seen, lists), 0);
            seen.push_back(lists);
        }
    }
}

TEST(HairFromGuides, EachFilterSeparatesTheTwoSides) {
    const FunctionTextureMap sides([](const Vector3f& uv) { return uv.x() > 0.5f ? 0.95f : 0.5f; }, false);
    const auto leanApart = [](Groom& groom) {
        EditStrands(groom.guides, StrandGroupApplicationTester(groom.guides), IHair::Object,
                    [](int, Span<Vector3f> points) { points.back().x() += std::copysign(20.0f, points[0].x()); });
    };
    const std::function<void(Groom&)> filters[] = {
        [](Groom& groom) {
            groom.generator.partingLines_ = {{{0, -9, 0}, {0, 9, 0}, {1, 0, 0}, 1}};
        },
        [&](Groom& groom) { groom.generator.partingMap_.Set(&sides, false); },
        [](Groom& groom) { groom.generator.guideGroupChannel_ = groom.MarkRightGuides(); }, leanApart,
        [&](Groom& groom) {
            leanApart(groom);
            groom.generator.minimumGuideDirectionCosine_ = -1;
            groom.generator.maximumGuideTipDistance_ = 20;
        }};
    for (const auto area : {NClosestGuides, Circle}) {
        for (const auto& filter : filters) {
            Groom groom;
            groom.generator.guideArea = area;
            groom.Grow();
            EXPECT_GT(groom.CountMixed(), 10);
            filter(groom);
            groom.Grow(true);
            EXPECT_EQ(groom.CountMixed(), 0) << "filter " << &filter - filters;
        }
    }
}

TEST(HairFromGuides, StrandsKeepTheirIdsWhenOthersGo) {
    const std::function<void(Groom&)> reductions[] = {
        [](Groom& groom) { groom.generator.plantFraction_ = 0.3f; },
        [](Groom& groom) { groom.generator.useGuideProximity = true, groom.generator.guideProximityDistance = 0.5f; },
        [](Groom& groom) { groom.generator.densityChannel_ = groom.MarkRightGuides(); },
        [](Groom& groom) { groom.generator.SetParameterValue(Generator::UseGuideFaces, true); }};
    for (const bool onPolygons : {false, true}) {
        for (const auto& reduce : reductions) {
            Groom groom(TestMesh::Plane(10, 10, 10, 10), 30, onPolygons);
            groom.generator.guideArea = NClosestGuides;
            groom.Grow();
            const auto all = groom.GetRootsById();
            reduce(groom);
            groom.Grow(&reduce == &reductions[1]);
            EXPECT_THAT(groom.hair.GetStrandCount(), AllOf(Gt(40), Lt(330)));
            EXPECT_EQ(groom.hair.HasSurfaceDependency2(), onPolygons);
            for (const auto& [id, root] : groom.GetRootsById()) EXPECT_EQ(all.at(id), root);
        }
    }
}

// Binding kept roots anew starts from every root that was planted, so that those that a smaller distance, another
// space or an empty search left out come back, and a groom grows what a fresh planting of its settings grows. Roots
// that a cache gave are bound anew as they stand.
TEST(HairFromGuides, BindingKeptRootsAnewBringsBackThoseThatEarlierSettingsLeftOut) {
    LogCapture log;
    for (const auto area : {NClosestGuides, Barycentric, Circle}) {
        for (const bool onPolygons : {false, true}) {
            SCOPED_TRACE(testing::Message() << "area " << int(area) << ", polygons " << onPolygons);
            Groom fresh(TestMesh::Plane(10, 10, 10, 10), 30, onPolygons), groom(fresh.mesh, 30, onPolygons);
            for (Groom* each : {&fresh, &groom}) each->generator.guideArea = area;
            const Lists expected = fresh.Grow();
            ASSERT_GT(expected.size(), 400u);
            ASSERT_TRUE(groom.Grow() == expected);

            groom.generator.useGuideProximity = true;
            for (const float distance : {0.4f, 0.0f}) {
                groom.generator.guideProximityDistance = distance;
                groom.Grow(true);
                EXPECT_LT(groom.hair.GetStrandCount(), std::ssize(expected) * 9 / 10) << distance;
            }
            groom.generator.useGuideProximity = false;
            groom.generator.guideProximityDistance = fresh.generator.guideProximityDistance;
            EXPECT_EQ(groom.Grow(true).size(), expected.size());
            EXPECT_TRUE(groom.GetLists() == expected);
            EXPECT_TRUE(groom.GetRootsById() == fresh.GetRootsById());
        }
    }

    Groom groom;
    groom.Grow();
    const std::vector<int> faces(20, 3);
    groom.generator.GetHairDataFromCache(faces, std::vector(20, Vector3f(0.2f, 0.3f, 0.5f)), {}, std::vector(60, 4),
                                         std::vector(60, 1 / 3.0f), {}, groom.guides, -1);
    EXPECT_EQ(groom.Grow(true).size(), 20u);
}

// Roots that binding leaves out, every one, grow nothing, and the generator says why; some left grow quietly.
TEST(HairFromGuides, BindingThatLeavesOutEveryRootSaysWhy) {
    struct Case {
        const char* name;
        Generator::GuideArea area;
        float distance;
        float radius;       // 0: through the nearest guide
        const char* error;  // null: some grow
    };
    for (const Case& c : {
             Case{"closest", NClosestGuides, 0, 0, "no root stands within its Guide Proximity Distance of a guide;"},
             {"closest, a distance", NClosestGuides, 0.5f, 0, nullptr},
             {"circle", Circle, 0, 0, "no root stands within its Guide Proximity Distance of a guide whose circle"},
             {"small circles", Circle, 50, 1e-4f, "none of its roots lies within the circle of a guide, so"},
         }) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Groom groom;
        groom.generator.guideArea = c.area;
        groom.generator.useGuideProximity = c.area != Circle;
        groom.generator.guideProximityDistance = c.distance;
        groom.generator.guideAreaCircleThroughNearest = c.radius == 0;
        groom.generator.guideAreaCircleRadius = c.radius;
        EXPECT_EQ(groom.generator.GenRoots(false), !c.error);
        if (c.error) {
            EXPECT_EQ(groom.roots.GetStrandCount(), 0);
            EXPECT_TRUE(log.Contains(std::string("Hair from Guides grows no strands: ") + c.error, Log::Level::Error))
                << testing::PrintToString(log.Messages());
        } else {
            EXPECT_GT(groom.roots.GetStrandCount(), 0);
            EXPECT_THAT(log.Errors(), IsEmpty());
        }
    }
}

// A density that leaves no place for a root grows nothing and says why; roots that the artist asks none of, by a share
// or a count of 0, are no failure.
TEST(HairFromGuides, ADensityThatLeavesNoRootSaysWhy) {
    const FunctionTextureMap nowhere([](const Vector3f&) { return 0.0f; }, false);
    const std::string why = "Hair from Guides grows no strands: its Distribution ";
    const std::function<void(Groom&)> settings[] = {
        [&](Groom& groom) { groom.generator.densityMap_.Set(&nowhere, false); },
        [](Groom& groom) {
            const std::vector<float> zeros(groom.guides.GetStrandCount(), 0);
            groom.generator.densityChannel_ = {StrandChannelType::PerStrand,
                                               groom.guides.AddChannel(IHair::PerStrand, L"none", zeros)};
        },
        [](Groom& groom) { groom.generator.plantFraction_ = 0; },
        [](Groom& groom) { groom.generator.rootCount_ = 0; },
    };
    for (const auto& set : settings) {
        const bool fails = &set - settings < 2;
        SCOPED_TRACE(&set - settings);
        LogCapture log;
        Groom groom;
        set(groom);
        EXPECT_TRUE(groom.Grow().empty());
        if (fails) {
            EXPECT_TRUE(log.Contains(why + (&set == settings ? "Map is too low everywhere on the mesh"
                                                             : "Channel is too low on every guide"),
                                     Log::Level::Error))
                << testing::PrintToString(log.Messages());
        } else {
            EXPECT_THAT(log.Errors(), IsEmpty());
        }
    }
}

// Curls, frizz and widths that grow with a strand's share of the longest one shape each strand as it is among all the
// roots, in any share of them: the viewport's strands are the render's.
TEST(HairFromGuides, ShapesEachStrandAlikeInEveryShareOfTheRoots) {
    Groom groom;
    Lengthener lengthener;
    lengthener.SetParameterValue(Lengthener::Randomize, 0.6f);
    lengthener.Apply(groom.guides, nullptr);
    groom.generator.guideArea = NClosestGuides;

    using Shape = std::pair<std::vector<Vector3f>, std::vector<float>>;
    const std::function<void(TestHair&)> shapers[] = {
        [](TestHair& hair) { Curler().Compute(hair); },
        [](TestHair& hair) {
            CurveDiagramData ramp;
            ramp.SetFlat(1);
            Curler curler;
            curler.Get<CurlParameters::Magnitude>().SetRamp(&ramp.GetRamp());
            curler.Get<CurlParameters::IsLengthDependent>().SetValue(true);
            curler.Compute(hair);
        },
        [](TestHair& hair) { Frizzer(hair, nullptr).Compute(nullptr); },
        [](TestHair& hair) {
            Frizzer frizzer(hair, nullptr);
            frizzer.SetParameterValue(Frizzer::IsLengthDependent, true);
            frizzer.Compute(nullptr);
        },
        [](TestHair& hair) {
            WidthChanger widths;
            widths.SetParameterValue(WidthChanger::UseAbsoluteLength, true);
            widths.SetParameterValue(WidthChanger::UseLongestStrandLength, true);
            widths.Compute(hair, nullptr);
        }};
    for (const auto& shape : shapers) {
        const auto grow = [&](float fraction) {
            groom.generator.plantFraction_ = fraction;
            groom.Grow();
            TestHair hair = groom.hair;
            shape(hair);
            std::map<StrandId, Shape> byId;
            const StrandPoints strands = GetAllStrands(hair);
            const StrandLayout layout = hair.GetStrandLayout();
            for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
                const Span<const float> widths =
                    hair.HasWidths() ? layout.Slice(hair.ReadWidths(), strand) : Span<const float>();
                byId[hair.ReadStrandIds()[strand]] = {strands[strand], {widths.begin(), widths.end()}};
            }
            return byId;
        };
        const auto whole = grow(1), share = grow(0.2f);
        ASSERT_THAT(share.size(), AllOf(Gt(50u), Lt(200u)));
        float largest = 0;
        for (const auto& [id, strand] : share) {
            const Shape& there = whole.at(id);
            ASSERT_EQ(strand.first.size(), there.first.size());
            for (std::size_t point = 0; point < strand.first.size(); ++point)
                largest = std::max(largest, Distance(strand.first[point], there.first[point]));
            EXPECT_EQ(strand.second, there.second) << "widths of " << id;
        }
        EXPECT_LT(largest, 1e-5f) << "shaper " << &shape - shapers;
    }
}

// Strands grown directly from guides turn by the angle between their lean and their guide's; how far a strand must
// lean to count is a share of its length, so that a groom at another size turns alike. A power of two scales exactly.
TEST(HairFromGuides, DirectStrandsTurnAlikeAtAnySize) {
    const auto turns = [](float scale) {
        Groom groom(TestMesh::Plane(10 * scale, 10 * scale, 10, 10), 30, false, 2 * scale);
        for (int guide = 0; guide < groom.guides.GetStrandCount(); ++guide) {
            std::vector<Vector3f> points = groom.guides.GetStrandPoints(guide, IHair::Object);
            const Vector3f lean = Vector3f(std::cos(0.7f * guide), 0, std::sin(0.7f * guide)) * scale;
            for (std::size_t point = 0; point < points.size(); ++point)
                points[point] += lean * (static_cast<float>(point) / static_cast<float>(points.size() - 1));
            groom.guides.SetStrandPoints(guide, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
        }
        groom.generator.interpolationType = Generator::Interpolation::Direct;
        groom.Grow();
        std::vector<float> rotations(groom.hair.GetStrandCount());
        groom.hair.GetStrandRotations(0, static_cast<int>(rotations.size()), rotations.data());
        return rotations;
    };
    const std::vector<float> whole = turns(1), small = turns(1.0f / 128);
    ASSERT_EQ(small.size(), whole.size());
    EXPECT_GT(std::ranges::count_if(whole, [](float angle) { return std::abs(angle) > 0.1f; }), 20);
    for (std::size_t strand = 0; strand < whole.size(); ++strand)
        EXPECT_NEAR(small[strand], whole[strand], 1e-4) << strand;
}

using StrandsById = std::map<StrandId, std::vector<Vector3f>>;

StrandsById GetStrandsById(const TestHair& hair) {
    StrandsById byId;
    const StrandPoints strands = GetAllStrands(hair);
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) byId[hair.ReadStrandIds()[strand]] = strands[strand];
    return byId;
}

/// How many strands of `scaled`, taken back to size 1, lie farther than `tolerance` from the same strand of `whole` at
/// some point; one more for each strand that is missing or has another number of points.
int CountStrandsOffScaled(const StrandsById& scaled, const StrandsById& whole, float scale, float tolerance) {
    int off = std::abs(static_cast<int>(scaled.size()) - static_cast<int>(whole.size()));
    for (const auto& [id, points] : scaled) {
        const auto there = whole.find(id);
        if (there == whole.end() || points.size() != there->second.size()) {
            ++off;
            continue;
        }
        float largest = 0;
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point] / scale, there->second[point]));
        off += largest > tolerance;
    }
    return off;
}

/// Leans each guide by `scale` at its tip, and less towards its root, in a direction of its own.
void LeanGuides(TestHair& guides, float scale) {
    for (int guide = 0; guide < guides.GetStrandCount(); ++guide) {
        std::vector<Vector3f> points = guides.GetStrandPoints(guide, IHair::Object);
        const Vector3f lean = Vector3f(std::cos(0.7f * guide), std::sin(0.7f * guide), 0) * scale;
        for (std::size_t point = 0; point < points.size(); ++point)
            points[point] += lean * (static_cast<float>(point) / static_cast<float>(points.size() - 1));
        guides.SetStrandPoints(guide, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
    }
}

// Guides on the corners of square faces and strands at their centres, or the other way round: each strand has four
// guides at one distance, or at distances that only rounding tells apart where the corners are moved by a few parts
// in ten million. Which of them a strand takes, and which comes first, goes by their order, never by how its
// coordinates round, so a groom of any size is the same groom scaled.
TEST(HairFromGuides, GuidesAsNearAsEachOtherAreTakenAlikeAtAnySize) {
    struct Case {
        Generator::GuideArea area;
        bool guidesOnCorners;
    };
    const auto grow = [](Case c, float jitter, float scale) {
        constexpr int Side = 11;
        std::minstd_rand random(3);
        std::uniform_real_distribution<float> share(-jitter, jitter);
        std::vector<Vector3f> vertices;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column)
                vertices.push_back(
                    Vector3f(static_cast<float>(column - Side / 2), static_cast<float>(row - Side / 2), 0) *
                    (1 + share(random)) * scale);
        std::vector<std::vector<int>> quads;
        for (int row = 0; row + 1 < Side; ++row)
            for (int column = 0; column + 1 < Side; ++column) {
                const int corner = row * Side + column;
                quads.push_back({corner, corner + 1, corner + Side + 1, corner + Side});
            }
        Groom groom(TestMesh(std::move(vertices), quads), 0, false, 2 * scale);
        GuidesFromMeshGenerator planter(&groom.guides);
        planter.rootGenerationMethod_ = c.guidesOnCorners ? RootGenerator::Vertex : RootGenerator::FaceCenter;
        planter.pointCount_ = 5;
        planter.length_ = 2 * scale;
        planter.lengthRandomness_ = 0;
        planter.SetDistributionMesh(&groom.mesh);
        planter.GenRoots();
        planter.UpdateState();
        LeanGuides(groom.guides, scale);
        groom.generator.rootGenerationMethod_ = c.guidesOnCorners ? RootGenerator::FaceCenter : RootGenerator::Vertex;
        groom.generator.guideArea = c.area;
        groom.generator.maximumGuideTipDistance_ *= scale;
        groom.generator.guideProximityDistance *= scale;
        groom.Grow();
        return GetStrandsById(groom.hair);
    };
    for (const Case c : {Case{NClosestGuides, true}, {Circle, true}, {NClosestGuides, false}, {Circle, false}})
        for (const float jitter : {0.0f, 3e-7f}) {
            const auto whole = grow(c, jitter, 1);
            ASSERT_EQ(whole.size(), c.guidesOnCorners ? 100u : 121u);
            for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f}) {
                const auto scaled = grow(c, jitter, scale);
                EXPECT_EQ(CountStrandsOffScaled(scaled, whole, scale, 1e-4f * 10), 0)
                    << "area " << static_cast<int>(c.area) << (c.guidesOnCorners ? " on corners" : "") << ", jitter "
                    << jitter << ", scale " << scale;
            }
        }
}

/// Sets the planter to plant a guide of five points, 2 × `scale` long, on each vertex of the groom's mesh, and plants
/// their roots.
void PlantOnVertices(GuidesFromMeshGenerator& planter, Groom& groom, float scale) {
    planter.rootGenerationMethod_ = RootGenerator::Vertex;
    planter.pointCount_ = 5;
    planter.length_ = 2 * scale;
    planter.lengthRandomness_ = 0;
    planter.SetDistributionMesh(&groom.mesh);
    planter.GenRoots();
}

/// The tie tolerance of a root of `GrowAboutACut` at a distance of 2 from a guide, at size 1, and the band past it over
/// which the last guide fades in: a hundred of the distance's share and three thousand of the coordinates'.
constexpr float CutTolerance = 2e-5f + 6e-6f;
constexpr float CutFadeBand = 2e-3f + 1.8e-2f;

/// Grows a strand, with the id of its place, at each root (6 - gap / 2, 6) × `scale` of a triangle 16 across, among
/// six guides that lean each their own way by `lean` at their tips, following `guideCount` of them. Guide 3 at (4, 6)
/// lies the gap nearer to each root than guide 0 at (8, 6): they are the last guide followed and the first left out,
/// and guide 0, the farther, has the lower index, so that the tie between them takes it in place of guide 3. Guides 1
/// and 2 lie 1 and 1.5 off the roots' line where they are followed too, else 4 and 4.5 off it; guides 4 and 5 stand far
/// away. The mesh stands at `place`, all of it scaled.
std::pair<StrandsById, Lists> GrowAboutACut(float scale, const std::vector<float>& gaps, int guideCount = 3,
                                            const Vector3f& place = {}, float lean = 1) {
    const std::vector<Vector3f> vertices = {{1, 1, 0}, {17, 1, 0}, {1, 17, 0}, {40, 40, 0}, {41, 40, 0}, {40, 41, 0}};
    const auto onTriangle = [](float x, float y) {
        const float u = (x - 1) / 16, v = (y - 1) / 16;
        return MeshSurfacePosition{0, Vector3f(1 - u - v, u, v)};
    };
    std::vector<Vector3f> scaled;
    for (const Vector3f& vertex : vertices) scaled.push_back((vertex + place) * scale);
    Groom groom(TestMesh(std::move(scaled), {{0, 1, 2}, {3, 4, 5}}), 0, false, 2 * scale);
    GuidesFromMeshGenerator planter(&groom.guides);
    PlantOnVertices(planter, groom, scale);
    std::vector<MeshSurfacePosition> guideRoots = {onTriangle(8, 6),
                                                   onTriangle(6, guideCount >= 2 ? 7 : 10),
                                                   onTriangle(6, guideCount >= 3 ? 4.5f : 1.5f),
                                                   onTriangle(4, 6),
                                                   {1, Vector3f(1, 0, 0)},
                                                   {1, Vector3f(0, 1, 0)}};
    groom.guides.SetSurfaceDependencies(0, 6, guideRoots.data());
    planter.UpdateState();
    LeanGuides(groom.guides, lean * scale);

    Generator::Roots roots;
    for (std::size_t i = 0; i < gaps.size(); ++i)
        roots.push_back({static_cast<StrandId>(i), onTriangle(6 - gaps[i] / 2, 6), 1});
    groom.generator.guideArea = NClosestGuides;
    groom.generator.guideCount_ = guideCount;
    groom.generator.checkGuideSimilarity_ = false;
    groom.generator.GenRoots(roots);
    groom.generator.UpdateState();
    Lists byId(gaps.size());
    for (int strand = 0; strand < groom.hair.GetStrandCount(); ++strand) {
        byId[groom.hair.ReadStrandIds()[strand]] = ToVector(groom.hair.ReadGuideLists()[strand]);
        for (GuideDependency2& guide : byId[groom.hair.ReadStrandIds()[strand]]) guide.guideIndex = groom.Find(guide);
    }
    return {GetStrandsById(groom.hair), byId};
}

// Roots whose last guide followed and first left out lie apart by about the tie tolerance, with two guides followed or
// three: rounding puts the gap on one side of it at one size and on the other at another, and a strand takes the one
// or the other guide. Where they tie, the one kept weighs nothing, so that it makes no difference which. Past the tie
// a strand moves by rounding's share of the band times the way between its guides, which lean a sixteenth of the mesh
// apart: some 1e-5 of its size. A strand that follows one guide follows it whole, and takes the other whole where
// rounding settles the tie otherwise.
TEST(HairFromGuides, GuidesNearlyTiedAtTheCutAreTakenAlikeAtAnySize) {
    std::vector<float> gaps;
    for (int i = 0; i <= 200; ++i) gaps.push_back(CutTolerance * (0.5f + 0.005f * static_cast<float>(i)));
    for (const int guideCount : {2, 3}) {
        const StrandsById whole = GrowAboutACut(1, gaps, guideCount).first;
        ASSERT_EQ(whole.size(), gaps.size());
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f, 1.0f / 1024, 1024.0f})
            EXPECT_EQ(CountStrandsOffScaled(GrowAboutACut(scale, gaps, guideCount).first, whole, scale, 3e-5f * 16), 0)
                << guideCount << " guides at " << scale;
    }
}

// The same cut on a mesh far from its origin, as a thin part of a body is, among guides that lean apart by half the
// mesh's width, as guides that hang from it do: the tie tolerance is then that of the coordinates, and rounding of the
// mesh's points moves the gap by a share of it. A faded weight moves by no more than some 1e-4 of itself, so that no
// strand leaves its place scaled by more than 1e-4 of the mesh's size.
TEST(HairFromGuides, GuidesNearlyTiedAtTheCutFarFromTheOriginAreTakenAlikeAtAnySize) {
    const Vector3f place(812.7f, -431.3f, 0);
    // About that of the roots, which lie some 820 out.
    const float tolerance = 2e-5f + 1e-6f * 820;
    std::vector<float> gaps;
    // From within the tie into the band over which the last guide fades in.
    for (int i = 0; i <= 400; ++i) gaps.push_back(0.5f * tolerance + 1.5e-3f * static_cast<float>(i));
    for (const int guideCount : {2, 3}) {
        const StrandsById whole = GrowAboutACut(1, gaps, guideCount, place, 4).first;
        ASSERT_EQ(whole.size(), gaps.size());
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
            EXPECT_EQ(
                CountStrandsOffScaled(GrowAboutACut(scale, gaps, guideCount, place, 4).first, whole, scale, 1e-4f * 16),
                0)
                << guideCount << " guides at " << scale;
    }
}

// A root walked across the cut, following two guides or three: the weight of its last guide grows from nothing where
// the first left out ties with it to its inverse distance at the end of the band past the tie, in proportion, and
// every weight moves step by step, never by a jump. One guide is followed whole: the lower index within the tie, the
// nearer past it.
TEST(HairFromGuides, LastGuideFadesInAcrossTheCut) {
    constexpr float Step = CutFadeBand / 400;
    std::vector<float> gaps;
    for (int i = 0; i <= 480; ++i) gaps.push_back(Step * static_cast<float>(i));
    for (const int guideCount : {1, 2, 3}) {
        const Lists lists = GrowAboutACut(1, gaps, guideCount).second;
        // The weights that a strand grows by: those of the guides it follows, made up to 1 again.
        const auto weightOf = [&](int root, std::uint32_t guide) {
            float weight = 0, sum = 0;
            for (int slot = 0; slot < guideCount; ++slot) {
                sum += lists[root][slot].weight;
                if (lists[root][slot].guideIndex == guide) weight = lists[root][slot].weight;
            }
            return guideCount == 1 ? static_cast<float>(lists[root][0].guideIndex == guide) : weight / sum;
        };
        // The inverse distances of the guides followed besides guide 3, and how fast its weight can grow at most.
        const float others = guideCount == 1 ? 0 : guideCount == 2 ? 1 : 1 + 1 / 1.5f;
        const float steepest = guideCount == 1 ? 0 : 0.5f / others / 400;
        float largestJump = 0;
        for (int root = 0; root < std::ssize(gaps); ++root) {
            ASSERT_EQ(lists[root].size(), 3u) << root;
            if (gaps[root] <= 0.9f * CutTolerance) {
                EXPECT_EQ(weightOf(root, 0), guideCount == 1 ? 1 : 0) << guideCount << " " << root;
                EXPECT_EQ(weightOf(root, 3), 0) << guideCount << " " << root;
            }
            if (gaps[root] >= CutTolerance + 1.02f * CutFadeBand) {
                // The root has moved off guides 1 and 2 along the roots' line by half the gap.
                const float behind = 2 - gaps[root] / 2, along = gaps[root] * gaps[root] / 4;
                const float besides = guideCount == 2   ? 1 / std::sqrt(1 + along)
                                      : guideCount == 3 ? 1 / std::sqrt(1 + along) + 1 / std::sqrt(2.25f + along)
                                                        : 0;
                EXPECT_NEAR(weightOf(root, 3), 1 / behind / (1 / behind + besides), 1e-5f) << guideCount << " " << root;
                EXPECT_EQ(weightOf(root, 0), 0) << guideCount << " " << root;
            }
            if (root > 0 && guideCount > 1)
                for (const std::uint32_t guide : {0u, 1u, 2u, 3u})
                    largestJump = std::max(largestJump, std::abs(weightOf(root, guide) - weightOf(root - 1, guide)));
        }
        // A step is a four hundredth of the band.
        if (guideCount > 1) {
            EXPECT_LT(largestJump, 2 * steepest) << guideCount;
        }
        EXPECT_GT(weightOf(480, 3), 0.2f) << guideCount;
    }
}

/// Quads of about one by one in the XY plane, facing +Z, their corners moved at random by up to a third of an edge,
/// and by `bump` along Z in waves.
TestMesh MakeUnevenPlane(float scale, float bump = 0) {
    constexpr int Side = 11;
    std::minstd_rand random(7);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::vector<Vector3f> vertices;
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column)
            vertices.push_back(Vector3f(static_cast<float>(column) + jitter(random),
                                        static_cast<float>(row) + jitter(random),
                                        bump * std::sin(1.3f * static_cast<float>(column)) *
                                            std::cos(0.9f * static_cast<float>(row))) *
                               scale);
    std::vector<std::vector<int>> quads;
    for (int row = 0; row + 1 < Side; ++row)
        for (int column = 0; column + 1 < Side; ++column) {
            const int corner = row * Side + column;
            quads.push_back({corner, corner + 1, corner + Side + 1, corner + Side});
        }
    return TestMesh(std::move(vertices), quads);
}

/// Moves each root from the corner that it stands on a hundredth of the way towards each other corner.
void MoveRootsOffVertices(TestHair& hair) {
    std::vector<MeshSurfacePosition> roots(hair.GetStrandCount());
    hair.GetSurfaceDependencies(0, static_cast<int>(roots.size()), roots.data());
    for (MeshSurfacePosition& root : roots) {
        const Vector3f& weights = root.barycentricCoordinate;
        const int corner = weights[0] >= weights[1] && weights[0] >= weights[2] ? 0 : weights[1] >= weights[2] ? 1 : 2;
        root.barycentricCoordinate = Vector3f::Filled(0.01f);
        root.barycentricCoordinate[corner] = 0.98f;
    }
    hair.SetSurfaceDependencies(0, static_cast<int>(roots.size()), roots.data());
}

/// Plants a guide of five points, 2 × `scale` long, on each vertex of the groom's mesh, or a little off each.
void PlantGuidesOnVertices(Groom& groom, float scale, bool isOnVertices) {
    GuidesFromMeshGenerator planter(&groom.guides);
    PlantOnVertices(planter, groom, scale);
    if (!isOnVertices) MoveRootsOffVertices(groom.guides);
    planter.UpdateState();
}

// Guides one to a vertex but a little off each are not on the vertices, however small the mesh: the triangles that
// the guides span are the same at any size, and so are the strands' guides and weights. A power of two scales
// exactly.
TEST(HairFromGuides, GuidesNearVerticesSpanTheSameTrianglesAtAnySize) {
    const auto bind = [](float scale) {
        Groom groom(MakeUnevenPlane(scale), 0, false, 2 * scale);
        PlantGuidesOnVertices(groom, scale, false);

        groom.generator.guideArea = Barycentric;
        groom.generator.maximumGuideTipDistance_ *= scale;
        return groom.Grow();
    };
    const Lists whole = bind(1);
    ASSERT_GT(whole.size(), 300u);
    for (const float scale : {1.0f / 1024, 1.0f / 8, 1024.0f}) EXPECT_TRUE(bind(scale) == whole) << scale;
}

// Whether guides stand on the mesh's vertices decides between the mesh's triangles and a surface grown over the guides,
// two wholly other weightings: guides planted on the vertices, or each a little off its vertex, are on them or off
// them alike at any size of the mesh, and grow the same strands scaled.
TEST(HairFromGuides, GuidesOnOrNearVerticesAreTakenAlikeAtAnySize) {
    using enum Generator::Triangulation;
    const auto grow = [](Generator::Triangulation triangulation, bool isOnVertices, float scale) {
        Groom groom(MakeUnevenPlane(scale, 0.4f), 0, false, 2 * scale);
        PlantGuidesOnVertices(groom, scale, isOnVertices);
        LeanGuides(groom.guides, scale);

        groom.generator.guideArea = Barycentric;
        groom.generator.guideAreaBarycentricTriangulationType = triangulation;
        groom.generator.maximumGuideTipDistance_ *= scale;
        groom.Grow();
        return GetStrandsById(groom.hair);
    };
    for (const auto triangulation : {NearestNeighbourTriangulation, ManualTriangulation}) {
        const auto onVertices = grow(triangulation, true, 1), nearVertices = grow(triangulation, false, 1);
        ASSERT_GT(onVertices.size(), 300u);
        ASSERT_EQ(nearVertices.size(), onVertices.size());
        EXPECT_NE(onVertices, nearVertices);
        for (const bool isOnVertices : {true, false}) {
            const auto& whole = isOnVertices ? onVertices : nearVertices;
            for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f, 1.0f / 1024, 1024.0f}) {
                const auto scaled = grow(triangulation, isOnVertices, scale);
                EXPECT_EQ(CountStrandsOffScaled(scaled, whole, scale, 1e-4f * 14), 0)
                    << "triangulation " << static_cast<int>(triangulation)
                    << (isOnVertices ? " on vertices" : " near vertices") << ", scale " << scale;
            }
        }
    }
}

TEST(HairFromGuides, VertexColoursThinTheRootsByTheirGreyValue) {
    Groom groom;
    std::vector<Vector3f> colors;
    for (const Vector3f& vertex : groom.mesh.GetPositions()) colors.emplace_back(vertex.x() > 0.5f ? 1 : 0, 0, 0);
    groom.generator.densityChannel_ = {StrandChannelType::VertexColor, groom.mesh.AddVertexColorChannel(colors)};
    groom.generator.guideArea = NClosestGuides;
    groom.generator.rootCount_ = 2000;
    EXPECT_NEAR(groom.Grow().size(), 2000 * 0.45 / 3, 50);
    for (const auto& [id, root] : groom.GetRootsById()) EXPECT_GT(root.x(), 0);
}

TEST(HairFromGuides, GuideFacesGrowByRingsAndCanBeSwitchedOffAgain) {
    Groom groom(TestMesh::Plane(10, 10, 20, 20), 4);
    groom.generator.guideArea = NClosestGuides;
    groom.generator.SetParameterValue(Generator::UseGuideFaces, true);
    for (const auto& [iterations, faceCount] : {std::pair(1, 4), {2, 40}, {INT_MAX, 800}, {1, 4}}) {
        groom.generator.SetParameterValue(Generator::GuideFacesIterationCount, iterations);
        groom.Grow();
        EXPECT_NEAR(std::ranges::count(groom.generator.faceSubset_, true), faceCount, iterations == 2 ? 16 : 0);
    }
    groom.generator.SetParameterValue(Generator::UseGuideFaces, false);
    EXPECT_EQ(groom.Grow().size(), 500u);
}

TEST(HairFromGuides, InterpolationTypesDifferAndPolarFollowsTheNormal) {
    using enum Generator::Interpolation;
    const auto grow = [](Generator::Interpolation type, float bend, bool keepLengths = false) {
        Groom groom(TestMesh::Sphere(3, 32, 16), 12);
        EditStrands(groom.guides, StrandGroupApplicationTester(groom.guides), IHair::Strand,
                    [&](int, Span<Vector3f> points) { points.back().x() += bend; });
        groom.generator.guideArea = NClosestGuides;
        groom.generator.checkGuideSimilarity_ = false;
        groom.generator.interpolationType = type;
        groom.generator.keepGuideSegmentLengths_ = keepLengths;
        groom.Grow();
        return GetAllStrands(groom.hair, IHair::Strand);
    };
    const auto isUpright = [](const auto& points) { return Distance(points.back(), Vector3f(0, 0, 2)) < 2e-3f; };
    EXPECT_TRUE(std::ranges::all_of(grow(Polar, 0), isUpright));
    EXPECT_TRUE(std::ranges::all_of(grow(Direct, 0), isUpright));
    EXPECT_LT(std::ranges::count_if(grow(Affine, 0), isUpright), 5);
    for (const auto& points : grow(Affine, 0, true)) EXPECT_NEAR(Distance(points[3], points[4]), 0.5f, 1e-4f);
    // Segments after the first are blended in frames that agree, so they do not shrink as they do in object space.
    for (const auto& points : grow(Segment, 0)) EXPECT_NEAR(Distance(points[3], points[4]), 0.5f, 1e-3f);
    EXPECT_FALSE(grow(Segment, 1) == grow(Affine, 1));
}

/// The largest distance between the points of two strands, the first of them taken back to size 1.
float GetLargestDistance(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b, float scale = 1) {
    float largest = a.size() == b.size() ? 0 : std::numeric_limits<float>::infinity();
    for (std::size_t point = 0; point < std::min(a.size(), b.size()); ++point)
        largest = std::max(largest, Distance(a[point] / scale, b[point]));
    return largest;
}

/// Fur on a ground plane 10 × `scale` across that faces `up`, turned by `tilt` radians about a slanting axis: a guide
/// on each vertex, straight along the plane's normal for its first half and then bent by gravity towards X, a little
/// farther round Y the farther along X it stands.
struct GroundFur : Groom {
    GroundFur(const Vector3f& up, float scale, float tilt = 0) : Groom(Ground(up, scale, tilt), 0, false, 2 * scale) {
        GuidesFromMeshGenerator planter(&guides);
        PlantOnVertices(planter, *this, scale);
        planter.UpdateState();
        for (int guide = 0; guide < guides.GetStrandCount(); ++guide) {
            std::vector<Vector3f> points = guides.GetStrandPoints(guide, IHair::Object);
            const float angle = 0.1f * points[0].x() / scale;
            const Vector3f fall = Vector3f(std::cos(angle), 0, std::sin(angle)) * (0.6f * scale);
            for (std::size_t point = 0; point < points.size(); ++point) {
                const float t = static_cast<float>(point) / static_cast<float>(points.size() - 1);
                points[point] += fall * (4 * std::pow(std::max(t - 0.5f, 0.0f), 2.0f));
            }
            guides.SetStrandPoints(guide, 0, static_cast<int>(points.size()), points.data(), IHair::Object);
        }
        generator.guideArea = NClosestGuides;
        generator.checkGuideSimilarity_ = false;
        generator.interpolationType = Generator::Interpolation::Segment;
        generator.maximumGuideTipDistance_ *= scale;
        generator.guideProximityDistance *= scale;
    }

    /// Grows 500 strands at the same places of the plane whatever its size and turn.
    void GrowFixedRoots() {
        std::minstd_rand random(5);
        std::uniform_real_distribution<float> share(0, 1);
        Generator::Roots roots;
        for (int root = 0; root < 500; ++root) {
            const int face = static_cast<int>(random() % static_cast<unsigned>(mesh.GetTriangleCount()));
            float u = share(random), v = share(random);
            if (u + v > 1) u = 1 - u, v = 1 - v;
            roots.push_back({static_cast<StrandId>(root), {face, Vector3f(1 - u - v, u, v)}, 1});
        }
        generator.GenRoots(roots);
        generator.UpdateState();
    }

    static TestMesh Ground(const Vector3f& up, float scale, float tilt) {
        TestMesh plane = TestMesh::Plane(10 * scale, 10 * scale, 10, 10);
        const Vector3f side = Cross(up, Vector3f(1, 0, 0));
        plane.Transform(Xform3f::FromColumns(Vector3f(1, 0, 0), side, up, Vector3f()));
        if (tilt != 0) {
            const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(3, 1, 4).normalized(), tilt);
            plane.Transform(Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2), Vector3f()));
        }
        return plane;
    }
};

// Guides whose segments run along Y, or lean off it by a few parts in a hundred thousand, bend the strands among them
// the way they bend themselves: alike at any size, whichever way rounding leans them, and between two guides that bend
// nearly alike. A strand on a guide takes its shape.
TEST(HairFromGuides, SegmentStrandsAlongTheUpAxisBendAsTheirGuidesAtAnySize) {
    for (const Vector3f up : {Vector3f(0, 1, 0), Vector3f(0, -1, 0)}) {
        const auto grow = [&](float scale, float tilt) {
            GroundFur fur(up, scale, tilt);
            fur.GrowFixedRoots();
            return GetStrandsById(fur.hair);
        };
        const StrandsById whole = grow(1, 0);
        ASSERT_EQ(whole.size(), 500u);
        for (const float tilt : {1e-7f, -3e-7f, 9e-6f, 1e-5f, 1.1e-5f, -2e-5f, 4e-5f}) {
            const StrandsById tilted = grow(1, tilt);
            float worst = 0;
            for (const auto& [id, points] : tilted)
                if (whole.contains(id)) worst = std::max(worst, GetLargestDistance(points, whole.at(id)));
            EXPECT_EQ(CountStrandsOffScaled(tilted, whole, 1, 1e-4f * 10), 0)
                << "up " << up.y() << ", tilt " << tilt << ": worst " << worst << " of " << tilted.size();
        }
        for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
            for (const float tilt : {1e-7f, 9e-6f, 1e-5f, 1.1e-5f, 3e-5f}) {
                const StrandsById tilted = grow(1, tilt), scaled = grow(scale, tilt);
                float worst = 0;
                for (const auto& [id, points] : scaled)
                    if (tilted.contains(id)) worst = std::max(worst, GetLargestDistance(points, tilted.at(id), scale));
                EXPECT_EQ(CountStrandsOffScaled(scaled, tilted, scale, 1e-4f * 10), 0)
                    << "up " << up.y() << ", scale " << scale << ", tilt " << tilt << ": worst " << worst;
            }

        // A strand halfway between a guide and the next, at the root of the first, lies between their shapes.
        for (const float tilt : {0.0f, 1e-7f, 9e-6f, 1e-5f, 1.1e-5f, 3e-5f}) {
            GroundFur fur(up, 1, tilt);
            const StrandInterpolator interpolator(fur.guides, Generator::Interpolation::Segment, false);
            const int count = fur.guides.GetStrandCount();
            int off = 0, twisted = 0;
            float worst = 0;
            for (int guide = 0; guide < count; ++guide) {
                const Xform3f frame = interpolator.GetFrame(guide);
                const auto shape = [&](int other) {
                    std::vector<Vector3f> points = fur.guides.GetStrandPoints(other, IHair::Strand);
                    const Xform3f toStrand = Inverse(frame) * interpolator.GetFrame(other);
                    for (Vector3f& point : points) point = toStrand * point;
                    for (Vector3f& point : points) point -= toStrand * Vector3f();
                    return points;
                };
                std::vector<Vector3f> points(5);
                const std::vector<GuideDependency2> alone = {{static_cast<std::uint32_t>(guide), 1}};
                interpolator.GenerateStrand(alone, frame, points);
                const float distance = GetLargestDistance(points, shape(guide));
                off += distance > 1e-4f * 10;
                worst = std::max(worst, distance);

                const int next = (guide + 1) % count;
                const std::vector<GuideDependency2> both = {{static_cast<std::uint32_t>(guide), 0.5f},
                                                            {static_cast<std::uint32_t>(next), 0.5f}};
                interpolator.GenerateStrand(both, frame, points);
                const std::vector<Vector3f> first = shape(guide), second = shape(next);
                const Vector3f between = (first.back() + second.back()) * 0.5f;
                twisted += Distance(points.back(), between) > 0.25f * Distance(first.back(), second.back()) + 1e-4f;
            }
            EXPECT_EQ(off, 0) << "up " << up.y() << ", tilt " << tilt << ": worst " << worst;
            EXPECT_EQ(twisted, 0) << "up " << up.y() << ", tilt " << tilt;
        }
    }
}

// A guide whose segment runs against the strand's, or all but against it, still goes on straight in the strand's frame:
// a strand blended from a guide up and a heavier one down runs down by the full steps of both, whether the guides are
// exactly opposed or lean off that by a little.
TEST(HairFromGuides, SegmentGuidesRunningAgainstTheStrandGoOnAlongIt) {
    for (const float lean : {0.0f, 1e-7f, 1e-4f, 1e-3f, 2e-3f, 4e-3f, 1e-2f}) {
        StrandPoints shapes(2);
        for (int point = 0; point < 5; ++point) {
            const auto along = static_cast<float>(point);
            shapes[0].emplace_back(lean * along, 0, along);
            shapes[1].emplace_back(0, 0, -along);
        }
        TestHair guides = TestHair::FromStrands(shapes);
        const std::vector<Xform3f> frames(2, Xform3f::Identity());
        guides.WithTransforms(frames);
        const StrandInterpolator interpolator(guides, Generator::Interpolation::Segment, false);
        std::vector<Vector3f> points(5);
        interpolator.GenerateStrand(std::vector<GuideDependency2>{{0, 0.4f}, {1, 0.6f}}, Xform3f::Identity(), points);
        // The first step is the blend of both, 0.2 down; each one after goes on along it by 0.4 + 0.6.
        const Vector3f first = points[1] - points[0];
        for (int point = 2; point < 5; ++point)
            EXPECT_THAT(points[point] - points[point - 1], IsNear(first.normalized(), 1e-3f))
                << "lean " << lean << ", point " << point;
        EXPECT_NEAR(points[4].z(), -3.2f, 1e-3f) << "lean " << lean;
    }
}

// A guide that runs nearly against its strand hands its steps over evenly, between 2.6 and 0.8 degrees short of a half
// turn, from the least rotation onto the strand's segment to the half turn that it takes running right against it. The
// two turn a step apart by a twist about the strand, up to a half turn by the way the guide leans. At either end of the
// hand-over, a guide tilted a float step farther, or the same guides at another size, bend the strand alike; across it
// a guide tilted a little farther moves the strand a little, whichever way the guide leans, but for the point where the
// two turns are a half turn apart; and the step keeps its length throughout.
TEST(HairFromGuides, SegmentGuidesNearlyAgainstTheStrandHandOverEvenlyAtAnySize) {
    // A guide up, tilted by `tilt` radians towards `lean` round Z, that bends across X after its first segment, and a
    // heavier one straight down: the strand runs down, its first segment all but against the first guide's.
    const auto tilted = [](float tilt, float lean) {
        return Vector3f(std::sin(tilt) * std::cos(lean), std::sin(tilt) * std::sin(lean), std::cos(tilt));
    };
    const auto grow = [&](float tilt, float lean, float scale) {
        StrandPoints shapes(2, std::vector<Vector3f>(5));
        for (int point = 1; point < 5; ++point) {
            const Vector3f up = tilted(tilt, lean);
            shapes[0][point] = shapes[0][point - 1] + (point == 1 ? up : 0.3f * up + Vector3f(0.9f, 0, 0));
            shapes[1][point] = Vector3f(0, 0, -static_cast<float>(point));
        }
        for (std::vector<Vector3f>& shape : shapes)
            for (Vector3f& point : shape) point *= scale;
        TestHair guides = TestHair::FromStrands(shapes);
        guides.WithTransforms(std::vector<Xform3f>(2, Xform3f::Identity()));
        const StrandInterpolator interpolator(guides, Generator::Interpolation::Segment, false);
        std::vector<Vector3f> points(5);
        interpolator.GenerateStrand(std::vector<GuideDependency2>{{0, 0.4f}, {1, 0.6f}}, Xform3f::Identity(), points);
        return points;
    };
    for (const float degrees : {0.0f, 20.0f, 45.0f, 90.0f, 135.0f}) {
        const float lean = degrees * Geometry::Pi / 180;
        // The first guide's first direction and the strand's, summed.
        const auto sumSquared = [&](float tilt) {
            const std::vector<Vector3f> points = grow(tilt, lean, 1);
            return (tilted(tilt, lean) + GetDirectionOrXAxis(points[1] - points[0])).lengthSquared();
        };
        for (const float edge : {ReversedSumSquared, GuideTurnedSumSquared}) {
            // The tilts just short of the end of the hand-over and just past it, by halving.
            float shorter = 0, longer = 0.1f;
            while (std::nextafter(shorter, longer) < longer) {
                const float middle = std::midpoint(shorter, longer);
                (sumSquared(middle) > edge ? longer : shorter) = middle;
            }
            float tilt = shorter;
            for (int step = 0; step < 8; ++step) tilt = std::nextafter(tilt, 0.0f);
            const std::vector<Vector3f> first = grow(tilt, lean, 1);
            float nudged = 0, scaled = 0;
            for (int step = 0; step < 16; ++step, tilt = std::nextafter(tilt, 1.0f)) {
                const std::vector<Vector3f> whole = grow(tilt, lean, 1);
                nudged = std::max(nudged, GetLargestDistance(whole, first));
                for (const float scale : {0.37f, 7.3f})
                    scaled = std::max(scaled, GetLargestDistance(grow(tilt, lean, scale), whole, scale));
            }
            const float size = Distance(first.front(), first.back());
            EXPECT_LT(nudged, 1e-4f * size) << "lean " << degrees << ", edge " << edge;
            EXPECT_LT(scaled, 1e-4f * size) << "lean " << degrees << ", edge " << edge;
        }
        // Neighbouring tilts give neighbouring strands, but where a guide that leans along the up direction, Y, passes
        // halfway through the hand-over: there the two turns are a half turn apart, and the strand turns over from the
        // one to the other within a step of the sweep.
        const bool alongUp = std::abs(std::sin(lean)) > std::cos(3 * Geometry::Pi / 180);
        float halfway = 0, past = 0.1f;
        while (std::nextafter(halfway, past) < past) {
            const float middle = std::midpoint(halfway, past);
            (sumSquared(middle) > std::midpoint(ReversedSumSquared, GuideTurnedSumSquared) ? past : halfway) = middle;
        }
        float worst = 0;
        for (float tilt = 0.001f; tilt < 0.02f; tilt += 5e-5f)
            if (!alongUp || std::abs(tilt + 2.5e-5f - halfway) > 5e-5f)
                worst = std::max(worst, GetLargestDistance(grow(tilt + 5e-5f, lean, 1), grow(tilt, lean, 1)));
        EXPECT_LT(worst, 0.05f) << "lean " << degrees;

        // Both turns keep the first guide's step whole, and so does the hand-over between them: the strand's second
        // step is that step turned onto the strand, 0.4 of it, and the second guide's, 0.6 along the strand.
        float shortest = 1, longest = 1;
        for (float tilt = 0; tilt < 0.06f; tilt += 2.5e-4f) {
            const std::vector<Vector3f> points = grow(tilt, lean, 1);
            const Vector3f up = tilted(tilt, lean), step = 0.3f * up + Vector3f(0.9f, 0, 0);
            const float along = Dot(step, up), across = std::sqrt(step.lengthSquared() - along * along);
            const float length = Distance(points[2], points[1]) / std::hypot(0.4f * along + 0.6f, 0.4f * across);
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
        }
        EXPECT_GT(shortest, 1 - 1e-5f) << "lean " << degrees;
        EXPECT_LT(longest, 1 + 1e-5f) << "lean " << degrees;
    }
}

// A guide that runs near Y, and nearly or right against its strand, turns its step back about Z within the cone in
// which frames are set up against Z, and about Y outside it; the two go over evenly. At the cone's edge a segment that
// leans a float step farther, or the same guides at another size and place, bend the strand alike; across the
// hand-over neighbouring leans give neighbouring strands, but for the point where the two are a half turn apart; and
// the step keeps its length throughout.
TEST(HairFromGuides, SegmentGuidesAlongYAgainstTheStrandHandOverEvenlyAtAnySize) {
    // A guide up Y, tilted by `tilt` radians towards `lean` round Y, that bends across its lean after its first
    // segment, and a heavier one down, tilted by `against` towards Z: the strand runs down, a little off the first
    // guide's opposite by `against`.
    const auto shape = [](float tilt, float lean, float against, float scale) {
        const Vector3f across(std::cos(lean), 0, std::sin(lean));
        const Vector3f up = std::sin(tilt) * across + Vector3f(0, std::cos(tilt), 0);
        const Vector3f bend = Cross(across, Vector3f(0, 1, 0));
        const Vector3f down(0, -std::cos(against), std::sin(against));
        StrandPoints shapes(2, std::vector<Vector3f>(5, Vector3f(0.3f, 0.2f, 0.1f)));
        for (int point = 1; point < 5; ++point) {
            shapes[0][point] = shapes[0][point - 1] + (point == 1 ? up : 0.3f * up + 0.9f * bend);
            shapes[1][point] = shapes[1][point - 1] + down;
        }
        for (std::vector<Vector3f>& shape : shapes)
            for (Vector3f& point : shape) point *= scale;
        return shapes;
    };
    const auto grow = [&](float tilt, float lean, float against, float scale) {
        TestHair guides = TestHair::FromStrands(shape(tilt, lean, against, scale));
        guides.WithTransforms(std::vector<Xform3f>(2, Xform3f::Identity()));
        const StrandInterpolator interpolator(guides, Generator::Interpolation::Segment, false);
        std::vector<Vector3f> points(5);
        interpolator.GenerateStrand(std::vector<GuideDependency2>{{0, 0.4f}, {1, 0.6f}}, Xform3f::Identity(), points);
        return points;
    };
    // Right against the strand, and 1.7 degrees short of it, in the middle of the hand-over onto the least rotation.
    for (const float against : {0.0f, 0.01f})
        for (const float degrees : {0.0f, 60.0f}) {
            const float lean = degrees * Geometry::Pi / 180;
            // The tilt at the cone's edge, by halving.
            float inside = 0, outside = 0.01f;
            while (std::nextafter(inside, outside) < outside) {
                const float middle = std::midpoint(inside, outside);
                const std::vector<Vector3f> guide = shape(middle, lean, against, 1)[0];
                (Geometry::LiesAlongAxis(GetDirectionOrXAxis(guide[1] - guide[0]), 1) ? inside : outside) = middle;
            }
            float tilt = inside;
            for (int step = 0; step < 16; ++step) tilt = std::nextafter(tilt, 0.0f);
            const std::vector<Vector3f> first = grow(tilt, lean, against, 1);
            float nudged = 0, scaled = 0;
            for (int step = 0; step < 32; ++step, tilt = std::nextafter(tilt, 1.0f)) {
                const std::vector<Vector3f> whole = grow(tilt, lean, against, 1);
                nudged = std::max(nudged, GetLargestDistance(whole, first));
                for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
                    scaled = std::max(scaled, GetLargestDistance(grow(tilt, lean, against, scale), whole, scale));
            }
            const float size = Distance(first.front(), first.back());
            EXPECT_LT(nudged, 1e-4f * size) << "against " << against << ", lean " << degrees;
            EXPECT_LT(scaled, 1e-4f * size) << "against " << against << ", lean " << degrees;

            // Neighbouring leans give neighbouring strands, but where a guide that leans along X passes halfway
            // through the hand-over, its part across Y squared 1.1e-5 of it: the half turns about Z and about Y are
            // a half turn apart there, and the strand turns over from the one to the other within a step.
            const bool alongX = std::abs(std::cos(lean)) > std::cos(3 * Geometry::Pi / 180);
            const float halfway = std::asin(std::sqrt(1.1e-5f));
            float worst = 0;
            for (float tilt = 0; tilt < 0.01f; tilt += 1e-5f)
                if (!alongX || std::abs(tilt + 5e-6f - halfway) > 1e-5f)
                    worst = std::max(
                        worst, GetLargestDistance(grow(tilt + 1e-5f, lean, against, 1), grow(tilt, lean, against, 1)));
            EXPECT_LT(worst, 0.05f) << "against " << against << ", lean " << degrees;

            // Whichever way it turns back, the first guide's step keeps its length: 0.3 along its first segment and
            // 0.9 across, 0.4 of it, and 0.6 of the second guide's along the strand.
            float shortest = 1, longest = 1;
            for (float tilt = 0; tilt < 0.01f; tilt += 1e-4f) {
                const std::vector<Vector3f> points = grow(tilt, lean, against, 1);
                const float length = Distance(points[2], points[1]) / std::hypot(0.4f * 0.3f + 0.6f, 0.4f * 0.9f);
                shortest = std::min(shortest, length);
                longest = std::max(longest, length);
            }
            EXPECT_GT(shortest, 1 - 1e-5f) << "against " << against << ", lean " << degrees;
            EXPECT_LT(longest, 1 + 1e-5f) << "against " << against << ", lean " << degrees;
        }
}

/// The strand that Segment interpolation grows from guides of these shapes by these weights, in the space of the
/// guides, which `place` puts in the object, as it does the strand.
std::vector<Vector3f> GrowBySegments(const StrandPoints& shapes, const std::vector<GuideDependency2>& weights,
                                     const Xform3f& place = Xform3f::Identity()) {
    TestHair guides = TestHair::FromStrands(shapes);
    guides.WithTransforms(std::vector<Xform3f>(shapes.size(), place));
    const StrandInterpolator interpolator(guides, Generator::Interpolation::Segment, false);
    std::vector<Vector3f> points(shapes[0].size());
    interpolator.GenerateStrand(weights, place, points);
    return points;
}

/// Three guides that bend ever more, each its own way.
StrandPoints GetBendingGuides(float scale) {
    StrandPoints guides(3, std::vector<Vector3f>(6));
    for (int guide = 0; guide < 3; ++guide) {
        const auto turn = static_cast<float>(guide) * 2.1f + 0.3f;
        const Vector3f bend(std::cos(turn), std::sin(turn), 0.2f * static_cast<float>(guide));
        guides[guide][0] = Vector3f(0.3f + static_cast<float>(guide), 0.2f, 0.1f * static_cast<float>(guide));
        for (int point = 1; point < 6; ++point)
            guides[guide][point] =
                guides[guide][point - 1] + 0.5f * (Vector3f(0, 0, 1) + (0.3f * static_cast<float>(point)) * bend);
        for (Vector3f& point : guides[guide]) point *= scale;
    }
    return guides;
}

/// The guides with `copies` more of point `repeated` after it, each `nudge` of the guide's size on from the one before.
StrandPoints RepeatPoint(StrandPoints guides, int repeated, int copies, float nudge) {
    for (std::vector<Vector3f>& guide : guides) {
        const Vector3f aside = Vector3f(0.36f, -0.48f, 0.8f) * (nudge * Distance(guide.front(), guide.back()));
        for (int copy = 1; copy <= copies; ++copy)
            guide.insert(guide.begin() + repeated + copy, guide[repeated + copy - 1] + aside);
    }
    return guides;
}

// Guides that repeat a point, at the root, along the way, twice in a row or at the tip, or all but repeat it by a
// ten-millionth of their size, grow the strand that they grow without it, with the point repeated: past a repeat each
// guide's step turns as the one before it did, never with an axis. Alike at any size. A guide that is all one point
// only shortens the strand by its weight.
TEST(HairFromGuides, SegmentGuidesThatRepeatAPointGrowTheStrandTheyGrowWithout) {
    const struct {
        int repeated, copies;
        float nudge;
    } cases[] = {{0, 1, 0},     {0, 2, 0}, {0, 1, 1e-7f}, {1, 1, 0}, {2, 1, 0},
                 {2, 1, 1e-7f}, {3, 2, 0}, {3, 2, 1e-7f}, {5, 1, 0}, {5, 1, 1e-7f}};
    const std::vector<std::vector<GuideDependency2>> blends = {{{0, 1}}, {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}}};
    for (const auto& weights : blends)
        for (const auto& [repeated, copies, nudge] : cases) {
            const std::vector<Vector3f> whole =
                GrowBySegments(RepeatPoint(GetBendingGuides(1), repeated, copies, nudge), weights);
            for (const float scale : {0.01f, 1.0f, 100.0f}) {
                std::vector<Vector3f> points =
                    GrowBySegments(RepeatPoint(GetBendingGuides(scale), repeated, copies, nudge), weights);
                const std::vector<Vector3f> without = GrowBySegments(GetBendingGuides(scale), weights);
                const float size = Distance(without.front(), without.back());
                const std::string what = fmt::format("guides {}, point {} × {}, nudge {}, scale {}", weights.size(),
                                                     repeated, copies, nudge, scale);
                EXPECT_LT(GetLargestDistance(points, whole, scale), 1e-5f * size / scale) << what;
                points.erase(points.begin() + repeated + 1, points.begin() + repeated + 1 + copies);
                EXPECT_LT(GetLargestDistance(points, without), 1e-5f * size) << what;
            }
        }

    // Among guides that run straight the same way, one that repeats a point leaves the strand straight, their blend.
    const Vector3f along = Vector3f(0.3f, -0.5f, 0.8f).normalized() * 0.6f;
    for (const auto& [repeated, copies, nudge] : cases)
        for (const int repeating : {0, 2}) {
            StrandPoints straight(3);
            for (int guide = 0; guide < 3; ++guide)
                for (int point = 0; point < 6 + copies; ++point)
                    straight[guide].push_back(Vector3f(static_cast<float>(guide), 0.5f, 0) +
                                              static_cast<float>(point) * along);
            straight[repeating] =
                RepeatPoint({std::vector(straight[repeating].begin(), straight[repeating].end() - copies)}, repeated,
                            copies, nudge)[0];
            const std::vector<GuideDependency2> weights = {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}};
            const std::vector<Vector3f> points = GrowBySegments(straight, weights);
            float off = 0;
            for (std::size_t point = 0; point < points.size(); ++point) {
                Vector3f blend;
                for (const auto& [guide, weight] : weights)
                    blend += (straight[guide][point] - straight[guide][0]) * weight;
                off = std::max(off, Distance(points[point], blend));
            }
            EXPECT_LT(off, 1e-5f * 0.6f * 5)
                << "guide " << repeating << ", point " << repeated << " × " << copies << ", nudge " << nudge;
        }

    // A guide all at its root, alone or beside one that bends.
    StrandPoints guides = GetBendingGuides(1);
    std::ranges::fill(guides[0], guides[0][0]);
    for (const Vector3f& point : GrowBySegments(guides, {{0, 1}})) EXPECT_THAT(point, IsNear(Vector3f(), 0));
    const std::vector<Vector3f> points = GrowBySegments(guides, {{0, 0.25f}, {1, 0.75f}});
    for (std::size_t point = 0; point < points.size(); ++point)
        EXPECT_THAT(points[point], IsNear((guides[1][point] - guides[1][0]) * 0.75f, 1e-5f)) << point;
}

// Far from the origin, a point that a guide repeats all but exactly may lie a float step or two from the one before
// once the guide's matrix places it there, and those steps point any way: they have no direction either, and the strand
// grows as it grows from the guides placed alike without the repeat, at the root as along the way. Past a repeated
// root the strand's first step is the guides' steps added to their repeated roots, not their second points blended,
// and its rounding far from the origin tilts the rest of the strand a little more.
TEST(HairFromGuides, SegmentGuidesThatRepeatAPointFarFromTheOriginGrowTheStrandTheyGrowWithout) {
    const std::vector<GuideDependency2> weights = {{0, 0.5f}, {1, 0.3f}, {2, 0.2f}};
    std::minstd_rand random(11);
    std::uniform_real_distribution<float> share(-1, 1);
    const auto anyDirection = [&] { return Vector3f(share(random), share(random), share(random)).normalized(); };
    for (const float distance : {40.0f, 1000.0f})
        for (const float scale : {1.0f, 100.0f})
            for (const float nudge : {1e-7f, 5e-7f})
                for (int turn = 0; turn < 20; ++turn) {
                    const Geometry::Matrix3f rotation =
                        Geometry::GetRotationAroundAxis(anyDirection(), 3 * share(random));
                    const Xform3f place = Xform3f::FromColumns(rotation.column(0) * scale, rotation.column(1) * scale,
                                                               rotation.column(2) * scale, anyDirection() * distance);
                    const std::vector<Vector3f> without = GrowBySegments(GetBendingGuides(1), weights, place);
                    const float size = Distance(without.front(), without.back());
                    for (const int repeated : {0, 1, 2, 3, 4}) {
                        std::vector<Vector3f> points =
                            GrowBySegments(RepeatPoint(GetBendingGuides(1), repeated, 1, nudge), weights, place);
                        points.erase(points.begin() + repeated + 1);
                        const float tolerance = repeated == 0 ? 1e-3f : 1e-4f;
                        EXPECT_LT(GetLargestDistance(points, without), tolerance * size) << fmt::format(
                            "at {}, scale {}, nudge {}, turn {}, point {}", distance, scale, nudge, turn, repeated);
                    }
                }
}

// A strand between a guide that repeats a point and one that steps a little aside there runs as straight as they do:
// the guide that repeats goes on as it went, neither turned towards the other's step aside nor from an axis, and the
// one that steps aside turns back as the strand does. The strand is their blend, as if they were not segmented.
TEST(HairFromGuides, SegmentStrandBetweenAGuideThatRepeatsAPointAndOneThatStepsAsideThereRunsStraight) {
    for (const Vector3f aside : {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.6f, -0.8f, 0)})
        for (const float length : {3e-3f, 3e-5f, 1e-6f, 0.0f})
            for (const float weight : {0.5f, 0.2f, 0.8f})
                for (const float scale : {0.01f, 1.0f, 100.0f}) {
                    // Both run up Z by 6; at point 4 the first repeats point 3 and the second steps aside.
                    StrandPoints shapes(2);
                    for (int point = 0; point < 8; ++point) {
                        const auto up = static_cast<float>(point - (point >= 4));
                        shapes[0].push_back(Vector3f(0, 0, up) * scale);
                        shapes[1].push_back((Vector3f(1, 0.5f, up) + (point >= 4 ? length : 0) * aside) * scale);
                    }
                    const std::vector<Vector3f> points = GrowBySegments(shapes, {{0, weight}, {1, 1 - weight}});
                    float off = 0;
                    for (std::size_t point = 0; point < points.size(); ++point) {
                        const Vector3f blend = (shapes[0][point] * weight + shapes[1][point] * (1 - weight)) -
                                               (shapes[0][0] * weight + shapes[1][0] * (1 - weight));
                        off = std::max(off, Distance(points[point], blend));
                    }
                    EXPECT_LT(off, 1e-5f * 6 * scale)
                        << "aside " << aside << " by " << length << ", weight " << weight << ", scale " << scale;
                }
}

// A strand whose normal runs nearly against its guide's, as under a thin part that takes a guide from the far side,
// turns the guide's frame by half a turn within 0.8 degrees of right against it, and hands that over evenly to the
// least rotation by 2.6 degrees short of it. Its root lies some sizes from the origin, and its normal is measured
// there, as a mesh's would be, so that rounding leans it a little otherwise at each size: the guide bends the strand
// alike at any size whichever way the strand leans, a strand tilted a float step farther at either end of the
// hand-over is bent alike, across it neighbouring tilts give neighbouring strands but near the point where the two
// turns are a half turn apart, and the strand keeps the guide's shape throughout.
TEST(HairFromGuides, PolarGuidesNearlyAgainstTheStrandTurnAlikeAtAnySize) {
    // A guide bending 3.2 across its normal on a frame turned about a slanting axis, or on one that faces up Y, as on
    // the top of a slab, where the up direction across the guide is Z.
    const Geometry::Matrix3f slanting = Geometry::GetRotationAroundAxis(Vector3f(3, 1, 4).normalized(), 0.7f);
    const Geometry::Matrix3f facingY =
        Geometry::Matrix3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
    // And one that faces a fifth of a degree off Y, where the up direction goes over from Z to Y.
    const Geometry::Matrix3f nearlyY = Geometry::GetRotationAroundAxis(Vector3f(0.8f, 0, 0.6f), 0.0033f) * facingY;
    for (const Geometry::Matrix3f& turn : {slanting, facingY, nearlyY}) {
        const std::vector<Vector3f> shape = {
            {0, 0, 0}, {0, 0, 1}, {0.8f, 0.3f, 1.6f}, {2, 0.9f, 1.9f}, {3.2f, 1.4f, 2}};
        // The strand's normal, tilted by `tilt` radians off the guide's opposite towards `lean` round the guide's
        // normal.
        const auto normal = [&](float tilt, float lean) {
            return turn * -Vector3f(std::sin(tilt) * std::cos(lean), std::sin(tilt) * std::sin(lean), std::cos(tilt));
        };
        const auto grow = [&](float tilt, float lean, float scale) {
            StrandPoints shapes = {shape};
            for (Vector3f& point : shapes[0]) point *= scale;
            TestHair guides = TestHair::FromStrands(shapes);
            const Vector3f guideRoot = Vector3f(6, -4, 5) * scale, root = Vector3f(6.5f, -4.2f, 5.3f) * scale;
            guides.WithTransforms({Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2), guideRoot)});
            const Vector3f ahead = root + normal(tilt, lean) * scale;
            const Xform3f strandToObject =
                Xform3f::LookAt(root, GetDirectionOrXAxis(ahead - root), Vector3f(0.6f, 0, 0.8f));
            const StrandInterpolator interpolator(guides, Generator::Interpolation::Polar, false);
            std::vector<Vector3f> points(5);
            interpolator.GenerateStrand(std::vector<GuideDependency2>{{0, 1}}, strandToObject, points);
            return points;
        };
        const float size = Distance(grow(0, 0, 1).front(), grow(0, 0, 1).back());
        for (const float degrees : {0.0f, 20.0f, 45.0f, 90.0f, 135.0f, 200.0f, 300.0f}) {
            const float lean = degrees * Geometry::Pi / 180;
            // Right against, within rounding of it, inside the half turn, and across the hand-over.
            for (const float tilt : {0.0f, 1e-7f, 1e-6f, 1e-4f, 1e-2f, 0.02f, 0.03f, 0.04f}) {
                const std::vector<Vector3f> whole = grow(tilt, lean, 1);
                float scaled = 0;
                for (const float scale : {0.01f, 0.37f, 7.3f, 100.0f})
                    scaled = std::max(scaled, GetLargestDistance(grow(tilt, lean, scale), whole, scale));
                EXPECT_LT(scaled, 1e-4f * size)
                    << "facing " << turn.column(2) << ", lean " << degrees << ", tilt " << tilt;
                EXPECT_TRUE(std::ranges::all_of(whole, [](const Vector3f& point) { return point.IsFinite(); }));
            }
            // The tilts just short of either end of the hand-over and just past it, by halving.
            const auto sumSquared = [&](float tilt) { return (normal(tilt, lean) + turn.column(2)).lengthSquared(); };
            const auto tiltAt = [&](float edge) {
                float shorter = 0, longer = 0.1f;
                while (std::nextafter(shorter, longer) < longer) {
                    const float middle = std::midpoint(shorter, longer);
                    (sumSquared(middle) > edge ? longer : shorter) = middle;
                }
                return shorter;
            };
            for (const float edge : {ReversedSumSquared, GuideTurnedSumSquared}) {
                float tilt = tiltAt(edge);
                for (int step = 0; step < 8; ++step) tilt = std::nextafter(tilt, 0.0f);
                const std::vector<Vector3f> first = grow(tilt, lean, 1);
                float nudged = 0;
                for (int step = 0; step < 16; ++step, tilt = std::nextafter(tilt, 1.0f))
                    nudged = std::max(nudged, GetLargestDistance(grow(tilt, lean, 1), first));
                EXPECT_LT(nudged, 1e-4f * size)
                    << "facing " << turn.column(2) << ", lean " << degrees << ", edge " << edge;
            }
            // Neighbouring tilts give neighbouring strands, but near the point halfway through the hand-over where a
            // strand that leans along the up direction, either way, meets two turns a half turn apart: a strand that
            // leans within 3 degrees of it turns over from the one to the other within 0.06 degrees of tilt of that
            // point. Wherever the strand lies, it is the guide's shape turned: no part of it shortens or lengthens.
            const Vector3f up = GetUpDirectionFor(turn.column(2));
            const Vector3f across = GetDirectionOrXAxis(up - Dot(up, turn.column(2)) * turn.column(2));
            const Vector3f leaning = -(std::cos(lean) * turn.column(0) + std::sin(lean) * turn.column(1));
            const bool alongUp = std::abs(Dot(leaning, across)) > std::cos(3 * Geometry::Pi / 180);
            const float halfway = tiltAt(std::midpoint(ReversedSumSquared, GuideTurnedSumSquared));
            float worst = 0, warped = 0;
            for (float tilt = 0; tilt < 0.06f; tilt += 5e-5f) {
                const std::vector<Vector3f> whole = grow(tilt, lean, 1);
                if (!alongUp || std::abs(tilt - halfway) > 1e-3f)
                    worst = std::max(worst, GetLargestDistance(grow(tilt + 5e-5f, lean, 1), whole));
                for (std::size_t first = 0; first < shape.size(); ++first)
                    for (std::size_t second = first + 1; second < shape.size(); ++second)
                        warped = std::max(warped, std::abs(Distance(whole[first], whole[second]) -
                                                           Distance(shape[first], shape[second])));
            }
            EXPECT_LT(worst, 0.05f * size) << "facing " << turn.column(2) << ", lean " << degrees;
            EXPECT_LT(warped, 1e-5f * size) << "facing " << turn.column(2) << ", lean " << degrees;
        }
    }
}

// A strand's root frame is set up against X, unless its face says otherwise. Where the surface faces along X, or leans
// off it by a few parts in a hundred thousand, the frame keeps the turn that it has facing straight along X, and so
// does the curl that is laid out in it.
TEST(HairFromGuides, CurlsOnSurfacesFacingAlongXKeepTheirTurnWhenTheSurfaceLeans) {
    for (const Vector3f facing : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)}) {
        const auto grow = [&](float tilt) {
            GroundFur fur({0, 1, 0}, 1, tilt);
            TestMesh plane = TestMesh::Plane(10, 10, 10, 10);
            plane.Transform(Xform3f::FromColumns(Vector3f(0, facing.x(), 0), Vector3f(0, 0, 1), facing, Vector3f()));
            const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(3, 1, 4).normalized(), tilt);
            plane.Transform(Xform3f::FromColumns(turn.column(0), turn.column(1), turn.column(2), Vector3f()));
            fur.mesh = plane;
            fur.guides = TestHair::Guides();
            GuidesFromMeshGenerator planter(&fur.guides);
            PlantOnVertices(planter, fur, 1);
            planter.UpdateState();
            fur.generator.SetTarget(fur.guides, fur.hair, fur.roots);
            fur.generator.SetDistributionMesh(&fur.mesh);
            fur.generator.interpolationType = Generator::Interpolation::Affine;
            fur.GrowFixedRoots();
            TestHair hair = fur.hair;
            Curler().Compute(hair);
            std::vector<Xform3f> frames;
            for (int face = 0; face < fur.mesh.GetTriangleCount(); face += 7)
                frames.push_back(hair.GetStrandTransform(fur.mesh, face, Vector3f(0.2f, 0.3f, 0.5f)));
            return std::pair(GetStrandsById(hair), frames);
        };
        const auto [whole, upright] = grow(0);
        ASSERT_EQ(whole.size(), 500u);
        for (const float tilt : {1e-7f, -3e-7f, 9e-6f, 1e-5f, 1.1e-5f, -2e-5f, 4e-5f, 1e-4f}) {
            const auto [tilted, leaning] = grow(tilt);
            float worst = 0;
            for (const auto& [id, points] : tilted)
                if (whole.contains(id)) worst = std::max(worst, GetLargestDistance(points, whole.at(id)));
            EXPECT_EQ(CountStrandsOffScaled(tilted, whole, 1, 1e-4f * 10), 0)
                << "facing " << facing.x() << ", tilt " << tilt << ": worst " << worst;
            for (std::size_t frame = 0; frame < upright.size(); ++frame)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_LT(Distance(leaning[frame].column(axis), upright[frame].column(axis)),
                              2 * std::abs(tilt) + 1e-5f)
                        << "facing " << facing.x() << ", tilt " << tilt << ", frame " << frame << ", axis " << axis;
        }
    }
}

TEST(HairFromGuides, ChannelsAndGroupsComeFromTheGuides) {
    Groom groom;
    const StrandChannel right = groom.MarkRightGuides();
    std::vector<int> groups;
    std::vector<float> perVertex;
    for (const float value : groom.guides.ReadStrandChannel(IHair::PerStrand, 0)) {
        groups.push_back(value ? 7 : 2);
        perVertex.insert(perVertex.end(), 5, value);
    }
    groom.guides.WithGroups(groups).AddChannel(IHair::PerVertex, L"blend", perVertex);
    groom.generator.SetParameterValue(Generator::GeneratePerVertexData, true);

    const Lists lists = groom.Grow();
    EXPECT_EQ(groom.hair.GetChannelIndex(IHair::PerVertex, L"blend"), 0);
    for (int strand = 0; strand < std::ssize(lists); ++strand) {
        float blend = 0;
        for (const auto& guide : lists[strand]) blend += groups[groom.Find(guide)] == 7 ? guide.weight : 0;
        EXPECT_NEAR(groom.hair.GetStrandChannelData(0, strand, 4), blend, 1e-5f);
        EXPECT_EQ(groom.hair.ReadStrandGroups()[strand], groups[groom.Find(lists[strand][0])]);
        EXPECT_EQ(groom.hair.GetStrandChannelData(0, strand), groom.hair.ReadStrandGroups()[strand] == 7);
    }

    groom.generator.guideWeightChannel_ = right;
    groom.generator.UpdateState();
    for (const float value : groom.hair.ReadStrandChannel(IHair::PerVertex, 0))
        EXPECT_NEAR(value, std::round(value), 1e-5f);
}

TEST(HairFromGuides, FlatMapGivesEachStrandACellThatItKeeps) {
    Groom groom;
    groom.generator.guideArea = NClosestGuides;
    groom.generator.SetParameterValue(Generator::TextureGenerationMethodParameter, 2);
    const auto getCells = [&] {
        groom.Grow();
        std::map<std::pair<float, float>, StrandId> cells;
        const Span<const Vector3f> uv = groom.hair.ReadTextureCoordinates(0);
        for (int strand = 0; strand < groom.hair.GetStrandCount(); ++strand) {
            cells[{uv[5 * strand].x(), uv[5 * strand].y()}] = groom.hair.ReadStrandIds()[strand];
            EXPECT_NEAR(uv[5 * strand + 4].y() - uv[5 * strand].y(), 1 / 22.0f, 1e-6f);
        }
        return cells;
    };
    const auto all = getCells();
    EXPECT_EQ(all.size(), 500u);
    groom.generator.plantFraction_ = 0.2f;
    EXPECT_TRUE(std::ranges::includes(all, getCells()));
}

// Past 10,000 candidates on a triangle, two roots shared an id: the one laid out a cell that no strand ran up, and
// the other, under the hash that it took, found no cell and ran up the first one, beside that cell's strand.
TEST(HairFromGuides, FlatMapGivesEachStrandACellOfItsOwnPastTenThousandCandidatesOnATriangle) {
    Groom groom(TestMesh::Plane(10, 10, 1, 1));
    groom.generator.guideArea = NClosestGuides;
    groom.generator.rootCount_ = 30000;
    groom.generator.SetParameterValue(Generator::TextureGenerationMethodParameter, 2);
    for (const float share : {1.0f, 0.5f}) {
        SCOPED_TRACE(share);
        groom.generator.plantFraction_ = share;
        groom.Grow();
        std::set<std::pair<float, float>> cells;
        const Span<const Vector3f> uv = groom.hair.ReadTextureCoordinates(0);
        for (int strand = 0; strand < groom.hair.GetStrandCount(); ++strand)
            cells.emplace(uv[5 * strand].x(), uv[5 * strand].y());
        EXPECT_EQ(cells.size(), groom.hair.GetStrandCount());
    }
}

TEST(HairFromGuides, MissingGuidesAndMeshesAreSurvived) {
    LogCapture log;
    Groom groom;
    const Lists lists = groom.Grow();
    const int lost = groom.Find(lists[0][0]);
    groom.guides.DeleteStrandsByIndices({&lost, 1});
    groom.generator.UpdateState();
    EXPECT_TRUE(log.Contains("Cannot generate strand 0 because it has a non-existing guide dependency"));
    EXPECT_EQ(groom.hair.GetStrandPoints(0, IHair::Strand), std::vector<Vector3f>(5));
    EXPECT_TRUE(groom.hair.CheckTopologyIntegrity());

    groom.generator.SetDistributionMesh(nullptr);
    EXPECT_EQ(groom.Grow().size(), lists.size());

    groom.guides.SetVertexCount(0);
    EXPECT_THAT(groom.Grow(), IsEmpty());
    groom.guides.SetStrandCount(1);
    groom.Grow();
    EXPECT_TRUE(log.Contains("Hair from Guides has 1 guide and needs at least 2 to blend between"));
    // What is missing upstream is the caller's to say.
    groom.generator.SetFewGuidesAdvice("list more curves");
    groom.Grow();
    EXPECT_TRUE(log.Contains("Hair from Guides has 1 guide and needs at least 2 to blend between: list more curves"));
}

// Copies of guides at their own roots leave every circle through the nearest guide with no size. Hair that can grow
// none says why; other areas, and guides apart, grow as before.
TEST(HairFromGuides, CirclesThatAllHaveNoSizeSayWhyNothingGrows) {
    struct Case {
        const char* name;
        Generator::GuideArea area;
        float spreadAtRoot;
        bool throughNearest;
        float radius;
        std::size_t strandCount;  // 1 for some
        const char* error;
    };
    for (const Case& c : {
             Case{"copies", Circle, 0, true, 5, 0,
                  "each of its 90 guides stands where another one stands, so that none"},
             {"copies, no radius", Circle, 0, false, 0, 0, "its Circle Radius is 0"},
             {"copies, a radius", Circle, 0, false, 3, 500, nullptr},
             {"copies, closest", NClosestGuides, 0, true, 5, 500, nullptr},
             {"copies, barycentric", Barycentric, 0, true, 5, 500, nullptr},
             {"copies apart", Circle, 0.5f, true, 5, 1, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Groom groom;
        Multiplier multiplier;
        multiplier.spread = {c.spreadAtRoot, 3};
        multiplier.groundGeneratedStrands = true;
        TestHair copies = TestHair::Guides();
        multiplier.Apply(&groom.guides, &copies, &groom.mesh);
        groom.guides = copies;
        groom.generator.guideArea = c.area;
        groom.generator.guideAreaCircleThroughNearest = c.throughNearest;
        groom.generator.guideAreaCircleRadius = c.radius;
        const std::size_t grown = groom.Grow().size();
        if (c.strandCount == 1) {
            EXPECT_THAT(grown, AllOf(Gt(0u), Lt(500u)));
        } else {
            EXPECT_EQ(grown, c.strandCount);
        }
        if (c.error) {
            EXPECT_TRUE(log.Contains(std::string("Hair from Guides grows no strands: ") + c.error, Log::Level::Error))
                << testing::PrintToString(log.Messages());
        } else {
            EXPECT_THAT(log.Errors(), IsEmpty());
        }
    }

    // Circles of no size beside others take no part, as before, and the hair grows from the rest.
    LogCapture log;
    Groom groom;
    std::vector<float> shares(groom.guides.GetStrandCount(), 1 / 3.0f);
    shares[0] = 1;
    Multiplier multiplier;
    multiplier.spread = {};
    multiplier.copiesChannel = {StrandChannelType::PerStrand, groom.guides.AddChannel(IHair::PerStrand, L"n", shares)};
    TestHair copies = TestHair::Guides();
    multiplier.Apply(&groom.guides, &copies, &groom.mesh);
    ASSERT_EQ(copies.GetStrandCount(), groom.guides.GetStrandCount() + 2);
    groom.guides = copies;
    EXPECT_THAT(groom.Grow().size(), AllOf(Gt(400u), Lt(500u)));
    EXPECT_THAT(log.Errors(), IsEmpty());
}

// A guide whose root lies on no face of the mesh, as one rooted past its faces, stands nowhere on it: no strand blends
// it in by its place, wherever the mesh lies, and guides of which none is rooted on the mesh say so.
TEST(HairFromGuides, GuidesRootedOnNoFaceOfTheMeshStandNowhere) {
    constexpr int Unrooted = 15;
    for (const Generator::GuideArea area : {Circle, NClosestGuides, Barycentric}) {
        SCOPED_TRACE(static_cast<int>(area));
        LogCapture log;
        Groom groom;
        // Rooted nowhere, or on a face that the mesh lacks.
        const Span<MeshSurfacePosition> roots = groom.guides.WriteSurfaceDependencies();
        for (int guide = 0; guide < Unrooted; ++guide)
            roots[guide] = {guide % 2 ? groom.mesh.GetTriangleCount() + guide : NoRootFace, {1, 0, 0}};
        groom.generator.guideArea = area;
        const Lists lists = groom.Grow();
        ASSERT_FALSE(lists.empty());
        int blended = 0;
        for (const std::vector<GuideDependency2>& list : lists)
            for (const GuideDependency2& entry : list) blended += groom.Find(entry) < Unrooted && entry.weight > 0;
        EXPECT_EQ(blended, 0);
        EXPECT_THAT(log.Errors(), IsEmpty());
    }

    LogCapture log;
    Groom groom;
    std::ranges::fill(groom.guides.WriteSurfaceDependencies(), MeshSurfacePosition{NoRootFace, {}});
    EXPECT_THAT(groom.Grow(), IsEmpty());
    EXPECT_TRUE(
        log.Contains("Hair from Guides grows no strands: none of its guides stands on the mesh", Log::Level::Error))
        << testing::PrintToString(log.Messages());
}

TEST(HairFromGuides, HairWithoutRootsOrTopologyIsTheSameHair) {
    Groom full, bare;
    bare.hair = TestHair();
    bare.hair.SetUseStrandToObjectTransforms(true);
    bare.hair.SetUsesGuideDependency(true);
    EXPECT_TRUE(full.Grow() == bare.Grow());
    EXPECT_TRUE(GetAllVertices(full.hair) == GetAllVertices(bare.hair));
    EXPECT_FALSE(bare.hair.HasSurfaceDependency());
}

TEST(RootsCache, FileKeepsRootsIdsAndLongGuideLists) {
    const TemporaryFolder folder;
    const std::wstring path = folder.WideFile("roots.abc");
    Groom saved, loaded;
    saved.generator.guideAreaCircleThroughNearest = false;
    const Lists lists = saved.Grow();
    ASSERT_GT(lists[0].size(), 5u);
    ASSERT_TRUE(Generator::SaveHairRootsToFile(saved.hair, path));

    ASSERT_TRUE(loaded.generator.GetHairDataFromCacheFile(path, loaded.guides, 1));
    loaded.generator.UpdateState();
    EXPECT_TRUE(loaded.GetLists() == lists);
    EXPECT_TRUE(loaded.GetRootsById() == saved.GetRootsById());

    const int first = 0;
    loaded.hair.DeleteStrandsByIndices({&first, 1});
    EXPECT_TRUE(loaded.GetLists() == Lists(lists.begin() + 1, lists.end()));

    loaded.generator.GetHairDataFromCacheFile(path, loaded.guides, 0.5f);
    EXPECT_NEAR(loaded.roots.GetStrandCount(), 250, 40);

    WriteFile(folder.File("roots.abc"), ReadFile(folder.File("roots.abc")).substr(0, 500));
    EXPECT_FALSE(loaded.generator.GetHairDataFromCacheFile(path, loaded.guides, 1));
    EXPECT_GT(loaded.roots.GetStrandCount(), 0);
    EXPECT_TRUE(Generator::ClearCacheFile(path));
    EXPECT_FALSE(Generator::ClearCacheFile(path));
}

TEST(RootsCache, ArraysAreCheckedAgainstEachOtherAndTheMesh) {
    LogCapture log;
    Groom groom;
    const auto load = [&](std::vector<int> faces, std::vector<int> offsets, int entryCount, int weightCount = -1) {
        groom.generator.GetHairDataFromCache(faces, {{1, 0, 0}, {0, 1, 0}}, offsets, std::vector(entryCount, 4),
                                             std::vector(weightCount < 0 ? entryCount : weightCount, 0.3f), {},
                                             groom.guides, -1);
        return groom.roots.GetStrandCount();
    };
    EXPECT_EQ(load({-1, 200}, {}, 6), 2);
    EXPECT_THAT(log.Warnings(), SizeIs(1));
    EXPECT_EQ(groom.roots.ReadSurfaceDependencies()[0].faceIndex, 0);
    EXPECT_EQ(groom.Find(groom.roots.ReadGuideLists()[1][2]), 4);

    for (const std::vector<int>& offsets : {std::vector{0}, {0, 7}, {-1, 2}, {3, 2}})
        EXPECT_EQ(load({0, 1}, offsets, 6), 0);
    EXPECT_EQ(load({0, 1}, {}, 5) + load({0, 1}, {}, 6, 5) + load({0, 1, 2}, {}, 9), 0);
    EXPECT_THAT(log.Errors(), SizeIs(7));
}

TEST(RootsCache, RootsWhoseIdsRepeatTakeTheIdsOfAllRootsWhateverShareOfThemGrows) {
    LogCapture log;
    Groom groom;
    const int total = 400;
    std::vector<Vector3f> coordinates;
    for (int root = 0; root < total; ++root) coordinates.emplace_back(0.001f * static_cast<float>(root), 0.1f, 0);
    // The id of each root grown, by its coordinates.
    const auto load = [&](const std::vector<int>& ids, int count) {
        groom.generator.GetHairDataFromCache(std::vector(total, 0), coordinates, {}, std::vector(3 * total, 4),
                                             std::vector(3 * total, 0.3f), ids, groom.guides, count);
        std::map<float, StrandId> byRoot;
        const std::vector<StrandId> grown = groom.roots.GetStrandIds();
        for (int strand = 0; strand < std::ssize(grown); ++strand)
            byRoot[groom.roots.ReadSurfaceDependencies()[strand].barycentricCoordinate.x()] = grown[strand];
        return byRoot;
    };
    std::vector<int> unique(total);
    std::iota(unique.begin(), unique.end(), 1000);
    EXPECT_EQ(load(unique, -1).at(0.001f * 5), 1005u);
    EXPECT_THAT(log.Warnings(), IsEmpty());

    // Each root keeps its id whether all roots grow or a share of them, as a viewport shows.
    std::vector<int> halves = unique;
    std::fill(halves.begin() + total / 2, halves.end(), 1000);
    for (const std::vector<int>& ids : {std::vector(total, 7), halves, std::vector(total, -1)}) {
        const std::map<float, StrandId> all = load(ids, -1), share = load(ids, total / 4);
        ASSERT_GT(share.size(), 0u);
        int strays = 0;
        for (const auto& [root, id] : share) strays += all.at(root) != id;
        EXPECT_EQ(strays, 0);
    }
    // Those are the ids that all the roots had before, in which saved edits know them: a root whose id is unique keeps
    // it, and one that repeats an earlier root's id takes its rehash.
    const std::map<float, StrandId> ofHalves = load(halves, -1), ofSevens = load(std::vector(total, 7), -1);
    EXPECT_EQ(ofHalves.at(0.001f * 5), 1005u);
    EXPECT_EQ(ofHalves.at(0.001f * (total / 2)), HashMix32(1000));
    EXPECT_EQ(ofSevens.at(0), 7u);
    EXPECT_EQ(ofSevens.at(0.001f), HashMix32(7));
    EXPECT_THAT(log.Warnings(), SizeIs(8));
    EXPECT_TRUE(log.Contains("Hair From Guides: the remembered roots repeat strand ids", Log::Level::Warning));
}

}  // namespace
}  // namespace Quorvel::Plumara
