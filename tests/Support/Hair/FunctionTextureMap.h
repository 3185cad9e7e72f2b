#pragma once

#include <atomic>
#include <functional>

#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Testing {

/// A texture map whose colour is a function of the texture coordinate. It counts how it is sampled.
class FunctionTextureMap final : public Plumara::ITextureMapSA {
public:
    using Vector3f = Geometry::Vector3f;

    /// From a function that gives a colour, or a grey value.
    template <std::invocable<const Vector3f&> Function>
    explicit FunctionTextureMap(Function function, bool isThreadSafe = true)
        : function_([function](const Vector3f& uvw) { return ToColor(function(uvw)); }), isThreadSafe_(isThreadSafe) {}

    /// The same grey everywhere, which the map may say of itself.
    explicit FunctionTextureMap(float value, bool isThreadSafe = true, bool saysUniform = false)
        : FunctionTextureMap([value](const Vector3f&) { return value; }, isThreadSafe) {
        isUniform_ = saysUniform;
    }

    int GetBatchCallCount() const { return batchCallCount_; }
    /// The number of calls that sampled one coordinate.
    int GetSingleCallCount() const { return singleCallCount_; }

    using ITextureMapSA::Evaluate;

    float Evaluate(const Vector3f& textureCoordinate, const Vector3f* position = nullptr) const override {
        return Plumara::GetGreyValue(Evaluate3(textureCoordinate, position));
    }

    void Evaluate3(const Vector3f* textureCoordinates, int count, Vector3f* colors, void*) const override {
        ++batchCallCount_;
        for (int i = 0; i < count; ++i) colors[i] = function_(textureCoordinates[i]);
    }

    Vector3f Evaluate3(const Vector3f& textureCoordinate, const Vector3f* = nullptr) const override {
        ++singleCallCount_;
        return function_(textureCoordinate);
    }

    void Evaluate(std::shared_ptr<void>&) const override {}
    float Evaluate(void*, const Vector3f& textureCoordinate) const override { return Evaluate(textureCoordinate); }
    Vector3f Evaluate3(void*, const Vector3f& textureCoordinate) const override { return Evaluate3(textureCoordinate); }
    bool IsTextureMappingThreadSafe() const override { return isThreadSafe_; }
    bool HasTextureObjectCoordinateSupport() const override { return false; }
    bool IsUniform() const override { return isUniform_; }

private:
    static Vector3f ToColor(const Vector3f& color) { return color; }
    static Vector3f ToColor(double grey) { return Vector3f::Filled(static_cast<float>(grey)); }

    std::function<Vector3f(const Vector3f&)> function_;
    bool isThreadSafe_;
    bool isUniform_ = false;
    mutable std::atomic<int> batchCallCount_ = 0;
    mutable std::atomic<int> singleCallCount_ = 0;
};

}  // namespace Quorvel::Testing
