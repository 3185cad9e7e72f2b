// How a node's parameters are read, written and described.

#include <algorithm>
#include <boost/scope_exit.hpp>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"

namespace {

// Accepts an address of one level only, since a component has no parts of its own. Callers
// subtract `VECTOR_X` to get an index, so `VECTOR_X` gives 0.
bool IsComponent(const DescID& id) {
    return id.GetDepth() == 1 && id[0].id >= VECTOR_X && id[0].id <= VECTOR_Z;
}

/// Reads the part of `whole` that `id` addresses.
bool ReadPart(const GeData& whole, const DescID& id, GeData& part) {
    // Each recursion drops one level with `id << 1`, so an empty address means that the value
    // looked for has been reached. Reading (100, `VECTOR_X`) takes entry 100 in `GetParameter` and
    // arrives here with (`VECTOR_X`), which the vector case below answers.
    if (id.GetDepth() == 0) {
        part = whole;
        return true;
    }
    if (const BaseContainer* container = whole.GetContainer()) {
        // A missing entry fails here, whereas a missing first level has already been read as no
        // value by `GetParameter`.
        const GeData* entry = container->GetDataPointer(id[0].id);
        return entry && ReadPart(*entry, id << 1, part);
    }
    if (const CustomDataTypeClass* dataClass = whole.GetCustomDataTypeClass()) {
        DESCFLAGS_GET flags = DESCFLAGS_GET::NONE;
        // Success alone does not mean that the data type knew the address; it must also report
        // `PARAM_GET`, or `part` cannot be relied on.
        return dataClass->GetParameter(whole.GetCustomDataType(whole.GetType()), id, part, flags) &&
               HasAny(flags, DESCFLAGS_GET::PARAM_GET);
    }
    if (whole.GetType() != DA_VECTOR || !IsComponent(id)) return false;
    part = whole.GetVector()[id[0].id - VECTOR_X];
    return true;
}

// `WriteEntry` and `WritePart` call each other, one step per level: the first picks an entry of a
// container, the second goes into a value.
bool WriteEntry(BaseContainer& container, const DescID& id, GeData value);

/// Writes the part of `whole` that `id` addresses.
bool WritePart(GeData& whole, const DescID& id, GeData part) {
    // The address has at least one level here, because `WriteEntry` and `StoreParameter` deal with
    // a whole value themselves.
    if (BaseContainer* container = whole.GetContainer()) return WriteEntry(*container, id, std::move(part));
    if (const CustomDataTypeClass* dataClass = whole.GetCustomDataTypeClass()) {
        DESCFLAGS_SET flags = DESCFLAGS_SET::NONE;
        return dataClass->SetDParameter(whole.GetCustomDataType(whole.GetType()), id, part, flags) &&
               HasAny(flags, DESCFLAGS_SET::PARAM_SET);
    }
    if (whole.GetType() != DA_VECTOR || !IsComponent(id)) return false;
    Vector vector = whole.GetVector();
    vector[id[0].id - VECTOR_X] = part.GetFloat();
    whole = vector;
    return true;
}

/// Levels that do not exist yet are made, of the type that the address gives them or else as containers.
bool WriteEntry(BaseContainer& container, const DescID& id, GeData value) {
    if (id.GetDepth() == 1) {
        container.SetData(id[0].id, std::move(value));
        return true;
    }
    // An entry that exists is changed in place and keeps its type. If that type has no such part,
    // the write fails instead of replacing the entry.
    if (GeData* entry = container.GetDataPointer(id[0].id)) return WritePart(*entry, id << 1, std::move(value));
    // With a first level of dtype `DA_VECTOR`, writing `VECTOR_Y` below a missing entry makes a
    // default vector and sets one component. Without a dtype it makes a container that holds an
    // entry `VECTOR_Y`.
    GeData entry = GeData::Default(id[0].dtype == DTYPE_NONE ? DA_CONTAINER : id[0].dtype);
    if (!WritePart(entry, id << 1, std::move(value))) return false;
    // Stored only after the deeper write succeeded, so a failure leaves no half-made level behind.
    container.SetData(id[0].id, std::move(entry));
    return true;
}

/// Offers a value to a plug-in, unless that is already dealing with the same parameter: two parameters that are kept
/// in step would otherwise set each other without end.
bool OfferToPlugin(NodeData& data, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    // Per thread, because only a call nested in this one counts as a repeat, not one that another
    // thread makes at the same time.
    thread_local std::vector<std::pair<const NodeData*, DescID>> offers;
    // Returns without `PARAM_SET`, so the caller stores the value itself. If setting A makes the
    // plug-in set B, and B sets A again, that inner A goes straight to storage and the chain ends.
    if (std::ranges::count(offers, std::pair<const NodeData*, DescID>(&data, id)) != 0) return true;
    offers.emplace_back(&data, id);
    // Runs on an exception too; a leftover entry would keep the plug-in from being offered this
    // parameter again. Offers nest strictly, so the last one is this call's.
    BOOST_SCOPE_EXIT_ALL(&) {
        offers.pop_back();
    };
    return data.SetDParameter(data.Get(), id, value, flags);
}

}  // namespace

bool BaseList2D::GetOwnParameter(int id, GeData& value) const {
    if (id == ID_BASELIST_NAME) value = name_;
    return id == ID_BASELIST_NAME;
}

bool BaseList2D::SetOwnParameter(int id, const GeData& value) {
    if (id == ID_BASELIST_NAME) name_ = value.GetString();
    return id == ID_BASELIST_NAME;
}

bool BaseList2D::GetParameter(const DescID& id, GeData& value, DESCFLAGS_GET flags) const {
    if (id.GetDepth() == 0) return false;
    if (nodeData_) {
        // The flag is the plug-in's answer, so one passed in by the caller must not be mistaken
        // for it.
        flags &= ~DESCFLAGS_GET::PARAM_GET;
        // False is a failure and ends the read. A plug-in that merely does not handle the id
        // returns true without `PARAM_GET`, and the stored value is read.
        if (!nodeData_->GetDParameter(nodeData_->Get(), id, value, flags)) return false;
        if (HasAny(flags, DESCFLAGS_GET::PARAM_GET)) return true;
    }
    GeData own;
    return ReadPart(GetOwnParameter(id[0].id, own) ? own : data_.GetData(id[0].id), id << 1, value);
}

GeData BaseList2D::GetParameter(const DescID& id) const {
    GeData value;
    return GetParameter(id, value) ? std::move(value) : GeData();
}

bool BaseList2D::SetParameter(const DescID& id, GeData value, DESCFLAGS_SET flags) {
    if (id.GetDepth() == 0) return false;
    // The comparison goes through `GetParameter`, so it sees the value as the plug-in presents it.
    // A parameter that cannot be read counts as different.
    if (!HasAny(flags, DESCFLAGS_SET::FORCESET)) {
        GeData present;
        if (GetParameter(id, present) && present == value) return true;
    }
    if (!StoreParameter(id, std::move(value), flags & ~DESCFLAGS_SET::PARAM_SET)) return false;
    // Storing comes first and announcing last, so that whoever receives the message finds both the
    // new value and the raised dirty count.
    SetDirty(DIRTYFLAGS::DATA);
    AnnounceParameter(id);
    AnnounceToShaderUser();
    return true;
}

bool BaseList2D::StoreParameter(const DescID& id, GeData value, DESCFLAGS_SET flags) {
    if (nodeData_ && !OfferToPlugin(*nodeData_, id, value, flags)) return false;
    if (HasAny(flags, DESCFLAGS_SET::PARAM_SET)) return true;
    GeData own;
    if (!GetOwnParameter(id[0].id, own)) return WriteEntry(data_, id, std::move(value));
    if (id.GetDepth() == 1) return SetOwnParameter(id[0].id, value);
    // A part of an own parameter is changed in the copy that was just read, and the whole is then
    // written back through the setter.
    return WritePart(own, id << 1, std::move(value)) && SetOwnParameter(id[0].id, own);
}

void BaseList2D::AnnounceParameter(const DescID& id) {
    // The message points to the caller's id, which is only sure to exist during the call; a
    // receiver that needs it later must copy it.
    DescriptionPostSetValue message{&id};
    if (!isInitializing_) Message(MSG_DESCRIPTION_POSTSETPARAMETER, &message);
}

/// To the node that owns a shader, an edit of the shader is an edit of the parameters that link to it.
void BaseList2D::AnnounceToShaderUser() {
    if (kind_ != Xbase || !owner_) return;
    // Climbs to the outermost shader, since the user's parameters link to that one. For a shader
    // inside a shader of a material, the material hears about the parameter that links to the
    // outer shader.
    if (owner_->kind_ == Xbase) return owner_->AnnounceToShaderUser();
    const BaseDocument* doc = GetDocument();
    if (doc && doc->IsEvaluating()) return;

    BaseList2D& user = *owner_;
    // Collected before any message is sent, because a receiver may write to the container and
    // upset a loop over it. Links inside sub-containers are not looked for.
    std::vector<int> linkIds;
    for (const auto& [id, value] : user.data_)
        if (value.GetLink(doc) == this) linkIds.push_back(id);
    for (const int id : linkIds) user.AnnounceParameter(id);
}

bool BaseList2D::GetDescription(Description* description, DESCFLAGS_DESC flags) {
    if (!description) return false;
    // The plug-in goes first and may set `LOADED` to say that the registered description is not to
    // be loaded after it.
    if (nodeData_ && !nodeData_->GetDDescription(this, description, flags)) return false;
    const bool needsLoading = !HasAny(flags, DESCFLAGS_DESC::LOADED) && !plugin_->description.IsEmpty();
    if (needsLoading && !description->LoadDescription(plugin_->description)) return false;

    for (const auto& [id, settings] : dynamicDescription_) {
        // User data without a parent group is placed at the root.
        const DescID* group = settings.GetData(DESC_PARENTGROUP).GetCustom<DescID>();
        description->SetParameter(id, settings, group ? *group : DescID(DESCID_ROOT));
    }
    // Last, so that a search by name prefers the class's own parameters.
    return description->LoadDescription(kind_ == Obase ? "Obase" : "Tbaselist2d");
}

bool BaseList2D::GetEnabling(const DescID& id) {
    Description description(id);
    // A parameter without settings is not disabled by that; the decision passes on to the plug-in.
    const BaseContainer* settings = GetDescription(&description) ? description.GetParameterI(id) : nullptr;
    if (settings && !settings->GetBool(DESC_EDITABLE, true)) return false;
    // The parameters that every node of a kind has are not the plug-in's to disable.
    GeData value;
    if (!nodeData_ || GetOwnParameter(id[0].id, value)) return true;
    return nodeData_->GetDEnabling(this, id, GetParameter(id), DESCFLAGS_ENABLE::NONE, settings);
}
