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

struct BrushPythonContext::Brush {
    py::object evaluate;
    std::string name;
};

namespace {

/// Whether the object is a callable that a script set.
bool IsSet(const py::object& object) {
    return object && !object.is_none();
}

template <class T>
py::list ToList(Span<const T> values) {
    py::list list(values.size());
    for (int i = 0; i < values.size(); ++i) list[i] = py::cast(values[i]);
    return list;
}

}  // namespace

BrushPythonContext::BrushPythonContext() {
    const PythonLock lock;
    brush_ = std::make_unique<Brush>();
}

BrushPythonContext::~BrushPythonContext() {
    // An interpreter that is gone has taken the objects with it.
    if (!Py_IsInitialized()) {
        static_cast<void>(brush_.release());
        return;
    }
    const PythonLock lock;
    brush_.reset();
}

void BrushPythonContext::Invalidate() {
    {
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
    return brush_ ? brush_->name : std::string();
}

bool BrushPythonContext::InitializePythonObjects() {
    const py::dict& globals = GetScriptObjects().globals;
    try {
        brush_->evaluate = globals["Evaluate"];
        brush_->name = py::str(globals["BrushName"]).cast<std::string>();
    } catch (const std::exception& error) {
        // A brush needs no name; a missing `Evaluate` is reported below.
        QV_LOG_INFO("{}", DescribeScriptError(error));
    }
    if (!IsSet(brush_->evaluate)) {
        QV_LOG_ERROR("Python script has no method 'Evaluate'");
        return false;
    }
    return true;
}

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
        return std::tuple(py::cast(&hair, py::return_value_policy::reference), strandIndex, direction, strength,
                          ToList(weights));
    });
}

bool BrushPythonContext::ApplyToStrandList(IGuidesEditor& editor, const Brushes::Parameters& parameters,
                                           const Vector3f& direction, float strength, Span<const int> strandIndices) {
    return Call([&] {
        const auto reference = py::return_value_policy::reference;
        return std::tuple(py::cast(&editor, reference), py::cast(&parameters, reference), direction, strength,
                          ToList(strandIndices));
    });
}

}  // namespace Quorvel::Plumara
