// The parameter files of a dynamics context: the values of its parameters as the tuple of one assignment.

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <fstream>
#include <locale>
#include <sstream>

#include "NativeTools/Log.h"
#include "NativeTools/PendingFile.h"
#include "Plumara/Python/Dynamics/ParamsToString.h"
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"
#include "Plumara/Python/ScriptEntry.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

/// Reads the value of the file's assignment to a name as a literal, without running anything of the file. The words
/// inf and nan, which stand for those floats in a file, are read as them. Gives (True, value), or (False, the line and
/// cause of what is wrong), so that the reader's own frames never reach the user.
constexpr const char* LiteralReader = R"(
import ast

class _Numbers(ast.NodeTransformer):
    def visit_Name(self, node):
        if node.id in ('inf', 'nan'):
            return ast.copy_location(ast.Constant(float(node.id)), node)
        return node

_Literal = (ast.Constant, ast.Tuple, ast.List, ast.Set, ast.Dict, ast.UnaryOp, ast.UAdd, ast.USub, ast.BinOp, ast.Add,
            ast.Sub, ast.Load)

def _first_not_literal(value):
    return next((node for node in ast.walk(value) if not isinstance(node, _Literal)), None)

def _shown(text, node):
    piece = ' '.join((ast.get_source_segment(text, node) or type(node).__name__).split())
    return piece if len(piece) <= 60 else piece[:57] + '...'

def read_assignment(text, name):
    try:
        body = ast.parse(text).body
    except SyntaxError as error:
        return False, f'line {error.lineno}: SyntaxError: {error.msg}'
    except (ValueError, MemoryError, RecursionError) as error:
        return False, f'{type(error).__name__}: {error}'
    for node in body:
        if isinstance(node, ast.Assign) and [getattr(t, 'id', None) for t in node.targets] == [name]:
            value = _Numbers().visit(node.value)
            wrong = _first_not_literal(value)
            if wrong is not None:
                return False, f'line {wrong.lineno}: ValueError: {_shown(text, wrong)} is not a literal value'
            try:
                return True, ast.literal_eval(value)
            except (ValueError, TypeError, MemoryError, RecursionError) as error:
                return False, f'line {node.lineno}: {type(error).__name__}: {error}'
    return False, f'KeyError: the file has no assignment to {name}'
)";

// The reader runs in a new dict on each call, so no name lives on from one file to the next, and
// the file's text reaches Python only as a string argument. The reader answers with a pair:
// `RuvoSavedParameters = (('a', 'int', 3),)` gives (True, (('a', 'int', 3),)), while a function
// call among the values gives False and a message with its line. The caller must hold a script
// entry, as everything here touches Python objects.
py::object ReadAssignment(const std::string& text, const char* name) {
    py::dict scope;
    // The reader's `import ast` and its calls to `isinstance`, `next` and `getattr` are resolved
    // through this entry of the scope.
    scope["__builtins__"] = py::module_::import("builtins");
    py::exec(LiteralReader, scope);
    // Making the Python string decodes the text as UTF-8, so a file in another encoding can throw
    // here, before the reader sees it.
    const py::tuple result = scope["read_assignment"](py::str(text), name);
    if (!result[0].cast<bool>()) throw std::runtime_error(result[1].cast<std::string>());
    return result[1];
}

}  // namespace

// Works on the C++ values in `parameters_` alone, so it takes no script entry. A null or empty
// path gives false without a log line; other failures are logged.
bool RuvoPythonContext::SaveParameterValues(const char* path) const {
    if (!path || !*path) return false;
    try {
        std::ostringstream text;
        // Integers go straight into this stream. A locale that groups digits would write 1000 as
        // 1,000, which a tuple reads as two items.
        text.imbue(std::locale::classic());
        ParamsToString writer(text);
        for (const PythonParam& param : parameters_) writer.AddParam(param);
        std::string lines;
        for (const std::string& line : writer.GetParamsTupleLines()) lines += line + '\n';
        // Whole or not at all, as every file that we save.
        WriteFileContent(path, {lines});
        return true;
    } catch (const std::exception& error) {
        QV_LOG_ERROR("Python parameters file {} write error: {}", path, error.what());
    } catch (...) {
        QV_LOG_ERROR("Python parameters file {} write error: unknown", path);
    }
    return false;
}

// True means that the assignment was read and gone through, not that every entry found its
// parameter: `ApplyParameterFile` passes over entries that do not fit. The file is read before
// Python is entered, so a file that cannot be opened never gets that far.
bool RuvoPythonContext::LoadParameterValues(const char* path) {
    if (!path || !*path) return false;
    std::string text;
    try {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        if (!file) {
            QV_LOG_ERROR("Python parameters file {} read error: could not open file", path);
            return false;
        }
        std::ostringstream contents;
        contents << file.rdbuf();
        // An empty file sets the fail bit of `contents`, not of `file`, so it passes here and is
        // refused later by `ReadAssignment`, which finds no assignment in it.
        if (file.bad()) throw std::runtime_error("the file could not be read");
        text = contents.str();
    } catch (const std::exception& error) {
        QV_LOG_ERROR("Python parameters file {} read error: {}", path, error.what());
        return false;
    } catch (...) {
        QV_LOG_ERROR("Python parameters file {} read error: unknown", path);
        return false;
    }
    // Entered outside the `try`, so that the entry still holds in the handlers: the exception may
    // be a Python error, whose text and release need the interpreter.
    const ScriptEntry entry = Enter();
    try {
        ApplyParameterFile(text);
        return true;
    } catch (const std::exception& error) {
        QV_LOG_ERROR("Python parameters file {} script evaluation failed: {}", path, error.what());
    } catch (...) {
        QV_LOG_ERROR("Python parameters file {} script evaluation failed", path);
    }
    return false;
}

// Merges the file into the declared parameters one entry at a time. A match replaces the whole
// parameter, limits and enum names included; parameters that the file does not name keep their
// values, and of two entries with one name the later wins. A value that does not convert throws
// and ends the loop, with the entries before it already applied.
void RuvoPythonContext::ApplyParameterFile(const std::string& text) {
    const py::object saved = ReadAssignment(text, ParamsToString::SavedParameterSetTupleName);
    for (const py::handle item : saved) {
        const py::object entry = py::reinterpret_borrow<py::object>(item);
        // A list works as well as a tuple here. None becomes the empty tuple and so an `Invalid`
        // parameter, which is skipped with a warning, whereas an entry that cannot be iterated,
        // such as 3, throws.
        PythonParam param = CreatePythonParam(entry.is_none() ? py::tuple() : py::tuple(entry));
        if (param.type == PythonParamType::Invalid) {
            QV_LOG_WARNING("Invalid parameter list entry in Python script");
            continue;
        }
        const int index = FindParameterIndex(param.name);
        // The type must match as well as the name: a 'width' saved as 'int' leaves a 'width' that
        // the script now declares as 'float' untouched, without a message.
        if (index >= 0 && parameters_[index].type == param.type) parameters_[index] = std::move(param);
    }
}

}  // namespace Quorvel::Plumara
