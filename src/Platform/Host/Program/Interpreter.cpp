/*
 * Embeds Python in the host: registers the module `host`, starts the interpreter and runs user
 * scripts through a Python helper held as text in `Runner`. StartPython has to come first; it
 * leaves the interpreter lock free, and RunPythonScript takes it again for the length of a run.
 * Each run executes the helper in a new dictionary and calls its `run`, which hands back an exit
 * code and a one-line error for the ScriptResult. The traceback setting is one flag for the whole
 * process, read at each run.
 */
#include "Platform/Host/Program/Interpreter.h"

#include <pybind11/embed.h>

#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Program/Binding.h"

// The macro enters the module in Python's table of built-in modules during static initialization,
// because that table must be filled before the interpreter starts. The body runs later, at the
// first import.
PYBIND11_EMBEDDED_MODULE(host, module) {
    module.doc() = "What an artist does by hand, to the active document. What cannot be done raises host.Error.";
    // A ScriptError thrown in any binding reaches Python as host.Error, which `describe` below
    // prints without a type name.
    py::register_exception<Host::ScriptError>(module, "Error");
    Host::BindNodes(module);
    Host::BindDocuments(module);
    Host::BindViewport(module);
    Host::BindDialogs(module);
}

namespace Host {
namespace {

bool& FullTracebacks() {
    static bool full = false;
    return full;
}

constexpr const char* Runner = R"(
import os, runpy, sys, sysconfig, traceback
import host

def foreign_folders(resource_folders):
    """Where Python's own modules and those of the plug-ins lie: the user's files are everything else."""
    paths = sysconfig.get_paths()
    folders = {paths[key] for key in ("stdlib", "platstdlib", "purelib", "platlib") if key in paths}
    folders.update(folder for folder in sys.path if "-packages" in folder)
    folders.update(os.path.join(folder, "python") for folder in resource_folders)
    return tuple(os.path.join(os.path.abspath(folder), "") for folder in folders)

def shown(filename, path):
    if filename == path or os.path.abspath(filename) == os.path.abspath(path):
        return path
    relative = os.path.relpath(filename)
    return filename if relative.startswith("..") else relative

def innermost_user_frame(error, path, foreign):
    """The file and line of the innermost frame in the user's own files."""
    if isinstance(error, SyntaxError) and error.filename and not error.filename.startswith("<"):
        return error.filename, error.lineno
    frames = [frame for frame in traceback.extract_tb(error.__traceback__)
              if not frame.filename.startswith("<") and os.path.isfile(frame.filename)
              and not os.path.abspath(frame.filename).startswith(foreign)]
    if not frames:
        return None, None
    return frames[-1].filename, frames[-1].lineno

def describe(error, path, foreign):
    if isinstance(error, host.Error):
        text = str(error)
    elif isinstance(error, SyntaxError):
        text = f"{type(error).__name__}: {error.msg}"
    else:
        text = f"{type(error).__name__}: {error}"
    filename, line = innermost_user_frame(error, path, foreign)
    where = f"{shown(filename, path)}:{line}: " if filename else ""
    return " ".join((where + text).splitlines())

def print_from_script(error, path):
    """The whole traceback, less the frames that run the script: none at all where the script did not start, as when
    it does not compile."""
    frames = error.__traceback__
    while frames is not None and frames.tb_frame.f_code.co_filename != path:
        frames = frames.tb_next
    traceback.print_exception(type(error), error, frames, file=sys.stderr)

def run(path, arguments, resource_folders, full_traceback):
    path = os.fsdecode(path)
    if os.path.isdir(path):
        return 1, f"Cannot run {path}: it is a folder, not a script"
    if not os.path.isfile(path):
        return 1, f"Cannot run {path}: there is no such file"
    resource_folders = [os.fsdecode(folder) for folder in resource_folders]
    foreign = foreign_folders(resource_folders)
    former = sys.argv, sys.path[:]
    sys.argv = [path, *map(os.fsdecode, arguments)]
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    sys.path.extend(os.path.join(folder, "python") for folder in resource_folders)
    try:
        runpy.run_path(path, run_name="__main__")
        return 0, ""
    except SystemExit as end:
        return (end.code or 0, "") if isinstance(end.code, (int, type(None))) else (1, str(end.code))
    except BaseException as error:
        if full_traceback:
            print_from_script(error, path)
        return 1, describe(error, path, foreign)
    finally:
        sys.argv, sys.path[:] = former
)";

}  // namespace

void SetFullTracebacks(bool full) {
    FullTracebacks() = full;
}

bool GetFullTracebacks() {
    return FullTracebacks();
}

void StartPython() {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // Python must not read the host's own command line, must leave signal handling as it is, and
    // writes no compiled files beside the scripts.
    config.parse_argv = config.install_signal_handlers = config.write_bytecode = 0;
    // So that what scripts print and what the console prints stay in order.
    config.buffered_stdio = 0;
    // The library is found from here, not from whichever Python comes first on the path.
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, PYTHON_EXECUTABLE);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    // Cleared before the throw, so that the configuration is freed on failure too.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) throw ScriptError(std::string("Python cannot start: ") + status.err_msg);
    py::module_::import("host");
    // Initialization leaves this thread holding the lock. Without this release, another thread
    // that wants to run Python would wait forever.
    PyEval_SaveThread();
}

ScriptResult RunPythonScript(const Filename& file, const std::vector<std::string>& arguments) {
    // Declared first and so destroyed last: the Python objects below must be released while the
    // lock is still held.
    const py::gil_scoped_acquire lock;
    py::dict scope;
    py::exec(Runner, scope);
    py::list encoded;
    // Passed as bytes because an argument need not be valid UTF-8, which a Python string would
    // demand. `os.fsdecode` in the helper keeps odd bytes as surrogates.
    for (const std::string& argument : arguments) encoded.append(py::bytes(argument));
    py::list resourceFolders;
    for (const Filename& folder : GetResourceFolders()) resourceFolders.append(py::bytes(folder.Utf8()));
    const py::tuple result = scope["run"](py::bytes(file.Utf8()), encoded, resourceFolders, GetFullTracebacks());
    // Closes the files that the script left open.
    PyGC_Collect();
    // Such surrogates may turn up in the error text, and a strict encoding would raise on them;
    // "replace" turns each into a question mark.
    return {result[0].cast<int>(), result[1].attr("encode")("utf-8", "replace").cast<std::string>()};
}

}  // namespace Host
