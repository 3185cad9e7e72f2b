/*
 * Counts the holders of a shared token to see when OwnerPtr destroys or releases what it holds.
 */
#include <gtest/gtest.h>

#include "NativeTools/OwnerPtr.h"

namespace Quorvel {
namespace {

// Neither interface has a virtual destructor, so the owner must remember the concrete type.
// ISecond, as the second base, also has a different address from the object.
struct IFirst {
    virtual void First() {}
};

struct ISecond {
    virtual void Second() {}
};

struct Object : IFirst, ISecond {
    explicit Object(std::shared_ptr<int> held) : token(std::move(held)) {}
    std::shared_ptr<int> token;
};

TEST(OwnerPtr, DestroysTheConcreteTypeThroughAnyBase) {
    const auto token = std::make_shared<int>();
    OwnerPtr<ISecond> first = MakeOwnerPtr<ISecond, Object>(token);
    OwnerPtr<ISecond> second = MakeOwnerPtr<ISecond, Object>(token);
    // The object that second held dies here, taking the count from 3 to 2.
    second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(token.use_count(), 2);
    second = nullptr;
    EXPECT_EQ(token.use_count(), 1);
}

TEST(OwnerPtr, SharedPointerTakesOverTheOneRelease) {
    const auto token = std::make_shared<int>();
    std::shared_ptr<void> shared = ToOwnerPtr<void>(token).ToShared();
    EXPECT_EQ(shared, token);
    EXPECT_EQ(token.use_count(), 2);
    shared.reset();
    EXPECT_EQ(token.use_count(), 1);
    // With no release function nothing is freed, and token stays the sole owner.
    EXPECT_EQ(OwnerPtr<int>(token.get(), nullptr).ToShared(), token);
}

}  // namespace
}  // namespace Quorvel
