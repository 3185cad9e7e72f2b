#pragma once

#include <string>

#include "Alembic/InputArchive.h"

namespace Quorvel::Testing {

/// The path of the archive of that name, without extension, among those that the Alembic library wrote.
std::string AlembicFixture(const std::string& name);

/// What that library reads from the archive, in the form of `ListArchive`.
std::string AlembicFixtureListing(const std::string& name);

/// Every object, property and stored sample of an archive as text, one a line.
std::string ListArchive(const std::string& path, bool sortProperties = false);

/// Writes the content of one archive to another, sample by sample.
void CopyArchive(const std::string& from, const std::string& to, Alembic::Backend backend);

}  // namespace Quorvel::Testing
