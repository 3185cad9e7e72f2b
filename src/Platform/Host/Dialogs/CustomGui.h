#pragma once

#include "Platform/Host/Dialogs/GeDialog.h"
#include "Platform/Host/Plugins/BaseData.h"

/// A value that may stand for several that differ.
template <class T>
struct TriState {
    T value = {};
    bool isMixed = false;

    const T& GetValue() const { return value; }
    bool GetTri() const { return isMixed; }
};

/// A gadget that is a dialog of its own.
class iCustomGui : public GeDialog {
public:
    virtual bool SetData(const TriState<GeData>&) { return true; }
    virtual TriState<GeData> GetData() { return {}; }

    /// The id of its gadget in the dialog that holds it.
    int GetId() const { return id_; }
    bool SendParentMessage(const BaseContainer& message);

private:
    friend class GeDialog;

    GeDialog* parent_ = nullptr;
    int id_ = 0;
};

/// The class of a custom GUI. Its GUIs are reached through their virtual functions, so it installs no library.
class CustomGuiData : public BaseData {
public:
    virtual int GetId() const = 0;
    /// Its name in description files.
    virtual const char* GetResourceSym() const = 0;
    /// The types of parameter that it can show.
    virtual std::vector<int> GetResourceDataType() const = 0;

    /// `settings` are those of the parameter, or those given to `AddCustomGui`.
    virtual std::unique_ptr<iCustomGui> Alloc(const BaseContainer& settings) = 0;
};

bool RegisterCustomGuiPlugin(const String& name, int info, std::unique_ptr<CustomGuiData> data);
