/*
 * Turns what a profiler has recorded into a tab-separated table and a DOT call graph, and saves
 * both to disk. The formatting helpers take finished totals or cells and return text, while the
 * profiler's methods collect those figures and pass them in. Shares are measured against the
 * enabled time, which each report reads once and hands down, because it keeps growing while the
 * profiler is enabled. Location 0 is the root: it gets a graph node of its own and no table row.
 */
#include <algorithm>
#include <fstream>

#include "NativeTools/DateTime.h"
#include "NativeTools/Profile/Profiler.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel::Profile {
namespace {

constexpr int FullIntensity = 255;

double ToMilliseconds(Microseconds time) {
    return static_cast<double>(time) / 1000;
}

// The share is not capped: recursive blocks with 300 us inclusive in 200 us of enabled time show
// as 150.
double ToPercent(Microseconds time, Microseconds whole) {
    return static_cast<double>(time) * 100 / static_cast<double>(whole);
}

/// Recursive blocks can add up to more than the whole.
int ToIntensity(Microseconds time, Microseconds whole) {
    // The whole must be above zero, as this is an integer division; `GetCallGraph` returns early
    // otherwise. 50 of 200 gives 255 * 50 / 200 = 63, and 300 of 200 is capped to 255.
    return static_cast<int>(FullIntensity * std::min(time, whole) / whole);
}

double GetAverage(const Profiler::Statistics& total) {
    return total.calls > 0 ? ToMilliseconds(total.exclusive) / static_cast<double>(total.calls) : 0;
}

std::string FormatRow(const Profiler::Location& total, Microseconds enabled) {
    // A location that was never called still holds the largest integer as its fastest time, so 0
    // is printed instead.
    return fmt::format("{}\t{}\t{}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.2f}\t{:.2f}\n", total.shortName,
                       total.fullName, total.calls, ToMilliseconds(total.inclusive),
                       ToPercent(total.inclusive, enabled), ToMilliseconds(total.exclusive),
                       ToPercent(total.exclusive, enabled), total.calls > 0 ? ToMilliseconds(total.fastest) : 0,
                       GetAverage(total), ToMilliseconds(total.slowest));
}

// The fill runs from red, when no enabled time was spent inside blocks, to white, when all of it
// was; warnings turn it yellow instead.
std::string FormatRootNode(Microseconds profiled, Microseconds enabled, bool hasWarnings) {
    return fmt::format("\t0 [label=\"Profiled Time: {:.2f} / {:.2f}%\nEnabled Time: {:.2f}{}\", fillcolor=\"#{}\"]\n",
                       ToMilliseconds(profiled), ToPercent(profiled, enabled), ToMilliseconds(enabled),
                       hasWarnings ? "\nCheck the end of _Results.txt for warnings!" : "",
                       hasWarnings ? "ffff00" : fmt::format("ff{0:02x}{0:02x}", ToIntensity(profiled, enabled)));
}

std::string FormatNode(int location, const Profiler::Location& total, Microseconds enabled) {
    std::string label = fmt::format("{}\n{}: {:.2f}", ReplaceAll_(total.shortName, "\"", "\\\""), total.calls,
                                    ToMilliseconds(total.exclusive));
    // A whole-number division, so a share below 1% is left out: 9 us of 1000 gives 0.
    if (const Microseconds percent = total.exclusive * 100 / enabled; percent > 0) {
        label += fmt::format(" / {}%", percent);
    }
    // With a single call, the fastest, average and slowest times would all repeat the exclusive
    // time above.
    if (total.calls >= 2 && total.exclusive > 0) {
        label += fmt::format(" = {:.2f} / {:.2f} / {:.2f}", ToMilliseconds(total.fastest), GetAverage(total),
                             ToMilliseconds(total.slowest));
    }
    // Green and blue fall as the exclusive share rises, so a costly block is red and a negligible
    // one white.
    return fmt::format("\t{0} [label=\"{1}\", fillcolor=\"#ff{2:02x}{2:02x}\"]\n", location, label,
                       FullIntensity - ToIntensity(total.exclusive, enabled));
}

std::string FormatEdge(int caller, int location, const Profiler::Statistics& cell, Microseconds enabled) {
    return fmt::format("\t{} -> {} [label=\"{}{}\", color=\"#{:02x}0000\"]\n", caller, location, cell.calls,
                       cell.inclusive > 0 ? fmt::format(" / {:.2f}", ToMilliseconds(cell.inclusive)) : "",
                       ToIntensity(cell.inclusive, enabled));
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // Closing flushes the buffer, so a write that fails only then still shows in the state
    // returned below.
    file.close();
    return file.good();
}

/// A relative path could be taken for an option, or be looked for on PATH.
std::string MakeUnambiguous(const std::string& path) {
    return path.starts_with('/') ? path : "./" + path;
}

}  // namespace

std::string Profiler::GetWarnings() const {
    // Each warning brings its own line break, so the text can follow the last line of the table.
    // `GetCallGraph` takes a non-empty result as the sign to mark the root node.
    return fmt::format("{}{}{}", maxDepthReached_ ? "\nMax Depth Reached!" : "",
                       maxLocationsReached_ ? "\nMax Locations Reached!" : "",
                       workerThreadsIgnored_ ? "\nWorker threads ignored!" : "");
}

std::string Profiler::Dump(bool header) const {
    const Microseconds enabled = GetEnabledTime();
    const std::vector<Location> totals = enabled > 0 ? GetTotals() : std::vector<Location>();
    std::string text;
    if (header)
        text = "Short Name\tFull Name\tCalls\tInclusive\tIncl.%\tExclusive\tExcl.%\tFastest\tAverage\tSlowest\n";
    for (const Location& total : totals) text += FormatRow(total, enabled);

    const auto number = [&](double value) {
        return totals.empty() ? fmt::format("{:g}", value) : fmt::format("{:.2f}", value);
    };
    return text + fmt::format("Revision\t{}\tProfiled time\t{}\t{}\nChangeset\t{}\tEnabled time\t{}{}\n",
                              PLUMARA_REVISION, number(ToMilliseconds(GetProfiledTime())),
                              number(ToPercent(GetProfiledTime(), enabled)), PLUMARA_CHANGESET,
                              number(ToMilliseconds(enabled)), GetWarnings());
}

std::string Profiler::GetCallGraph() const {
    const Microseconds enabled = GetEnabledTime();
    if (enabled <= 0) return {};
    std::string nodes = FormatRootNode(GetProfiledTime(), enabled, !GetWarnings().empty());
    std::string edges;
    for (int location = 1; location < GetLocationCount(); ++location) {
        // A location without calls, as after a reset, gets neither a node nor edges, since its
        // cells are empty too.
        if (const Location total = GetTotal(location); total.calls > 0) nodes += FormatNode(location, total, enabled);
        for (int caller = 0; caller < GetLocationCount(); ++caller) {
            const Statistics& cell = GetCell(location, caller);
            if (cell.calls > 0) edges += FormatEdge(caller, location, cell, enabled);
        }
    }
    return "strict digraph {\n\tnode [shape=box, style=filled]\n" + nodes + edges + "}\n";
}

bool Profiler::SaveToFiles(const std::string& pathAndFileNamePrefix, const char* pathToDotExe) const {
    if (GetEnabledTime() == 0) return true;
    const std::string graph = MakeUnambiguous(pathAndFileNamePrefix + "_CallGraph");
    // The result is kept until the graph has been written, so a failure here does not prevent the
    // other file.
    const bool savedResults = WriteText(pathAndFileNamePrefix + "_Results.txt", Dump(true));
    if (!WriteText(graph + ".txt", GetCallGraph()) || !savedResults) return false;
    if (pathToDotExe == nullptr || !FileExists(FileNameToWideChar(pathToDotExe))) return true;
    return RunProgram({MakeUnambiguous(pathToDotExe), "-Tpng", "-o" + graph + ".png", graph + ".txt"}).exitCode == 0;
}

bool Profiler::SaveToFilesWithTimestamp(const std::string& pathAndFileNamePrefix, const char* pathToDotExe) const {
    return SaveToFiles(pathAndFileNamePrefix + ToUtf8(DateTime::LocalNow().Print(L"_%Y-%m-%d_%H-%M-%S")), pathToDotExe);
}

}  // namespace Quorvel::Profile
