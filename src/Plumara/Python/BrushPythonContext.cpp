/*
 * Runs a brush written in Python: a script's `Evaluate` is checked once when its globals are read,
 * then called for single strands or for lists of them. `LoadScript` starts the loading, and
 * `InitializePythonObjects` takes the name and the callable from the script's globals into
 * `brush_`. Both apply methods go through `Call`, which turns a missing brush or an exception into
 * false. Python references are created and dropped under the Python lock, and `whyNoBrush_` keeps
 * the reason why a load failed.
 */
#include "Plumara/Python/BrushPythonContext.h"

#include <pybind11/pybind11.h>

#include "NativeTools/Log.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Python/PythonError.h"
#include "Plumara/Python/ScriptEntry.h"
#include "Plumara/Python/ScriptObjects.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

// Holds a Python reference, so replacing or destroying a brush needs the Python lock while the
// interpreter runs.
struct BrushPythonContext::Brush {
    py::object evaluate;
    std::string name;
};

namespace {

/// Whether the object is a callable that a script set.
bool IsSet(const py::object& object) {
    return object && !object.is_none();
}

// The script gets a copy: changes it makes to the list do not reach `values`.
template <class T>
py::list ToList(Span<const T> values) {
    py::list list(values.size());
    for (int i = 0; i < values.size(); ++i) list[i] = py::cast(values[i]);
    return list;
}

/// Whether a brush's call, with its five arguments, can bind to the callable; true when its signature cannot be read.
bool TakesBrushArguments(const py::object& evaluate) {
    // `bind` matches the arguments without running the script, so None can stand for each. A
    // function of three parameters raises TypeError and is refused; one that takes `*args` passes.
    // A value that is not callable, such as 3, also raises TypeError.
    try {
        const py::object signature = py::module_::import("inspect").attr("signature")(evaluate);
        signature.attr("bind")(py::none(), py::none(), py::none(), py::none(), py::none());
        return true;
    } catch (const py::error_already_set& error) {
        return !error.matches(PyExc_TypeError);
    }
}

}  // namespace

BrushPythonContext::BrushPythonContext() {
    const PythonLock lock;
    brush_ = std::make_unique<Brush>();
}

BrushPythonContext::~BrushPythonContext() {
    // An interpreter that is gone has taken the objects with it.
    if (!Py_IsInitialized()) {
        // Gives the brush up without destroying it, as dropping a Python reference needs a live
        // interpreter.
        static_cast<void>(brush_.release());
        return;
    }
    const PythonLock lock;
    // Reset here, while the lock is held; left to the member's own destructor, it would happen
    // after the lock is gone.
    brush_.reset();
}

void BrushPythonContext::Invalidate() {
    {
        // The inner block releases this lock before the base class is invalidated.
        const PythonLock lock;
        brush_ = std::make_unique<Brush>();
    }
    PythonContext::Invalidate();
}

bool BrushPythonContext::IsValid() const {
    const PythonLock lock;
    return PythonContext::IsValid() && brush_ && IsSet(brush_->evaluate);
}

std::string BrushPythonContext::BrushName() const {
    // Reads the C++ copy of the name, so it takes no lock.
    return brush_ ? brush_->name : std::string();
}

bool BrushPythonContext::LoadScript(const std::string& script) {
    // Cleared first, so that a reason left by an earlier script is not taken for this one's.
    whyNoBrush_.clear();
    if (script.empty()) {
        whyNoBrush_ = "it is empty";
        return false;
    }
    return InitFromPythonScript(script.c_str(), nullptr, {}, &whyNoBrush_);
}

bool BrushPythonContext::InitializePythonObjects() {
    const py::dict& globals = GetScriptObjects().globals;
    try {
        // A brush needs no name: it then takes its file's.
        brush_->name = globals.contains("BrushName") ? py::str(globals["BrushName"]).cast<std::string>() : "";
        brush_->evaluate = globals.contains("Evaluate") ? py::object(globals["Evaluate"]) : py::object();
    } catch (const std::exception& error) {
        whyNoBrush_ = DescribeScriptError(error);
        return false;
    }
    // An `Evaluate` that is set to None counts as missing.
    if (!IsSet(brush_->evaluate)) {
        whyNoBrush_ = "it has no 'Evaluate'";
        return false;
    }
    if (!TakesBrushArguments(brush_->evaluate)) {
        // Such as a dynamics script that lies in the same folder.
        whyNoBrush_ = "its 'Evaluate' does not take the five arguments of a brush";
        // Dropped so that `IsValid` is false for this script; the name stays.
        brush_->evaluate = py::object();
        return false;
    }
    return true;
}

// The arguments come from a callable so that they are built only for a valid brush, after `Enter`
// and inside the try, where a failed conversion is logged like a script's own error. False may
// thus mean no brush, an error or the script's own answer.
template <class MakeArguments>
bool BrushPythonContext::Call(const MakeArguments& makeArguments) {
    if (!IsValid()) return false;
    const ScriptEntry entry = Enter();
    try {
        // True, False and None, or an object that converts to a truth value; anything else fails.
        return std::apply(brush_->evaluate, makeArguments()).template cast<bool>();
    } catch (const std::exception& error) {
        QV_LOG_ERROR("{}", DescribeScriptError(error));
        return false;
    }
}

bool BrushPythonContext::ApplyToStrand(IHair& hair, int strandIndex, const Brushes::Parameters&,
                                       const Vector3f& direction, float strength, Span<const float> weights) {
    return Call([&] {
        // The hair is passed by reference, not copied, so the script edits the caller's object.
        // Python does not own it, and a script must not keep it beyond the hair's life.
        return std::tuple(py::cast(&hair, py::return_value_policy::reference), strandIndex, direction, strength,
                          ToList(weights));
    });
}

bool BrushPythonContext::ApplyToStrandList(IGuidesEditor& editor, const Brushes::Parameters& parameters,
                                           const Vector3f& direction, float strength, Span<const int> strandIndices) {
    return Call([&] {
        const auto reference = py::return_value_policy::reference;
        // The same `Evaluate` serves here, but its first two arguments are now the editor and the
        // parameters, and its last holds strand indices instead of weights.
        return std::tuple(py::cast(&editor, reference), py::cast(&parameters, reference), direction, strength,
                          ToList(strandIndices));
    });
}

}  // namespace Quorvel::Plumara
