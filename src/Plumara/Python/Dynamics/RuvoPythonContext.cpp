/*
 * Runs a script's Evaluate function on the simulator and decides whether its result can be used.
 * InitializePythonObjects picks the parameter list, the function and the solver out of the
 * script's globals, and CreateParametersFromPythonTuple turns the list into parameters_. Each
 * Evaluate call then refills one dictionary from those parameters, calls the function, and accepts
 * the frame only if it returned True and left every point finite. The Python objects and the
 * solver are created and released under the interpreter lock, because both may touch Python
 * reference counts.
 */
#include "Plumara/Python/Dynamics/RuvoPythonContext.h"

#include <pybind11/pybind11.h>

#include <stdexcept>

#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Plumara/Python/Dynamics/RuvoDataGenerator.h"
#include "Plumara/Python/PythonError.h"
#include "Plumara/Python/ScriptEntry.h"
#include "Plumara/Python/ScriptObjects.h"
#include "Ruvo/Solver.h"

namespace Quorvel::Plumara {
namespace py = pybind11;

struct RuvoPythonContext::PythonObjects {
    static constexpr const char* inputParamsName = "RuvoDefaultParameters";
    static constexpr const char* oldInputParamsName = "inputParams";

    // An empty object means the script has no such function, which IsValid and Evaluate both test
    // for.
    py::object evaluate;
    py::object parameterList;
    /// Made once a load and refilled for every frame.
    py::dict inputParams;
};

namespace {

// Tells apart the two ways of having nothing: a handle that holds no object, and Python's None.
bool IsSet(const py::object& object) {
    return object && !object.is_none();
}

/// "file, line N, in name" of the line where `function` begins.
std::string DescribeDefinition(const py::object& function) {
    const py::object code = function.attr("__code__");
    return std::string(py::str(code.attr("co_filename"))) + ", line " +
           std::to_string(code.attr("co_firstlineno").cast<int>()) + ", in " +
           std::string(py::str(code.attr("co_name")));
}

/// "a str", "an int".
std::string DescribeType(const py::handle& object) {
    const std::string type = py::str(py::type::handle_of(object).attr("__name__"));
    return (type.find_first_of("aeiou") == 0 ? "an " : "a ") + type;
}

/// What the script answered, for a message: None, True and False as they are, anything else by its type.
std::string DescribeAnswer(const py::handle& answer) {
    const bool isNamed = answer.is_none() || py::isinstance<py::bool_>(answer);
    return isNamed ? std::string(py::repr(answer)) : DescribeType(answer);
}

/// The value of a parameter as the script receives it; an empty object for none.
py::object ParameterValue(const PythonParam& p) {
    // Python gets a plain reference to the generator or ramp and does not own it, so the parameter
    // must outlive any use the script makes of it.
    const auto reference = py::return_value_policy::reference;
    switch (p.type) {
        case PythonParamType::Int:
        case PythonParamType::ChannelSelector: return py::int_(p.i);
        case PythonParamType::Float:
        case PythonParamType::Time: return py::float_(p.f);
        case PythonParamType::Bool:
        case PythonParamType::Group: return py::bool_(p.b);
        case PythonParamType::String: return py::str(p.s);
        case PythonParamType::Enum:
            // The script receives the chosen name, not its number: index 1 of "a", "b" arrives as
            // "b". The index must lie within the names.
            QV_REQUIRE(p.i >= 0 && p.i < int(p.enumNames.size()));
            return py::str(p.enumNames[p.i]);
        case PythonParamType::DataGenerator:
            if (!p.dataGenerator) return py::none();
            return py::cast(&p.dataGenerator->GetGenerator(), reference);
        case PythonParamType::RampCurve:
            if (!p.rampFunction) return py::none();
            return py::cast(p.rampFunction.get(), reference);
        // An empty object is not None: SetParameterPythonObjects adds no key for it, whereas a
        // missing generator or ramp still appears in the dictionary as None.
        case PythonParamType::Separator: return {};
        case PythonParamType::Invalid: break;
    }
    QV_REQUIRE(false);
    return {};
}

}  // namespace

RuvoPythonContext::RuvoPythonContext() {
    // Needed before the objects are made, since their dictionary is allocated by Python.
    const PythonLock lock;
    objects_ = std::make_unique<PythonObjects>();
}

RuvoPythonContext::~RuvoPythonContext() {
    // An interpreter that is gone has taken the objects with it.
    if (!Py_IsInitialized()) {
        // Letting go of the pointer without deleting it is deliberate: the destructors would lower
        // reference counts in an interpreter that no longer exists.
        static_cast<void>(objects_.release());
        return;
    }
    const PythonLock lock;
    objects_.reset();
    // The script's solver may be the last reference of Python objects.
    solver_.reset();
}

void RuvoPythonContext::Invalidate() {
    parameters_.clear();
    simulator_.Clear();
    {
        const PythonLock lock;
        solver_.reset();
        // Replaced rather than only reset, so objects_ can still be dereferenced before the next
        // load.
        objects_ = std::make_unique<PythonObjects>();
    }
    PythonContext::Invalidate();
}

bool RuvoPythonContext::IsValid() const {
    const PythonLock lock;
    // A script that loaded but defines no Evaluate is not valid.
    return PythonContext::IsValid() && objects_ && IsSet(objects_->evaluate);
}

int RuvoPythonContext::FindParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void RuvoPythonContext::CaptureInitialState() {
    // Without a solver the earlier capture is kept as it is.
    if (solver_) initialState_ = solver_->CreateCapture(false);
}

bool RuvoPythonContext::RestoreInitialState() const {
    // Having nothing to restore counts as success, so false can only come from the solver's own
    // update.
    if (initialState_.IsEmpty() || !solver_) return true;
    return solver_->UpdateObjectsFromCapture(initialState_, ParticleInformation_All, ConstraintInformation_All, true,
                                             true);
}

// Takes no lock itself, so the caller must already hold the interpreter. It returns true even when
// Evaluate is missing; that is logged here and shows up later through IsValid.
bool RuvoPythonContext::InitializePythonObjects() {
    const py::dict& globals = GetScriptObjects().globals;
    PythonObjects& objects = *objects_;
    // A script that defines both names is read by this one, and the old list is ignored.
    if (globals.contains(PythonObjects::inputParamsName)) {
        objects.parameterList = globals[PythonObjects::inputParamsName];
    } else {
        QV_LOG_INFO("Python script has no '{}'; falling back to old parameters list name",
                    PythonObjects::inputParamsName);
        objects.parameterList = globals[PythonObjects::oldInputParamsName];
    }
    if (objects.parameterList.is_none()) QV_LOG_ERROR("Python script default parameter list is not set");

    objects.evaluate = globals.contains("Evaluate") ? py::object(globals["Evaluate"]) : py::object();
    if (!IsSet(objects.evaluate)) QV_LOG_ERROR("Python script has no method 'Evaluate'");

    // Dropped first, so a solver from an earlier load cannot carry over into a script that
    // supplies none.
    solver_.reset();
    if (globals.contains("_solver") && !globals["_solver"].is_none()) {
        solver_ = globals["_solver"].cast<std::shared_ptr<Ruvo::Solver>>();
    }
    if (!solver_) {
        solver_ = std::make_shared<Ruvo::Solver>();
        // Publishing the new solver in the globals makes script and context share one object, just
        // as when the script brings its own.
        globals["_solver"] = py::cast(solver_);
    }
    return true;
}

void RuvoPythonContext::CreateParametersFromPythonTuple(std::string* listing) {
    parameters_.clear();
    const ScriptEntry entry = Enter();
    const py::object& list = objects_->parameterList;
    if (!IsSet(list)) return;
    try {
        // Two levels of try: the inner one skips a single bad entry, while the outer one catches a
        // list whose length cannot be taken.
        for (size_t index = 0; index < py::len(list); ++index) {
            try {
                const py::object item = list[py::int_(index)];
                // Other sequences, such as a list, are converted to a tuple; None becomes an empty
                // one.
                const py::tuple declaration = item.is_none() ? py::tuple() : py::tuple(item);
                PythonParam param = CreatePythonParam(declaration);
                if (param.type == PythonParamType::Invalid) {
                    QV_LOG_WARNING("Invalid parameter list entry in Python script");
                    continue;
                }
                // The first declaration of a name wins. Names are the keys of the script's
                // dictionary, so a second one would overwrite the first value there.
                if (FindParameterIndex(param.name) >= 0) {
                    QV_LOG_WARNING("Duplicated parameter found in Python script: '{}'", param.name);
                    continue;
                }
                // Has to run before the push_back, which moves the name out of param.
                if (listing) *listing += param.name + "," + py::str(declaration[1]).cast<std::string>() + ", ";
                parameters_.push_back(std::move(param));
            } catch (const std::exception& error) {
                // A bad entry loses only itself.
                QV_LOG_ERROR("{}", DescribeScriptError(error));
                QV_LOG_WARNING("Invalid parameter list entry in Python script");
            }
        }
    } catch (const std::exception& error) {
        QV_LOG_ERROR("{}", DescribeScriptError(error));
    }
}

void RuvoPythonContext::SetParameterPythonObjects(unsigned index) {
    // An index out of range throws std::out_of_range rather than reading past the end.
    const PythonParam& param = parameters_.at(index);
    py::object value = ParameterValue(param);
    if (value) objects_->inputParams[py::str(param.name)] = std::move(value);
}

bool RuvoPythonContext::Evaluate(double time, bool restart, bool reset, std::string* failure) {
    const ScriptEntry entry = Enter();
    PythonObjects& objects = *objects_;
    if (!objects.evaluate) return false;
    // What the log says is what the caller is told: the place in the script and the cause.
    std::string reason;
    try {
        // The same dictionary object is emptied and refilled, so a reference the script kept shows
        // the new values and no key from an earlier frame lingers.
        objects.inputParams.clear();
        for (unsigned i = 0; i < parameters_.size(); ++i) SetParameterPythonObjects(i);
        GetScriptObjects().globals["inputParamsDict"] = objects.inputParams;
        const auto reference = py::return_value_policy::reference;
        // Tested before the call so that the message can name the file and the type found, for
        // example "a list". Setting reason before the throw makes the handler at the end keep this
        // text.
        if (!PyCallable_Check(objects.evaluate.ptr())) {
            const py::dict& globals = GetScriptObjects().globals;
            const std::string file = globals.contains("__file__") ? py::str(globals["__file__"]) : py::str("<script>");
            reason = file + ": Evaluate is " + DescribeType(objects.evaluate) + ", where a function is wanted";
            throw std::invalid_argument(reason);
        }
        py::object answer;
        try {
            // The simulator and the capture are passed by reference, not copied: the script moves
            // the real hair, and what it stores in the capture is what RestoreInitialState later
            // uses. Neither may be used after this context is gone.
            answer = objects.evaluate(py::cast(&simulator_, reference), py::float_(time), py::bool_(restart),
                                      py::bool_(reset), objects.inputParams, py::cast(&initialState_, reference));
        } catch (const py::error_already_set& error) {
            // Described here, where the function's definition can be given as the place; the outer
            // handler sees that reason is filled and does not describe the error again.
            reason = DescribeScriptError(error, DescribeDefinition(objects.evaluate));
            throw;
        }
        // Only True says that the script moved the strands: 1 or a list that Python takes as true may be a mistake.
        if (!answer.is(py::bool_(true))) {
            // A function that ends without a return statement gets here with None, and the message
            // reads "returned None, where True is wanted" after the place of its definition.
            if (failure)
                *failure = DescribeDefinition(objects.evaluate) + ": returned " + DescribeAnswer(answer) +
                           ", where True is wanted";
            return false;
        }
        // Checks what is in the hair after the script, however it got there. The points are
        // already written by then: a failure refuses the frame but does not put the old ones back.
        if (const std::string point = simulator_.DescribePointThatIsNotFinite(); !point.empty()) {
            reason = DescribeDefinition(objects.evaluate) + ": returned True, but " + point;
            if (failure) *failure = reason;
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        if (reason.empty()) reason = DescribeScriptError(error);
        // A caller that asks why reports it; else the log says it.
        if (failure) {
            *failure = reason;
        } else {
            QV_LOG_ERROR("{}", reason);
        }
        return false;
    }
}

}  // namespace Quorvel::Plumara
