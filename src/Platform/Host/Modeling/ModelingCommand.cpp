/*
 * Runs three modelling commands on an object tree. Deleting changes the mesh in place and adds
 * nothing to `result`, while joining and making editable leave `op` as it is and append one new
 * object. Those two read evaluated caches; where these are needed and absent, a copy is evaluated
 * in a scratch document, which has to live until the result is built. Both bring geometry or
 * matrices to world space first, since the result has no parent.
 */
#include "Platform/Host/Modeling/ModelingCommand.h"

#include <algorithm>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Modeling/Normals.h"
#include "Platform/Host/Modeling/Results.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Tags/SelectionTag.h"
#include "Platform/Host/Tags/UVWTag.h"
#include "Platform/Host/Tags/VertexColorTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"

namespace {

/// A document of its own in which a copy of the object has been evaluated, at the time of the object's document.
std::unique_ptr<BaseDocument> EvaluateCopy(const BaseObject& object, const BaseDocument* doc) {
    auto copy = object.GetClone();
    if (!copy) return nullptr;
    // The copy will lie at the top of the scratch document, where its local matrix is its world
    // matrix.
    copy->SetMl(object.GetMg());
    auto scratch = BaseDocument::Alloc();
    if (doc) {
        scratch->SetFps(doc->GetFps());
        scratch->SetTime(doc->GetTime());
    }
    scratch->InsertObject(std::move(copy));
    scratch->ExecutePasses();
    return scratch;
}

// Joining

void CollectMeshes(BaseObject& root, std::vector<const PolygonObject*>& meshes) {
    // A marked object below another one adds no mesh of its own, but its children are still
    // visited. A marked object without a parent is collected as usual.
    if (!root.GetBit(BIT_CONTROLOBJECT) || !root.GetUp()) {
        Host::ForEachResult(root, [&](PointObject& result) {
            if (const auto* mesh = result.As<PolygonObject>()) meshes.push_back(mesh);
        });
    }
    for (BaseObject& child : root.Children()) CollectMeshes(child, meshes);
}

template <class Tag>
void CopyElements(const Tag& source, Tag& destination, int first, int count) {
    // The destination must already hold `first + count` elements. A shorter source fills only the
    // beginning of its range.
    std::copy_n(source.GetDataAddressR().begin(), std::min(count, source.GetDataCount()),
                destination.GetDataAddressW().begin() + first);
}

// Chosen over the template for selection tags, since a non-template overload wins when both match
// equally well.
void CopyElements(const SelectionTag& source, SelectionTag& destination, int first, int count) {
    for (int i = 0; i < count; ++i)
        if (source.GetBaseSelect()->IsSelected(i)) destination.GetBaseSelect()->Select(first + i);
}

/// Copies a part's tags of one type into the range of the joined object's tags that is the part's.
template <class Tag>
void MergeTags(int type, const PolygonObject& part, PolygonObject& joined, int first, int count) {
    // Tags are paired by their position among those of the same type. If a part has two UVW tags
    // and the joined object one, the second is created here and takes the part's name for it.
    for (int nr = 0; const BaseTag* source = part.GetTag(type, nr); ++nr) {
        BaseTag* destination = joined.GetTag(type, nr);
        if (!destination) {
            destination = joined.MakeTag(type, joined.GetLastTag());
            destination->SetName(source->GetName());
        }
        CopyElements(*source->As<Tag>(), *destination->As<Tag>(), first, count);
    }
}

void AppendPart(const PolygonObject& part, PolygonObject& joined) {
    // Both counts are read before the resize, as they mark where this part's range begins.
    const int firstPoint = joined.GetPointCount(), firstPolygon = joined.GetPolygonCount();
    joined.ResizeObject(firstPoint + part.GetPointCount(), firstPolygon + part.GetPolygonCount());
    const Matrix mg = part.GetMg();
    std::ranges::transform(part.GetPointR(), joined.GetPointW().begin() + firstPoint,
                           [&](const Vector& point) { return mg * point; });
    std::ranges::transform(part.GetPolygonR(), joined.GetPolygonW().begin() + firstPolygon, [&](const CPolygon& p) {
        // With 8 points already joined, a part's polygon (0, 1, 2, 3) becomes (8, 9, 10, 11).
        return CPolygon(p.a + firstPoint, p.b + firstPoint, p.c + firstPoint, p.d + firstPoint);
    });
    MergeTags<UVWTag>(Tuvw, part, joined, firstPolygon, part.GetPolygonCount());
    MergeTags<SelectionTag>(Tpolygonselection, part, joined, firstPolygon, part.GetPolygonCount());
    MergeTags<VertexMapTag>(Tvertexmap, part, joined, firstPoint, part.GetPointCount());
    MergeTags<VertexColorTag>(Tvertexcolor, part, joined, firstPoint, part.GetPointCount());
}

std::unique_ptr<BaseObject> Join(BaseObject& root) {
    std::vector<const PolygonObject*> parts;
    CollectMeshes(root, parts);
    if (parts.empty()) return nullptr;

    auto joined = PolygonObject::Alloc(0, 0);
    joined->SetName(root.GetName());
    // Only the first part's tags are cloned whatever their type. Their element data is then
    // written by `AppendPart`, which treats the first part like the others.
    for (const BaseTag& tag : parts.front()->Tags()) joined->InsertTag(tag.GetClone(), joined->GetLastTag());
    for (const PolygonObject* part : parts) AppendPart(*part, *joined);
    return joined;
}

// Deleting

bool DeletePolygons(PolygonObject& mesh, bool selectedOnly) {
    // A copy, because the polygons are overwritten further down while the old ones are still being
    // read.
    const std::vector<CPolygon> polygons(mesh.GetPolygonR().begin(), mesh.GetPolygonR().end());
    // The order matters: `std::max` lets one kept polygon keep a point that deleted ones share.
    // Points that no polygon used stay `None` and survive as well.
    enum class Use : char { None, Deleted, Kept };
    std::vector<Use> uses(mesh.GetPointCount(), Use::None);
    std::vector<int> keptPolygons;
    for (int i = 0; i < mesh.GetPolygonCount(); ++i) {
        // Nothing has been written yet, so a mesh with an invalid index is left unchanged.
        if (!Host::HasValidCorners(polygons[i], mesh.GetPointCount())) return false;
        const Use use = selectedOnly && !mesh.GetPolygonS()->IsSelected(i) ? Use::Kept : Use::Deleted;
        if (use == Use::Kept) keptPolygons.push_back(i);
        for (int corner = 0; corner < 4; ++corner) uses[polygons[i][corner]] = std::max(uses[polygons[i][corner]], use);
    }

    std::vector<int> keptPoints, newIndices(uses.size());
    for (int i = 0; i < mesh.GetPointCount(); ++i) {
        if (uses[i] == Use::Deleted) continue;
        newIndices[i] = int(keptPoints.size());
        // Moving points forward in place is sound because the target index never exceeds `i`. If
        // point 1 of 4 goes, points 0, 2 and 3 move to 0, 1 and 2.
        mesh.GetPointW()[keptPoints.size()] = mesh.GetPointR()[i];
        keptPoints.push_back(i);
    }
    std::ranges::transform(keptPolygons, mesh.GetPolygonW().begin(), [&](int i) {
        const CPolygon& p = polygons[i];
        return CPolygon(newIndices[p.a], newIndices[p.b], newIndices[p.c], newIndices[p.d]);
    });
    // The kept lists hold old indices, so tags are gathered before the resize below changes the
    // counts.
    for (BaseTag& tag : mesh.Tags()) {
        if (auto* elements = tag.As<VariableTag>())
            elements->Gather(elements->GetDomain() == VariableTag::Domain::Points ? keptPoints : keptPolygons);
    }
    mesh.ResizeObject(int(keptPoints.size()), int(keptPolygons.size()));
    mesh.GetPolygonS()->DeselectAll();
    mesh.Message(MSG_UPDATE);
    return true;
}

// Making editable

/// The result is outside any hierarchy, so its own matrix is the world matrix.
std::unique_ptr<BaseObject> MakeEditable(BaseObject& object) {
    std::unique_ptr<BaseObject> editable;
    // The deformed state comes before the plain cache, and the recursion follows caches until it
    // reaches an object that has none.
    if (BaseObject* state = object.GetDeformCache() ? object.GetDeformCache() : object.GetCache()) {
        editable = MakeEditable(*state);
    } else {
        // A line becomes a spline and a point object is cloned without its children; anything else
        // becomes a null object that still carries the name, the matrix and the children.
        if (const auto* line = object.As<LineObject>())
            editable = SplineObject::MakeLinear(*line);
        else
            editable =
                object.IsInstanceOf(Opoint) ? object.GetClone(COPYFLAGS::NO_HIERARCHY) : BaseObject::Alloc(Onull);
        if (editable) editable->SetMl(object.GetMg());
    }
    if (!editable) return nullptr;

    editable->SetName(object.GetName());
    for (BaseObject& child : object.Children()) {
        // What modifiers and control objects do is already part of the evaluated state, so they
        // would only be doubled.
        if ((child.GetInfo() & OBJECT_MODIFIER) || child.GetBit(BIT_CONTROLOBJECT)) continue;
        // The child arrives with its world matrix as its local one, and `SetMg` makes it relative
        // to the new parent: under an unrotated, unscaled parent at x = 10, a child at world x =
        // 15 ends up at local x = 5.
        if (BaseObject* added = editable->AppendChild(MakeEditable(child))) added->SetMg(Matrix(added->GetMl()));
    }
    return editable;
}

}  // namespace

bool SendModelingCommand(int command, ModelingCommandData& data) {
    if (!data.op) return false;
    if (command == MCOMMAND_DELETE) {
        auto* mesh = data.op->As<PolygonObject>();
        return mesh && DeletePolygons(*mesh, data.mode == MODELINGCOMMANDMODE::POLYGONSELECTION);
    }
    if (command != MCOMMAND_JOIN && command != MCOMMAND_CURRENTSTATETOOBJECT) return false;

    // Joining a mesh is part of other objects' evaluation, and must not set off a second one of what hangs below it.
    const bool needsCaches = command == MCOMMAND_CURRENTSTATETOOBJECT || (data.op->GetInfo() & OBJECT_GENERATOR);
    const bool hasCaches = data.op->GetCache() || data.op->GetDeformCache();
    const auto scratch = needsCaches && !hasCaches ? EvaluateCopy(*data.op, data.doc) : nullptr;
    // The scratch document was empty before the copy went in, so its first object is that copy.
    BaseObject& root = scratch ? *scratch->GetFirstObject() : *data.op;

    auto result = command == MCOMMAND_JOIN ? Join(root) : MakeEditable(root);
    if (!result) return false;
    data.result.push_back(std::move(result));
    return true;
}
