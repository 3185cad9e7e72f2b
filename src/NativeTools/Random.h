#pragma once

// Reproducible random numbers. A value depends only on its stream's context, an object index (as a rule a strand id)
// and its position, so a parallel body makes its own generator from the shared context and restarts it for each object.

#include <concepts>
#include <cstdint>

#include "NativeTools/Random/CounterGenerator.h"

namespace Quorvel {

/// The area of the system that owns a stream.
enum class ProjectId : std::uint8_t { None = 0, Geometry = 1, Hair = 2, Operators = 3, Host = 5 };

/// The algorithm within its project, written `AlgorithmId{n}`. An operator takes its type id.
enum class AlgorithmId : std::uint16_t {};

/// Names a family of streams, one for each object index. It never changes, so threads may share it.
class RandomGeneratorContext {
public:
    /// `subId` tells apart the uses within one algorithm.
    RandomGeneratorContext(ProjectId project, AlgorithmId algorithm, std::uint16_t subId, std::uint32_t seed);

    /// Seeds are clamped to 16 bits.
    static constexpr std::uint16_t AdjustSeed(std::uint32_t seed) {
        return static_cast<std::uint16_t>(seed < UINT16_MAX ? seed : UINT16_MAX);
    }

    static AESRandomGenerator::Block GetAESKey(ProjectId project, AlgorithmId algorithm, std::uint16_t subId,
                                               std::uint16_t effectiveSeed);

    std::uint16_t GetEffectiveSeed() const { return effectiveSeed_; }
    const AESRandomGenerator::KeySchedule& GetKeySchedule() const { return schedule_; }

private:
    AESRandomGenerator::KeySchedule schedule_;
    std::uint16_t effectiveSeed_;
};

class UniformRandomGenerator;

/// Draws integers of [0, maxValue), without bias, from a generator that must outlive it.
class UniformIntDistribution {
public:
    /// Throws `std::logic_error` unless `maxValue` is positive.
    UniformIntDistribution(UniformRandomGenerator& generator, int maxValue);

    int GetNextValue() const;

private:
    UniformRandomGenerator& generator_;
    std::uint32_t maxValue_;
    std::uint32_t rejectionLimit_;
};

/// Draws floats of [minValue, maxValue] from a generator that must outlive it.
class UniformFloatDistribution {
public:
    /// Throws `std::logic_error` unless `maxValue >= minValue`.
    UniformFloatDistribution(UniformRandomGenerator& generator, float minValue, float maxValue);

    float GetNextValue() const;

private:
    UniformRandomGenerator& generator_;
    float minValue_;
    float scale_;
};

/// Reads one stream of a context; it belongs to one thread. Every `GetNext...` takes exactly one word.
class UniformRandomGenerator {
public:
    explicit UniformRandomGenerator(std::uint32_t seed)
        : UniformRandomGenerator(RandomGeneratorContext(ProjectId::None, AlgorithmId{0}, 0, seed)) {}

    explicit UniformRandomGenerator(const RandomGeneratorContext& context, std::uint32_t objectIndex = 0)
        : engine_(context.GetKeySchedule(), objectIndex) {}

    /// Goes to the start of an object's stream, at the cost of three stores.
    void RestartWithIndex(std::uint32_t index) { engine_.RestartWithObjectIndex(index); }
    void RestartWithIndex64(std::uint64_t index) { engine_.RestartWithObjectIndex(index); }

    /// Goes to a word of the current stream, so that threads can each draw their own part of it.
    void SkipToWord(std::uint64_t word) { engine_.SkipToWord(word); }

    std::uint32_t GetEngineNextValue() { return engine_.GetNext(); }

    /// In [0, 1], both ends included.
    template <std::floating_point T = float>
    T GetNextFloatValue() {
        if constexpr (std::same_as<T, float>)
            return ToUnitFloat(GetEngineNextValue());
        else
            return GetEngineNextValue() / T{UINT32_MAX};
    }

    /// In [-1, 1].
    float GetNextSignedFloatValue() { return static_cast<float>(GetEngineNextValue()) * 0x1p-31f - 1; }

    bool GetNextBoolValue() { return (GetEngineNextValue() & 1) != 0; }

    /// Never true for a probability of 0, always for 1.
    bool GetNextBernoulliBoolValue(float probability) {
        constexpr double JustAboveLargestWord = UINT32_MAX + 0x1p-21;
        return probability > GetEngineNextValue() / JustAboveLargestWord;
    }

    /// The first float of an object's stream.
    static float GetFloatValueFromIndex(const RandomGeneratorContext& context, std::uint32_t index) {
        return ToUnitFloat(AESRandomGenerator::AES128Auto::encrypt(context.GetKeySchedule(), {0, 0, index, 0})[0]);
    }

    UniformIntDistribution CreateUniformIntDistribution(int maxValue) { return {*this, maxValue}; }
    UniformFloatDistribution CreateUniformFloatDistribution(float minValue, float maxValue) {
        return {*this, minValue, maxValue};
    }

private:
    static float ToUnitFloat(std::uint32_t word) { return static_cast<float>(word) * 0x1p-32f; }

    AESRandomGenerator::AutoGenerator<AESRandomGenerator::AllWords> engine_;
};

inline int UniformIntDistribution::GetNextValue() const {
    std::uint32_t word = generator_.GetEngineNextValue();
    while (word > rejectionLimit_) word = generator_.GetEngineNextValue();
    return static_cast<int>(word % maxValue_);
}

inline float UniformFloatDistribution::GetNextValue() const {
    return static_cast<float>(generator_.GetEngineNextValue()) * scale_ + minValue_;
}

}  // namespace Quorvel
