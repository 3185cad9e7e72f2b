/*
 * Looks up each registered operator by name and by type number and checks that both lead to the
 * same definition, then checks the order of the definitions and the names used for groom files.
 * The table is the reference: its names and numbers are stored in files, so changing an entry here
 * means existing files no longer match.
 */
#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

#include <gtest/gtest.h>

namespace Quorvel::Plugins::Plumara {
namespace {

// Listed in registration order: groom templates and menus see the operators in this order.
TEST(OperatorDefinitionLibraryTest, KnowsTheNamesAndTypesThatGroomFilesStoreInTheirOrder) {
    // The order is neither by number nor by name: 10002 comes before 10001. Sorting the table
    // would break the order check below.
    const std::pair<const char*, int> operators[] = {
        {"PolygonMesh", 10000},
        {"PolylineMesh", 10002},
        {"Curves", 10001},
        {"Sphere", 10003},
        {"Cache", 23},
        {"Curl", 0},
        {"Detail", 1},
        {"Frizz", 3},
        {"GenerateStrandData", 27},
        {"Gravity", 16},
        {"GuideCluster", 5},
        {"EditGuides", 2},
        {"GuidesFromCurves", 7},
        {"GuidesFromHair", 9},
        {"GuidesFromMesh", 6},
        {"HairCluster", 13},
        {"HairFromGuides", 8},
        {"GroundStrands", 4},
        {"Length", 10},
        {"MeshFromStrands", 11},
        {"Multiplier", 20},
        {"Propagation", 21},
        {"PushAwayFromSurface", 19},
        {"RenderSettings", 12},
        {"SurfaceComb", 14},
        {"RotateStrands", 15},
        {"Symmetry", 18},
        {"ResolveCollisions", 31},
        {"NormalizeStrands", 32},
        {"Weaver", 34},
        {"AdoptExternalGuides", 33},
        {"Clump", 26},
        {"Oscillator", 35},
        {"ChangeWidth", 36},
        {"Scatter", 38},
    };
    const OperatorDefinitionLibrary& library = OperatorDefinitionLibraryInstance();
    const Core::OperatorDefinition* previous = nullptr;
    for (const auto& [name, type] : operators) {
        const Core::OperatorDefinition* definition = library.GetDefinition(name);
        ASSERT_TRUE(definition) << name;
        EXPECT_EQ(library.GetDefinition(static_cast<Core::OperatorTypeId>(type)), definition) << name;
        // The library keeps its definitions in one block, in the order they were added.
        if (previous) {
            // Comparing addresses works because the definitions share one block. An operator
            // registered in a different place fails here even if its name and type are right.
            EXPECT_LT(previous, definition) << name;
        }
        previous = definition;
    }
    // These numbers must find nothing. Among them is 17, the type that the Shells definition
    // carries, so that operator is not in the library.
    for (const Core::OperatorTypeId type : {17, 22, 24, 25, 28, 29, 30, 37, 39})
        EXPECT_FALSE(library.GetDefinition(type));
    EXPECT_STREQ(library.GetFileExtension(), L".plgroom");
    EXPECT_STREQ(library.GetRootElementName(), "Groom");
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
