#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/DataTypes.h"

/// The first level of the address of every user-data entry.
inline constexpr int ID_USERDATA = 700;

/// One step of a parameter's address. The type and the creator are hints: levels are equal when their ids are.
struct DescLevel {
    int id = 0;
    int dtype = DTYPE_NONE;
    int creator = 0;

    constexpr DescLevel() = default;
    constexpr explicit DescLevel(int id, int dtype = DTYPE_NONE, int creator = 0)
        : id(id), dtype(dtype), creator(creator) {}

    friend constexpr bool operator==(const DescLevel& a, const DescLevel& b) { return a.id == b.id; }
};

/// The address of a parameter, or of a value inside one.
class DescID : public CustomDataType {
public:
    static constexpr int TypeId = CUSTOMDATATYPE_DESCID;

    /// No levels.
    DescID() = default;
    DescID(int id) : levels_{DescLevel(id)} {}
    DescID(const DescLevel& first) : levels_{first} {}
    DescID(const DescLevel& first, const DescLevel& second) : levels_{first, second} {}
    DescID(const DescLevel& first, const DescLevel& second, const DescLevel& third) : levels_{first, second, third} {}

    /// The address of a user-data entry.
    static DescID UserData(int id, int dtype = DTYPE_NONE) {
        return {DescLevel(ID_USERDATA, DTYPE_SUBCONTAINER), DescLevel(id, dtype)};
    }

    int GetDepth() const { return int(levels_.size()); }
    /// A level; one with the id 0 beyond the depth.
    DescLevel operator[](int index) const { return index >= 0 && index < GetDepth() ? levels_[index] : DescLevel(); }
    DescLevel GetLast() const { return (*this)[GetDepth() - 1]; }

    void PushId(const DescLevel& level) { levels_.push_back(level); }
    /// The address without its first `count` levels.
    DescID operator<<(int count) const;

    friend bool operator==(const DescID& a, const DescID& b) { return a.levels_ == b.levels_; }

    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    std::vector<DescLevel> levels_;
};
