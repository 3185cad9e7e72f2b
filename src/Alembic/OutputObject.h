#pragma once

#include <list>
#include <string>

#include "Alembic/OutputProperty.h"

namespace Quorvel::Alembic {

/// An object of an archive being written; it lives as long as the archive.
class OutputObject {
public:
    OutputObject(IArchiveWriter& writer, std::string name, Metadata metadata)
        : writer_(writer), name_(std::move(name)), metadata_(std::move(metadata)), properties_(writer, {}) {}

    /// Throws unless the name is valid and free.
    OutputObject& AddChild(std::string name, Metadata metadata = {}) {
        childNames_.Add(name);
        return children_.emplace_back(writer_, std::move(name), std::move(metadata));
    }

    /// The nameless compound of the object's properties.
    OutputProperty& GetProperties() { return properties_; }
    const OutputProperty& GetProperties() const { return properties_; }

    const std::string& GetName() const { return name_; }
    const Metadata& GetMetadata() const { return metadata_; }
    const std::list<OutputObject>& GetChildren() const { return children_; }

private:
    IArchiveWriter& writer_;
    std::string name_;
    Metadata metadata_;
    OutputProperty properties_;
    std::list<OutputObject> children_;
    SiblingNames childNames_;
};

}  // namespace Quorvel::Alembic
