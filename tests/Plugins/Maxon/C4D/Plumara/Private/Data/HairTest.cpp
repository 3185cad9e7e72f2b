/*
 * Checks what a hair owns and what it shares: its change stamp, its arrays, its displacement map
 * and its distribution mesh. A copy shares the arrays but gets a mesh of its own, and it must go
 * on working once its source is gone. The mesh tests follow the reference count through setting,
 * retaining and releasing, with adapters holding references beside the hair. The last test loads
 * strands from a file, plain and mirrored.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"

#include <set>

#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/FunctionTextureMap.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using HairTest = PluginTest;

TEST_F(HairTest, EveryChangeHasItsOwnStampWhichCopiesKeep) {
    Hair hair, copy;
    // The set starts with the stamp of the untouched hair, so an insert fails if any later stamp
    // repeats it or an earlier one.
    std::set stamps{hair.GetDirty()};
    for (int i = 0; i < 100; ++i) {
        hair.SetDirty();
        EXPECT_TRUE(stamps.insert(hair.GetDirty()).second);
    }
    copy.CopyFrom__deprecated(hair);
    EXPECT_EQ(copy.GetDirty(), hair.GetDirty());
    copy.Clear();
    EXPECT_EQ(copy.GetDirty(), 0u);
}

TEST_F(HairTest, AWholeCopySharesTheArraysAndOutlivesTheSourceAndItsMap) {
    Hair copy;
    {
        // The source, its strands and its last local map reference end with this scope, so the
        // checks behind it read from the copy alone.
        TestHair strands = TestHair::Uniform(2, 3).WithIdsFrom(1);
        strands.AddTextureChannel(IHair::PerStrand, std::vector<Vector3f>(2));
        Hair hair;
        Fill(hair, strands);
        // The strip is a temporary that dies at the end of this statement, so the hair has to take
        // a copy of it.
        hair.SetMesh(MakeQuadStrip(2).get(), nullptr);
        hair.ShareDisplacementMap(std::make_shared<FunctionTextureMap>(0.25f));
        hair.SetDisplacementOffset(2);
        hair.SetDisplacementTextureChannel(1);

        copy.CopyFrom__deprecated(hair);
        // Equal addresses show shared arrays. The mesh is the exception: the two handles must
        // differ.
        EXPECT_EQ(copy.ReadVertices().data(), hair.ReadVertices().data());
        EXPECT_EQ(copy.ReadStrandIds().data(), hair.ReadStrandIds().data());
        EXPECT_EQ(copy.ReadTextureCoordinates(0).data(), hair.ReadTextureCoordinates(0).data());
        EXPECT_NE(copy.GetDistributionMesh(), hair.GetDistributionMesh());
    }
    EXPECT_EQ(copy.GetDistributionMeshSA()->GetPolygonCount(), 2);
    EXPECT_EQ(copy.GetDisplacementMap()->Evaluate(Vector3f()), 0.25f);
    EXPECT_EQ(copy.GetDisplacementOffset(), 2);
    EXPECT_EQ(copy.GetDisplacementTextureChannel(), 1);

    copy.Clear();
    EXPECT_EQ(copy.GetStrandCount() + copy.GetTextureCoordinateChannelCount(), 0);
    EXPECT_FALSE(copy.HasDistributionMesh());
}

TEST_F(HairTest, TheMeshIsACopyInItsSourcesSpaceThatOutlivesTheHair) {
    BaseObject* source = AddObject(Onull);
    // The source stands at y 3. Bringing the mesh into its space takes 3 off each height, so the
    // strip's corner (1, 0, 1) is read as (1, -3, 1) below.
    source->SetMg(Matrix(Vector(0, 3, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    auto hair = std::make_unique<Hair>();
    EXPECT_EQ(hair->GetDistributionMeshSA(), nullptr);
    hair->SetMesh(MakeQuadStrip(1).get(), source);
    EXPECT_EQ(hair->GetMappingChannelCount(), 1);

    const auto mesh = hair->GetDistributionMeshSA();
    // Setting the handle the hair already has must not release the mesh on the way.
    hair->SetDistributionMesh(hair->GetDistributionMesh());
    EXPECT_TRUE(hair->HasDistributionMesh());
    // Setting null does not leave a null handle but one that IsBeingEdited recognises and that
    // does not count as a mesh. Releasing the last reference, in the next test, does end in null.
    hair->SetDistributionMesh(nullptr);
    EXPECT_TRUE(IsBeingEdited(hair->GetDistributionMesh()));
    EXPECT_FALSE(hair->HasDistributionMesh());
    // The adapter holds a reference of its own, so the vertex can still be read after the hair is
    // gone.
    hair.reset();
    EXPECT_THAT(mesh->GetVertex(3), IsNear(Vector3f(1, -3, 1)));
}

TEST_F(HairTest, ReleasingTheLastReferenceLeavesNoHandle) {
    Hair hair;
    EXPECT_FALSE(hair.RetainDistributionMesh());
    hair.SetMesh(MakeQuadStrip(1).get(), nullptr);
    // The operands run from left to right: retaining makes two references, the first release goes
    // back to one and the mesh stays. The release on the next line drops the last.
    EXPECT_TRUE(hair.RetainDistributionMesh() && hair.ReleaseDistributionMesh() && hair.HasDistributionMesh());
    EXPECT_TRUE(hair.ReleaseDistributionMesh());
    EXPECT_EQ(hair.GetDistributionMesh(), nullptr);
    EXPECT_FALSE(hair.ReleaseDistributionMesh());
}

TEST_F(HairTest, ReleasingItsOwnReferenceLetsAnAdapterKeepTheMesh) {
    Hair hair;
    hair.SetMesh(MakeQuadStrip(1).get(), nullptr);
    auto adapter = hair.GetDistributionMeshSA();
    ASSERT_TRUE(adapter);
    // The hair gives up its handle at once, even though the adapter keeps the mesh and its four
    // vertices alive.
    EXPECT_TRUE(hair.ReleaseDistributionMesh());
    EXPECT_EQ(hair.GetDistributionMesh(), nullptr);
    EXPECT_EQ(adapter->GetVertexCount(), 4);
    // The last reference goes before a new mesh is set, so SetMesh must not release the old one
    // again.
    adapter.reset();
    hair.SetMesh(MakeQuadStrip(1).get(), nullptr);  // gives up nothing that is gone
    EXPECT_TRUE(hair.HasDistributionMesh());
}

TEST_F(HairTest, LoadsAFileMirroredOnRequest) {
    const std::wstring path = ToWString(String(SourcePath("tests/Alembic/Fixtures/hair_export.abc")));
    Hair plain, mirrored;
    ASSERT_TRUE(plain.LoadFromFile(path.c_str(), {}, false) && mirrored.LoadFromFile(path.c_str(), {}, true));
    std::vector<Vector3f> expected = GetAllVertices(plain);
    // Mirroring flips the sign of z and nothing else.
    for (Vector3f& vertex : expected) vertex.z() *= -1;
    EXPECT_EQ(GetAllVertices(mirrored), expected);
    // Makes sure the file has points off the plane z = 0; otherwise the mirrored strands would
    // equal the plain ones and the test would prove nothing.
    EXPECT_NE(GetAllVertices(plain), expected);
    EXPECT_EQ(mirrored.GetCoordinateSpace(), plain.GetCoordinateSpace());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
