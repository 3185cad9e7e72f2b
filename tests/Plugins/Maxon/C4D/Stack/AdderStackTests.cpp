#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/SymmetryModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Vector3f>>;

/// The operators that add strands to a hair, as an artist sets them up.
enum class Adder { Propagation, SymmetryIgnoringTheMiddle, Symmetry, Multiplier, Scatter };

const char* GetName(Adder adder) {
    constexpr const char* names[] = {"Propagation", "Symmetry with Ignore Distance", "Symmetry", "Multiplier",
                                     "Scatter"};
    return names[static_cast<int>(adder)];
}

bool IsSymmetry(Adder adder) {
    return adder == Adder::Symmetry || adder == Adder::SymmetryIgnoringTheMiddle;
}

/// How many strands that are not tiny have the points of another one, to 1e-5: an image laid over the strand that it
/// mirrors is one.
int CountDoubles(const Strands& strands) {
    std::map<std::vector<float>, int> seen;
    int doubles = 0;
    for (const auto& [id, points] : strands) {
        // Side strands of side strands can be too short to be told apart by their points.
        if (points.empty() || Distance(points.front(), points.back()) < 1e-3f) continue;
        std::vector<float> key;
        for (const Vector3f& point : points)
            for (int axis = 0; axis < 3; ++axis) key.push_back(std::round(point[axis] * 1e5f));
        doubles += seen[key]++ > 0;
    }
    return doubles;
}

struct MirrorGap {
    int images = 0;
    float largest = 0;
    /// The largest coordinate of a point of a strand that has an image.
    float reach = 0;
};

/// How far the images of Symmetry across X lie from the mirror images of their sources, which they are named after.
MirrorGap FindMirrorGap(const Strands& strands) {
    MirrorGap gap;
    for (const auto& [id, points] : strands) {
        const auto image = strands.find(Quorvel::Plumara::HashMix32(id));
        if (image == strands.end()) continue;
        for (const Vector3f& point : points)
            gap.reach = std::max({gap.reach, std::abs(point[0]), std::abs(point[1]), std::abs(point[2])});
        ++gap.images;
        if (image->second.size() != points.size()) {
            gap.largest = std::numeric_limits<float>::infinity();
            continue;
        }
        for (std::size_t point = 0; point < points.size(); ++point)
            gap.largest = std::max(gap.largest,
                                   Distance(image->second[point], MultiplyElements(points[point], Vector3f(-1, 1, 1))));
    }
    return gap;
}

/// Hair on a strip that leans over towards +X, so that strands rooted within a unit of the YZ plane reach farther
/// from it along their length, and a reference for Scatter.
class AdderStack : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        strip_ = AddQuadStrip(6);
        strip_->SetName("Strip");
        const double lean = -0.6;
        for (Vector& point : strip_->GetPointW())
            point = Vector(point.x * std::cos(lean), point.x * std::sin(lean), point.z);
        strip_->Message(MSG_UPDATE);
        reference_ = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        reference_.hair->SetName("Reference");
        reference_[0]->SetParameter(GuidesFromMeshModifier::Count, 10);
        reference_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 30);
        Evaluate();
    }

    /// Guides and hair from them, and the adders after them, or between them with `onGuides`.
    void Build(const std::vector<Adder>& adders, bool attach, double share, bool onGuides = false) {
        if (groom_.hair) groom_.hair->Delete();
        std::vector<int> types = {PluginId::GuidesFromMeshModifier};
        if (!onGuides) types.push_back(PluginId::HairFromGuidesModifier);
        for (const Adder adder : adders) {
            constexpr int Types[] = {PluginId::PropagationModifier, PluginId::SymmetryModifier,
                                     PluginId::SymmetryModifier, PluginId::MultiplierModifier,
                                     PluginId::ScatterModifier};
            types.push_back(Types[static_cast<int>(adder)]);
        }
        if (onGuides) types.push_back(PluginId::HairFromGuidesModifier);
        groom_ = AddGroom(strip_, types);
        groom_.hair->SetName("Adders");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 30);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, 2.0);
        BaseObject* hair = groom_[onGuides ? static_cast<int>(types.size()) - 1 : 1];
        hair->SetParameter(HairFromGuidesModifier::RenderCount, 600);
        hair->SetParameter(HairFromGuidesModifier::ViewportFraction, share);
        for (std::size_t i = 0; i < adders.size(); ++i) {
            BaseObject* op = groom_[static_cast<int>(onGuides ? i + 1 : i + 2)];
            switch (adders[i]) {
                case Adder::Propagation:
                    op->SetParameter(PropagationModifier::Count, 3);
                    op->SetParameter(PropagationModifier::Length, 0.4);
                    break;
                case Adder::SymmetryIgnoringTheMiddle:
                    op->SetParameter(SymmetryModifier::UseIgnoreDistance, true);
                    [[fallthrough]];
                case Adder::Symmetry: op->SetParameter(SymmetryModifier::ReGround, attach); break;
                case Adder::Multiplier:
                    op->SetParameter(MultiplierModifier::Copies, 2);
                    op->SetParameter(MultiplierModifier::GroundGeneratedStrands, attach);
                    break;
                case Adder::Scatter: {
                    InExcludeData list;
                    list.InsertObject(reference_.hair);
                    op->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
                    break;
                }
            }
        }
        Evaluate();
    }

    /// The stack gives hair without a word on the console, no strand twice, images where the mirror puts their
    /// sources, and a viewport of the render's strands. Two mirrors lay the images of images over the strands
    /// themselves.
    void ExpectSound(const std::vector<Adder>& adders) {
        const bool mirrorsTwice = std::ranges::count_if(adders, IsSymmetry) > 1;
        const Strands shown = GetStrandsById(GetPublishedHair(groom_.hair)), rendered = Render("Adders");
        EXPECT_THAT(TakeConsole(), testing::IsEmpty());
        ASSERT_FALSE(shown.empty());
        if (!mirrorsTwice) {
            EXPECT_EQ(CountDoubles(rendered), 0) << "of " << rendered.size() << " strands";
        }
        // Strands that later adders grow can be named as images are.
        if (!mirrorsTwice && IsSymmetry(adders.back())) {
            const MirrorGap gap = FindMirrorGap(rendered);
            EXPECT_LE(gap.largest, 1e-5f * gap.reach) << "over " << gap.images << " images";
        }
        const Strays strays = FindStrays(shown, rendered, 1e-5f);
        EXPECT_EQ(strays.count, 0) << "of " << shown.size() << " viewport strands, up to " << strays.largest;
    }

    PolygonObject* strip_ = nullptr;
    Groom groom_, reference_;
};

// A Symmetry that leaves strands near its mirror alone mirrored the side strands that Propagation had grown on them
// and reach away from the mirror, which cannot hang on images of strands that have none: attached to the surface
// every evaluation failed with a dependency "too deep" and the stack lost its strands; otherwise each such image lay
// over the side strand that it mirrors. Every pair of adders in either order, attached to the surface or not, at the
// whole render and at a tenth of it, gives sound hair.
TEST_F(AdderStack, EveryPairOfAddersGivesSoundHair) {
    const Adder adders[] = {Adder::Propagation, Adder::SymmetryIgnoringTheMiddle, Adder::Symmetry, Adder::Multiplier,
                            Adder::Scatter};
    for (const Adder first : adders) {
        for (const Adder second : adders) {
            for (const bool attach : {true, false}) {
                for (const double share : {1.0, 0.1}) {
                    SCOPED_TRACE(testing::Message()
                                 << GetName(first) << " then " << GetName(second)
                                 << (attach ? ", attached" : ", not attached") << ", share " << share);
                    Build({first, second}, attach, share);
                    ExpectSound({first, second});
                }
            }
        }
    }
}

// The images stay where they belong on a mesh 7.3 times the size, at keyed frames where the mesh moves, and after
// the scene is saved and opened again.
TEST_F(AdderStack, SideStrandsMirroredApartFromTheirBasesStayMirrored) {
    const std::vector<Adder> stack = {Adder::Propagation, Adder::SymmetryIgnoringTheMiddle};
    for (Vector& point : strip_->GetPointW()) point *= 7.3;
    strip_->Message(MSG_UPDATE);
    for (const bool attach : {true, false}) {
        SCOPED_TRACE(attach ? "attached" : "not attached");
        Build(stack, attach, 0.1);
        groom_[0]->SetParameter(GuidesFromMeshModifier::Length, 2 * 7.3);
        groom_[3]->SetParameter(SymmetryModifier::IgnoreDistance, 7.3);
        Evaluate();
        ExpectSound(stack);
        for (int frame = 1; frame <= 2; ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            Doc().SetTime(BaseTime(frame, Doc().GetFps()));
            strip_->SetMg(Matrix(Vector(0.3 * frame, 0.5 * frame, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
            Evaluate();
            ExpectSound(stack);
        }
        Doc().SetTime(BaseTime());
        strip_->SetMg(Matrix());
        SaveAndReload();
        strip_ = static_cast<PolygonObject*>(Doc().SearchObject("Strip"));
        groom_.hair = Doc().SearchObject("Adders");
        Evaluate();
        SCOPED_TRACE("reopened");
        ExpectSound(stack);
    }
}

TEST_F(AdderStack, ThreeAddersInARowAndGuidesThroughPropagationGiveSoundHair) {
    using enum Adder;
    const std::vector<Adder> stacks[] = {{Propagation, Propagation, SymmetryIgnoringTheMiddle},
                                         {Propagation, SymmetryIgnoringTheMiddle, Propagation},
                                         {SymmetryIgnoringTheMiddle, Propagation, SymmetryIgnoringTheMiddle},
                                         {Propagation, SymmetryIgnoringTheMiddle, Multiplier},
                                         {Propagation, Multiplier, SymmetryIgnoringTheMiddle}};
    for (const std::vector<Adder>& stack : stacks) {
        for (const bool attach : {true, false}) {
            for (const double share : {1.0, 0.1}) {
                SCOPED_TRACE(testing::Message()
                             << GetName(stack[0]) << ", " << GetName(stack[1]) << ", " << GetName(stack[2])
                             << (attach ? ", attached" : ", not attached") << ", share " << share);
                Build(stack, attach, share);
                ExpectSound(stack);
            }
        }
    }
    // A group that holds the side strands alone leaves their bases without images too.
    for (const bool attach : {true, false}) {
        SCOPED_TRACE(attach ? "side strands alone, attached" : "side strands alone, not attached");
        Build({Propagation, Symmetry}, attach, 0.1);
        groom_[2]->SetParameter(PropagationModifier::ResultStrandGroup, 4);
        groom_[3]->SetParameter(SymmetryModifier::StrandGroupPattern, String("4"));
        Evaluate();
        ExpectSound({Propagation, Symmetry});
    }
    for (const bool attach : {true, false}) {
        SCOPED_TRACE(attach ? "guides through Propagation and Symmetry, attached" : "guides, not attached");
        Build({Propagation, SymmetryIgnoringTheMiddle}, attach, 0.1, true);
        ExpectSound({Propagation, SymmetryIgnoringTheMiddle});
    }
}

// Propagation after Symmetry makes the frames of the strands that reach it again. The images of side strands,
// attached to the surface, took frames that were made before their bases' points were put into their own, and moved
// by units when they were made again: every strand that reaches the second Propagation stays where it was.
TEST_F(AdderStack, PropagationAfterSymmetryLeavesItsImagesOfSideStrandsWhereTheyAre) {
    using enum Adder;
    for (const Adder symmetry : {Symmetry, SymmetryIgnoringTheMiddle}) {
        for (const bool attach : {true, false}) {
            for (const double share : {1.0, 0.1}) {
                SCOPED_TRACE(testing::Message()
                             << GetName(symmetry) << (attach ? ", attached" : ", not attached") << ", share " << share);
                Build({Propagation, symmetry}, attach, share);
                const Strands mirrored = Render("Adders");
                Build({Propagation, symmetry, Propagation}, attach, share);
                const Strands grown = Render("Adders");
                EXPECT_THAT(TakeConsole(), testing::IsEmpty());
                const Strays moved = FindStrays(mirrored, grown, 1e-5f);
                EXPECT_EQ(moved.count, 0) << "of " << mirrored.size() << ", up to " << moved.largest;
            }
        }
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
