/*
 * Stores each value under the next free number, whatever its type, so that the reader can take
 * them back in the same order.
 */
#pragma once

#include "NativeTools/StringTools.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Plugins/HostVector.h"
#include "Plumara/Private/Editing/Delta/IValueWriter.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Writes a list of values into a host container, under the keys 0, 1, 2...
class BaseContainerValueWriter final : public Quorvel::Plumara::IValueWriter {
public:
    // Numbering starts at 0 even if the container has entries: those with the same keys are
    // replaced, and longer leftovers would be read as part of the list.
    explicit BaseContainerValueWriter(BaseContainer& container) : container_(container) {}

    void Write(int value) override { container_.SetInt32(count_++, value); }
    void Write(double value) override { container_.SetFloat(count_++, value); }
    // Takes one key, not two, as ReadVector2 expects.
    void Write(const Geometry::Vector2f& value) override { Write(Geometry::Vector3f(value.x(), value.y(), 0)); }
    void Write(const Geometry::Vector3f& value) override { container_.SetVector(count_++, GetHostValue(value)); }
    void Write(const wchar_t* value) override { container_.SetString(count_++, String(ToUtf8(value))); }

private:
    BaseContainer& container_;
    int count_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
