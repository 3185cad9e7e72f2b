#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Application/User.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/OtherRenderers.h"
#include "Platform/Host/Program/Interpreter.h"
#include "Platform/Host/Scripts/ScriptList.h"

namespace {

constexpr const char* Help = R"(Usage: plumara-host [--traceback] SCRIPT.py [ARGS]
       plumara-host SCENE

A host application without a window. It starts the plug-ins of the folder "plugins" beside its own, offers them the
command line, and then runs a Python script or opens a scene. It ends with the exit code that either of them has set.

A script does what an artist does by hand through the module "host"; help(host) lists it. The script list holds the
folder "scripts" beside the script or scene. An error that a script does not catch is one line, at the innermost line
of the user's own files that it passed; --traceback prints the whole traceback before it. That is all of the
interface: there is no window and no other option.
)";

constexpr const char* TracebackOption = "--traceback";

constexpr int FailureCode = 1;
constexpr int UsageCode = 2;

int Complain(const String& problem, int code = FailureCode) {
    std::fprintf(stderr, "plumara-host: %s\n", problem.CStr());
    return code;
}

/// The progress line on the terminal, which other lines go above; empty when none is shown.
std::string progressLine;

void PrintLine(const std::string& line) {
    // Clears the progress line, prints above it, and shows it again.
    if (!progressLine.empty()) std::fputs("\r\033[K", stdout);
    std::puts(line.c_str());
    if (!progressLine.empty()) std::fputs(progressLine.c_str(), stdout);
    std::fflush(stdout);
}

void PrintPrompt(const Host::Prompt& prompt) {
    if (prompt.kind == Host::Prompt::Kind::File) return;
    const std::string line = (prompt.title.IsEmpty() ? prompt.text : prompt.title + ": " + prompt.text).Utf8();
    // A message box goes to the same console as the log: one that says what the log has just said adds nothing.
    if (prompt.kind == Host::Prompt::Kind::Message && Host::HasJustSaid(line)) return;
    PrintLine(line);
}

/// A progress dialog's bar, on a terminal only: one line that is written over at each whole percent.
void PrintProgress(const String& title, double progress, bool done) {
    if (!isatty(STDOUT_FILENO)) return;
    const int percent = static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100);
    const std::string line = title.Utf8() + ": " + std::to_string(percent) + " %";
    if (line != progressLine || done) std::printf("\r\033[K%s", line.c_str());
    progressLine = done ? std::string() : line;
    if (done) std::putchar('\n');
    std::fflush(stdout);
}

Filename GetPluginsFolder() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "plugins").string();
}

int RunScript(const Filename& file, const std::vector<std::string>& arguments) {
    const Host::ScriptResult result = Host::RunPythonScript(file, arguments);
    if (!result.error.IsEmpty()) Complain(result.error);
    return result.exitCode;
}

int Run(const std::vector<std::string>& commandLine) {
    Host::StartPython();
    const Host::Application application;
    Host::SetConsoleSink(PrintLine);
    Host::SetPromptObserver(PrintPrompt);
    Host::SetProgressObserver(PrintProgress);
    Host::SetScriptRunner([](const Filename& file) { return RunScript(file, {}) == 0; });

    // Installed as an artist would have them, so that scripts can render with them as with the plug-ins' renderers.
    Host::InstallRedshift();
    Host::InstallOctane();

    String error;
    const Filename plugins = GetPluginsFolder();
    if ((GeFExist(plugins, true) && !Host::LoadModules(plugins, &error)) || !Host::StartModules(&error))
        return Complain(error);

    // The program's own name goes first, as plug-ins expect.
    const std::vector<std::string> rest = Host::SendCommandLine(commandLine);
    if (rest.size() < 2) return Complain("a script or a scene is needed; see --help", UsageCode);
    const Filename file = rest[1];
    if (rest[1].starts_with('-')) return Complain("there is no option " + file.GetString() + "; see --help", UsageCode);
    Host::AddScriptFolder((std::filesystem::absolute(rest[1]).parent_path() / "scripts").string());

    if (file.CheckSuffix("py")) {
        if (const int code = RunScript(file, {rest.begin() + 2, rest.end()}); code != 0) return code;
    } else {
        if (rest.size() > 2) return Complain("a scene takes no argument such as " + rest[2], UsageCode);
        if (!Host::OpenDocument(file, &error)) return Complain(error);
        if (String why; !Host::PumpEvents(Host::MaximumRounds, &why)) return Complain(why);
    }
    Host::FlushConsole();
    return Host::GetExitCode();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> commandLine(argv, argv + argc);
    // The host's own option goes before the script, so that the script's arguments stay its own.
    if (commandLine.size() > 1 && commandLine[1] == TracebackOption) {
        Host::SetFullTracebacks(true);
        commandLine.erase(commandLine.begin() + 1);
    }
    if (argc > 1 && (commandLine[1] == "--help" || commandLine[1] == "-h")) {
        std::fputs(Help, stdout);
        return 0;
    }
    try {
        return Run(commandLine);
    } catch (const std::exception& error) {
        return Complain(error.what());
    }
}
