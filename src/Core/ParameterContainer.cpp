#include "Core/ParameterContainer.h"

#include "NativeTools/Assert.h"
#include "NativeTools/ChunkStreams.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;

bool IsChosen(int id, const ParameterContainer::IdSet* include, const ParameterContainer::IdSet* exclude) {
    return (!include || include->contains(id)) && !(exclude && exclude->contains(id));
}

[[noreturn]] void ThrowUnsupported(ParameterType type) {
    QV_FAIL("", "{}", static_cast<int>(type));
    throw std::logic_error("Assert failed");
}

/// Calls `visit` with a value of the element type of an array that can be copied and stored.
template <class Visitor>
auto VisitElementType(ParameterType type, Visitor visit) {
    switch (type) {
        case ParameterType::IntArray: return visit(int());
        case ParameterType::FloatArray: return visit(float());
        case ParameterType::Vector3Array: return visit(Vector3f());
        default: ThrowUnsupported(type);
    }
}

bool IsStorable(ParameterType type) {
    return type == ParameterType::IntArray || type == ParameterType::FloatArray || type == ParameterType::Vector3Array;
}

}  // namespace

ParameterContainer::ParameterContainer(const ParameterContainerDefinition& definition) : definition_(&definition) {
    values_.reserve(definition.GetParameters().size());
    for (const ParameterDefinition& parameter : definition.GetParameters())
        values_.push_back({parameter.defaultValue, {}});
}

ParameterContainer& ParameterContainer::operator=(const ParameterContainer& other) {
    values_ = other.values_;
    return *this;
}

int ParameterContainer::GetParameterId(const char* name) const {
    const ParameterDefinition* parameter = definition_->GetDefinition(name);
    return parameter ? static_cast<int>(parameter - definition_->GetParameters().data()) : InvalidParameterId;
}

void ParameterContainer::SetDefaultValue(int id) {
    const ParameterDefinition& parameter = definition_->GetParameter(id);
    switch (parameter.type) {
        case ParameterType::Int: return SetParameterValue(id, parameter.defaultValue.As<int>());
        case ParameterType::Float: return SetParameterValue(id, parameter.defaultValue.As<float>());
        case ParameterType::Bool: return SetParameterValue(id, parameter.defaultValue.As<bool>());
        case ParameterType::String: return SetParameterValue(id, parameter.defaultValue.GetTextOrNull());
        default: ThrowUnsupported(parameter.type);
    }
}

void ParameterContainer::SetValue(int id, ParameterValue value) {
    values_[id].value = std::move(value);
    OnParameterChanged(id);
}

template <class T>
void ParameterContainer::SetArray(int id, Span<const T> values) {
    // Through a temporary, since the span may view the very array that it replaces.
    EditArray<T>(id) = std::vector<T>(values.begin(), values.end());
    OnParameterChanged(id);
}

void ParameterContainer::SetParameterValue(int id, int value) {
    if (value != Get<int>(id)) SetValue(id, value);
}

void ParameterContainer::SetParameterValue(int id, float value) {
    if (value != Get<float>(id)) SetValue(id, value);
}

void ParameterContainer::SetParameterValue(int id, bool value) {
    if (value != Get<bool>(id)) SetValue(id, value);
}

void ParameterContainer::SetParameterValue(int id, const wchar_t* text) {
    const ParameterValue& old = values_[id].value;
    const bool isSame = text ? !old.IsNullString() && old.GetText() == text : old.IsNullString();
    if (!isSame) SetValue(id, text);
}

void ParameterContainer::SetParameterValue(int id, const Vector3f& value) {
    SetValue(id, value);
}
void ParameterContainer::SetParameterValue(int id, Span<const int> values) {
    SetArray(id, values);
}
void ParameterContainer::SetParameterValue(int id, Span<const float> values) {
    SetArray(id, values);
}
void ParameterContainer::SetParameterValue(int id, Span<const Vector3f> values) {
    SetArray(id, values);
}

void ParameterContainer::GetParameterValue(int id, int& value) const {
    value = Get<int>(id);
}
void ParameterContainer::GetParameterValue(int id, float& value) const {
    value = Get<float>(id);
}
void ParameterContainer::GetParameterValue(int id, bool& value) const {
    value = Get<bool>(id);
}
void ParameterContainer::GetParameterValue(int id, Vector3f& value) const {
    value = Get<Vector3f>(id);
}
void ParameterContainer::GetParameterValue(int id, const wchar_t*& text) const {
    text = values_[id].value.GetTextOrNull();
}
void ParameterContainer::GetParameterValue(int id, std::vector<int>& values) const {
    values = GetArray<int>(id);
}
void ParameterContainer::GetParameterValue(int id, std::vector<float>& values) const {
    values = GetArray<float>(id);
}
void ParameterContainer::GetParameterValue(int id, std::vector<Vector3f>& values) const {
    values = GetArray<Vector3f>(id);
}

void ParameterContainer::ResizeParameterArray(int id, size_t size) {
    const ParameterType type = definition_->GetParameter(id).type;
    if (type == ParameterType::BoolArray) return EditArray<bool>(id).resize(size);
    VisitElementType(type, [&]<class T>(T) { EditArray<T>(id).resize(size); });
}

void ParameterContainer::CopyParameter(const IParameterContainer& source, IParameterContainer& target, const char* name,
                                       ParameterType type) {
    const int sourceId = source.GetParameterId(name);
    const int targetId = target.GetParameterId(name);
    if (sourceId == InvalidParameterId || targetId == InvalidParameterId) return;

    const auto copy = [&](auto value) {
        target.GetParameterValue(targetId, value);
        source.GetParameterValue(sourceId, value);
        target.SetParameterValue(targetId, value);
    };
    switch (type) {
        case ParameterType::Int: return copy(int());
        case ParameterType::Float: return copy(float());
        case ParameterType::Bool: return copy(bool());
        case ParameterType::Vector3: return copy(Vector3f());
        case ParameterType::String: return copy(static_cast<const wchar_t*>(nullptr));
        default: return VisitElementType(type, [&]<class T>(T) { copy(std::vector<T>()); });
    }
}

void ParameterContainer::CopyParameters(const IParameterContainer& source, IParameterContainer& target,
                                        const ParameterContainerDefinition& definition, const IdSet* include,
                                        const IdSet* exclude) {
    const std::vector<ParameterDefinition>& parameters = definition.GetParameters();
    for (int id = 0; id < std::ssize(parameters); ++id)
        if (IsChosen(id, include, exclude)) CopyParameter(source, target, parameters[id].name, parameters[id].type);
}

bool ParameterContainer::Save(const ParameterContainerDefinition& definition, IChunkOutputStream& stream,
                              const IdSet* include, const IdSet* exclude) const {
    for (int id = 0; id < std::ssize(definition.GetParameters()); ++id) {
        if (!IsChosen(id, include, exclude)) continue;
        const bool written = VisitElementType(definition.GetParameter(id).type, [&]<class T>(T) {
            return Write(stream, static_cast<ChunkId>(id), Span<const T>(GetArray<T>(id)));
        });
        if (!written) return false;
    }
    return !stream.HasError();  // Closing the last chunk wrote its size, which can fail too.
}

bool ParameterContainer::Load(const ParameterContainerDefinition& definition, IChunkInputStream& stream,
                              const IdSet* include, const IdSet* exclude) {
    const size_t idCount = std::min(definition.GetParameters().size(), values_.size());
    while (const auto chunk = stream.OpenChunk()) {
        const ChunkId id = chunk->Id();
        if (!IsChosen(id, include, exclude)) continue;
        if (id >= idCount || !IsStorable(definition.GetParameter(id).type)) return false;

        const bool read = VisitElementType(definition.GetParameter(id).type, [&]<class T>(T) {
            std::vector<T> values;
            if (!Read(*chunk, values)) return false;
            SetParameterValue(id, Span<const T>(values));
            return true;
        });
        if (!read || stream.HasError()) return false;
    }
    return !stream.HasError();
}

}  // namespace Quorvel::Core
