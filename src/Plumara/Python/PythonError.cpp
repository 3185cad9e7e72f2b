/*
 * Turns an exception into one line that points the script's writer to a place in their own code.
 * Syntax errors carry their place themselves; for other Python errors the traceback is walked and
 * each frame's file is compared with the library folders. It all works on Python objects, hence
 * the need for the interpreter lock.
 */
#include "Plumara/Python/PythonError.h"

#include <pybind11/pybind11.h>

#include <vector>

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

// Absence comes in two forms: a null handle, as for an error without a traceback, and Python's
// None, which ends the chain of `tb_next`.
bool IsSet(const py::handle& object) {
    return object && !object.is_none();
}

/// The folders of Python's own modules and of installed packages, each ending in a separator.
std::vector<std::string> LibraryFolders() {
    const py::module_ os = py::module_::import("os");
    const py::dict paths = py::module_::import("sysconfig").attr("get_paths")();
    std::vector<std::string> folders;
    // Joining with an empty name adds the separator, so that "/lib/python3" becomes
    // "/lib/python3/" and does not match "/lib/python3x/tool.py".
    for (const char* key : {"stdlib", "platstdlib", "purelib", "platlib"})
        if (paths.contains(key)) folders.push_back(py::str(os.attr("path").attr("join")(paths[key], "")));
    return folders;
}

bool IsWritersFile(const std::string& file, const std::vector<std::string>& libraries) {
    // Python's built-in import code has names such as "<frozen importlib._bootstrap>". The name
    // "<script>" passes and counts as the writer's.
    if (file.starts_with("<frozen")) return false;
    for (const std::string& folder : libraries)
        if (file.starts_with(folder)) return false;
    return true;
}

/// "file, line N" for a syntax error, which happens before any frame of the file runs.
std::string DescribeSyntaxError(const py::handle& value) {
    const std::string file = IsSet(value.attr("filename")) ? std::string(py::str(value.attr("filename"))) : "";
    const std::string line = IsSet(value.attr("lineno")) ? std::string(py::str(value.attr("lineno"))) : "";
    const std::string message = py::str(value.attr("msg"));
    const std::string type = py::str(py::type::handle_of(value).attr("__name__"));
    return (file.empty() ? "" : file + (line.empty() ? "" : ", line " + line) + ": ") + type + ": " + message;
}

}  // namespace

std::string DescribeScriptError(const std::exception& error, std::string_view fallbackPlace) {
    const auto* python = dynamic_cast<const py::error_already_set*>(&error);
    if (!python) return error.what();
    // Also matches subclasses such as IndentationError. The traceback would only show who compiled
    // or imported the faulty file.
    if (python->matches(PyExc_SyntaxError)) return DescribeSyntaxError(python->value());

    const std::vector<std::string> libraries = LibraryFolders();
    std::string place;
    bool isWriters = false;
    for (py::object frame = python->trace(); IsSet(frame); frame = frame.attr("tb_next")) {
        const py::object code = frame.attr("tb_frame").attr("f_code");
        const std::string file = py::str(code.attr("co_filename"));
        // The innermost frame of the writer's files wins; Python's own only where there is no other.
        const bool isFileWriters = IsWritersFile(file, libraries);
        // The walk goes from the outermost frame inwards. For frames library, tool.py, library,
        // the first is noted, tool.py replaces it, and the last is skipped.
        if (isWriters && !isFileWriters) continue;
        isWriters = isWriters || isFileWriters;
        place = file + ", line " + std::string(py::str(frame.attr("tb_lineno"))) + ", in " +
                std::string(py::str(code.attr("co_name")));
    }
    // A library frame gives way to the fallback, but stays when there is none.
    if (!isWriters && !fallbackPlace.empty()) place = fallbackPlace;
    const std::string type = py::str(python->type().attr("__name__"));
    const std::string value = py::str(python->value());
    // An exception without text ends after its type, with no colon.
    return (place.empty() ? "" : place + ": ") + type + (value.empty() ? "" : ": " + value);
}

}  // namespace Quorvel::Plumara
