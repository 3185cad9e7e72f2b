#pragma once

#include <initializer_list>
#include <map>
#include <vector>

#include "Core/ExternalParameterContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArray.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierParameter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/AttributeButtons.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The index of each parameter of an operator by its name.
Core::ExternalParameterContainer::ParameterIds CreateMap(const Core::OperatorDefinition& definition,
                                                         std::initializer_list<const char*> excluded = {});

/// What a `TableModifier` class declares. Each class makes one, on first use.
class ModifierTable {
public:
    /// The settings of a list of items, one array parameter each. A member shows the element of the item whose index
    /// the parameter `indexId` holds, and its row gives new items their default.
    struct ItemArrays {
        int indexId = 0;
        std::vector<ParameterArray::Description> arrays = {};
    };

    struct Contents {
        /// The class's name, which its console lines begin with.
        const char* name;
        /// The engine's operator; null for none.
        const Core::OperatorDefinition* definition = nullptr;
        std::vector<PlugId> plugs = {PlugId::InputStrands, PlugId::OutputStrands};
        /// One row an id. A parameter without a row has no default, and changing it invalidates nothing.
        std::vector<ModifierParameter> parameters = {};
        std::vector<ButtonDescription> buttons = {};
        ItemArrays items = {};
        /// What the console lines call the input and the output.
        const char* strandsNoun = "guides";
    };

    /// Throws for an id that has two rows, and for a row that names a parameter which the operator lacks.
    explicit ModifierTable(Contents contents);

    const Contents& GetContents() const { return contents_; }
    /// Null for an id without a row.
    const ModifierParameter* FindParameter(int id) const;

    const Core::ExternalParameterContainer::ParameterIds& GetCoreIndices() const { return coreIndices_; }
    /// The node's id for the index of each of the operator's parameters that has one.
    const std::map<int, int>& GetNodeIds() const { return nodeIds_; }

private:
    Contents contents_;
    Core::ExternalParameterContainer::ParameterIds coreIndices_;
    std::map<int, int> nodeIds_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
