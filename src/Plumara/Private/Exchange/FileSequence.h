#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Plumara {

/// A path whose file name has one run of '#', which stands for the frame number: "cache/hair.####.abc".
struct HashSequencePattern {
    /// Nothing for any other path.
    static std::optional<HashSequencePattern> Parse(std::wstring_view path);

    /// The path of a frame's file, its number padded with zeros to the length of the run.
    std::wstring GetPath(int frame) const;

    /// The frame of a file name that has any number of digits in place of the run.
    std::optional<int> Match(std::wstring_view fileName) const;

    std::wstring directory;  ///< Empty, or ends in a separator.
    std::wstring prefix;
    size_t digitCount = 0;
    std::wstring suffix;
};

/// False for null.
bool IsFileSequence(const wchar_t* path);

/// The files of a sequence, by frame and then by name, and their frames when `frameNumbers` is not null.
/// Any other path gives itself if the file exists, and leaves `frameNumbers` alone.
std::vector<std::wstring> GetOrderedSequenceFileNames(const wchar_t* path, std::vector<int>* frameNumbers);

/// The frame that a time lies in, allowing for the rounding of times that are meant to start one.
/// Nothing when that is not an `int`.
std::optional<int> GetFrameNumber(double time, double framesPerSecond);

}  // namespace Quorvel::Plumara
