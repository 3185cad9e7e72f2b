/*
 * Supplies the buttons that choose a planting method, turns a polygon selection tag into bits per
 * triangle, and reads, checks and empties the arrays that a node keeps. The functions share no
 * state and work on the node, mesh or message that they are given. A table of `NamedArray` entries
 * drives `InitializeArrays`, `CheckArrays` and `ClearArrays` alike. The `Read` functions return an
 * empty vector for a missing array as for an empty one, so a caller that must tell them apart runs
 * `CheckArrays` first.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GeneratorSupport.h"

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plumara/Private/Generators/Roots/RootGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::RootGenerator;

std::vector<ButtonDescription> GetDistributionButtons(int parameterId, int firstButtonId, bool canCopyInput) {
    // The position of an icon is the number of its method, so the order here must follow the
    // numbering of the methods.
    constexpr const char* Icons[] = {"PlumaraDistributionUniform",    "PlumaraDistributionAreaUv",
                                     "PlumaraDistributionArea",       "PlumaraDistributionTriangle",
                                     "PlumaraDistributionVertex",     "PlumaraDistributionDirect",
                                     "PlumaraDistributionFaceCenter", "PlumaraDistributionEven"};
    std::vector<ButtonDescription> buttons;
    for (int method = 0; method < std::ssize(Icons); ++method) {
        // Leaving out the copying method does not shift the others: with a first id of 100, method
        // 3 has the id 103 either way.
        if (canCopyInput || method != RootGenerator::CopyInput)
            buttons.push_back({parameterId, firstButtonId + method, method, -1, Icons[method]});
    }
    return buttons;
}

// A method that is not named here counts as taking a number of roots, so a new one that finds its
// own must be added.
bool UsesRootCount(int method) {
    return method != RootGenerator::Vertex && method != RootGenerator::CopyInput && method != RootGenerator::FaceCenter;
}

bool GetFaceElementSelection(HostTriangleMeshAccessHandle mesh, int tagIndex, std::vector<bool>& triangles) {
    if (tagIndex < 0 || !mesh || mesh->GetTriangleFaceCount() == 0 || !mesh->GetPolygon()) return false;
    const auto* tag = dynamic_cast<const SelectionTag*>(mesh->GetPolygon()->GetTag(Tpolygonselection, tagIndex));
    if (!tag) return false;

    const BaseSelect& selection = *tag->GetBaseSelect();
    const int triangleCount = mesh->GetTriangleFaceCount();
    // The caller's bits are replaced only from here on, once the tag is found.
    triangles.assign(triangleCount, false);
    for (int polygon = 0; polygon < selection.GetSize(); ++polygon) {
        if (!selection.IsSelected(polygon)) continue;
        // The tag selects polygons and the bits are for triangles, so a selected quad that is
        // split in two sets two bits.
        for (int i = 0; i < mesh->GetPolygonTriangleCount(polygon); ++i) {
            const int triangle = mesh->GetPolygonTriangleIndex(polygon, i);
            // An index outside the mesh is reported and skipped, since writing it would run past
            // the bits.
            if (triangle >= 0 && triangle < triangleCount) {
                triangles[triangle] = true;
            } else {
                PlPrintf("GuidesFromMeshModifier::GetFaceElementSelection() Invalid face %d (of %d)", triangle,
                         triangleCount);
            }
        }
    }
    return true;
}

bool IsEditable(const PlModifier& modifier) {
    return PlOperator::GetHairObject(modifier.GetObject()) && modifier.IsInStack();
}

std::optional<int> GetChangedParameter(const void* message) {
    // The cast is unchecked, so the pointer must come from that kind of message or be null.
    const auto* change = static_cast<const DescriptionPostSetValue*>(message);
    return change && change->descid ? std::optional(GetDescriptionId(*change->descid)) : std::nullopt;
}

std::vector<int> ReadIntegers(const GeListNode* node, int id) {
    GeData holder;
    std::vector<int> values;
    if (const IntegerArrayData* array = GetNodeIntegerArray(node, id, holder)) array->GetVectorOfInt(values);
    return values;
}

std::vector<float> ReadFloats(const GeListNode* node, int id) {
    GeData holder;
    std::vector<float> values;
    if (const FloatArrayData* array = GetNodeFloatArray(node, id, holder)) array->GetVectorOfFloat(values);
    return values;
}

std::vector<Geometry::Vector3f> ReadVectors(const GeListNode* node, int id) {
    GeData holder;
    std::vector<Geometry::Vector3f> values;
    if (const VectorArrayData* array = GetNodeVectorArray(node, id, holder)) array->GetVectorOfVector3(values);
    return values;
}

bool CheckArrays(const GeListNode* node, Span<const NamedArray> arrays, const char* owner) {
    // Only existence counts here: an array without elements passes, and the search ends at the
    // first missing one.
    return std::ranges::all_of(arrays, [&](const NamedArray& array) {
        GeData holder;
        const bool exists = GetNodeArray(node, array.typeId, array.id, holder) != nullptr;
        if (!exists) PlPrintf("%s:: %s array is null", owner, array.name);
        return exists;
    });
}

void InitializeArrays(GeListNode* node, Span<const NamedArray> arrays) {
    for (const NamedArray& array : arrays) InitializeNodeArray(node, array.typeId, array.id);
}

void ClearArrays(GeListNode* node, Span<const NamedArray> arrays) {
    for (const NamedArray& array : arrays)
        if (GetNodeArraySize(node, array.typeId, array.id) > 0) ResizeNodeArray(node, array.typeId, array.id, 0);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
