#pragma once

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A list of typed values, to which each call appends one.
class IValueWriter {
public:
    virtual void Write(int value) = 0;
    virtual void Write(const Vector2f& value) = 0;
    virtual void Write(const Vector3f& value) = 0;
    virtual void Write(const wchar_t* value) = 0;
    virtual void Write(double value) = 0;
    virtual ~IValueWriter() = default;
};

}  // namespace Quorvel::Plumara
