/*
 * Follows scene data from the host to the renderer's nodes: a matrix and a point are converted
 * directly, a RenderSession then turns evaluated documents into nodes, and finally a script drives
 * the whole host program. The session tests change the document, evaluate it, update the session
 * and read the nodes back from its universe. Evaluation has to come before the update, so the
 * export test joins the two in one lambda.
 */
#include "Platform/Arnold/Integration/ArnoldTag.h"
#include "Platform/Arnold/Integration/Conversions.h"
#include "Platform/Arnold/Integration/Registration.h"
#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Host/HostTest.h"

using namespace testing;
using namespace Quorvel::Testing;

namespace {

using Integration = HostTest;

TEST_F(Integration, ConvertedMatrixMovesConvertedPointsAsTheHostDoes) {
    const Matrix matrix({1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {-1, -2, 5});
    const Vector point(2, 3, 5);
    AtVector local, world;
    C4DVector2Ai(point, local, 2, true);
    C4DVector2Ai(matrix * point, world, 2, true);
    // A scale of 2 turns (2, 3, 5) into (4, 6, -10): the lengths double and z changes sign.
    EXPECT_EQ(local, (AtVector{4, 6, -10}));

    const AtMatrix m = C4DMatrix2Ai(matrix, 2);
    // The point counts as a row vector, so row 3 is the translation and is added without a weight.
    const auto moved = [&](int i) {
        return local.x * m.rows[0][i] + local.y * m.rows[1][i] + local.z * m.rows[2][i] + m.rows[3][i];
    };
    EXPECT_EQ(world, (AtVector{moved(0), moved(1), moved(2)}));
}

TEST_F(Integration, UpdateExportsOnlyWhatChanged) {
    PolygonObject& grid = AddGrid();
    PolygonObject& other = AddGrid();
    Arnold::RenderSession session;
    const auto& nodes = session.GetContext().universe.nodes;
    const auto update = [&] {
        Evaluate();
        return session.Update(Doc());
    };
    EXPECT_EQ(update(), 2);
    EXPECT_EQ(update(), 0);

    // Two objects change but the count is 1: the hidden grid loses its node, and only the edited
    // one is exported again.
    other.SetRenderMode(MODE_OFF);
    grid.GetPointW()[0] = Vector(1, 2, 3);
    // Points written through the pointer announce nothing by themselves; this message tells the
    // object that they changed.
    grid.Message(MSG_UPDATE);
    EXPECT_EQ(update(), 1);
    ASSERT_THAT(nodes, SizeIs(1));
    EXPECT_EQ(AiArrayGet<AtVector>(AiNodeGetArray(&nodes.front(), "vlist"), 0), (AtVector{1, 2, -3}));

    grid.SetRelPos({0, 0, 5});
    EXPECT_EQ(update(), 1);
    EXPECT_EQ(AiArrayGet<AtMatrix>(AiNodeGetArray(&nodes.front(), "matrix"), 0).rows[3][2], -5);

    grid.Delete();
    update();
    EXPECT_THAT(nodes, IsEmpty());
}

TEST_F(Integration, SplinesTakeTheirWidthFromTheTag) {
    // The tag's type has to be registered before MakeTag can create one.
    ASSERT_TRUE(Arnold::RegisterIntegration());
    auto& spline = *AddObject(Ospline).As<SplineObject>();
    spline.ResizeObject(2, 0);
    spline.GetPointW()[1] = Vector(0, 1, 0);
    spline.MakeTag(ARNOLD_TAG)->SetParameter(C4DAI_SPLINE_WIDTH, 3.0);
    Evaluate();

    Arnold::RenderSession session;
    session.Update(Doc());
    ASSERT_THAT(session.GetContext().universe.nodes, SizeIs(1));
    // A width of 3 arrives as a radius of 1.5. Each also holds for an empty array, hence the
    // separate check that there are values.
    EXPECT_THAT(AiArrayMapKey<float>(AiNodeGetArray(&session.GetContext().universe.nodes.front(), "radius")),
                AllOf(Not(IsEmpty()), Each(1.5f)));
}

TEST(ArnoldScript, RendersAndReadsTheNodes) {
    const TemporaryFolder folder;
    WriteFile(folder.File("test.py"), R"(
import arnold_dump, host, math
host.add_object("Sphere")["Radius"] = 50
host.render("scene.txt", "Arnold")
[mesh] = arnold_dump.read("scene.txt")
assert mesh.entry == "polymesh" and sum(mesh["nsides"]) == len(mesh["vidxs"]) > 0
assert all(math.isclose(math.hypot(*point), 50, rel_tol=1e-6) for point in mesh["vlist"])
try:
    host.render("missing/scene.txt")
    raise SystemExit("a failed render went unnoticed")
except host.Error:
    pass
)");
    // The script names its files relative to the folder, so the shell changes there first. A
    // failed assert or the SystemExit ends the program with a status other than 0.
    const std::string command = "cd '" + folder.Path() + "' && '" + BuildPath("bin/plumara-host") + "' test.py";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
