#pragma once

#include "Platform/Host/Values/String.h"

/// The path of a file or folder, with "/" between its names.
class Filename {
public:
    Filename() = default;
    Filename(String path) : path_(std::move(path)) {}
    Filename(const char* path) : path_(path) {}
    Filename(std::string path) : path_(std::move(path)) {}

    const String& GetString() const { return path_; }
    const std::string& Utf8() const { return path_.Utf8(); }
    bool IsEmpty() const { return path_.IsEmpty(); }

    /// All but the last name.
    Filename GetDirectory() const;
    /// The last name, with its suffix.
    String GetFileString() const;

    /// What follows the last name's last dot.
    String GetSuffix() const;
    /// Whether the suffix is this one (given without a dot), in any case.
    bool CheckSuffix(const String& suffix) const;
    /// Replaces the suffix, or adds it.
    void SetSuffix(const String& suffix);
    void ClearSuffix();

    /// Joins two paths with one separator.
    friend Filename operator+(const Filename& folder, const Filename& name);
    Filename& operator+=(const Filename& name) { return *this = *this + name; }
    friend bool operator==(const Filename&, const Filename&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const Filename& name) { return stream << name.path_; }

private:
    String path_;
};
