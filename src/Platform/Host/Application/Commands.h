#pragma once

#include "Platform/Host/Values/BaseContainer.h"

/// Does in the active document what choosing a class from a menu does: runs a command (an entry of its submenu when
/// `subId` is not 0), picks a tool, or makes an object, as one undo step, at the top of the scene.
/// False for any other id and when the command fails.
bool CallCommand(int id, int subId = 0);

// A menu is a container with these keys, each of which may repeat.
inline constexpr int MENURESOURCE_SEPARATOR = 2;  ///< The integer 1.
inline constexpr int MENURESOURCE_COMMAND = 3;    ///< "PLUGIN_CMD_" and an id.
inline constexpr int MENURESOURCE_SUBTITLE = 4;   ///< The menu's title.
inline constexpr int MENURESOURCE_SUBMENU = 5;    ///< A menu.

/// The main menu, "M_EDITOR", to read or extend; null for any other name.
BaseContainer* GetMenuResource(const String& name);

/// Whether a menu, or a menu inside it, has this command or title.
bool SearchMenuResource(const BaseContainer& menu, const String& text);

/// The position in the main menu of the submenu with this title, for `InsDataAfter`; `NOTOK` when there is none.
int SearchPluginMenuResource(const String& title = "IDS_EDITOR_PLUGINS");

namespace Host {

/// Puts the main menu back as it is at the start.
void ResetMenus();

}  // namespace Host
