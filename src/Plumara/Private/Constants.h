#pragma once

/// The parameters that many operators have.
namespace Quorvel::Plumara::Constants {

inline constexpr const char* RandomSeedParameterName = "randomSeed";
inline constexpr const char* StrandGroupParameterName = "strandGroup";
inline constexpr const char* StrandGroupPatternParameterName = "strandGroupPattern";
inline constexpr const wchar_t* StrandGroupPatternDefaultValue = L"";

}  // namespace Quorvel::Plumara::Constants
