#pragma once

#include <map>
#include <string>

#include "Plugins/Maxon/C4D/Plumara/Private/Interface/ValueGui.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Shows an integer as a scrolling list, of which one item is picked. The value is that item's key.
class CustomGuiLongList : public ValueGui {
public:
    static constexpr int Id = PluginId::CustomGuiLongList;
    static constexpr const char* ResourceSymbol = "LONGLIST";
    static constexpr int ParameterType = DTYPE_LONG;

    /// An item's gadget is `FirstItem` plus its position in the order of the keys.
    enum Gadget { ScrollGroup = 1002, ItemGroup = 1003, FirstItem = 1100 };

    /// For `GetDDescription`: gives a parameter its items, as texts by key.
    static void AddItemsToDescription(Description* description, int id, const std::map<int, std::string>& items);

    explicit CustomGuiLongList(const BaseContainer& settings);

    // -1 for what is not in the list.
    int GetValueFromListIndex(int position) const;
    int GetListIndexFromValue(int key) const;

    bool CreateLayout() override;
    bool InitValues() override;
    bool Command(int id, const BaseContainer& message) override;
    bool SetData(const TriState<GeData>& data) override;
    TriState<GeData> GetData() override { return {GetValueFromListIndex(selectedPosition_), isMixed_}; }

private:
    int selectedPosition_ = NOTOK;
    bool isMixed_ = false;
    std::map<int, String> items_;
};

using CustomGuiLongListData = ValueGuiData<CustomGuiLongList>;

bool RegisterCustomGUILongList();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
