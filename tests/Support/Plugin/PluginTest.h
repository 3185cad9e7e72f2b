#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Support/Foundation/ScopedVariable.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {

/// A fresh host with the plug-in started inside the test program, so that tests can use its classes directly.
/// The temporary folder, where the plug-in keeps its log, is the test's own.
class PluginTest : public testing::Test {
public:
    /// Starts the plug-in inside this program, in the running host; false when it refuses.
    static bool StartPlugin();

protected:
    /// Starts the plug-in. A test of start-up itself overrides this to do nothing.
    void SetUp() override;
    ~PluginTest() override;

    /// The active document.
    static BaseDocument& Doc() { return *GetActiveDocument(); }

    /// Adds a new object as the last child of `parent`, or at the top of the scene. Throws for an unknown type.
    static BaseObject* AddObject(int type, BaseObject* parent = nullptr);

    /// The lines printed since the last call, less the prefix of `PlPrintf`.
    static std::vector<std::string> TakeConsole();

    /// Saves the active document as a scene file, empties it and merges the file back in, as closing and opening the
    /// scene would. The objects are new ones, so pointers to the old ones must be looked up again.
    void SaveAndReload(const std::string& fileName = "scene.c4d");

    TemporaryFolder folder_;

private:
    ScopedVariable temporaryPath_{"TMPDIR", folder_.Path().c_str()};
    Host::Application application_;
};

}  // namespace Quorvel::Testing
