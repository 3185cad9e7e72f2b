#include "Plumara/Python/ScriptEntry.h"

#include <pybind11/pybind11.h>

#include <utility>

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

/// A file-like object whose text goes to a redirector.
py::object MakeStream(std::shared_ptr<const PythonContext::OutputRedirector> redirector) {
    py::cpp_function write([redirector = std::move(redirector)](const std::string& text) {
        redirector->write(text);
        return py::len(py::str(text));
    });
    return py::module_::import("types").attr("SimpleNamespace")(py::arg("write") = write,
                                                                py::arg("flush") = py::cpp_function([] {}));
}

/// Puts a stream in `sys` and gives back the one that was there; nothing happens without a redirector.
py::object Swap(const char* name, std::shared_ptr<const PythonContext::OutputRedirector> redirector) {
    if (!redirector) return {};
    const py::module_ sys = py::module_::import("sys");
    py::object previous = sys.attr(name);
    sys.attr(name) = MakeStream(std::move(redirector));
    return previous;
}

}  // namespace

struct ScriptEntry::Streams {
    py::object output;
    py::object error;
};

ScriptEntry::ScriptEntry(std::shared_ptr<const PythonContext::OutputRedirector> output,
                         std::shared_ptr<const PythonContext::OutputRedirector> error) {
    if (!output && !error) return;
    auto streams = std::make_unique<Streams>();
    try {
        streams->output = Swap("stdout", std::move(output));
        streams->error = Swap("stderr", std::move(error));
    } catch (const py::error_already_set&) {
        // A script that took `sys` apart still runs, and prints where it can.
    }
    streams_ = std::move(streams);
}

ScriptEntry::~ScriptEntry() {
    if (!streams_) return;
    // Keeps an error that the script left pending for the caller to see.
    const py::error_scope pending;
    try {
        const py::module_ sys = py::module_::import("sys");
        if (streams_->output) sys.attr("stdout") = streams_->output;
        if (streams_->error) sys.attr("stderr") = streams_->error;
    } catch (const py::error_already_set&) {
        // Only a script that took `sys` apart gets here.
    }
    streams_.reset();
}

}  // namespace Quorvel::Plumara
