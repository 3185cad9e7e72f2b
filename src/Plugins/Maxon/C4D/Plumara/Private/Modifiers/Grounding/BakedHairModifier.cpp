#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/BakedHairModifier.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "NativeTools/Log/ErrorCapture.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/BakeableInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Exchange/HairSpace.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::HairBaseSA;

namespace {

/// The object that a hair's distribution mesh was made from; null when there is none in `doc`.
BaseObject* GetMeshSource(const Hair& hair, const BaseDocument* doc) {
    const HostTriangleMeshAccessHandle mesh = hair.GetDistributionMesh();
    return IsBeingEdited(mesh) ? GetBaseLinkObject(doc, &mesh->GetMesh().GetSourceLink()) : nullptr;
}

std::string FileNumber(int slot) {
    return std::to_string(slot + 1);
}

/// Carries hair by a host matrix; the identity leaves it as it is, to the bit.
void TransformHair(Hair& hair, const Matrix& transform) {
    if (transform != Matrix()) Quorvel::Plumara::TransformHair(hair, GetCommonValue(transform));
}

}  // namespace

const ModifierTable& BakedHairModifier::Table() {
    static const ModifierTable table([] {
        std::vector<ModifierParameter> rows = GetGroundingRows();
        rows.push_back(Row::Value(ViewportFraction, 0.1));
        for (int slot = 0; slot < FileCount; ++slot) {
            rows.push_back(Row::Value(File + slot, Filename()).Invalidates(Files));
            rows.push_back(Row::Value(FileEnabled + slot, true).Invalidates(Files));
        }
        rows.push_back(Row::Value(FilesLoaded, false));
        rows.push_back(Row::Value(ReferenceLength, 0.0));
        rows.push_back(Row::Value(UnlockedSpace, true));
        rows.push_back(Row::Value(ShownAtBake, -1).Invalidates(Row::Nothing));
        rows.push_back(Row::GreyMap(DisplacementMap, 0.0));
        rows.push_back(Row::Value(KeepBakedHair, false).Invalidates(Strands));
        return ModifierTable::Contents{
            .name = "BakedHairModifier",
            .definition = &Quorvel::Plumara::HairGrounder::GetOperatorDefinition(),
            .plugs = {PlugId::InputMesh, PlugId::InputHair, PlugId::BakedHair, PlugId::OutputHair},
            .parameters = std::move(rows),
            .strandsNoun = "hair",
        };
    }());
    return table;
}

// The files' strands may differ from those of the stored grounding (another file, or a scene from before the files'
// strands were grounded), while the baked ones still are what was grounded.
BakedHairModifier::BakedHairModifier() : GroundStrandsBase(Table(), true) {}

// Evaluation

bool BakedHairModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread* thread,
                                BaseObject* cacheObject) {
    if (!IsEnabled(mod) || IsGroundingCurrent()) return false;

    GeData bakedHolder, outputHolder;
    HairData* baked = GetHairData(PlugId::BakedHair, bakedHolder);
    if (!baked) {
        PlPrintf("BakedHairModifier:: Baked hair is null");
        return false;
    }
    PlPrintfNull("BakedHairModifier:: Baked strand count [%d]", baked->GetHair().GetStrandCount());
    HairData* output = GetHairData(PlugId::OutputHair, outputHolder);
    if (!output) {
        PlPrintf("BakedHairModifier:: Output hair is null");
        return false;
    }

    const bool isEmpty = baked->GetHair().GetStrandCount() == 0 && output->GetHair().GetStrandCount() == 0;
    if (isEmpty && CheckStrandCache(cacheObject, mod) && !Capture(cacheObject, *baked)) return false;
    LoadFromFile(mod);

    // The baked plug keeps what was captured; the files are added to a copy of it at each evaluation.
    Hair& bakedHair = baked->GetHair();
    if (bakedHair.GetStrandCount() > 0 && GetBool(KeepBakedHair)) {
        // A share of the captured hair is shaped as the hair that it was captured from.
        if (bakedHair.GetReferenceLength() == 0) TakeStoredReferenceLength(bakedHair);
        bakedHair.CombineWith(fileHair_.GetHair(), 0);
    } else {
        baked->SetValue(fileHair_.GetHair());
        baked->SetHoldsGuides(fileHair_.HoldsGuides());
    }
    // Grounded where the hair object stands, as the strands of a stack are, so that a scaled mesh scales them too.
    if (GetBool(UnlockedSpace)) TransformHair(bakedHair, GetUnlockedToHairObject(mod));
    bakedHair.SetDistributionMesh(nullptr);
    if (!ComputeGrounding(mod, bakedHair)) PlPrintfNull("BakedHairModifier:: ComputeGrounding() error");

    UpdateMaps(doc, thread);
    MakeOutput(bakedHair, output->GetHair());
    Hair& outputHair = output->GetHair();
    output->SetHoldsGuides(baked->HoldsGuides());

    // A link whose mesh cannot be read still has the grounding tried, on no mesh.
    const bool isGrounding = IsGrounded() && GetInputMesh(doc);
    if (isGrounding && ValidateDistributionMesh(mod, ToParameterId(PlugId::InputMesh))) {
        outputHair.SetDistributionMesh(GetDistributionMeshAccess());
    } else {
        if (!isGrounding) InvalidateDistributionMesh();
        outputHair.SetDistributionMesh(nullptr);
    }
    outputHair.SetDisplacementMapShader(GetMapUser(DisplacementMap).GetShaderWrapper());
    if (isGrounding && !ApplyGrounding(mod, outputHair)) PlPrintfNull("BakedHairModifier:: ApplyGrounding() error");

    outputHair.SetDirty();
    SetOutputHairData(output, true);
    SetStrandCache(cacheObject, mod, output, true);
    isOutputValid_ = true;
    PlPrintfNull("BakedHairModifier:: Output strand count [%d]", outputHair.GetStrandCount());
    return true;
}

/// The scene's length is taken as a file's is, only where it fits the strands; one that does not is said once and
/// forgotten, and the hair stands for itself.
void BakedHairModifier::TakeStoredReferenceLength(Hair& baked) {
    const float stored = static_cast<float>(GetFloat(ReferenceLength));
    if (stored == 0) return;
    const float longest = baked.GetLengthOfLongestInWhole();
    if (Quorvel::Plumara::FitsStrands(stored, longest)) return baked.SetReferenceLength(stored);
    PlPrintf("BakedHairModifier:: Ignored a stored reference length of %g for strands whose longest is %g",
             static_cast<double>(stored), static_cast<double>(longest));
    WriteQuietly([&] { SetNodeFloat(GetObject(), ReferenceLength, 0.0); });
}

bool BakedHairModifier::Capture(BaseObject* cacheObject, HairData& baked) {
    GeData holder;
    HairData* input = GetStrandCache(cacheObject, holder);
    if (!input) return true;
    SetInputHairData(input, false);
    const Hair& source = input->GetHair();
    PlPrintfNull("BakedHairModifier:: Input strand count [%d]", source.GetStrandCount());
    if (source.GetStrandCount() == 0) return false;

    baked.SetValue(source);
    baked.SetHoldsGuides(input->HoldsGuides());
    BaseObject* const op = GetObject();
    // The strands are kept where the hair object would stand without its lock, as our files hold them, so that the
    // baked and the files' strands stand in one space wherever the lock takes the hair object.
    TransformHair(baked.GetHair(), GetUnlockedToHairObject(op).GetInverse());
    WriteQuietly([&] {
        if (source.HasDistributionMesh()) {
            BaseObject* mesh = GetMeshSource(source, op->GetDocument());
            SetInputMesh(mesh);
            SetNodeBool(op, Ungrounded, mesh == nullptr);
        }
        // The output takes the map of the node's link, so the hair keeps none of its own.
        if (const BaseShader* shader = source.GetDisplacementMapShader()) {
            SetNodeLinkShader(op, DisplacementMap, shader);
            baked.GetHair().SetDisplacementMapShader(nullptr);
        }
        SetBakedHairData(&baked, false);
        SetNodeBool(op, KeepBakedHair, true);
        SetNodeFloat(op, ReferenceLength, baked.GetHair().GetReferenceLength());
        SetNodeBool(op, UnlockedSpace, true);
        // The viewport keeps showing the share of the strands that it showed of the stack. A scene from before the
        // count was noted holds none, which is not a count of none shown.
        if (const int shown = op->GetDataInstance()->GetInt32(ShownAtBake, -1); shown >= 0) {
            SetNodeFloat(op, ViewportFraction, std::min(1.0, shown / static_cast<double>(source.GetStrandCount())));
            SetNodeInt32(op, ShownAtBake, -1);
        }
    });
    PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::EndHairBake, op);
    EventAdd();
    return true;
}

void BakedHairModifier::MakeOutput(const Hair& baked, Hair& output) {
    if (IsUsingRenderCount()) {
        // Every strand is measured against the length that the baked hair records, or else its longest strand, as in
        // every share that the viewport shows.
        output.CopyFrom__deprecated(baked);
        output.SetReferenceLength(baked.GetLengthOfLongestInWhole());
        // Behind an operator that needs every strand, the viewport's share is taken after it.
        std::vector<StrandId> leftOut;
        if (IsGrowingEveryStrandForShare()) {
            const Span<const StrandId> ids = baked.ReadStrandIds();
            const std::vector<int> shown = baked.ChooseSubset(static_cast<float>(GetFloat(ViewportFraction)));
            for (int strand = 0, next = 0; strand < std::ssize(ids); ++strand) {
                if (next < std::ssize(shown) && shown[next] == strand) {
                    ++next;
                } else {
                    leftOut.push_back(ids[strand]);
                }
            }
        }
        return output.SetLeftOutOfShare(std::move(leftOut));
    }
    Hair shown;
    shown.SetDisplacementMapShader(GetMapUser(DisplacementMap).GetShaderWrapper());
    shown.SetDisplacementTextureChannel(baked.GetDisplacementTextureChannel());
    shown.SetDisplacementOffset(baked.GetDisplacementOffset());
    shown.SetInvertDisplacementMap(baked.IsDisplacementMapInverted());
    baked.GetSubset(shown, GetFloat(ViewportFraction), nullptr);
    output.CopyFrom__deprecated(shown);
    // The captured strands that the share leaves out keep their ids free for the strands that operators add.
    output.SetStrandsOfRenderAlone(Quorvel::Plumara::FindAbsentStrands(baked.ReadStrandIds(), shown.ReadStrandIds()));
}

void BakedHairModifier::LoadFromFile(BaseObject* op) {
    if (GetBool(FilesLoaded)) return;
    // The files load into new hair, which replaces all that the former files brought, channels too, only once each
    // has loaded: a file that fails leaves nothing of itself behind.
    Hair files;
    int loadedCount = 0;
    for (int slot = 0; slot < FileCount; ++slot) {
        if (!GetBool(FileEnabled + slot)) continue;
        loadedNames_[slot] = op->GetDataInstance()->GetFilename(File + slot);
        const String name = loadedNames_[slot].GetString();
        if (name.IsEmpty()) continue;
        const std::wstring path = ToWString(name);
        // Hair without a file's strands would pass for the baked hair: the evaluation fails, naming the file.
        if (!HairBaseSA::CanLoadFromFile(path.c_str()))
            throw std::runtime_error("File " + FileNumber(slot) + " is invalid.");
        Hair read;
        Hair& target = loadedCount == 0 ? files : read;
        // A file that loads in part, saying why the rest cannot be read, fails as one that does not load: else it
        // would be taken as loaded, and pass at the next compute. Archives from before the saver said whether it
        // mirrored are taken as written with its default mirror.
        const Log::ErrorCapture errors;
        const std::string failure = "Error loading file " + FileNumber(slot) + ".";
        if (!target.LoadFromFile(path.c_str(), {}, true) || !errors.IsEmpty())
            throw std::runtime_error(errors.Describe(failure));
        // An archive whose curves are all damaged, or that has none, would leave the baked hair empty.
        if (target.GetStrandCount() == 0) throw std::runtime_error(failure + " It holds no strands.");
        if (loadedCount > 0) {
            // Files whose hair stands for a larger whole are measured against the longest of those wholes.
            const bool standsForMore = files.GetReferenceLength() > 0 || read.GetReferenceLength() > 0;
            const float longest = std::max(files.GetLengthOfLongestInWhole(), read.GetLengthOfLongestInWhole());
            files.CombineWith(read, slot);
            if (standsForMore) files.SetReferenceLength(longest);
        }
        ++loadedCount;
    }
    fileHair_.SetValue(files);
    fileHair_.SetHoldsGuides(false);
    if (loadedCount > 0) WriteQuietly([&] { SetNodeBool(op, FilesLoaded, true); });
}

// Baking

void BakedHairModifier::NoteShownStrands(BaseObject* op, const PlOperator& baked) {
    const PlugId plug = baked.HasPlug(PlugId::OutputStrands) ? PlugId::OutputStrands : PlugId::OutputHair;
    GeData holder;
    const HairData* shown = baked.HasPlug(plug) ? baked.GetStrandsData(plug, holder) : nullptr;
    if (!op || !shown) return;
    // Behind an operator that needs every strand, the output holds those that the viewport leaves out as well.
    const Hair& hair = shown->GetHair();
    const int count = hair.GetStrandCount() - static_cast<int>(hair.GetLeftOutOfShare().size());
    op->GetDataInstance()->SetInt32(ShownAtBake, std::max(count, 0));
}

void BakedHairModifier::EndBake(BaseObject* op, BaseDocument* doc) {
    if (!op || !doc) return;
    // The captured map may belong to an operator that is about to go: the baked hair needs a shader of its own.
    GeData holder;
    if (const BaseShader* shader = GetNodeLinkShader(op, DisplacementMap, holder, doc);
        shader && shader->GetMain() != op) {
        if (BaseShader* own = op->InsertShader(NodeCast<BaseShader>(shader->GetClone(COPYFLAGS::NONE))))
            SetNodeLinkShader(op, DisplacementMap, own);
    }
    BakeableInterface::EndBake(op, doc);
}

// Transforms and links

Matrix BakedHairModifier::GetObjectToWorldTransform(BaseObject* op) const {
    if (GetBool(UnlockedSpace)) return GroundStrandsBase::GetObjectToWorldTransform(op);
    // Where the hair object would stand without its lock, from where its lock puts it by the end of the pass.
    const HairObject* hairObject = GetHairObjectData(op);
    return hairObject ? hairObject->GetSettledMatrix() * hairObject->GetGroundingMatrix() : Matrix();
}

std::optional<Matrix> BakedHairModifier::GetHairToSurfaceToCarry(BaseObject* op) const {
    // Strands of a scene from before are grounded as they were.
    return GetBool(UnlockedSpace) ? GroundStrandsBase::GetHairToSurfaceToCarry(op) : std::nullopt;
}

// Invalidation and the interface

void BakedHairModifier::Invalidate(int level) {
    if (level == Files) WriteQuietly([&] { SetNodeBool(Get(), FilesLoaded, false); });
    // Other files change the strands, not the surface.
    GroundStrandsBase::Invalidate(level == Files ? Strands : level);
}

bool BakedHairModifier::IsParameterEnabled(int id) const {
    constexpr int FirstOwnId = 2000, LastOwnId = 3001;
    if (id == KeepBakedHair) {
        GeData holder;
        if (const HairData* baked = GetHairData(PlugId::BakedHair, holder))
            return baked->GetHair().GetStrandCount() > 0;
    }
    return id < FirstOwnId || id > LastOwnId || GroundStrandsBase::IsParameterEnabled(id);
}

bool BakedHairModifier::Read(GeListNode* node, HyperFile* file, int level) {
    if (!GroundStrandsBase::Read(node, file, level)) return false;
    BaseContainer& data = *node->GetDataInstance();
    data.SetBool(FilesLoaded, false);
    // A scene from before gave the switch its initial value, which its strands do not stand for.
    if (level < UnlockedSpaceLevel) data.SetBool(UnlockedSpace, false);
    return true;
}

bool BakedHairModifier::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                               COPYFLAGS flags, AliasTrans* trans) {
    if (!GroundStrandsBase::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    if (flags == COPYFLAGS::NONE) return true;
    auto& copy = *static_cast<BakedHairModifier*>(destination);
    copy.fileHair_.SetValue(fileHair_.GetHair());
    copy.fileHair_.SetHoldsGuides(fileHair_.HoldsGuides());
    copy.loadedNames_ = loadedNames_;
    return true;
}

bool BakedHairModifier::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_COMMAND && data &&
        GetDescriptionId(static_cast<const DescriptionCommand*>(data)->id) == ReloadFiles)
        Invalidate(Files);
    return GroundStrandsBase::Message(node, type, data);
}

bool BakedHairModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    const int slot = id[0].id - File;
    if (slot >= 0 && slot < FileCount && value.GetType() == DA_FILENAME) {
        // The test that a load makes, so that a name taken here is never refused there.
        const String name = value.GetFilename().GetString();
        if (!name.IsEmpty() && !HairBaseSA::CanLoadFromFile(ToWString(name).c_str())) {
            ShowMessageBox("Select an Alembic file (.abc)");
            node->GetDataInstance()->SetFilename(id[0].id, loadedNames_[slot]);
            flags |= DESCFLAGS_SET::PARAM_SET;
            return true;
        }
    }
    return GroundStrandsBase::SetDParameter(node, id, value, flags);
}

bool RegisterBakedHairModifier() {
    return RegisterModifier<BakedHairModifier>({PluginId::BakedHairModifier, StringId::BakedHairModifier,
                                                "OBakedHairModifier", "PlumaraBakedHair", false,
                                                BakedHairModifier::UnlockedSpaceLevel});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
