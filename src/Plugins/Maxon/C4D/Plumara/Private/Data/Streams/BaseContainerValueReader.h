#pragma once

#include "Platform/Host/Forward.h"
#include "Plumara/Private/Editing/Delta/IValueReader.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Reads what `BaseContainerValueWriter` wrote. The list ends at the first key without an entry.
/// The container must not change meanwhile.
class BaseContainerValueReader final : public Quorvel::Plumara::IValueReader {
public:
    explicit BaseContainerValueReader(const BaseContainer& container, const unsigned* start = nullptr);

    unsigned GetArgumentCount() const override { return count_; }
    unsigned SetPosition(unsigned position) override;
    int ReadInteger() override;
    double ReadDouble() override;
    Geometry::Vector2f ReadVector2() override;
    Geometry::Vector3f ReadVector3() override;
    std::wstring ReadString() override;
    int GetFlagIndex(const wchar_t* name) override;

private:
    int NextKey() { return static_cast<int>(position_++); }

    const BaseContainer& container_;
    unsigned position_;
    int count_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
