#pragma once

#include <string>
#include <vector>

#include "Alembic/InputProperty.h"

namespace Quorvel::Alembic {

/// An object of an open archive. An instance is shown as it is stored, not as the object that it stands for.
class InputObject {
public:
    /// Throws when the children's names are not valid and distinct.
    InputObject(std::string name, Metadata metadata, std::vector<InputProperty> properties,
                std::vector<InputObject> children);

    const std::string& GetName() const { return name_; }
    const Metadata& GetMetadata() const { return metadata_; }

    /// The nameless compound of the object's properties.
    const InputProperty& GetProperties() const { return properties_; }

    /// In file order.
    const std::vector<InputObject>& GetChildren() const { return children_; }

private:
    std::string name_;
    Metadata metadata_;
    InputProperty properties_;
    std::vector<InputObject> children_;
};

}  // namespace Quorvel::Alembic
