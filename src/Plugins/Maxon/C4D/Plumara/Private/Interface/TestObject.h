#pragma once

#include "Platform/Host/Plugins/ObjectData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Lets an automated run of the host execute one test script and report its result. Started with
/// "-plumaraTestScript NAME" and "-plumaraTestOutput PATH", a host that loads a scene with this object runs the named
/// script of its script list, writes the result text that the script left in the object to the file, and ends with
/// the script's exit code.
class TestObject : public ObjectData {
public:
    enum Parameter { ScriptName = 1001, OutputPath = 1002, ResultText = 1003, ExitCode = 1004, RunButton = 1005 };

    /// What a missing script gives.
    static constexpr int ScriptNotFoundCode = 2;

    bool Init(GeListNode* node) override;
    bool Message(GeListNode* node, int type, void* data) override;

    /// Runs the script named by the object in the object's document.
    void ExecuteScript(GeListNode* node);
    /// Hands the exit code to the host and writes the result file.
    void Exit(GeListNode* node);

    /// The script whose path in the list, folder names joined with "/" after `prefix`, is `name`, searching `first`
    /// and its siblings depth first; null when there is none. A folder itself never matches.
    static GeListNode* FindScript(const String& name, GeListNode* first, const String& prefix);
};

bool RegisterTestObject();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
