/*
 * Turns a path with one run of '#' in its file name into the files on disk that it stands for, and
 * times into frame numbers. The path is split around the run, each name in its directory is
 * matched against the parts, and the hits are sorted by frame. A path without such a run is taken
 * as a plain file.
 */
#include "Plumara/Private/Exchange/FileSequence.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel::Plumara {

std::optional<HashSequencePattern> HashSequencePattern::Parse(std::wstring_view path) {
    const std::wstring_view directory = path.substr(0, path.rfind(DirectorySeparator()) + 1);
    const std::wstring_view name = path.substr(directory.size());
    const size_t start = name.find(L'#');
    const size_t end = name.rfind(L'#') + 1;
    // Any other character between the first and the last '#' means two runs: "a#b#" is refused.
    if (start == name.npos || name.find_first_not_of(L'#', start) < end) return std::nullopt;
    return HashSequencePattern{std::wstring(directory), std::wstring(name.substr(0, start)), end - start,
                               std::wstring(name.substr(end))};
}

std::wstring HashSequencePattern::GetPath(int frame) const {
    return directory + prefix + ToWideChar(Format("{:0{}}", frame, digitCount)) + suffix;
}

std::optional<int> HashSequencePattern::Match(std::wstring_view fileName) const {
    const size_t fixedSize = prefix.size() + suffix.size();
    // The size test leaves at least one character for the digits and keeps prefix and suffix from
    // overlapping: "a1#1b" does not match "a1b".
    if (fileName.size() <= fixedSize || !fileName.starts_with(prefix) || !fileName.ends_with(suffix))
        return std::nullopt;
    const std::wstring_view digits = fileName.substr(prefix.size(), fileName.size() - fixedSize);
    int frame = 0;
    if (digits.find_first_not_of(L"0123456789") != digits.npos || !StringToInt(ToAscii(digits), frame))
        return std::nullopt;
    return frame;
}

bool IsFileSequence(const wchar_t* path) {
    return path && HashSequencePattern::Parse(path);
}

std::vector<std::wstring> GetOrderedSequenceFileNames(const wchar_t* path, std::vector<int>* frameNumbers) {
    if (!path) return {};
    const std::optional<HashSequencePattern> pattern = HashSequencePattern::Parse(path);
    if (!pattern) {
        if (!FileExists(path)) return {};
        return {path};
    }

    std::vector<std::pair<int, std::wstring>> files;
    for (const DirectoryEntry& entry : DirectoryIterator(pattern->directory + L".")) {
        const std::wstring name = entry.GetPath();
        if (const std::optional<int> frame = pattern->Match(name))
            files.emplace_back(*frame, pattern->directory + name);
    }
    // Numbers, not text, decide: 2 comes before 10. For "a.#", both "a.1" and "a.01" stay, so a
    // frame can repeat.
    std::ranges::sort(files);

    std::vector<std::wstring> paths;
    if (frameNumbers) frameNumbers->clear();
    for (auto& [frame, file] : files) {
        paths.push_back(std::move(file));
        if (frameNumbers) frameNumbers->push_back(frame);
    }
    return paths;
}

std::optional<int> GetFrameNumber(double time, double framesPerSecond) {
    constexpr double Tolerance = 0.001;
    const double frame = time * framesPerSecond;
    // Negated so that NaN gives nothing too.
    if (!(std::abs(frame) < INT_MAX)) return std::nullopt;
    // The cast cuts off the fraction: 0.29 * 100 comes out just under 29 and would give 28 without
    // the rounding.
    return static_cast<int>(std::abs(frame - std::round(frame)) <= Tolerance ? std::round(frame) : frame);
}

}  // namespace Quorvel::Plumara
