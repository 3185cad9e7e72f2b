/*
 * Asks a generator which of several boxes hold given points, in bulk through Evaluate and one
 * point at a time. The container owns the meshes and hands out the generator, and Evaluate returns
 * a flat list of floats whose stride depends on the method. The edge cases are no points, no
 * meshes and a method value that is not known.
 */
#include <gmock/gmock.h>

#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"
#include "Support/Foundation/AssertionCounter.h"
#include "Support/Geometry/TestMesh.h"

namespace Quorvel::Plumara {
namespace {

using namespace testing;
using Geometry::Vector3f;
using Mesh = RuvoDataGenerator::WorldSpacePolygonMesh;
using Quorvel::Testing::TestMesh;

Mesh MakeMesh(const TestMesh& shape, const Vector3f& offset = {}) {
    Mesh mesh;
    static_cast<Geometry::PolygonMesh&>(mesh) = shape.ToPolygonMesh();
    mesh.meshToPointsTransform.setTranslation(offset);
    return mesh;
}

class DataGenerator : public Test {
protected:
    /// A box of 2 at the origin, a box of 1 inside it, and a box of 2 at x = 10.
    DataGenerator() {
        container.SetMeshes({MakeMesh(TestMesh::Box({2, 2, 2})), MakeMesh(TestMesh::Box()),
                             MakeMesh(TestMesh::Box({2, 2, 2}), {10, 0, 0})});
    }

    RuvoDataGeneratorContainer container;
    // Bound before the constructor body runs, so SetMeshes has to keep the same generator object
    // for this reference to see the meshes.
    RuvoDataGenerator& generator = container.GetGenerator();
};

TEST_F(DataGenerator, TellsWhichMeshesHoldEachPoint) {
    const Vector3f points[] = {{0, 0.2f, 0}, {10, 0, 0}, {5, 0, 0}};
    EXPECT_THAT(generator.Evaluate(points, RuvoDataGenerator::IsInsideAny), ElementsAre(1, 1, 0));
    // One row for each point with one value for each mesh: the first point gives 1, 1, 0 and the
    // second 0, 0, 1.
    EXPECT_THAT(generator.Evaluate(points, RuvoDataGenerator::IsInsideEach), ElementsAre(1, 1, 0, 0, 0, 1, 0, 0, 0));
    // The first mesh that holds the point answers: the big box, whose top is 0.8 above it along Y.
    const std::vector<float> deep = generator.Evaluate(points, RuvoDataGenerator::IsInsideDistanceAndNormal);
    // Five floats for each of the three points: the flag, the distance and the three parts of the
    // normal. Index 3 is thus the first normal's Y, and index 10 the third point's flag.
    ASSERT_EQ(deep.size(), 15u);
    EXPECT_EQ(deep[0], 1);
    // The small box also holds the point, but its top at 0.5 would give 0.3. The absolute value
    // leaves the sign open.
    EXPECT_NEAR(std::abs(deep[1]), 0.8f, 1e-5f);
    EXPECT_NEAR(std::abs(deep[3]), 1, 1e-5f);
    EXPECT_THAT(std::vector(deep.begin() + 10, deep.begin() + 11), ElementsAre(0));
    EXPECT_THAT(generator.Evaluate({}, RuvoDataGenerator::IsInsideEach), IsEmpty());
}

TEST_F(DataGenerator, SinglePointsNeedNoEvaluationFirst) {
    EXPECT_TRUE(generator.IsInsideAnyObject({10, 0.5f, 0}));
    EXPECT_THAT(generator.IsInsideEachObject({0, 0, 0}), ElementsAre(1, 1, 0));
    float distance = 0;
    Vector3f normal;
    EXPECT_TRUE(generator.GetInsideDistanceAndNormal({0.1f, 0, 0}, distance, normal));
    // Between the first box, which ends at x = 1, and the third, which starts at x = 9.
    EXPECT_FALSE(generator.IsInsideAnyObject({4, 0, 0}));
}

TEST_F(DataGenerator, WithoutMeshesNothingIsInside) {
    RuvoDataGeneratorContainer empty;
    const Vector3f points[] = {{0, 0, 0}};
    EXPECT_THAT(empty.GetGenerator().Evaluate(points, RuvoDataGenerator::IsInsideAny), ElementsAre(0));
    EXPECT_THAT(empty.GetGenerator().Evaluate(points, RuvoDataGenerator::IsInsideEach), IsEmpty());
    // A miss still fills its five floats: flag 0, distance 0 and the unit normal +Z, so readers
    // never get a normal of no length.
    EXPECT_THAT(empty.GetGenerator().Evaluate(points, RuvoDataGenerator::IsInsideDistanceAndNormal),
                ElementsAre(0, 0, 0, 0, 1));
}

TEST_F(DataGenerator, AnUnknownMethodFails) {
    const Quorvel::Testing::AssertionCounter failures;
    const Vector3f points[] = {{0, 0, 0}};
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW looks at the type alone, so the inner handler checks the message
                // and throws the exception on.
                generator.Evaluate(points, static_cast<RuvoDataGenerator::GenerationMethod>(3));
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Assert failed");
                throw;
            }
        },
        std::logic_error);
}

}  // namespace
}  // namespace Quorvel::Plumara
