// A brush stroke drawn on guides at another size gives the same guides at that size.

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Testing::Evaluate;
using Testing::GetLargestMove;
using testing::IsEmpty;
using Brush = Quorvel::Plumara::Brushes::Parameters;
using StrandsById = std::map<unsigned, std::vector<Geometry::Vector3f>>;

const Matrix Turned = MatrixMove(Vector(100, -30, 20)) * MatrixRotX(0.5) * MatrixRotY(0.3);

/// How the guides come to be at a size.
struct Sizing {
    double scale;
    bool byMatrix;
    bool follows;

    std::string Name() const {
        return "scale " + std::to_string(scale) + (byMatrix ? " by matrix" : " by points") +
               (follows ? ", following another object" : "");
    }
};

/// Forty guides on a strip 40 wide and 20 deep, 10 long, with the brush tool on their edit-guides modifier; the strip
/// and the view that the strokes are drawn in are placed by `Turned` at the size that the case gives.
class BrushStrokeAtAnySizeTest : public Testing::PluginTest {
protected:
    static constexpr double Length = 10;

    /// Grows the guides at that size, strokes them along `path` (pixels from where a point of the guide nearest the
    /// middle of the strip projects, at `height` of its length) and gives the edited guides in the strip's space at
    /// scale 1.
    StrandsById Stroke(const Sizing& sizing, int brush, const std::vector<Vector>& path, double height = 0.5) {
        const double pointScale = sizing.byMatrix ? 1 : sizing.scale;
        PolygonObject* strip = Testing::AddQuadStrip(2);
        for (Vector& point : strip->GetPointW()) point = (point - Vector(1, 0, 0.5)) * 20 * pointScale;
        strip->Message(MSG_UPDATE);
        const Matrix placement = sizing.byMatrix ? Turned * MatrixScale(Vector(sizing.scale)) : Turned;
        strip->SetMg(placement);
        Testing::Groom groom =
            Testing::AddGroom(strip, {PluginId::GuidesFromMeshModifier, PluginId::EditGuidesModifier});
        groom[0]->SetParameter(GuidesFromMeshModifier::Count, 40);
        groom[0]->SetParameter(GuidesFromMeshModifier::Length, Length * pointScale);
        groom[1]->SetParameter(EditGuidesModifier::BrushType, brush);
        groom[1]->SetParameter(EditGuidesModifier::BrushSize, 60);
        Evaluate();
        if (sizing.follows) {
            BaseObject* other = Testing::AddQuadStrip(2);
            other->SetMg(MatrixMove(Vector(-10, 5, 3)) * MatrixRotZ(0.9) * MatrixRotX(-0.4) *
                         MatrixScale(Vector(sizing.scale)));
            groom.AddFollower(other);
        }

        Doc().SetActiveObject(groom[1]);
        Testing::Press(groom[1], EditGuidesModifier::BrushModeButton);
        Doc().SetAction(PluginId::EditGuidesBrushTool);
        BaseDraw& view = Host::GetViewport();
        view.SetSize(400, 300);
        const Matrix meshToWorld = strip->GetMg();
        const double unit = pointScale;
        const Vector middle = meshToWorld * (Vector(1, height * Length, 0) * unit);
        view.LookAt(middle + meshToWorld.TransformVector(Vector(0, 0, -3 * Length) * unit), middle);
        const Vector start = view.WS(middle);
        Host::MouseGesture gesture;
        for (const Vector& step : path) gesture.path.push_back({start.x + step.x, start.y + step.y});
        EXPECT_TRUE(Host::DragMouse(gesture));
        Doc().SetAction(0);
        Evaluate();

        const Matrix worldToStrip = (Turned * MatrixScale(Vector(sizing.scale))).GetInverse();
        const Matrix toStrip = worldToStrip * groom.hair->GetMg();
        StrandsById strands;
        const auto hair = Testing::GetPlugHair(groom[1], PlugId::OutputStrands);
        const Testing::StrandPoints points = Testing::GetAllStrands(*hair);
        for (std::size_t strand = 0; strand < points.size(); ++strand) {
            auto& placed = strands[hair->GetStrandIds()[strand]];
            for (const Geometry::Vector3f& point : points[strand])
                placed.push_back(GetCommonValue(toStrip * GetHostValue(point)));
        }
        std::ignore = groom.hair->Remove();
        std::ignore = strip->Remove();
        return strands;
    }

    /// The sizes at which a stroke must give what it gives at scale 1.
    static std::vector<Sizing> Sizings() {
        return {{1, false, true}, {7.3, false, false}, {7.3, true, false}, {7.3, true, true}, {7.3, false, true}};
    }
};

/// A path straight down the screen from the press, in steps of 6 pixels.
std::vector<Vector> Down(int steps = 10) {
    std::vector<Vector> path;
    for (int i = 0; i <= steps; ++i) path.emplace_back(0, 6 * i, 0);
    return path;
}

// Scale and Rotate turn the segments of each guide about the press point towards a direction that they take from
// where the segment starts. The guide under the press runs through it: the segment that starts at the press has no
// such direction, and those on one side of it run right against the way that Scale spreads or gathers them. A stroke
// up or down the screen must turn every guide alike at every size, placed by points or by matrix, whichever object
// the hair object follows.
TEST_F(BrushStrokeAtAnySizeTest, ScaleAndRotateTurnEveryGuideAlikeAtEverySize) {
    for (const int brush : {Brush::Scale, Brush::Rotate}) {
        for (const bool up : {false, true}) {
            std::vector<Vector> path = Down();
            if (up)
                for (Vector& step : path) step.y = -step.y;
            SCOPED_TRACE("brush " + std::to_string(brush) + (up ? " up" : " down"));
            const StrandsById expected = Stroke({1, false, false}, brush, path);
            const StrandsById before = Stroke({1, false, false}, brush, {Vector()});
            EXPECT_GT(GetLargestMove(before, expected), 0.5) << "the stroke did not turn the guides";
            for (const Sizing& sizing : Sizings())
                EXPECT_LT(GetLargestMove(expected, Stroke(sizing, brush, path)), 1e-4 * 40) << sizing.Name();
        }
    }
    EXPECT_THAT(TakeConsole(), IsEmpty());
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
