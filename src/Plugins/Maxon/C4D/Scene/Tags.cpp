/*
 * Finds, makes and moves an object's tags, and supplies UVW coordinates where they are missing.
 * Both moves first collect the tags and then take them off one by one, passing ownership from the
 * source to the destination. UVW tags come from the first source that works: an existing tag, a
 * projection, or a blank tag for polygon objects.
 */
#include "Plugins/Maxon/C4D/Scene/Tags.h"

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Tags/TextureTag.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

// Collected before any tag is moved, since removing one would break the chain being followed. The
// reverse order suits insertion at the front: A, B, C are collected as C, B, A and end up as A, B,
// C again.
std::vector<BaseTag*> GetTagsLastFirst(const BaseObject& object, int type) {
    std::vector<BaseTag*> tags;
    for (BaseTag* tag = object.GetLastTag(); tag; tag = tag->GetPred())
        if (tag->GetType() == type) tags.push_back(tag);
    return tags;
}

BaseTag* FindLastNamesake(const BaseObject& object, const BaseTag& tag) {
    BaseTag* other = object.GetLastTag();
    while (other && (other->GetType() != tag.GetType() || other->GetName() != tag.GetName())) other = other->GetPred();
    return other;
}

std::unique_ptr<UVWTag> ProjectUvw(const BaseObject& object, int projection) {
    // The same matrix serves for object and texture, so the projection sits in the object's own
    // axes.
    const Matrix mg = object.GetMg();
    if (const BaseTag* texture = object.GetTag(Ttexture))
        return GenerateUVW(&object, mg, texture->As<TextureTag>(), mg);
    // This projection reads existing UVW coordinates, and the caller has found none.
    if (projection == TEXTURETAG_PROJECTION_UVW) return nullptr;
    const std::unique_ptr<TextureTag> texture = TextureTag::Alloc();
    SetNodeInt32(texture.get(), TEXTURETAG_PROJECTION, projection);
    return GenerateUVW(&object, mg, texture.get(), mg);
}

}  // namespace

BaseTag* GetOrMakeTag(BaseObject* object, int type) {
    if (!object) return nullptr;
    BaseTag* tag = object->GetTag(type);
    return tag ? tag : object->MakeTag(type);
}

int MoveTags(BaseObject* source, BaseObject* destination, int type, bool keepExisting) {
    if (!source || !destination) return 0;
    while (!keepExisting && destination->GetTag(type)) destination->KillTag(type);
    const std::vector<BaseTag*> tags = GetTagsLastFirst(*source, type);
    for (BaseTag* tag : tags) destination->InsertTag(tag->Remove());
    return int(tags.size());
}

int MoveTagsByName(BaseObject* source, BaseObject* destination, int type) {
    if (!source || !destination) return 0;
    const std::vector<BaseTag*> tags = GetTagsLastFirst(*source, type);
    for (BaseTag* tag : tags) {
        // Taken off before the search, which therefore cannot find the tag itself when both
        // objects are the same.
        std::unique_ptr<BaseTag> moved = tag->Remove();
        if (BaseTag* namesake = FindLastNamesake(*destination, *moved)) {
            // The namesake keeps its identity and place and takes over the contents; the moved tag
            // is destroyed at the end of this pass.
            moved->CopyTo(namesake);
        } else {
            destination->InsertTag(std::move(moved));
        }
    }
    return int(tags.size());
}

int GetTagIndexByType(const BaseTag* tag) {
    if (!tag || !tag->GetObject()) return NOTOK;
    int index = 0;
    // Counts earlier tags of the same type: in UVW, texture, UVW the last tag has index 1.
    for (const BaseTag* other = tag->GetPred(); other; other = other->GetPred())
        index += other->GetType() == tag->GetType();
    return index;
}

BaseTag* GetOrMakeUvwTag(BaseObject* object, int projection) {
    if (!object) return nullptr;
    if (BaseTag* existing = object->GetTag(Tuvw)) return existing;
    if (std::unique_ptr<UVWTag> projected = ProjectUvw(*object, projection)) {
        projected->SetName("Projection");
        return object->InsertTag(std::move(projected));
    }
    const PolygonObject* mesh = object->As<PolygonObject>();
    // A UVW tag holds one entry for each polygon, so an object without polygons gets null here.
    BaseTag* blank = mesh ? object->MakeVariableTag(Tuvw, mesh->GetPolygonCount()) : nullptr;
    if (blank) blank->SetName("Generated");
    return blank;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
