#pragma once

#include <vector>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Core {

inline constexpr int InvalidParameterId = -1;

/// Parameter values by id. The caller picks the overload that matches the parameter's type.
class IParameterContainer {
public:
    /// The id of the parameter of this name, or `InvalidParameterId`.
    virtual int GetParameterId(const char* name) const = 0;

    virtual void SetDefaultValue(int id) = 0;

    virtual void SetParameterValue(int id, int value) = 0;
    virtual void SetParameterValue(int id, Span<const int> values) = 0;
    virtual void SetParameterValue(int id, float value) = 0;
    virtual void SetParameterValue(int id, Span<const float> values) = 0;
    /// A null pointer stands for the null string.
    virtual void SetParameterValue(int id, const wchar_t* text) = 0;
    virtual void SetParameterValue(int id, bool value) = 0;
    virtual void SetParameterValue(int id, const Geometry::Vector3f& value) = 0;
    virtual void SetParameterValue(int id, Span<const Geometry::Vector3f> values) = 0;

    virtual void GetParameterValue(int id, int& value) const = 0;
    virtual void GetParameterValue(int id, std::vector<int>& values) const = 0;
    virtual void GetParameterValue(int id, float& value) const = 0;
    virtual void GetParameterValue(int id, std::vector<float>& values) const = 0;
    /// Null for the null string; otherwise valid until the parameter is next set.
    virtual void GetParameterValue(int id, const wchar_t*& text) const = 0;
    virtual void GetParameterValue(int id, bool& value) const = 0;
    virtual void GetParameterValue(int id, Geometry::Vector3f& value) const = 0;
    virtual void GetParameterValue(int id, std::vector<Geometry::Vector3f>& values) const = 0;

    virtual bool IsSingleton() const = 0;

    virtual ~IParameterContainer() = default;
};

}  // namespace Quorvel::Core
