#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/ScatterModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/MultiplierModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;
using Strands = std::map<unsigned, std::vector<Vector3f>>;

/// How far the points of strands lie at most from those of the strands of their ids; the largest float when one has
/// no strand of its id, or one of another number of points.
float LargestGap(const Strands& strands, const Strands& among) {
    float largest = 0;
    for (const auto& [id, points] : strands) {
        const auto found = among.find(id);
        if (found == among.end() || found->second.size() != points.size()) return std::numeric_limits<float>::max();
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return largest;
}

std::vector<unsigned> GetIds(const Strands& strands) {
    std::vector<unsigned> ids;
    for (const auto& entry : strands) ids.push_back(entry.first);
    return ids;
}

/// Frizzed hair of which the viewport shows a tenth, and a reference of 100 strands for a Scatter, of which it shows a
/// tenth too. Operators are added, removed, moved and switched as the artist does it, each as one undo step.
class RestackedShare : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        mesh_ = AddQuadStrip(4);
        groom_ = AddGroom(
            mesh_, {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier, PluginId::FrizzModifier});
        groom_.hair->SetName("Fur");
        groom_[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 1000);
        groom_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        groom_[2]->SetParameter(FrizzModifier::Amount, 1.5);
        reference_ = AddGroom(AddQuadStrip(1), {PluginId::GuidesFromMeshModifier, PluginId::HairFromGuidesModifier});
        reference_.hair->SetName("Reference");
        reference_[0]->SetParameter(GuidesFromMeshModifier::Count, 20);
        reference_[1]->SetParameter(HairFromGuidesModifier::RenderCount, 100);
        reference_[1]->SetParameter(HairFromGuidesModifier::ViewportFraction, 0.1);
        Evaluate();
    }

    /// The strands of a hair object of the document: in the viewport, in a render, or in the viewport of a document
    /// opened afresh from the document as it stands.
    static Strands Shown(const char* name = "Fur") {
        return GetStrandsById(GetPublishedHair(Doc().SearchObject(name)));
    }
    static Strands Rendered(const char* name = "Fur") {
        Strands strands;
        EXPECT_TRUE(Host::WithRenderClone(Doc(), [&](BaseDocument& clone) {
            strands = GetStrandsById(GetPublishedHair(clone.SearchObject(name)));
            return true;
        }));
        return strands;
    }
    Strands ShownAfresh(const char* name = "Fur") {
        BaseDocument* doc = &Doc();
        const Filename file = folder_.File("afresh.c4d");
        EXPECT_TRUE(SaveDocument(doc, file));
        BaseDocument* afresh = Host::OpenDocument(file);
        if (!afresh) {
            ADD_FAILURE() << "the document does not open";
            return {};
        }
        Evaluate();
        const Strands strands = Shown(name);
        KillDocument(afresh);
        SetActiveDocument(doc);
        return strands;
    }

    /// The viewport shows the share of the render's strands that the stack as it stands gives, as a fresh document
    /// of it does.
    void ExpectShare(const std::string& step, const char* name = "Fur") {
        SCOPED_TRACE(step);
        const Strands shown = Shown(name), rendered = Rendered(name), afresh = ShownAfresh(name);
        EXPECT_EQ(GetIds(shown), GetIds(afresh))
            << shown.size() << " strands shown where a fresh document shows " << afresh.size();
        EXPECT_LT(LargestGap(shown, afresh), 1e-5f) << "a strand is the fresh document's";
        EXPECT_LT(LargestGap(shown, rendered), 1e-5f) << "a strand is the render's";
        EXPECT_LT(shown.size() * 4, rendered.size()) << shown.size() << " strands shown of " << rendered.size();
    }

    /// One undo step, as the host's commands and scripts make them.
    static void Step(UNDOTYPE type, BaseList2D* node, const std::function<void()>& change) {
        Doc().StartUndo();
        if (type != UNDOTYPE::NEWOBJ) Doc().AddUndo(type, node);
        change();
        if (type == UNDOTYPE::NEWOBJ) Doc().AddUndo(type, node);
        Doc().EndUndo();
        Evaluate();
    }
    static void Undo() {
        ASSERT_TRUE(Doc().DoUndo());
        Evaluate();
    }

    PolygonObject* mesh_ = nullptr;
    Groom groom_, reference_;
};

/// The ways in which the artist changes a stack around an operator, and takes each back.
enum class Way { Delete, Disable, MoveToGuides, MoveBehind, CutAndPaste, Insert };

const char* GetName(Way way) {
    constexpr const char* names[] = {"delete",
                                     "disable",
                                     "move among the guides",
                                     "move an operator behind it",
                                     "cut and paste",
                                     "insert Normalize after it"};
    return names[static_cast<int>(way)];
}

/// Where an operator that needs every strand, or one that shows a share of its own behind one, is deleted, switched
/// off, moved, cut and pasted or added, by the host's keys and commands or by a script, and where each is undone, the
/// viewport showed what the stack gave before: deleting Normalize left it at every render strand (982 where its share
/// is 96).
TEST_F(RestackedShare, TheViewportShowsTheShareOfTheStackAsItStandsAfterEveryChangeAndItsUndo) {
    struct Case {
        const char* name;
        /// Before the operator that is changed, and the operator itself.
        std::vector<int> between;
        int type;
    };
    const Case cases[] = {
        {"Normalize", {}, PluginId::NormalizeModifier},
        {"Oscillator", {}, PluginId::OscillatorModifier},
        {"Propagation", {}, PluginId::PropagationModifier},
        {"a Multiplier before Normalize", {PluginId::MultiplierModifier}, PluginId::NormalizeModifier},
        {"Symmetry before Normalize", {PluginId::SymmetryModifier}, PluginId::NormalizeModifier},
        {"a Scatter before Normalize", {PluginId::ScatterModifier}, PluginId::NormalizeModifier},
    };
    for (const Case& test : cases) {
        for (const int type : test.between) {
            BaseObject* op = groom_.Add(type);
            if (type == PluginId::MultiplierModifier) {
                op->SetParameter(MultiplierModifier::Copies, 4);
                op->SetParameter(MultiplierModifier::CopiesViewPercent, 50);
            }
            if (type == PluginId::ScatterModifier) {
                InExcludeData list;
                list.InsertObject(reference_.hair);
                op->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
                op->SetParameter(ScatterModifier::OutputShape, 0);
            }
        }
        BaseObject* op = groom_.Add(test.type);
        Evaluate();
        for (const Way way :
             {Way::Delete, Way::Disable, Way::MoveToGuides, Way::MoveBehind, Way::CutAndPaste, Way::Insert}) {
            SCOPED_TRACE(testing::Message() << test.name << ", " << GetName(way));
            ExpectShare("before");
            switch (way) {
                case Way::Delete:
                    // As the delete key and a script's delete() do it.
                    Doc().SetActiveObject(op);
                    ASSERT_TRUE(Host::PressKey(KEY_DELETE));
                    Evaluate();
                    break;
                case Way::Disable: Edit(op, ID_BASEOBJECT_GENERATOR_FLAG, false); break;
                case Way::MoveToGuides:
                    Step(UNDOTYPE::CHANGE, op, [&] { groom_.hair->InsertChild(op->Remove(), groom_[0]); });
                    break;
                case Way::MoveBehind:
                    Step(UNDOTYPE::CHANGE, groom_[2], [&] { groom_.hair->InsertChild(groom_[2]->Remove(), op); });
                    break;
                case Way::CutAndPaste: {
                    std::unique_ptr<BaseObject> copy = op->GetClone();
                    BaseObject* pred = op->GetPred();
                    Step(UNDOTYPE::DELETEOBJ, op, [&] { op->Delete(); });
                    ExpectShare("cut");
                    BaseObject* pasted = groom_.hair->InsertChild(std::move(copy), pred);
                    Step(UNDOTYPE::NEWOBJ, pasted, [] {});
                    ExpectShare("pasted");
                    Undo();
                    break;
                }
                case Way::Insert: {
                    // Normalize after it, where the operator's command puts it next to the selected one.
                    BaseObject* inserted = groom_.hair->InsertChild(BaseObject::Alloc(PluginId::NormalizeModifier), op);
                    Step(UNDOTYPE::NEWOBJ, inserted, [] {});
                    break;
                }
            }
            ExpectShare("changed");
            Undo();
            ExpectShare("undone");
            // The operator came back as another plug-in instance of the same node.
            op = groom_.hair->GetDownLast();
            ASSERT_EQ(op->GetType(), test.type);
        }
        while (groom_.hair->GetDownLast() != groom_[2]) groom_.hair->GetDownLast()->Delete();
        groom_.operators.resize(3);
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// Propagation needs every strand only where its sides are spread over the whole hair: with Count per Strand or at the
// vertices it takes the share as it comes. Switched by its own parameters to need every strand and then deleted, it
// left the viewport at every render strand (995 where the share is 98); each step and its undo show the share of the
// stack as it stands.
TEST_F(RestackedShare, AnOperatorThatItsOwnParametersMakeNeedEveryStrandShowsTheShareWhenItGoes) {
    struct Switch {
        const char* name;
        int id;
        GeData sparing, needing;
    };
    const Switch switches[] = {
        {"Count per Strand", PropagationModifier::CountPerStrand, GeData(true), GeData(false)},
        {"Distribution", PropagationModifier::GenerationMethod, GeData(2), GeData(0)},
    };
    for (const Switch& change : switches) {
        SCOPED_TRACE(change.name);
        BaseObject* op = groom_.Add(PluginId::PropagationModifier);
        op->SetParameter(PropagationModifier::Count, 2);
        op->SetParameter(change.id, change.sparing);
        Evaluate();
        ExpectShare("taking the share as it comes");
        Edit(op, change.id, change.needing);
        ExpectShare("needing every strand");
        Doc().SetActiveObject(op);
        ASSERT_TRUE(Host::PressKey(KEY_DELETE));
        Evaluate();
        ExpectShare("deleted");
        Undo();
        ExpectShare("brought back");
        Undo();
        ExpectShare("switched back");
        groom_.hair->GetDownLast()->Delete();
        groom_.operators.resize(3);
        Evaluate();
    }
    EXPECT_THAT(TakeConsole(), testing::IsEmpty());
}

// A hair object deleted and brought back by undo, the reference of a Scatter among them, and a document reopened: the
// viewport shows the share of the stack as it stands, and the Scatter its reference's render strands again once the
// reference is back.
TEST_F(RestackedShare, TheViewportShowsTheShareOfTheStackAfterAHairObjectIsDeletedAndBroughtBackAndAfterAReopen) {
    BaseObject* scatter = groom_.Add(PluginId::ScatterModifier);
    InExcludeData list;
    list.InsertObject(reference_.hair);
    scatter->SetParameter(ScatterModifier::References, GeData(InExcludeData::TypeId, list));
    for (const int shape : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(shape < 0 ? "Normalize after the Scatter" : "the Scatter last");
        if (shape < 0) groom_.Add(PluginId::NormalizeModifier);
        scatter = Doc().SearchObject("Fur")->GetDown()->GetNext()->GetNext()->GetNext();
        ASSERT_EQ(scatter->GetType(), PluginId::ScatterModifier);
        scatter->SetParameter(ScatterModifier::OutputShape, shape < 0 ? 2 : shape);
        Evaluate();
        ExpectShare("as set up");
        const std::size_t scattered = Shown().size();
        for (const char* name : {"Reference", "Fur"}) {
            SCOPED_TRACE(name);
            Doc().SetActiveObject(Doc().SearchObject(name));
            ASSERT_TRUE(Host::PressKey(KEY_DELETE));
            Evaluate();
            if (std::string(name) == "Reference") ExpectShare("the reference deleted");
            Undo();
            ExpectShare("brought back");
            EXPECT_EQ(Shown().size(), scattered) << "instances of the reference's render strands";
        }
        SaveAndReload();
        Evaluate();
        ExpectShare("reopened");
        EXPECT_EQ(Shown().size(), scattered);
        groom_.hair = Doc().SearchObject("Fur");
        reference_.hair = Doc().SearchObject("Reference");
    }
    // Without its reference, a Scatter that takes the shapes of the reference's strands says so.
    EXPECT_THAT(TakeConsole(), testing::Each(testing::HasSubstr("Cannot get reference strands")));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
