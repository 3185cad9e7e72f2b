#pragma once

#include <vector>

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/Flags.h"

/// The passes that a call of `Execute` belongs to.
enum class EXECUTIONFLAGS { NONE = 0, ANIMATION = 2, EXPRESSION = 4, CACHEBUILDING = 8, RENDER = 0x80 };
HOST_FLAG_SET(EXECUTIONFLAGS)

enum class EXECUTIONRESULT { OK = 0, USERBREAK = 1 };

inline constexpr int EXECUTIONPRIORITY_EXPRESSION = 3000;
/// Caches are built at this priority: calls of a higher one come after them.
inline constexpr int EXECUTIONPRIORITY_GENERATOR = 5000;

/// The calls of `Execute` that one evaluation makes: by rising priority, and in the order of the scene within one.
class PriorityList {
public:
    struct Call {
        BaseLink node;
        int priority;
        EXECUTIONFLAGS flags;
    };

    void Add(const BaseList2D* node, int priority, EXECUTIONFLAGS flags) {
        calls_.push_back({BaseLink(node), priority, flags});
    }

    /// In the order in which they were added.
    const std::vector<Call>& GetCalls() const { return calls_; }

private:
    std::vector<Call> calls_;
};
