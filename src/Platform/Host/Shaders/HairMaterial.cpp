/*
 * Fetches a shader's hair record by message and calls its sample function for one strand.
 */
#include "Platform/Host/Shaders/HairMaterial.h"

#include "Platform/Host/Shaders/ShaderData.h"

std::optional<Vector> Host::SampleStrand(BaseShader& shader, int strand, double t) {
    HairPluginMessageData request;
    shader.Message(MSG_HAIR_GET_OBJECT_TYPE, &request);
    const HairPluginObjectData* record = request.data;
    // An unanswered request leaves the record null; version and type are compared before the
    // function pointer is used.
    if (!record || record->version != HAIR_PLUGIN_VERSION || record->type != HAIR_PLUGIN_TYPE_SHADER ||
        !record->fnSample)
        return std::nullopt;
    ChannelData where;
    return record->fnSample(&shader, shader.GetNodeData(), &where, nullptr, strand, t);
}
