/*
 * Exercises the Scatter operator on small hand-built hairs, from its parameter table down to the
 * runs of copies that ScatterData records. Most tests follow one path: build an input hair and one
 * or more references, set the shape and distribution parameters, call Apply, then read points,
 * roots, channels or ids from the output. GetDistribution is tested by itself first, since its
 * result, one reference index per input strand or -1, decides which strands Apply replaces and
 * which pass through. Several tests reuse one Scatter for many calls, so a parameter set early
 * stays in force until it is set again.
 */
#include <gmock/gmock.h>

#include <functional>
#include <unordered_map>

#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"
#include "Plumara/Private/Operators/Scatter/ScatterData.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::ElementsAre;

/// Gives every strand of a hair a root: a face index and weights each.
TestHair& WithRoots(TestHair& hair, const std::vector<MeshSurfacePosition>& roots) {
    // The hair is changed in place and handed back by reference, which lets MakeTuft return the
    // result of this call directly. Roots are written from strand 0 on, one for each entry of the
    // list, so callers pass as many roots as the hair has strands.
    hair.SetUseSurfaceDependency(true);
    hair.SetStrandCount(hair.GetStrandCount());
    hair.SetSurfaceDependencies(0, static_cast<int>(roots.size()), roots.data());
    return hair;
}

/// A root strand on a face, with one strand propagated from its middle and one from that strand's tip.
TestHair MakeTuft() {
    // The points are relative to each strand's own root, which is why all three begin at the
    // origin. The lengths 2, 1 and 1 matter to the scaling test, where an input of length 4 makes
    // the factor 4 / 2 = 2.
    TestHair tuft =
        TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}});
    return WithRoots(tuft, {{0, {1, 0, 0}}, MakeRootOnStrand(0, 0.5f), MakeRootOnStrand(1, 1)});
}

// For a strand that hangs from another strand, the faceIndex read here is the index of that parent
// strand, and NoRootFace means that it hangs from nothing. Tests that check parents therefore
// compare faceIndex with output strand numbers.
std::vector<MeshSurfacePosition> GetRoots(const IHair& hair) {
    return ToVector(hair.ReadSurfaceDependencies());
}

// Only the shape is set, so a test that uses this helper runs with the defaults for distribution,
// width and texture unless it sets them itself.
Scatter MakeScatter(Scatter::OutputShape shape) {
    Scatter scatter;
    scatter.SetParameterValue(Scatter::OutputShapeMethod, static_cast<int>(shape));
    return scatter;
}

TEST(ScatterDefinition, NamesItsParameters) {
    const Core::OperatorDefinition& definition = Scatter::GetOperatorDefinition();
    EXPECT_STREQ(definition.GetName(), "Scatter");
    EXPECT_EQ(definition.type, 38);
    ASSERT_EQ(definition.GetParameters().size(), 19u);
    EXPECT_STREQ(definition.GetParameter(Scatter::OutputShapeMethod).name, "outputShapeMethod");
    // The entries are listed in the order of the enumeration's values, so checking the last one
    // catches a shape that is added or removed at the end.
    EXPECT_EQ(definition.GetParameter(Scatter::OutputShapeMethod).valueEnumerationEntries.back(), L"EnvelopAverage");
    const Scatter scatter;
    EXPECT_EQ(scatter.Get<int>(Scatter::OutputShapeMethod), 1);
    // ScalesByLengthOrWidthAndNeverByZero makes its first call without setting the width method
    // and expects proportional scaling, so it rests on this default.
    EXPECT_EQ(scatter.Get<int>(Scatter::TargetWidthMethod), 2);
}

// Follows one input through the three ways of choosing a reference. GetDistribution gives an index
// below the reference count, here 0 to 2, or -1 for a strand that is not scattered. The same
// Scatter is used throughout, so each block first switches the method or pattern that the block
// before it left behind.
TEST(ScatterDistribution, RandomChannelAndMapChoices) {
    TestHair input = TestHair::Uniform(6, 2).WithGroups(std::vector<int>{1, 2, 1, 2, 1, 2});
    Scatter scatter;
    const std::vector<int> all = scatter.GetDistribution(input, 3, nullptr);
    // Drawing twice with the same input and parameters has to give the same choices. The atlas
    // test depends on this, as it calls GetDistribution after Apply to learn which reference each
    // strand took.
    EXPECT_EQ(scatter.GetDistribution(input, 3, nullptr), all);
    EXPECT_THAT(all, testing::Each(testing::AllOf(testing::Ge(0), testing::Lt(3))));

    // Strands outside the groups draw too, so that the others keep their choice.
    scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
    // Strands 0, 2 and 4 are in group 1 and keep exactly the choices that they drew without a
    // pattern. If the draw skipped the other strands, the later ones would shift to different
    // references whenever the pattern changed.
    EXPECT_THAT(scatter.GetDistribution(input, 3, nullptr), ElementsAre(all[0], -1, all[2], -1, all[4], -1));
    scatter.SetParameterValue(Scatter::StrandGroupPattern, L"");

    scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(Scatter::Distribution::Channel));
    EXPECT_THAT(scatter.GetDistribution(input, 3, nullptr), testing::Each(-1)) << "No channel, nothing scattered";
    input.AddChannel(IHair::PerStrand, L"choice", std::vector<float>{0, 0.34f, 0.99f, 1, -2, 7});
    scatter.SetDistributionChannel({StrandChannelType::PerStrand, 0});
    // A value is multiplied by the reference count, cut to a whole number and held within 0 to 2.
    // So 0.34 gives 1.02 and picks 1, 0.99 gives 2.97 and picks 2, 1 gives 3 and is held at 2,
    // while -2 and 7 land on the first and last reference.
    EXPECT_THAT(scatter.GetDistribution(input, 3, nullptr), ElementsAre(0, 1, 2, 2, 0, 2));

    scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(Scatter::Distribution::Map));
    EXPECT_THAT(scatter.GetDistribution(input, 3, nullptr), testing::Each(-1)) << "No map, nothing scattered";
    // The map returns the first coordinate unchanged, so the coordinates given to the strands
    // below are the very values that the choice is made from.
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); });
    input.AddTextureChannel(
        IHair::PerStrand,
        std::vector<Vector3f>{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0.2f, 0, 0}, {0.7f, 0, 0}, {0.9f, 0, 0}});
    scatter.SetDistributionMap(TextureMapParameter(&map, 0));
    // The rule is the same as for a channel: 0.5 gives 1.5 and picks 1, 0.2 gives 0.6 and picks 0,
    // 0.7 gives 2.1 and picks 2, and 1 gives 3, which is held at 2.
    EXPECT_THAT(scatter.GetDistribution(input, 3, nullptr), ElementsAre(0, 1, 2, 0, 2, 2));
    // With no references there is no index to hold a choice within, so the call throws instead of
    // returning -1 for the strands.
    EXPECT_THROW(scatter.GetDistribution(input, 0, nullptr), std::logic_error);
}

/// Two ids, the lower first, whose strands want the same id of `wanted`.
std::pair<StrandId, StrandId> FindMeetingIds(const std::function<StrandId(StrandId)>& wanted) {
    // Remembers which id first wanted each value. As emplace leaves an existing entry alone, the
    // stored id is the earlier and so the lower one: if ids 3 and 9 wanted the same value, the
    // pair would be {3, 9}. The loop has no upper bound and ends only because two ids eventually
    // meet, so `wanted` must not be one to one over the ids tried.
    std::unordered_map<StrandId, StrandId> seen;
    for (StrandId id = 1;; ++id)
        if (const auto [met, isFirst] = seen.emplace(wanted(id), id); !isFirst) return {met->second, id};
}

// A strand of a share whose wanted id meets that of a strand that the share lacks took that id, which in the whole hair
// is the other's, where every strand becomes the same whatever its id: now it takes the whole hair's, and the share
// hands on what the whole hair makes of the strands that it lacks. Where groups, a channel, a map that differs from
// strand to strand or draws among several references choose, the share names its strands as the store does.
TEST(ScatterShareIds, AShareNamesItsStrandsAsTheWholeWhereEveryStrandBecomesTheSame) {
    using Distribution = Scatter::Distribution;
    // The references differ in strand count, one against two, so the number of output strands
    // shows which of them was taken.
    const TestHair one = TestHair::Uniform(1, 2), two = TestHair::Uniform(2, 3);
    const auto alongU = [](const Vector3f& coordinate) { return coordinate.x(); };
    // The grey map gives 0.99 everywhere, which among two picks index 1, as 0.99 * 2 = 1.98. The
    // ramp gives the first texture coordinate and so can differ from strand to strand.
    const FunctionTextureMap grey(0.99f, true, true), ramp(alongU);
    // One row of the table: how to set up the scatter, and which id the first output strand of an
    // input strand is expected to want. An empty `wanted` is a case of its own: it sends the loop
    // below down the branch where the share must be named exactly as the store names it.
    struct Case {
        const char* name;
        Scatter::OutputShape shape;
        Distribution method;
        std::vector<const IHair*> references;
        /// The id that an input strand's first strand wants; none where the share cannot count.
        std::function<StrandId(StrandId)> wanted;
        // Does nothing by default, so a row that leaves it out runs without a channel or map. The
        // "no channel" row relies on that: its strands pass through because nothing was set.
        std::function<void(Scatter&)> set = [](Scatter&) {};
    };
    // Builds the id function of a scattered strand for a given key. The key is captured by value
    // because the inner function is kept in the table after this call has returned. The row about
    // the uniform map's group uses key 1, the other scattering rows key 0.
    const auto instance = [](StrandId key) { return [key](StrandId id) { return StrandIdHashFunction(id, key); }; };
    // The id that a strand wants when it passes through unscattered: the three-argument hash with
    // both keys zero, as opposed to the two-argument form used for instances.
    const auto passed = [](StrandId id) { return StrandIdHashFunction(id, 0, 0); };
    const auto byRamp = [&](Scatter& scatter) { scatter.SetDistributionMap(TextureMapParameter(&ramp, 0)); };
    for (const Case& c : {
             Case{
                 "one reference at random", Scatter::OutputShape::Reference, Distribution::Random, {&two}, instance(0)},
             Case{"the uniform map's choice",
                  Scatter::OutputShape::AdoptInputShape,
                  Distribution::Map,
                  {&one, &two},
                  instance(0),
                  [&](Scatter& s) { s.SetDistributionMap(TextureMapParameter(&grey, 0)); }},
             Case{"the uniform map's group",
                  Scatter::OutputShape::Input,
                  Distribution::Map,
                  {&two},
                  instance(1),
                  [&](Scatter& s) { s.SetDistributionMap(TextureMapParameter(&grey, 0)); }},
             Case{"no channel", Scatter::OutputShape::Reference, Distribution::Channel, {&one, &two}, passed},
             Case{"a channel of one reference",
                  Scatter::OutputShape::Input,
                  Distribution::Channel,
                  {&one},
                  instance(0),
                  [](Scatter& s) {
                      // With a single reference each value of the channel leads to index 0, so the
                      // choice is the same for the strands that the share lacks, and the share can
                      // count them.
                      s.SetDistributionChannel({StrandChannelType::PerStrand, 0});
                  }},
             Case{"no map",
                  Scatter::OutputShape::Reference,
                  Distribution::Map,
                  {&two},
                  passed,
                  [](Scatter& s) { s.SetDistributionMap(TextureMapParameter()); }},
             // A method of no kind, which the container holds as any other number, scatters no strand.
             Case{"a method of no kind", Scatter::OutputShape::Reference, static_cast<Distribution>(3), {&two}, passed},
             Case{"draws among two", Scatter::OutputShape::Reference, Distribution::Random, {&one, &two}, {}},
             Case{"a channel among two",
                  Scatter::OutputShape::Reference,
                  Distribution::Channel,
                  {&one, &two},
                  {},
                  [](Scatter& s) {
                      // Here the channel matters: 0.2 picks the reference of one strand, 0.9 and
                      // 0.6 the one of two. The whole hair makes 1 + 2 + 2 strands, and from its
                      // own values the share cannot tell how many the lacked strand became.
                      s.SetDistributionChannel({StrandChannelType::PerStrand, 0});
                  }},
             Case{"a map that differs", Scatter::OutputShape::Reference, Distribution::Map, {&one, &two}, {}, byRamp},
             Case{"groups",
                  Scatter::OutputShape::Reference,
                  Distribution::Random,
                  {&two},
                  {},
                  [](Scatter& s) { s.SetParameterValue(Scatter::StrandGroupPattern, L"0"); }},
         }) {
        SCOPED_TRACE(c.name);
        // The lacked strand comes first in the whole hair, and takes the id that both want.
        const auto [lacked, shown] = FindMeetingIds(c.wanted ? c.wanted : instance(0));
        // The share is the whole without its first strand, in the same order. The id 77 belongs to
        // a strand that both hairs have and that lies between the two whose wanted ids meet.
        const std::vector<StrandId> wholeIds = {lacked, 77, shown}, shareIds = {77, shown};
        TestHair whole = TestHair::Uniform(3, 3).WithIds(wholeIds), share = TestHair::Uniform(2, 3).WithIds(shareIds);
        // Each strand has the same value in both hairs: the share's 0.9 and 0.6 are the whole's
        // second and third. Otherwise a difference in the output could come from the choice rather
        // than from the naming.
        whole.AddChannel(IHair::PerStrand, L"choice", std::vector<float>{0.2f, 0.9f, 0.6f});
        share.AddChannel(IHair::PerStrand, L"choice", std::vector<float>{0.9f, 0.6f});
        // Every strand reads the maps at 0.7, so even the ramp picks the same reference for all of
        // them. Its row still expects the store's names, so what counts is whether the map is
        // uniform, not whether the sampled values happen to agree.
        for (TestHair* hair : {&whole, &share})
            hair->AddTextureChannel(IHair::PerStrand,
                                    std::vector<Vector3f>(hair->GetStrandCount(), Vector3f(0.7f, 0, 0)));
        Scatter scatter = MakeScatter(c.shape);
        scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(c.method));
        c.set(scatter);
        // Three results are compared: the whole hair's, the share's when nothing is said about
        // lacked strands, and the share's when it is. The second has to be made before `absent`
        // and `instanceIds` are set below, since both stay on the Scatter.
        TestHair wholeOutput, storeNamed, shareOutput;
        ASSERT_TRUE(scatter.Apply(whole, c.references, wholeOutput, nullptr));
        ASSERT_TRUE(scatter.Apply(share, c.references, storeNamed, nullptr));
        EXPECT_EQ(scatter.absentAfter, nullptr);
        NewStrandIdCache ids;
        scatter.absent = std::make_shared<const AbsentStrands>(FindAbsentStrands(wholeIds, shareIds));
        // The Scatter holds only a pointer to this local cache, so the cache has to live through
        // both of the Apply calls that follow.
        scatter.instanceIds = &ids;
        ASSERT_TRUE(scatter.Apply(share, c.references, shareOutput, nullptr));
        // Knowing the lacked strands may change ids but never points: the share looks the same
        // under either naming.
        EXPECT_EQ(GetAllStrands(shareOutput), GetAllStrands(storeNamed));
        const std::vector<StrandId> named = ToVector(shareOutput.ReadStrandIds());
        // Where no id can be foretold, the share falls back to the store's names and hands on
        // nothing, even though it was told which strands it lacks.
        if (!c.wanted) {
            EXPECT_EQ(named, ToVector(storeNamed.ReadStrandIds()));
            EXPECT_EQ(scatter.absentAfter, nullptr);
            continue;
        }
        const std::vector<StrandId> all = ToVector(wholeOutput.ReadStrandIds());
        // The number of output strands that the one lacked strand became. For one reference at
        // random the whole gives 3 * 2 = 6 and the share 2 * 2 = 4, so it is 2; where strands pass
        // through it is 3 - 2 = 1.
        const int lackedCount = std::ssize(all) - std::ssize(named);
        ASSERT_GT(lackedCount, 0);
        // Output strands follow the order of their input strands and the lacked one comes first,
        // so the share's strands have to be the tail of the whole's. A lacked strand in the middle
        // would need another comparison.
        EXPECT_EQ(named, std::vector<StrandId>(all.begin() + lackedCount, all.end()));
        // Makes sure that the case tests something. If the ids had not met, the store's names
        // would already equal the whole's and the check above would pass without the share's
        // bookkeeping.
        EXPECT_NE(named, ToVector(storeNamed.ReadStrandIds()))
            << "the store gives the shown strand the lacked one's id";
        ASSERT_NE(scatter.absentAfter, nullptr);
        std::vector<AbsentStrand> after;
        // What the lacked strand became stands before the share's first output strand, so each
        // entry has position 0, and the entries keep the order of the whole's output.
        for (int strand = 0; strand < lackedCount; ++strand) after.push_back({0, all[strand]});
        EXPECT_EQ(scatter.absentAfter->inOrder, after);

        // Scattered again from the same share, it takes the ids that the cache holds.
        const auto kept = scatter.absentAfter;
        ASSERT_TRUE(scatter.Apply(share, c.references, shareOutput, nullptr));
        EXPECT_EQ(ToVector(shareOutput.ReadStrandIds()), named);
        // Compares the pointers, not the contents: the second run has to hand on the same object,
        // not an equal one built anew.
        EXPECT_EQ(scatter.absentAfter, kept);
    }
}

// Checks the Reference shape, where each scattered strand is replaced by a full copy of the
// reference. The copies come out in input order, with the strands of one copy next to each other.
TEST(ScatterReferenceShape, InstancesArePlacedAtTheInputStrandsFrames) {
    const TestHair reference = TestHair::FromStrands({{{0, 0, 0}, {1, 2, 3}}, {{0, 0, 0}, {0, 0, 1}}});
    const TestHair input = TestHair::Uniform(2, 2);
    TestHair output;
    Scatter scatter = MakeScatter(Scatter::OutputShape::Reference);
    ASSERT_TRUE(scatter.Apply(input, {&reference}, output, nullptr));
    const StrandPoints expected = GetAllStrands(reference);
    EXPECT_EQ(GetAllStrands(output), StrandPoints({expected[0], expected[1], expected[0], expected[1]}))
        << "Without frames, every instance is the reference itself";

    // A reference with roots is turned into the frame with its axes taken one along.
    TestHair rooted = reference;
    WithRoots(rooted, {{0, {1, 0, 0}}, {0, {1, 0, 0}}});
    // The frame keeps the axes and moves by 10 along X, so whatever turn appears in the result
    // comes from the reference having roots, not from the frame.
    TestHair framed = TestHair::Uniform(1, 2).WithTransforms(
        std::vector{Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(10, 0, 0))});
    ASSERT_TRUE(scatter.Apply(framed, {&rooted}, output, nullptr));
    // The point (1, 2, 3) becomes (3, 1, 2), its Z going to X, X to Y and Y to Z, and the move by
    // 10 then gives (13, 1, 2).
    EXPECT_THAT(GetAllStrands(output)[0], ElementsAre(Vector3f(10, 0, 0), Vector3f(13, 1, 2)));
    // The output held four strands from the call before, so this also shows that Apply replaces
    // what is there and does not append.
    EXPECT_EQ(output.GetStrandCount(), 2);
}

TEST(ScatterReferenceShape, ChildrenOfScatteredStrandsHangFromTheirInstances) {
    // Strand 0 is scattered; strand 1 hangs from it and passes through, strand 2 hangs from it and is scattered.
    TestHair input = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}})
                         .WithGroups(std::vector<int>{1, 2, 1});
    WithRoots(input, {{NoRootFace, {}}, MakeRootOnStrand(0, 0.5f), MakeRootOnStrand(0, 1)});
    const TestHair reference = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0, 1}}});
    Scatter scatter = MakeScatter(Scatter::OutputShape::Reference);
    scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
    TestHair output;
    ASSERT_TRUE(scatter.Apply(input, {&reference}, output, nullptr));
    // Strand 0 becomes output strands 0 and 1, strand 1 passes through as 2, and strand 2 becomes
    // 3 and 4. Roots that named input strands have to be renumbered to match.
    ASSERT_EQ(output.GetStrandCount(), 5);
    const std::vector<MeshSurfacePosition> roots = GetRoots(output);
    EXPECT_EQ(roots[2].faceIndex, 0) << "The skipped child hangs from its parent's first instance strand";
    // The index alone is not enough, because faceIndex 0 can also mean face 0 of a mesh. This
    // tells the two kinds of root apart.
    EXPECT_TRUE(IsRootedOnStrand(roots[3]));
    EXPECT_EQ(roots[3].faceIndex, 0);
    EXPECT_EQ(roots[4].faceIndex, 0);
}

// Checks the two shapes that lay a reference along the input strand. Both need a centre line
// through the reference: its points are placed by where they fall along that line and how far they
// stand off it.
TEST(ScatterAdoptedShape, InstancesBendAlongTheInputStrand) {
    // The points lie at 0, a half and the whole of the length. The input has two equal segments,
    // so a half lands on its corner, and the output should repeat the input's points exactly.
    const TestHair reference = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1}}});
    const TestHair input = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}});
    for (const auto shape : {Scatter::OutputShape::AdoptInputShape, Scatter::OutputShape::EnvelopAverage}) {
        TestHair output;
        Scatter scatter = MakeScatter(shape);
        ASSERT_TRUE(scatter.Apply(input, {&reference}, output, nullptr));
        EXPECT_THAT(GetAllStrands(output)[0],
                    ElementsAre(IsNear(Vector3f(0, 0, 0)), IsNear(Vector3f(0, 0, 1)), IsNear(Vector3f(1, 0, 1))));
    }

    // Around the average of a reference's strands, each keeps its distance from the input strand.
    const TestHair pair = TestHair::FromStrands({{{-0.2f, 0, 0}, {-0.2f, 0, 1}}, {{0.2f, 0, 0}, {0.2f, 0, 1}}});
    // Twice as long as the pair and moved off the origin. The pair's centre line runs at x = 0
    // with a strand 0.2 to either side, and that 0.2 is expected unchanged although the length
    // doubles.
    const TestHair upright = TestHair::FromStrands({{{3, 0, 0}, {3, 0, 2}}});
    for (const auto shape : {Scatter::OutputShape::AdoptInputShape, Scatter::OutputShape::EnvelopAverage}) {
        TestHair output;
        Scatter scatter = MakeScatter(shape);
        ASSERT_TRUE(scatter.Apply(upright, {&pair}, output, nullptr));
        for (const std::vector<Vector3f>& strand : GetAllStrands(output)) {
            ASSERT_EQ(strand.size(), 2u);
            // Only the distance is tested, since the turn about the input strand is left open
            // here. The test on references along Z pins that turn down.
            EXPECT_NEAR((strand[0] - Vector3f(3, 0, 0)).length(), 0.2f, 1e-5);
            EXPECT_NEAR((strand[1] - Vector3f(3, 0, 2)).length(), 0.2f, 1e-5);
        }
    }

    // A reference without two points to draw a centre line through is refused, and says which; the output keeps what
    // it held. A strand of one point beside one of two is fitted along the other's line.
    const TestHair dot = TestHair::FromStrands({{{0, 0, 0}}});
    const TestHair dots = TestHair::FromStrands({{{0, 0, 0}}, {{1, 0, 0}}});
    const TestHair dotAndLine = TestHair::FromStrands({{{0, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}});
    for (const auto shape : {Scatter::OutputShape::AdoptInputShape, Scatter::OutputShape::EnvelopAverage}) {
        SCOPED_TRACE(static_cast<int>(shape));
        Scatter scatter = MakeScatter(shape);
        for (const TestHair* reference : {&dot, &dots}) {
            const LogCapture log;
            // Starts with one strand, so the check after the failed call can tell an untouched
            // output from a cleared one, or from the two strands that `dots` would give.
            TestHair output = TestHair::Uniform(1, 3);
            EXPECT_FALSE(scatter.Apply(input, {reference}, output, nullptr));
            // The message counts references from 1. The capture is made anew for each reference,
            // so exactly one error per refused call is expected.
            EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("reference 1 along the input strands")));
            EXPECT_EQ(output.GetStrandCount(), 1);
        }
        const LogCapture log;
        TestHair output;
        ASSERT_TRUE(scatter.Apply(input, {&dotAndLine}, output, nullptr));
        EXPECT_EQ(output.GetStrandCount(), 2);
        EXPECT_THAT(log.Errors(), testing::IsEmpty());
    }
}

// A reference without strands gives each input strand that it is chosen for an instance of nothing, whatever the shape:
// the shapes adopted from the input strand refused it for want of a centre line.
TEST(ScatterWholeHairs, AReferenceWithoutStrandsGivesInstancesOfNothing) {
    TestHair input = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {{2, 0, 0}, {2, 0, 1}, {3, 0, 1}}});
    // Among two references 0 picks the first and 0.9 * 2 = 1.8 the second. With a single reference
    // both values pick index 0, which is what the run into `alone` uses.
    input.AddChannel(IHair::PerStrand, L"choice", std::vector<float>{0, 0.9f});
    const TestHair full = TestHair::FromStrands({{{-0.2f, 0, 0}, {-0.2f, 0, 1}}, {{0.2f, 0, 0}, {0.2f, 0, 1}}});
    const TestHair empty;
    for (const auto shape : {Scatter::OutputShape::Reference, Scatter::OutputShape::AdoptInputShape,
                             Scatter::OutputShape::EnvelopAverage}) {
        SCOPED_TRACE(static_cast<int>(shape));
        Scatter scatter = MakeScatter(shape);
        scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(Scatter::Distribution::Channel));
        scatter.SetDistributionChannel({StrandChannelType::PerStrand, 0});
        const LogCapture log;
        // The first input strand takes the full reference, the second the empty one.
        TestHair alone;
        ASSERT_TRUE(scatter.Apply(input, {&full}, alone, nullptr));
        TestHair output = TestHair::Uniform(1, 3);
        ASSERT_TRUE(scatter.Apply(input, {&full, &empty}, output, nullptr));
        ASSERT_EQ(output.GetStrandCount(), 2);
        const StrandPoints instances = GetAllStrands(output), firstOfAlone = GetAllStrands(alone);
        // In `alone` both input strands took the full reference, which makes four strands. The
        // first two belong to the first input strand and must be unaffected by the empty reference
        // chosen for the second.
        EXPECT_EQ(instances, StrandPoints(firstOfAlone.begin(), firstOfAlone.begin() + 2));
        EXPECT_EQ(output.GetVertexCount(), 4);

        // With every reference empty, every scattered strand is left out.
        ASSERT_TRUE(scatter.Apply(input, {&empty, &empty}, output, nullptr));
        EXPECT_EQ(output.GetStrandCount(), 0);
        EXPECT_EQ(output.GetVertexCount(), 0);
        EXPECT_THAT(log.Errors(), testing::IsEmpty());
        EXPECT_THAT(log.Warnings(), testing::IsEmpty());
    }

    // Strands that hung from one that became nothing, passing through or scattered, hang from nothing where they
    // stand: they hung from whichever output strand came next, the first of them from itself.
    TestHair tree =
        TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0.5f}, {1, 0, 0.5f}}, {{0, 0, 1}, {0, 1, 1}}})
            .WithGroups(std::vector<int>{1, 2, 1});
    WithRoots(tree, {{0, {1, 0, 0}}, MakeRootOnStrand(0, 0.5f), MakeRootOnStrand(0, 1)});
    // Strand 0 picks the empty reference and vanishes, and strand 2 picks the full one. Strand 1
    // is outside the pattern, so its value has no effect.
    tree.AddChannel(IHair::PerStrand, L"choice", std::vector<float>{0.9f, 0, 0});
    for (const auto shape : {Scatter::OutputShape::Reference, Scatter::OutputShape::AdoptInputShape,
                             Scatter::OutputShape::EnvelopAverage}) {
        SCOPED_TRACE(static_cast<int>(shape));
        Scatter scatter = MakeScatter(shape);
        scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
        scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(Scatter::Distribution::Channel));
        scatter.SetDistributionChannel({StrandChannelType::PerStrand, 0});
        const LogCapture log;
        TestHair output;
        std::vector<int> firstOutputStrands;
        ASSERT_TRUE(scatter.Apply(tree, {&full, &empty}, output, nullptr, &firstOutputStrands));
        // None from strand 0, one from strand 1 passing through, and two from strand 2. Strands 1
        // and 2 both hung from strand 0, which no longer has a strand to offer as their parent.
        ASSERT_EQ(output.GetStrandCount(), 3);
        EXPECT_EQ(GetAllStrands(output)[0], GetAllStrands(tree)[1]) << "the child passes through where it stood";
        for (const MeshSurfacePosition& root : GetRoots(output)) EXPECT_EQ(root.faceIndex, NoRootFace);
        // There is one entry per input strand, the output strand where its part begins. Strand 0
        // made nothing, so its start equals that of strand 1, and the distance between
        // neighbouring entries is the number of strands made: 0 - 0, then 1 - 0.
        EXPECT_THAT(firstOutputStrands, ElementsAre(0, 0, 1)) << "the instance of nothing runs up to the child";
        EXPECT_THAT(log.Errors(), testing::IsEmpty());
    }
}

// A reference that stands along Z, or leans off it by no more than rounding might, is bent about its centre line with
// the turn that it has straight up or down: turned by a little, its strands land by as little from where they were.
TEST(ScatterAdoptedShape, ReferencesAlongZKeepTheirTurnWhenTheyLean) {
    // Runs with the reference pointing up and then down, because the centre line is close to the Z
    // axis in both cases and each needs a settled turn.
    for (const float up : {1.0f, -1.0f}) {
        const auto scatter = [&](float tilt) {
            // The axis lies along none of the coordinate axes, so the tilt moves the centre line
            // off Z in X and Y at once. A tilt of 0 gives the upright reference that the others
            // are measured against.
            const Geometry::Matrix3f turn = Geometry::GetRotationAroundAxis(Vector3f(3, 1, 4).normalized(), tilt);
            const TestHair pair = TestHair::FromStrands({{turn * Vector3f(-0.2f, 0, 0), turn * Vector3f(-0.2f, 0, up)},
                                                         {turn * Vector3f(0.2f, 0, 0), turn * Vector3f(0.2f, 0, up)}});
            const TestHair input = TestHair::FromStrands({{{3, 0, 0}, {3, 0, 1}, {3, 1, 2}}});
            TestHair output;
            Scatter scatter = MakeScatter(Scatter::OutputShape::AdoptInputShape);
            EXPECT_TRUE(scatter.Apply(input, {&pair}, output, nullptr));
            return GetAllStrands(output);
        };
        const StrandPoints upright = scatter(0);
        ASSERT_EQ(upright.size(), 2u);
        // The strand that stood at x = -0.2 has to land at 3 - 0.2, for a reference pointing down
        // as well. This fixes the turn itself; the loop below only checks that it does not jump.
        EXPECT_THAT(upright[0][0], IsNear(Vector3f(2.8f, 0, 0)));
        // The tilts grow from the size of rounding to a thousandth, with both signs, and 9e-6 and
        // 1.1e-5 lie close to either side of 1e-5. A sudden change of frame at a small threshold
        // would show up between neighbouring values.
        for (const float tilt : {1e-7f, -3e-7f, 9e-6f, 1.1e-5f, -2e-5f, 1e-4f, 1e-3f}) {
            const StrandPoints leaning = scatter(tilt);
            ASSERT_EQ(leaning.size(), upright.size());
            for (std::size_t strand = 0; strand < upright.size(); ++strand)
                for (std::size_t point = 0; point < upright[strand].size(); ++point)
                    EXPECT_LT(Distance(leaning[strand][point], upright[strand][point]), 10 * std::abs(tilt) + 1e-5f)
                        << "up " << up << ", tilt " << tilt << ", strand " << strand << ", point " << point;
        }
    }
}

// Checks the Input shape, where each input strand is replaced by a root strand of the reference
// together with everything that hangs from it, and only that root strand takes on the input's
// course.
TEST(ScatterInputShape, EachInstanceIsAWholeGroupWhoseRootTakesTheInputShape) {
    const TestHair tuft = MakeTuft();
    const TestHair input = TestHair::FromStrands({{{5, 0, 0}, {5, 0, 1}, {5, 1, 2}}, {{7, 0, 0}, {7, 0, 3}}});
    TestHair output;
    Scatter scatter = MakeScatter(Scatter::OutputShape::Input);
    // Keeps branches at the reference's own size. Without it the second input strand, 3 long
    // against 2, would enlarge them, and strand 4 would no longer equal the tuft's.
    scatter.SetParameterValue(Scatter::TargetWidthMethod, static_cast<int>(Scatter::WidthMethod::Reference));
    ASSERT_TRUE(scatter.Apply(input, {&tuft}, output, nullptr));
    ASSERT_EQ(output.GetStrandCount(), 6);

    const StrandPoints strands = GetAllStrands(output, IHair::Strand);
    // Both have three points, and the input's come back exactly although its segments are 1 and
    // about 1.41 long. Points are therefore matched by their position in the strand and not by
    // distance along it, which would miss the corner.
    EXPECT_EQ(strands[0], GetAllStrands(input)[0]);
    EXPECT_THAT(strands[3], ElementsAre(Vector3f(7, 0, 0), Vector3f(7, 0, 1.5f), Vector3f(7, 0, 3)))
        << "The root strand is resampled along the input strand";
    EXPECT_EQ(strands[4], GetAllStrands(tuft, IHair::Strand)[1]);

    const std::vector<MeshSurfacePosition> roots = GetRoots(output);
    EXPECT_EQ(roots[0].faceIndex, NoRootFace) << "The input strand's root";
    EXPECT_EQ(roots[1], MakeRootOnStrand(0, 0.5f));
    EXPECT_EQ(roots[2], MakeRootOnStrand(1, 1));
    // The second instance begins at output strand 3, so its inner roots are the tuft's own with 3
    // added: 0 becomes 3 and 1 becomes 4.
    EXPECT_EQ(roots[4], MakeRootOnStrand(3, 0.5f));
    EXPECT_EQ(roots[5], MakeRootOnStrand(4, 1));
}

// Output in strand space: every strand on the mesh, an instance's or one that passes through, stands where its input
// strand stands, with the frame that its root gives it on the mesh, also where the reference turns its strands.
TEST(ScatterInputShape, StrandsOnTheMeshStandWhereTheirInputStrandsStand) {
    const TestMesh mesh = TestMesh::Sphere(3);
    TestHair input = TestHair::OnMesh(mesh, 30, 4, 2);
    for (int strand = 0; strand < input.GetStrandCount(); ++strand) {
        // The curve bends towards X and then towards Y, so a frame turned about the strand's root
        // direction would move its later points and not go unnoticed.
        const std::vector<Vector3f> bent = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1.5f}, {1.5f, 0.5f, 2}};
        input.SetStrandPoints(strand, 0, 4, bent.data(), IHair::Strand);
    }
    input.WithGroups(std::vector<int>(30, 1));
    // Puts strand 4 outside the pattern set below, so that the output holds one strand that passes
    // through among 29 instances.
    input.WriteStrandGroups()[4] = 2;
    const StrandPoints inputStrands = GetAllStrands(input);
    for (const float turn : {0.0f, 0.7f}) {
        SCOPED_TRACE(turn);
        TestHair plain = TestHair::OnMesh(TestMesh::Plane(), 3, 4);
        plain.SetUseStrandRotations(true);
        std::ranges::fill(plain.WriteStrandRotations(), turn);
        Scatter scatter = MakeScatter(Scatter::OutputShape::Input);
        scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
        TestHair output;
        ASSERT_TRUE(scatter.Apply(input, {&plain}, output, &mesh));
        // The reference has three strands, yet each input strand gives one: its strands hang from
        // the mesh and not from each other, so each is a group by itself.
        ASSERT_EQ(output.GetStrandCount(), 30);
        // Framed on a copy, so that the frames that Apply gave the output can still be compared
        // with those that the mesh gives.
        TestHair framedOnMesh = output;
        framedOnMesh.ValidateStrandToObjectTransforms(&mesh);
        const StrandPoints shown = GetAllStrands(output), onMesh = GetAllStrands(framedOnMesh);
        for (int strand = 0; strand < 30; ++strand) {
            ASSERT_EQ(shown[strand].size(), 4u);
            EXPECT_THAT(shown[strand][0], IsNear(inputStrands[strand][0])) << strand;
            for (int point = 0; point < 4; ++point) {
                EXPECT_THAT(shown[strand][point], IsNear(onMesh[strand][point], 1e-5f)) << strand << ", " << point;
                // With a turn of 0.7 the instances point elsewhere by intention, and only their
                // roots are compared with the input. Strand 4 is no instance, so the reference's
                // turn must not reach it.
                if (turn == 0 || strand == 4) {
                    EXPECT_THAT(shown[strand][point], IsNear(inputStrands[strand][point], 1e-5f)) << strand;
                }
            }
        }
    }
}

// Output in strand space, framed on the mesh again as an operator after it does: each strand on the mesh stands
// where its input strand stands, also where the input lifts its roots off the mesh or frames them by the topology.
TEST(ScatterInputShape, StrandsFramedOnTheMeshAgainStandWhereTheirInputStrandsStand) {
    const TestMesh mesh = TestMesh::Sphere(3);
    for (const auto& [offset, byTopology] : {std::pair{0.5f, false}, std::pair{0.0f, true}}) {
        SCOPED_TRACE(testing::Message() << offset << ", " << byTopology);
        TestHair input = TestHair::OnMesh(mesh, 30, 4, 2);
        input.SetDisplacementOffset(offset);
        input.SetUseTopologyOrientation(byTopology);
        // The offset and orientation have to be set before the frames are worked out, and the
        // points read after that, or the expected positions would be those of hair standing
        // plainly on the mesh.
        input.ValidateStrandToObjectTransforms(&mesh);
        input.WithGroups(std::vector<int>(30, 1));
        input.WriteStrandGroups()[4] = 2;
        const StrandPoints inputStrands = GetAllStrands(input);
        TestHair plain = TestHair::OnMesh(TestMesh::Plane(), 3, 4);
        Scatter scatter = MakeScatter(Scatter::OutputShape::Input);
        scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
        TestHair output;
        ASSERT_TRUE(scatter.Apply(input, {&plain}, output, &mesh));
        ASSERT_EQ(output.GetStrandCount(), 30);
        // Frames the output itself this time. The points only match if the output accounts for the
        // input's offset and orientation; otherwise strands lifted by 0.5 would not come back to
        // where they stood.
        output.ValidateStrandToObjectTransforms(&mesh);
        const StrandPoints onMesh = GetAllStrands(output);
        for (int strand = 0; strand < 30; ++strand) {
            ASSERT_EQ(onMesh[strand].size(), 4u);
            for (int point = 0; point < 4; ++point)
                EXPECT_THAT(onMesh[strand][point], IsNear(inputStrands[strand][point], 1e-5f))
                    << strand << ", " << point;
        }
    }
}

// Watches the tip of the first branch, which starts at (1, 0, 0), so its X reads directly as the
// scale factor. The root strand would not show it, as it follows the input strand whatever the
// scale.
TEST(ScatterInputShape, ScalesByLengthOrWidthAndNeverByZero) {
    TestHair tuft = MakeTuft();
    const TestHair input = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 4}}}).WithWidths(std::vector<float>{2, 10});
    Scatter scatter = MakeScatter(Scatter::OutputShape::Input);
    TestHair output;
    ASSERT_TRUE(scatter.Apply(input, {&tuft}, output, nullptr));
    EXPECT_THAT(GetAllStrands(output, IHair::Strand)[1].back(), IsNear(Vector3f(2, 0, 0)))
        << "Proportional: the input is twice as long as the reference's first strand";

    scatter.SetParameterValue(Scatter::TargetWidthMethod, static_cast<int>(Scatter::WidthMethod::InputWidth));
    ASSERT_TRUE(scatter.Apply(input, {&tuft}, output, nullptr));
    // The widths 2 and 10 average to 6, and the tuft measures 2 along Z, so the factor is 6 / 2 =
    // 3.
    EXPECT_THAT(GetAllStrands(output, IHair::Strand)[1].back(), IsNear(Vector3f(3, 0, 0)))
        << "The input's width at the middle, 6, over the reference's size, 2";

    // A reference whose first strand has no length keeps its size.
    TestHair flat = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}});
    WithRoots(flat, {{0, {1, 0, 0}}, MakeRootOnStrand(0, 1)});
    scatter.SetParameterValue(Scatter::TargetWidthMethod, static_cast<int>(Scatter::WidthMethod::Proportional));
    ASSERT_TRUE(scatter.Apply(input, {&flat}, output, nullptr));
    // Proportional scaling would divide the input's length, 4, by 0. The factor is taken as 1
    // instead, so the branch keeps its tip at (1, 0, 0).
    EXPECT_THAT(GetAllStrands(output, IHair::Strand)[1].back(), IsNear(Vector3f(1, 0, 0)));

    // Nor does one without width along X or Z.
    TestHair thin = TestHair::FromStrands({{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 2, 0}}});
    WithRoots(thin, {{0, {1, 0, 0}}, MakeRootOnStrand(0, 1)});
    scatter.SetParameterValue(Scatter::TargetWidthMethod, static_cast<int>(Scatter::WidthMethod::InputWidth));
    ASSERT_TRUE(scatter.Apply(input, {&thin}, output, nullptr));
    // Both strands run along Y, so the measured size is 0 and the input's width of 6 has nothing
    // to be divided by. The tip stays where the reference has it.
    EXPECT_THAT(GetAllStrands(output, IHair::Strand)[1].back(), IsNear(Vector3f(0, 2, 0)));
}

// Makes five calls that have to fail, all on the same output, and compares that output once at the
// end. A call that cleared or half filled it before failing would be caught there, whichever one
// it was.
TEST(ScatterInputShape, BrokenReferencesAndInputsLeaveTheOutputAsItWas) {
    const TestHair input = TestHair::Uniform(2, 2);
    const TestHair kept = TestHair::Uniform(1, 3);
    TestHair output = kept;
    Scatter scatter = MakeScatter(Scatter::OutputShape::Input);

    TestHair loop = TestHair::FromStrands({{{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}}});
    // Each strand hangs from the other, so following the roots never reaches a strand that could
    // take the input's shape.
    WithRoots(loop, {MakeRootOnStrand(1, 0.5f), MakeRootOnStrand(0, 0.5f)});
    {
        const LogCapture log;
        EXPECT_FALSE(scatter.Apply(input, {&loop}, output, nullptr));
        EXPECT_TRUE(log.Contains("Internal error: Cannot find valid propagated root strand"));
    }
    {
        const LogCapture log;
        EXPECT_FALSE(scatter.Apply(TestHair(), {&loop}, output, nullptr));
        EXPECT_TRUE(log.Contains("Empty reference object"));
    }
    {
        const LogCapture log;
        EXPECT_FALSE(scatter.Apply(input, {nullptr}, output, nullptr));
        EXPECT_TRUE(log.Contains("Internal error: null reference object"));
    }
    {
        const LogCapture log;
        // Setting the parameter to an unknown value is accepted; it is Apply that refuses it.
        scatter.SetParameterValue(Scatter::OutputShapeMethod, 4);
        EXPECT_FALSE(scatter.Apply(input, {&loop}, output, nullptr));
        EXPECT_TRUE(log.Contains("Unknown output shape method"));
    }
    // Puts a known shape back, so that the last call fails because the list of references is empty
    // and not because of the shape.
    scatter.SetParameterValue(Scatter::OutputShapeMethod, 0);
    EXPECT_FALSE(scatter.Apply(input, {}, output, nullptr));
    EXPECT_EQ(GetAllStrands(output), GetAllStrands(kept));
}

TEST(ScatterInputShape, StrandsThatPassThroughKeepTheirFrames) {
    const TestHair tuft = MakeTuft();
    // The first frame is a quarter turn about Z with a move by 3 along X, the second changes
    // nothing. A frame that was dropped or applied twice would therefore show in strand 0.
    const TestHair input = TestHair::Uniform(2, 2).WithTransforms(
        std::vector{Xform3f::FromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(3, 0, 0)),
                    Xform3f::Identity()});
    Scatter scatter = MakeScatter(Scatter::OutputShape::Input);
    // Choosing by a channel without naming one scatters no strand, so both pass through although a
    // usable reference is given.
    scatter.SetParameterValue(Scatter::DistributionMethod, static_cast<int>(Scatter::Distribution::Channel));
    TestHair output;
    ASSERT_TRUE(scatter.Apply(input, {&tuft}, output, nullptr));
    EXPECT_EQ(GetAllStrands(output), GetAllStrands(input));
    // Guards the check above: the first strand reads differently in its own space, so the equality
    // could not hold if the output had lost its frames.
    EXPECT_NE(GetAllStrands(output)[0], GetAllStrands(input, IHair::Strand)[0]);
}

TEST(ScatterData, MergesChannelsByNameAndRunsOfCopies) {
    TestHair input = TestHair::Uniform(3, 2).WithGroups(std::vector<int>{1, 2, 2});
    input.AddChannel(IHair::PerStrand, L"a", std::vector<float>{1, 2, 3});
    TestHair reference = TestHair::Uniform(1, 2);
    reference.AddChannel(IHair::PerStrand, L"b", std::vector<float>{7});
    reference.AddChannel(IHair::PerStrand, L"a", std::vector<float>{5});

    Scatter scatter = MakeScatter(Scatter::OutputShape::Reference);
    scatter.SetParameterValue(Scatter::StrandGroupPattern, L"1");
    TestHair output;
    ASSERT_TRUE(scatter.Apply(input, {&reference}, output, nullptr));
    ASSERT_EQ(output.GetStrandChannelCount(IHair::PerStrand), 2);
    EXPECT_EQ(output.GetChannelIndex(IHair::PerStrand, L"a"), 0);
    // Strand 0 was replaced and reads the reference's 5, the others keep 2 and 3. Channel "a" is
    // the input's first but the reference's second, so matching by index would have brought in the
    // 7.
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerStrand, 0)), ElementsAre(5, 2, 3));
    EXPECT_THAT(ToVector(output.ReadStrandChannel(IHair::PerStrand, 1)), ElementsAre(7, 0, 0))
        << "Strands whose sources lack a channel read 0";

    ScatterData data(input, std::vector<const IHair*>{&reference});
    ScatterData::ChannelData runs;
    // The numbers are the first element in the source, the first in the output and the count. Two
    // entries join when both sides continue: 0 to 0 and 1 to 1 become one run of two.
    data.TryMergeMapping(&input, 0, 0, 1, runs);
    data.TryMergeMapping(&input, 1, 1, 1, runs);
    data.TryMergeMapping(&reference, 0, 2, 1, runs);
    // Continues neither side of the input's run, which ended at source 1 and output 1, so it
    // starts a run of its own.
    data.TryMergeMapping(&input, 5, 3, 1, runs);
    ASSERT_EQ(runs.size(), 2u);
    // There is one list per source, the input first and the references after it, so the
    // reference's entry did not break the input's run although it was added in between.
    EXPECT_THAT(runs[0],
                ElementsAre(ScatterData::ChannelDataMapping{0, 0, 2}, ScatterData::ChannelDataMapping{5, 3, 1}));
    EXPECT_THAT(runs[1], ElementsAre(ScatterData::ChannelDataMapping{0, 2, 1}));
}

TEST(ScatterData, TextureChannelsMergeByPositionAndAtlasesKeepIslandsApart) {
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 1, 0}};
    TestHair first = TestHair::Uniform(1, 2), second = TestHair::Uniform(1, 2);
    first.AddTextureChannel(IHair::PerVertex, square);
    second.AddTextureChannel(IHair::PerVertex, square);
    const TestHair input = TestHair::Uniform(20, 2);

    Scatter scatter = MakeScatter(Scatter::OutputShape::Reference);
    scatter.SetParameterValue(Scatter::TextureCoordinateGenerationMethod,
                              static_cast<int>(Scatter::TextureGeneration::CopyReference));
    TestHair output;
    ASSERT_TRUE(scatter.Apply(input, {&first, &second}, output, nullptr));
    ASSERT_EQ(output.GetTextureCoordinateChannelCount(), 1) << "The first channel of each reference is one";
    // The input has no texture coordinates, so the last point of the last strand can only have its
    // (1, 1) from a reference, and both references end with it.
    EXPECT_THAT(ToVector(output.ReadTextureCoordinates(0)).back(), Vector3f(1, 1, 0));

    // Without scaling one group fills a grid cell inside the margins.
    scatter.SetParameterValue(Scatter::TextureCoordinateGenerationMethod,
                              static_cast<int>(Scatter::TextureGeneration::Atlas));
    scatter.SetParameterValue(Scatter::TextureAtlasScalingMethod, static_cast<int>(Scatter::AtlasScaling::None));
    ASSERT_TRUE(scatter.Apply(input, {&first}, output, nullptr));
    for (const Vector3f& coordinate : output.ReadTextureCoordinates(0)) {
        // The unit square gets a margin of 0.01 on each side and is shrunk to fit again: a
        // coordinate c becomes (c + 0.01) / 1.02, so 0 lands at about 0.0098 and 1 at about
        // 0.9902.
        EXPECT_GE(coordinate.x(), 0.01f / 1.02f - 1e-6f);
        EXPECT_LE(coordinate.y(), 1.01f / 1.02f + 1e-6f);
        EXPECT_EQ(coordinate.z(), 0);
    }

    // Packed, each reference's islands keep to a rectangle of their own.
    scatter.SetParameterValue(Scatter::TextureAtlasScalingMethod, static_cast<int>(Scatter::AtlasScaling::Reference));
    TestHair wider = second;
    // Moves the tip sideways so that the two references differ in extent. The temporary vector
    // lives until the end of the statement, which is long enough for the pointer passed to the
    // call.
    wider.SetStrandPoints(0, 1, 1, std::vector<Vector3f>{{1, 0, 2}}.data(), IHair::Object);
    ASSERT_TRUE(scatter.Apply(input, {&first, &wider}, output, nullptr));
    const std::vector<Vector3f> coordinates = ToVector(output.ReadTextureCoordinates(0));
    ASSERT_EQ(coordinates.size(), 40u);
    Geometry::Box2f boxes[2];
    // Apply does not report its choices, so they are drawn again with the same input, reference
    // count and parameters, which gives the same result.
    const std::vector<int> choices = scatter.GetDistribution(input, 2, nullptr);
    for (int strand = 0; strand < 20; ++strand)
        for (int point = 0; point < 2; ++point)
            boxes[choices[strand]] +=
                Geometry::Vector2f(coordinates[2 * strand + point].x(), coordinates[2 * strand + point].y());
    // Both references must have been drawn at least once. If one box were empty, the overlap below
    // would be empty too and would prove nothing.
    ASSERT_FALSE(boxes[0].isEmpty());
    ASSERT_FALSE(boxes[1].isEmpty());
    Geometry::Box2f shared = boxes[0];
    // Cuts the first box down to what it has in common with the second, so an empty result means
    // that no part of the atlas is used by both references.
    shared *= boxes[1];
    EXPECT_TRUE(shared.isEmpty()) << "The islands of the two references overlap";
}

}  // namespace
}  // namespace Quorvel::Plumara
