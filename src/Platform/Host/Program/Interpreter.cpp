#include "Platform/Host/Program/Interpreter.h"

#include <pybind11/embed.h>

#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Program/Binding.h"

PYBIND11_EMBEDDED_MODULE(host, module) {
    module.doc() = "What an artist does by hand, to the active document. What cannot be done raises host.Error.";
    py::register_exception<Host::ScriptError>(module, "Error");
    Host::BindNodes(module);
    Host::BindDocuments(module);
    Host::BindViewport(module);
    Host::BindDialogs(module);
}

namespace Host {
namespace {

constexpr const char* Runner = R"(
import os, runpy, sys, traceback
import host

def describe(error, path):
    text = str(error) if isinstance(error, host.Error) else f"{type(error).__name__}: {error}"
    lines = [frame.lineno for frame in traceback.extract_tb(error.__traceback__) if frame.filename == path]
    return " ".join((f"{path}:{lines[-1]}: {text}" if lines else text).splitlines())

def run(path, arguments, resource_folders):
    path = os.fsdecode(path)
    if not os.path.isfile(path):
        return 1, f"Cannot run {path}: there is no such file"
    former = sys.argv, sys.path[:]
    sys.argv = [path, *map(os.fsdecode, arguments)]
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    sys.path.extend(os.path.join(os.fsdecode(folder), "python") for folder in resource_folders)
    try:
        runpy.run_path(path, run_name="__main__")
        return 0, ""
    except SystemExit as end:
        return (end.code or 0, "") if isinstance(end.code, (int, type(None))) else (1, str(end.code))
    except BaseException as error:
        return 1, describe(error, path)
    finally:
        sys.argv, sys.path[:] = former
)";

}  // namespace

void StartPython() {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    config.parse_argv = config.install_signal_handlers = config.write_bytecode = 0;
    // So that what scripts print and what the console prints stay in order.
    config.buffered_stdio = 0;
    // The library is found from here, not from whichever Python comes first on the path.
    PyStatus status = PyConfig_SetBytesString(&config, &config.program_name, PYTHON_EXECUTABLE);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) throw ScriptError(std::string("Python cannot start: ") + status.err_msg);
    py::module_::import("host");
    PyEval_SaveThread();
}

ScriptResult RunPythonScript(const Filename& file, const std::vector<std::string>& arguments) {
    const py::gil_scoped_acquire lock;
    py::dict scope;
    py::exec(Runner, scope);
    py::list encoded;
    for (const std::string& argument : arguments) encoded.append(py::bytes(argument));
    py::list resourceFolders;
    for (const Filename& folder : GetResourceFolders()) resourceFolders.append(py::bytes(folder.Utf8()));
    const py::tuple result = scope["run"](py::bytes(file.Utf8()), encoded, resourceFolders);
    // Closes the files that the script left open.
    PyGC_Collect();
    return {result[0].cast<int>(), result[1].attr("encode")("utf-8", "replace").cast<std::string>()};
}

}  // namespace Host
