// Hair without roots whose frames are turned by strand rotations: it must come back from a scene as it was saved.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromMeshStripsModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/RotateModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Strands/GatherStrands.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Geometry::Vector3f;
using Testing::Edit;
using Testing::Evaluate;

// Builds hair with no surface under it in two ways and compares hair by the bytes it saves. Frames
// are brought up to date when `ReadStrandToObjectTransforms` is called, so the helpers read them
// before saving; otherwise two equal hairs could differ just because one had been read and the
// other had not.
class TurnedFramesTest : public Testing::PluginTest {
protected:
    /// Hair across a strip of three squares.
    Testing::Groom AddStripHair() {
        PolygonObject* strip = Testing::AddQuadStrip(3);
        // The groom gets no surface, so the strands take their frames from the strips and have no
        // roots.
        Testing::Groom groom = Testing::AddGroom(nullptr, {PluginId::HairFromMeshStripsModifier});
        Evaluate();
        InExcludeData strips;
        strips.InsertObject(strip, IN_EXCLUDE_ENABLED);
        Edit(groom[0], HairFromMeshStripsModifier::Strips, GeData(InExcludeData::TypeId, strips));
        Edit(groom[0], HairFromMeshStripsModifier::HairsPerStrip, 30);
        // At 1.0 the viewport shows all strands; a smaller share would leave fewer to test.
        Edit(groom[0], HairFromMeshStripsModifier::ViewportFraction, 1.0);
        return groom;
    }

    /// Hair that a baked-hair modifier reads from an archive of straight strands.
    Testing::Groom AddFileHair() {
        Quorvel::Plumara::AlembicExporter exporter;
        exporter.filePath = folder_.WideFile("hair.abc");
        // The evaluator hands out a pointer to this local hair. It stays valid because the export
        // runs to its end inside this function.
        const Testing::TestHair hair = Testing::TestHair::Uniform(40, 4);
        exporter.evaluator = [&](void*, double, float, bool&) {
            return Quorvel::Plumara::AlembicExporter::AlembicNodeState{&hair};
        };
        EXPECT_TRUE(exporter.ExportSingleFile({{nullptr, L"hair"}}, {0.0}));
        Testing::Groom groom = Testing::AddGroom(nullptr, {PluginId::BakedHairModifier});
        Evaluate();
        Edit(groom[0], BakedHairModifier::File, Filename(folder_.File("hair.abc")));
        Edit(groom[0], BakedHairModifier::ViewportFraction, 1.0);
        return groom;
    }

    // Gives the hair of the first output plug that the operator has, tried in the order strands,
    // hair, guides. The result is null for an operator with none of them, so callers check it
    // before use.
    static std::shared_ptr<Hair> Output(const BaseObject* op) {
        for (const PlugId plug : {PlugId::OutputStrands, PlugId::OutputHair, PlugId::OutputGuides})
            if (PlOperator::FromObject(op)->HasPlug(plug)) return Testing::GetPlugHair(op, plug);
        return nullptr;
    }

    /// What a hair saves once its frames are in use.
    static std::string Saved(const Hair& hair) {
        // The frames returned are not needed. The call is made for its effect: stale frames are
        // validated before they are written.
        hair.ReadStrandToObjectTransforms();
        Testing::MemoryStream saved;
        EXPECT_TRUE(hair.Save(*saved.Writer()));
        return saved.bytes;
    }

    /// What a hair saves after it went through the scene's hair data type, as a baked plug does.
    static std::string SavedThroughTheScene(const Hair& hair) {
        HairData value;
        value.SetValue(hair);
        value.SetKeepWithScene(true);
        HyperFile written;
        EXPECT_TRUE(HairDataType().WriteData(&value, &written));
        HairData read;
        // Reads from the written bytes alone, so nothing of the first value can reach the second
        // through memory.
        HyperFile file(written.GetBytes());
        EXPECT_TRUE(HairDataType().ReadData(&read, &file, 0));
        return Saved(read.GetHair());
    }

    /// Expects that the hair saves, loads and saves again to the same bytes twice over, by itself and through the
    /// scene, and that validating its frames again for a new displacement offset leaves them as they are.
    static void ExpectStable(const Hair& hair) {
        // The reference for all comparisons below. An `ASSERT` that fails here leaves only this
        // function, so a caller that loops over operators goes on with the next one.
        const std::string bytes = Saved(hair);
        std::string again = bytes, scene = bytes;
        // Each round starts from what the round before saved, not from `bytes`. An error that
        // grows with each load, such as frames turned once more, therefore has two chances to
        // show.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Hair loaded;
            Testing::MemoryStream stream(again);
            ASSERT_TRUE(loaded.Load(*stream.Reader()));
            again = Saved(loaded);
            EXPECT_TRUE(again == bytes);

            Hair fromScene;
            Testing::MemoryStream sceneStream(scene);
            // Loaded from bytes as well, so the way through the scene also begins with a hair that
            // has just been read.
            ASSERT_TRUE(fromScene.Load(*sceneStream.Reader()));
            scene = SavedThroughTheScene(fromScene);
            EXPECT_TRUE(scene == bytes);

            const float offset = loaded.GetDisplacementOffset();
            // Another offset makes the frames stale, and reading them validates them at that
            // offset. Then the old offset is set and `Saved` validates once more. If validation
            // turned frames that are already turned, these two passes would leave them turned too
            // far and the bytes would differ.
            loaded.SetDisplacementOffset(offset + 1);
            loaded.ReadStrandToObjectTransforms();
            loaded.SetDisplacementOffset(offset);
            EXPECT_TRUE(Saved(loaded) == bytes);
        }
    }
};

TEST_F(TurnedFramesTest, RotatedHairWithoutRootsSavesLoadsAndSavesAgainToTheSameBytes) {
    // The cases hold functions rather than grooms, because each groom may be built only after the
    // document has been emptied for it.
    struct Case {
        const char* name;
        std::function<Testing::Groom()> add;
    };
    const Case cases[] = {{"hair from mesh strips", [&] { return AddStripHair(); }},
                          {"hair from a file", [&] { return AddFileHair(); }}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Testing::Groom groom = test.add();
        BaseObject* rotate = groom.Add(PluginId::RotateModifier);
        Evaluate();
        Edit(rotate, RotateModifier::Angle, 0.7);
        const std::shared_ptr<Hair> rotated = Output(rotate);
        ASSERT_TRUE(rotated && rotated->GetStrandCount() >= 10);
        // These checks prove that the case is the one meant: frames, rotations on them and no
        // surface behind them. Without them the test could pass on hair that was never turned.
        ASSERT_TRUE(rotated->HasStrandToObjectTransforms() && rotated->HasStrandRotations());
        ASSERT_FALSE(rotated->HasSurfaceDependency() || rotated->HasSurfaceDependency2());

        // Baked, the rotated hair is kept with the scene; the viewport shows a share of it.
        Testing::Press(rotate, BakeableInterface::BakeButton);
        // Baking puts the baked-hair modifier first under the hair object, above the operators it
        // was made from.
        BaseObject* baked = groom.hair->GetDown();
        ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
        ASSERT_TRUE(GetNodeBool(baked, GroundStrandsBase::Ungrounded));
        // Both references are taken before the first save: the bytes of all baked strands, and the
        // points of the strands that the modifier gives out.
        const std::string bytes = Saved(*Testing::GetPlugHair(baked, PlugId::BakedHair));
        const Testing::StrandPoints shown = Testing::GetAllStrands(*Output(baked));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            SaveAndReload();
            Evaluate();
            // Reloading replaces the document's nodes, so the modifier is searched for by type and
            // the old pointer is not used again.
            baked = FindFirstObjectByType(&Doc(), PluginId::BakedHairModifier);
            ASSERT_TRUE(baked);
            EXPECT_TRUE(Saved(*Testing::GetPlugHair(baked, PlugId::BakedHair)) == bytes);
            EXPECT_TRUE(Testing::GetAllStrands(*Output(baked)) == shown);
        }
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(TurnedFramesTest, WhatEachOperatorMakesSavesLoadsAndSavesAgainToTheSameBytesTwice) {
    const auto expectStable = [&](const Testing::Groom& groom) {
        // Tests what each operator in the stack gives, not only the last, so a failure names the
        // operator where it begins.
        for (const BaseObject* op : groom.operators) {
            SCOPED_TRACE(op->GetName().Utf8());
            const std::shared_ptr<Hair> output = Output(op);
            // An operator without an output plug has nothing to save and is passed over. One with
            // a plug must give strands, or the check would be empty.
            if (!output) continue;
            ASSERT_GT(output->GetStrandCount(), 0);
            ExpectStable(*output);
        }
    };
    BaseObject* sphere = Doc().InsertObject(BaseObject::Alloc(Osphere));
    // Rooted hair for contrast: the guides are turned by 0.4 before hair is made from them, and
    // that hair is turned again by 0.7.
    Testing::Groom rooted = Testing::AddGroom(
        sphere, {PluginId::GuidesFromMeshModifier, PluginId::RotateModifier, PluginId::HairFromGuidesModifier,
                 PluginId::RotateModifier, PluginId::CurlModifier, PluginId::PropagationModifier});
    Evaluate();
    Edit(rooted[1], RotateModifier::Angle, 0.4);
    Edit(rooted[3], RotateModifier::Angle, 0.7);
    expectStable(rooted);
    // Both grooms are built before the first turn of the loop, so they stand in the document
    // together. The loop takes each as a copy, because elements of the braced list are constant
    // and operators are still to be added.
    for (Testing::Groom groom : {AddStripHair(), AddFileHair()}) {
        BaseObject* rotate = groom.Add(PluginId::RotateModifier);
        groom.Add(PluginId::CurlModifier);
        Evaluate();
        Edit(rotate, RotateModifier::Angle, 0.7);
        expectStable(groom);
    }
}

TEST_F(TurnedFramesTest, EveryModifierMakesHairThatSavesLoadsAndSavesAgainToTheSameBytesTwice) {
    // Each modifier takes rotated strands with roots and without, or, if it takes none, makes its own on a sphere
    // for a rotate modifier to turn. A baked modifier holds nothing until a bake, which the test above makes.
    std::vector<int> types;
    // Takes the types from the registry, so a newly registered modifier is tested without being
    // named here.
    for (const auto& plugin : GetPlugins(PLUGINTYPE::OBJECT))
        if (!plugin->isBuiltIn && (plugin->info & OBJECT_MODIFIER) && IsPlumara(plugin->id))
            types.push_back(plugin->id);
    // Guards the filter above: with an empty list the loop would check nothing and pass.
    ASSERT_GT(types.size(), 30u);
    int checkedCount = 0, turnedWithoutRootsCount = 0;
    for (const int type : types) {
        // Never put into the document; it is only asked for its name and plugs, which decide how
        // the groom is built.
        const std::unique_ptr<BaseObject> probe = BaseObject::Alloc(type);
        const PlOperator& op = *PlOperator::FromObject(probe.get());
        const bool takesStrands =
            op.HasPlug(PlugId::InputStrands) || op.HasPlug(PlugId::InputHair) || op.HasPlug(PlugId::InputGuides);
        for (const bool isRooted : {false, true}) {
            SCOPED_TRACE(probe->GetName().Utf8() + (!takesStrands ? ", on a sphere"
                                                    : isRooted    ? ", with roots"
                                                                  : ", without roots"));
            // A modifier that takes no strands makes its own on the sphere, so roots make no
            // second case for it and it runs once.
            if (!takesStrands && !isRooted) continue;
            while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
            PolygonObject* mesh = Testing::AddQuadStrip(3);
            BaseObject* sphere = Doc().InsertObject(Host::MakeSphere(20, 8));
            // One of three beginnings: the tested modifier itself on the sphere, guides on the
            // sphere, or strip hair without roots.
            Testing::Groom groom = !takesStrands ? Testing::AddGroom(sphere, {type})
                                   : isRooted    ? Testing::AddGroom(sphere, {PluginId::GuidesFromMeshModifier})
                                                 : AddStripHair();
            // Where the modifier takes strands, this comes before it and turns its input. Where it
            // takes none, this follows it and turns its output, and is then the last operator,
            // whose hair is checked.
            BaseObject* rotate = groom.Add(PluginId::RotateModifier);
            Evaluate();
            Edit(rotate, RotateModifier::Angle, 0.7);
            if (takesStrands) groom.Add(type, isRooted ? sphere : mesh);
            Evaluate();
            const std::shared_ptr<Hair> output = Output(groom.operators.back());
            // Some modifiers give no strands in so plain a set-up. They are skipped here, and the
            // counts after the loop keep the skips from hollowing out the test.
            if (!output || output->GetStrandCount() == 0) continue;
            ExpectStable(*output);
            ++checkedCount;
            // Adds 1 when the hair has rotations and frames but no surface of either kind, the
            // case this fixture is for, and 0 otherwise.
            turnedWithoutRootsCount += output->HasStrandRotations() && output->HasStrandToObjectTransforms() &&
                                       !output->HasSurfaceDependency() && !output->HasSurfaceDependency2();
        }
    }
    // The lower bounds show that the loop really reached many modifiers and, among them, enough
    // turned hair without roots.
    EXPECT_GT(checkedCount, 40);
    EXPECT_GT(turnedWithoutRootsCount, 15);
    // Takes the messages without comparing them, since here they may come from whichever modifiers
    // are registered.
    TakeConsole();
}

TEST_F(TurnedFramesTest, CopiesOfRotatedStrandsWithoutRootsAreTurnedNoFurther) {
    // Every strand across the strip stands the same way, so every copy of one must stand as the rotated ones do.
    Testing::Groom groom = AddStripHair();
    BaseObject* rotate = groom.Add(PluginId::RotateModifier);
    BaseObject* multiplier = groom.Add(PluginId::MultiplierModifier);
    Evaluate();
    Edit(rotate, RotateModifier::Angle, 0.7);
    Edit(multiplier, MultiplierModifier::Copies, 2);
    const Span<const Geometry::Xform3f> rotated = Output(rotate)->ReadStrandToObjectTransforms();
    ASSERT_FALSE(rotated.empty());
    const auto standsAsTheRotated = [&](const Geometry::Xform3f& frame) {
        // Two axes settle how a frame stands. The other columns are left out, because copies of a
        // strand need not stand in the same place.
        return (frame.column(0) - rotated[0].column(0)).length() < 1e-6f &&
               (frame.column(1) - rotated[0].column(1)).length() < 1e-6f;
    };
    // A condition for the test: once all rotated frames agree, the first can stand for each of
    // them, and copies need not be matched to their originals.
    ASSERT_TRUE(std::ranges::all_of(rotated, standsAsTheRotated));
    const std::shared_ptr<Hair> multiplied = Output(multiplier);
    // More strands than before, so copies were really made and the check below covers them.
    ASSERT_GT(multiplied->GetStrandCount(), rotated.size());
    EXPECT_TRUE(std::ranges::all_of(multiplied->ReadStrandToObjectTransforms(), standsAsTheRotated));

    // The viewport shows a share of baked strands, each as all of them show it, also with a curl that follows.
    multiplier->Delete();
    Testing::Press(rotate, BakeableInterface::BakeButton);
    BaseObject* baked = groom.hair->GetDown();
    ASSERT_EQ(baked->GetType(), PluginId::BakedHairModifier);
    // The curl works on the baked strands, so frames that were turned differently in the share
    // would show in its points.
    BaseObject* curl = groom.Add(PluginId::CurlModifier);
    // All strands first: they are the reference that the share is held against.
    Edit(baked, BakedHairModifier::ViewportFraction, 1.0);
    const std::shared_ptr<Hair> all = Output(curl);
    const Testing::StrandPoints allStrands = Testing::GetAllStrands(*all);
    const std::vector<Quorvel::Plumara::StrandId> allIds = all->GetStrandIds();
    Edit(baked, BakedHairModifier::ViewportFraction, 0.5);
    const std::shared_ptr<Hair> share = Output(curl);
    const Testing::StrandPoints shareStrands = Testing::GetAllStrands(*share);
    const std::vector<Quorvel::Plumara::StrandId> shareIds = share->GetStrandIds();
    // The share must have some strands but fewer than all, or the comparison below would prove
    // nothing.
    ASSERT_GT(shareStrands.size(), 0u);
    ASSERT_LT(shareStrands.size(), allStrands.size());
    for (std::size_t strand = 0; strand < shareStrands.size(); ++strand) {
        // A strand's position in the share is not its position among all strands, so the two are
        // matched by id. The distance from the start of `allIds` is then the index into
        // `allStrands`.
        const auto at = std::ranges::find(allIds, shareIds[strand]);
        ASSERT_NE(at, allIds.end());
        const Testing::StrandPoints::value_type& expected = allStrands[at - allIds.begin()];
        ASSERT_EQ(shareStrands[strand].size(), expected.size());
        for (std::size_t point = 0; point < expected.size(); ++point)
            ASSERT_THAT(shareStrands[strand][point], Testing::IsNear(expected[point], 1e-5f)) << strand;
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

TEST_F(TurnedFramesTest, RotationsNotYetTurnedIntoTheFramesAreSavedTurned) {
    Testing::Groom groom = AddStripHair();
    Evaluate();
    const std::shared_ptr<Hair> unturned = Output(groom[0]);
    ASSERT_FALSE(unturned->HasStrandRotations() || unturned->HasSurfaceDependency() ||
                 unturned->HasSurfaceDependency2());
    // Gives a hair whose rotations are set but not yet worked into its frames.
    const auto rotated = [&](float angle) {
        auto hair = std::make_unique<Hair>();
        hair->CopyFrom(*unturned, true, true, true, true);
        // Brings the frames into use before there are rotations, so that they are unturned when
        // the angles arrive.
        hair->ReadStrandToObjectTransforms();
        hair->SetUseStrandRotations(true);
        const std::vector<float> angles(hair->GetStrandCount(), angle);
        hair->SetStrandRotations(0, hair->GetStrandCount(), angles.data());
        return hair;
    };
    // The angles may be pending with the frames marked stale or with no mark at all. Saving and
    // copying must turn the frames in both states.
    for (const bool isMarkedStale : {true, false}) {
        SCOPED_TRACE(isMarkedStale ? "frames marked stale" : "frames not yet marked stale");
        // Two equal hairs, one to be saved and one to be copied from, so that neither act can
        // change the state in which the other begins.
        const std::unique_ptr<Hair> hair = rotated(0.7f), copied = rotated(0.7f);
        if (isMarkedStale) {
            hair->InvalidateSurfaceTransforms();
            copied->InvalidateSurfaceTransforms();
        }
        // Copies of the strands of a twin made now, of some and of each one twice, hold them turned as well.
        std::vector<int> some(hair->GetStrandCount() / 2);
        std::iota(some.begin(), some.end(), 0);
        Hair subset, repeated;
        copied->GetSubset(subset, some.data(), std::ssize(some), nullptr);
        std::vector<int> twice(2 * hair->GetStrandCount());
        // Halving the index gives 0, 0, 1, 1, 2, 2 and so on, so each strand appears twice, side
        // by side.
        for (int i = 0; i < std::ssize(twice); ++i) twice[i] = i / 2;
        Quorvel::Plumara::RepeatStrands(*copied, twice, repeated);
        Testing::MemoryStream saved;
        // Saved directly and not through `Saved`, which would read the frames first and so turn
        // them before the save had to.
        ASSERT_TRUE(hair->Save(*saved.Writer()));
        hair->InvalidateSurfaceTransforms();
        const Span<const Geometry::Xform3f> turned = hair->ReadStrandToObjectTransforms();
        // The second axis after one turn by 0.7 is about (-0.644, -0.765, 0). Two turns would be
        // an angle of 1.4 and give about (-0.985, -0.170, 0), so this catches both a missing turn
        // and a double one.
        ASSERT_THAT(turned[0].column(1), Testing::IsNear(Vector3f(-std::sin(0.7f), -std::cos(0.7f), 0), 1e-6f));

        // Loaded afresh, and over a hair whose own changed rotations are still to turn its frames.
        Hair fresh;
        // Loading must replace this hair's pending angle of -0.3 together with its frames. If the
        // angle outlived the load, the loaded frames would be turned by it.
        const std::unique_ptr<Hair> pending = rotated(-0.3f);
        for (Hair* loaded : {&fresh, pending.get()}) {
            Testing::MemoryStream stream(saved.bytes);
            ASSERT_TRUE(loaded->Load(*stream.Reader()));
            // Makes the loaded hair validate its frames again, so it must also know that they are
            // already turned.
            loaded->InvalidateSurfaceTransforms();
            EXPECT_TRUE(std::ranges::equal(loaded->ReadStrandToObjectTransforms(), turned)) << (loaded == &fresh);
        }
        subset.InvalidateSurfaceTransforms();
        // The subset took the first half of the strands in order, so its frames are the first half
        // of the turned ones.
        EXPECT_TRUE(std::ranges::equal(subset.ReadStrandToObjectTransforms(), turned.first(some.size())));
        repeated.InvalidateSurfaceTransforms();
        const Span<const Geometry::Xform3f> copies = repeated.ReadStrandToObjectTransforms();
        ASSERT_EQ(copies.size(), twice.size());
        // Copy `i` came from strand `twice[i]`, so strand 3 is expected at positions 6 and 7.
        for (int i = 0; i < std::ssize(twice); ++i) ASSERT_EQ(copies[i], turned[twice[i]]) << i;
    }
}

TEST_F(TurnedFramesTest, ChangedOrSwitchedOffRotationsTurnFromTheUnturnedFrames) {
    // Enough strands that the frames are turned on several threads.
    Testing::Groom groom = AddStripHair();
    Edit(groom[0], HairFromMeshStripsModifier::HairsPerStrip, 4200);
    const std::shared_ptr<Hair> unturned = Output(groom[0]);
    // Fails if the strip gives too few strands for the parallel path, which would otherwise go
    // untested without notice.
    ASSERT_GE(unturned->GetStrandCount(), Quorvel::Plumara::MinimumParallelCount);
    ASSERT_FALSE(unturned->HasStrandRotations() || unturned->HasSurfaceDependency() ||
                 unturned->HasSurfaceDependency2());
    enum class Off { No, ByUse, ByOlderCall };
    // Each step sets the rotations and validates the frames again, as a change of displacement offset does.
    const auto rotated = [&](std::vector<float> steps, Off off) {
        auto hair = std::make_unique<Hair>();
        hair->CopyFrom(*unturned, true, true, true, true);
        hair->ReadStrandToObjectTransforms();
        // Moves the offset away, reads the frames so that they are validated there, and moves it
        // back. The next read then validates them once more at the old offset.
        const auto validateAgain = [&] {
            hair->SetDisplacementOffset(hair->GetDisplacementOffset() + 1);
            hair->ReadStrandToObjectTransforms();
            hair->SetDisplacementOffset(hair->GetDisplacementOffset() - 1);
        };
        hair->SetUseStrandRotations(true);
        for (const float angle : steps) {
            std::vector<float> angles(hair->GetStrandCount());
            // Each strand gets its own angle: with 0.3, strand 0 gets 0.3 and strand 1000 gets
            // 0.33. A thread that pairs a strand with another's angle therefore gives a frame that
            // differs.
            for (int i = 0; i < std::ssize(angles); ++i) angles[i] = angle * (1 + 1e-4f * static_cast<float>(i));
            hair->SetStrandRotations(0, hair->GetStrandCount(), angles.data());
            validateAgain();
        }
        if (off == Off::ByUse) hair->SetUseStrandRotations(false);
        if (off == Off::ByOlderCall) hair->SetUsingPerStrandRotationAngles(false);
        // Switching off comes after the last step's validation, so the frames are validated once
        // more to be made without rotations.
        if (off != Off::No) validateAgain();
        return hair;
    };
    // Gives the greatest distance between matching columns over all frames, so one wrong strand is
    // enough to raise it.
    const auto largestDifference = [](const Hair& a, const Hair& b) {
        const Span<const Geometry::Xform3f> framesA = a.ReadStrandToObjectTransforms(),
                                            framesB = b.ReadStrandToObjectTransforms();
        EXPECT_EQ(framesA.size(), framesB.size());
        float largest = 0;
        // A failed `EXPECT` does not stop the function, so the loop ends with the shorter of the
        // two and never reads past it.
        for (int i = 0; i < std::min(std::ssize(framesA), std::ssize(framesB)); ++i)
            for (int column = 0; column < 4; ++column)
                largest = std::max(largest, (framesA[i].column(column) - framesB[i].column(column)).length());
        return largest;
    };
    // Each new angle replaces the one before. Steps that added up would end at 0.7 - 0.2 + 0.3 =
    // 0.8 instead of 0.3.
    const std::unique_ptr<Hair> direct = rotated({0.3f}, Off::No), stepped = rotated({0.7f, -0.2f, 0.3f}, Off::No);
    // Shows that the rotation moves the frames at all; otherwise the small differences demanded
    // below would mean nothing.
    EXPECT_GT(largestDifference(*direct, *unturned), 0.1f);
    EXPECT_LT(largestDifference(*stepped, *direct), 1e-6f);
    ExpectStable(*stepped);
    for (const Off off : {Off::ByUse, Off::ByOlderCall}) {
        SCOPED_TRACE(off == Off::ByUse ? "switched off" : "switched off by the older call");
        const std::unique_ptr<Hair> switchedOff = rotated({0.7f}, off);
        EXPECT_FALSE(switchedOff->HasStrandRotations());
        // Without rotations the frames must return to the unturned ones, though they had been
        // turned by 0.7 and more.
        EXPECT_LT(largestDifference(*switchedOff, *unturned), 1e-6f);
        ExpectStable(*switchedOff);
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
