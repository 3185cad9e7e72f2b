#pragma once

#include "Platform/Host/Plugins/TagData.h"

// Parameters of a constraint tag.
inline constexpr int ID_CA_CONSTRAINT_TAG_PSR = 1002;  ///< Switches following on.
inline constexpr int ID_CA_CONSTRAINT_TAG_LOCAL_P = 2210;
inline constexpr int ID_CA_CONSTRAINT_TAG_LOCAL_R = 2211;
inline constexpr int ID_CA_CONSTRAINT_TAG_LOCAL_S = 2213;
inline constexpr int ID_CA_CONSTRAINT_TAG_TARGET = 30001;
inline constexpr int ID_CA_CONSTRAINT_TAG_FOLLOW_P = 30004;
inline constexpr int ID_CA_CONSTRAINT_TAG_FOLLOW_S = 30005;
inline constexpr int ID_CA_CONSTRAINT_TAG_FOLLOW_R = 30006;
/// A sub-container of three vectors, which are applied in the target's space.
inline constexpr int ID_CA_CONSTRAINT_TAG_OFFSET = 30009;
inline constexpr int ID_CA_CONSTRAINT_OFFSET_P = 1000;
inline constexpr int ID_CA_CONSTRAINT_OFFSET_S = 1001;
inline constexpr int ID_CA_CONSTRAINT_OFFSET_R = 1002;

namespace Host {

/// `Tconstraint`: in each expression pass, gives its object the position, scale and rotation of a target.
/// Each is taken in the world or, when it is marked local, relative to the two objects' parents.
class ConstraintTag : public TagData {
public:
    bool Init(GeListNode* node) override;
    EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override;
};

}  // namespace Host
