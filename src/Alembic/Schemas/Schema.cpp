/*
 * Tags objects and their compounds with a schema's titles on writing, and recognises them by the
 * same tags on reading. The joined object title links the two sides: `AddChild` stores it and
 * `Matches` compares against it.
 */
#include "Alembic/Schemas/Schema.h"

namespace Quorvel::Alembic {
namespace {

constexpr std::string_view TitleKey = "schema";
constexpr std::string_view BaseTypeKey = "schemaBaseType";
constexpr std::string_view ObjectTitleKey = "schemaObjTitle";

// For example "AbcGeom_Xform_v3:.xform".
std::string GetObjectTitle(const Schema& schema) {
    return std::string(schema.title).append(":").append(schema.compoundName);
}

}  // namespace

// Either key may hold the joined title; the bare title that `AddChild` stores under "schema" is
// not enough.
bool Schema::Matches(const InputObject& object) const {
    const std::string objectTitle = GetObjectTitle(*this);
    return object.GetMetadata().Get(ObjectTitleKey) == objectTitle || object.GetMetadata().Get(TitleKey) == objectTitle;
}

// A property of the right name that is no compound counts as absent.
const InputProperty* Schema::FindCompound(const InputObject& object) const {
    const InputProperty* compound = object.GetProperties().Find(compoundName);
    return compound && compound->GetHeader().IsCompound() ? compound : nullptr;
}

OutputObject& Schema::AddChild(OutputObject& parent, std::string name) const {
    return parent.AddChild(std::move(name),
                           {{TitleKey, title}, {BaseTypeKey, baseType}, {ObjectTitleKey, GetObjectTitle(*this)}});
}

OutputProperty& Schema::AddCompound(OutputObject& object) const {
    return object.GetProperties().AddCompound(std::string(compoundName), {{TitleKey, title}, {BaseTypeKey, baseType}});
}

}  // namespace Quorvel::Alembic
