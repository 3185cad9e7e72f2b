/*
 * Grows guides on a linked mesh in two steps that go stale separately: roots are placed on the
 * mesh, then strands are grown from them. Changed parameters, maps, selections and meshes clear
 * rootsValid_ or guidesValid_; Compute returns early while both hold, places roots if rootsValid_
 * is false, and regrows the strands in either case. Roots can also be remembered or detached, and
 * then outlive changes that would otherwise plant them anew. Strands are grown in the mesh's space
 * and carried to the hair object's at the end.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"

#include <algorithm>
#include <vector>

#include "NativeTools/Log.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/ChannelParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/MeshesFromObjects.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierTable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using enum GuidesFromMeshModifier::Parameter;

// A change of one of these makes OnParameterSet place the roots anew, unless Remember Roots is on.
// LengthRandomness and Seed are listed here although SetGrowth passes them on at every growth:
// changing either goes through the roots as well.
constexpr int RootParameters[] = {ToParameterId(PlugId::InputMesh),
                                  DistributionMesh,
                                  Distribution,
                                  Count,
                                  LengthRandomness,
                                  Seed,
                                  UseSelection,
                                  CutMeshToSelection,
                                  SelectionTagLink,
                                  DistributionChannel,
                                  DistributionMap,
                                  DistributionUvChannel};
// A change of one of these keeps the roots and regrows the strands on them. An id in both lists
// would lose that, as the roots would go too.
constexpr int StrandParameters[] = {
    Length, PointCount, TopologyOrientation, DisplacementUvChannel, DisplacementOffset, DisplacementMap};

/// How many points the generator gives a guide, how long, and how much the lengths vary.
void SetGrowth(Quorvel::Plumara::GuidesFromMeshGenerator& generator, const BaseContainer& data) {
    generator.pointCount_ = data.GetInt32(PointCount);
    generator.length_ = static_cast<float>(data.GetFloat(Length));
    generator.lengthRandomness_ = static_cast<float>(data.GetFloat(LengthRandomness));
    generator.SetRandomSeed(data.GetInt32(Seed));
}

/// How the guides orient their roots on the mesh and lift them off it.
void SetRootPlacement(Guides& guides, const BaseContainer& data) {
    guides.UsesTopologyOrientation(data.GetBool(TopologyOrientation));
    guides.SetDisplacementOffset(static_cast<float>(data.GetFloat(DisplacementOffset)));
    guides.SetDisplacementTextureChannel(data.GetInt32(DisplacementUvChannel));
}

}  // namespace

bool RegisterGuidesFromMeshModifier() {
    return RegisterModifier<GuidesFromMeshModifier>({PluginId::GuidesFromMeshModifier, StringId::GuidesFromMeshModifier,
                                                     "OGuidesFromMeshModifier", "PlumaraGuidesFromMesh"});
}

const PlModifier::ParameterIds& GuidesFromMeshModifier::GetParameters() const {
    static const ParameterIds ids = CreateMap(Generator::GetOperatorDefinition(), {});
    return ids;
}

// The generator's parameter ids paired with the ids of this node's description. The maps and UV
// channels are absent here: SetRootPlacement, PlantRoots and the map users take them from the
// node.
const std::map<int, int>& GuidesFromMeshModifier::GetParamPlugs() const {
    static const std::map<int, int> plugs = {
        {Generator::Distribution, Distribution},
        {Generator::Count, Count},
        {Generator::Length, Length},
        {Generator::LengthRandomness, LengthRandomness},
        {Generator::PointCount, PointCount},
        {Generator::RandomSeed, Seed},
        {Generator::TopologyBasedOrientation, TopologyOrientation},
        {Generator::DetachRoots, DetachRootsSwitch},
        {Generator::DetachedRootPositions, DetachedPositions},
        {Generator::DetachedRootDirections, DetachedDirections},
        {Generator::RememberRoots, RememberRoots},
    };
    return plugs;
}

bool GuidesFromMeshModifier::Init(GeListNode* node) {
    constexpr int CurrentVersion = 270;
    BaseContainer* data = node->GetDataInstance();
    if (!data) return false;
    InitializePlugs(data, {PlugId::InputMesh, PlugId::OutputGuides});
    buttons_.Initialize(GetDistributionButtons(Distribution, FirstDistributionButton, false));

    data->SetInt32(Version, CurrentVersion);
    data->SetInt32(Distribution, Generator::Even);
    data->SetInt32(Count, Generator::DefaultCountValue);
    data->SetInt32(PointCount, Generator::DefaultPointCountValue);
    data->SetFloat(Length, Generator::DefaultLengthValue);
    data->SetFloat(LengthRandomness, Generator::DefaultLengthRandomnessValue);
    data->SetInt32(Seed, 1);
    data->SetBool(TopologyOrientation, true);
    data->SetFloat(DisplacementOffset, 0);
    for (const int id : {UseSelection, CutMeshToSelection, DetachRootsSwitch, RememberRoots}) data->SetBool(id, false);
    for (const int id : {DistributionChannel, DistributionUvChannel, DisplacementUvChannel}) data->SetInt32(id, 0);
    for (const int id : {DistributionMesh, SelectionTagLink}) data->SetLink(id, nullptr);
    // Both maps start as a constant 1.0 rather than an empty link, and the map users are pointed
    // at them after the links exist.
    for (const int id : {DistributionMap, DisplacementMap}) data->SetLink(id, MakeColorShader(node, 1.0));

    distributionMapUser_.Initialize(DistributionMap);
    displacementMapUser_.Initialize(DisplacementMap);
    InitializeRootMemory(node);
    return true;
}

bool GuidesFromMeshModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                                    COPYFLAGS flags, AliasTrans* trans) {
    if (!PlModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    auto& copy = static_cast<GuidesFromMeshModifier&>(*destination);
    // The output plug carries the placed roots, bound to the mesh: a copy (and the one that a render evaluates) keeps
    // them while the mesh has the faces that they were placed on.
    copy.rootsValid_ = rootsValid_;
    // BindMesh compares the linked mesh with this signature; without it the copy's first
    // computation would take the mesh for a changed one and plant anew.
    copy.rootMesh_ = rootMesh_;
    if (flags == COPYFLAGS{}) return true;
    distributionMapUser_.CopyTo(copy.distributionMapUser_);
    displacementMapUser_.CopyTo(copy.displacementMapUser_);
    return true;
}

bool GuidesFromMeshModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!description->LoadDescription(node->GetType())) return false;
    flags |= DESCFLAGS_DESC::LOADED;
    C4DGUISetupLinkForDistributionMesh(description, DistributionMesh);
    buttons_.GetDDescription(description);
    CustomGuiSpanButton::SetText(description, RememberRoots, RememberRootsText);
    CustomGuiSpanButton::SetText(description, DetachRootsSwitch, AttachRootsText, DetachRootsText);
    for (const int id : {DistributionUvChannel, DisplacementUvChannel})
        FillUvChannelDescription(node, description, ToParameterId(PlugId::OutputGuides), id);
    return PlModifier::GetDDescription(node, description, flags);
}

// The input plug takes a polygon selection tag as well as an object. The tag then fixes the
// selection: Use Selection reads as on and cannot be switched, and the separate tag link is
// disabled.
bool GuidesFromMeshModifier::IsInputSelectionTag() const {
    const BaseList2D* input = GetInputMesh(GetObject()->GetDocument());
    return input && input->GetType() == Tpolygonselection;
}

bool GuidesFromMeshModifier::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (!node) return false;
    if (buttons_.FindButton(GetDescriptionId(id))) return buttons_.GetDParameter(node, id, value, flags);
    // Distribution Mesh has no value of its own but shows the input plug's link, which
    // SetDParameter writes through SetInputMesh, so the two cannot disagree.
    if (GetDescriptionId(id) == DistributionMesh)
        return MapGetDParameter(node, value, flags, ToParameterId(PlugId::InputMesh));
    if (GetDescriptionId(id) == UseSelection && IsInputSelectionTag()) {
        value = GeData(true);
        flags |= DESCFLAGS_GET::PARAM_GET;
        return true;
    }
    return PlModifier::GetDParameter(node, id, value, flags);
}

bool GuidesFromMeshModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value,
                                           DESCFLAGS_SET& flags) {
    if (!node) return false;
    const int parameter = GetDescriptionId(id);
    const auto getTarget = [&] { return GetBaseLinkLink(nullptr, value.GetBaseLink()); };
    // A cleared link is no tag and so not foreign, which lets the user empty the field.
    const auto isForeignTag = [&] {
        const auto* tag = dynamic_cast<const BaseTag*>(getTarget());
        return tag && tag->GetObject() != GetInputMesh(node->GetDocument());
    };

    if (parameter == DistributionMesh) {
        SetInputMesh(getTarget());
    } else if (parameter == SelectionTagLink && isForeignTag()) {
        PlPrintf("Selection tag is from a different object");
    } else if (parameter != UseSelection || !IsInputSelectionTag()) {
        return PlModifier::SetDParameter(node, id, value, flags);
    }
    // The flag reports the value as handled, so a refused tag leaves the former link in place
    // instead of being stored by default.
    flags |= DESCFLAGS_SET::PARAM_SET;
    return true;
}

bool GuidesFromMeshModifier::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value,
                                          DESCFLAGS_ENABLE flags, const BaseContainer* settings) {
    const int parameter = GetDescriptionId(id);
    if (IsPlugParameter(parameter) || !IsEditable(*this)) return false;
    switch (parameter) {
        case Count: return UsesRootCount(GetNodeInt32(node, Distribution));
        case CutMeshToSelection: return GetNodeBool(node, UseSelection);
        case SelectionTagLink: return GetNodeBool(node, UseSelection) && !IsInputSelectionTag();
        default: return PlModifier::GetDEnabling(node, id, value, flags, settings);
    }
}

bool GuidesFromMeshModifier::Message(GeListNode* node, int type, void* data) {
    buttons_.Message(node, type, data);
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER) OnParameterSet(data);
    if (type == MSG_MENUPREPARE) InvalidateRoots();
    return PlModifier::Message(node, type, data);
}

void GuidesFromMeshModifier::OnParameterSet(const void* message) {
    // What the first computation of a node (new, or a copy) finds is no change.
    if (distributionMapUser_.IsDirty(Get(), message) && hasComputed_) InvalidateRoots();
    if (displacementMapUser_.IsDirty(Get(), message)) InvalidateGuides();

    const std::optional<int> id = GetChangedParameter(message);
    if (!id) return;
    // Gathered with |= so that a later change of another parameter before the next computation
    // does not erase it.
    rememberRootsChanged_ |= id == RememberRoots;
    // The value was set before this message, so RememberRoots is read as it now stands: raising
    // Count from 100 to 200 moves nothing while it is on, and plants anew while it is off.
    const bool movesRoots = std::ranges::count(RootParameters, *id) > 0 && !GetNodeBool(Get(), RememberRoots);
    // The two switches invalidate the roots whatever RememberRoots says, since Compute now has to
    // remember, detach or attach them.
    if (movesRoots || id == RememberRoots || id == DetachRootsSwitch) InvalidateRoots();
    if (std::ranges::count(StrandParameters, *id) > 0) InvalidateGuides();
}

void GuidesFromMeshModifier::CheckDirty(BaseObject* op, BaseDocument* doc) {
    PlModifier::CheckDirty(op, doc);
    if (!GetNodeBool(op, UseSelection)) return;
    GeData holder;
    const BaseList2D* tag = GetNodeLink(op, SelectionTagLink, holder, doc);
    // A selection tag linked as the mesh holds the faces; an edit of them plants anew, as linking another tag does.
    if (selectionTagChecker_.IsDirty(tag, IsInputSelectionTag() ? GetInputMesh(doc) : tag)) InvalidateRoots();
}

// Changes of topology replace the roots once this node has computed; all other flags, and any
// flags before that, just regrow the strands. Both ways end in the base class with Full.
void GuidesFromMeshModifier::InvalidateOperator(int flags) {
    // A copy (the one that a render evaluates, or one that undo brings back) is restarted by its stack before it first
    // computes; its roots stay while the mesh is the one that they were placed on.
    (flags & Invalidation::Topology) && hasComputed_ ? InvalidateRoots() : InvalidateGuides();
}

// Calls the base class's version by name: this class's own InvalidateOperator would lead straight
// back here or to InvalidateGuides, without end.
void GuidesFromMeshModifier::InvalidateRoots() {
    rootsValid_ = false;
    PlOperator::InvalidateOperator(Invalidation::Full);
}

// Leaves rootsValid_ alone, so if that still holds, the next computation can grow on the roots
// already there.
void GuidesFromMeshModifier::InvalidateGuides() {
    guidesValid_ = false;
    PlOperator::InvalidateOperator(Invalidation::Full);
}

// The place of the selection tag among the tags of its type, or -1 for no selection: without a
// document, without an input or with Use Selection off. BindMesh and PlantRoots both work from
// this number.
int GuidesFromMeshModifier::GetInputSelectionTagIndex(const BaseDocument* doc) const {
    const BaseList2D* input = GetInputMesh(doc);
    if (!doc || !input || !GetNodeBool(Get(), UseSelection)) return -1;
    GeData holder;
    return GetTagIndexByType(IsInputSelectionTag() ? static_cast<const BaseTag*>(input)
                                                   : GetNodeLinkTag(Get(), SelectionTagLink, holder, doc));
}

std::string GuidesFromMeshModifier::AdviseOnTooFewStrands() const {
    const std::string name = Get()->GetName().Utf8();
    if (!GetInputObject())
        return "no mesh is linked to " + name + " to grow them on, so link one as its Distribution Mesh";
    // Detached roots are kept in the node while the mesh is remodelled, and grow nothing until they are attached.
    if (GetNodeBool(Get(), DetachRootsSwitch))
        return "the roots of " + name + " are detached, so turn its Detach Roots off to grow them again";
    // Distributions without a root count ignore Count, which GetDEnabling also disables for them,
    // so advice to raise it would be useless.
    if (!UsesRootCount(GetNodeInt32(Get(), Distribution)))
        return "the mesh grows too few guides, so choose another Distribution of " + name +
               " or grow on a larger selection of the mesh";
    return "the mesh grows too few guides, so raise the Count of " + name +
           " or grow on a larger selection of the mesh";
}

// Returns true when it has written new output, and false when nothing had to be done or something
// was not ready. In the latter case at least one validity flag stays false, so the next evaluation
// tries again.
bool GuidesFromMeshModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread* thread,
                                     BaseObject* cacheObject) {
    if (rootsValid_ && guidesValid_) return false;
    GeData holder;
    GuidesData* output = GetGuidesData(PlugId::OutputGuides, holder);
    if (!output) {
        PlPrintf("GuidesFromMesh:: Output guides is null");
        return false;
    }
    const RootMode mode = ChooseRootMode();
    Guides& guides = output->GetGuides();
    if (mode == RootMode::StayDetached) {
        // Detached roots grow nothing until they are attached again. The operators below get no guides, as at the
        // detach, in every evaluation and every copy of the scene, rather than no input, which they would pass over.
        guides.SetStrandCount(0);
        guides.SetVertexCount(0);
        guides.SetDirty();
        rootsValid_ = guidesValid_ = true;
        SetOutputGuidesData(output, true);
        SetStrandCache(cacheObject, mod, output, true);
        return true;
    }

    const int selectionIndex = GetInputSelectionTagIndex(doc);
    // Has to come before rootsValid_ is read below, as it clears the flag when the mesh has
    // changed.
    BindMesh(doc, guides, selectionIndex);
    if (mode == RootMode::Attach) AttachRoots(guides);

    const BaseContainer& data = *mod->GetDataInstance();
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = guides.GetDistributionMeshSA();
    // A generator is built for each computation and works on the output's own guides, which is how
    // kept roots carry over from one computation to the next.
    Generator generator(&guides);
    generator.SetDistributionMesh(mesh.get());
    SetGrowth(generator, data);

    SetRootPlacement(guides, data);
    if (!UpdateMap(displacementMapUser_, doc, thread, guides)) return false;
    guides.SetDisplacementMapShader(displacementMapUser_.GetShaderWrapper());

    if (!rootsValid_ && !PlaceRoots(generator, guides, doc, thread, selectionIndex)) return false;
    // Runs whether or not roots were placed just now: with kept roots, this is what regrows the
    // strands.
    generator.UpdateState();
    // Without a mesh there is nothing to attach to yet, and the detached roots must not be lost.
    if (mode == RootMode::Attach && guides.GetStrandCount() > 0) AttachRootRotations(guides);
    if (mode == RootMode::Detach) DetachRoots(guides);
    // Grown in the mesh's space, as the roots are kept and detached, and handed on in the hair object's.
    CarryHair(guides, GetMeshToHairSpace(mod, guides.GetDistributionMesh()));

    guides.SetDirty();
    // Set last, so that every failure above leaves the node stale and it is computed again.
    rootsValid_ = guidesValid_ = hasComputed_ = true;
    SetOutputGuidesData(output, true);
    SetStrandCache(cacheObject, mod, output, true);
    return true;
}

// Gives the guides the current mesh and clears rootsValid_ where the roots no longer fit it.
// Without an input object the guides lose their mesh, and PlaceRoots then clears them.
void GuidesFromMeshModifier::BindMesh(BaseDocument* doc, Guides& guides, int selectionIndex) {
    if (BaseObject* input = GetInputObject()) {
        const auto polygon = PolygonObject::Alloc(0, 0);
        // With Use Selection off the index is already -1, so Cut Mesh to Selection alone cuts
        // nothing away.
        MakePolygon(doc, input, polygon.get(), GetNodeBool(Get(), CutMeshToSelection) ? selectionIndex : -1);
        guides.SetMesh(polygon.get(), input);
    } else {
        guides.SetMesh(nullptr, nullptr);
    }

    if (distributionMeshChannel_.DistributionMeshChannelChanged(doc, guides.GetDistributionMesh())) {
        for (const int id : {DistributionUvChannel, DisplacementUvChannel})
            distributionMeshChannel_.ValidateChannelParameter(GetObject(), id);
        // A node that has not computed yet has no earlier computation to compare with, so a change
        // of channels there says nothing about its roots.
        if (hasComputed_) rootsValid_ = false;
    }
    // Moved points keep the roots, as just the two counts are compared. A mesh going from 12
    // triangles and 8 vertices to 48 and 26 loses them.
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = guides.GetDistributionMeshSA();
    const MeshSignature signature =
        mesh ? MeshSignature{mesh->GetTriangleCount(), mesh->GetVertexCount()} : MeshSignature{};
    if (std::exchange(rootMesh_, signature) != signature) rootsValid_ = false;
    // A copy whose output came without its strands has no roots to keep.
    if (!hasComputed_ && guides.GetStrandCount() == 0) rootsValid_ = false;
}

bool GuidesFromMeshModifier::UpdateMap(C4DMapUser& map, BaseDocument* doc, BaseThread* thread, const Guides& guides) {
    if (map.Update(Get(), doc, thread, guides.GetDistributionMesh())) return true;
    // The shader was not ready; the next evaluation tries again.
    InvalidateRoots();
    return false;
}

// Leaves the guides with roots planted anew or restored from the cache, or with none where the
// mesh has no faces. The empty case counts as success, so it is not tried again at each
// evaluation. False means that a map was not ready or the roots could not be restored.
bool GuidesFromMeshModifier::PlaceRoots(Generator& generator, Guides& guides, BaseDocument* doc, BaseThread* thread,
                                        int selectionIndex) {
    if (!guides.HasDistributionMesh() || guides.GetDistributionMeshSA()->GetTriangleCount() == 0) {
        if (IsMeshCutToNoFaces(selectionIndex)) SayThatTheSelectionGrowsNothing();
        guides.Clear();
        // Compute gave the generator this mesh; taking it back keeps UpdateState, which still
        // runs, from growing on a mesh without faces.
        generator.SetDistributionMesh(nullptr);
        return true;
    }
    if (!GetNodeBool(Get(), RememberRoots)) {
        ClearCachedRoots();
        return PlantRoots(generator, guides, doc, thread, selectionIndex);
    }

    // Turned on with guides present, remembering adopts their roots: 500 guides have their 500
    // roots cached, whatever Count says. Planting is needed just where there are no guides yet.
    if (!HasCachedRoots()) {
        if (guides.GetStrandCount() == 0 && !PlantRoots(generator, guides, doc, thread, selectionIndex)) return false;
        CacheRoots(guides);
    }
    // The map is not sampled, but one that stayed dirty would have the roots placed again and again.
    return UpdateMap(distributionMapUser_, doc, thread, guides) && RestoreRoots(guides);
}

// After the cut the bound mesh cannot tell an empty selection from an empty mesh, so the tag on
// the input object itself is asked. A count of 0 there means that no face is selected.
bool GuidesFromMeshModifier::IsMeshCutToNoFaces(int selectionIndex) const {
    const BaseObject* input = GetInputObject();
    if (!GetNodeBool(Get(), CutMeshToSelection) || selectionIndex < 0 || !input || !input->IsInstanceOf(Opolygon))
        return false;
    const BaseTag* tag = input->GetTag(Tpolygonselection, selectionIndex);
    return tag && tag->As<SelectionTag>()->GetBaseSelect()->GetCount() == 0;
}

// Serves both ways to an empty selection: a mesh cut down to no faces, and a mesh whose face
// subset is empty. It just logs; the computation goes on.
void GuidesFromMeshModifier::SayThatTheSelectionGrowsNothing() const {
    // A Count of 0 and copying the input plant nothing whatever the selection.
    const BaseContainer& data = *Get()->GetDataInstance();
    if (data.GetInt32(Count) <= 0 || data.GetInt32(Distribution) == Generator::CopyInput) return;
    QV_LOG_ERROR(
        "Guides from Mesh grows no guides: its Selection holds no faces of the mesh, so select some in the tag or "
        "switch Use Selection off");
}

bool GuidesFromMeshModifier::PlantRoots(Generator& generator, Guides& guides, BaseDocument* doc, BaseThread* thread,
                                        int selectionIndex) {
    // Comes first, since the density map is taken from the map user below and must be up to date
    // for the planting.
    if (!UpdateMap(distributionMapUser_, doc, thread, guides)) return false;
    const BaseContainer& data = *Get()->GetDataInstance();
    generator.rootGenerationMethod_ = static_cast<Generator::RootGenerationMethod>(data.GetInt32(Distribution));
    generator.rootCount_ = data.GetInt32(Count);
    generator.useFaceSelection_ = false;
    generator.useFaceSubset_ =
        GetFaceElementSelection(guides.GetDistributionMesh(), selectionIndex, generator.faceSubset_);
    const std::vector<bool>& selected = generator.faceSubset_;
    // The search reaches the end when no face is set: {false, false, true} passes silently,
    // {false, false, false} is reported, and GenRoots runs in both cases.
    if (generator.useFaceSubset_ && std::find(selected.begin(), selected.end(), true) == selected.end())
        SayThatTheSelectionGrowsNothing();
    generator.densityChannel_ = GetStrandChannel(data.GetInt32(DistributionChannel));
    generator.mappingChannel_ = static_cast<std::uint16_t>(data.GetInt32(DistributionUvChannel));
    generator.densityMap_ = distributionMapUser_.GetTextureMapWithPerStrandValues();
    // Has to stay after the assignments above, which are its settings.
    generator.GenRoots();
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
