/*
 * Swaps modifiers of the plug-in for one small operator, and later puts the real ones back. One
 * class serves every replaced type, so the type of the node decides which plugs `Init` gives it
 * and which way `Compute` takes: growing guides, replaying a bake, lifting strands, or handing
 * them to a closed cache. Each way that succeeds leaves its result in the strand cache, and all
 * but the converters also write an output plug. The replaced plug-ins wait in a static list
 * between `Replace` and `RestoreReplaced`.
 */
#include "Support/Plugin/TestOperator.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Testing {

using namespace Plugins::Maxon::C4D;
using namespace Plugin;

namespace {

// The numbers must agree with `Parameter` in the header, through which `Init`, `Message` and the
// computes reach the same values.
constexpr char DescriptionText[] = R"(
length 2001 "Height"
link 2002 "Link"
list 2003 "List"
include OBakeableInterface
)";

// With steps of 0.5 in `Grow`, three points stand at heights 0, 0.5 and 1.
constexpr int PointsPerGuide = 3;

bool IsConverter(int type) {
    return type == PluginId::CurvesFromStrandsModifier || type == PluginId::MeshFromStrandsModifier;
}

// These must match what the branches of `Compute` read and write: `Grow` needs `InputMesh` and
// `OutputGuides`, `Replay` needs `BakedHair` and `OutputHair`. Converters get no output plug, as
// their result is the closed cache alone. A type not named here takes strands in and gives strands
// out.
std::vector<PlugId> GetPlugs(int type) {
    if (type == PluginId::GuidesFromMeshModifier) return {PlugId::InputMesh, PlugId::OutputGuides};
    if (type == PluginId::BakedHairModifier) return {PlugId::BakedHair, PlugId::OutputHair};
    if (IsConverter(type)) return {PlugId::InputStrands};
    return {PlugId::InputStrands, PlugId::OutputStrands};
}

}  // namespace

namespace {

/// The real modifiers that test operators stand in for, as they were registered.
std::vector<BasePlugin>& GetReplacedPlugins() {
    static std::vector<BasePlugin> plugins;
    return plugins;
}

}  // namespace

void TestOperator::Replace(const std::vector<int>& types) {
    Host::AddDescriptionText("OTestOperator", DescriptionText);
    for (const int type : types) {
        const std::shared_ptr<const BasePlugin> plugin = FindPlugin(type);
        if (plugin && plugin->description != "OTestOperator") GetReplacedPlugins().push_back(*plugin);
        Host::UnregisterPlugin(type);
        RegisterModifier<TestOperator>({type, StringId::TestObject, "OTestOperator", "PlumaraLogo"});
    }
}

void TestOperator::RestoreReplaced() {
    for (BasePlugin& plugin : GetReplacedPlugins()) {
        // The test operator holds the same id, so it goes before the real modifier comes back. The
        // id is read here, before the move below empties the entry.
        Host::UnregisterPlugin(plugin.id);
        RegisterPlugin(std::move(plugin));
    }
    // The entries have been moved from. Clearing them makes a second call do nothing and lets the
    // next `Replace` start afresh.
    GetReplacedPlugins().clear();
}

bool TestOperator::Init(GeListNode* node) {
    BaseContainer* data = node->GetDataInstance();
    InitializePlugs(data, GetPlugs(node->GetType()));
    // At zero `Lift` moves no points, so the strands pass through until a test sets a height.
    data->SetFloat(Height, 0);
    data->SetLink(Link, nullptr);
    data->SetData(List, GeData::Default(InExcludeData::TypeId));
    return true;
}

bool TestOperator::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                          AliasTrans* trans) {
    if (!PlModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto& copy = *static_cast<TestOperator*>(destination);
    // The flag is copied even when false, so a copy of a copy follows the same rule. The counters,
    // the other callbacks and the answers to the strand builder are not carried over here.
    copy.copiesShape = copiesShape;
    if (copiesShape) copy.shape = shape;
    return true;
}

bool TestOperator::Message(GeListNode* node, int type, void* data) {
    // The same message comes in two forms. With data it names the changed parameter, and a new
    // `Height` invalidates the operator; without data there is no id to read, and it only calls
    // `notified`. Both forms still reach the base class.
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data &&
        GetDescriptionId(*static_cast<DescriptionPostSetValue*>(data)->descid) == Height)
        InvalidateOperator(Invalidation::Full);
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER && !data && notified) notified();
    return PlModifier::Message(node, type, data);
}

void TestOperator::InvalidateOperator(int flags) {
    // The flags are recorded as they were asked for, before the callback, so that `invalidated`
    // can read the newest entry. The base class gets `Full` whatever was asked.
    invalidations.push_back(flags);
    if (invalidated) invalidated();
    PlModifier::InvalidateOperator(Invalidation::Full);
}

void TestOperator::GetDependencies(AtomArray& objects, bool& hide) {
    GetDependenciesFromBaseLink(Get(), Link, objects);
    GetDependenciesFromIxExcludeList(Get(), List, IN_EXCLUDE_ENABLED, objects);
    hide = consumesDependency;
}

bool TestOperator::GetCustomStrandColors(std::vector<int>& indices, std::vector<Vector32>& colors) {
    indices = colorIndices;
    colors = palette;
    // An empty palette means no custom colors, though both arguments have been overwritten by
    // then.
    return !palette.empty();
}

bool TestOperator::GetCurrentChannelData(std::vector<float>& values, bool& perVertex) {
    values = channelValues;
    perVertex = isChannelPerVertex;
    return true;
}

bool TestOperator::Compute(BaseObject* mod, BaseDocument*, BaseObject*, BaseThread*, BaseObject* cacheObject) {
    // Counted before anything can fail, so this is the number of attempts and not of successes.
    ++computeCount;
    if (mod->GetType() == PluginId::GuidesFromMeshModifier) return Grow(cacheObject);
    if (mod->GetType() == PluginId::BakedHairModifier) return Replay(cacheObject);

    // Declared here rather than in `TakeInput`, so that it lasts as long as the strands are in
    // use.
    GeData holder;
    HairData* strands = TakeInput(cacheObject, holder);
    if (!strands) return false;
    if (!IsConverter(mod->GetType())) return Lift(*strands, cacheObject);

    SetInputStrandsData(strands, true);
    SetStrandCache(cacheObject, mod, strands, false);
    SetStrandCacheClosed(cacheObject, true);
    return true;
}

// Reads the input plug unless `CheckStrandCache` accepts the cache; then the cached strands are
// used and also set as the input. An accepted cache that yields null is not retried from the plug,
// and `Compute` fails.
HairData* TestOperator::TakeInput(BaseObject* cacheObject, GeData& holder) {
    if (!CheckStrandCache(cacheObject, GetObject())) return GetStrandsData(PlugId::InputStrands, holder);
    HairData* input = GetStrandCache(cacheObject, holder);
    if (input) SetInputStrandsData(input, false);
    return input;
}

bool TestOperator::Grow(BaseObject* cacheObject) {
    const BaseObject* input = GetInputObject();
    const PolygonObject* mesh = input ? GetEvaluatedState(*input).As<PolygonObject>() : nullptr;
    // Either there is no input object or its evaluated state is not a polygon object. Nothing has
    // been written yet.
    if (!mesh) return false;

    GuidesData output;
    Hair& guides = output.GetHair();
    guides.SetMesh(mesh, nullptr);
    guides.SetUseSurfaceDependency(false);
    guides.SetUseStrandToObjectTransforms(false);
    guides.SetStrandCount(mesh->GetPointCount());
    guides.SetVertexCount(mesh->GetPointCount() * PointsPerGuide);
    for (int strand = 0; strand < guides.GetStrandCount(); ++strand) {
        // Strands lie one after another in the vertex array. On a mesh of four points there are 12
        // vertices, and strand 2 owns vertices 6 to 8.
        guides.WriteStrandTopologies()[strand] = {strand * PointsPerGuide, PointsPerGuide};
        for (int point = 0; point < PointsPerGuide; ++point)
            guides.WriteVertices()[strand * PointsPerGuide + point] =
                Plugins::GetCommonValue(mesh->GetPointR()[strand] + Vector(0, point * 0.5, 0));
    }
    // Runs before the output and the cache are written, so that both hold what the test made of
    // the guides.
    if (shape) shape(guides);
    guides.SetDirty();
    return SetOutputGuidesData(&output, true) && SetStrandCache(cacheObject, GetObject(), &output, true);
}

bool TestOperator::Lift(HairData& strands, BaseObject* cacheObject) {
    Hair& hair = strands.GetHair();
    // A strand with heights 0, 0.5 and 1 becomes 0, 2.5 and 3 at a `Height` of 2: the loop starts
    // at point 1, which leaves the root where it was.
    if (const auto height = static_cast<float>(GetNodeFloat(Get(), Height)); height != 0) {
        Quorvel::Plumara::EditStrands(hair, Quorvel::Plumara::StrandGroupApplicationTester(hair), IHair::Object,
                                      [&](int, Span<Geometry::Vector3f> points) {
                                          for (int point = 1; point < points.size(); ++point)
                                              points[point] += Geometry::Vector3f(0, height, 0);
                                      });
    }
    if (Get()->GetType() == PluginId::HairFromGuidesModifier) strands.SetHoldsGuides(false);
    if (shape) shape(hair);
    hair.SetDirty();
    return SetOutputStrandsData(&strands, true) && SetStrandCache(cacheObject, GetObject(), &strands, false);
}

bool TestOperator::Replay(BaseObject* cacheObject) {
    GeData holder;
    HairData* baked = GetHairData(PlugId::BakedHair, holder);
    // No baked strands means that nothing has been captured yet: the cached strands are stored as
    // the bake and its end is announced. Later computes find strands here and skip this block, so
    // changes upstream no longer show.
    if (baked->GetHair().GetStrandCount() == 0) {
        baked = GetStrandCache(cacheObject, holder);
        if (!baked) return false;
        SetBakedHairData(baked, false);
        PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::EndHairBake, Get());
    }
    return SetOutputHairData(baked, true) && SetStrandCache(cacheObject, GetObject(), baked, true);
}

}  // namespace Quorvel::Testing
