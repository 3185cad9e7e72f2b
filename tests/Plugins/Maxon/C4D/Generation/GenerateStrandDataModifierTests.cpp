/*
 * Tests a modifier that writes one value per strand into a channel, using constants, expressions,
 * distances, inside tests, positions and random numbers. The first fixture runs it on the common
 * test strands, the second on guides grown from a mesh that can be saved and loaded again. Values
 * are read back from the last per-strand channel, which is where the modifier puts a new one. Most
 * tests change a setting or the scene and compare the values before and after. Frozen values are
 * the exception: they must stay the same whatever happens to the seed or the document.
 */
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/ModifierTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Testing::Evaluate;
using G = GenerateStrandDataModifier;
using Method = Quorvel::Plumara::GuideDataGenerator::GenerationMethod;

constexpr auto PerStrand = Plumara::IHair::PerStrand;

/// The values of the last per-strand channel, which the modifier adds.
std::vector<float> GetNewChannel(const Hair& hair) {
    // Channels count from 0, so of two channels the one at index 1 is read. This holds only while
    // the modifier's target is a new channel, added after the others.
    return ToVector(hair.ReadStrandChannel(PerStrand, hair.GetStrandChannelCount(PerStrand) - 1));
}

class GenerateStrandDataModifierTest : public ModifierTest {
protected:
    void SetUp() override {
        ModifierTest::SetUp();
        MakeGroom(PluginId::GenerateStrandDataModifier);
    }

    std::vector<float> GetValues() const { return GetNewChannel(*GetOutput()); }

    /// Values as they are, outside the target range.
    void Measure(Method method) {
        // With the target range in use, the results would not be plain lengths or positions that
        // can be compared with the scene's units.
        Edit(modifier_, G::UseTargetRange, false);
        Edit(modifier_, G::Method, static_cast<int>(method));
    }
};

TEST_F(GenerateStrandDataModifierTest, ANewModifierFillsANewChannelWithTheConstantOfTheTargetRange) {
    ExpectDescriptionToFitDefaults();
    const std::shared_ptr<Hair> output = GetOutput();
    // The test strands bring one channel of their own, and the modifier adds the second.
    ASSERT_EQ(output->GetStrandChannelCount(PerStrand), 2);
    EXPECT_EQ(output->GetStrandChannelNames(PerStrand)[1].View(), L"My Channel");
    EXPECT_EQ(GetValues(), std::vector<float>(StrandCount, 0.0f));
    EXPECT_EQ(GetAllStrands(*output), GetAllStrands(MakeStrands()));
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(GenerateStrandDataModifierTest, ExpressionsSeeTheDocumentsFrameAndFollowIt) {
    Edit(modifier_, G::Expression, String("frame * 2"));
    Measure(Method::SeExpr);
    EXPECT_EQ(GetValues(), std::vector<float>(StrandCount, 0.0f));
    // Giving the time as 7 over the document's frame rate lands on frame 7 at any rate, so the
    // expression yields 7 * 2 = 14.
    Doc().SetTime(BaseTime(7, Doc().GetFps()));
    Evaluate();
    EXPECT_EQ(GetValues(), std::vector<float>(StrandCount, 14.0f));

    Edit(modifier_, G::Method, static_cast<int>(Method::Index));
    // The change of method has to be computed first, so that the check after the next time change
    // concerns the time alone.
    EXPECT_TRUE(HasComputed());
    Doc().SetTime(BaseTime(8, Doc().GetFps()));
    EXPECT_FALSE(HasComputed()) << "Other methods do not depend on the time";
}

TEST_F(GenerateStrandDataModifierTest, TheRegenerateButtonAndTheUndescribedIdRunItAgain) {
    // Shows that nothing is pending, so the computation seen next comes from the button.
    EXPECT_FALSE(HasComputed());
    Press(modifier_, G::RegenerateButton);
    EXPECT_TRUE(HasComputed());
    modifier_->SetParameter(G::Regenerate, 1);
    EXPECT_TRUE(HasComputed());
}

TEST_F(GenerateStrandDataModifierTest, DistancesFollowTheListedObjectsWhenTheyMove) {
    PolygonObject* near = AddQuadStrip();
    PolygonObject* far = AddQuadStrip();
    // The second object stands aside at 50 along z, so the list holds objects at different
    // distances.
    far->SetMg(Matrix(Vector(0, 0, 50), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    InExcludeData list;
    list.InsertObject(near);
    list.InsertObject(far);
    Edit(modifier_, G::Objects, GeData(InExcludeData::TypeId, list));
    Measure(Method::StrandDistanceToObject);
    const std::vector<float> before = GetValues();
    EXPECT_GT(*std::ranges::max_element(before), 0.0f);

    near->SetMg(Matrix(Vector(0, 30, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    Evaluate();
    const std::vector<float> moved = GetValues();
    // The first object rose by 30, and every strand must notice more than 20 of it. Nobody touched
    // the modifier, so the move alone has to trigger the new measurement.
    for (int strand = 0; strand < StrandCount; ++strand) EXPECT_GT(moved[strand], before[strand] + 20) << strand;

    // Putting the object back must restore the values exactly, with nothing left over from the
    // move.
    near->SetMg(Matrix());
    Evaluate();
    EXPECT_EQ(GetValues(), before);
}

// Distances to an object and whether the roots lie inside it are measured alike wherever the hair and the object stand
// together: the distance from the origin that both share is not rounded into the object's place among the strands.
TEST_F(GenerateStrandDataModifierTest, DistancesAndInsideTestsAreAlikeWhereverTheHairAndItsObjectsStand) {
    PolygonObject* strip = AddQuadStrip(2);
    BaseObject* ball = Doc().InsertObject(BaseObject::Alloc(Osphere));
    ball->SetParameter(PRIM_SPHERE_RAD, 0.4);
    // Both places are relative to the hair's mesh. Multiplied by the placement below, they keep
    // the same arrangement at whatever distance it stands.
    const Matrix stripPlace = MatrixMove(Vector(0.3, 2, -0.4)) * MatrixRotX(0.3);
    const Matrix ballPlace = MatrixMove(Vector(0.5, 0, 0.5)) * MatrixRotZ(0.2);
    const auto list = [](BaseObject* object) {
        InExcludeData objects;
        objects.InsertObject(object);
        return GeData(InExcludeData::TypeId, objects);
    };
    std::vector<float> distances, inside;
    for (const double distance : {0.0, 100.0, 1e3, 1e4, 1e5}) {
        SCOPED_TRACE(testing::Message() << distance << " units out");
        // The turn applies at distance 0 too, so the first pass differs from the later ones by the
        // offset alone. At 1e5 that offset is (100000, -37000, 61000).
        const Matrix placement = MatrixMove(distance * Vector(1, -0.37, 0.61)) * MatrixRotY(0.7);
        mesh_->SetMg(placement);
        strip->SetMg(placement * stripPlace);
        ball->SetMg(placement * ballPlace);
        Edit(modifier_, G::Objects, list(strip));
        Measure(Method::StrandDistanceToObject);
        // If the hair did not follow its mesh, it would lose its place beside the objects and the
        // comparison would mean nothing.
        ASSERT_EQ(groom_.hair->GetMg(), placement) << "the hair stands on its mesh";
        const std::vector<float> measured = GetValues();
        // Both methods read the same object list, so the distances to the strip are taken before
        // the ball replaces it.
        Edit(modifier_, G::Objects, list(ball));
        Edit(modifier_, G::Method, static_cast<int>(Method::IsInsideObject));
        const std::vector<float> held = GetValues();
        // The first pass, at distance 0, supplies the values that the later ones are held against.
        // Some roots must lie inside the ball and some outside, or equal results would prove
        // little.
        if (distances.empty()) {
            distances = measured, inside = held;
            EXPECT_GT(std::ranges::count(inside, 1.0f), 0);
            EXPECT_GT(std::ranges::count(inside, 0.0f), 0);
        }
        ASSERT_EQ(measured.size(), distances.size());
        // The error allowed is 10 * 1e-6 = 1e-5. Near 100000, neighbouring floats lie 1/128 apart,
        // about 0.0078, so world positions rounded to float would miss this by far.
        float largest = 0;
        for (std::size_t strand = 0; strand < measured.size(); ++strand)
            largest = std::max(largest, std::abs(measured[strand] - distances[strand]));
        // The strands are 10 long.
        EXPECT_LE(largest, 10 * 1e-6f);
        EXPECT_EQ(held, inside);
    }

    // The hair that moves away from its objects is measured where it stands.
    mesh_->SetMg(Matrix());
    strip->SetMg(stripPlace);
    Edit(modifier_, G::Objects, list(strip));
    // The method is set directly, because the target range has been off since the loop.
    Edit(modifier_, G::Method, static_cast<int>(Method::StrandDistanceToObject));
    const std::vector<float> before = GetValues();
    // Now only the hair rises and the strip stays, the reverse of moving both together.
    mesh_->SetMg(MatrixMove(Vector(0, 30, 0)));
    Testing::Evaluate();
    const std::vector<float> moved = GetValues();
    for (std::size_t strand = 0; strand < moved.size(); ++strand) EXPECT_GT(moved[strand], before[strand] + 20);

    // World positions follow the hair that moves.
    Edit(modifier_, G::Method, static_cast<int>(Method::WorldSpacePosition));
    const std::vector<float> here = GetValues();
    // From (0, 30, 0) to (25, 30, 0) only x changes, so each value must grow by just these 25.
    mesh_->SetMg(MatrixMove(Vector(25, 30, 0)));
    Testing::Evaluate();
    const std::vector<float> there = GetValues();
    ASSERT_EQ(there.size(), here.size());
    for (std::size_t strand = 0; strand < there.size(); ++strand) EXPECT_FLOAT_EQ(there[strand], here[strand] + 25);
}

TEST_F(GenerateStrandDataModifierTest, OnlyTheSettingsOfTheChosenTargetAndMethodCanBeEdited) {
    // Pairs a target and a method with settings that must be open and settings that must be locked
    // under them.
    struct Case {
        int target, method;
        std::vector<int> enabled, disabled;
    };
    const Case cases[] = {
        {1, 0, {G::NewChannelName, G::SampleValueCount}, {G::ExistingChannel, G::Seed, G::Map, G::TargetUvChannel}},
        {0, 1, {G::ExistingChannel, G::Seed}, {G::NewChannelName, G::NewChannelType}},
        {5, 9, {G::TargetUvChannel, G::Map}, {G::SampleValueCount, G::Seed}},
    };
    for (const Case& c : cases) {
        // Nothing is evaluated in between: the enabling has to follow from the parameters as they
        // are set.
        modifier_->SetParameter(G::Target, c.target);
        modifier_->SetParameter(G::Method, c.method);
        for (const int id : c.enabled) EXPECT_TRUE(modifier_->GetEnabling(id)) << id;
        for (const int id : c.disabled) EXPECT_FALSE(modifier_->GetEnabling(id)) << id;
    }
    // The source range depends on its own switch; the last case's target and method stay as they
    // are while it is turned on.
    EXPECT_FALSE(modifier_->GetEnabling(G::SourceMinimum));
    modifier_->SetParameter(G::UseSourceRange, true);
    EXPECT_TRUE(modifier_->GetEnabling(G::SourceMinimum));
}

/// Random values on real guides, which a scene file gives back with the same ids.
class FrozenStrandDataTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        groom_ = AddGroom(AddQuadStrip(2), {PluginId::GuidesFromMeshModifier, PluginId::GenerateStrandDataModifier});
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        Evaluate();
        // Random values make freezing visible, since a new seed would otherwise change them.
        Edit(groom_[1], G::Method, static_cast<int>(Method::Random));
    }

    std::vector<float> GetValues() const { return GetNewChannel(*GetPlugHair(groom_[1], PlugId::OutputStrands)); }

    void SaveAndLoad() {
        SaveAndReload();
        // The pointers held belong to the document before the reload, so the groom is looked up
        // again among the top-level objects. The generator is the hair's first child and the
        // modifier its last.
        for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext())
            if (object->GetType() == PluginId::HairObject)
                groom_ = {object, {object->GetDown(), object->GetDownLast()}};
        Evaluate();
    }

    Groom groom_;
};

TEST_F(FrozenStrandDataTest, FrozenValuesAreKeptInTheNodeAndSurviveAReloadACopyAndNewSeeds) {
    Edit(groom_[1], G::StoreValues, true);
    const std::vector<float> frozen = GetValues();
    ASSERT_EQ(frozen.size(), 20u);
    EXPECT_EQ(GetNodeFloatArraySize(groom_[1], G::StoredValues), 20u);
    GeData holder;
    std::vector<int> ids;
    GetNodeIntegerArray(groom_[1], G::StoredStrandIds, holder)->GetVectorOfInt(ids);
    // The stored ids must be those of the incoming guides in the same order, as they tell which
    // strand a stored value belongs to. They are converted to int only for the comparison.
    const auto guideIds = ToVector(GetPlugHair(groom_[0], PlugId::OutputGuides)->ReadStrandIds());
    EXPECT_EQ(std::vector<int>(guideIds.begin(), guideIds.end()), ids);

    Edit(groom_[1], G::Seed, 9);
    EXPECT_EQ(GetValues(), frozen);
    SaveAndLoad();
    EXPECT_EQ(GetValues(), frozen);
    // Another seed after loading shows that the values still come from the node and not from a
    // fresh computation.
    Edit(groom_[1], G::Seed, 10);
    EXPECT_EQ(GetValues(), frozen);
    // The clone carries the stored values along; its modifier is found as the last child, as in
    // the original.
    const BaseObject* copy = Doc().InsertObject(groom_.hair->GetClone());
    Evaluate();
    EXPECT_EQ(GetNewChannel(*GetPlugHair(copy->GetDownLast(), PlugId::OutputStrands)), frozen);

    // The seed is 10 by now, so letting go of the stored values gives other numbers than the
    // frozen ones, and the array in the node is emptied.
    Edit(groom_[1], G::StoreValues, false);
    EXPECT_NE(GetValues(), frozen);
    EXPECT_EQ(GetNodeFloatArraySize(groom_[1], G::StoredValues), 0u);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
