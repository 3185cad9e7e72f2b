/*
 * Joins the parts of an object that were already read, children before parents, and checks the
 * children's names.
 */
#include "Alembic/InputObject.h"

#include "Alembic/SiblingNames.h"

namespace Quorvel::Alembic {

InputObject::InputObject(std::string name, Metadata metadata, std::vector<InputProperty> properties,
                         std::vector<InputObject> children)
    : name_(std::move(name)),
      metadata_(std::move(metadata)),
      properties_({}, std::move(properties)),
      children_(std::move(children)) {
    SiblingNames names;
    // The parameter `children` has been moved from, so the member is checked.
    for (const InputObject& child : children_) names.Add(child.name_);
}

}  // namespace Quorvel::Alembic
