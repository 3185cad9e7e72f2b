/*
 * Grows hair between guides: it plants roots on the guides' mesh, ties each root to nearby guides
 * and publishes the resulting strands together with the guides they came from. Compute drives this
 * through one generator that keeps its target, mesh and parameters between calls, so the target
 * and parameters are set before roots are planted, and the state is updated after that. One
 * validity flag covers the planted roots, one their ties to the guides, and a third the roots at
 * the full render count, which survive some changes that make the viewport's share stale.
 * Parameter edits, selection tag edits, map changes and changed input clear these flags, and the
 * next Compute redoes what was cleared.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NativeTools/Log.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorStack.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierTable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using PlantedRoots = Quorvel::Plumara::HairFromGuidesGenerator::Roots;

/// The render's roots of the ids of a share, in the share's order, where a root of the share is not the render's root
/// of its id at its place; none where every one is.
std::optional<PlantedRoots> FindRenderRootsOfShare(const PlantedRoots& share, const PlantedRoots& render) {
    // Pairs of id and index, sorted so that each id of the share is found by binary search. Render
    // ids 7, 3, 9 become (3,1), (7,0), (9,2), and the index leads back to the root itself.
    std::vector<std::pair<Quorvel::Plumara::StrandId, int>> byId;
    byId.reserve(render.size());
    for (int root = 0; root < static_cast<int>(render.size()); ++root) byId.emplace_back(render[root].id, root);
    std::ranges::sort(byId);
    // The comparison is exact: the slightest change of the barycentric coordinate counts as
    // another place.
    const auto isSamePlace = [](const Geometry::MeshSurfacePosition& a, const Geometry::MeshSurfacePosition& b) {
        return a.faceIndex == b.faceIndex && a.barycentricCoordinate == b.barycentricCoordinate;
    };
    // Once false it stays false, but the loop goes on, since the caller then needs the whole list
    // of replacements. An empty share leaves it true and yields none.
    bool isRenders = true;
    PlantedRoots renders;
    renders.reserve(share.size());
    for (const auto& root : share) {
        // Index 0 is the lowest there is, so the search lands on the first entry of the id. Where
        // the id is missing it lands on a higher id or the end, which the next line tells apart.
        const auto found = std::ranges::lower_bound(byId, std::pair(root.id, 0));
        if (found == byId.end() || found->first != root.id) {
            // An id that the render lacks is dropped, so the returned list can be shorter than the
            // share.
            isRenders = false;
            continue;
        }
        const auto& rendered = render[found->second];
        isRenders = isRenders && isSamePlace(rendered.position, root.position);
        renders.push_back(rendered);
    }
    if (isRenders) return std::nullopt;
    return renders;
}

using enum HairFromGuidesModifier::Parameter;

constexpr int MoveTool = 200000083;

/// The nearest enabled operator above `node` that starts the guides: those that reach `node` are its own, or what the
/// operators between made of them. Null when there is none.
const PlModifier* FindGuidesSource(const BaseObject& node) {
    // A disabled source is passed over, so the search can end at an enabled one further up.
    for (BaseObject* above = node.GetPred(); above; above = above->GetPred())
        if (OperatorStack::IsGuidesSource(above->GetType()) && PlOperator::IsEnabled(above))
            return PlModifier::FromObject(above);
    return nullptr;
}

/// What the stack lacks where the guides that reach `node` are too few to blend between.
std::string AdviseOnTooFewGuides(const BaseObject& node) {
    const PlModifier* source = FindGuidesSource(node);
    if (!source) return "no operator above makes guides, so add one, such as Guides from Mesh";
    // The source knows best why its strands are few, for instance that no mesh is linked. When it
    // has nothing to say, its name is all the message can offer.
    const std::string advice = source->AdviseOnTooFewStrands();
    return advice.empty() ? source->Get()->GetName().Utf8() + " makes too few" : advice;
}

// OnParameterSet plants anew when one of these changes. Whatever SetRootGenerationParameters reads
// has to be listed here, because GenerateRoots skips that method while the roots are valid and an
// unlisted edit would go unseen. GuideArea and the circle settings belong here too, although they
// are handed over with the guide dependencies.
constexpr int RootParameters[] = {Distribution,
                                  RenderCount,
                                  ViewportFraction,
                                  UseRenderCount,
                                  Seed,
                                  TopologyOrientation,
                                  UseSelection,
                                  SelectionTagLink,
                                  DistributionChannel,
                                  DistributionMap,
                                  DistributionUvChannel,
                                  UniformJitter,
                                  UseGuideProximity,
                                  GuideProximityDistance,
                                  UseGuideFaces,
                                  GuideFacesIterationCount,
                                  DisplacementOffset,
                                  DisplacementMap,
                                  DisplacementUvChannel,
                                  GuideArea,
                                  Triangulation,
                                  CircleThroughNearest,
                                  CircleRadius};
// A change of one of these leaves the roots where they are and redoes their ties to the guides, so
// it costs less than a change in RootParameters.
constexpr int GuideDependencyParameters[] = {
    KeepSegmentLengths,   GuideWeightChannel, Interpolation,  GuideCountChoice,   GuideCount,
    InterpolateInUvSpace, AutomaticPartings,  PartingCosine,  PartingTipDistance, PartingChannel,
    PartingMap,           PartingFaces,       PartingCenters, PartingHalves};

std::vector<ButtonDescription> GetButtons() {
    std::vector<ButtonDescription> buttons = GetDistributionButtons(Distribution, FirstDistributionButton, true);
    // Each row pairs a parameter with a button and the value that the button stands for. The
    // values of GuideCountChoice start at 1 because they are the count itself, which
    // OnParameterSet copies straight to GuideCount.
    buttons.insert(buttons.end(), {
                                      {GuideArea, ClosestGuidesButton, 0, -1, "InterpolationNClosestNeighbors"},
                                      {GuideArea, BarycentricButton, 1, -1, "InterpolationBarycentricMethod"},
                                      {GuideArea, CircleButton, 2, -1, "InterpolationCircle"},
                                      {Interpolation, PolarButton, 0, -1, "InterpolationPolar"},
                                      {Interpolation, AffineButton, 1, -1, "InterpolationAffine"},
                                      {Interpolation, SegmentButton, 2, -1, "InterpolationSegment"},
                                      {GuideCountChoice, OneGuideButton, 1, -1, "InterpolationOneGuide"},
                                      {GuideCountChoice, TwoGuidesButton, 2, -1, "InterpolationTwoGuides"},
                                      {GuideCountChoice, ThreeGuidesButton, 3, -1, "InterpolationThreeGuides"},
                                  });
    return buttons;
}

}  // namespace

bool RegisterHairFromGuidesModifier() {
    return RegisterModifier<HairFromGuidesModifier>({PluginId::HairFromGuidesModifier, StringId::HairFromGuidesModifier,
                                                     "OHairFromGuidesModifier", "PlumaraHairFromGuides"});
}

const PlModifier::ParameterIds& HairFromGuidesModifier::GetParameters() const {
    static const ParameterIds ids = CreateMap(Generator::GetOperatorDefinition(), {});
    return ids;
}

const std::map<int, int>& HairFromGuidesModifier::GetParamPlugs() const {
    // Generator parameters on the left, this node's on the right. Settings absent from this table,
    // such as UniformJitter or PartingCosine, reach the generator through the two methods that set
    // the generation parameters.
    static const std::map<int, int> plugs = {
        {Generator::Distribution, Distribution},
        {Generator::ViewCount, ViewCount},
        {Generator::RenderCount, RenderCount},
        {Generator::GuideAreaType, GuideArea},
        {Generator::GuideAreaBarycentricTriangulationType, Triangulation},
        {Generator::GuideAreaCircleThroughNearest, CircleThroughNearest},
        {Generator::GuideAreaCircleRadius, CircleRadius},
        {Generator::InterpolationType, Interpolation},
        {Generator::OldInterpolationType, OldInterpolation},
        {Generator::OldInterpolationGuideCount, GuideCount},
        {Generator::TopologyBasedOrientation, TopologyOrientation},
        {Generator::UseGuideProximity, UseGuideProximity},
        {Generator::GuideProximityDistance, GuideProximityDistance},
        {Generator::UseGuideFaces, UseGuideFaces},
        {Generator::GuideFacesIterationCount, GuideFacesIterationCount},
        {Generator::InterpolateGuidesInUvSpace, InterpolateInUvSpace},
        {Generator::GeneratePerStrandData, GeneratePerStrandData},
        {Generator::GeneratePerVertexData, GeneratePerVertexData},
        {Generator::GenerateRotations, GenerateRotations},
    };
    return plugs;
}

bool HairFromGuidesModifier::Init(GeListNode* node) {
    BaseContainer* data = node->GetDataInstance();
    if (!data) return false;
    InitializePlugs(data, {PlugId::InputGuides, PlugId::OutputHair});
    buttons_.Initialize(GetButtons());

    // GuideCount and GuideCountChoice start out equal, as OnParameterSet keeps them from then on.
    const std::pair<int, int> integers[] = {
        {Distribution, Generator::Even},
        {RenderCount, 10000},
        {ViewCount, 1000},
        {Seed, 1},
        {GuideFacesIterationCount, 1},
        {GuideArea, int(Generator::GuideArea::Circle)},
        {Interpolation, int(Generator::Interpolation::Affine)},
        {OldInterpolation, int(Generator::OldInterpolationMethod::Barycentric)},
        {GuideCount, 3},
        {GuideCountChoice, 3},
    };
    // ViewportFraction is a share of RenderCount: with the defaults of 0.1 and 10000, a method
    // that uses the count shows about 1000 roots in the viewport as long as UseRenderCount is off.
    const std::pair<int, double> reals[] = {
        {UniformJitter, 0},
        {ViewportFraction, 0.1},
        {GuideProximityDistance, Generator::GuideProximityDistanceDefaultValue},
        {DisplacementOffset, 0},
        {CircleRadius, Generator::DefaultGuideAreaCircleRadiusValue},
        {PartingCosine, 0.7},
        {PartingTipDistance, 9.99},
    };
    for (const auto& [id, value] : integers) data->SetInt32(id, value);
    for (const auto& [id, value] : reals) data->SetFloat(id, value);
    for (const int id : {DistributionChannel, DistributionUvChannel, DisplacementUvChannel, Triangulation,
                         GuideWeightChannel, PartingChannel})
        data->SetInt32(id, 0);
    for (const int id : {TopologyOrientation, CircleThroughNearest, GenerateRotations, GeneratePerStrandData})
        data->SetBool(id, true);
    for (const int id : {UseRenderCount, KeepSegmentLengths, UseGuideProximity, UseSelection, UseGuideFaces,
                         CacheRootsSwitch, InterpolateInUvSpace, GeneratePerVertexData, AutomaticPartings})
        data->SetBool(id, false);
    // Each map parameter gets a shader of its own, so editing one map does not alter the others.
    for (const int id : {DistributionMap, DisplacementMap, PartingMap}) data->SetLink(id, MakeColorShader(node, 1.0));
    data->SetLink(SelectionTagLink, nullptr);

    distributionMapUser_.Initialize(DistributionMap);
    displacementMapUser_.Initialize(DisplacementMap);
    partingMapUser_.Initialize(PartingMap);
    InitializeRootCache(node);
    InitializePartings(node);
    return true;
}

bool HairFromGuidesModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                    COPYFLAGS flags, AliasTrans* trans) {
    if (!PlModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto& copy = static_cast<HairFromGuidesModifier&>(*destination);
    // The roots are held as shared constant data, so the copy takes them over without planting.
    // The state of rootsValid_ is not handed over here.
    copy.renderRoots_ = renderRoots_;
    copy.renderRootsValid_ = renderRootsValid_;
    // Goes along with the render roots: CheckInput compares the next input with this summary, and
    // a blank one would differ and clear the flag that was just copied.
    copy.lastInput_ = lastInput_;
    // A copy made with no flags ends here, with the render roots but without the state of the map
    // users.
    if (flags == COPYFLAGS{}) return true;
    distributionMapUser_.CopyTo(copy.distributionMapUser_);
    displacementMapUser_.CopyTo(copy.displacementMapUser_);
    partingMapUser_.CopyTo(copy.partingMapUser_);
    return true;
}

bool HairFromGuidesModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!description->LoadDescription(node->GetType())) return false;
    // Marks the description as loaded; the buttons and channel lists below are added to what
    // LoadDescription has filled in, so they have to come after it.
    flags |= DESCFLAGS_DESC::LOADED;
    buttons_.GetDDescription(description);
    // Strand channels are listed from the output hair, while the UV channels below come from the
    // input guides, whose mesh carries them.
    for (const int id : {DistributionChannel, PartingChannel, GuideWeightChannel})
        FillStrandChannelDescription(node, description, ToParameterId(PlugId::OutputHair), id);
    for (const int id : {DistributionUvChannel, DisplacementUvChannel})
        FillUvChannelDescription(node, description, ToParameterId(PlugId::InputGuides), id);
    CustomGuiSpanButton::SetText(description, CacheRootsSwitch, CacheRootsText);
    return PlModifier::GetDDescription(node, description, flags);
}

bool HairFromGuidesModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (buttons_.FindButton(GetDescriptionId(id))) return buttons_.GetDParameter(node, id, value, flags);
    return PlModifier::GetDParameter(node, id, value, flags);
}

bool HairFromGuidesModifier::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value,
                                          DESCFLAGS_ENABLE flags, const BaseContainer* settings) {
    const int parameter = GetDescriptionId(id);
    // Plug parameters are locked in every state, and so is the whole modifier while it is not
    // editable, before any single parameter is looked at.
    if (IsPlugParameter(parameter) || !IsEditable(*this)) return false;

    const BaseContainer& data = *node->GetDataInstance();
    const auto area = static_cast<Generator::GuideArea>(data.GetInt32(GuideArea));
    switch (parameter) {
        case UniformJitter: return data.GetInt32(Distribution) == Generator::Uniform;
        case RenderCount: return UsesRootCount(data.GetInt32(Distribution));
        case ViewportFraction: return !data.GetBool(UseRenderCount);
        // Relies on the order of the enum: interpolations with a value below Segment leave this
        // editable. A type added to the enum has to stand on the right side of Segment.
        case KeepSegmentLengths: return data.GetInt32(Interpolation) < int(Generator::Interpolation::Segment);
        // In a circle the distance leaves out roots far from every guide whether or not proximity is asked for, so it
        // stays editable there.
        case GuideProximityDistance: return data.GetBool(UseGuideProximity) || area == Generator::GuideArea::Circle;
        case GuideFacesIterationCount: return data.GetBool(UseGuideFaces);
        case SelectionTagLink: return data.GetBool(UseSelection);
        case CircleThroughNearest: return area == Generator::GuideArea::Circle;
        // The radius matters only for a circle that is not drawn through the nearest guides, so
        // both conditions must hold.
        case CircleRadius: return area == Generator::GuideArea::Circle && !data.GetBool(CircleThroughNearest);
        case Triangulation: return area == Generator::GuideArea::Barycentric;
        // Shown for information: the user changes partings through the tool and the delete button,
        // not by typing here.
        case PartingCount:
        case SelectedParting: return false;
        // Automatic and manual partings exclude each other in the interface: the switch unlocks
        // these two thresholds and locks the map, the channel and the tool buttons below.
        case PartingCosine:
        case PartingTipDistance: return data.GetBool(AutomaticPartings);
        case PartingMap:
        case PartingChannel:
        case PartingToolButton:
        case MoveToolButton: return !data.GetBool(AutomaticPartings);
        // A negative index stands for no selected parting; 0 is already a valid one.
        case DeletePartingButton: return !data.GetBool(AutomaticPartings) && data.GetInt32(SelectedParting) >= 0;
        default: return PlModifier::GetDEnabling(node, id, value, flags, settings);
    }
}

// Button presses and parameter changes are dealt with before the base class gets the message, so
// the validity flags are already up to date when it does.
bool HairFromGuidesModifier::Message(GeListNode* node, int type, void* data) {
    buttons_.Message(node, type, data);
    if (type == MSG_DESCRIPTION_COMMAND && data) OnButton(GetDescriptionId(static_cast<DescriptionCommand*>(data)->id));
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER) OnParameterSet(data);
    return PlModifier::Message(node, type, data);
}

// DeletePartingButton does its work on the first line and then leaves at the check below, since it
// is neither of the two tool buttons. Without a document there is nowhere to set a tool.
void HairFromGuidesModifier::OnButton(int id) {
    if (id == DeletePartingButton) DeleteSelectedParting();
    BaseDocument* doc = GetObject()->GetDocument();
    if (!doc || (id != PartingToolButton && id != MoveToolButton)) return;
    doc->SetAction(id == MoveToolButton ? MoveTool : int(PluginId::PartingTool));
    // Selects this modifier along with the tool, so that the tool finds it as the object to work
    // on.
    PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::SelectObject, GetObject());
}

void HairFromGuidesModifier::OnParameterSet(const void* message) {
    if (C4DMapUser::CheckDirtyMaps(Get(), message, std::array{&distributionMapUser_, &displacementMapUser_})) {
        // A node that has not computed yet may hold render roots taken over in CopyTo, and a map
        // that reports itself changed at that stage should not cost them. InvalidateRoots clears
        // the flag, so it is read before the call and put back after it.
        const bool keepsRenderRoots = renderRootsValid_ && !hasComputed_;
        InvalidateRoots();
        renderRootsValid_ = keepsRenderRoots;
    }
    // The parting map decides which guides a root may follow, not where the root stands, so the
    // roots are kept.
    if (partingMapUser_.IsDirty(Get(), message)) InvalidateGuideDependencies();

    const std::optional<int> id = GetChangedParameter(message);
    if (!id) return;
    BaseContainer& data = *Get()->GetDataInstance();
    // Two parameters hold the same count, one as a number and one as the pressed button. Whichever
    // was edited overwrites the other, so choosing the button for 2 sets GuideCount to 2.
    if (id == GuideCount) data.SetInt32(GuideCountChoice, data.GetInt32(GuideCount));
    if (id == GuideCountChoice) data.SetInt32(GuideCount, data.GetInt32(GuideCountChoice));

    const bool isCached = data.GetBool(CacheRootsSwitch);
    if (std::ranges::count(GuideDependencyParameters, *id) > 0 && !isCached) InvalidateGuideDependencies();
    // Behind an operator that needs every strand, the share still chooses the remembered roots that the viewport shows.
    const bool isShownShare = id == ViewportFraction && IsGrowingEveryStrandForShare();
    // Switching the root memory plants anew in either direction. A root parameter does so unless
    // remembered roots are in use at the render count: there a new Seed changes nothing, whereas
    // with the viewport's share it does. ViewportFraction still gets through when it picks which
    // strands are shown.
    if (id == CacheRootsSwitch ||
        (std::ranges::count(RootParameters, *id) > 0 && (!(isCached && IsUsingRenderCount()) || isShownShare))) {
        // The share that the viewport shows is not where the roots at the render count lie.
        const bool keepsRenderRoots = renderRootsValid_ && (id == ViewportFraction || id == UseRenderCount);
        InvalidateRoots();
        renderRootsValid_ = keepsRenderRoots;
    }
}

void HairFromGuidesModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    PlModifier::CheckDirty(op, doc);
    // With the selection off the tag does not limit the roots, so edits to its faces are not even
    // looked for.
    if (!GetNodeBool(op, UseSelection)) return;
    GeData holder;
    // An edit of the faces that the tag holds plants anew, as linking another tag does.
    if (selectionTagChecker_.IsDirty(GetNodeLink(op, SelectionTagLink, holder, doc))) InvalidateRoots();
}

// Ignores the flags and keeps the roots, so that a mesh that merely deforms is not planted again.
// Whether the topology changed is found out later, in CheckInput.
void HairFromGuidesModifier::InvalidateOperator(int) {
    InvalidateGuideDependencies();
}

// The ties to the guides are made per root, so they cannot outlive the roots and are cleared as
// well. A caller that wants to keep the roots at the render count has to save their flag first and
// restore it afterwards.
void HairFromGuidesModifier::InvalidateRoots() {
    rootsValid_ = renderRootsValid_ = false;
    InvalidateGuideDependencies();
}

void HairFromGuidesModifier::InvalidateGuideDependencies() {
    guideDependenciesValid_ = false;
    // Names the base class on purpose: this class's own InvalidateOperator calls the present
    // method, and an unqualified call would recurse without end.
    PlOperator::InvalidateOperator(Invalidation::Full);
}

bool HairFromGuidesModifier::IsUsingRenderCount() const {
    return PlModifier::IsUsingRenderCount() || GetNodeBool(Get(), UseRenderCount);
}

// Tells whether the viewport's share may stand elsewhere than the render's first roots. Even
// without remembered roots answers false, because its share is the beginning of the same sequence;
// another method that uses the count answers true; one that does not use it has no share and
// answers false.
bool HairFromGuidesModifier::PlacesShareApartFromRender() const {
    const BaseContainer& data = *Get()->GetDataInstance();
    const int method = data.GetInt32(Distribution);
    return UsesRootCount(method) && (method != Generator::Even || data.GetBool(CacheRootsSwitch));
}

bool HairFromGuidesModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread* thread,
                                     BaseObject* cacheObject) {
    // Both halves are still good, so the hair published earlier stands and nothing is sent out
    // again.
    if (rootsValid_ && guideDependenciesValid_) return false;
    GeData inputHolder, outputHolder;
    const GuidesData* input = TakeGuides(cacheObject, inputHolder);
    HairData* output = GetHairData(PlugId::OutputHair, outputHolder);
    if (!output) {
        PlPrintf("HairFromGuidesModifier:: Output hair is null");
        return false;
    }
    if (!input) {
        // Hair of guides that are gone would pass for hair of the present ones.
        missingGuides_.Say("HairFromGuidesModifier:: Input guides is null");
        output->GetHair().Clear();
        output->GetHair().SetDirty();
        SetOutputHairData(output, true);
        SetStrandCache(cacheObject, mod, output, true);
        return true;
    }
    missingGuides_.Withdraw();
    const Hair& guides = input->GetHair();
    Hair& hair = output->GetHair();
    // Shared by the copying and the growing path. It attaches the guides as they came in, not the
    // version carried to mesh space, because the finished hair has left that space too.
    const auto publish = [&] {
        hair.SetGuides(input->GetSharedHair());
        hair.SetDirty();
        SetOutputHairData(output, true);
        SetStrandCache(cacheObject, mod, output, false);
        return true;
    };
    // Comes first because the mesh space, the input check and the maps all ask roots_ for the
    // mesh.
    roots_.SetDistributionMesh(guides.GetDistributionMesh());

    // Here the guides themselves become the hair, each depending directly on itself as a guide. No
    // roots are planted and no validity flag is raised.
    if (GetNodeInt32(mod, Distribution) == Generator::CopyInput) {
        hair.CopyFrom__deprecated(guides);
        hair.GenerateDirectGuideDependencies();
        return publish();
    }

    // The hair grows in its mesh's space, from the guides carried there, and goes on in the hair object's.
    const Matrix meshToHair = GetMeshToHairSpace(mod, roots_.GetDistributionMesh());
    // The input check, the generator and the remembered roots work from grownFrom, so they share
    // the space of the mesh.
    const Hair& grownFrom = CarryGuidesToMesh(guides, meshToHair, guidesInMeshSpace_);
    // Has to run before any root is planted, since it clears the flags by which GenerateRoots
    // decides what to reuse.
    CheckInput(doc, grownFrom);
    if (!PrepareOutput(hair, doc, thread)) return false;
    // The generator receives a bare pointer, so this shared pointer holds the mesh until Compute
    // returns.
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh =
        roots_.HasDistributionMesh() ? roots_.GetDistributionMeshSA() : nullptr;
    generator_.SetTarget(grownFrom, hair, roots_);
    generator_.SetDistributionMesh(mesh.get());
    // Handed over at each compute that gets this far, unlike the root parameters, which are
    // skipped while the roots are valid.
    SetGuideDependencyGenerationParameters(doc, thread);
    // What the stack lacks is asked only where the guides are too few, not at every compute of a drag.
    generator_.SetFewGuidesAdvice(guides.GetStrandCount() < generator_.RequiredGuideCount() ? AdviseOnTooFewGuides(*mod)
                                                                                            : std::string());
    // The roots are planted on the guides' mesh: guides that lie on none, as those of curves, grow no hair.
    if (guides.GetStrandCount() > 0 && !mesh) {
        // The sentence is put together in two ways. With advice from the source it reads "advice,
        // or set the Distribution"; without, it reads "the guides of that source lie on none, so
        // set the Distribution", and "the stack" stands in when no source is found.
        const PlModifier* source = FindGuidesSource(*mod);
        const std::string lacks = source ? source->AdviseOnNoMesh() : std::string();
        QV_LOG_ERROR(
            "Hair from Guides has no mesh to plant its roots on: {}, {} set the Distribution of Hair from "
            "Guides to Guides as Hair",
            lacks.empty() ? "the guides of " + (source ? source->Get()->GetName().Utf8() : "the stack") + " lie on none"
                          : lacks,
            lacks.empty() ? "so" : "or");
    }

    // Stays false without guides or a mesh. The compute then still publishes, but leaves both
    // flags down so that the next one tries again.
    bool hasRoots = false;
    if (guides.GetStrandCount() > 0 && mesh) {
        if (GetNodeBool(mod, CacheRootsSwitch)) {
            // The memory is brought up to date first and read back second; if either step fails,
            // nothing is published and the flags stay as they are.
            hasRoots = CacheRoots(doc) && RestoreRoots(grownFrom);
            if (!hasRoots) return false;
        } else {
            hasRoots = GenerateRoots(doc, IsUsingRenderCount());
            // Roots remembered earlier are dropped as soon as the switch is found off, so they
            // cannot return when it is turned on again.
            ClearCachedRoots();
        }
    }
    generator_.UpdateState();
    // The strands are computed in the space of the mesh and moved to the hair object's once they
    // are complete; moving them before UpdateState would leave its results behind in mesh space.
    CarryHair(hair, meshToHair);
    // Without roots, lists left from an earlier planting would name strands that this hair does
    // not have, so empty ones are set.
    hair.SetLeftOutOfShare(hasRoots ? leftOutOfShare_ : std::vector<Quorvel::Plumara::StrandId>());
    hair.SetStrandsOfRenderAlone(hasRoots ? strandsOfRenderAlone_ : nullptr);
    rootsValid_ = guideDependenciesValid_ = hasRoots;
    hasComputed_ = true;
    return publish();
}

// Prefers the strand cache to the input plug. Guides taken from the cache are also set as the
// input, so that later readers of the plug meet the same guides. A null result leads Compute to
// publish empty hair.
GuidesData* HairFromGuidesModifier::TakeGuides(BaseObject* cacheObject, GeData& holder) {
    if (!CheckStrandCache(cacheObject, GetObject())) return GetGuidesData(PlugId::InputGuides, holder);
    GuidesData* guides = GetStrandCacheAsGuides(cacheObject, holder);
    if (guides) SetInputGuidesData(guides, false);
    return guides;
}

void HairFromGuidesModifier::CheckInput(BaseDocument* doc, const Hair& guides) {
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = roots_.GetDistributionMeshSA();
    // Holds counts and a topology hash but no point positions, so moving points alone leaves the
    // summary equal. A missing mesh counts as zero triangles and vertices.
    const InputSummary input{guides.GetStrandCount(),           guides.GetVertexCount(),
                             guides.GetTopologyHash(),          mesh ? mesh->GetTriangleCount() : 0,
                             mesh ? mesh->GetVertexCount() : 0, IsUsingRenderCount()};
    // Stores the new summary and returns the former one in a single step, which leaves both at
    // hand for the two comparisons.
    const InputSummary last = std::exchange(lastInput_, input);
    if (last != input) rootsValid_ = false;
    // Only the render count may change under the roots at the render count.
    if (last.WithRenderCount(input.usesRenderCount) != input) renderRootsValid_ = false;

    if (distributionMeshChannel_.DistributionMeshChannelChanged(doc, roots_.GetDistributionMesh())) {
        // Both UV parameters are checked against the new channels before the roots are planted
        // again with them.
        for (const int id : {DistributionUvChannel, DisplacementUvChannel})
            distributionMeshChannel_.ValidateChannelParameter(GetObject(), id);
        rootsValid_ = false;
        // Before the first compute, a reported change does not count against render roots taken
        // over from another node.
        if (hasComputed_) renderRootsValid_ = false;
    }
}

bool HairFromGuidesModifier::PrepareOutput(Hair& hair, BaseDocument* doc, BaseThread* thread) {
    const BaseContainer& data = *Get()->GetDataInstance();
    hair.SetDistributionMesh(roots_.GetDistributionMesh());
    hair.KeepsSurfaceDependency(true);
    hair.KeepsGuideDependency(true);
    hair.UsesPerStrandTransformations(true);
    hair.UsesGlobalPerStrandPointCount(true);
    hair.UsesTopologyOrientation(data.GetBool(TopologyOrientation));
    hair.SetDisplacementOffset(static_cast<float>(data.GetFloat(DisplacementOffset)));
    hair.SetDisplacementTextureChannel(data.GetInt32(DisplacementUvChannel));
    // Either map can hold up the compute. The second is not tried when the first fails, and the
    // shader is handed to the hair only after its update.
    if (!UpdateMap(displacementMapUser_, doc, thread) || !UpdateMap(distributionMapUser_, doc, thread)) return false;
    hair.SetDisplacementMapShader(displacementMapUser_.GetShaderWrapper());
    return true;
}

bool HairFromGuidesModifier::UpdateMap(C4DMapUser& map, BaseDocument* doc, BaseThread* thread) {
    if (map.Update(Get(), doc, thread, roots_.GetDistributionMesh())) return true;
    // The shader was not ready; the next evaluation tries again.
    InvalidateGuideDependencies();
    return false;
}

bool HairFromGuidesModifier::GenerateRoots(BaseDocument* doc, bool useRenderCount) {
    // Reuses the planted roots. The lists of strands left out and of strands that the render alone
    // has also stay as the last planting made them.
    if (rootsValid_) return generator_.GenRoots(true);
    SetRootGenerationParameters(doc, useRenderCount);
    // The roots at the full count are planted even when a share is shown, since the share is
    // compared with them below. A raised flag with no roots behind it plants as well.
    if (!renderRootsValid_ || !renderRoots_) {
        renderRoots_ = std::make_shared<const Generator::Roots>(generator_.PlantAllRoots());
        renderRootsValid_ = true;
    }
    // Emptied up front, so that a share of 1 leaves no strand marked as left out.
    leftOutOfShare_.clear();
    if (const float share = GetShareLeftToOthers(); share < 1) {
        std::vector<Quorvel::Plumara::StrandId> shown;
        for (const Generator::Root& root : generator_.PlantShareOfRoots(share)) shown.push_back(root.id);
        // Sorted for the binary search that follows. With render roots 1, 2, 3, 4 and shown roots
        // 4, 1, the strands 2 and 3 end up as left out.
        std::ranges::sort(shown);
        for (const Generator::Root& root : *renderRoots_)
            if (!std::ranges::binary_search(shown, root.id)) leftOutOfShare_.push_back(root.id);
    }
    // The share that the viewport shows is planted on the same mesh, as a share of the same roots.
    strandsOfRenderAlone_.reset();
    // At the full count the render roots are used as they are, and strandsOfRenderAlone_ stays
    // null because no strand is missing.
    if (generator_.plantFraction_ >= 1) return generator_.GenRoots(*renderRoots_);
    bool isPlanted = generator_.GenRoots(false);
    // The render's roots stay where they were planted while the mesh's points move, and a share planted where the mesh
    // now stands may hold others: the viewport then shows the render's roots of the share's ids.
    if (const Generator::Roots* share = generator_.GetBoundPlanting(); isPlanted && share) {
        if (std::optional<Generator::Roots> renders = FindRenderRootsOfShare(*share, *renderRoots_)) {
            // Even's share is the first of its evenly spread roots: the render's first ones keep the count and stand
            // where the share stood before the move.
            if (generator_.rootGenerationMethod_ == Generator::Even)
                renders = Generator::Roots(renderRoots_->begin(),
                                           renderRoots_->begin() + std::min(share->size(), renderRoots_->size()));
            isPlanted = generator_.GenRoots(*renders);
        }
    }
    std::vector<Quorvel::Plumara::StrandId> render;
    render.reserve(renderRoots_->size());
    for (const Generator::Root& root : *renderRoots_) render.push_back(root.id);
    // Read from roots_ after the share may have been replaced, so the list matches the strands
    // that really stand in the viewport.
    strandsOfRenderAlone_ = std::make_shared<const Quorvel::Plumara::AbsentStrands>(
        Quorvel::Plumara::FindAbsentStrands(render, roots_.ReadStrandIds()));
    return isPlanted;
}

// The share of strands to show when all of them are grown for an operator that needs them. It is
// 1, meaning none is left out, when no such operator asks, when the render count is shown anyway
// or when the method has no count.
float HairFromGuidesModifier::GetShareLeftToOthers() const {
    const BaseContainer& data = *Get()->GetDataInstance();
    if (!IsGrowingEveryStrandForShare() || data.GetBool(UseRenderCount) || !UsesRootCount(data.GetInt32(Distribution)))
        return 1;
    return static_cast<float>(data.GetFloat(ViewportFraction));
}

void HairFromGuidesModifier::SetRootGenerationParameters(BaseDocument* doc, bool useRenderCount) {
    const BaseContainer& data = *Get()->GetDataInstance();
    const int method = data.GetInt32(Distribution);
    generator_.rootGenerationMethod_ = static_cast<Generator::RootGenerationMethod>(method);
    generator_.rootCount_ = data.GetInt32(RenderCount);
    // The count stays whole and the fraction picks from it, so the viewport shows a part of the
    // same roots: 10000 at 0.1 in the viewport, and the full 10000 with a fraction of 1 at the
    // render count.
    generator_.plantFraction_ =
        UsesRootCount(method) && !useRenderCount ? static_cast<float>(data.GetFloat(ViewportFraction)) : 1;
    generator_.uniformJitter_ = static_cast<float>(data.GetFloat(UniformJitter));
    generator_.SetRandomSeed(data.GetInt32(Seed));
    generator_.SetParameterValue(Generator::UseGuideFaces, data.GetBool(UseGuideFaces));
    generator_.SetParameterValue(Generator::GuideFacesIterationCount, data.GetInt32(GuideFacesIterationCount));
    generator_.useGuideProximity = data.GetBool(UseGuideProximity);
    generator_.guideProximityDistance = static_cast<float>(data.GetFloat(GuideProximityDistance));

    GeData holder;
    // An index of -1 stands for no tag, as when Use Selection is off.
    const int tagIndex =
        data.GetBool(UseSelection) ? GetTagIndexByType(GetNodeLinkTag(Get(), SelectionTagLink, holder, doc)) : -1;
    generator_.useFaceSelection_ = false;
    generator_.useFaceSubset_ = GetFaceElementSelection(roots_.GetDistributionMesh(), tagIndex, generator_.faceSubset_);
    // Use Guide Faces plants on the guides' faces in place of the selection.
    const std::vector<bool>& selected = generator_.faceSubset_;
    // An empty list of faces counts as holding none too, because the search then ends at once. The
    // message explains the bare mesh; planting itself is not stopped.
    if (generator_.useFaceSubset_ && !data.GetBool(UseGuideFaces) &&
        std::find(selected.begin(), selected.end(), true) == selected.end())
        QV_LOG_ERROR(
            "Hair from Guides grows no strands: its Selection holds no faces of the mesh, so select some in "
            "the tag or switch Use Selection off");

    generator_.densityChannel_ = GetStrandChannel(data.GetInt32(DistributionChannel));
    generator_.mappingChannel_ = static_cast<std::uint16_t>(data.GetInt32(DistributionUvChannel));
    // PrepareOutput has already updated this map for the present mesh, so it must run before roots
    // are planted.
    generator_.densityMap_ = distributionMapUser_.GetTextureMapWithPerStrandValues();
}

void HairFromGuidesModifier::SetGuideDependencyGenerationParameters(BaseDocument* doc, BaseThread* thread) {
    const BaseContainer& data = *Get()->GetDataInstance();
    generator_.guideCount_ = data.GetInt32(GuideCount);
    generator_.guideArea = static_cast<Generator::GuideArea>(data.GetInt32(GuideArea));
    generator_.guideAreaBarycentricTriangulationType =
        static_cast<Generator::Triangulation>(data.GetInt32(Triangulation));
    generator_.guideAreaCircleThroughNearest = data.GetBool(CircleThroughNearest);
    generator_.guideAreaCircleRadius = static_cast<float>(data.GetFloat(CircleRadius));
    generator_.SetParameterValue(Generator::InterpolateGuidesInUvSpace, data.GetBool(InterpolateInUvSpace));

    generator_.interpolationType = static_cast<Generator::Interpolation>(data.GetInt32(Interpolation));
    generator_.keepGuideSegmentLengths_ = data.GetBool(KeepSegmentLengths);
    generator_.guideWeightChannel_ = GetStrandChannel(data.GetInt32(GuideWeightChannel));

    // The switch governs the comparison of guides by direction and tip distance. The parting
    // channel and map below are handed over whatever it says.
    generator_.checkGuideSimilarity_ = data.GetBool(AutomaticPartings);
    // A cosine, so a higher value means a narrower angle: the default of 0.7 corresponds to about
    // 46 degrees.
    generator_.minimumGuideDirectionCosine_ = static_cast<float>(data.GetFloat(PartingCosine));
    generator_.maximumGuideTipDistance_ = static_cast<float>(data.GetFloat(PartingTipDistance));
    generator_.guideGroupChannel_ = GetStrandChannel(data.GetInt32(PartingChannel));
    partingMapUser_.Update(Get(), doc, thread, roots_.GetDistributionMesh());
    generator_.partingMap_ = partingMapUser_.GetTextureMapWithPerStrandValues();
    RebuildPartings();
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
