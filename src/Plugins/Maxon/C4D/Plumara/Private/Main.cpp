#include "Plugins/Maxon/C4D/Plumara/Private/Main.h"

#include <cstdio>

#include "NativeTools/Format.h"
#include "NativeTools/Log/Logger.h"
#include "NativeTools/Log/LoggerAggregator.h"
#include "NativeTools/Log/RepeatFolder.h"
#include "NativeTools/Log/TemplateFormatter.h"
#include "NativeTools/Log/Writers.h"
#include "NativeTools/Process/IsolatedReading.h"
#include "NativeTools/Profile/Profiler.h"
#include "NativeTools/SystemTools.h"
#include "NativeTools/Version.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/HostServices.h"
#include "Plugins/Maxon/C4D/Diagnostics/ScriptPrefixFormatter.h"
#include "Plugins/Maxon/C4D/Diagnostics/ScriptWriter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/CommandLine.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Registration.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

constexpr int LoadPriority = 20001;
/// The program that reads HDF5 files from outside before libhdf5 reads them here; it lives in the plug-in's folder.
constexpr char Hdf5ReaderName[] = "plumara-read-hdf5";
constexpr wchar_t LogFileName[] = L"PlumaraC4D.log";

/// A log of this many bytes is started afresh.
constexpr std::int64_t LogSizeLimit = 1'000'000;

#ifdef __clang__
constexpr char Compiler[] = "Clang " __clang_version__;
#else
constexpr char Compiler[] = "GCC " __VERSION__;
#endif

Log::Logger MakeConsoleLogger() {
    Log::Logger logger(Log::Level::Info);
    logger.AddModifier<ScriptPrefixFormatter>("Plumara").AddWriter<ScriptWriter>();
    return logger;
}

Log::Logger MakeFileLogger(const Filename& pluginFolder) {
    const std::wstring path = PathCombine(GetTempPath(), LogFileName);
    const bool append = FileSize(path) < LogSizeLimit;
    const std::string firstLine = Format("\nLog starts on {}, Plumara {} Release, built with {}, loaded from {}",
                                         DateTime::LocalNow().Print(), ProductVersion, Compiler, pluginFolder.Utf8());
    Log::Logger logger(Log::Level::Info);
    logger.AddModifier<Log::TemplateFormatter>().AddWriter<Log::FileWriter>(path, append, firstLine);
    return logger;
}

/// Every entry reaches this logger once, repeats too, so scripts can ask here how many errors and warnings there were.
Log::Logger MakeCountingLogger() {
    Log::Logger logger(Log::Level::Info);
    logger.AddWriter(Log::ErrorCounter::GetInstance());
    return logger;
}

void InitializeLogging(const Filename& pluginFolder) {
    // The console says a repeated line once with a count, and so does the file.
    static Log::Logger scriptLogger, fileLogger, countingLogger;
    static Log::RepeatFolder foldedFileLogger(fileLogger);
    static Log::LoggerAggregator aggregateLogger(&foldedFileLogger, &scriptLogger, &countingLogger);
    foldedFileLogger.Flush();
    scriptLogger = MakeConsoleLogger();
    fileLogger = MakeFileLogger(pluginFolder);
    countingLogger = MakeCountingLogger();
    Log::SetCurrentLogger(&aggregateLogger);
    AssertManager::Instance()->callback = DisplayAssert;
}

void InitializeProfiler() {
    Profile::Profiler& profiler = Profile::GetProfilerInstance();
    profiler.SetLogCallback([](const char* text) { std::printf("%s", text); });
    profiler.AddNamespacePrefixToRemove("Quorvel::Plugins::Maxon::C4D::Plumara");
    profiler.AddNamespacePrefixToRemove("Quorvel::Plugins::Plumara");
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara

using namespace Quorvel::Plugins::Maxon::C4D::Plumara;

bool PluginStart() {
    // A log that cannot be set up leaves the default one, and the plug-in still loads.
    GuardCallback(nullptr, "InitializeLogging", [] { InitializeLogging(GeGetPluginPath()); });
    return GuardCallback(nullptr, __func__, false, [] {
        // libhdf5 trusts what it reads, so an HDF5 file from outside is read first by our program beside the plug-in.
        Quorvel::IsolatedReading::SetReader((GeGetPluginPath() + Hdf5ReaderName).Utf8());
        if (!RegisterClasses()) return false;
        InitializeProfiler();
        return true;
    });
}

bool PluginMessage(int id, void* data) {
    return GuardCallback(nullptr, __func__, false, [&] {
        switch (id) {
            case C4DMSG_PRIORITY: *static_cast<int*>(data) = LoadPriority; return true;
            case C4DPL_INIT_SYS: return GeResource::Init();
            case C4DPL_BUILDMENU: CreatePlumaraMenu(); return false;
            case C4DPL_COMMANDLINEARGS: CommandLineRendering(static_cast<C4DPL_CommandLineArgs*>(data)); return false;
            default: return false;
        }
    });
}
