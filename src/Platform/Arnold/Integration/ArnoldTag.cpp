#include "Platform/Arnold/Integration/ArnoldTag.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/Registry.h"

namespace {

constexpr const char* DescriptionName = "Tarnold";
constexpr const char* DescriptionText = R"(
real 2116934257 "Min Pixel Width" 0.. default=0
choice 1957433168 "Mode" "Ribbon" "Thick" "Oriented" default=0
length 1953584561 "Width" 0.. default=1
ramp 1368519606 "Width Scale"
)";

/// The object whose cache holds this one, at any depth; null for an object of the scene.
BaseObject* GetGenerator(BaseObject* object) {
    while (object->GetUp()) object = object->GetUp();
    return object->GetCacheParent();
}

}  // namespace

BaseContainer* GetArnoldTagDataInstance(BaseList2D* node) {
    for (BaseObject* object = node ? node->As<BaseObject>() : nullptr; object; object = GetGenerator(object))
        if (BaseTag* tag = object->GetTag(ARNOLD_TAG)) return tag->GetDataInstance();
    return nullptr;
}

bool Arnold::RegisterArnoldTag() {
    Host::AddDescriptionText(DescriptionName, DescriptionText);
    return RegisterTagPlugin(ARNOLD_TAG, "Arnold Parameters", TAG_VISIBLE, {}, DescriptionName);
}
