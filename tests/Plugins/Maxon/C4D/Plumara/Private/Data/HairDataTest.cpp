/*
 * Checks the hair and guides values that a host node carries as parameters, from storing and
 * reading them to saving them with a scene. The fixture fills one hair, lets the guides value take
 * over the same strands and offers a holder for values read from the node. Tests then compare
 * array addresses to prove sharing, read single parts through sub-ids, and damage or interrupt a
 * read to see that it ends in a reported failure. The last ones look up the guides belonging to a
 * value and the tags belonging to a mesh copy.
 */
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkOutputStreamBaseContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;
using namespace Testing;

class HairDataTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        node_ = AddObject(Onull);
        // The frame has unit axes and an offset of 10 in y, so object space positions lie 10
        // higher than the strands' own points.
        const Geometry::Xform3f frame = GetCommonValue(HostMatrix(Matrix({0, 10, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
        Fill(hair_.GetHair(), TestHair::Uniform(2, 3).WithIdsFrom(50).WithTransforms(std::vector(2, frame)));
        guides_.SetValue(hair_.GetHair());
        // Takes away whatever the set-up printed, so that the console checks in the tests see
        // their own lines alone.
        TakeConsole();
    }

    // Reads one part of the hair at parameter 1004 through a two-level id. The value stays empty
    // if the node has nothing under that sub-id, as the check with 1006 shows.
    GeData Part(int subId) const {
        DescID id = DescID::UserData(1004, HairData::TypeId);
        id.PushId(DescLevel(subId));
        GeData value;
        node_->GetParameter(id, value);
        return value;
    }

    BaseObject* node_ = nullptr;
    HairData hair_;
    GuidesData guides_;
    // The pointers returned by the node getters look into this value, so each has to be used
    // before the next read refills it.
    GeData holder_;
};

TEST_F(HairDataTest, PassesThroughANodeWithoutCopyingAnArray) {
    hair_.SetHoldsGuides(true);
    ASSERT_TRUE(SetNodeHairData(node_, 1004, &hair_) && SetNodeGuidesData(node_, 1002, &guides_));
    for (const int plug : {1002, 1004}) {
        // Equal addresses prove that both plugs share the one vertex array; equal contents would
        // also pass for a copy.
        EXPECT_EQ(GetNodeHair(node_, plug, holder_)->ReadVertices().data(), hair_.GetHair().ReadVertices().data());
    }
    EXPECT_NE(GetNodeHair(node_, 1002, holder_)->AsGuides(), nullptr);
    // A plug that was not set and the id 0 both give null without printing anything.
    EXPECT_EQ(GetNodeHair(node_, 1008, holder_), nullptr);
    EXPECT_EQ(GetNodeHairData(node_, 0, holder_), nullptr);
    EXPECT_THAT(TakeConsole(), IsEmpty());

    HairData* read = GetNodeHairData(node_, 1004, holder_);
    EXPECT_TRUE(read->HoldsGuides());
    EXPECT_EQ(holder_, GeData(HairData::TypeId, hair_));
    // A new stamp alone makes the two values unequal, though their strands are still the same.
    read->GetHair().SetDirty();
    EXPECT_NE(holder_, GeData(HairData::TypeId, hair_));
}

TEST_F(HairDataTest, NullEmptiesTheStoredValue) {
    // Null fails with a message while the plug has no value yet. Once it has one, null succeeds
    // and empties it, and the hair it was set from keeps its two strands.
    EXPECT_FALSE(SetNodeHairData(node_, 1004, nullptr));
    EXPECT_THAT(TakeConsole(), Contains("SetNodeHairData:: Hair is null"));
    EXPECT_TRUE(SetNodeHairData(node_, 1004, &hair_) && SetNodeHairData(node_, 1004, nullptr));
    EXPECT_EQ(GetNodeHair(node_, 1004, holder_)->GetStrandCount(), 0);
    EXPECT_EQ(hair_.GetHair().GetStrandCount(), 2);
}

TEST_F(HairDataTest, ShowsItsPartsInObjectSpace) {
    SetNodeHairData(node_, 1004, &hair_);
    EXPECT_EQ(Part(HairDataType::StrandCount), GeData(2));
    EXPECT_EQ(Part(HairDataType::VertexCount), GeData(6));
    // Vertex 5 is the last of strand 1, since 1 * 3 + 2 = 5. Its own point (1, 0, 1) is lifted by
    // the frame to y 10. The three points lie at z 0, 0.5 and 1, hence the 0.5 for point 1 below.
    EXPECT_EQ(Part(HairDataType::Vertices).GetContainer()->GetVector(5), Vector(1, 10, 1));
    EXPECT_EQ(Part(HairDataType::StrandPoints).GetContainer()->GetContainer(1).GetVector(1), Vector(1, 10, 0.5));
    // Ids count up from 50, so strand 1 has 51. The next line uses strands that were given no ids,
    // where strand 2 answers with its index.
    EXPECT_EQ(Part(HairDataType::StrandIds).GetContainer()->GetInt32(1), 51);
    EXPECT_EQ(GetStrandIdsAsGeData(TestHair::Uniform(3, 2)).GetContainer()->GetInt32(2), 2);
    EXPECT_EQ(Part(1006), GeData());
}

TEST_F(HairDataTest, ScenesStoreOnlyTheValuesThatAreKept) {
    // The guides alone are marked to be kept. The hair is stored beside them unmarked, so after
    // loading its value is there but has no strands.
    guides_.SetKeepWithScene(true);
    SetNodeHairData(node_, 1004, &hair_);
    SetNodeGuidesData(node_, 1008, &guides_);
    const Filename file(folder_.Path() + "/groom.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    const auto loaded = LoadDocument(file);
    ASSERT_NE(loaded, nullptr);

    const HairData* computed = GetNodeHairData(loaded->GetFirstObject(), 1004, holder_);
    EXPECT_TRUE(computed->GetHair().GetStrandCount() == 0 && !computed->IsKeptWithScene());
    const GuidesData* baked = GetNodeGuidesData(loaded->GetFirstObject(), 1008, holder_);
    EXPECT_TRUE(baked->IsKeptWithScene() && baked->HoldsGuides());
    EXPECT_EQ(GetAllStrands(baked->GetHair()), GetAllStrands(hair_.GetHair()));
}

TEST_F(HairDataTest, ACountBeyondTheStoredBlockFailsTheRead) {
    BaseContainer chunks;
    ASSERT_TRUE(hair_.GetHair().Save(*ChunkOutputStreamBaseContainer::Create(chunks)));
    // Four bytes of 0x7f read as the 32-bit number 2139062143 in either byte order, far more than
    // the stored block can hold. The read has to notice this before it relies on the count.
    chunks.SetMemory(110, std::vector(4, std::byte{0x7f}));
    HyperFile file;
    file.WriteContainer(chunks);
    EXPECT_FALSE(GuidesDataType().ReadData(&guides_, &file, 0));
    EXPECT_THAT(TakeConsole(), ElementsAre("GuidesDataType::ReadData ERROR"));
}

/// Reads the whole value and then throws, as a load that throws part way through leaves its value.
class ThrowingGuidesDataType : public GuidesDataType {
public:
    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override {
        // The result is ignored so that the throw comes after the strands have been read. The
        // value is therefore full at that point, and the empty hair seen by the test has to come
        // from the guard.
        GuidesDataType::ReadData(data, file, level);
        throw std::runtime_error("cut short");
    }
};

TEST_F(HairDataTest, AReadThatThrowsLeavesAnEmptyHairAsAFailedOneDoes) {
    BaseContainer chunks;
    ASSERT_TRUE(hair_.GetHair().Save(*ChunkOutputStreamBaseContainer::Create(chunks)));
    HyperFile file;
    file.WriteContainer(chunks);
    const LogCapture log;
    // The guard turns the exception into a false result and an error in the log that carries the
    // exception's text.
    EXPECT_FALSE(GuardedDataType<ThrowingGuidesDataType>().ReadData(&guides_, &file, 0));
    EXPECT_EQ(guides_.GetHair().GetStrandCount(), 0);
    EXPECT_THAT(log.Errors(), ElementsAre("ReadData failed: cut short"));
}

TEST_F(HairDataTest, FindsTheGuidesOfAValue) {
    // A hair has no guides until some are set, and then gives back the very object that was
    // shared. A guides value answers with its own hair.
    EXPECT_EQ(GetInternalGuides(&hair_), nullptr);
    hair_.GetHair().SetGuides(guides_.GetSharedHair());
    EXPECT_EQ(GetInternalGuides(&hair_), &guides_.GetHair());
    EXPECT_EQ(GetInternalGuides(&guides_), &guides_.GetHair());
}

TEST_F(HairDataTest, FindsATagsTwinOnTheMeshsOwnObject) {
    const auto source = MakeQuadStrip(1);
    // The second UVW tag must exist before SetMesh, because the mesh copy takes the tags the
    // object has at that moment. The twin is then found by type and position among that type, here
    // index 1.
    BaseTag* second = source->InsertTag(UVWTag::Alloc(1), source->GetLastTag());
    hair_.GetHair().SetMesh(source.get(), source.get());
    const TriangleMeshAccess* mesh = hair_.GetHair().GetDistributionMesh();
    EXPECT_EQ(GetDistributionMeshTag(second, mesh), mesh->GetPolygon()->GetTag(Tuvw, 1));
    // This tag was made after the copy, so it has no twin and is returned itself, as happens
    // without a mesh.
    BaseTag* later = source->MakeTag(Tpolygonselection);
    EXPECT_EQ(GetDistributionMeshTag(later, mesh), later);
    EXPECT_EQ(GetDistributionMeshTag(second, nullptr), second);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
