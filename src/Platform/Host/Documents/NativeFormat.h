#pragma once

#include <memory>
#include <span>

#include "Platform/Host/Forward.h"

/// The host's own scene files: a header with a version, a length and a checksum, then the document as a `HyperFile`.
/// `reason` completes the sentence "Cannot save (or load) the file: ...".
namespace Host::NativeFormat {

/// Whether a file that starts with these bytes is meant to be a scene.
bool Identify(std::span<const unsigned char> probe);

bool Save(const BaseDocument& doc, const Filename& file, String& reason);
std::unique_ptr<BaseDocument> Load(const Filename& file, String& reason);

/// Gives a scene file's header the checksum and length of the contents that follow it, so that they load as sound
/// ones would, for tests that change them. A file shorter than its header is left as it is.
void Seal(std::span<unsigned char> file);

}  // namespace Host::NativeFormat
