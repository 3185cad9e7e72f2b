/*
 * Keeps one record for each plug-in library, starts the plug-ins and passes messages to them.
 * `LoadModule` ends in `AddModule`, which appends a record to the shared `modules` list;
 * `StartModules` then takes each new record from `Loaded` to `Started` or `Refused`.
 * `GePluginMessage` reaches started modules only, so `SendCommandLine` has to follow
 * `StartModules`. The folder and string functions work the other way round, from an address inside
 * a library back to its record.
 */
#include "Platform/Host/Plugins/Module.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>

#include "NativeTools/System/SharedLibraryFile.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Descriptions/ResourceText.h"

namespace Host {

namespace {

struct Module {
    enum class State { Loaded, Started, Refused };

    Filename folder;
    PluginStartFunction start;
    PluginMessageFunction message;
    // `StartModules` picks up only `Loaded` records, so a module that has started or refused is
    // not started again.
    State state = State::Loaded;
    int priority = 0;
    std::map<int, String> strings = {};
};

/// Changed only while plug-ins are loaded and started.
std::list<Module> modules;

// Two addresses in the same library give the same base, which makes the base usable as the
// library's identity. Null when the address lies in no loaded image.
const void* GetImageBase(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

/// Code outside all modules, such as a test's, is taken to belong to the first.
Module* FindModule(const void* address) {
    const void* base = GetImageBase(address);
    // Plug-ins linked into the program share its base, so the first of them in the list answers
    // for all of them.
    for (Module& module : modules)
        if (GetImageBase(reinterpret_cast<const void*>(module.start)) == base) return &module;
    return modules.empty() ? nullptr : &modules.front();
}

std::map<int, String> ReadStringTable(const Filename& file) {
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) throw ResourceError("The string table " + file.Utf8() + " was not found");
    std::map<int, String> strings;
    ReadResourceLines(*text, file.Utf8(), [&](const ResourceLine& line) {
        if (line.tokens.size() != 2 || !line.tokens[1].isQuoted) throw ResourceError("an id and a text are expected");
        // `emplace` keeps the first entry and reports false for a repeated id, so a table with two
        // lines for id 7 is rejected as a whole.
        if (!strings.emplace(ParseResourceInteger(line.tokens[0].text), line.tokens[1].text).second)
            throw ResourceError("the id " + line.tokens[0].text + " is used twice");
    });
    return strings;
}

}  // namespace

bool LoadModule(const Filename& file, String* error) {
    std::error_code ignored;
    // With an absolute path `dlopen` opens exactly this file instead of searching the library
    // path, and the folder taken from it below outlives a change of the working directory.
    const Filename path = std::filesystem::absolute(file.Utf8(), ignored).lexically_normal().string();
    // Modules define the same names, so none may see another's. They are never unloaded: values and threads that run
    // their code can outlive the application.
    if (const std::string damage = Quorvel::FindSharedLibraryDamage(path.Utf8()); !damage.empty())
        return Fail(error, "Cannot load a plug-in: " + damage);
    // `RTLD_NOW` resolves every symbol here, so a missing one fails the load with a message rather
    // than a later call.
    void* handle = dlopen(path.GetString().CStr(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) return Fail(error, String("Cannot load a plug-in: ") + dlerror());
    const auto start = reinterpret_cast<PluginStartFunction>(dlsym(handle, "PluginStart"));
    const auto message = reinterpret_cast<PluginMessageFunction>(dlsym(handle, "PluginMessage"));
    if (!start || !message) return Fail(error, file.GetString() + " is not a plug-in");
    // Opening the same file again yields the same `start`, so a repeated load adds no second
    // record and still succeeds.
    AddModule(path.GetDirectory(), start, message);
    return true;
}

// Stops at the first module that fails; those loaded before it stay in the list.
bool LoadModules(const Filename& folder, String* error) {
    for (const BrowsedFile& entry : BrowseFiles(folder)) {
        // An entry `Hair` leads to `<folder>/Hair/Hair.so`; entries without such a file are passed
        // over.
        const Filename file = folder + entry.name + Filename(entry.name.GetString() + ".so");
        if (GeFExist(file) && !LoadModule(file, error)) return false;
    }
    return true;
}

void AddModule(const Filename& folder, PluginStartFunction start, PluginMessageFunction message) {
    if (std::ranges::count(modules, start, &Module::start) == 0) modules.push_back({folder, start, message});
}

bool StartModules(String* error) {
    std::vector<Module*> waiting;
    for (Module& module : modules)
        if (module.state == Module::State::Loaded) waiting.push_back(&module);
    // A module that does not answer keeps priority 0.
    for (Module* module : waiting) module->message(C4DMSG_PRIORITY, &module->priority);
    // Stable, so equal priorities keep their loading order: 0, 10, 0 becomes 10, first 0, second
    // 0.
    std::ranges::stable_sort(waiting, std::greater(), &Module::priority);

    bool haveAllStarted = true;
    for (Module* module : waiting) {
        // A module without resources answers this as it answers any message that it has no use for.
        module->message(C4DPL_INIT_SYS, nullptr);
        // The state is still `Loaded` while `start` runs, so a message sent from inside it does
        // not reach this module.
        module->state = module->start() ? Module::State::Started : Module::State::Refused;
        if (module->state == Module::State::Refused)
            haveAllStarted = Fail(error, "The plug-in in " + module->folder.GetString() + " did not start");
    }
    // A second pass, so that menus are built only once every waiting module has had its start.
    for (Module* module : waiting)
        if (module->state == Module::State::Started) module->message(C4DPL_BUILDMENU, nullptr);
    return haveAllStarted;
}

std::vector<std::string> SendCommandLine(std::vector<std::string> arguments) {
    std::vector<char*> pointers;
    // The pointers lead into this function's own copy of the arguments, which has to live until
    // the result is built.
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    C4DPL_CommandLineArgs commandLine{int(pointers.size()), pointers.data()};
    GePluginMessage(C4DPL_COMMANDLINEARGS, &commandLine);
    // Nulls have to go before strings are made from the pointers: `a`, null, `b` returns `a`, `b`.
    // A changed `argc` is not read back.
    std::erase(pointers, nullptr);
    return {pointers.begin(), pointers.end()};
}

std::vector<Filename> GetResourceFolders() {
    std::vector<Filename> folders;
    for (const Module& module : modules) folders.push_back(module.folder + "res");
    return folders;
}

void ResetModules() {
    // The libraries stay in memory, but with the records gone a module can be loaded and started
    // afresh.
    modules.clear();
}

Filename GetModuleFolder(const void* address) {
    const Module* module = FindModule(address);
    return module ? module->folder : Filename();
}

bool LoadModuleStrings(const void* address) {
    Module* module = FindModule(address);
    if (!module) return false;
    try {
        // Assigned only after the whole file has been read, so a failure leaves the earlier
        // strings in place.
        module->strings = ReadStringTable(module->folder + "res" + "strings.txt");
        return true;
    } catch (const ResourceError& error) {
        GePrint(error.what());
        return false;
    }
}

String GetModuleString(const void* address, int id) {
    const Module* module = FindModule(address);
    return module && module->strings.contains(id) ? module->strings.at(id) : "StrNotFound";
}

}  // namespace Host

void GePluginMessage(int id, void* data) {
    for (const Host::Module& module : Host::modules)
        if (module.state == Host::Module::State::Started) module.message(id, data);
}
