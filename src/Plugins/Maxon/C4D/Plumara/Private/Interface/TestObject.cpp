/*
 * Runs a named script from the host's script list and reports its outcome through an exit code and
 * a file. The object's own parameters carry the state: Init fills them from the command line, the
 * script may write its result and code into them, and Exit reads them afterwards. A document
 * import triggers the three in that order, and the run button triggers only the script.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/TestObject.h"

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Scripts/ScriptList.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/CommandLine.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool TestObject::Init(GeListNode* node) {
    BaseContainer& values = *node->GetDataInstance();
    values.SetString(ScriptName, String(plumaraTestScript));
    values.SetString(OutputPath, String(plumaraTestOutput));
    values.SetString(ResultText, String());
    values.SetInt32(ExitCode, 0);
    PlPrintf("TestObject:Init() Script Name [%s]", plumaraTestScript.c_str());
    return true;
}

bool TestObject::Message(GeListNode* node, int type, void* data) {
    if (!node) return true;
    if (type == MSG_MULTI_DOCUMENTIMPORTED) {
        // The import may have brought saved values, so Init runs again to put the command line's
        // script and path in their place and to clear an old result or code.
        Init(node);
        ExecuteScript(node);
        Exit(node);
    } else if (type == MSG_DESCRIPTION_COMMAND && data &&
               GetDescriptionId(static_cast<const DescriptionCommand*>(data)->id) == RunButton) {
        ExecuteScript(node);
    }
    return true;
}

GeListNode* TestObject::FindScript(const String& name, GeListNode* first, const String& prefix) {
    for (GeListNode* node = first; node; node = node->GetNext()) {
        // A script "b" in a folder "a" has the path "a/b", because the prefix for the children of
        // "a" is "a/".
        const String path = prefix + node->GetName();
        if (GeListNode* child = node->GetDown()) {
            if (GeListNode* found = FindScript(name, child, path + "/")) return found;
        } else if (path == name) {
            return node;
        }
    }
    return nullptr;
}

void TestObject::ExecuteScript(GeListNode* node) {
    const String name = node->GetDataInstance()->GetString(ScriptName);
    // An empty list holds no script either: the run must not pass for want of one.
    GeListNode* head = GetScriptHead();
    // The head is not part of the path; the search begins with its first child.
    if (GeListNode* script = head ? FindScript(name, head->GetDown(), String()) : nullptr) {
        BaseDocument* active = GetActiveDocument();
        // The script runs with the object's document active, and the former one is made active
        // again afterwards.
        SetActiveDocument(node->GetDocument());
        script->Message(MSG_SCRIPT_EXECUTE);
        SetActiveDocument(active);
        return;
    }
    PlPrintf("TestObject: Script not found [%s]", name.CStr());
    // Replaces the 0 from Init, so that Exit reports the failure.
    node->SetParameter(DescID(ExitCode), GeData(ScriptNotFoundCode));
}

void TestObject::Exit(GeListNode* node) {
    const BaseContainer& values = *node->GetDataInstance();
    const int code = values.GetInt32(ExitCode);
    // Set before the file is touched, so the code reaches the host even when there is nothing to
    // write or writing fails.
    SetExitCode(code);
    PlPrintf("TestObject: Exit code [%ld]", long(code));

    const String output = values.GetString(OutputPath), result = values.GetString(ResultText);
    PlPrintf("TestObject: Result [%s]", result.CStr());
    if (output.IsEmpty() || result.IsEmpty()) return;

    BaseFile file;
    if (!file.Open(Filename(output), FILEOPEN::WRITE))
        return PlPrintf("TestObject::Exit() Failed to allocate output file");
    // The size counts UTF-8 bytes, not characters, which is what the write needs.
    const std::string& text = result.Utf8();
    if (!file.WriteBytes(text.data(), text.size()) || !file.Close())
        PlPrintf("TestObject::Exit() Error writing to file");
}

bool RegisterTestObject() {
    return RegisterObjectPlugin(
        PluginId::TestObject, GeLoadString(StringId::TestObject), PLUGINFLAG_HIDEPLUGINMENU,
        [] { return std::make_unique<GuardedObject<TestObject>>(); }, "OTestObject", AutoIcon("PlumaraLogo"));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
