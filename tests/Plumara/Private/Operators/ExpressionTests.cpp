/*
 * Evaluates text expressions over hair and compares the numbers they give by strand and by vertex.
 * A shared helper runs the usual sequence: construct from the text, bind to the hair, set the
 * frame and texture, then evaluate into a flat list. Most expected values follow from one tiny
 * hair with known ids, coordinates and channels. The remaining tests cover invalid input, the list
 * of variables on offer, texture lookups and results on several threads.
 */
#include <gmock/gmock.h>

#include "Plumara/Private/Operators/Data/PlSeExpr.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pointwise;

/// Two strands, of 2 and 3 points, with ids 7 and 9 and a root coordinate each.
TestHair MakeHair() {
    // By vertex the five points are numbered straight through, 0 and 1 on the first strand and 2
    // to 4 on the second. The values are chosen so that a mix-up of strand, point or channel shows
    // in the result.
    TestHair hair =
        TestHair::FromStrands({{{1, 2, 3}, {1, 2, 4}}, {{5, 6, 7}, {5, 6, 8}, {5, 6, 9}}}).WithIds({{7, 9}});
    hair.AddTextureChannel(IHair::PerStrand, {{{0.25f, 0.5f, 0}, {0.75f, 1, 0}}});
    hair.AddChannel(IHair::PerStrand, L"Density", {{0.5f, 2}});
    hair.AddChannel(IHair::PerVertex, L"Stiffness", {{1, 2, 3, 4, 5}});
    return hair;
}

/// The values of an expression, or nothing when it is not valid.
std::vector<double> Evaluate(const std::string& text, const IHair& hair, bool perStrand, int dimension = 1,
                             Span<const int> strands = {}, const ITextureMapSA* texture = nullptr) {
    PlSeExpr expression(text);
    // Binding fixes the dimension, the mode and the strands, and an empty list of strands stands
    // for all of them. The frame and texture are set afterwards, but before the evaluation that
    // reads them.
    expression.ParseIHair(hair, dimension, perStrand, strands);
    expression.SetFrame(12);
    expression.AddTexture(texture);
    std::vector<double> values;
    const int count = expression.DoEval(values);
    // The returned count is of strands or vertices, not of numbers: two strands at dimension 3
    // return 2 and fill six values.
    EXPECT_EQ(count * dimension, std::ssize(values)) << text;
    return values;
}

TEST(StrandExpressions, BindEachVariableByStrandAndByVertex) {
    const TestHair hair = MakeHair();
    struct Case {
        const char* text;
        bool perStrand;
        int dimension;
        std::vector<double> expected;
    };
    // By vertex, index runs on across strands while point starts again on each, and values held
    // per strand are repeated for their vertices. By strand, P is the root. For P[1] * 10 + P[2],
    // the first vertex (1, 2, 3) gives 2 * 10 + 3 = 23.
    const Case cases[] = {
        {"index", true, 1, {0, 1}},
        {"index", false, 1, {0, 1, 2, 3, 4}},
        {"strandIndex", false, 1, {0, 0, 1, 1, 1}},
        {"point", false, 1, {0, 1, 0, 1, 2}},
        {"strandId", true, 1, {7, 9}},
        {"strandId", false, 1, {7, 7, 9, 9, 9}},
        {"P", true, 3, {1, 2, 3, 5, 6, 7}},
        {"P[1] * 10 + P[2]", false, 1, {23, 24, 67, 68, 69}},
        {"u", false, 1, {0.25, 0.25, 0.75, 0.75, 0.75}},
        {"v", true, 1, {0.5, 1}},
        {"sc_Density", true, 1, {0.5, 2}},
        {"sc_Density", false, 1, {0.5, 0.5, 2, 2, 2}},
        {"vc_Stiffness * 2", false, 1, {2, 4, 6, 8, 10}},
        {"frame", true, 1, {12, 12}},
        {"scale = 2; offset = index + 1; scale * offset", true, 1, {2, 4}},
        {"[index, 0, 1]", true, 3, {0, 0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(Evaluate(c.text, hair, c.perStrand, c.dimension), ElementsAreArray(c.expected))
            << c.text << (c.perStrand ? " by strand" : " by vertex");
    }
    // The index counts within the list, so the strand numbered 1 in the hair gets 0 here.
    EXPECT_THAT(Evaluate("index", hair, true, 1, std::vector{1}), ElementsAre(0)) << "Only the listed strand";
    EXPECT_THAT(Evaluate("point", hair, false, 1, std::vector{1}), ElementsAre(0, 1, 2));
}

TEST(StrandExpressions, GivePositionsInObjectSpaceForHairStoredInStrandSpace) {
    const TestMesh mesh = TestMesh::Sphere(2, 8, 4);
    const TestHair hair = TestHair::OnMesh(mesh, 10, 3);
    // Hair already stored in object space would pass without any conversion, so the test insists
    // on strand space first.
    ASSERT_EQ(hair.GetCoordinateSpace(), IHair::Strand);
    std::vector<double> expected;
    for (const Vector3f& point : GetAllVertices(hair, IHair::Object))
        expected.insert(expected.end(), {point[0], point[1], point[2]});
    EXPECT_THAT(Evaluate("P", hair, false, 3), Pointwise(DoubleNear(1e-6), expected));
}

TEST(StrandExpressions, AreInvalidForUnknownNamesWrongTypesAndVariablesOfTheOtherMode) {
    const TestHair hair = MakeHair();
    // The first three exist only by vertex and are asked for by strand. The others are an unknown
    // variable, an unknown function, an unfinished sum and a texture call with two arguments in
    // place of three.
    const std::pair<const char*, bool> cases[] = {
        {"strandIndex", true}, {"point", true}, {"vc_Stiffness", true},   {"nothing", false},
        {"unknown(1)", false}, {"1 +", false},  {"texture(u, v)", false},
    };
    for (const auto& [text, perStrand] : cases) {
        PlSeExpr expression(text);
        expression.ParseIHair(hair, 1, perStrand, {});
        EXPECT_FALSE(expression.IsValid()) << text;
        // The 42 shows that a failed evaluation leaves the caller's list untouched, neither
        // clearing nor extending it.
        std::vector<double> values{42};
        EXPECT_EQ(expression.DoEval(values), 0) << text;
        EXPECT_THAT(values, ElementsAre(42)) << text;
    }
    EXPECT_THAT(Evaluate("P", hair, true, 1), ElementsAre(1, 5)) << "The library lets a vector stand for its x";
}

TEST(StrandExpressions, OfferTheChannelsOfTheHair) {
    TestHair hair = MakeHair();
    hair.AddChannel(IHair::PerStrand, L"Density", {{8, 9}});
    const std::vector<PlExprVarData> variables = PlSeExpr::GetVarList(hair);
    ASSERT_EQ(variables.size(), 10u);
    EXPECT_EQ(variables[4].name, "P");
    EXPECT_EQ(variables[4].dimension, 3);
    EXPECT_EQ(variables[7].name, "sc_Density");
    EXPECT_EQ(variables[7].help, "Usermade strand channel");
    // A strand channel can be read in both modes, since its value is repeated for the vertices,
    // but a vertex channel has no single value for a strand.
    EXPECT_TRUE(variables[7].perStrand && variables[7].perVertex);
    EXPECT_EQ(variables[9].name, "vc_Stiffness");
    EXPECT_FALSE(variables[9].perStrand);

    // Two channels of one name: the first is bound.
    EXPECT_THAT(Evaluate("sc_Density", hair, true), ElementsAre(0.5, 2));
}

TEST(StrandExpressions, SampleTheTextureMapAtTheGivenCoordinate) {
    const TestHair hair = MakeHair();
    // The map returns its own coordinate with 1 as the third component, so the result shows which
    // coordinate was sampled.
    const FunctionTextureMap map([](const Vector3f& uvw) { return Vector3f(uvw.x(), uvw.y(), 1); });
    EXPECT_THAT(Evaluate("texture(u, v, 0)", hair, true, 3, {}, &map), ElementsAre(0.25, 0.5, 1, 0.75, 1, 1));
    EXPECT_THAT(Evaluate("texture(u, v, 0)[2] + point", hair, false, 1, {}, &map), ElementsAre(1, 2, 1, 2, 3));
    EXPECT_THAT(Evaluate("texture(u, v, 0)", hair, true, 3), ElementsAre(0, 0, 0, 0, 0, 0)) << "Black without a map";

    // A map that cannot be sampled from many threads is sampled from one.
    const FunctionTextureMap serial(0.5f, false);
    const TestHair many = TestHair::Uniform(5000, 3);
    // 5000 strands of 3 points with 3 components each make 45000 numbers.
    EXPECT_EQ(Evaluate("texture(0, 0, 0)", many, false, 3, {}, &serial), std::vector<double>(45000, 0.5));
}

TEST(StrandExpressions, GiveNoiseOfThePointsTheSameOnAnyNumberOfThreads) {
    const TestHair hair = TestHair::Uniform(3000, 17, 5);
    // The evaluation is wrapped in a lambda so that it runs inside the thread limit set by the
    // caller.
    const auto run = [&] { return Evaluate("noise(P * 3)", hair, false); };
    const std::vector<double> values = WithThreads(8, run);
    EXPECT_EQ(values, WithThreads(1, run));
    ASSERT_EQ(values.size(), 3000u * 17);
    // Constant noise would also agree between thread counts, so two neighbouring points must
    // differ.
    EXPECT_NE(values[1], values[2]);
    EXPECT_TRUE(std::ranges::all_of(values, [](double value) { return value >= 0 && value <= 1; }));
}

}  // namespace
}  // namespace Quorvel::Plumara
