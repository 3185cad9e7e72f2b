#pragma once

#include <string>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// Reads the list that an `IValueWriter` wrote. Every read advances the position by one; a value that is missing or of
/// another kind reads as zero or as the empty string.
class IValueReader {
public:
    /// The number of values in the list.
    virtual unsigned GetArgumentCount() const = 0;

    /// Returns the previous position.
    virtual unsigned SetPosition(unsigned position) = 0;

    virtual int ReadInteger() = 0;
    virtual double ReadDouble() = 0;
    virtual Vector2f ReadVector2() = 0;
    virtual Vector3f ReadVector3() = 0;
    virtual std::wstring ReadString() = 0;

    /// The index of the first string that equals the key, which the position then follows; otherwise -1.
    virtual int GetFlagIndex(const wchar_t* key) = 0;

protected:
    ~IValueReader() = default;
};

}  // namespace Quorvel::Plumara
