// Writes the scene from which the plug-in takes its ready-made materials, in the format of the host that it is built
// for.

#include <cstdio>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Shaders/Material.h"

namespace {

constexpr Vector ChestnutBrown(0.36, 0.2, 0.1);

BaseMaterial& AddMaterial(BaseDocument& doc, int type, const char* name) {
    BaseMaterial& material = *doc.InsertMaterial(NodeCast<BaseMaterial>(BaseList2D::Alloc(type)));
    material.SetName(name);
    return material;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fputs("usage: make-materials SCENE\n", stderr);
        return 2;
    }

    const Host::Application application;
    BaseDocument& doc = *GetActiveDocument();
    AddMaterial(doc, Mmaterial, "PlPolyHair").SetParameter(MATERIAL_COLOR_COLOR, ChestnutBrown);
    AddMaterial(doc, Mhair, "PlHair").SetParameter(HAIRMATERIAL_THICKNESS_ENABLE, true);

    String error;
    if (SaveDocument(&doc, arguments[1], &error)) return 0;
    std::fprintf(stderr, "%s\n", error.CStr());
    return 1;
}
