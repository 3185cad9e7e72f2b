#pragma once

#include <utility>

#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Plugin/PluginTest.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Testing::AddGroom;
using Testing::Edit;
using testing::ElementsAre;
using Testing::Evaluate;
using testing::IsEmpty;
using Testing::Press;
using Testing::TestOperator;

/// An evaluated groom of test operators on one square: four guides, hair from them, and lifts by 10 and by 100.
class StackTest : public Testing::PluginTest {
protected:
    static constexpr int Source = PluginId::GuidesFromMeshModifier, ToHair = PluginId::HairFromGuidesModifier,
                         Lift = PluginId::CurlModifier, ToCurves = PluginId::CurvesFromStrandsModifier,
                         ToMesh = PluginId::MeshFromStrandsModifier;

    void SetUp() override {
        PluginTest::SetUp();
        TestOperator::Replace({Source, ToHair, Lift, ToCurves, ToMesh, PluginId::BakedHairModifier,
                               PluginId::HairFromMeshStripsModifier});
        mesh_ = Testing::AddQuadStrip();
        groom_ = AddGroom(mesh_, {Source, ToHair, Lift, Lift});
        groom_[2]->SetParameter(TestOperator::Height, 10.0);
        groom_[3]->SetParameter(TestOperator::Height, 100.0);
        Evaluate();
    }

    TestOperator& Operator(int index) const { return TestOperator::Of(groom_[index]); }
    HairObject& HairObjectData() const { return *groom_.hair->GetNodeData<HairObject>(); }

    /// How often each operator, in the stack's present order, has computed since the last call.
    std::vector<int> TakeComputeCounts() const {
        std::vector<int> counts;
        for (const BaseObject& op : groom_.hair->Children())
            counts.push_back(std::exchange(TestOperator::Of(&op).computeCount, 0));
        return counts;
    }

    /// The height of the first strand's tip in the published hair; -1 without hair.
    float TipHeight() const {
        const auto hair = Testing::GetPublishedHair(groom_.hair);
        return hair && hair->GetStrandCount() > 0 ? hair->GetStrandPoints(0, IHair::Object).back().y() : -1;
    }

    void RaiseMesh(double height) const {
        for (Vector& point : mesh_->GetPointW()) point.y += height;
        mesh_->Message(MSG_UPDATE);
        Evaluate();
    }

    PolygonObject* mesh_ = nullptr;
    Testing::Groom groom_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
