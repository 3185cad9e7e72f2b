/*
 * Reads a list of values back from a host container by walking the keys 0, 1, 2 and so on. Each
 * read takes the entry at the current position and moves on by one, whatever its type, so the
 * caller must read in the order of writing.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueReader.h"

#include <utility>

#include "NativeTools/StringTools.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Plugins/HostVector.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

BaseContainerValueReader::BaseContainerValueReader(const BaseContainer& container, const unsigned* start)
    : container_(container), position_(start ? *start : 0) {
    while (container_.Contains(count_)) ++count_;
}

// Returns the old position, with which the caller can come back.
unsigned BaseContainerValueReader::SetPosition(unsigned position) {
    return std::exchange(position_, position);
}

int BaseContainerValueReader::ReadInteger() {
    return container_.GetInt32(NextKey());
}

double BaseContainerValueReader::ReadDouble() {
    return container_.GetFloat(NextKey());
}

Geometry::Vector2f BaseContainerValueReader::ReadVector2() {
    const Geometry::Vector3f value = ReadVector3();
    return {value.x(), value.y()};
}

Geometry::Vector3f BaseContainerValueReader::ReadVector3() {
    return GetCommonValue(container_.GetVector(NextKey()));
}

std::wstring BaseContainerValueReader::ReadString() {
    return FromUtf8(container_.GetString(NextKey()).Utf8());
}

// Searches from key 0 whatever the position. With the name at key 2 it returns 2 and the next read
// takes key 3; without a match the position stays.
int BaseContainerValueReader::GetFlagIndex(const wchar_t* name) {
    const GeData flag = String(ToUtf8(name));
    for (int key = 0; key < count_; ++key) {
        if (container_.GetData(key) != flag) continue;
        position_ = key + 1;
        return key;
    }
    return NOTOK;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
