/*
 * Keeps written values in one vector and reads them back through a cursor, so a test can save and
 * reload without a file. Writing appends and does not move the cursor; reading, seeking and
 * finding a flag share it.
 */
#pragma once

#include <utility>
#include <variant>
#include <vector>

#include "Plumara/Private/Editing/Delta/IValueReader.h"
#include "Plumara/Private/Editing/Delta/IValueWriter.h"

namespace Quorvel::Testing {

/// A list of typed values in memory.
class ValueList final : public Plumara::IValueWriter, public Plumara::IValueReader {
public:
    using Value = std::variant<int, double, Geometry::Vector2f, Geometry::Vector3f, std::wstring>;

    explicit ValueList(std::vector<Value> initial = {}) : values(std::move(initial)) {}

    void Write(int value) override { values.emplace_back(value); }
    void Write(const Geometry::Vector2f& value) override { values.emplace_back(value); }
    void Write(const Geometry::Vector3f& value) override { values.emplace_back(value); }
    void Write(const wchar_t* value) override { values.emplace_back(std::wstring(value)); }
    void Write(double value) override { values.emplace_back(value); }

    unsigned GetArgumentCount() const override { return static_cast<unsigned>(values.size()); }
    unsigned SetPosition(unsigned position) override { return std::exchange(position_, position); }
    int ReadInteger() override { return Read<int>(); }
    double ReadDouble() override { return Read<double>(); }
    Geometry::Vector2f ReadVector2() override { return Read<Geometry::Vector2f>(); }
    Geometry::Vector3f ReadVector3() override { return Read<Geometry::Vector3f>(); }
    std::wstring ReadString() override { return Read<std::wstring>(); }

    int GetFlagIndex(const wchar_t* key) override {
        for (unsigned index = 0; index < values.size(); ++index) {
            // Compares type as well as content, so a number cannot match a key. On a match the
            // cursor stands just after the key, ready for its arguments; on a miss it stays put.
            if (values[index] != Value(std::wstring(key))) continue;
            position_ = index + 1;
            return static_cast<int>(index);
        }
        return -1;
    }

    std::vector<Value> values;

private:
    template <class T>
    T Read() {
        // The cursor advances even when the read fails. A value past the end or of another type
        // gives a default T, with no conversion: an int read as a double yields 0.
        const unsigned index = position_++;
        const T* value = index < values.size() ? std::get_if<T>(&values[index]) : nullptr;
        return value ? *value : T();
    }

    unsigned position_ = 0;
};

}  // namespace Quorvel::Testing
