#pragma once

// The everyday host utilities in one include, for source files. Headers include only what they need.

#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/HostMath.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Nodes/Notifications.h"
#include "Plugins/Maxon/C4D/Nodes/UserData.h"
#include "Plugins/Maxon/C4D/Nodes/Values.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plugins/Maxon/C4D/Scene/Tags.h"
#include "Plugins/Maxon/C4D/Strings.h"
