#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseTime.h"
#include "Platform/Host/Values/Vector.h"

enum class INITRENDERRESULT { OK = 0, OUTOFMEMORY = -100, ASSETMISSING = -101, UNKNOWNERROR = -102, USERBREAK = -103 };

/// The parameter of a document that makes its shaders give linear colours. It starts switched off.
inline constexpr int DOCUMENT_LINEARWORKFLOW = 2600;

enum class COLORSPACETRANSFORMATION { NONE = 0, LINEAR_TO_SRGB = 1, SRGB_TO_LINEAR = 2 };

Vector TransformColor(const Vector& color, COLORSPACETRANSFORMATION transformation);

/// What a shader is prepared for.
struct InitRenderStruct {
    InitRenderStruct() = default;
    /// Takes the rest from the document, when there is one.
    explicit InitRenderStruct(BaseDocument* doc);

    /// A colour that the artist picked, as the shader should give it.
    Vector TransformColor(const Vector& color) const;

    BaseDocument* doc = nullptr;
    /// Preparing gives `USERBREAK` once this has been asked to stop.
    BaseThread* thread = nullptr;
    BaseTime time;
    int fps = 30;
    bool linear_workflow = false;
};

/// The texture repeats outside 0 to 1.
inline constexpr int TEX_TILE = 1;

/// Where a shader is sampled.
struct ChannelData {
    /// The texture coordinate.
    Vector p = {};
    /// The surface's normal, and the extent of the sample.
    Vector n = {}, d = {};
    /// In seconds.
    double t = 0;
    int texflag = 0;

    /// `p`, brought back into 0 to 1 when the texture repeats.
    Vector GetTiledPoint() const;
};
