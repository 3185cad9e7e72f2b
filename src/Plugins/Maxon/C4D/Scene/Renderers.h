#pragma once

// The renderer plug-ins of other makers, and the tags through which they take an object's hair settings.

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D {

inline constexpr int RedshiftRendererId = 1036219;
inline constexpr int RedshiftObjectTagId = 1036222;
inline constexpr int RedshiftCurveModeParameter = 9000;

inline constexpr int OctaneRendererId = 1029525;
inline constexpr int OctaneObjectTagId = 1029603;
inline constexpr int OctaneHairSupportParameter = 1303;

inline constexpr int ArnoldRendererId = 1029988;
inline constexpr int ArnoldParametersTagId = 1029989;

// Whether the document's active render settings choose the renderer.
bool IsRedshiftRendererActive(const BaseDocument* doc);
bool IsOctaneRendererActive(const BaseDocument* doc);
bool IsArnoldRendererActive(const BaseDocument* doc);

BaseTag* GetRedshiftObjectTag(const BaseObject* object);
BaseTag* GetOctaneObjectTag(const BaseObject* object);

/// With `create`, a missing tag is made, which fails when the renderer is not installed.
BaseTag* GetArnoldParametersTag(BaseObject* object, bool create);

/// 0 for an object without the tag.
int GetRedshiftCurveMode(const BaseObject* object);

/// Makes sure that the object has the renderer's tag with hair switched on; false when the tag cannot be made.
bool AddOctaneHairSupport(BaseObject* object);

}  // namespace Quorvel::Plugins::Maxon::C4D
