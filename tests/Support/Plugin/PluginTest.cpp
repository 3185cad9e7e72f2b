/*
 * Runs each test with the plug-in started in the test host, and offers help to add objects, reload
 * the scene and read the console. SetUp must succeed before the test body uses the document.
 */
#include "Support/Plugin/PluginTest.h"

#include <stdexcept>

#include "NativeTools/AssertManager.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/SceneFile.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Main.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Testing {

void PluginTest::SetUp() {
    ASSERT_TRUE(StartPlugin()) << testing::PrintToString(TakeConsole());
}

PluginTest::~PluginTest() {
    // The logger and the assert manager outlive the test, so a callback left in place could reach
    // into a destroyed fixture.
    Log::SetCurrentLogger(nullptr);
    AssertManager::Instance()->callback = nullptr;
    AssertManager::Instance()->ResetAsserts();
}

bool PluginTest::StartPlugin() {
    Host::AddModule(BuildPath("plugins/Plumara"), PluginStart, PluginMessage);
    return Host::StartModules();
}

BaseObject* PluginTest::AddObject(int type, BaseObject* parent) {
    std::unique_ptr<BaseObject> object = BaseObject::Alloc(type);
    if (!object) throw std::invalid_argument("No object can be made of the type " + std::to_string(type));
    return parent ? parent->AppendChild(std::move(object)) : Doc().InsertObject(std::move(object));
}

void PluginTest::SaveAndReload(const std::string& fileName) {
    const Filename file = folder_.File(fileName);
    // A failed save returns here, before any object is deleted. After a reload, pointers to the
    // earlier objects are dangling and must be fetched anew.
    ASSERT_TRUE(SaveDocument(&Doc(), file));
    while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
    ASSERT_TRUE(MergeDocument(&Doc(), file));
}

std::vector<std::string> PluginTest::TakeConsole() {
    constexpr std::string_view Prefix = "--- Plumara: ";
    std::vector<std::string> lines = Host::TakeConsoleLines();
    // "--- Plumara: Ready" becomes "Ready"; lines without the prefix stay whole.
    for (std::string& line : lines)
        if (line.starts_with(Prefix)) line.erase(0, Prefix.size());
    return lines;
}

}  // namespace Quorvel::Testing
