/*
 * Resolves a channel by value or by name and reads it one strand or point at a time. The
 * constructors and Set overloads choose the hair, mesh and channel; GetValue then branches on the
 * channel's type and leaves colour sets to GetVertexColorValue, which goes from the strand's root
 * to a face of the mesh. Nothing is cached here, so each read asks the hair or mesh anew.
 */
#include "Plumara/Private/Strands/StrandChannelAccessor.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {
namespace {

StrandChannel FindChannel(const IHair& hair, std::wstring_view name, StrandChannelType type) {
    const bool isPerVertex = type == StrandChannelType::PerVertex;
    return {type, hair.GetChannelIndex(isPerVertex ? IHair::PerVertex : IHair::PerStrand, name)};
}

}  // namespace

StrandChannelAccessor::StrandChannelAccessor(StrandChannel channel, const IHair& hair, const IPolygonMeshSA* mesh)
    : channel_(channel), hair_(&hair), mesh_(mesh) {
    if (mesh) channel.PrepareVertexColors(*mesh);
}

StrandChannelAccessor::StrandChannelAccessor(std::wstring_view name, StrandChannelType type, const IHair& hair,
                                             const IPolygonMeshSA* mesh)
    : StrandChannelAccessor(FindChannel(hair, name, type), hair, mesh) {}

// Swaps only the hair; the channel and its index stay, and are not looked up again by name.
bool StrandChannelAccessor::Set(const IHair& hair) {
    hair_ = &hair;
    return true;
}

bool StrandChannelAccessor::Set(const IHair& hair, const IPolygonMeshSA* mesh, StrandChannel channel) {
    // Going through the constructor also prepares the colour set before threads start to read it.
    if (channel.IsSet()) *this = {channel, hair, mesh};
    return channel.IsSet();
}

// Hair and channel are replaced even when the name is not found, and the mesh stays as it was.
bool StrandChannelAccessor::Set(const IHair& hair, std::wstring_view name, StrandChannelType type) {
    hair_ = &hair;
    channel_ = FindChannel(hair, name, type);
    return channel_.index >= 0;
}

float StrandChannelAccessor::GetValue(int strandIndex, int pointIndex) const {
    // Must come before the hair is touched, since a default-constructed accessor has a null one.
    if (!channel_.IsSet()) return 1;
    QV_REQUIRE(strandIndex < hair_->GetStrandCount());
    switch (channel_.type) {
        case StrandChannelType::PerStrand: return hair_->GetStrandChannelData(channel_.index, strandIndex);
        case StrandChannelType::PerVertex: return hair_->GetStrandChannelData(channel_.index, strandIndex, pointIndex);
        // The point index plays no part here: all points of a strand share the colour at its root.
        case StrandChannelType::VertexColor: return GetVertexColorValue(strandIndex);
        default: QV_THROW(Logic, "", "Assert failed");
    }
}

float StrandChannelAccessor::GetVertexColorValue(int strandIndex) const {
    if (!mesh_) return 0;
    QV_REQUIRE(hair_->HasSurfaceDependency());
    const int setCount = mesh_->GetVertexColorChannelCount();
    if (channel_.index < 0 || channel_.index >= setCount) {
        QV_LOG_WARNING("Invalid vertex color set index: {} / {}", channel_.index, setCount);
        return 0;
    }

    MeshSurfacePosition root{NoRootFace, {}};
    hair_->GetSurfaceDependencies(strandIndex, 1, &root);
    // Keeps a root without a face, or with one that this mesh does not have, from being used to
    // read colours.
    if (!IsRootedOnMesh(root, mesh_->GetTriangleCount())) return 0;

    Vector3f colors[3];
    mesh_->GetVertexColors(root.faceIndex, channel_.index, 0, 3, colors);
    return GetGreyValue(root.Interpolate(colors));
}

}  // namespace Quorvel::Plumara
