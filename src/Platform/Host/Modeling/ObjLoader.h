#pragma once

#include "Platform/Host/Plugins/SceneLoaderData.h"

inline constexpr int FORMAT_OBJIMPORT = 1030177;

namespace Host {

/// A Wavefront OBJ file as one smooth polygon object that is named after it; null, with the reason in `error`, when it
/// is missing, malformed or has no faces. Faces of more than four corners are cut into triangles. The file's
/// right-handed space is mirrored in z, and its v turned to run down the image.
std::unique_ptr<PolygonObject> ImportObj(const Filename& file, String* error = nullptr);

/// Lets `LoadDocument` and `MergeDocument` read ".obj" files.
class ObjLoader : public SceneLoaderData {
public:
    bool Identify(BaseSceneLoader* node, const Filename& file, std::span<const unsigned char> probe) override;
    FILEERROR Load(BaseSceneLoader* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter, String* error,
                   BaseThread* thread) override;
};

}  // namespace Host
