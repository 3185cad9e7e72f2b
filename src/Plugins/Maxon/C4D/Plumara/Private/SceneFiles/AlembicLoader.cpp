/*
 * Imports an archive by building a hair object and a baked-hair modifier that holds the file's
 * name; no strands are read into the document here. `Identify` and `Load` ask the engine's reader
 * about the file, and `Load` does so before it inserts anything, so a damaged file leaves the
 * document unchanged.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/SceneFiles/AlembicLoader.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedSceneLoader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Maxon/C4D/Strings.h"
#include "Plumara/Private/Exchange/Import/AlembicLoader.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The baked-hair modifier's parameter that names the file it replays.
constexpr int BakedHairFile = 2002;
/// The host's code for an object that could not be made.
constexpr auto ObjectNotCreated = FILEERROR::MEMORY;

}  // namespace

bool AlembicLoader::Init(GeListNode* node) {
    BaseContainer* options = node ? node->GetDataInstance() : nullptr;
    if (!options) return false;
    options->SetBool(ImportHair, true);
    options->SetBool(ImportGuides, true);
    return true;
}

bool AlembicLoader::Identify(BaseSceneLoader*, const Filename& file, std::span<const unsigned char>) {
    // The qualified name is needed: a bare `AlembicLoader` would mean this class, not the engine's
    // reader.
    return Quorvel::Plumara::AlembicLoader::IsPlumaraAlembicFile(ToWString(file.GetString()));
}

FILEERROR AlembicLoader::Load(BaseSceneLoader*, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                              String* error, BaseThread*) {
    // A load that does not ask for objects has nothing to do here, which counts as success.
    if (!HasAny(filter, SCENEFILTER::OBJECTS)) return FILEERROR::NONE;
    if (!doc) return FILEERROR::INVALID;
    if (const auto damage = Quorvel::Plumara::AlembicLoader::FindDamage(ToWString(file.GetString()))) {
        if (error) *error = String(*damage);
        return FILEERROR::READ;
    }

    std::unique_ptr<BaseObject> newHair = BaseObject::Alloc(PluginId::HairObject);
    if (!newHair) return ObjectNotCreated;
    newHair->SetName(file.GetFileString());
    // The document takes ownership, so `newHair` is empty from here on and `hair` is the pointer
    // to use.
    BaseObject* hair = doc->InsertObject(std::move(newHair));

    std::unique_ptr<BaseObject> newModifier = BaseObject::Alloc(PluginId::BakedHairModifier);
    if (!newModifier) return ObjectNotCreated;
    BaseObject* modifier = doc->InsertObject(std::move(newModifier), hair);
    hair->ChangeNBit(NBIT::OM1_FOLD, NBITCONTROL::SET);
    doc->SetActiveObject(modifier);
    modifier->SetParameter(DescID(BakedHairFile), GeData(file));

    if (HasAny(filter, SCENEFILTER::MERGESCENE)) {
        doc->StartUndo();
        // A new object is recorded after its insertion, as the host expects. The hair object
        // stands for the modifier too.
        doc->AddUndo(UNDOTYPE::NEWOBJ, hair);
        doc->EndUndo();
    }
    return FILEERROR::NONE;
}

bool RegisterAlembicLoader() {
    return RegisterSceneLoaderPlugin(
        PluginId::AlembicLoader, GeLoadString(StringId::AlembicLoader), 0x4000000,
        [] { return std::make_unique<GuardedSceneLoader<AlembicLoader>>(); }, String());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
