#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <variant>

#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Plugins/Registry.h"

namespace py = pybind11;

struct DescriptionEntry;

namespace Host {

/// `host.Error`. Python takes only text for its message, and leaves it empty where it meets other bytes.
struct ScriptError : std::runtime_error {
    explicit ScriptError(const String& text) : std::runtime_error(text.Escaped().Utf8()) {}
};

/// `host.Node`: a script's hold on a node, which may be freed meanwhile.
struct ScriptNodeRef {
    /// Throws once the node is gone.
    BaseList2D& Get() const;
    /// Throws for other nodes too.
    BaseObject& GetObject() const;

    BaseLink link;
};

/// None for null.
std::optional<ScriptNodeRef> Wrap(const BaseList2D* node);

using IdOrName = std::variant<int, std::string>;
using Triple = std::array<double, 3>;

/// What exists, for a message that refuses what was asked for: the names that come close to it when there are many,
/// else all of them, such as `there are "Arnold", "Octane" and "Redshift"`.
std::string DescribeChoices(std::vector<std::string> names, const std::string& asked);
/// Only the names that come close, such as `these come close: "Render Count"`; empty where none does.
std::string DescribeCloseChoices(std::vector<std::string> names, const std::string& asked);

/// The id of a registered class of one of some kinds.
int FindClass(const IdOrName& key, std::initializer_list<PLUGINTYPE> kinds);

BaseDocument& GetScriptDocument();

/// Throws unless all three are finite.
Vector ToVector(const Triple& numbers);
Filename ToFilename(const py::handle& path);
py::object ToPython(const GeData& value);
/// For a bool, number, text, path or None.
GeData ToPlainValue(const py::handle& value);
/// For any parameter of a node.
GeData ToParameterValue(const py::handle& value, const BaseList2D& node, const DescriptionEntry& entry);

/// Lets the main loop run until it is idle.
void Settle();

/// Does something once the main loop is idle, then lets it run again. `action` gives false, and a reason, to fail.
/// Python's lock is let go meanwhile, since plug-ins run scripts on other threads too.
void Act(const std::function<bool(String* error)>& action);

void BindNodes(py::module_& module);
void BindDocuments(py::module_& module);
void BindViewport(py::module_& module);
void BindDialogs(py::module_& module);

}  // namespace Host
