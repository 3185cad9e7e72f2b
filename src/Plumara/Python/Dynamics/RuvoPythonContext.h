#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Plumara/Python/Dynamics/PythonParam.h"
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"
#include "Plumara/Python/PythonContext.h"
#include "Ruvo/CaptureHandle.h"

namespace Quorvel::Ruvo {
class Solver;
}

namespace Quorvel::Plumara {

/// The context of a dynamics script: a script that declares its parameters in `RuvoDefaultParameters` and advances
/// the simulation by one frame in `Evaluate(simulator, time, restart, reset, parameters, initialState)`.
///
/// The owner sets the simulator's hair, transform and meshes and the parameters' values before each frame, then calls
/// `Evaluate`. The script steps the solver of its global `_solver`, which the context makes when the script does not.
class RuvoPythonContext final : public PythonContext {
public:
    RuvoPythonContext();
    ~RuvoPythonContext() override;

    /// Drops the script, its parameters, its solver and the simulator's meshes; the initial state stays.
    void Invalidate() override;
    /// Whether the script has an `Evaluate`.
    bool IsValid() const override;

    bool HasSolver() const { return solver_ != nullptr; }
    bool HasInitialState() const { return !initialState_.IsEmpty(); }
    /// -1 when there is none of that name.
    int FindParameterIndex(std::string_view name) const;

    /// Captures the solver as it is now, without its meshes' data, as the state that the script starts from.
    void CaptureInitialState();
    /// Puts the solver back into the initial state. True when there is nothing to restore.
    bool RestoreInitialState() const;

    /// Rebuilds the parameters from the script's declarations; `listing`, when given, receives "name,type, " for each.
    void CreateParametersFromPythonTuple(std::string* listing = nullptr);
    /// Writes one parameter's value into the dictionary that the script receives. The caller holds the lock.
    void SetParameterPythonObjects(unsigned index);

    /// Runs the script's `Evaluate` for the time in seconds. False when it fails, answers anything but True, or leaves
    /// a point that is not finite. Then `failure`, when given, receives why, with the script's file, the function and
    /// its line; without it, a failure that is no answer goes to the log.
    bool Evaluate(double time, bool restart, bool reset, std::string* failure = nullptr);

    /// Writes the parameters' values to a file that `LoadParameterValues` reads back.
    bool SaveParameterValues(const char* path) const;
    /// Takes the values of the parameters of a file, for those whose name and type match.
    bool LoadParameterValues(const char* path);

    std::vector<PythonParam>& GetParameters() { return parameters_; }
    RuvoHairSimulator& GetSimulator() { return simulator_; }
    const std::shared_ptr<Ruvo::Solver>& GetSolver() const { return solver_; }
    const Ruvo::CaptureHandle& GetInitialState() const { return initialState_; }
    void SetInitialState(Ruvo::CaptureHandle state) { initialState_ = std::move(state); }

protected:
    bool InitializePythonObjects() override;

private:
    struct PythonObjects;

    /// Applies the parameters of a file's text; throws on a text that is no parameter file.
    void ApplyParameterFile(const std::string& text);

    std::vector<PythonParam> parameters_;
    RuvoHairSimulator simulator_;
    std::shared_ptr<Ruvo::Solver> solver_;
    Ruvo::CaptureHandle initialState_;
    std::unique_ptr<PythonObjects> objects_;
};

}  // namespace Quorvel::Plumara
