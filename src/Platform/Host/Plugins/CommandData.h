#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Plugins/BaseData.h"

/// A command of the menus. `doc` is the active document.
class CommandData : public BaseData {
public:
    virtual bool Execute(BaseDocument* /*doc*/, GeDialog* /*parent*/) { return true; }

    /// Fills the command's submenu; false when it has none.
    virtual bool GetSubContainer(BaseDocument* /*doc*/, BaseContainer& /*submenu*/) { return false; }
    /// Runs an entry of the submenu.
    virtual bool ExecuteSubID(BaseDocument* doc, int /*subId*/, GeDialog* parent) { return Execute(doc, parent); }

    /// Lets the command reopen its dialog as part of a stored layout.
    virtual bool RestoreLayout(void* /*data*/) { return true; }
};
