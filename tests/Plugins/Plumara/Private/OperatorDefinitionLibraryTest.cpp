#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

#include <gtest/gtest.h>

namespace Quorvel::Plugins::Plumara {
namespace {

TEST(OperatorDefinitionLibraryTest, KnowsTheNamesAndTypesThatGroomFilesStore) {
    const std::pair<const char*, int> operators[] = {
        {"PolygonMesh", 10000},
        {"PolylineMesh", 10002},
        {"Curves", 10001},
        {"Sphere", 10003},
        {"Cache", 23},
        {"Curl", 0},
        {"Detail", 1},
        {"Frizz", 3},
        {"Gravity", 16},
        {"GuideCluster", 5},
        {"GuidesFromCurves", 7},
        {"GuidesFromHair", 9},
        {"GuidesFromMesh", 6},
        {"HairCluster", 13},
        {"HairFromGuides", 8},
        {"Length", 10},
        {"MeshFromStrands", 11},
        {"Multiplier", 20},
        {"PushAwayFromSurface", 19},
        {"RenderSettings", 12},
        {"ResolveCollisions", 31},
        {"SurfaceComb", 14},
        {"RotateStrands", 15},
        {"Symmetry", 18},
        {"NormalizeStrands", 32},
        {"AdoptExternalGuides", 33},
        {"Clump", 26},
        {"Oscillator", 35},
        {"ChangeWidth", 36},
        {"Weaver", 34},
        {"GroundStrands", 4},
        {"GenerateStrandData", 27},
        {"Propagation", 21},
        {"Scatter", 38},
    };
    const OperatorDefinitionLibrary& library = OperatorDefinitionLibraryInstance();
    for (const auto& [name, type] : operators) {
        const Core::OperatorDefinition* definition = library.GetDefinition(name);
        ASSERT_TRUE(definition) << name;
        EXPECT_EQ(library.GetDefinition(static_cast<Core::OperatorTypeId>(type)), definition) << name;
    }
    for (const Core::OperatorTypeId type : {17, 25, 37, 39}) EXPECT_FALSE(library.GetDefinition(type));
    EXPECT_STREQ(library.GetFileExtension(), L".plgroom");
    EXPECT_STREQ(library.GetRootElementName(), "Groom");
}

}  // namespace
}  // namespace Quorvel::Plugins::Plumara
