#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/IOperatorDefinitionLibrary.h"
#include "Core/IParameterContainer.h"
#include "Geometry/Native/PolygonMesh.h"
#include "Geometry/Native/PolylineMesh.h"
#include "Geometry/Native/SplineMesh.h"

namespace Quorvel::Core {

/// Parameters that a template writes at scales of their own, and those scales.
struct ParameterScales {
    std::span<const char* const> names;
    float distanceScale = 1;
    float readScale = 1;
};

/// One operator of a groom template, or the object that the groom grows on. Distances are in centimetres.
class OperatorTemplate {
public:
    /// The key under which files keep the object's name.
    static constexpr const char* NameParameterName = "name";

    OperatorTemplate() = default;
    /// Copies the meshes too.
    OperatorTemplate(const OperatorTemplate& other);
    OperatorTemplate& operator=(const OperatorTemplate& other) { return *this = OperatorTemplate(other); }
    OperatorTemplate(OperatorTemplate&&) = default;
    OperatorTemplate& operator=(OperatorTemplate&&) = default;

    /// Sets one parameter from `value` or, without one and for arrays, from `text`, scaling distances and counts.
    /// False when the text of a scalar cannot be read; that of an array throws instead.
    static bool SetParameterValue(IParameterContainer& container, const wchar_t* text, const ParameterValue* value,
                                  const ParameterDefinition& definition, int id, float distanceScale, float countScale);

    /// Applies the recorded values. When a scale is not 1, the parameters with units that have none get their scaled
    /// defaults. False when a value cannot be read, and at once for an unknown type or parameter.
    bool SetParameterValues(IParameterContainer& container, const IOperatorDefinitionLibrary& library,
                            float distanceScale, float countScale) const;

    /// Appends the container's values that differ from what `SetParameterValues` at `readScale` sets without them:
    /// their defaults, scaled. Distances are written at `distanceScale`, each as the text that `SetParameterValues` at
    /// `readScale` turns back into the container's value wherever one does; the reader's scale is by default the
    /// inverse of `distanceScale`. False for an unknown type, or a choice that has no entry.
    /// The parameters in `others` are written at its scales instead.
    bool GetParameterValues(const IParameterContainer& container, const IOperatorDefinitionLibrary& library,
                            float distanceScale, std::optional<float> readScale = std::nullopt,
                            const ParameterScales& others = {});

    /// A value of a template that no operator can take, and why.
    struct UnreadableValue {
        /// As the file names it.
        std::string parameter;
        std::wstring text;
        /// Such as "is not a number".
        std::string reason;
    };

    /// The first value that names no parameter of the operator, or whose text is no finite value of its parameter's
    /// type: a number that is not all a decimal number, or is beyond a float (an int for a count); a flag other than
    /// "true", "false", "1" or "0"; a choice that the parameter does not have; or a list with such a number, or of
    /// vectors whose numbers do not come in threes. None when every value reads, or the operator is unknown. The values
    /// named in `flags` belong to the element rather than the operator, as a base's flags do, and are passed over.
    std::optional<UnreadableValue> FindUnreadableValue(const IOperatorDefinitionLibrary& library,
                                                       std::span<const std::string_view> flags = {}) const;

    /// Up to six decimals, and never an exponent.
    static std::wstring GetStringWithoutTrailingZeroes(float value);

    OperatorTypeId type = StandardOperatorType::Invalid;
    /// Of the operator's object in the scene.
    std::wstring name;
    /// Texts by parameter name. Of two with one name, the later holds.
    std::vector<std::pair<std::string, std::wstring>> parameterValues;

    /// The geometry of a base object, each null unless the object is of that kind.
    std::unique_ptr<Geometry::PolygonMesh> polygonMesh;
    std::unique_ptr<Geometry::PolylineMesh> polylineMesh;
    std::unique_ptr<Geometry::SplineMesh> curves;

    bool referenced = false;
    /// Whether an object that the user has chosen may take the place of the stored geometry.
    bool optional = false;
};

}  // namespace Quorvel::Core
