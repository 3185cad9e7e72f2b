#pragma once

/// The id or index that names nothing.
inline constexpr int NOTOK = -1;

// The types of value that a `GeData` reports.
inline constexpr int DA_NIL = 0;
inline constexpr int DA_VOID = 14;
inline constexpr int DA_LONG = 15;
inline constexpr int DA_REAL = 19;
inline constexpr int DA_TIME = 22;
inline constexpr int DA_VECTOR = 23;
inline constexpr int DA_MATRIX = 25;
inline constexpr int DA_LLONG = 26;
inline constexpr int DA_BYTEARRAY = 128;
inline constexpr int DA_STRING = 130;
inline constexpr int DA_FILENAME = 131;
inline constexpr int DA_CONTAINER = 132;
inline constexpr int DA_ALIASLINK = 133;
inline constexpr int DA_MARKER = 256;
inline constexpr int DA_MISSINGPLUG = 257;
inline constexpr int DA_UUID = 258;
inline constexpr int DA_TRISTATE = 259;
inline constexpr int DA_CUSTOMDATATYPE = 1000000;  ///< Custom types have their own ids, all above this one.

// The host's own custom data types.
inline constexpr int CUSTOMDATATYPE_GRADIENT = 1000481;
inline constexpr int CUSTOMDATATYPE_DESCID = 1000486;
inline constexpr int CUSTOMDATATYPE_BITMAPBUTTON = 1001053;
inline constexpr int CUSTOMDATATYPE_SPLINE = 1009060;
inline constexpr int CUSTOMDATATYPE_INEXCLUDE_LIST = 1009290;
inline constexpr int DATETIME_DATA = 1009398;

// The types of parameter that a description declares; a custom type is declared by its own id.
inline constexpr int DTYPE_NONE = 0;
inline constexpr int DTYPE_GROUP = 1;
inline constexpr int DTYPE_COLOR = 3;
inline constexpr int DTYPE_SUBCONTAINER = 5;
inline constexpr int DTYPE_BUTTON = 8;
inline constexpr int DTYPE_SEPARATOR = 11;
inline constexpr int DTYPE_STATICTEXT = 12;
inline constexpr int DTYPE_LONG = DA_LONG;
inline constexpr int DTYPE_REAL = DA_REAL;
inline constexpr int DTYPE_TIME = DA_TIME;
inline constexpr int DTYPE_VECTOR = DA_VECTOR;
inline constexpr int DTYPE_MATRIX = DA_MATRIX;
inline constexpr int DTYPE_STRING = DA_STRING;
inline constexpr int DTYPE_FILENAME = DA_FILENAME;
inline constexpr int DTYPE_BASELISTLINK = DA_ALIASLINK;
inline constexpr int DTYPE_BOOL = 400006001;

// The level ids that address the components of a vector parameter.
inline constexpr int VECTOR_X = 1000;
inline constexpr int VECTOR_Y = 1001;
inline constexpr int VECTOR_Z = 1002;

/// The id that four characters spell, first character highest.
constexpr int FourCC(const char (&text)[5]) {
    return text[0] << 24 | text[1] << 16 | text[2] << 8 | text[3];
}
