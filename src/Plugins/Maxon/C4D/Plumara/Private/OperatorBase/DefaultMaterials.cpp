/*
 * Gives an object a ready-made material and sets the render settings to match. The material is
 * looked for in the document first and imported from a resource scene only when missing, then
 * linked through a tag. Its type, not the function that was called, decides both the kind of tag
 * and whether the hair renderer is on.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/DefaultMaterials.h"

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr char MaterialsFile[] = "PlMaterials.c4d";

BaseMaterial* FindOrImportMaterial(BaseDocument& doc, const String& fileName, const String& name) {
    // The match is by name alone, so a second object shares the first one's material, and one that
    // the artist has edited is kept as it is.
    if (BaseMaterial* present = doc.SearchMaterial(name)) return present;
    const auto library = LoadDocument(GeGetPluginResourcePath() + Filename(fileName), SCENEFILTER::MATERIALS);
    const BaseMaterial* material = library ? library->SearchMaterial(name) : nullptr;
    // A clone is inserted, which leaves the loaded scene with its own material. Null stands both
    // for a scene that did not load and for one without this name.
    return material ? doc.InsertMaterial(CloneNode(*material)) : nullptr;
}

}  // namespace

bool AddDefaultHairMaterial(BaseDocument* doc, BaseObject* object) {
    return AddDefaultMaterialFronResourceFile(doc, object, MaterialsFile, "PlHair");
}

bool AddDefaultPolyHairMaterial(BaseDocument* doc, BaseObject* object) {
    return AddDefaultMaterialFronResourceFile(doc, object, MaterialsFile, "PlPolyHair");
}

bool AddDefaultMaterialFronResourceFile(BaseDocument* doc, BaseObject* object, const String& fileName,
                                        const String& materialName) {
    if (!doc || !object) return false;
    const BaseMaterial* material = FindOrImportMaterial(*doc, fileName, materialName);
    if (!material) {
        PlPrintf("Unable to load material from resource file [%s]", fileName.CStr());
        return false;
    }

    const bool isHairMaterial = material->IsInstanceOf(Mhair);
    BaseTag* tag = GetOrMakeTag(object, isHairMaterial ? Thairmaterial : Ttexture);
    if (!tag) return false;
    SetNodeLink(tag, isHairMaterial ? HAIRMATERIAL_TAG_LINK : TEXTURETAG_MATERIAL, material);
    // This reaches beyond the object: the active render settings of the whole document change,
    // also for other hair in it.
    ConfigureHairVideoPost(doc, isHairMaterial);
    return true;
}

void ConfigureHairVideoPost(BaseDocument* doc, bool enable) {
    RenderData* settings = doc ? doc->GetActiveRenderData() : nullptr;
    if (!settings) return;

    // Remembers the end of the list, so that a new effect is placed after the others; it stays
    // null when there are none.
    BaseVideoPost* last = nullptr;
    for (BaseVideoPost& post : settings->VideoPosts()) {
        // The bit means disabled, so enabling clears it. An effect that is present is switched and
        // never removed or added twice.
        if (post.GetType() == VPhair) return enable ? post.DelBit(BIT_VPDISABLED) : post.SetBit(BIT_VPDISABLED);
        last = &post;
    }
    if (enable) settings->InsertVideoPost(BaseVideoPost::Alloc(VPhair), last);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
