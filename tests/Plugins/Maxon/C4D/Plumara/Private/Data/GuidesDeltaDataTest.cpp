/*
 * Checks that edits to guides survive being set on a node, saved and loaded, and that a failed
 * load is marked in the value. The edits travel as a custom data type of the host, so they pass
 * through GeData and HyperFile. Reading reports failure by its result and by a damaged mark, and
 * keeps what it had read.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"

#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueWriter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using GuidesDeltaDataTest = Testing::PluginTest;

constexpr int DeltaId = 2000;

TEST_F(GuidesDeltaDataTest, EditsReplaceEarlierOnesAndAreSavedWithTheScene) {
    BaseObject* node = AddObject(Onull);
    GuidesDeltaData edits;
    ASSERT_TRUE(SetNodeGuidesDeltaData(node, DeltaId, &edits));
    edits.GetDelta().SetInputGuideCount(7);
    edits.GetDelta().SetPerStrandRotationAngleDelta(3, 0.5f);
    // Edits with content still compare equal to the default value, so a comparison of the host's
    // values cannot tell whether edits have changed.
    EXPECT_EQ(GeData(GuidesDeltaData::TypeId, edits), GeData::Default(GuidesDeltaData::TypeId));
    // The node already holds the empty edits set above, and the filled ones must replace them.
    ASSERT_TRUE(SetNodeGuidesDeltaData(node, DeltaId, &edits));
    // A null value is refused, and the edits set before it are the ones found after loading.
    EXPECT_FALSE(SetNodeGuidesDeltaData(node, DeltaId, nullptr));

    const Filename file(folder_.Path() + "/groom.c4d");
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    const auto loaded = LoadDocument(file);
    ASSERT_NE(loaded, nullptr);
    GeData holder;
    const GuidesDelta& delta = GetNodeGuidesDeltaData(loaded->GetFirstObject(), DeltaId, holder)->GetDelta();
    EXPECT_EQ(delta.GetChanges(), edits.GetDelta().GetChanges());
    // Makes sure that the equality above is not between two values without changes.
    EXPECT_NE(delta.GetChanges(), GuidesDelta::NoChanges);

    DescID id = DescID::UserData(DeltaId, GuidesDeltaData::TypeId);
    // The second level of the id reaches into the value: the strand count is the 7 set as the
    // input guide count.
    id.PushId(DescLevel(GuidesDeltaDataType::StrandCount));
    EXPECT_TRUE(loaded->GetFirstObject()->GetParameter(id, holder));
    EXPECT_EQ(holder, GeData(7));
}

/// Reads the whole value and then throws, as a load that throws part way through leaves its value.
class ThrowingGuidesDeltaDataType : public GuidesDeltaDataType {
public:
    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override {
        // The base class fills the value first, so the exception leaves complete data behind.
        GuidesDeltaDataType::ReadData(data, file, level);
        throw std::runtime_error("cut short");
    }
};

TEST_F(GuidesDeltaDataTest, AReadThatFailsOrThrowsMarksTheValueDamaged) {
    GuidesDeltaData edits;
    // Nothing was written to this file, so the read finds no container and fails by its result
    // rather than by an exception.
    HyperFile missing;
    EXPECT_FALSE(GuidesDeltaDataType().ReadData(&edits, &missing, 0));
    EXPECT_THAT(TakeConsole(), testing::Contains("GuidesDeltaDataType::ReadData ERROR"));
    EXPECT_TRUE(edits.IsDamaged());

    // What could be read is kept.
    GuidesDelta stored;
    stored.SetInputGuideCount(7);
    BaseContainer values;
    BaseContainerValueWriter writer(values);
    stored.Save(writer, GuidesDelta::Changes::All);
    HyperFile whole;
    whole.WriteContainer(values);
    GuidesDeltaData thrown;
    // The guard turns the exception into a result of false, so that it does not reach the host,
    // and marks the value as damaged.
    EXPECT_FALSE(GuardedDataType<ThrowingGuidesDeltaDataType>().ReadData(&thrown, &whole, 0));
    EXPECT_TRUE(thrown.IsDamaged());
    EXPECT_EQ(thrown.GetDelta().GetInputGuideCount(), 7);
    TakeConsole();
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
