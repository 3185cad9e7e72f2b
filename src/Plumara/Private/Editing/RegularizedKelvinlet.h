#pragma once

#include <cstdint>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// The load on the medium. The numbers are stored in scenes.
enum class KelvinletType : std::int32_t { Grab, Twist, Scale, Pinch, Affine };

/// How an endless elastic medium gives way to a load around a centre, in space (D = 3) or in a plane (D = 2).
/// After de Goes and James, "Regularized Kelvinlets: Sculpting Brushes based on Fundamental Solutions of Elasticity".
class RegularizedKelvinlet {
public:
    template <int D>
    using Vector = Geometry::Matrix<D, 1, float>;
    template <int D>
    using Tensor = Geometry::Matrix<D, D, float>;

    enum Integration : std::int32_t { Euler = 0, RK4 = 1 };

    /// From 0 for a medium that compresses freely to 0.5 for one that keeps its volume.
    void SetPoissonRatio(float ratio);

    /// The load matrix of `Pinch` and `Affine`.
    template <int D>
    void SetPinchMatrix(const Tensor<D>& matrix) {
        std::get<Tensor<D>>(pinchMatrices_) = matrix;
    }
    template <int D>
    Tensor<D> GetPinchMatrix() const {
        return std::get<Tensor<D>>(pinchMatrices_);
    }

    /// A plane has only one axis to turn about; the first coordinate is the amount.
    template <int D>
    Vector<D> GetTwistAxis() const {
        if constexpr (D == 3) {
            return twistAxis_;
        } else {
            return {1, 0};
        }
    }

    // The displacement of each point under the load that `type_` names. Only a grab takes the force, and only the
    // others the amount. With `isStrand` the first point is a root, which stays. Where the material or the radius
    // gives no finite answer, nothing moves.

    std::vector<Vector3f> GetDisplacements(const Vector3f& center, const Vector3f& force, float amount,
                                           Span<const Vector3f> points, bool isStrand) const;
    std::vector<Vector2f> GetDisplacements2d(const Vector2f& center, const Vector2f& force, float amount,
                                             Span<const Vector2f> points, bool isStrand) const;

    /// With a second, mirrored load. Throws for `Affine`.
    std::vector<Vector3f> GetDisplacementsMirror(const Vector3f& center, const Vector3f& force, float amount,
                                                 Span<const Vector3f> points, const Xform3f& mirrorTransform,
                                                 bool isStrand) const;
    std::vector<Vector2f> GetDisplacements2dMirror(const Vector2f& center, const Vector2f& force,
                                                   const Vector2f& mirroredCenter, const Vector2f& mirroredForce,
                                                   float amount, Span<const Vector2f> points, bool isStrand) const;

    // The kernels at an offset r from the centre, for one radius. A grab's is the matrix that multiplies the force.

    template <int D>
    Tensor<D> KeGrabSingleScale(const Vector<D>& r, float epsilon) const;
    template <int D>
    Vector<D> KeTwistSingleScale(const Vector<D>& r, float epsilon, const Vector<D>& q) const;
    template <int D>
    Vector<D> KeScaleSingleScale(const Vector<D>& r, float epsilon, float s) const;
    template <int D>
    Vector<D> KePinchSingleScale(const Vector<D>& r, float epsilon, const Tensor<D>& F) const;
    template <int D>
    Vector<D> KeAffineSingleScale(const Vector<D>& r, float epsilon, const Tensor<D>& F) const;

    // The kernels for this object's radius, on one scale or on three.

    template <int D>
    Tensor<D> KeGrab(const Vector<D>& center, const Vector<D>& point) const {
        return CombineScales([&](float epsilon) { return KeGrabSingleScale<D>(point - center, epsilon); });
    }
    template <int D>
    Vector<D> KeTwist(const Vector<D>& center, const Vector<D>& point, const Vector<D>& q) const {
        return CombineScales([&](float epsilon) { return KeTwistSingleScale<D>(point - center, epsilon, q); });
    }
    template <int D>
    Vector<D> KeScale(const Vector<D>& center, const Vector<D>& point, float s) const {
        return CombineScales([&](float epsilon) { return KeScaleSingleScale<D>(point - center, epsilon, s); });
    }
    template <int D>
    Vector<D> KePinch(const Vector<D>& center, const Vector<D>& point, const Tensor<D>& F) const {
        return CombineScales([&](float epsilon) { return KePinchSingleScale<D>(point - center, epsilon, F); });
    }
    template <int D>
    Vector<D> KeAffine(const Vector<D>& center, const Vector<D>& point, const Tensor<D>& F) const {
        return CombineScales([&](float epsilon) { return KeAffineSingleScale<D>(point - center, epsilon, F); });
    }

    /// The axis of a twist in space; its length scales the twist.
    Vector3f twistAxis_{0, 0, 1};
    /// -1 reverses every load but a grab.
    float sign_ = 1;
    /// The radius over which the load is spread.
    float epsilon_ = 1;
    float strength_ = 1;
    std::int32_t integration_ = Euler;
    /// Makes the displacement fall off more steeply.
    bool useMultiscale_ = false;
    /// A grabbed strand bends from its root, instead of being faded towards it.
    bool useFixedRoot_ = true;
    KelvinletType type_ = KelvinletType::Grab;

private:
    template <int D>
    class Field;

    /// The differences between three radii cancel the slowly decaying terms of a kernel.
    template <class Kernel>
    auto CombineScales(Kernel kernel) const {
        // The radii grow by `RadiusStep`. The outer kernel weighs 1 / RadiusStep², the middle one 1 + 1 / RadiusStep²,
        // so that the far fields cancel; `Gain` brings the sum at the centre back to the strength of one kernel.
        constexpr float RadiusStep = 1.1f, RadiusStepSquared = 1.21f;
        constexpr float MiddleWeight = 1.8264462f, OuterWeight = 0.8264462f;
        constexpr float Gain = 44.23275f;
        if (!useMultiscale_) return kernel(epsilon_);
        return Gain * (kernel(epsilon_) - MiddleWeight * kernel(RadiusStep * epsilon_) +
                       OuterWeight * kernel(RadiusStepSquared * epsilon_));
    }

    std::pair<Tensor<2>, Tensor<3>> pinchMatrices_;

    /// The constants of the material, at first for a Poisson ratio of 0.2: `a_` is 1 / 4π, for a unit shear modulus,
    /// and `SetPoissonRatio` gives the other two from it.
    float a_ = 0.07957747f;
    float b_ = 0.024867959f;
    float c_ = 10.582207f;
};

}  // namespace Quorvel::Plumara
