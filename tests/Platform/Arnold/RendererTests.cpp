/*
 * Exercises the node and array functions of the renderer through two channels: the text that
 * DumpNodes writes for a universe and the messages that TakeMessages hands over. Misuse has to
 * leave a message and an unchanged dump, while correct use has to leave the exact dump and no
 * message. Both tests start from the fixture's one curves node.
 */
#include <gmock/gmock.h>

#include "Platform/Arnold/Renderer/Dump.h"
#include "Platform/Arnold/Renderer/Messages.h"

using namespace testing;

namespace {

class Renderer : public Test {
protected:
    // Members are initialised before this body runs, so it discards messages from creating the
    // node as well as those left by earlier tests.
    Renderer() { Arnold::TakeMessages(); }

    // Declared before the node, whose initialiser already needs the universe.
    AtUniverse universe;
    AtNode* node = AiNode(&universe, "curves", "A \"b\"");
};

TEST_F(Renderer, MisuseIsLoggedAndChangesNothing) {
    // Two elements at two keys make four floats, so index 4 and key 2 below are the first ones
    // past the end.
    AiNodeMakeArray<float>(node, "radius", 2, 2);
    AtArray* radius = AiNodeGetArray(node, "radius");
    const std::string before = Arnold::DumpNodes(universe);
    const std::function<void()> misuses[] = {
        [&] { EXPECT_FALSE(AiArraySet(radius, 4, 1.0f)); },
        [&] { EXPECT_FALSE(AiArraySet(radius, 0, 1)); },
        [&] { EXPECT_THAT(AiArrayMapKey<float>(radius, 2), IsEmpty()); },
        [&] { EXPECT_THAT(AiArrayMapKey<AtVector>(radius), IsEmpty()); },
        [&] { EXPECT_FALSE(AiArrayAllocate(1, 0, AI_TYPE_INT)); },
        [&] { AiNodeSetArray(node, "radius", AiArrayAllocate(1, 1, AI_TYPE_INT)); },
        [&] { AiNodeSetArray(node, "undeclared", AiArrayAllocate(1, 1, AI_TYPE_INT)); },
        [&] { AiNodeSetStr(node, "mode", "wavy"); },
        [&] { AiNodeSetFlt(node, "mode", 1); },
        [&] { EXPECT_FALSE(AiNodeDeclare(node, "radius", "uniform FLOAT")); },
        [&] { EXPECT_FALSE(AiNodeDeclare(node, "id", "uniform")); },
        [&] { EXPECT_FALSE(AiNode(&universe, "teapot", "")); },
    };
    for (const auto& misuse : misuses) {
        misuse();
        // Taking the messages empties the log, so each misuse must account for exactly one. The
        // pointer difference prints the index of the failing case.
        EXPECT_THAT(Arnold::TakeMessages(), SizeIs(1)) << &misuse - misuses;
    }
    EXPECT_EQ(Arnold::DumpNodes(universe), before);
}

TEST_F(Renderer, DumpHoldsEveryKeyAndUserParameter) {
    AiNodeMakeArray<AtVector>(node, "points", 3, 2)[0] = {0.1f, -2, 1e-7f};
    // Element 2 of key 1 lies at 1 * 3 + 2 = 5 in the flat array, which the next line reads.
    AiArrayMapKey<AtVector>(AiNodeGetArray(node, "points"), 1)[2] = {7, 8, 9};
    EXPECT_EQ(AiArrayGet<AtVector>(AiNodeGetArray(node, "points"), 5), (AtVector{7, 8, 9}));
    // Repeating an identical declaration is accepted and still gives a single line in the dump.
    EXPECT_TRUE(AiNodeDeclare(node, "id", "uniform UINT") && AiNodeDeclare(node, "id", "uniform UINT"));
    // The value is above 2147483647, so it would not survive as a signed int.
    AiNodeMakeArray<unsigned>(node, "id", 1)[0] = 4000000000;
    AiNode(&universe, "polymesh", node->name);

    EXPECT_EQ(Arnold::DumpNodes(universe), R"(curves "A \"b\""
  basis "bezier"
  mode "ribbon"
  min_pixel_width 0
  points 3 2 VECTOR
    0.1 -2 1e-07 0 0 0 0 0 0 0 0 0
    0 0 0 7 8 9
  declare id uniform UINT
  id 1 1 UINT
    4000000000
polymesh "A \"b\".1"
)");
    EXPECT_THAT(Arnold::TakeMessages(), IsEmpty());
}

}  // namespace
