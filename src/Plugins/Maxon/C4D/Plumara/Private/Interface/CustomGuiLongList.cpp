/*
 * Presents a map of integer keys and texts as radio rows and turns clicks into value requests. The
 * items travel inside the parameter's settings: the description side stores them there, and the
 * constructor reads them back into a map sorted by key, whose order fixes the rows and their
 * gadget ids. A click goes from gadget id to position to key and on to the host. The host's answer
 * goes from key back to position in SetData, which then refreshes the rows.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiLongList.h"

#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// The container of the items among the parameter's settings.
constexpr int ItemsSetting = 1001;

constexpr int Width = 300, ListHeight = 60, ItemHeight = 10;
constexpr int RowCount = 5;

}  // namespace

void CustomGuiLongList::AddItemsToDescription(Description* description, int id,
                                              const std::map<int, std::string>& items) {
    BaseContainer* settings = GetWantedSettings(description, id);
    if (!settings) return;
    BaseContainer texts;
    for (const auto& [key, text] : items) texts.SetString(key, text);
    settings->SetContainer(ItemsSetting, std::move(texts));
}

CustomGuiLongList::CustomGuiLongList(const BaseContainer& settings) {
    const BaseContainer texts = settings.GetContainer(ItemsSetting);
    for (const auto& [key, text] : texts) items_[key] = texts.GetString(key, "?");
}

int CustomGuiLongList::GetValueFromListIndex(int position) const {
    // With keys 3, 7 and 9, position 1 gives 7, while -1 and 3 give NOTOK. The range check must
    // come first, as std::next past the end is undefined.
    return position >= 0 && position < std::ssize(items_) ? std::next(items_.begin(), position)->first : NOTOK;
}

int CustomGuiLongList::GetListIndexFromValue(int key) const {
    const auto found = items_.find(key);
    return found == items_.end() ? NOTOK : static_cast<int>(std::distance(items_.begin(), found));
}

bool CustomGuiLongList::CreateLayout() {
    ScrollGroupBegin(ScrollGroup, BFH_SCALEFIT, SCROLLGROUP_VERT | SCROLLGROUP_BORDERIN, Width, ListHeight);
    GroupBegin(ItemGroup, BFH_SCALEFIT, 1, RowCount);
    GroupSpace(0, 0);
    int gadget = FirstItem;
    for (const auto& [key, text] : items_) AddRadioText(gadget++, BFH_SCALEFIT, Width, ItemHeight, text);
    GroupEnd();
    GroupEnd();
    return ValueGui::CreateLayout();
}

bool CustomGuiLongList::InitValues() {
    // Every row is written, so the previous mark goes away; a position of NOTOK matches no row and
    // clears them all.
    for (int position = 0; position < std::ssize(items_); ++position)
        SetBool(FirstItem + position, position == selectedPosition_);
    return true;
}

bool CustomGuiLongList::Command(int id, const BaseContainer& message) {
    if (id < FirstItem) return ValueGui::Command(id, message);
    // Gadget 1102 is position 2.
    selectedPosition_ = id - FirstItem;
    RequestValue(GetValueFromListIndex(selectedPosition_));
    return true;
}

bool CustomGuiLongList::SetData(const TriState<GeData>& data) {
    selectedPosition_ = GetListIndexFromValue(data.GetValue().GetInt32());
    isMixed_ = data.GetTri();
    return InitValues();
}

bool RegisterCustomGUILongList() {
    return CustomGuiLongListData::Register(StringId::CustomGuiLongList);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
