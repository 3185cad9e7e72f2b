#pragma once

#include <string>
#include <vector>

#include "Alembic/Hdf5/Library.h"

namespace Quorvel::Alembic::Hdf5 {

bool HasLink(hid_t group, const std::string& name);

/// The address of what a link leads to. Throws unless it is a hard link: the other kinds can reach other files.
haddr_t ResolveLink(hid_t group, const std::string& name);

/// Opens what lies at an address of the file that `location` is in; throws when it is of another kind.
Handle OpenAt(hid_t location, haddr_t address, H5I_type_t kind);

/// The names of a group's links, in creation order where the file records that, else sorted.
std::vector<std::string> ListLinks(hid_t group);

/// The names of a group's attributes, in creation order where the file records that, else sorted.
std::vector<std::string> ListAttributes(hid_t group);

}  // namespace Quorvel::Alembic::Hdf5
