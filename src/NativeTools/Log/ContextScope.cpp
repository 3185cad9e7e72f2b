#include "NativeTools/Log/ContextScope.h"

#include <vector>

#include "NativeTools/StringTools.h"
#include "NativeTools/ThreadLocal.h"

namespace Quorvel::Log {
namespace {

ThreadLocal<std::vector<std::wstring>>& ContextStack() {
    static ThreadLocal<std::vector<std::wstring>> stacks;
    return stacks;
}

// Made while the module loads, the stacks outlive the statics that are made later and may log as they end.
[[maybe_unused]] const auto& EarlyContextStack = ContextStack();

}  // namespace

ContextScope::ContextScope(std::string_view text) {
    ContextStack().Get().push_back(ToWideChar(text));
}

ContextScope::~ContextScope() {
    ContextStack().Get().pop_back();
}

std::wstring ContextScope::GetInnermost() {
    const std::vector<std::wstring>& stack = ContextStack().Get();
    return stack.empty() ? std::wstring() : stack.back();
}

}  // namespace Quorvel::Log
