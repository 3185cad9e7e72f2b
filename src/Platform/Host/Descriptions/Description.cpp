#include "Platform/Host/Descriptions/Description.h"

#include <algorithm>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"

bool Description::LoadDescription(int id) {
    const String name = Host::GetDescriptionName(id);
    if (name.IsEmpty()) GePrint("No description is registered under " + String::IntToString(id));
    return !name.IsEmpty() && LoadDescription(name);
}

bool Description::LoadDescription(const String& name) {
    String error;
    const auto stored = Host::FindDescription(name, error);
    if (!stored) {
        GePrint(error);
        return false;
    }
    for (const DescriptionEntry& entry : *stored) SetParameter(entry.id, entry.settings, entry.group);
    return true;
}

const DescriptionEntry* Description::Find(const DescID& id) const {
    const auto found = std::ranges::find(entries_, id, &DescriptionEntry::id);
    return found == entries_.end() ? nullptr : &*found;
}

const DescriptionEntry* Description::FindByName(const String& name) const {
    const auto found = std::ranges::find_if(entries_, [&](const DescriptionEntry& entry) {
        return entry.GetType() != DTYPE_GROUP && entry.GetType() != DTYPE_SEPARATOR &&
               (entry.settings.GetString(DESC_NAME) == name || entry.settings.GetString(DESC_SHORT_NAME) == name);
    });
    return found == entries_.end() ? nullptr : &*found;
}

BaseContainer* Description::GetParameterI(const DescID& id) {
    const auto found = std::ranges::find(entries_, id, &DescriptionEntry::id);
    return found == entries_.end() ? nullptr : &found->settings;
}

bool Description::SetParameter(const DescID& id, BaseContainer settings, const DescID& group) {
    if (id.GetDepth() == 0) return false;
    const auto found = id[0].id == 0 ? entries_.end() : std::ranges::find(entries_, id, &DescriptionEntry::id);
    (found == entries_.end() ? entries_.emplace_back() : *found) = {id, std::move(settings), group};
    return true;
}

BaseContainer GetCustomDataTypeDefault(int type) {
    BaseContainer settings(type);
    if (const auto dataClass = CustomDataTypeClass::Find(type)) dataClass->GetDefaultProperties(settings);
    return settings;
}
