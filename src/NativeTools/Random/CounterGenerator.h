#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "NativeTools/Random/Aes.h"

namespace Quorvel::AESRandomGenerator {

/// How many of a block's four words are used.
enum BufferMode { FirstWord = 0, AllWords = 1 };

/// A stream of words from a cipher in counter mode: block c of object i is the encryption of (c, i).
template <class Cipher, BufferMode Mode>
class CounterGenerator {
public:
    CounterGenerator(const Block& key, std::uint64_t objectIndex)
        : CounterGenerator(Cipher::loadKey(key), objectIndex) {}
    CounterGenerator(const KeySchedule& schedule, std::uint64_t objectIndex)
        : schedule_(schedule), objectIndex_(objectIndex) {}

    /// Goes to the start of an object's stream.
    void RestartWithObjectIndex(std::uint64_t objectIndex) {
        objectIndex_ = objectIndex;
        blockCounter_ = 0;
        nextWord_ = WordCount;
    }

    /// Goes to a word of the current object's stream, as if that many had been taken since its start.
    void SkipToWord(std::uint64_t word) {
        if constexpr (Mode == FirstWord) {
            blockCounter_ = word;
        } else {
            blockCounter_ = word / WordCount;
            nextWord_ = WordCount;
            if (word % WordCount != 0) {
                buffer_ = NextState();
                nextWord_ = word % WordCount;
            }
        }
    }

    std::uint32_t GetNext() {
        if constexpr (Mode == FirstWord) return NextState()[0];
        if (nextWord_ == WordCount) {
            buffer_ = NextState();
            nextWord_ = 0;
        }
        return buffer_[nextWord_++];
    }

    /// The next whole block. Words that are still buffered stay so.
    Block NextState() {
        return Cipher::encrypt(schedule_, std::bit_cast<Block>(std::array{blockCounter_++, objectIndex_}));
    }

    const KeySchedule* GetKeyStatePtr() const { return &schedule_; }
    void CopyKeyStateTo(KeySchedule& schedule) const { schedule = schedule_; }

private:
    static constexpr unsigned WordCount = 4;

    KeySchedule schedule_;
    Block buffer_{};
    std::uint64_t blockCounter_ = 0;
    std::uint64_t objectIndex_;
    unsigned nextWord_ = WordCount;
};

template <BufferMode Mode>
using SoftwareGenerator = CounterGenerator<AES128Software, Mode>;

template <BufferMode Mode>
using HardwareGenerator = CounterGenerator<AES128NI, Mode>;

template <BufferMode Mode>
using AutoGenerator = CounterGenerator<AES128Auto, Mode>;

}  // namespace Quorvel::AESRandomGenerator
