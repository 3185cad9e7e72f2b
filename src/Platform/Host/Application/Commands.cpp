/*
 * Carries out menu choices in the active document and keeps the main menu, a tree of containers
 * that callers may extend in place. CallCommand tries an id as a command, then as an object, then
 * as a tool, and requests an evaluation when one succeeds.
 */
#include "Platform/Host/Application/Commands.h"

#include <algorithm>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Plugins/Registry.h"

namespace {

BaseContainer MakeMainMenu() {
    BaseContainer menu;
    for (const char* title : {"IDS_EDITOR_FILE", "IDS_EDITOR_PLUGINS", "IDS_EDITOR_HELP"}) {
        BaseContainer submenu;
        submenu.InsData(MENURESOURCE_SUBTITLE, title);
        // All submenus share one key, so they are told apart by position or title.
        menu.InsData(MENURESOURCE_SUBMENU, std::move(submenu));
    }
    return menu;
}

BaseContainer mainMenu = MakeMainMenu();

bool CreateObject(BaseDocument& doc, int type) {
    BaseObject* object = doc.InsertObject(BaseObject::Alloc(type));
    // An unknown type ends here, before an undo step is opened.
    if (!object) return false;
    doc.StartUndo();
    doc.AddUndo(UNDOTYPE::NEWOBJ, object);
    // Before the selection changes: a new object may want to know what it was made for.
    object->Message(MSG_MENUPREPARE, &doc);
    doc.SetActiveObject(object);
    doc.EndUndo();
    return true;
}

bool Run(BaseDocument& doc, int id, int subId) {
    if (const auto plugin = FindPlugin(id, PLUGINTYPE::COMMAND)) {
        auto& command = static_cast<CommandData&>(*plugin->instance);
        return subId == 0 ? command.Execute(&doc, nullptr) : command.ExecuteSubID(&doc, subId, nullptr);
    }
    if (FindPlugin(id, PLUGINTYPE::OBJECT)) return CreateObject(doc, id);
    // Ids in this range, both ends included, count as tools without being registered.
    const bool isTool =
        FindPlugin(id, PLUGINTYPE::TOOL) || (id >= ID_MODELING_LIVESELECTION && id <= ID_MODELING_ROTATE);
    if (isTool) doc.SetAction(id);
    return isTool;
}

}  // namespace

bool CallCommand(int id, int subId) {
    BaseDocument* doc = GetActiveDocument();
    if (!doc || !Run(*doc, id, subId)) return false;
    EventAdd();
    return true;
}

BaseContainer* GetMenuResource(const String& name) {
    return name == "M_EDITOR" ? &mainMenu : nullptr;
}

bool SearchMenuResource(const BaseContainer& menu, const String& text) {
    return std::ranges::any_of(menu, [&](const BaseContainer::Entry& entry) {
        // A submenu's title is an entry inside it, so the recursion finds titles as well as
        // commands, at any depth.
        const BaseContainer* submenu = entry.data.GetContainer();
        return submenu ? SearchMenuResource(*submenu, text) : entry.data == text;
    });
}

int SearchPluginMenuResource(const String& title) {
    // Looks at direct submenus and counts every entry on the way. In the initial menu,
    // "IDS_EDITOR_PLUGINS" is at 1.
    for (int index = 0; index < mainMenu.GetCount(); ++index) {
        const BaseContainer* submenu = mainMenu.GetIndexData(index)->GetContainer();
        if (submenu && submenu->GetString(MENURESOURCE_SUBTITLE) == title) return index;
    }
    return NOTOK;
}

void Host::ResetMenus() {
    mainMenu = MakeMainMenu();
}
