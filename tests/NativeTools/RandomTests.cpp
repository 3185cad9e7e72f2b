/*
 * Checks the AES-128 generators from the cipher up to the distributions. Software and hardware
 * ciphers face the same known vectors and then each other, after which the software cipher serves
 * as the reference for the stream of UniformRandomGenerator. The mapping tests run two generators
 * from the same context side by side: one supplies raw words, the other the mapped values that
 * those words must give.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "NativeTools/Random.h"
#include "NativeTools/StringTools.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel {
namespace {

using namespace AESRandomGenerator;

// The digits must stand for at least sixteen bytes, as the copy takes a whole block whatever was
// read. ReadPrintedBytes gives an empty string for malformed digits.
Block FromHex(const char* digits) {
    Block block;
    std::memcpy(block.data(), ReadPrintedBytes(digits).data(), sizeof block);
    return block;
}

const RandomGeneratorContext Context(ProjectId::Operators, AlgorithmId{26}, 1, 7);

template <class Cipher>
void ExpectPublishedVectors() {
    const KeySchedule schedule = Cipher::loadKey(FromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    // AES-128 has eleven round keys, each derived from the one before, so a match on the last one
    // covers the whole expansion.
    EXPECT_EQ(schedule[10], FromHex("d014f9a8c9ee2589e13f0cc8b6630ca6"));
    EXPECT_EQ(Cipher::encrypt(schedule, FromHex("3243f6a8885a308d313198a2e0370734")),
              FromHex("3925841d02dc09fbdc118597196a0b32"));
    EXPECT_EQ(Cipher::encrypt(Cipher::loadKey(FromHex("000102030405060708090a0b0c0d0e0f")),
                              FromHex("00112233445566778899aabbccddeeff")),
              FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

TEST(Aes, SoftwareMatchesFips197) {
    ExpectPublishedVectors<AES128Software>();
    Block block = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    AES_ECB_decrypt(AES128Software::loadKey(FromHex("000102030405060708090a0b0c0d0e0f")), block);
    EXPECT_EQ(block, FromHex("00112233445566778899aabbccddeeff"));
}

TEST(Aes, HardwareMatchesFips197AndSoftware) {
    if (!IsHardwareGenerationSupported()) GTEST_SKIP() << "The processor has no AES instructions";
    ExpectPublishedVectors<AES128NI>();
    Block key{};
    for (int trial = 0; trial < 200; ++trial) {
        // The braces widen the word first; shifting a 32-bit value by 32 would be undefined.
        const std::uint64_t object = std::uint64_t{key[0]} << 32 | key[3];
        SoftwareGenerator<AllWords> software(key, object);
        HardwareGenerator<AllWords> hardware(key, object);
        ASSERT_EQ(*software.GetKeyStatePtr(), *hardware.GetKeyStatePtr());
        // Nine words take two blocks of four and start a third, so the counter's advance is
        // compared as well. The final state then becomes the next trial's key.
        for (int i = 0; i < 9; ++i) ASSERT_EQ(software.GetNext(), hardware.GetNext());
        key = software.NextState();
    }
}

TEST(Random, StreamIsTheEncryptedCounterUnderTheContextsKey) {
    // The context shows in the key as little-endian words: 1a00 is the algorithm 26, 0100 the 1
    // after it, and 07000000 the 7.
    const KeySchedule schedule = AES128Software::loadKey(FromHex("51564c03 00000000 1a000100 07000000"));
    UniformRandomGenerator generator(Context);
    // Leaves a block partly used, so the restart has to discard the three words left in it.
    generator.GetEngineNextValue();
    generator.RestartWithIndex64(0x500000009);
    AutoGenerator<FirstWord> firstWords(schedule, 0x500000009);
    for (std::uint32_t counter = 0; counter < 3; ++counter) {
        // The index 0x500000009 fills the last two words, low half first: 9, then 5. The first
        // word counts blocks, and FirstWord takes one word from each.
        const Block block = AES128Software::encrypt(schedule, {counter, 0, 9, 5});
        for (const std::uint32_t word : block) EXPECT_EQ(generator.GetEngineNextValue(), word);
        EXPECT_EQ(firstWords.GetNext(), block[0]);
    }
}

TEST(Random, SkippingToAWordContinuesTheStreamFromThere) {
    const KeySchedule schedule = AES128Software::loadKey(FromHex("51564c03 00000000 1a000100 07000000"));
    std::vector<std::uint32_t> words, firstWords;
    AutoGenerator<AllWords> all(schedule, 3);
    AutoGenerator<FirstWord> first(schedule, 3);
    for (int k = 0; k < 13; ++k) words.push_back(all.GetNext()), firstWords.push_back(first.GetNext());
    for (std::uint64_t skip = 0; skip < 13; ++skip) {
        // The position counts from the start of the stream, not from the current word, so skipping
        // also goes backwards. Thirteen words cover all four places within a block.
        all.SkipToWord(skip);
        first.SkipToWord(skip);
        for (std::uint64_t k = skip; k < 13; ++k) {
            EXPECT_EQ(all.GetNext(), words[k]) << skip << " " << k;
            EXPECT_EQ(first.GetNext(), firstWords[k]) << skip << " " << k;
        }
    }
}

TEST(Random, SeedsClampToSixteenBits) {
    const auto first = [](std::uint32_t seed) { return UniformRandomGenerator(seed).GetEngineNextValue(); };
    EXPECT_EQ(first(65536), first(65535));
    EXPECT_EQ(first(UINT32_MAX), first(65535));
    EXPECT_NE(first(65534), first(65535));
}

TEST(Random, EachMappingTakesOneWord) {
    for (std::uint32_t index : {0u, 1u, 77u, UINT32_MAX}) {
        UniformRandomGenerator words(Context, index);
        UniformRandomGenerator generator(Context, index);
        // Each call here must pair with exactly one word drawn by the generator. A mapping that
        // took two would shift the streams apart and fail the lines after it.
        const auto next = [&] { return static_cast<double>(words.GetEngineNextValue()); };
        const float first = generator.GetNextFloatValue<float>();
        EXPECT_EQ(first, static_cast<float>(next() / 4294967296.0));
        EXPECT_EQ(first, UniformRandomGenerator::GetFloatValueFromIndex(Context, index));
        EXPECT_EQ(generator.GetNextFloatValue<double>(), next() / 4294967295.0);
        EXPECT_NEAR(generator.GetNextSignedFloatValue(), next() / 2147483648.0 - 1, 2e-7);
        EXPECT_EQ(generator.GetNextBoolValue(), std::fmod(next(), 2) == 1);
        EXPECT_EQ(generator.GetNextBernoulliBoolValue(0.5f), next() < 2147483648.0);
        // The range is 8 wide and 2^32 / 8 is 536870912, so the word 0 gives -3 and 2^31 gives 1.
        EXPECT_NEAR(generator.CreateUniformFloatDistribution(-3, 5).GetNextValue(), next() / 536870912.0 - 3, 2e-6);
        EXPECT_FALSE(generator.GetNextBernoulliBoolValue(0));
        EXPECT_TRUE(generator.GetNextBernoulliBoolValue(1));
    }
}

TEST(Random, IntegersRejectTheWordsThatWouldBiasThem) {
    constexpr std::uint32_t Count = 3u << 29;  // Two whole multiples fit, so a quarter of all words is rejected.
    UniformRandomGenerator words(Context);
    UniformRandomGenerator generator(Context);
    const UniformIntDistribution distribution = generator.CreateUniformIntDistribution(Count);
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t word = words.GetEngineNextValue();
        // The distribution passes over such a word by itself, so nothing is drawn from it here;
        // its next value belongs to the next word below the limit.
        if (word >= 2 * Count) continue;
        ASSERT_EQ(distribution.GetNextValue(), static_cast<int>(word % Count));
    }
    EXPECT_EQ(generator.CreateUniformIntDistribution(1).GetNextValue(), 0);
}

TEST(Random, DistributionsHandleDegenerateRanges) {
    const Testing::AssertionCounter failures;
    constexpr float Largest = std::numeric_limits<float>::max();
    UniformRandomGenerator generator(Context);
    EXPECT_EQ(generator.CreateUniformFloatDistribution(2, 2).GetNextValue(), 2);
    // The width of this range overflows a float to infinity, yet the value must stay finite.
    EXPECT_TRUE(std::isfinite(generator.CreateUniformFloatDistribution(-Largest, Largest).GetNextValue()));
    EXPECT_THROW(generator.CreateUniformIntDistribution(0), std::logic_error);
    EXPECT_THROW(generator.CreateUniformFloatDistribution(1, 0), std::logic_error);
    EXPECT_THROW(generator.CreateUniformFloatDistribution(0, NAN), std::logic_error);
    // Comparisons with NaN are false, so a condition written as what must hold also refuses the
    // NaN bound above.
    EXPECT_EQ(failures.LastExpression(), "maxValue >= minValue");
}

}  // namespace
}  // namespace Quorvel
