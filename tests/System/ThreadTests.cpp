// A whole groom gives the same bytes whatever the number of threads, and again when it is built again.

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Support/Foundation/ThreadLimit.h"
#include "System/SystemScene.h"

namespace Quorvel::Testing {
namespace {

/// Where two outputs first part, or nothing when they are equal.
std::string Difference(const std::string& name, const std::string& a, const std::string& b) {
    if (a == b) return {};
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return name + " differs from byte " + std::to_string(at - a.begin()) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size()) + "\n";
}

std::string Difference(const StackOutput& a, const StackOutput& b) {
    return Difference("The saved hair", a.hair, b.hair) + Difference("The mesh", a.mesh, b.mesh) +
           Difference("The render", a.render, b.render);
}

/// Builds and evaluates the stack in a new document of its own.
StackOutput BuildAndEvaluate() {
    BaseDocument* doc = InsertBaseDocument(BaseDocument::Alloc());
    SetActiveDocument(doc);
    const FullStack stack;
    StackOutput output = GetOutput(stack);
    KillDocument(doc);
    return output;
}

using FullStackTest = SystemTest;

TEST_F(FullStackTest, GivesTheSameBytesOnOneAndEightThreadsAndWhenBuiltAgain) {
    const StackOutput eight = WithThreads(8, BuildAndEvaluate);
    ASSERT_FALSE(eight.hair.empty() || eight.mesh.empty() || eight.render.empty());
    EXPECT_EQ(Difference(eight, WithThreads(1, BuildAndEvaluate)), "");
    EXPECT_EQ(Difference(eight, WithThreads(8, BuildAndEvaluate)), "");
}

}  // namespace
}  // namespace Quorvel::Testing
