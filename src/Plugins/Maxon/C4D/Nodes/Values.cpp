/*
 * Helpers that make or unpack particular host values: colour shaders, ramp knots, the current date
 * and time, and the selection in an in/exclude list.
 */
#include "Plugins/Maxon/C4D/Nodes/Values.h"

#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Values/DateTimeData.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"

namespace Quorvel::Plugins::Maxon::C4D {

// The shader is filled in before it is inserted. Ownership then passes to the node, so the caller
// must not free the returned pointer.
BaseShader* MakeColorShader(GeListNode* node, const Vector& color) {
    std::unique_ptr<BaseShader> shader = node ? BaseShader::Alloc(Xcolor) : nullptr;
    if (!shader) return nullptr;
    SetNodeVector(shader.get(), COLORSHADER_COLOR, color);
    SetNodeFloat(shader.get(), COLORSHADER_BRIGHTNESS, 1);
    return node->InsertShader(std::move(shader));
}

BaseShader* MakeColorShader(GeListNode* node, double grey) {
    return MakeColorShader(node, Vector(grey));
}

// Flattens the knots to x, y pairs: (0, 1) and (1, 0.5) become {0, 1, 1, 0.5}. Old contents are
// cleared first, so data without a ramp leaves the vector empty.
void GetRampValues(const GeData& data, std::vector<float>& values) {
    values.clear();
    const SplineData* ramp = data.GetCustom<SplineData>();
    if (!ramp) return;
    for (const CustomSplineKnot& knot : ramp->GetKnots())
        values.insert(values.end(), {float(knot.position.x), float(knot.position.y)});
}

bool MakeDateTimeNow(GeData& data) {
    DateTimeData now;
    now.SetDateTime(GetDateTimeNow());
    data.SetCustomDataType(DateTimeData::TypeId, now);
    return true;
}

// Each flag adds 0 or 1, and a null list ends the loop at once with 0.
int GetInExcludeSelectedCount(const InExcludeData* list) {
    int count = 0;
    for (int i = 0; list && i < list->GetObjectCount(); ++i)
        count += list->GetData(i)->GetBool(IN_EXCLUDE_DATA_SELECTION);
    return count;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
