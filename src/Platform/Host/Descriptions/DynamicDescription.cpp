#include "Platform/Host/Descriptions/DynamicDescription.h"

#include <algorithm>

#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Values/HyperFile.h"

DescID DynamicDescription::Alloc(const BaseContainer& settings) {
    BaseContainer& values = node_.GetDataInstance()->GetOrMakeContainer(ID_USERDATA);
    int number = 1;
    while (values.Contains(number) || Find(DescID::UserData(number))) ++number;

    const GeData initial = GeData::Default(settings.GetId());
    const GeData& described = settings.GetData(DESC_DEFAULT);
    values.SetData(number, described.GetType() == initial.GetType() ? described : initial);
    entries_.push_back({DescID::UserData(number, settings.GetId()), settings});
    node_.SetDirty(DIRTYFLAGS::DESCRIPTION);
    return entries_.back().id;
}

const BaseContainer* DynamicDescription::Find(const DescID& id) const {
    const auto found = std::ranges::find(entries_, id, &Entry::id);
    return found == entries_.end() ? nullptr : &found->settings;
}

bool DynamicDescription::Set(const DescID& id, const BaseContainer& settings) {
    const auto found = std::ranges::find(entries_, id, &Entry::id);
    if (found == entries_.end()) return false;
    found->settings = settings;
    node_.SetDirty(DIRTYFLAGS::DESCRIPTION);
    return true;
}

bool DynamicDescription::Remove(const DescID& id) {
    const auto found = std::ranges::find(entries_, id, &Entry::id);
    if (found == entries_.end()) return false;
    node_.GetDataInstance()->GetOrMakeContainer(ID_USERDATA).RemoveData(id[1].id);
    entries_.erase(found);
    node_.SetDirty(DIRTYFLAGS::DESCRIPTION);
    return true;
}

bool DynamicDescription::Write(HyperFile& file) const {
    return file.WriteChunk(0, [&] {
        return std::ranges::all_of(
            entries_, [&](const Entry& entry) { return entry.id.Write(file) && file.WriteContainer(entry.settings); });
    });
}

bool DynamicDescription::Read(HyperFile& file) {
    entries_.clear();
    return file.ReadChunk([&](int) {
        while (file.GetRemaining() > 0) {
            Entry& entry = entries_.emplace_back();
            if (!entry.id.Read(file) || !file.ReadContainer(entry.settings)) return false;
        }
        return true;
    });
}
