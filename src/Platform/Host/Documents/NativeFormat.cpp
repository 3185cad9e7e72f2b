/*
 * Stores a document as a fixed header followed by its serialized contents. Saving builds the
 * contents whole in memory first, since the header needs their length and checksum. Loading checks
 * the header and cuts it off before anything is parsed, then passes its version on to the reader.
 * A refusal gives null and leaves its reason in the caller's string.
 */
#include "Platform/Host/Documents/NativeFormat.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/NodeStorage.h"
#include "Platform/Host/Values/HyperFile.h"

namespace Host::NativeFormat {

namespace {

constexpr std::array<unsigned char, 8> Signature = {'H', 'O', 'S', 'T', 'S', 'C', 'N', '\n'};
constexpr std::uint32_t Version = HyperFile::CurrentVersion;
/// Files of older versions are still read.
constexpr std::uint32_t FirstVersion = 1;

struct Header {
    std::array<unsigned char, 8> signature = Signature;
    std::uint32_t version = Version;
    std::uint32_t checksum = 0;
    std::uint64_t length = 0;
};
// The struct is copied to and from files byte by byte, so it must have no padding: 8 + 4 + 4 + 8 =
// 24. Reordering or resizing fields changes the format.
static_assert(sizeof(Header) == 24);

std::uint32_t ComputeChecksum(std::string_view bytes) {
    // `crc32_z` takes a `size_t` length, where `crc32` would cut off the size of contents of 4 GiB
    // or more.
    return std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

/// The header that seals these contents.
Header MakeHeader(std::string_view contents) {
    return {.checksum = ComputeChecksum(contents), .length = contents.size()};
}

/// Checks a file's bytes against their header, and cuts that off. Gives the version of the format.
std::optional<std::uint32_t> RemoveHeader(std::string& bytes, String& reason) {
    Header header;
    const auto refuse = [&](const String& why) {
        reason = why;
        return std::nullopt;
    };
    if (bytes.size() < sizeof header) return refuse("it is cut short");
    std::memcpy(static_cast<void*>(&header), bytes.data(), sizeof header);
    bytes.erase(0, sizeof header);
    if (header.version < FirstVersion || header.version > Version)
        return refuse("it has the unknown version " + std::to_string(header.version));
    // The header is already gone, so the sizes compare contents only. With a stated length of 100,
    // 90 remaining bytes are cut short and 110 are damaged.
    if (header.length > bytes.size()) return refuse("it is cut short");
    if (header.length < bytes.size() || header.checksum != ComputeChecksum(bytes)) return refuse("it is damaged");
    return header.version;
}

}  // namespace

bool Identify(std::span<const unsigned char> probe) {
    return probe.size() >= Signature.size() && std::ranges::equal(probe.first(Signature.size()), Signature);
}

bool Save(const BaseDocument& doc, const Filename& file, String& reason) {
    HyperFile contents;
    NodeStorage storage(contents);
    if (!storage.Write(doc)) return Fail(&reason, storage.GetError());
    const std::string& bytes = contents.GetBytes();
    const Header header = MakeHeader(bytes);
    return ReplaceFile(file, {{reinterpret_cast<const char*>(&header), sizeof header}, bytes}, &reason);
}

std::unique_ptr<BaseDocument> Load(const Filename& file, String& reason) {
    // A file that cannot be read counts as empty, which is shorter than a header and so is
    // refused.
    std::string bytes = ReadWholeFile(file).value_or("");
    const std::optional<std::uint32_t> version = RemoveHeader(bytes, reason);
    if (!version) return nullptr;
    HyperFile contents(std::move(bytes));
    // The version has to be set before `Read`, which parses the contents.
    contents.SetVersion(int(*version));
    NodeStorage storage(contents, file.GetString());
    std::unique_ptr<BaseDocument> doc = NodeCast<BaseDocument>(storage.Read());
    // A document without render settings is refused too, as `RenderDocument` uses them without a
    // test.
    if (doc && doc->GetActiveRenderData()) return doc;
    reason = storage.GetError().IsEmpty() ? "it is damaged" : storage.GetError();
    return nullptr;
}

void Seal(std::span<unsigned char> file) {
    if (file.size() < sizeof(Header)) return;
    Header header;
    std::memcpy(static_cast<void*>(&header), file.data(), sizeof header);
    // Signature and version stay as the file has them. For a file of 100 bytes the length becomes
    // 76.
    const Header sealed =
        MakeHeader({reinterpret_cast<const char*>(file.data()) + sizeof header, file.size() - sizeof header});
    header.checksum = sealed.checksum;
    header.length = sealed.length;
    std::memcpy(file.data(), static_cast<const void*>(&header), sizeof header);
}

}  // namespace Host::NativeFormat
