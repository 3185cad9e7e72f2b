#pragma once

#include <gmock/gmock.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Objects/PolygonObject.h"

namespace Quorvel::Testing {

/// A fixture with a clean application, and its empty, active document.
class HostTest : public ::testing::Test {
protected:
    /// The active document.
    static BaseDocument& Doc() { return *GetActiveDocument(); }

    /// Adds a new object as the last child of `parent`, or at the end of the document.
    static BaseObject& AddObject(int type, BaseObject* parent = nullptr);
    /// Adds a square of quadrangles in the XZ plane, centred on the origin and facing +Y, at the end of the document.
    static PolygonObject& AddGrid(int cellsPerSide = 1, double size = 100);

    /// Evaluates the document and runs the main loop until it is idle; the test fails if it never is.
    static void Evaluate();

    /// Saves the document to a temporary file and loads that; null, and a failed test, when either fails.
    static std::unique_ptr<BaseDocument> SaveAndLoad();

    /// The console's lines since the last call.
    static std::vector<std::string> ConsoleLines();

private:
    Host::Application application_;
};

}  // namespace Quorvel::Testing
