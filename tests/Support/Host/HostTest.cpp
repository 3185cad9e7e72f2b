/*
 * Adds objects to the active document, runs the host until it settles, and passes the document
 * through a file and back. Both ways to add an object end in `Append`, so siblings stand in the
 * order of the calls. A scene that does not settle, save or load fails the test without throwing.
 */
#include "Support/Host/HostTest.h"

#include <stdexcept>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Testing {

namespace {

constexpr int MaximumRounds = 2000;

template <class Object>
Object& Append(BaseDocument& doc, std::unique_ptr<Object> object, BaseObject* parent) {
    if (!object) throw std::invalid_argument("The type of object is not registered");
    // Stays null when there are no siblings, and the object is then the first.
    BaseObject* last = nullptr;
    for (BaseObject& sibling : parent ? parent->Children() : doc.Objects()) last = &sibling;
    return *doc.InsertObject(std::move(object), parent, last);
}

}  // namespace

BaseObject& HostTest::AddObject(int type, BaseObject* parent) {
    return Append(Doc(), BaseObject::Alloc(type), parent);
}

PolygonObject& HostTest::AddGrid(int cellsPerSide, double size) {
    const int row = cellsPerSide + 1;
    auto grid = PolygonObject::Alloc(row * row, cellsPerSide * cellsPerSide);
    for (int i = 0; i < grid->GetPointCount(); ++i)
        grid->GetPointW()[i] = ::Vector(i % row, 0, i / row) * (size / cellsPerSide) - ::Vector(size / 2, 0, size / 2);
    for (int i = 0; i < grid->GetPolygonCount(); ++i) {
        // With two cells a side a row has 3 points, so polygon 3 starts at 3 / 2 * 3 + 3 % 2 = 4
        // and takes the points 4, 7, 8, 5.
        const int corner = i / cellsPerSide * row + i % cellsPerSide;
        grid->GetPolygonW()[i] = {corner, corner + row, corner + row + 1, corner + 1};
    }
    return Append(Doc(), std::move(grid), nullptr);
}

void HostTest::Evaluate() {
    EventAdd();
    EXPECT_TRUE(Host::PumpEvents(MaximumRounds)) << "The scene does not settle";
}

std::unique_ptr<BaseDocument> HostTest::SaveAndLoad() {
    const TemporaryFolder folder;
    const Filename file = folder.File("Scene.c4d");
    String error;
    // A failed save skips the load, so `error` tells of the step that failed.
    auto loaded = SaveDocument(&Doc(), file, &error) ? LoadDocument(file, SCENEFILTER_ALL, &error) : nullptr;
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

std::vector<std::string> HostTest::ConsoleLines() {
    return Host::TakeConsoleLines();
}

}  // namespace Quorvel::Testing
