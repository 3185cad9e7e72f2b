#include "Plumara/Python/ScriptEntry.h"

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <utility>

namespace Quorvel::Plumara {
namespace py = pybind11;

namespace {

constexpr const char* StreamClass = R"(
import io

class RedirectedStream(io.TextIOBase):
    """A text stream whose text goes to the host in whole lines, as its console shows them: print() writes each
    value, separator and end by itself. What follows the last line end goes at a flush."""

    encoding = "utf-8"

    def __init__(self, write):
        self._write = write
        self._pending = []

    def writable(self):
        return True

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError(f"write() argument must be str, not {type(text).__name__}")
        lines, end, rest = text.rpartition("\n")
        self._pending.append(lines + end)
        if end:
            self.flush()
        self._pending.append(rest)
        return len(text)

    def flush(self):
        text = "".join(self._pending)
        self._pending = []
        if text:
            self._write(text)
)";

/// A text stream whose text goes to a redirector.
py::object MakeStream(std::shared_ptr<const PythonContext::OutputRedirector> redirector) {
    // Made once and never dropped, since the interpreter outlives every entry. The interpreter lock guards it: a
    // static's own guard could be held by a thread that has let the lock go while it runs the class's text.
    static py::object* type = nullptr;
    if (!type) {
        py::dict scope;
        py::exec(StreamClass, scope);
        if (!type) type = new py::object(scope["RedirectedStream"]);
    }
    return (*type)(
        py::cpp_function([redirector = std::move(redirector)](const std::string& text) { redirector->write(text); }));
}

/// A stream of `sys` while an entry has put its own there.
struct SwappedStream {
    py::object previous;
    py::object installed;
};

/// Puts a stream in `sys` and keeps the one that was there; nothing happens without a redirector.
SwappedStream Swap(const char* name, std::shared_ptr<const PythonContext::OutputRedirector> redirector) {
    if (!redirector) return {};
    const py::module_ sys = py::module_::import("sys");
    SwappedStream stream{sys.attr(name), MakeStream(std::move(redirector))};
    sys.attr(name) = stream.installed;
    return stream;
}

/// Puts the stream that was there back, and sends what is left of the last line.
void Restore(const py::module_& sys, const char* name, const SwappedStream& stream) {
    if (!stream.installed) return;
    sys.attr(name) = stream.previous;
    try {
        stream.installed.attr("flush")();
    } catch (...) {
        // A line that cannot be sent does not keep the other stream from its place. Where memory has run out, even
        // the error could not be taken from the interpreter, which still holds it.
        PyErr_Clear();
    }
}

}  // namespace

struct ScriptEntry::Streams {
    SwappedStream output;
    SwappedStream error;
};

ScriptEntry::ScriptEntry(std::shared_ptr<const PythonContext::OutputRedirector> output,
                         std::shared_ptr<const PythonContext::OutputRedirector> error) {
    if (!output && !error) return;
    streams_ = std::make_unique<Streams>();
    try {
        streams_->output = Swap("stdout", std::move(output));
        streams_->error = Swap("stderr", std::move(error));
    } catch (const py::error_already_set&) {
        // A script that took `sys` apart still runs, and prints where it can.
    } catch (...) {
        // An entry that is not made is not ended either: what it has swapped goes back now. An error that the
        // interpreter still holds is the one that could not be taken from it, which the caller gets as this one.
        PyErr_Clear();
        RestoreStreams();
        throw;
    }
}

ScriptEntry::~ScriptEntry() {
    RestoreStreams();
}

void ScriptEntry::RestoreStreams() noexcept {
    if (!streams_) return;
    // Keeps an error that the script left pending for the caller to see.
    const py::error_scope pending;
    try {
        const py::module_ sys = py::module_::import("sys");
        Restore(sys, "stdout", streams_->output);
        Restore(sys, "stderr", streams_->error);
    } catch (...) {
        // Only a script that took `sys` apart, or memory that has run out, gets here: the entry ends all the same.
        PyErr_Clear();
    }
    streams_.reset();
}

}  // namespace Quorvel::Plumara
