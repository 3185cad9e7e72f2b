#pragma once

// Adjusting a description while the host builds it, and refreshing the attribute manager that shows it.
// The writers do nothing for a null description or a parameter that it lacks.

#include <vector>

#include "Platform/Host/Descriptions/Description.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The custom GUI that shows a parameter's `DESC_CYCLE` as a drop-down list.
inline constexpr int CUSTOMGUI_CYCLE = 200000180;

/// Makes the attribute manager show the present values.
void RefreshAttributeManager();
void SetAttributesManagerToObjectMode();
void SetAttributesManagerToTagMode();

bool DescriptionContainsParameter(const Description* description, int id);

/// A parameter's settings; null when it is missing, or when the description is wanted for another parameter only.
BaseContainer* GetWantedSettings(Description* description, int id);

// Write one key of a parameter's settings.
void SetGUIDescriptionBool(Description* description, int id, int key, bool value);
void SetGUIDescriptionInt32(Description* description, int id, int key, int value);
void SetGUIDescriptionFloat(Description* description, int id, int key, double value);
void SetGUIDescriptionString(Description* description, int id, int key, const String& value);

/// Sets the name and the short name.
void C4DGUISetParameterLabel(Description* description, int id, const String& label);

/// Makes a bitmap a push button with a tooltip.
void C4DGUISetBitmapButtonTooltip(Description* description, int id, const String& tooltip);

void C4DGUIHideAttribute(Description* description, int id, bool hide);
void C4DGUIHideAttributes(Description* description, const std::vector<int>& ids, bool hide);
void C4DGUISetInExcludeListSize(Description* description, int id, int size);
void C4DGUISetInExcludeListSelectable(Description* description, int id);

/// Shows a bool as a button whose caption tells its state.
bool C4DGUIMakeToggleButton(const GeListNode* node, Description* description, int id, const String& offLabel,
                            const String& onLabel);

}  // namespace Quorvel::Plugins::Maxon::C4D
