#pragma once

#include <map>

#include "Core/ExternalParameterContainer.h"
#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An engine operator's parameters as a view of a node's. It is a base of the node's plug-in class, and keeps no
/// values.
///
/// Nothing is converted between types. A parameter that is not mapped, or that the node holds with another type, is
/// not written, and reading it leaves the result as it was. Lists are the node's array parameters.
///
/// A number that the node stores one way and the operator takes another converts here, and only here, by
/// `GetOperatorFactor`: the engine, grooms and every other reader and writer of the operator's values go through it.
class C4DParameterContainer : public Core::ExternalParameterContainer {
public:
    /// The node's parameter id for each of the operator's.
    virtual const std::map<int, int>& GetParamPlugs() const = 0;

    GeListNode* GetNode() const;
    /// -1 for a parameter that is not mapped.
    int GetNodeParamId(int index) const;

    void SetParameterValue(int index, int value) override;
    void SetParameterValue(int index, Span<const int> values) override;
    void SetParameterValue(int index, float value) override;
    /// A ramp takes x and y of each knot; without any knot it stays as it is.
    void SetParameterValue(int index, Span<const float> values) override;
    /// For a string or a file name.
    void SetParameterValue(int index, const wchar_t* text) override;
    void SetParameterValue(int index, bool value) override;
    void SetParameterValue(int index, const Geometry::Vector3f& value) override;
    void SetParameterValue(int index, Span<const Geometry::Vector3f> values) override;

    void GetParameterValue(int index, int& value) const override;
    void GetParameterValue(int index, std::vector<int>& values) const override;
    void GetParameterValue(int index, float& value) const override;
    /// A ramp reads as x and y of each knot.
    void GetParameterValue(int index, std::vector<float>& values) const override;
    /// The text lasts until this thread next reads one, from any node.
    void GetParameterValue(int index, const wchar_t*& text) const override;
    void GetParameterValue(int index, bool& value) const override;
    void GetParameterValue(int index, Geometry::Vector3f& value) const override;
    void GetParameterValue(int index, std::vector<Geometry::Vector3f>& values) const override;

protected:
    /// The factor from the number that the node stores for a float parameter to the operator's: 1 but where the
    /// modifier hands on a value in other units than it keeps, which may hang on another of its values. A writer that
    /// sets both sets that value first.
    virtual double GetOperatorFactor(int /*index*/) const { return 1; }

private:
    /// No value for a parameter that is not mapped.
    GeData ReadValue(int index) const;
    /// Whether the node keeps a list for the parameter. Lists are user data, so the plain parameter of that id is
    /// empty; one that holds a value of another kind, such as stored edits, has no list to read.
    bool HoldsList(int index) const;
    void WriteIfSameType(int index, GeData value);
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
