// No exception may reach the host: each class that the plug-in registers goes to the host inside a guard that logs
// the exception as an error and answers failure.

#include <gmock/gmock.h>

#include <stdexcept>
#include <typeinfo>

#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTool.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace testing;

bool IsGuarded(const auto& instance) {
    return std::string_view(typeid(instance).name()).find("Guarded") != std::string_view::npos;
}

class HostGuards : public Testing::PluginTest {};

TEST_F(HostGuards, StandBeforeEveryClassOfThePlugin) {
    int checked = 0;
    for (const std::shared_ptr<const BasePlugin>& plugin : GetPlugins()) {
        if (plugin->isBuiltIn) continue;
        SCOPED_TRACE(plugin->name.Utf8());
        if (plugin->type == PLUGINTYPE::CUSTOMDATATYPE) {
            EXPECT_TRUE(IsGuarded(*CustomDataTypeClass::Find(plugin->id)));
        } else if (plugin->allocator) {
            EXPECT_TRUE(IsGuarded(*plugin->allocator()));
        } else if (plugin->instance && plugin->type != PLUGINTYPE::CUSTOMGUI) {
            EXPECT_TRUE(IsGuarded(*plugin->instance));
        } else {
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

struct Broken : std::runtime_error {
    Broken() : std::runtime_error("broken") {}
};

struct ThrowingCommand : CommandData {
    bool Execute(BaseDocument*, GeDialog*) override { throw Broken(); }
};
struct ThrowingMessage : MessageData {
    bool CoreMessage(int, const BaseContainer&) override { throw Broken(); }
};
struct ThrowingTool : ToolData {
    bool MouseInput(BaseDocument*, BaseContainer&, BaseDraw*, EditorWindow*, const BaseContainer&) override {
        throw Broken();
    }
};
struct ThrowingTag : TagData {
    EXECUTIONRESULT Execute(BaseTag*, BaseDocument*, BaseObject*, BaseThread*, int, EXECUTIONFLAGS) override {
        throw Broken();
    }
    bool Read(GeListNode*, HyperFile*, int) override { throw std::bad_alloc(); }
};
struct ThrowingDataType : CustomDataTypeClass {
    int GetId() const override { return 1; }
    const char* GetResourceSym() const override { return "throwing"; }
    std::unique_ptr<CustomDataType> AllocData() const override { throw Broken(); }
    bool CopyData(const CustomDataType*, CustomDataType*, AliasTrans*) const override { throw Broken(); }
    int Compare(const CustomDataType*, const CustomDataType*) const override { throw Broken(); }
    bool WriteData(const CustomDataType*, HyperFile*) const override { throw Broken(); }
    bool ReadData(CustomDataType*, HyperFile*, int) const override { throw 7; }
};

TEST_F(HostGuards, AnswerFailureAndLogTheError) {
    const Testing::LogCapture log;
    BaseContainer settings;
    EXPECT_FALSE(GuardedCommand<ThrowingCommand>().Execute(nullptr, nullptr));
    EXPECT_FALSE(GuardedMessage<ThrowingMessage>().CoreMessage(1, settings));
    EXPECT_FALSE(GuardedTool<ThrowingTool>().MouseInput(nullptr, settings, nullptr, nullptr, settings));
    GuardedTag<ThrowingTag> tag;
    EXPECT_EQ(tag.Execute(nullptr, nullptr, nullptr, nullptr, 0, {}), EXECUTIONRESULT::OK);
    EXPECT_FALSE(tag.Read(nullptr, nullptr, 0));
    const GuardedDataType<ThrowingDataType> dataType;
    EXPECT_EQ(dataType.AllocData(), nullptr);
    EXPECT_FALSE(dataType.CopyData(nullptr, nullptr, nullptr));
    EXPECT_NE(dataType.Compare(nullptr, nullptr), 0);
    EXPECT_FALSE(dataType.WriteData(nullptr, nullptr));
    EXPECT_FALSE(dataType.ReadData(nullptr, nullptr, 0));
    EXPECT_THAT(log.Errors(),
                ElementsAre("Execute failed: broken", "CoreMessage failed: broken", "MouseInput failed: broken",
                            "Execute failed: broken", HasSubstr("Read failed: "), "AllocData failed: broken",
                            "CopyData failed: broken", "Compare failed: broken", "WriteData failed: broken",
                            "ReadData failed"));
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
