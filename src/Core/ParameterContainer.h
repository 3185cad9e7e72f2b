#pragma once

#include <set>
#include <tuple>
#include <vector>

#include "Core/IParameterContainer.h"
#include "Core/ParameterContainerDefinition.h"

namespace Quorvel {
class IChunkInputStream;
class IChunkOutputStream;
}  // namespace Quorvel

namespace Quorvel::Core {

/// The current values of the parameters of a definition; the base of the engine's operators, which name their ids
/// in a plain enumeration. Ids are not checked.
class ParameterContainer : public IParameterContainer {
public:
    using IdSet = std::set<int>;

    /// Starts from the defaults. The definition must outlive the container.
    explicit ParameterContainer(const ParameterContainerDefinition& definition);
    ParameterContainer(const ParameterContainer&) = default;

    /// Copies the values and keeps the definition.
    ParameterContainer& operator=(const ParameterContainer& other);

    int GetParameterId(const char* name) const override;

    /// Throws for a vector or an array.
    void SetDefaultValue(int id) override;

    void SetParameterValue(int id, int value) override;
    void SetParameterValue(int id, Span<const int> values) override;
    void SetParameterValue(int id, float value) override;
    void SetParameterValue(int id, Span<const float> values) override;
    void SetParameterValue(int id, const wchar_t* text) override;
    void SetParameterValue(int id, bool value) override;
    void SetParameterValue(int id, const Geometry::Vector3f& value) override;
    void SetParameterValue(int id, Span<const Geometry::Vector3f> values) override;

    void GetParameterValue(int id, int& value) const override;
    void GetParameterValue(int id, std::vector<int>& values) const override;
    void GetParameterValue(int id, float& value) const override;
    void GetParameterValue(int id, std::vector<float>& values) const override;
    void GetParameterValue(int id, const wchar_t*& text) const override;
    void GetParameterValue(int id, bool& value) const override;
    void GetParameterValue(int id, Geometry::Vector3f& value) const override;
    void GetParameterValue(int id, std::vector<Geometry::Vector3f>& values) const override;

    bool IsSingleton() const override { return false; }

    /// A scalar parameter's value. A choice can be read as its enumeration.
    template <class T>
    T Get(int id) const {
        if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(Get<int>(id));
        } else {
            return values_[id].value.As<T>();
        }
    }

    /// A text parameter's value; empty for the null string.
    const std::wstring& GetText(int id) const { return values_[id].value.GetText(); }

    /// An array parameter's elements, without a copy.
    template <class T>
    const std::vector<T>& GetArray(int id) const {
        return std::get<std::vector<T>>(values_[id].arrays);
    }

    /// Copies one parameter by name, unless either side lacks it. A source that has no value to give leaves the
    /// target's as it is.
    static void CopyParameter(const IParameterContainer& source, IParameterContainer& target, const char* name,
                              ParameterType type);

    /// Copies the parameters of `definition` that are in `include`, when given, and not in `exclude`.
    static void CopyParameters(const IParameterContainer& source, IParameterContainer& target,
                               const ParameterContainerDefinition& definition, const IdSet* include = nullptr,
                               const IdSet* exclude = nullptr);

    /// Writes the chosen parameters, one chunk each. Only arrays of ints, floats and vectors can be chosen.
    bool Save(const ParameterContainerDefinition& definition, IChunkOutputStream& stream,
              const IdSet* include = nullptr, const IdSet* exclude = nullptr) const;

    /// Reads what `Save` wrote. False for damaged data; the arrays read before it stay.
    bool Load(const ParameterContainerDefinition& definition, IChunkInputStream& stream, const IdSet* include = nullptr,
              const IdSet* exclude = nullptr);

protected:
    /// Called after a setter has stored a new value. Vectors and arrays always count as new.
    virtual void OnParameterChanged(int /*id*/) {}

    /// An array parameter's elements, for filling in place. Nobody is told of the change.
    template <class T>
    std::vector<T>& EditArray(int id) {
        return std::get<std::vector<T>>(values_[id].arrays);
    }

    /// Resizes an array parameter of any kind. Nobody is told of the change.
    void ResizeParameterArray(int id, size_t size);

private:
    struct ExtendedValue {
        ParameterValue value;
        std::tuple<std::vector<int>, std::vector<float>, std::vector<bool>, std::vector<Geometry::Vector3f>> arrays;
    };

    void SetValue(int id, ParameterValue value);

    template <class T>
    void SetArray(int id, Span<const T> values);

    std::vector<ExtendedValue> values_;
    const ParameterContainerDefinition* definition_;
};

}  // namespace Quorvel::Core
