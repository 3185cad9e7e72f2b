#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Gives an object the ready-made material for the host's hair renderer.
bool AddDefaultHairMaterial(BaseDocument* doc, BaseObject* object);
/// Gives an object the ready-made material for hair that is made of polygons.
bool AddDefaultPolyHairMaterial(BaseDocument* doc, BaseObject* object);

/// Gives an object the document's material of this name, which is first taken from a scene among the plug-in's
/// resources when it is missing. The hair renderer is switched on for a hair material, and off for any other.
bool AddDefaultMaterialFronResourceFile(BaseDocument* doc, BaseObject* object, const String& fileName,
                                        const String& materialName);

/// Switches the host's hair renderer on, adding it to the render settings if need be, or off.
void ConfigureHairVideoPost(BaseDocument* doc, bool enable);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
