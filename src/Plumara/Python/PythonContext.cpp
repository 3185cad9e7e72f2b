/*
 * Runs a script's text in a fresh globals dictionary and turns an exception on the way into one
 * line of text. `InitFromPythonScript` enters the script, lets `RunScript` fill the
 * `ScriptObjects`, then leaves the verdict to the derived `InitializePythonObjects`. Those objects
 * refer into the interpreter, so while it runs they are replaced or destroyed only under its lock.
 * Globals belong to one context, but `sys.path` is shared by all of them, so a folder added for
 * one script is seen by the others.
 */
#include "Plumara/Python/PythonContext.h"

#include <pybind11/pybind11.h>

#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"
#include "Plumara/Python/PythonError.h"
#include "Plumara/Python/PythonRuntime.h"
#include "Plumara/Python/ScriptEntry.h"
#include "Plumara/Python/ScriptObjects.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

constexpr wchar_t MakerFolder[] = L"Quorvel";
constexpr wchar_t ScriptsFolder[] = L"scripts";

/// Appends a folder to `sys.path` as a string object, so that no character of it can change what runs.
void AppendToPath(const py::str& folder) {
    py::list path = py::module_::import("sys").attr("path");
    // Looking first keeps the list from growing when scripts of one folder are run again. Going to
    // the end, a new folder cannot hide modules that earlier entries already provide.
    if (!path.contains(folder)) path.append(folder);
}

py::object RunStatements(const char* script, const char* fileName, const py::dict& globals) {
    // Compiled under its file name, so that tracebacks and errors point into the script.
    const py::object code =
        py::reinterpret_steal<py::object>(Py_CompileString(script, fileName ? fileName : "<script>", Py_file_input));
    // A null result means that Python has an error pending; the exception takes it over, so the
    // interpreter is left without one.
    if (!code) throw py::error_already_set();
    // The same dictionary serves as globals and locals, so what the script defines at its top
    // level lands where its own functions, and later the derived context, look it up.
    const py::object result =
        py::reinterpret_steal<py::object>(PyEval_EvalCode(code.ptr(), globals.ptr(), globals.ptr()));
    if (!result) throw py::error_already_set();
    return result;
}

}  // namespace

PythonContext::PythonContext() : objects_(std::make_unique<ScriptObjects>()) {
    InitializePython();
}

PythonContext::~PythonContext() {
    // The objects of an interpreter that is gone went with it.
    if (!Py_IsInitialized()) {
        // Destroying the holder would drop references in an interpreter that no longer exists, so
        // a filled one is given up undeleted.
        if (!objects_->IsEmpty()) static_cast<void>(objects_.release());
        return;
    }
    const PythonLock lock;
    // Done here rather than left to the member's own destruction, which comes after the lock has
    // been let go.
    objects_.reset();
}

void PythonContext::Invalidate() {
    if (Py_IsInitialized()) {
        const PythonLock lock;
        // A new, empty holder rather than null, because `GetScriptObjects` and `RunScript`
        // dereference the pointer without a test.
        objects_ = std::make_unique<ScriptObjects>();
    }
    output_.reset();
    error_.reset();
}

bool PythonContext::IsValid() const {
    return objects_ != nullptr;
}

ScriptEntry PythonContext::Enter() const {
    // The entry gets its own shares of the redirectors, so replacing them while a script runs does
    // not destroy the ones in use.
    return {output_, error_};
}

bool PythonContext::InitFromPythonScript(const char* script, const char* fileName,
                                         std::initializer_list<std::string_view> additionalPaths,
                                         std::string* failure) {
    if (!script || !*script) return false;
    const std::string file = fileName ? fileName : "<script>";
    // Must come before `Enter`, since the interpreter lock can only be taken from a running
    // interpreter.
    if (!Py_IsInitialized()) {
        if (failure) {
            *failure = file + ": Python is not running";
        } else {
            QV_LOG_ERROR("Python script evaluation failed: Python is not running");
        }
        return false;
    }
    // Declared outside the `try`, so that the handlers still hold the lock while they read the
    // Python error and let it go.
    const ScriptEntry entry = Enter();
    // A caller that asks why reports it; else the log says it.
    std::string reason;
    try {
        RunScript(script, fileName, additionalPaths);
        return InitializePythonObjects();
    } catch (const py::error_already_set& error) {
        reason = DescribeScriptError(error, file);
    } catch (const std::exception& error) {
        reason = file + ": " + error.what();
    } catch (...) {
        reason = file + ": an unknown error";
    }
    if (failure) {
        *failure = reason;
    } else {
        QV_LOG_ERROR("Python script evaluation failed: {}", reason);
    }
    return false;
}

void PythonContext::RunScript(const char* script, const char* fileName,
                              std::initializer_list<std::string_view> additionalPaths) {
    ScriptObjects& objects = *objects_;
    objects.main = py::module_::import("__main__");
    py::dict globals;
    // Scripts share the builtins of `__main__` but not its variables, so names left by one script
    // do not show up in the next.
    globals["__builtins__"] = objects.main.attr("__dict__")["__builtins__"];
    if (fileName) globals["__file__"] = py::str(fileName);
    objects.globals = globals;

    if (fileName) {
        const py::module_ path = py::module_::import("os").attr("path");
        // `abspath` comes first because `dirname` of a bare "tool.py" is empty; from the working
        // directory "/work" it gives "/work".
        AppendToPath(path.attr("dirname")(path.attr("abspath")(py::str(fileName))));
    }
    // A view need not end in a null character, so its length is passed along.
    for (const std::string_view folder : additionalPaths) AppendToPath(py::str(folder.data(), folder.size()));
    objects.result = RunStatements(script, fileName, globals);
}

void PythonContext::SetPythonOutputRedirectors(OutputFunction output, OutputFunction error) {
    // Both are cleared first, so a null argument removes an earlier redirector. The change counts
    // from the next `Enter`.
    output_.reset();
    error_.reset();
    if (output) output_ = std::make_shared<const OutputRedirector>(OutputRedirector{output});
    if (error) error_ = std::make_shared<const OutputRedirector>(OutputRedirector{error});
}

std::wstring PythonContext::GetDefaultScriptPath(std::wstring_view productFolder, std::wstring_view subFolder,
                                                 std::string_view environmentVariable) {
    const std::string folder = GetEnvironmentVariable(environmentVariable);
    // The variable's value replaces the whole path: neither `productFolder` nor `subFolder` is
    // added to it.
    if (!folder.empty()) return FromUtf8(folder);
    return PathCombine(GetCommonAppDataPath(MakerFolder, productFolder), ScriptsFolder, subFolder);
}

void PythonContext::ResetPythonPath(Span<const std::string> folders) {
    const PythonLock lock;
    py::list path;
    for (const std::string& folder : folders) path.append(py::str(folder));
    // Puts a new list in place of the old one, so code that kept a reference to the old list does
    // not see the change.
    py::module_::import("sys").attr("path") = path;
}

void PythonContext::ResetPythonPathForBundledPython() {
    const PythonLock lock;
    const std::wstring programFolder = GetDirectoryName(Py_GetProgramFullPath());
    const std::wstring pythonFolder = PathCombine(programFolder, L"python");
    // The numbers come from the headers of this build. With 3.11 the folder is
    // "python/lib/python3.11" and the archive "python311.zip".
    const std::wstring version = FromUtf8(Format("python{}.{}", PY_MAJOR_VERSION, PY_MINOR_VERSION));
    const std::wstring libraryFolder = PathCombine(pythonFolder, L"lib", version);
    const std::wstring zipName = FromUtf8(Format("python{}{}.zip", PY_MAJOR_VERSION, PY_MINOR_VERSION));
    // Python searches in this order, so the standard library comes before installed packages of
    // the same name.
    const std::wstring folders[] = {PathCombine(programFolder, zipName),
                                    libraryFolder,
                                    PathCombine(libraryFolder, L"lib-dynload"),
                                    programFolder,
                                    pythonFolder,
                                    PathCombine(libraryFolder, L"site-packages")};
    std::vector<std::string> narrow;
    for (const std::wstring& folder : folders) narrow.push_back(ToUtf8(folder));
    // Takes the lock a second time on this thread, which is allowed because takes nest.
    ResetPythonPath(narrow);
}

}  // namespace Quorvel::Plumara
