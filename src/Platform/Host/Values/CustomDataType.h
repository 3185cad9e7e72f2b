#pragma once

/// The base of every value of a custom data type. Its `CustomDataTypeClass` allocates, copies, compares and stores it.
class CustomDataType {
public:
    virtual ~CustomDataType() = default;

protected:
    CustomDataType() = default;
    CustomDataType(const CustomDataType&) = default;
    CustomDataType& operator=(const CustomDataType&) = default;
};
