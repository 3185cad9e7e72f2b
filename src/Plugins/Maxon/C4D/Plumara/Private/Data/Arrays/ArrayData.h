#pragma once

// The five kinds of array that parameters hold.

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/IArrayData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

class SplineData;

namespace Quorvel::Plugins::Maxon::C4D {

class BooleanArrayData : public IArrayData {
public:
    static constexpr int TypeId = Plumara::PluginId::BooleanArrayDataType;

    BooleanArrayData() : IArrayData(false) {}

    bool GetDefaultValue() const { return GetDefaultData().GetBool(); }
    bool GetBool(unsigned index) const { return GetElement(index).GetBool(); }
    void SetArray(const std::vector<bool>& values);
    void GetVectorOfBool(std::vector<bool>& values) const;

    bool ReadElement(HyperFile& file, unsigned index) override;
    String ToString(const GeData& element) const override { return element.GetBool() ? "1" : "0"; }
};

class IntegerArrayData : public IArrayData {
public:
    static constexpr int TypeId = Plumara::PluginId::IntegerArrayDataType;

    IntegerArrayData() : IArrayData(0) {}

    int GetDefaultValue() const { return GetDefaultData().GetInt32(); }
    int GetInt32(unsigned index) const { return GetElement(index).GetInt32(); }
    void SetArray(Span<const int> values);
    void GetVectorOfInt(std::vector<int>& values) const;
    /// The same bits.
    void GetVectorOfUnsigned(std::vector<unsigned>& values) const;

    bool ReadElement(HyperFile& file, unsigned index) override;
    String ToString(const GeData& element) const override { return String::IntToString(element.GetInt32()); }
};

class FloatArrayData : public IArrayData {
public:
    static constexpr int TypeId = Plumara::PluginId::FloatArrayDataType;

    FloatArrayData() : IArrayData(0.0) {}

    double GetDefaultValue() const { return GetDefaultData().GetFloat(); }
    double GetFloat(unsigned index) const { return GetElement(index).GetFloat(); }
    void SetArray(Span<const double> values);
    void SetArray(Span<const float> values);
    void GetVectorOfFloat(std::vector<float>& values) const;

    bool ReadElement(HyperFile& file, unsigned index) override;
    String ToString(const GeData& element) const override { return String::FloatToString(element.GetFloat()); }
};

class VectorArrayData : public IArrayData {
public:
    static constexpr int TypeId = Plumara::PluginId::VectorArrayDataType;

    VectorArrayData() : IArrayData(Vector()) {}

    Vector GetDefaultValue() const { return GetDefaultData().GetVector(); }
    Vector GetVector(unsigned index) const { return GetElement(index).GetVector(); }
    void SetArray(Span<const Vector> values);
    void SetArray(Span<const Geometry::Vector3f> values);
    void GetVectorOfVector(std::vector<Vector>& values) const;
    void GetVectorOfVector3(std::vector<Geometry::Vector3f>& values) const;

    bool ReadElement(HyperFile& file, unsigned index) override;
    String ToString(const GeData& element) const override { return String::VectorToString(element.GetVector()); }
};

class SplineArrayData : public IArrayData {
public:
    static constexpr int TypeId = Plumara::PluginId::SplineArrayDataType;

    SplineArrayData() : IArrayData(GeData::Default(CUSTOMDATATYPE_SPLINE)) {}

    /// Null when the element holds no ramp.
    const SplineData* GetSpline(unsigned index) const;

    bool ReadElement(HyperFile& file, unsigned index) override;
    String ToString(const GeData& element) const override;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
