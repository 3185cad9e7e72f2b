// What the modifiers that plant roots share.

#pragma once

#include "Plugins/HostMesh.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/AttributeButtons.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"

#include <optional>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A button for each planting method, with the id `firstButtonId` plus the method's number.
std::vector<ButtonDescription> GetDistributionButtons(int parameterId, int firstButtonId, bool canCopyInput);

/// Whether a planting method takes a number of roots, rather than finding it in the mesh or the input.
bool UsesRootCount(int method);

/// A bit for each triangle of the mesh's polygon selection tag of that index. False, with the bits unchanged, when
/// there is no such tag.
bool GetFaceElementSelection(HostTriangleMeshAccessHandle mesh, int tagIndex, std::vector<bool>& triangles);

/// Whether the operator is in a stack that is evaluated, so that editing it has an effect.
bool IsEditable(const PlModifier& modifier);

/// The parameter that a `MSG_DESCRIPTION_POSTSETPARAMETER` is about; nothing when it comes without data.
std::optional<int> GetChangedParameter(const void* message);

// The elements of a node's arrays; none for a missing array.
std::vector<int> ReadIntegers(const GeListNode* node, int id);
std::vector<float> ReadFloats(const GeListNode* node, int id);
std::vector<Geometry::Vector3f> ReadVectors(const GeListNode* node, int id);

/// An array parameter, and what the console calls it.
struct NamedArray {
    int id;
    int typeId;
    const char* name;
};

/// False, with a line about the first that is missing, unless the node has all the arrays.
bool CheckArrays(const GeListNode* node, Span<const NamedArray> arrays, const char* owner);
void InitializeArrays(GeListNode* node, Span<const NamedArray> arrays);
/// Leaves arrays that are empty alone, so that the node does not become dirty.
void ClearArrays(GeListNode* node, Span<const NamedArray> arrays);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
