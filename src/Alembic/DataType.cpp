/*
 * Looks up the size and name of each kind of plain value in one table, and turns a file's type
 * codes into a checked DataType.
 */
#include "Alembic/DataType.h"

#include "Alembic/ArchiveError.h"

namespace Quorvel::Alembic {
namespace {

struct PodDescription {
    std::string_view name;
    size_t size;
};

// Indexed by Pod, so the rows must keep the order of that enum.
constexpr PodDescription Pods[] = {{"bool_t", 1},  {"uint8_t", 1},   {"int8_t", 1},    {"uint16_t", 2},
                                   {"int16_t", 2}, {"uint32_t", 4},  {"int32_t", 4},   {"uint64_t", 8},
                                   {"int64_t", 8}, {"float16_t", 2}, {"float32_t", 4}, {"float64_t", 8},
                                   {"string", 1},  {"wstring", 4}};

}  // namespace

size_t GetPodSize(Pod pod) {
    return Pods[static_cast<size_t>(pod)].size;
}

std::string_view GetPodName(Pod pod) {
    return Pods[static_cast<size_t>(pod)].name;
}

DataType DataType::FromCodes(uint32_t pod, uint32_t extent) {
    // Codes from 14 up would index past the table, and an extent above 255 would be cut by the
    // cast.
    Check(pod < std::size(Pods) && extent >= 1 && extent <= UINT8_MAX, "A property has an unknown type");
    return {static_cast<Pod>(pod), static_cast<uint8_t>(extent)};
}

}  // namespace Quorvel::Alembic
