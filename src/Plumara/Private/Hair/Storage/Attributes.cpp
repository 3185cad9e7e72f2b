// Roots, transforms, widths, groups and the sets of ids.

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/CommonHairSA.h"

namespace Quorvel::Plumara {
namespace {

// Ends both transform accessors when a well-formed range does not fit the stored transforms. The
// setter also ends here when the hair uses no transforms at all.
[[noreturn]] void ThrowTransformsOutOfRange() {
    QV_THROW(OutOfRange,
             "lastElementExclusiveIndex <= int( strandToObjectTransforms_.Read().size() ) && "
             "HasStrandToObjectTransforms()");
}

// Swaps in a whole new set instead of writing a range, so the set takes the length of the input. A
// count of 0 empties it; a negative one is refused before `ids + count` is formed, and the old set
// stays.
bool ReplaceIds(SharedArray<StrandId>& set, const StrandId* ids, int count) {
    if (count < 0) return false;
    set.Replace({ids, ids + count});
    return true;
}

}  // namespace

bool CommonHairSA::GetSurfaceDependencies(int firstIndex, int count, MeshSurfacePosition* result) const {
    return ReadRange(surfaceDependencies_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetSurfaceDependencies(int firstIndex, int count, const MeshSurfacePosition* values) {
    return WriteRange(surfaceDependencies_, firstIndex, count, values);
}

Span<const MeshSurfacePosition> CommonHairSA::ReadSurfaceDependencies() const {
    return ReadIf(usesSurfaceDependency_, surfaceDependencies_);
}

Span<MeshSurfacePosition> CommonHairSA::WriteSurfaceDependencies() {
    return WriteIf(usesSurfaceDependency_, surfaceDependencies_);
}

void CommonHairSA::SetUseSurfaceDependency2Impl(bool use) {
    // Sized before the base is told of the switch: with `usesSurfaceDependency2_` set,
    // `GetStrandCount` may take its answer from this very array. A hair of 12 vertices with 4 to a
    // strand counts 3 strands here, but would count the 0 entries of the still empty array
    // afterwards.
    Resize(surfaceDependencies2_, use ? GetStrandCount() : 0);
    HairBaseSA::SetUseSurfaceDependency2Impl(use);
}

bool CommonHairSA::GetSurfaceDependencies2Impl(int firstIndex, int count, SurfacePosition* result) const {
    // With the dependencies switched off even an empty range fails, since the flag is tested
    // before the range.
    return usesSurfaceDependency2_ && ReadRange(surfaceDependencies2_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetSurfaceDependencies2Impl(int firstIndex, int count, const SurfacePosition* values) {
    return usesSurfaceDependency2_ && WriteRange(surfaceDependencies2_, firstIndex, count, values);
}

Span<const SurfacePosition> CommonHairSA::ReadSurfaceDependencies2() const {
    return ReadIf(usesSurfaceDependency2_, surfaceDependencies2_);
}

Span<SurfacePosition> CommonHairSA::WriteSurfaceDependencies2() {
    return WriteIf(usesSurfaceDependency2_, surfaceDependencies2_);
}

bool CommonHairSA::GetStrandToObjectTransforms(int firstIndex, int count, Xform3f* result) const {
    // An empty request succeeds before the pointer is looked at, so null is accepted with a count
    // of 0.
    if (count == 0) return true;
    // There are two kinds of failure: a null pointer or a malformed range returns false, while a
    // well-formed range that the stored transforms do not cover throws below.
    if (!QV_VERIFY(result != nullptr) || !IsWellFormedRange(firstIndex, count)) return false;
    // A hair without transforms reads as if each strand had the identity. The range is not
    // compared with the strand count here.
    if (!usesStrandToObjectTransforms_) return ReadDefaults(firstIndex, count, result, Xform3f::Identity());
    if (!ReadRange(ReadStrandToObjectTransforms(), firstIndex, count, result)) ThrowTransformsOutOfRange();
    return true;
}

bool CommonHairSA::SetStrandToObjectTransforms(int firstIndex, int count, const Xform3f* values) {
    if (count == 0) return true;
    if (!QV_VERIFY(values != nullptr) || !IsWellFormedRange(firstIndex, count)) return false;
    // Unlike the getter, this has no default to fall back on: writing to a hair that uses no
    // transforms throws, as does a range past their end.
    if (!usesStrandToObjectTransforms_ || !WriteRange(strandToObjectTransforms_, firstIndex, count, values)) {
        ThrowTransformsOutOfRange();
    }
    return true;
}

Span<const Xform3f> CommonHairSA::ReadStoredTransforms() const {
    return ReadIf(usesStrandToObjectTransforms_, strandToObjectTransforms_);
}

Span<Xform3f> CommonHairSA::WriteStrandToObjectTransforms() {
    return WriteIf(usesStrandToObjectTransforms_, strandToObjectTransforms_);
}

void CommonHairSA::SetUseWidths(bool use) {
    HairBaseSA::SetUseWidths(use);
    // New entries start at the width that `GetWidths` reports while none are stored, so switching
    // widths on over an empty array does not change what readers see.
    Resize(widths_, use ? GetVertexCount() : 0, DefaultWidth);
}

bool CommonHairSA::GetWidths(int firstIndex, int count, float* result) const {
    // Tests the array and not the flag, so the default is given for as long as there is nothing
    // stored to read.
    if (widths_.Read().empty()) return ReadDefaults(firstIndex, count, result, DefaultWidth);
    return ReadRange(widths_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetWidths(int firstIndex, int count, const float* values) {
    return WriteRange(widths_, firstIndex, count, values);
}

void CommonHairSA::SetUsesStrandGroups(bool use) {
    HairBaseSA::SetUsesStrandGroups(use);
    // `GetStrandCount` does not depend on the groups, so here the flag may change before the array
    // is sized.
    Resize(strandGroups_, use ? GetStrandCount() : 0);
}

bool CommonHairSA::GetStrandGroups(int firstIndex, int count, int* result) const {
    // Without groups, strands read as members of group 0.
    if (!usesStrandGroups_) return ReadDefaults(firstIndex, count, result, 0);
    return ReadRange(strandGroups_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetStrandGroups(int firstIndex, int count, const int* values) {
    // An empty write succeeds even with groups off; any other needs them on, and fails without
    // touching the array if they are not.
    return count == 0 || (QV_VERIFY(HasStrandGroups()) && WriteRange(strandGroups_, firstIndex, count, values));
}

// `firstIndex` counts places in the set of ids, not strands of the hair; the same holds for the
// hidden and frozen sets.
bool CommonHairSA::GetSelectedStrandIds(int firstIndex, int count, StrandId* result) const {
    return ReadRange(selectedStrandIds_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetSelectedStrandIds(const StrandId* ids, int count) {
    return ReplaceIds(selectedStrandIds_, ids, count);
}

bool CommonHairSA::GetHiddenStrandIds(int firstIndex, int count, StrandId* result) const {
    return ReadRange(hiddenStrandIds_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetHiddenStrandIds(const StrandId* ids, int count) {
    return ReplaceIds(hiddenStrandIds_, ids, count);
}

bool CommonHairSA::GetFrozenStrandIds(int firstIndex, int count, StrandId* result) const {
    return ReadRange(frozenStrandIds_.Read(), firstIndex, count, result);
}

bool CommonHairSA::SetFrozenStrandIds(const StrandId* ids, int count) {
    return ReplaceIds(frozenStrandIds_, ids, count);
}

}  // namespace Quorvel::Plumara
