/*
 * Indexes a modifier's rows once, at construction, so that engine names, engine indices and node
 * ids can be looked up from one another. The rows are checked in the same pass, so a table that
 * exists has unique ids and resolvable engine parameters.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierTable.h"

#include <algorithm>

#include "NativeTools/Assert.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

Core::ExternalParameterContainer::ParameterIds CreateMap(const Core::OperatorDefinition& definition,
                                                         std::initializer_list<const char*> excluded) {
    Core::ExternalParameterContainer::ParameterIds indices;
    const std::vector<Core::ParameterDefinition>& parameters = definition.GetParameters();
    for (int index = 0; index < std::ssize(parameters); ++index)
        if (const char* name = parameters[index].name) indices[name] = index;
    for (const char* name : excluded) indices.erase(name);
    return indices;
}

ModifierTable::ModifierTable(Contents contents) : contents_(std::move(contents)) {
    if (contents_.definition) coreIndices_ = CreateMap(*contents_.definition);
    for (const ModifierParameter& row : contents_.parameters) {
        // The search returns the first row with an id, so a repeated one finds an earlier address:
        // with ids 10, 20, 10 the third row finds the first and throws.
        QV_REQUIRE(FindParameter(row.id) == &row, "{} has two rows for parameter {}", contents_.name, row.id);
        // Row 1000 with engine indices 2 and 5 enters both, 2 to 1000 and 5 to 1000.
        for (const int index : row.GetCoreIndices(contents_.definition)) nodeIds_[index] = row.id;
    }
}

const ModifierParameter* ModifierTable::FindParameter(int id) const {
    const auto found = std::ranges::find(contents_.parameters, id, &ModifierParameter::id);
    return found == contents_.parameters.end() ? nullptr : &*found;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
