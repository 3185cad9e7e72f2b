/*
 * Keeps a polygon clone, a link to its source and the mesh parsed from the two in step. Make
 * replaces clone and link first and then calls MakeMesh, because the TriangleMesh constructor
 * reads both back through this wrapper. Copies share clone and mesh, so Empty reuses them only
 * when this wrapper is their sole holder.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"

#include <vector>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMesh.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins {

PolygonObjectWrapper::PolygonObjectWrapper(const Matrix& transform) : transform_(transform) {
    Make(nullptr, nullptr);
}

PolygonObjectWrapper& PolygonObjectWrapper::operator=(const PolygonObjectWrapper& other) {
    Set(other);
    return *this;
}

// The transform stays this wrapper's own, so a later MakeMesh places the shared clone's vertices
// by it.
void PolygonObjectWrapper::Set(const PolygonObjectWrapper& other) {
    polygon_ = other.polygon_;
    source_ = other.source_;
    mesh_ = other.mesh_;
}

void PolygonObjectWrapper::Make(const PolygonObject* polygon, const BaseObject* source) {
    // A refused mesh leaves the wrapper as it was, so that no one takes the new object for the mesh that was read.
    std::shared_ptr<PolygonObject> formerPolygon = polygon_;
    const BaseLink formerSource = source_;
    polygon_ = polygon ? CloneNode(*polygon) : PolygonObject::Alloc(0, 0);
    if (!polygon_) GePrint("PolygonObjectWrapper:: Error cloning polygon");
    if (source) source_.SetLink(source);
    try {
        MakeMesh();
    } catch (...) {
        // The mesh needs no restoring, because MakeMesh assigns it only after the parse has
        // succeeded.
        polygon_ = std::move(formerPolygon);
        source_ = formerSource;
        throw;
    }
}

void PolygonObjectWrapper::Empty() {
    // Cleared here, because Make without a source keeps the old link.
    source_ = {};
    if (!polygon_ || polygon_.use_count() > 1 || mesh_.use_count() > 1) {
        Make(nullptr, nullptr);
        return;
    }
    // The tags are gathered first, so that none is deleted while the walk over them still stands
    // on it.
    std::vector<BaseTag*> others;
    for (BaseTag& tag : polygon_->Tags())
        if (tag.GetType() != Tuvw) others.push_back(&tag);
    for (BaseTag* tag : others) tag->Delete();
    polygon_->ResizeObject(0, 0);
    mesh_->Empty();
}

void PolygonObjectWrapper::MakeMesh() {
    mesh_ = std::make_shared<TriangleMesh>(*this);
}

void PolygonObjectWrapper::Reset() {
    polygon_.reset();
    // With no clone left, the parse below yields an empty mesh, so IsEmpty can still dereference
    // it.
    source_ = {};
    MakeMesh();
}

bool PolygonObjectWrapper::IsEmpty() const {
    return mesh_->vertices_.empty();
}

BaseObject* PolygonObjectWrapper::GetSpaceObject(const BaseDocument* doc) const {
    BaseObject* source = Maxon::C4D::GetBaseLinkObject(doc, &source_);
    return source ? source : polygon_.get();
}

Matrix PolygonObjectWrapper::GetMatrix(const BaseDocument* doc) const {
    const BaseObject* object = GetSpaceObject(doc);
    return object ? object->GetMg() : Matrix();
}

}  // namespace Quorvel::Plugins
