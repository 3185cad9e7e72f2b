/*
 * Pins down the byte offsets of the public records and the number of particles for each constraint
 * type, so that a reordered field or a changed type number fails here.
 */
#include <gmock/gmock.h>

#include <cstddef>

#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {
namespace {

using testing::ElementsAre;

TEST(SolverRecords, FieldsLieWhereClientsAndKernelsExpectThem) {
    using P = Ruvo_ParticleDescription;
    // The first listed field starts at 4, behind four leading bytes. The inertia ends at 88 + 12 =
    // 100, and the mesh pointer moves on to 104 because it is aligned to eight bytes.
    EXPECT_THAT(
        (std::vector{offsetof(P, x), offsetof(P, v), offsetof(P, mass), offsetof(P, type), offsetof(P, collisionGroup),
                     offsetof(P, radius), offsetof(P, frictionCoefficient), offsetof(P, restitutionCoefficient),
                     offsetof(P, rotation.imag), offsetof(P, rotation.real), offsetof(P, angularVelocity),
                     offsetof(P, inertiaMoment), offsetof(P, polygonMesh)}),
        ElementsAre(4, 16, 28, 32, 36, 40, 52, 56, 60, 72, 76, 88, 104));
    using C = Ruvo_ConstraintDescription;
    EXPECT_THAT((std::vector{offsetof(C, type), offsetof(C, particleIds), offsetof(C, stiffness),
                             offsetof(C, collisionGroup), offsetof(C, radius), offsetof(C, frictionCoefficient)}),
                ElementsAre(4, 8, 24, 36, 40, 44));
    EXPECT_EQ(offsetof(Ruvo_SolverParams, hasOpenCL), 32u);
    EXPECT_EQ(offsetof(Ruvo_VisualizerSettings, particleSize), 84u);
}

TEST(SolverRecords, ConstraintTypesUseTheirNumberOfParticles) {
    std::vector<int> counts;
    for (unsigned type = 0; type <= 18; ++type) counts.push_back(GetConstraintParticleCount(ConstraintType(type)));
    // The position in the list is the number of the type; type 4, for example, takes four
    // particles.
    EXPECT_THAT(counts, ElementsAre(2, 3, 2, 3, 4, 2, 3, 3, 4, 2, 3, 2, 3, 2, 2, 4, 4, 2, 2));
}

}  // namespace
}  // namespace Quorvel::Ruvo
