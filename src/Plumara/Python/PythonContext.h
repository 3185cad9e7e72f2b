#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "NativeTools/Noncopyable.h"
#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

class ScriptEntry;
struct ScriptObjects;

/// A script text run in globals of its own. A derived context picks up what it needs of the script's globals in
/// `InitializePythonObjects`, and calls the script later through `Enter`. No entry lets an exception out: each logs
/// its failure and answers false.
///
/// Any thread may use a context, one at a time; the interpreter lock keeps scripts from running at once. A derived
/// context calls its script so:
///
///     const ScriptEntry entry = Enter();
///     try {
///         GetScriptObjects().globals["Evaluate"](...);
///     } catch (const std::exception& error) {
///         QV_LOG_ERROR("{}", error.what());
///     }
class PythonContext : Noncopyable {
public:
    /// Where a script's printed text goes, a line or more with its end at a time, and at the end of a call what it
    /// left without one.
    struct OutputRedirector {
        void (*write)(const std::string& text);
    };
    using OutputFunction = void (*)(const std::string& text);

    /// Starts the interpreter and the modules, unless that has been done.
    PythonContext();
    virtual ~PythonContext();

    /// Drops the script and the redirectors. Derived contexts reset their own state and then call this.
    virtual void Invalidate();

    virtual bool IsValid() const;

    /// Runs a script in new globals, which hold `__file__` when a file name is given, and then lets the derived context
    /// take it up. The script's folder, when there is a file name, and the additional folders are put at the end of
    /// `sys.path`. False when the script fails or the derived context refuses it, with the reason in `failure` when it
    /// is given and else in the log: one line, with the file and the line of the script where it failed. False without
    /// a reason for a null or empty text.
    bool InitFromPythonScript(const char* script, const char* fileName,
                              std::initializer_list<std::string_view> additionalPaths = {},
                              std::string* failure = nullptr);

    /// What the script writes to `sys.stdout` and `sys.stderr` from now on; null leaves a stream as the host has it.
    void SetPythonOutputRedirectors(OutputFunction output, OutputFunction error);

    /// The folder of one kind of scripts: the variable's value as it stands, when it is set and not empty, else the
    /// sub-folder of "scripts" in the product's folder of the common application data. It may not exist.
    static std::wstring GetDefaultScriptPath(std::wstring_view productFolder, std::wstring_view subFolder,
                                             std::string_view environmentVariable);

    /// Makes `sys.path` these folders, in order.
    static void ResetPythonPath(Span<const std::string> folders);

    /// Makes `sys.path` the folders of a Python installation in the folder "python" beside the host program, for a host
    /// that carries its own Python.
    static void ResetPythonPathForBundledPython();

protected:
    /// Whether the script just run is usable. Runs inside the entry of `InitFromPythonScript`; may throw.
    virtual bool InitializePythonObjects() = 0;

    /// A call into the script: the lock, and the output to the redirectors.
    ScriptEntry Enter() const;

    /// Only inside an entry.
    ScriptObjects& GetScriptObjects() const { return *objects_; }

private:
    void RunScript(const char* script, const char* fileName, std::initializer_list<std::string_view> additionalPaths);

    std::unique_ptr<ScriptObjects> objects_;
    std::shared_ptr<const OutputRedirector> output_;
    std::shared_ptr<const OutputRedirector> error_;
};

}  // namespace Quorvel::Plumara
