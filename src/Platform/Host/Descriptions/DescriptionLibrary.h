#pragma once

#include <memory>

#include "Platform/Host/Descriptions/Description.h"

/// Makes `Description::LoadDescription(id)` load the description of this name, which a plug-in keeps in
/// `res/description/<name>.desc`. The file is read when it is first needed. False when the id has one already.
bool RegisterDescription(int id, const String& name);

namespace Host {

/// Keeps a description in memory instead of a file, as the host's own classes do.
void AddDescriptionText(const String& name, String text);

/// The parsed description of a name; null, with the reason in `error`, when it is missing or malformed.
std::shared_ptr<const Description> FindDescription(const String& name, String& error);

/// The name that was registered under an id; empty when there is none.
String GetDescriptionName(int id);
void UnregisterDescription(int id);

/// Forgets all names, texts and parsed files.
void ResetDescriptions();

}  // namespace Host
