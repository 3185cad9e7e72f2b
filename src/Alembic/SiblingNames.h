#pragma once

#include <set>
#include <string>

#include "Alembic/ArchiveError.h"
#include "Alembic/PropertyHeader.h"

namespace Quorvel::Alembic {

/// The names in use among the children of one object or the members of one compound.
class SiblingNames {
public:
    /// Throws when the name is not valid or is taken.
    void Add(const std::string& name) {
        Check(IsValidName(name), "A name is empty, or holds a '/' or a zero byte");
        Check(names_.insert(name).second, "Two siblings have the same name");
    }

private:
    std::set<std::string> names_;
};

}  // namespace Quorvel::Alembic
