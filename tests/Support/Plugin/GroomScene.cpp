/*
 * Builds grooms in the active document, changes them as an artist would, and reads back the
 * strands that the viewport, a plug or a render holds. Edit and Press end in Evaluate, which runs
 * the main loop, so what is read after them reflects the change. Add and AddGroom do not evaluate;
 * their callers must do so before reading any hair. Shown and rendered strands are matched by id
 * rather than by position in the hair, through the maps that GetStrandsById makes.
 */
#include "Support/Plugin/GroomScene.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Platform/Host/View/Viewport.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Hair/TestHair.h"
#include "Support/Host/HostShapes.h"

namespace Quorvel::Testing {

namespace {

/// Enough for a job that steps through a scene's frames.
constexpr int MaximumRounds = 1000;

std::unique_ptr<BaseObject> MakeObject(int type) {
    std::unique_ptr<BaseObject> object = BaseObject::Alloc(type);
    if (!object) throw std::invalid_argument("No object can be made of the type " + std::to_string(type));
    return object;
}

/// The placeholder is a line of no length.
bool IsPlaceholder(const Host::DrawCall& call) {
    const std::vector<GlVertex>& vertices = *call.vertices;
    // Mesh calls count as placeholders whatever their vertices, which leaves DrawGroom with lines
    // and points only. Otherwise a call must hold exactly two vertices, both at the origin,
    // outside a vertex buffer.
    return call.kind == Host::DrawCall::Kind::Mesh ||
           (!call.isVertexBuffer && vertices.size() == 2 && vertices[0].position == Vector32() &&
            vertices[1].position == Vector32());
}

}  // namespace

BaseObject* Groom::Add(int type, const BaseObject* mesh) {
    // MakeObject throws before anything is appended, so a bad type leaves the list as it was. The
    // list holds plain pointers, which dangle once the objects are deleted.
    BaseObject* object = operators.emplace_back(hair->AppendChild(MakeObject(type)));
    Plugin::PlOperator* op = Plugin::PlOperator::FromObject(object);
    // An object that is no operator, or that lacks the plug, stays unlinked without a failure.
    if (mesh && op && op->HasPlug(Plugin::PlugId::InputMesh)) op->SetInputMesh(mesh);
    return object;
}

BaseObject* Groom::AddFollower(const BaseObject* object) {
    using Grounding = Plugin::GroundStrandsBase;
    BaseObject* follower = Add(Plugin::PluginId::GroundStrandsModifier, object);
    // Evaluates with the operator's initial settings, then again in each Edit below, which makes
    // four evaluations in all.
    Evaluate();
    Edit(follower, Grounding::SetPositions, false);
    Edit(follower, Grounding::SetRotations, false);
    Edit(follower, Grounding::Ungrounded, false);
    return follower;
}

Groom AddGroom(const BaseObject* mesh, const std::vector<int>& operatorTypes) {
    // The hair object goes in first because the operators become its children, in the order of the
    // list: groom[0] has the type operatorTypes[0]. If a later type throws, the hair object and
    // the operators before it stay in the document.
    Groom groom{GetActiveDocument()->InsertObject(MakeObject(Plugin::PluginId::HairObject)), {}};
    for (const int type : operatorTypes) groom.Add(type, mesh);
    return groom;
}

PolygonObject* AddQuadStrip(int count) {
    return GetActiveDocument()->InsertObject(MakeQuadStrip(count));
}

void Evaluate() {
    EventAdd();
    // After 1000 rounds without rest the expectation fails, but the test goes on with whatever has
    // been computed.
    EXPECT_TRUE(Host::PumpEvents(MaximumRounds)) << "The scene does not come to rest";
}

void Edit(BaseList2D* node, const DescID& id, const GeData& value) {
    String error;
    // A refused edit fails the test with the host's message yet does not stop it; the evaluation
    // below still runs.
    EXPECT_TRUE(Host::EditParameter(*node, id, value, &error)) << error;
    Evaluate();
}

void Press(BaseList2D* node, const DescID& id) {
    String error;
    EXPECT_TRUE(Host::PressButton(*node, id, &error)) << error;
    Evaluate();
}

std::shared_ptr<Plumara::IHair> GetPublishedHair(BaseObject* hairObject) {
    return Plugins::Plumara::GetHairInterface(hairObject).value;
}

std::map<unsigned, std::vector<Geometry::Vector3f>> GetStrandsById(const std::shared_ptr<Plumara::IHair>& hair) {
    std::map<unsigned, std::vector<Geometry::Vector3f>> strands;
    if (!hair) return strands;
    const StrandPoints points = GetAllStrands(*hair);
    const std::vector<Plumara::StrandId> ids = hair->GetStrandIds();
    // There must be an id for each strand. Of strands that share an id only the last is kept, so
    // the map can be smaller than the hair.
    for (std::size_t strand = 0; strand < points.size(); ++strand) strands[ids[strand]] = points[strand];
    return strands;
}

float GetLargestMove(const std::map<unsigned, std::vector<Geometry::Vector3f>>& some,
                     const std::map<unsigned, std::vector<Geometry::Vector3f>>& all) {
    // Differing strand counts start at 1e30, which ordinary distances cannot exceed. With equal
    // counts one pass over `some` is enough: for the ids {1, 2} against {1, 3}, id 2 is not found
    // and 1e30 is returned at once. Two empty maps give 0.
    float largest = some.size() == all.size() ? 0 : 1e30f;
    for (const auto& [id, points] : some) {
        const auto found = all.find(id);
        if (found == all.end() || found->second.size() != points.size()) return 1e30f;
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return largest;
}

std::map<unsigned, std::vector<Geometry::Vector3f>> Render(const char* name) {
    std::map<unsigned, std::vector<Geometry::Vector3f>> strands;
    EXPECT_TRUE(Host::WithRenderClone(*GetActiveDocument(), [&](BaseDocument& clone) {
        // The points are copied out while the clone is at hand, so the returned map refers to
        // nothing in it.
        strands = GetStrandsById(GetPublishedHair(clone.SearchObject(name)));
        return true;
    }));
    return strands;
}

// Looks one way only. With the ids {1, 2, 3} shown, {1, 3, 4} rendered and equal point counts, id
// 2 is the one stray and id 4 goes unnoticed. Strays add nothing to the distance, so a distance of
// 0 says little unless the count is 0 too.
std::pair<int, float> CompareWithRender(const std::map<unsigned, std::vector<Geometry::Vector3f>>& shown,
                                        const std::map<unsigned, std::vector<Geometry::Vector3f>>& rendered) {
    int strays = 0;
    float largest = 0;
    for (const auto& [id, points] : shown) {
        const auto found = rendered.find(id);
        if (found == rendered.end() || found->second.size() != points.size()) {
            ++strays;
            continue;
        }
        for (std::size_t point = 0; point < points.size(); ++point)
            largest = std::max(largest, Distance(points[point], found->second[point]));
    }
    return {strays, largest};
}

Strays FindStrays(const std::map<unsigned, std::vector<Geometry::Vector3f>>& shown,
                  const std::map<unsigned, std::vector<Geometry::Vector3f>>& rendered, float tolerance) {
    Strays strays;
    for (const auto& [id, points] : shown) {
        const auto found = rendered.find(id);
        // A strand without a counterpart keeps this gap, so it exceeds any ordinary tolerance and
        // also becomes the largest.
        float gap = std::numeric_limits<float>::max();
        if (found != rendered.end() && found->second.size() == points.size()) {
            gap = 0;
            for (std::size_t point = 0; point < points.size(); ++point)
                gap = std::max(gap, Distance(points[point], found->second[point]));
        }
        // A gap equal to the tolerance still passes. With a tolerance of 0.1, gaps of 0.05 and 0.3
        // give a count of 1 and a largest of 0.3; gaps within the tolerance never show in the
        // largest.
        if (!(gap <= tolerance)) {
            ++strays.count;
            strays.largest = std::max(strays.largest, gap);
        }
    }
    return strays;
}

std::shared_ptr<Plugin::Hair> GetPlugHair(const BaseObject* op, Plugin::PlugId plug) {
    const GeData value = op->GetParameter(DescID::UserData(ToParameterId(plug)));
    // The value is asked for under its own type, so the cast alone decides whether it is hair. A
    // missing or different value gives null.
    const auto* data = dynamic_cast<const Plugin::HairData*>(value.GetCustomDataType(value.GetType()));
    return data ? data->GetSharedHair() : nullptr;
}

std::vector<Host::DrawCall> DrawGroom(const BaseObject* hairObject) {
    BaseDraw& view = Host::GetViewport();
    // Drawing comes first, so that the calls read below show the groom as it is now.
    Host::DrawDocument(view);
    std::vector<Host::DrawCall> calls;
    for (const Host::DrawCall& call : view.GetDrawCalls())
        if (call.object.ForceGetLink() == hairObject && !IsPlaceholder(call)) calls.push_back(call);
    return calls;
}

}  // namespace Quorvel::Testing
