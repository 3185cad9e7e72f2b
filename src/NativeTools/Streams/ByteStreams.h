#pragma once

#include <cstdint>

namespace Quorvel {

/// Bytes with random access, such as a file or a buffer.
class IByteStream {
public:
    virtual ~IByteStream() = default;

    /// Whether the last operation succeeded.
    virtual bool IsGood() const = 0;

    /// -1 when it cannot be told.
    virtual std::int32_t GetPosition() const = 0;

    virtual void SetPosition(std::int32_t position) = 0;
};

class IInputStream : public IByteStream {
public:
    virtual bool IsEndOfStream() const = 0;
    virtual void Read(void* data, std::int32_t size) = 0;
};

class IOutputStream : public IByteStream {
public:
    virtual void Write(const void* data, std::int32_t size) = 0;
};

}  // namespace Quorvel
