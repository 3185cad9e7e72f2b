#pragma once

#include <list>

#include "Platform/Host/Dialogs/Gadget.h"

enum class DLG_TYPE { MODAL = 10, ASYNC = 20 };

/// A dialog without a window. Tests and scripts work it through DialogUser.h.
/// Its gadgets stay readable after it has closed, until it is opened again. A call for a gadget that is not there
/// gives false.
class GeDialog {
public:
    GeDialog() = default;
    virtual ~GeDialog();
    GeDialog(const GeDialog&) = delete;
    GeDialog& operator=(const GeDialog&) = delete;

    // Callbacks

    /// Adds the gadgets, each time that the dialog opens. `InitValues` follows.
    virtual bool CreateLayout() { return true; }
    virtual bool InitValues() { return true; }
    /// A gadget was used; `message` is the action message.
    virtual bool Command(int /*id*/, const BaseContainer& /*message*/) { return true; }
    /// Gets every message first; by default hands action messages to `Command`.
    virtual int Message(const BaseContainer& message, BaseContainer& result);
    /// Gets the core messages while the dialog is open.
    virtual bool CoreMessage(int /*id*/, const BaseContainer& /*message*/) { return true; }
    virtual void Timer(const BaseContainer& /*message*/) {}

    // Life

    /// A modal dialog is closed again when this returns. The place and size are kept for `GetBounds`.
    bool Open(DLG_TYPE type, int pluginId, int x = -1, int y = -1, int width = 0, int height = 0);
    bool Close();
    bool IsOpen() const { return isOpen_; }
    /// Opens the dialog as part of a stored layout.
    bool RestoreLayout(int pluginId) { return Open(DLG_TYPE::ASYNC, pluginId); }
    int GetPluginId() const { return pluginId_; }
    const std::array<int, 4>& GetBounds() const { return bounds_; }

    void SetTitle(String title) { title_ = std::move(title); }
    const String& GetWindowTitle() const { return title_; }
    /// Any interval above 0 has `Timer` called once in each round of the main loop.
    void SetTimer(int milliseconds) { timerInterval_ = milliseconds; }
    int GetTimer() const { return timerInterval_; }

    // Layout

    bool GroupBegin(int id, int flags, int columns, int rows, const String& title = {}, int width = 0, int height = 0);
    bool ScrollGroupBegin(int id, int flags, int scrollFlags, int width = 0, int height = 0);
    bool GroupEnd();
    bool GroupBorderSpace(int left, int top, int right, int bottom);
    bool GroupSpace(int x, int y);
    bool GroupBorderNoTitle(int border);
    /// Empties a group; gadgets go into it until `LayoutChanged`.
    bool LayoutFlushGroup(int id);
    bool LayoutChanged(int id);

    bool AddStaticText(int id, int flags, int width, int height, const String& text, int border = BORDER_NONE);
    bool AddButton(int id, int flags, int width, int height, const String& caption);
    bool AddCheckbox(int id, int flags, int width, int height, const String& caption);
    bool AddRadioText(int id, int flags, int width, int height, const String& caption);
    bool AddEditText(int id, int flags, int width = 0, int height = 0);
    bool AddMultiLineEditText(int id, int flags, int width, int height, int style);
    bool AddEditSlider(int id, int flags, int width = 0, int height = 0);
    bool AddUserArea(int id, int flags, int width, int height);
    /// The area stays the caller's.
    bool AttachUserArea(GeUserArea& area, int id);
    /// Makes a registered custom GUI, which the dialog owns; null for an unknown type.
    iCustomGui* AddCustomGui(int id, int type, const String& name, int flags, int width, int height,
                             const BaseContainer& settings);

    // Values

    bool SetString(int id, const String& text);
    bool SetBool(int id, bool value);
    /// A number that is typed in is kept within `minimum` and the greater of `maximum` and `typedMaximum`.
    bool SetFloat(int id, double value, double minimum, double maximum, double step, double typedMaximum = 0);
    bool GetString(int id, String& text) const;
    bool GetBool(int id, bool& value) const;
    bool GetFloat(int id, double& value) const;

    bool Enable(int id, bool isEnabled);
    /// Gives a gadget the focus.
    bool Activate(int id);
    bool IsActive(int id) const { return activeGadget_ == id; }
    /// Sends a message to a custom GUI.
    bool SendMessage(int id, const BaseContainer& message);

    /// In the order in which they were added.
    const std::list<Host::Gadget>& GetGadgets() const { return gadgets_; }
    const Host::Gadget* FindGadget(int id) const;
    Host::Gadget* FindGadget(int id);

protected:
    /// Builds the gadgets afresh.
    bool BuildLayout();
    /// What happens while the dialog is modal: by default, the modal handler works it once.
    virtual void RunModal();

private:
    Host::Gadget& Add(Host::Gadget::Kind kind, int id, int flags, int width, int height, const String& text = {});

    std::list<Host::Gadget> gadgets_;
    std::vector<Host::Gadget*> openGroups_;
    String title_;
    std::array<int, 4> bounds_{};
    int pluginId_ = 0;
    int timerInterval_ = 0;
    int activeGadget_ = NOTOK;
    bool isOpen_ = false;
};

/// Asks for a name, starting from `name`; false when the user cancels.
bool RenameDialog(String* name);
