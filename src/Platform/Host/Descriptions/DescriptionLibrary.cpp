#include "Platform/Host/Descriptions/DescriptionLibrary.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Descriptions/DescriptionParser.h"
#include "Platform/Host/Descriptions/ResourceText.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {

namespace {

struct Library {
    std::map<int, String> names;
    std::map<String, String> texts;
    std::map<String, std::shared_ptr<const Description>> parsed;
};

std::mutex libraryMutex;
Library library;

std::string FindText(const String& name) {
    if (const auto text = library.texts.find(name); text != library.texts.end()) return text->second.Utf8();
    for (const Filename& folder : GetResourceFolders())
        if (auto text = ReadWholeFile(folder + "description" + Filename(name + ".desc"))) return std::move(*text);
    throw ResourceError("The description " + name.Utf8() + " was not found");
}

/// `includers` are the descriptions that are waiting for this one.
std::shared_ptr<const Description> Load(const String& name, std::vector<String> includers) {
    if (const auto known = library.parsed.find(name); known != library.parsed.end()) return known->second;
    if (std::ranges::count(includers, name) != 0) throw ResourceError(name.Utf8() + " includes itself");
    includers.push_back(name);
    const auto include = [&](const String& included) { return Load(included, includers); };
    Description description = ParseDescription(FindText(name), name.Utf8() + ".desc", include);
    return library.parsed[name] = std::make_shared<const Description>(std::move(description));
}

}  // namespace

void AddDescriptionText(const String& name, String text) {
    const std::lock_guard lock(libraryMutex);
    library.texts[name] = std::move(text);
    library.parsed.erase(name);
}

std::shared_ptr<const Description> FindDescription(const String& name, String& error) {
    const std::lock_guard lock(libraryMutex);
    try {
        return Load(name, {});
    } catch (const ResourceError& failure) {
        error = failure.what();
        return nullptr;
    }
}

String GetDescriptionName(int id) {
    const std::lock_guard lock(libraryMutex);
    const auto found = library.names.find(id);
    return found == library.names.end() ? String() : found->second;
}

void UnregisterDescription(int id) {
    const std::lock_guard lock(libraryMutex);
    library.names.erase(id);
}

void ResetDescriptions() {
    const std::lock_guard lock(libraryMutex);
    library = {};
}

}  // namespace Host

bool RegisterDescription(int id, const String& name) {
    if (Host::IsRegistrationRefused(id)) return false;
    const std::lock_guard lock(Host::libraryMutex);
    return Host::library.names.emplace(id, name).second;
}
