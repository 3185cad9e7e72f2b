#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Vector3f>>;

using ShareNaming = PluginTest;

/// Every viewport strand of the hair object `name` is the render's strand of its id, within `reach`.
void ExpectTheRendersStrands(const char* name, float reach = 1e-5f) {
    const Strands viewport = GetStrandsById(GetPublishedHair(GetActiveDocument()->SearchObject(name)));
    ASSERT_FALSE(viewport.empty());
    const Strays strays = FindStrays(viewport, Render(name), reach);
    EXPECT_EQ(strays.count, 0) << "of " << viewport.size() << " viewport strands, up to " << strays.largest;
}

/// The hair object `name` shows the same strands at a share of 0.1 of `generator` on 1, 3 and 8 threads, each reached
/// from another share.
void ExpectTheSameShareOnAnyThreads(BaseObject* generator, const char* name) {
    const auto shown = [&](int threads) {
        return WithThreads(threads, [&] {
            Edit(generator, HairFromGuidesModifier::ViewportFraction, 0.1 + 0.05 * threads);
            Edit(generator, HairFromGuidesModifier::ViewportFraction, 0.1);
            return GetStrandsById(GetPublishedHair(GetActiveDocument()->SearchObject(name)));
        });
    };
    const Strands one = shown(1);
    EXPECT_TRUE(one == shown(3)) << "3 threads";
    EXPECT_TRUE(one == shown(8)) << "8 threads";
}

/// A hair object of `strands` strands on a quad, named to be listed as a Scatter's reference.
void AddScatterReference(const char* name, int strands) {
    Groom reference = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    reference[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
    reference[1]->SetParameter(HairFromGuidesModifier::RenderCount, strands);
    reference.hair->SetName(name);
}

// Propagation names a side strand by the hash of its base strand's id and its candidate; where an earlier strand of
// the render holds that id, the side strand takes the next free one of the id's chain of rehashes. A share that is
// grown alone lacked the holder, a root or a side strand of a root that it did not plant, and kept the id, which in the
// render is the holder's: at seed 7 two Propagations of four side strands in a row left 3 of 74,875 viewport strands at
// 0.1 up to 13.1 units (96.2 at 7.3 times the size) from the render's strand of their id, and 10 of 374,575 at 0.5.
// At each share and size, at a keyed frame, after a reopen, and when the second Propagation is deleted and the
// deletion undone: the ids that a share keeps between edits of shape are those of the render too.
TEST_F(ShareNaming, TwoPropagationsOfAShareNameTheirSideStrandsAsTheRenderDoes) {
    PolygonObject* strip = AddQuadStrip(16);
    Groom groom = AddGroom(strip, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                   PluginId::PropagationModifier, PluginId::PropagationModifier});
    groom.hair->SetName("Sides");
    groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
    groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, 30000);
    for (int op = 2; op < 4; ++op) {
        groom[op]->SetParameter(PropagationModifier::Count, 4);
        groom[op]->SetParameter(PropagationModifier::Length, 0.4);
    }
    Evaluate();
    const auto expectShare = [&](const char* step, double scale) {
        SCOPED_TRACE(step);
        ExpectTheRendersStrands("Sides", 1e-5f * static_cast<float>(scale));
    };
    const std::vector<Vector> points(strip->GetPointR().begin(), strip->GetPointR().end());
    for (const int seed : {7}) {
        Edit(groom[1], HairFromGuidesModifier::Seed, seed);
        for (const double scale : {1.0, 7.3}) {
            for (std::size_t point = 0; point < points.size(); ++point)
                strip->GetPointW()[point] = points[point] * scale;
            strip->Message(MSG_UPDATE);
            Edit(groom[0], GuidesFromMeshModifier::Length, 2 * scale);
            for (const double share : {1.0, 0.5, 0.1}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << ", scale " << scale << ", share " << share);
                Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
                expectShare("computed", scale);
            }
        }
    }

    // The mesh moves along keys; the share is at 0.1, on the larger mesh.
    for (int frame = 0; frame <= 2; ++frame) {
        Doc().SetTime(BaseTime(frame, Doc().GetFps()));
        strip->SetMg(Matrix(Vector(0.3 * frame * frame, 0.5 * frame, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        Evaluate();
    }
    expectShare("at a keyed frame", 7.3);
    Doc().SetTime(BaseTime());
    strip->SetMg(Matrix());
    Evaluate();

    BaseObject* second = groom[3];
    Doc().SetActiveObject(second);
    ASSERT_TRUE(Host::PressKey(KEY_DELETE));
    Evaluate();
    expectShare("one Propagation", 7.3);
    ASSERT_TRUE(Doc().DoUndo());
    Evaluate();
    expectShare("the deletion undone", 7.3);

    SaveAndReload();
    Evaluate();
    expectShare("reopened", 7.3);
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Multiplier names each copy by the hash of its strand's id and its number, and a copy whose id an earlier strand of
// the render holds takes the next free one of its chain. A share lacks the copies of the strands that it did not
// grow, which stand among its own behind a Propagation or roots planted at random, and with a Copies View Percent
// below 100 the later copies of its own strands: it kept the id that in the render is the holder's. Behind side
// strands, 2 of 188,588 viewport strands at 0.5 and 2 of 37,493 at 0.1 had no render strand of their id; behind roots
// at random, 7 of 197,253 at 0.5 and 3 of 39,028 at 0.1 lay up to 11.8 units from it; at 60 percent, 1 of 125,737 at
// 0.5 up to 6.4; and a Propagation behind the copies, which names its side strands beside the render's copies, left
// 9 of 592,680 at 0.5 and 6 of 118,128 at 0.1. At each share, after edits of shape and count, and after a reopen.
TEST_F(ShareNaming, AMultiplierOfAShareNamesItsCopiesAsTheRenderDoes) {
    using Roots = Quorvel::Plumara::RootGenerator;
    struct Case {
        const char* name;
        int seed, renderCount, viewPercent;
        bool sidesBefore, sidesAfter;
        Roots::RootGenerationMethod distribution = Roots::Even;
    };
    for (const Case& c : {Case{"behind side strands", 2, 30000, 100, true, false},
                          Case{"fewer copies shown", 3, 60000, 60, false, false},
                          Case{"side strands behind", 3, 60000, 100, false, true},
                          Case{"behind roots at random", 1, 60000, 100, false, false, Roots::RandomArea}}) {
        SCOPED_TRACE(c.name);
        PolygonObject* strip = AddQuadStrip(16);
        Groom groom = AddGroom(
            strip, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::PropagationModifier,
                    PluginId::MultiplierModifier, PluginId::PropagationModifier});
        groom.hair->SetName(c.name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, c.renderCount);
        groom[1]->SetParameter(HairFromGuidesModifier::Seed, c.seed);
        groom[1]->SetParameter(HairFromGuidesModifier::Distribution, int(c.distribution));
        for (int op : {2, 4}) {
            groom[op]->SetParameter(PropagationModifier::Count, 2);
            groom[op]->SetParameter(PropagationModifier::Length, 0.4);
        }
        groom[2]->SetDeformMode(c.sidesBefore);
        groom[4]->SetDeformMode(c.sidesAfter);
        groom[3]->SetParameter(MultiplierModifier::Copies, c.sidesBefore ? 5 : 8);
        groom[3]->SetParameter(MultiplierModifier::Probability, 0.8);
        groom[3]->SetParameter(MultiplierModifier::CopiesViewPercent, c.viewPercent);
        Evaluate();
        const auto expectShare = [&](const char* step) {
            SCOPED_TRACE(step);
            ExpectTheRendersStrands(c.name);
        };
        for (const double share : {1.0, 0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "share " << share);
            Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
            expectShare("computed");
            Edit(groom[3], MultiplierModifier::SpreadTip, 2.4 + share);
            expectShare("spread edited");
        }
        Edit(groom[3], MultiplierModifier::Copies, c.sidesBefore ? 4 : 7);
        expectShare("copies edited");
        SaveAndReload();
        Evaluate();
        expectShare("reopened");
        const auto removed = Doc().SearchObject(c.name)->Remove();
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Copies behind a mirror, a second Multiplier behind the first, and a Scatter behind
// the copies, on a mesh 7.3 times the size: each share names its copies as the render does, with Copies keyed, after a
// Copies edit and its undo, after a reopen at a tenth, and on 1, 3 and 8 threads alike.
TEST_F(ShareNaming, CopiesOfAShareStayTheRendersThroughKeysUndoAndFollowingOperators) {
    using Roots = Quorvel::Plumara::RootGenerator;
    constexpr double Scale = 7.3;
    Groom reference = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
    reference[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
    reference[1]->SetParameter(HairFromGuidesModifier::RenderCount, 6);
    reference.hair->SetName("Reference");
    Evaluate();
    struct Case {
        const char* name;
        std::vector<int> after;
    };
    for (const Case& c : {Case{"behind a mirror", {PluginId::MultiplierModifier}},
                          Case{"two in a row", {PluginId::MultiplierModifier, PluginId::MultiplierModifier}},
                          Case{"before a Scatter", {PluginId::MultiplierModifier, PluginId::ScatterModifier}}}) {
        SCOPED_TRACE(c.name);
        PolygonObject* strip = AddQuadStrip(16);
        for (Vector& point : strip->GetPointW()) point *= Scale;
        strip->Message(MSG_UPDATE);
        const bool mirrors = c.after.size() == 1;
        std::vector<int> types = {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier};
        if (mirrors) types.push_back(PluginId::SymmetryModifier);
        types.insert(types.end(), c.after.begin(), c.after.end());
        Groom groom = AddGroom(strip, types);
        groom.hair->SetName(c.name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[0]->SetParameter(GuidesFromMeshModifier::Length, 2 * Scale);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, 20000);
        groom[1]->SetParameter(HairFromGuidesModifier::Distribution, int(Roots::RandomArea));
        const int first = mirrors ? 3 : 2;
        BaseObject* multiplier = groom[first];
        multiplier->SetParameter(MultiplierModifier::Probability, 0.8);
        multiplier->SetParameter(MultiplierModifier::CopiesViewPercent, 60);
        if (!mirrors && c.after[1] == PluginId::MultiplierModifier) {
            groom[3]->SetParameter(MultiplierModifier::Copies, 4);
            groom[3]->SetParameter(MultiplierModifier::Seed, 5);
            groom[3]->SetParameter(MultiplierModifier::CopiesViewPercent, 50);
        } else if (!mirrors) {
            InExcludeData list;
            list.InsertObject(Doc().SearchObject("Reference"));
            groom[3]->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
        }
        String error;
        ASSERT_TRUE(Host::SetAnimation(*multiplier, DescID(MultiplierModifier::Copies),
                                       {{BaseTime(0, Doc().GetFps()), 3}, {BaseTime(4, Doc().GetFps()), 9}}, &error))
            << error;
        Evaluate();
        const auto expectShare = [&](const char* step) {
            SCOPED_TRACE(step);
            ExpectTheRendersStrands(c.name, 1e-5f * static_cast<float>(Scale));
        };
        for (const double share : {0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "share " << share);
            Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
            for (const int frame : {1, 3}) {
                Doc().SetTime(BaseTime(frame, Doc().GetFps()));
                Evaluate();
                expectShare(frame == 1 ? "keyed, at frame 1" : "keyed, at frame 3");
            }
        }
        Doc().SetTime(BaseTime());
        ASSERT_TRUE(Host::SetAnimation(*multiplier, DescID(MultiplierModifier::Copies), {}, &error)) << error;
        Edit(multiplier, MultiplierModifier::Copies, 7);
        expectShare("copies edited");
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        EXPECT_NE(multiplier->GetParameter(MultiplierModifier::Copies).GetInt32(), 7);
        expectShare("the edit undone");

        ExpectTheSameShareOnAnyThreads(groom[1], c.name);

        SaveAndReload();
        Evaluate();
        expectShare("reopened");
        const auto removed = Doc().SearchObject(c.name)->Remove();
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Scatter names each instance strand by the hash of its input strand's id and its reference strand's, and a strand that
// passes through by the hash of its own id; a strand whose id an earlier strand of the render holds takes the next free
// one of its chain. A share lacks the instances of the strands that it did not grow: by the default white map behind
// roots at random, 5 of 199,699 viewport strands at 0.5 had no render strand of their id or lay up to 8.1 units from
// it, 3 of 39,652 at 0.1. Where every strand, whatever its id, gets the same reference, the share names its strands as
// the render does and hands on those that it lacks, to a Multiplier behind it as to one before it. At each share,
// through edits of shape, count and choice, keys, undo and a reopen, and on 1, 3 and 8 threads alike.
TEST_F(ShareNaming, AScatterOfAShareNamesItsInstancesAsTheRenderDoes) {
    using Roots = Quorvel::Plumara::RootGenerator;
    constexpr int Map = 2, Channel = 1, Input = 1;
    AddScatterReference("Six", 6);
    AddScatterReference("Four", 4);
    Evaluate();
    struct Case {
        const char* name;
        int method;
        std::vector<const char*> references;
        bool multiplierBefore = false, multiplierAfter = false;
        int shape = 2;
    };
    for (const Case& c :
         {Case{"by the default map", Map, {"Six", "Four"}}, Case{"passing through without a channel", Channel, {"Six"}},
          Case{"groups of one reference by the map", Map, {"Four"}, false, false, Input},
          Case{"a Multiplier behind", Map, {"Six", "Four"}, false, true},
          Case{"a Multiplier before", Map, {"Four"}, true, false}}) {
        SCOPED_TRACE(c.name);
        PolygonObject* strip = AddQuadStrip(16);
        std::vector<int> types = {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier};
        if (c.multiplierBefore) types.push_back(PluginId::MultiplierModifier);
        types.push_back(PluginId::ScatterModifier);
        if (c.multiplierAfter) types.push_back(PluginId::MultiplierModifier);
        Groom groom = AddGroom(strip, types);
        groom.hair->SetName(c.name);
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, c.multiplierBefore ? 20000 : 60000);
        groom[1]->SetParameter(HairFromGuidesModifier::Distribution, int(Roots::RandomArea));
        BaseObject* scatter = groom[c.multiplierBefore ? 3 : 2];
        BaseObject* multiplier = c.multiplierBefore ? groom[2] : c.multiplierAfter ? groom[3] : nullptr;
        InExcludeData list;
        for (const char* name : c.references) list.InsertObject(Doc().SearchObject(name));
        scatter->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
        scatter->SetParameter(ScatterModifier::DistributionMethod, c.method);
        scatter->SetParameter(ScatterModifier::OutputShape, c.shape);
        if (multiplier) {
            multiplier->SetParameter(MultiplierModifier::Probability, 0.8);
            multiplier->SetParameter(MultiplierModifier::Copies, c.multiplierBefore ? 4 : 2);
        }
        Evaluate();
        const auto expectShare = [&](const char* step) {
            SCOPED_TRACE(step);
            ExpectTheRendersStrands(c.name);
        };
        for (const double share : {1.0, 0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "share " << share);
            Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
            expectShare("computed");
            Edit(groom[0], GuidesFromMeshModifier::Length, 2.4 + share);
            expectShare("shape edited");
        }
        Edit(groom[1], HairFromGuidesModifier::RenderCount, c.multiplierBefore ? 24000 : 56000);
        expectShare("count edited");
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
        expectShare("the count edit undone");
        Edit(scatter, ScatterModifier::DistributionMethod, c.method == Map ? Channel : Map);
        expectShare("choice edited");
        Edit(scatter, ScatterModifier::DistributionMethod, c.method);

        String error;
        ASSERT_TRUE(Host::SetAnimation(*groom[0], DescID(GuidesFromMeshModifier::Length),
                                       {{BaseTime(0, Doc().GetFps()), 2.0}, {BaseTime(4, Doc().GetFps()), 3.0}},
                                       &error))
            << error;
        Doc().SetTime(BaseTime(3, Doc().GetFps()));
        Evaluate();
        expectShare("keyed, at frame 3");
        Doc().SetTime(BaseTime());
        ASSERT_TRUE(Host::SetAnimation(*groom[0], DescID(GuidesFromMeshModifier::Length), {}, &error)) << error;

        ExpectTheSameShareOnAnyThreads(groom[1], c.name);

        SaveAndReload();
        Evaluate();
        expectShare("reopened");
        const auto removed = Doc().SearchObject(c.name)->Remove();
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// What the render makes of the strands that a share lacks reaches every adder behind the Scatter, not only a
// Multiplier: behind the default white map of two references, side strands of Count per Strand left 10 of 358,428
// viewport strands at 0.5 and 9 of 70,848 at 0.1 with no render strand of their id, a mirror 10 of 238,952 and 7 of
// 47,232 up to 27.6 units off, and a second Scatter 25 of 477,904 and 10 of 94,464 up to 6.3.
TEST_F(ShareNaming, OperatorsBehindAScatterOfAShareNameTheirStrandsAsTheRenderDoes) {
    using Roots = Quorvel::Plumara::RootGenerator;
    constexpr int Map = 2, Reference = 0, AdoptInputShape = 2;
    AddScatterReference("Six", 6);
    AddScatterReference("Four", 4);
    Evaluate();
    const auto link = [&](BaseObject* scatter, std::vector<const char*> names) {
        InExcludeData list;
        for (const char* name : names) list.InsertObject(Doc().SearchObject(name));
        scatter->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
        scatter->SetParameter(ScatterModifier::DistributionMethod, Map);
    };
    for (const auto& [name, behind] : {std::pair("side strands", int(PluginId::PropagationModifier)),
                                       std::pair("a mirror", int(PluginId::SymmetryModifier)),
                                       std::pair("a second Scatter", int(PluginId::ScatterModifier))}) {
        SCOPED_TRACE(name);
        Groom groom = AddGroom(AddQuadStrip(16), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier,
                                                  PluginId::ScatterModifier, behind});
        groom.hair->SetName("Behind");
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[1]->SetParameter(HairFromGuidesModifier::RenderCount, 60000);
        groom[1]->SetParameter(HairFromGuidesModifier::Distribution, int(Roots::RandomArea));
        link(groom[2], {"Six", "Four"});
        groom[2]->SetParameter(ScatterModifier::OutputShape, AdoptInputShape);
        if (behind == PluginId::PropagationModifier) {
            groom[3]->SetParameter(PropagationModifier::Count, 2);
            groom[3]->SetParameter(PropagationModifier::CountPerStrand, true);
            groom[3]->SetParameter(PropagationModifier::Length, 0.4);
        } else if (behind == PluginId::ScatterModifier) {
            link(groom[3], {"Four"});
            groom[3]->SetParameter(ScatterModifier::OutputShape, Reference);
        }
        Evaluate();
        for (const double share : {0.5, 0.1}) {
            SCOPED_TRACE(testing::Message() << "share " << share);
            Edit(groom[1], HairFromGuidesModifier::ViewportFraction, share);
            Edit(groom[0], GuidesFromMeshModifier::Length, 2.4 + share);
            ExpectTheRendersStrands("Behind");
        }
        const auto removed = groom.hair->Remove();
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
