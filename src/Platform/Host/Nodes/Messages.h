#pragma once

#include <memory>

#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Values/DescID.h"

// Node messages, each with the type that its data points to.
inline constexpr int MSG_UPDATE = 5;                              ///< None. Points or other contents were changed.
inline constexpr int MSG_CHANGE = 7;                              ///< None. The container was changed directly.
inline constexpr int MSG_MULTI_DOCUMENTIMPORTED = 13;             ///< None. The node's document was opened.
inline constexpr int MSG_DESCRIPTION_INITUNDO = 16;               ///< `DescriptionInitUndo`
inline constexpr int MSG_DESCRIPTION_COMMAND = 18;                ///< `DescriptionCommand`
inline constexpr int MSG_DESCRIPTION_POSTSETPARAMETER = 19;       ///< `DescriptionPostSetValue`
inline constexpr int MSG_MENUPREPARE = 22;                        ///< The `BaseDocument`. Made from a menu.
inline constexpr int MSG_RETRIEVEPRIVATEDATA = 23;                ///< `RetrievePrivateData`
inline constexpr int MSG_DESCRIPTION_GETBITMAP = 27;              ///< `DescriptionGetBitmap`
inline constexpr int MSG_MOVE_FINISHED = 32;                      ///< None. A drag of the object has ended.
inline constexpr int MSG_MULTI_RENDERNOTIFICATION = 1001071;      ///< `RenderNotificationData`
inline constexpr int MSG_MOVE_START = 1021543;                    ///< None. A drag of the object begins.
inline constexpr int MSG_NOTIFY_EVENT = 1024639;                  ///< `NotifyEventData`
inline constexpr int MSG_DESCRIPTION_INEX_DELETED = 1036464;      ///< `DescriptionInExChange`
inline constexpr int MSG_DESCRIPTION_INEX_ADDED = 1036465;        ///< `DescriptionInExChange`
inline constexpr int MSG_DESCRIPTION_INEX_SELCHANGED = 1037151;   ///< `DescriptionInExChange`
inline constexpr int MSG_DESCRIPTION_IMPEXPORT_INIT = 200000288;  ///< None. A saver's options are about to be shown.
inline constexpr int MSG_GETEVALUATIONFAILURE = 200000300;        ///< `String`. See `Host::FindEvaluationFailure`.
inline constexpr int MSG_GETDRAWFAILURE = 200000301;              ///< `String`. See `Host::DrawDocument`.

/// The artist is about to change a parameter, and an undo step is open.
struct DescriptionInitUndo {
    BaseDocument* doc = nullptr;
    DescID descid;
};

/// A button was pressed.
struct DescriptionCommand {
    DescID id;
};

/// A parameter was set.
struct DescriptionPostSetValue {
    const DescID* descid = nullptr;
};

/// Asks for the picture of a bitmap button.
struct DescriptionGetBitmap {
    DescID id;
    std::shared_ptr<BaseBitmap> bitmap;
};

/// The artist added, removed or (de)selected an entry of an in/exclude list.
struct DescriptionInExChange {
    DescID id;
    BaseList2D* object = nullptr;
};

/// A request from one plug-in to a node of another.
struct RetrievePrivateData {
    int key = 0;
    GeData* result = nullptr;
};

/// A render starts or ends.
struct RenderNotificationData {
    BaseDocument* doc = nullptr;
    bool start = false;
    /// False for a render into the viewport.
    bool external = true;
};

/// Something happened to a node that the receiver listens to.
struct NotifyEventData {
    BaseDocument* doc = nullptr;
    BaseList2D* node = nullptr;
    NOTIFY_EVENT event = NOTIFY_EVENT::NONE;
    /// What was recorded, for `NOTIFY_EVENT::UNDO`.
    UNDOTYPE undoType = UNDOTYPE::NONE;
};
