/*
 * Computes how far points move when an elastic medium is grabbed, twisted, scaled, pinched or
 * loaded with a general matrix, in space or in a plane. The entry points put one load, or a load
 * and its image, into an array and hand it to a `Field` that lives for that call alone.
 * `Field::Apply` then takes one of two paths: a strand grabbed with a fixed root gets its forces
 * from a small linear system, while other cases sum the kernels directly. Both paths end in the
 * same check for finite values. The constants from `SetPoissonRatio` feed the kernels and their
 * scaling.
 */
#include "Plumara/Private/Editing/RegularizedKelvinlet.h"

#include <Eigen/QR>
#include <algorithm>

namespace Quorvel::Plumara {
namespace {

/// What the kernels of the affine loads have in common. With n the dimension and re the regularised distance:
template <int D>
struct Falloff {
    // At the centre, with a radius of 1, space gives near = 1, far = 3 and core = 1.5, and a plane
    // gives 2, 4 and 2. When the offset and the radius are both zero the values are infinite, and
    // `Field::Apply` discards what comes of them.
    Falloff(const Geometry::Matrix<D, 1, float>& r, float epsilon) {
        const float reSquared = r.lengthSquared() + epsilon * epsilon;
        near = D == 3 ? 1 / (reSquared * std::sqrt(reSquared)) : 2 / reSquared;
        far = near * D / reSquared;
        core = far * epsilon * epsilon / 2;
    }

    /// 1 / re^3 in space and 2 / re^2 in a plane.
    float near;
    /// near * n / re^2
    float far;
    /// far * epsilon^2 / 2
    float core;
};

// The throw keeps the promise of [[noreturn]] even if QV_FAIL comes back. `ApplyFreely` relies on
// that, since it ends in a call to this and has no return there.
[[noreturn]] void Refuse(const char* reason) {
    QV_FAIL("", "{}", reason);
    throw std::logic_error("Assert failed");
}

}  // namespace

// `b_` must be set before `c_` is derived from it. In space `c_ * epsilon_` is the reciprocal of
// the grab kernel at its centre, (1.5 * a_ - b_) / epsilon_, so scaling by it makes the centre
// move by the force itself. A ratio of 0.2 gives b_ = a_ / 3.2 and c_ = 10.58. The ratio must not
// be 1, which would divide by zero.
void RegularizedKelvinlet::SetPoissonRatio(float ratio) {
    b_ = a_ / ((1 - ratio) * 4);
    c_ = 2 / (3 * a_ - 2 * b_);
}

// The kernels are inline so that, in the fields below, the three scales of a point share what does not depend on the
// radius (the offset, a twist's cross product) instead of computing it for each.

template <int D>
inline auto RegularizedKelvinlet::KeGrabSingleScale(const Vector<D>& r, float epsilon) const -> Tensor<D> {
    const float reSquared = r.lengthSquared() + epsilon * epsilon, re = std::sqrt(reSquared);
    const float near = Falloff<D>(r, epsilon).near;
    // The plane's logarithm is zero at re = 1, negative beyond, and does not die away, so a grab
    // on one scale depends on the unit of length. On three scales the weights add up to zero,
    // which cancels the constant that a change of unit adds.
    const float decay = D == 3 ? 1 / re : -2 * std::log(re);
    return ((a_ - b_) * decay + a_ * epsilon * epsilon * near / 2) * Tensor<D>::Identity() +
           b_ * near * (r * r.transposed());
}

template <int D>
inline auto RegularizedKelvinlet::KeTwistSingleScale(const Vector<D>& r, float epsilon, const Vector<D>& q) const
    -> Vector<D> {
    const Falloff<D> f(r, epsilon);
    if constexpr (D == 3) {
        return -a_ * (f.near + f.core) * Cross(q, r);
    } else {
        // (-r.y, r.x) is the cross product of the plane's normal with r, so a positive amount
        // turns the same way as a twist about +z in space.
        return -a_ * (f.near + f.core) * q.x() * Vector2f(-r.y(), r.x());
    }
}

// In space the factor is a_ - 2 * b_. It is positive below a Poisson ratio of 0.5, where a
// positive s pushes points outwards, and zero at 0.5, since a medium that keeps its volume cannot
// be scaled.
template <int D>
inline auto RegularizedKelvinlet::KeScaleSingleScale(const Vector<D>& r, float epsilon, float s) const -> Vector<D> {
    const Falloff<D> f(r, epsilon);
    return (a_ - (D - 1) * b_) * (f.near + f.core) * s * r;
}

// The affine kernel for a symmetric F without trace: F and its transpose then act alike, so b_ -
// a_ and b_ add up to 2 * b_ - a_, and the trace term vanishes. For other matrices the two kernels
// differ.
template <int D>
inline auto RegularizedKelvinlet::KePinchSingleScale(const Vector<D>& r, float epsilon, const Tensor<D>& F) const
    -> Vector<D> {
    const Falloff<D> f(r, epsilon);
    return ((2 * b_ - a_) * f.near - a_ * f.core) * (F * r) - b_ * f.far * Dot(r, F * r) * r;
}

// The general case behind two of the others. With an antisymmetric F the `b_` terms cancel and -a_
// * (near + core) * (F * r) remains, which is the twist; with a symmetric F without trace it is
// the pinch.
template <int D>
inline auto RegularizedKelvinlet::KeAffineSingleScale(const Vector<D>& r, float epsilon, const Tensor<D>& F) const
    -> Vector<D> {
    const Falloff<D> f(r, epsilon);
    const float trace = Dot(F, Tensor<D>::Identity());
    return ((b_ - a_) * f.near - a_ * f.core) * (F * r) + b_ * f.near * (F.transposed() * r) +
           b_ * (trace * f.near - f.far * Dot(r, F * r)) * r;
}

/// One load, or a load and its mirror image, applied to a list of points.
template <int D>
class RegularizedKelvinlet::Field {
public:
    using Point = Vector<D>;
    using Displacements = std::vector<Point>;

    // The load comes first and its image second. Only a grab reads the force. In
    // `GrabWithFixedRoot` the same field holds a wanted displacement until the system is solved.
    struct Source {
        Point center;
        Point force;
    };

    // Keeps only views and a reference, so the kelvinlet, the sources and the points must outlive
    // the field.
    Field(const RegularizedKelvinlet& kelvinlet, Span<const Source> sources, Span<const Point> points)
        : k_(kelvinlet), sources_(sources), points_(points) {}

    // A grab with a fixed root already holds the first point still, so fading it too would weaken
    // the rest of the strand for nothing. That path uses neither the amount nor the sign.
    Displacements Apply(float amount, bool isStrand) const {
        const bool holdsRoot = isStrand && k_.useFixedRoot_ && k_.type_ == KelvinletType::Grab;
        Displacements displacements = holdsRoot ? GrabWithFixedRoot() : ApplyFreely(amount);
        if (isStrand && !holdsRoot) FadeTowardsRoot(displacements);
        // One bad value clears the whole list, so a strand is never moved in part. This comes
        // after the fade, which cannot repair such values: infinity times the root's weight of
        // zero is not a number.
        if (!std::ranges::all_of(displacements, &Point::IsFinite)) std::ranges::fill(displacements, Point());
        return displacements;
    }

private:
    /// The root and at most two centres.
    static constexpr int MaxSourceCount = 3;

    bool IsMirrored() const { return sources_.size() > 1; }

    Displacements ApplyFreely(float amount) const {
        const float load = k_.strength_ * k_.c_ * k_.epsilon_ * k_.sign_;
        const Point axis = k_.GetTwistAxis<D>() * load;
        const Tensor<D> matrix = k_.GetPinchMatrix<D>() * load;
        switch (k_.type_) {
            // A mirrored grab is scaled by `c_ * epsilon_`, so in space each load by itself moves
            // its own centre by strength times force. A single grab keeps the raw value of the
            // kernel.
            case KelvinletType::Grab: return Grab(sources_, k_.strength_ * (IsMirrored() ? k_.c_ * k_.epsilon_ : 1));
            case KelvinletType::Twist:
                // A mirror reverses the sense of a turn.
                return Integrate(amount, [&](const Point& center, const Point& p, bool isImage) {
                    return k_.KeTwist<D>(center, p, isImage ? -axis : axis);
                });
            case KelvinletType::Scale:
                return Integrate(amount, [&](auto& center, auto& p, bool) { return k_.KeScale<D>(center, p, load); });
            case KelvinletType::Pinch:
                return Integrate(amount, [&](auto& center, auto& p, bool) { return k_.KePinch<D>(center, p, matrix); });
            case KelvinletType::Affine:
                if (IsMirrored()) Refuse("Kelvinlet mirorring not supported for general affine loads");
                return Integrate(amount,
                                 [&](auto& center, auto& p, bool) { return k_.KeAffine<D>(center, p, matrix); });
        }
        Refuse(D == 3 ? "Unknown Kelvinlet type" : "Unknown Kelvinlet brush type");
    }

    /// Follows the flow of a kernel for one step.
    template <class Kernel>
    Displacements Integrate(float amount, Kernel kernel) const {
        // The centres stay where they are while the point moves through the intermediate positions
        // of a step.
        const auto velocity = [&](const Point& p) {
            Point sum;
            for (int i = 0; i < sources_.size(); ++i) sum += kernel(sources_[i].center, p, i > 0);
            return amount * sum;
        };
        Displacements displacements(points_.size());
        std::ranges::transform(points_, displacements.begin(), [&](const Point& p) {
            const Point k1 = velocity(p);
            // Any value but RK4 means a single Euler step, which follows the tangent. Turning at
            // unit rate for an amount of 1, a point at distance 1 ends at 1.41 with Euler and at
            // 0.99 with RK4.
            if (k_.integration_ != RK4) return k1;
            // The slopes already contain the amount, so the halves here are half steps and no step
            // size appears.
            const Point k2 = velocity(p + k1 / 2), k3 = velocity(p + k2 / 2), k4 = velocity(p + k3);
            return (k1 + 2 * k2 + 2 * k3 + k4) / 6;
        });
        return displacements;
    }

    Displacements Grab(Span<const Source> sources, float scale) const {
        Displacements displacements(points_.size());
        for (int i = 0; i < points_.size(); ++i)
            for (const Source& source : sources)
                displacements[i] += k_.KeGrab<D>(source.center, points_[i]) * (source.force * scale);
        return displacements;
    }

    /// Finds the forces at the root and at the centres under which the root stays and each centre moves by half of
    /// its force.
    Displacements GrabWithFixedRoot() const {
        // The root comes first, with a wanted displacement of zero.
        Source targets[MaxSourceCount] = {{points_[0], {}}};
        int count = 1;
        for (const Source& source : sources_) {
            // A root that must stay and a centre that must move cannot share a place, so the
            // strand is left alone.
            if (Coincide(source.center, points_[0])) return Displacements(points_.size());
            const Point target = 0.5f * k_.strength_ * source.force;
            // A centre close to the mirror plane nearly meets its image, which would make two
            // blocks of the system almost equal. The two become one source halfway between them
            // with the mean target: (1, 0.5, 0) and (-1, 0.5, 0) give (0, 0.5, 0).
            if (count > 1 && Coincide(source.center, targets[1].center)) {
                targets[1] = {Lerp(targets[1].center, source.center, 0.5f), Lerp(targets[1].force, target, 0.5f)};
            } else {
                targets[count++] = {source.center, target};
            }
        }
        SolveForForces({targets, count});
        // The scale is 1 because the strength went into the targets and the solved forces already
        // allow for the size of the kernel.
        return Grab({targets, count}, 1);
    }

    /// Sources within this share of the radius can only be pulled apart by forces that throw everything else far away.
    static constexpr float CoincidentShare = 0.01f;
    bool Coincide(const Point& a, const Point& b) const {
        return Distance(a, b) <= CoincidentShare * std::abs(k_.epsilon_);
    }

    /// Replaces the displacement wanted at each source by the force to apply there.
    void SolveForForces(Span<Source> sources) const {
        // The upper bound lets Eigen keep the matrix in place without allocating: at most 9 by 9
        // in space and 6 by 6 in a plane.
        constexpr int MaxSize = MaxSourceCount * D;
        const int size = sources.size() * D;
        Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, MaxSize, MaxSize> system(size, size);
        Eigen::Matrix<float, Eigen::Dynamic, 1, Eigen::ColMajor, MaxSize, 1> values(size);
        for (int i = 0; i < sources.size(); ++i) {
            std::copy_n(sources[i].force.data(), D, values.data() + i * D);
            for (int j = 0; j < sources.size(); ++j) {
                // Block (i, j) is what a unit force at source j does at source i. It is symmetric,
                // so the storage order of `Tensor` does not matter to the map.
                const Tensor<D> block = k_.KeGrab<D>(sources[j].center, sources[i].center);
                system.template block<D, D>(i * D, j * D) = Eigen::Map<const Eigen::Matrix<float, D, D>>(block.data());
            }
        }
        // QR does not need a positive definite matrix, which the plane's logarithm does not
        // guarantee. The `eval` finishes the solution before `values`, its own right-hand side, is
        // overwritten.
        values = system.householderQr().solve(values).eval();
        for (int i = 0; i < sources.size(); ++i) std::copy_n(values.data() + i * D, D, sources[i].force.data());
    }

    // Weights grow with the square root of the index: five points get 0, 0.5, 0.71, 0.87 and 1.
    // Counting at least two points avoids dividing by zero for a strand of one, which then stays
    // put.
    static void FadeTowardsRoot(Displacements& displacements) {
        const auto segmentCount = static_cast<float>(std::max<size_t>(displacements.size(), 2) - 1);
        for (size_t i = 0; i < displacements.size(); ++i)
            displacements[i] *= std::sqrt(static_cast<float>(i) / segmentCount);
    }

    const RegularizedKelvinlet& k_;
    Span<const Source> sources_;
    Span<const Point> points_;
};

std::vector<Vector3f> RegularizedKelvinlet::GetDisplacements(const Vector3f& center, const Vector3f& force,
                                                             float amount, Span<const Vector3f> points,
                                                             bool isStrand) const {
    const Field<3>::Source sources[] = {{center, force}};
    return Field<3>(*this, sources, points).Apply(amount, isStrand);
}

std::vector<Vector2f> RegularizedKelvinlet::GetDisplacements2d(const Vector2f& center, const Vector2f& force,
                                                               float amount, Span<const Vector2f> points,
                                                               bool isStrand) const {
    const Field<2>::Source sources[] = {{center, force}};
    return Field<2>(*this, sources, points).Apply(amount, isStrand);
}

std::vector<Vector3f> RegularizedKelvinlet::GetDisplacementsMirror(const Vector3f& center, const Vector3f& force,
                                                                   float amount, Span<const Vector3f> points,
                                                                   const Xform3f& mirrorTransform,
                                                                   bool isStrand) const {
    const Field<3>::Source sources[] = {{center, force},
                                        {mirrorTransform * center, TransformVector(mirrorTransform, force)}};
    return Field<3>(*this, sources, points).Apply(amount, isStrand);
}

std::vector<Vector2f> RegularizedKelvinlet::GetDisplacements2dMirror(const Vector2f& center, const Vector2f& force,
                                                                     const Vector2f& mirroredCenter,
                                                                     const Vector2f& mirroredForce, float amount,
                                                                     Span<const Vector2f> points, bool isStrand) const {
    // The caller supplies the image ready-made; its second place in the array is what marks it as
    // one.
    const Field<2>::Source sources[] = {{center, force}, {mirroredCenter, mirroredForce}};
    return Field<2>(*this, sources, points).Apply(amount, isStrand);
}

// The header's `KeGrab` and its siblings call these templates wherever they are used, but the
// bodies are only here, so each kernel must be listed for each dimension.
#define INSTANTIATE_KERNELS(D)                                                                                  \
    template auto RegularizedKelvinlet::KeGrabSingleScale<D>(const Vector<D>&, float) const->Tensor<D>;         \
    template auto RegularizedKelvinlet::KeTwistSingleScale<D>(const Vector<D>&, float, const Vector<D>&)        \
        const->Vector<D>;                                                                                       \
    template auto RegularizedKelvinlet::KeScaleSingleScale<D>(const Vector<D>&, float, float) const->Vector<D>; \
    template auto RegularizedKelvinlet::KePinchSingleScale<D>(const Vector<D>&, float, const Tensor<D>&)        \
        const->Vector<D>;                                                                                       \
    template auto RegularizedKelvinlet::KeAffineSingleScale<D>(const Vector<D>&, float, const Tensor<D>&)       \
        const->Vector<D>;

INSTANTIATE_KERNELS(2)
INSTANTIATE_KERNELS(3)

}  // namespace Quorvel::Plumara
