/*
 * Builds two ways to reach the operators: a menu in the host's menu bar and a command with a
 * submenu of its own. Both walk the same operator list, in which a special id stands for a
 * separator; the menu bar shows separators and the submenu leaves them out. Entries of the menu
 * bar name a command by a string, whereas submenu entries are keyed by the plug-in id itself.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Plugins/CommandData.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

String GetCommandEntry(int id) {
    return String("PLUGIN_CMD_") + String::IntToString(id);
}

class OperatorsMenuCommand : public CommandData {
public:
    bool GetSubContainer(BaseDocument*, BaseContainer& submenu) override {
        constexpr int TitleId = 1;
        BaseContainer entries;
        entries.SetString(TitleId, "Add Operator");
        // "&i" and an id make the host show that plug-in's icon.
        for (const int id : GetPlumaraOperatorsList())
            if (id != OperatorListSeparator) entries.SetString(id, GetObjectName(id) + "&i" + String::IntToString(id));
        submenu.InsData(0, entries);
        return true;
    }

    bool ExecuteSubID(BaseDocument*, int subId, GeDialog*) override {
        // The id is the key of the chosen entry, which GetSubContainer set to the operator's
        // plug-in id, so it can be called as it is.
        CallCommand(subId);
        return true;
    }
};

}  // namespace

void CreatePlumaraMenu() {
    BaseContainer* menuBar = GetMenuResource("M_EDITOR");
    // The About entry marks a menu that is already built, so it must stay in the menu; without
    // this check a second call would add another copy.
    if (!menuBar || SearchMenuResource(*menuBar, GetCommandEntry(PluginId::AboutPlumaraDialogCommand))) return;

    BaseContainer menu;
    const auto add = [&](int id) {
        // InsData appends even when the id is present, so the entries that share an id all
        // survive; SetData would overwrite them.
        id == OperatorListSeparator ? menu.InsData(MENURESOURCE_SEPARATOR, 1)
                                    : menu.InsData(MENURESOURCE_COMMAND, GetCommandEntry(id));
    };
    menu.InsData(MENURESOURCE_SUBTITLE, String("Plumara"));
    add(PluginId::SelectGroomDialogCommand);
    add(PluginId::GenerateGroomCommand);
    for (const int id : GetPlumaraOperatorsList()) add(id);
    add(OperatorListSeparator);
    add(PluginId::AboutPlumaraDialogCommand);

    const int pluginsMenu = SearchPluginMenuResource();
    pluginsMenu == NOTOK ? menuBar->InsData(MENURESOURCE_SUBMENU, menu)
                         : menuBar->InsDataAfter(MENURESOURCE_SUBMENU, menu, pluginsMenu);
}

bool RegisterOperatorsMenuCommand() {
    const String name = GeLoadString(StringId::OperatorsMenuCommand);
    return RegisterCommandPlugin(PluginId::OperatorsMenuCommand, name, 0, nullptr, name,
                                 std::make_unique<GuardedCommand<OperatorsMenuCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
