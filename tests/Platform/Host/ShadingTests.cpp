/*
 * Prepares shaders, samples them at chosen coordinates and compares the colours, then does the
 * same for bitmaps and filled polygons. A shader gives black until `InitRender` has prepared it,
 * and again once each successful preparation has been matched by a `FreeRender`. A material's
 * channel wraps the same cycle in `InitTexture` and `FreeTexture`. The shading tests share one
 * application and its active document, which supplies the colour settings and resolves the links
 * to shaders and maps; the bitmap tests need neither.
 */
#include <gmock/gmock.h>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/BaseThread.h"
#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Bitmaps/GeClipMap.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Shaders/ColorShader.h"
#include "Platform/Host/Shaders/GradientShader.h"
#include "Platform/Host/Shaders/Material.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Host/HostShapes.h"

using namespace testing;
using namespace Quorvel::Testing;

namespace {

class Shading : public Test {
protected:
    static Vector Sample(BaseShader& shader, double u, double v, int flags = 0) {
        const ChannelData where{.p = {u, v, 0}, .texflag = flags};
        return shader.Sample(&where);
    }

    // Must come before `doc`, which binds to the active document as soon as the fixture is
    // constructed.
    Host::Application application;
    BaseDocument& doc = *GetActiveDocument();
};

TEST_F(Shading, AShaderStaysPreparedUntilItsLastUserLetsGo) {
    const auto shader = BaseShader::Alloc(Xcolor);
    shader->SetParameter(COLORSHADER_BRIGHTNESS, 0.5);
    BaseThread thread;
    // The break is requested before preparation starts, so `InitRender` gives up. It then counts
    // as not prepared, needs no `FreeRender`, and sampling gives black.
    thread.RequestBreak();
    InitRenderStruct broken(&doc);
    broken.thread = &thread;
    EXPECT_EQ(shader->InitRender(broken), INITRENDERRESULT::USERBREAK);
    EXPECT_EQ(Sample(*shader, 0, 0), Vector());

    // Set before `InitRender`, because the preparation takes the document's colour settings into
    // account.
    doc.SetParameter(DOCUMENT_LINEARWORKFLOW, true);
    shader->InitRender(InitRenderStruct(&doc));
    shader->InitRender(InitRenderStruct(&doc));
    // Two preparations need two releases, so the shader still works after this one. Brightness 0.5
    // in sRGB is ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214, in linear light.
    shader->FreeRender();
    EXPECT_NEAR(Sample(*shader, 0, 0).x, 0.214, 1e-3);
    EXPECT_THAT(TransformColor(Sample(*shader, 0, 0), COLORSPACETRANSFORMATION::LINEAR_TO_SRGB),
                IsNearVector(Vector(0.5)));
    shader->FreeRender();
    EXPECT_EQ(Sample(*shader, 0, 0), Vector());
}

TEST_F(Shading, AMaterialsGradientIsSampledTiledAndPreviewed) {
    Material* material = doc.InsertMaterial(Material::Alloc());
    BaseShader* shader = material->InsertShader(BaseShader::Alloc(Xgradient));
    material->SetParameter(MATERIAL_COLOR_SHADER, BaseLink(shader));
    Gradient gradient;
    // The knots are out of order and one has no valid position; the gradient must sort them and
    // pass over the NaN.
    gradient.SetKnots({{1, {0, 0, 1}}, {NAN, {}}, {0.5, {1, 0, 0}}});
    shader->SetParameter(SLA_GRADIENT_GRADIENT, GeData(Gradient::TypeId, gradient));
    shader->SetParameter(SLA_GRADIENT_TYPE, SLA_GRADIENT_TYPE_2D_V);

    BaseChannel& channel = *material->GetChannel(CHANNEL_COLOR);
    ASSERT_EQ(channel.InitTexture(InitRenderStruct(&doc)), INITRENDERRESULT::OK);
    // Tiling wraps v from 1.75 to 0.75, halfway between red at 0.5 and blue at 1. Without it, v
    // lies past the last knot and keeps that knot's blue.
    EXPECT_EQ(channel.Sample({0, 1.75, 0}, {}, {}, 0, TEX_TILE), Vector(0.5, 0, 0.5));
    EXPECT_EQ(channel.Sample({0, 1.75, 0}, {}, {}, 0, 0), Vector(0, 0, 1));

    BaseBitmap preview;
    preview.Init(2, 2);
    ASSERT_EQ(RenderShaderPreview(shader->GetClone().get(), shader, &preview), INITRENDERRESULT::OK);
    // Pixels are sampled at their centres: the upper row at v = 0.25, before the first knot, and
    // the lower at 0.75, where half of 255 rounds to 128.
    EXPECT_EQ(preview.GetPixel(1, 0), (BaseBitmap::Pixel{255, 0, 0}));
    EXPECT_EQ(preview.GetPixel(0, 1), (BaseBitmap::Pixel{128, 0, 128}));

    // The channel is still prepared when its shader goes, so it has to notice that and give black
    // instead of using the deleted node.
    shader->Delete();
    EXPECT_EQ(channel.Sample({}, {}, {}, 0, 0), Vector());
    channel.FreeTexture();
    EXPECT_FALSE(material->GetChannel(99));
}

TEST_F(Shading, VertexMapShaderBlendsTheWeightsOverTheTextureCoordinates) {
    BaseTag* map = doc.InsertObject(MakeQuadStrip(1))->MakeTag(Tvertexmap);
    for (const int point : {2, 3}) map->As<VertexMapTag>()->GetDataAddressW()[point] = 1;
    const auto shader = BaseShader::Alloc(Xvertexmap);
    shader->SetParameter(SLA_DIRTY_VMAP_OBJECT, BaseLink(map));
    shader->SetParameter(SLA_DIRTY_VMAP_INVERT, true);
    shader->InitRender(InitRenderStruct(&doc));
    // Points 2 and 3 lie at u = 1, so the weight equals u and inverting gives 1 - u, for example
    // 0.75 at u = 0.25.
    for (const double u : {0.0, 0.25, 1.0}) EXPECT_NEAR(Sample(*shader, u, 0.5).x, 1 - u, 0.01);
}

TEST_F(Shading, VertexMapShaderHoldsItsWeightUpToTheRimOfAUvIsland) {
    BaseObject* mesh = doc.InsertObject(MakeQuadStrip(1));
    // A slanted quad, so that points computed along its edge rarely fall on it exactly.
    const UVWStruct island{{0.2, 0.1, 0}, {0.7, 0.3, 0}, {0.6, 0.9, 0}, {0.1, 0.6, 0}};
    mesh->GetTag(Tuvw)->As<UVWTag>()->GetDataAddressW()[0] = island;
    BaseTag* map = mesh->MakeTag(Tvertexmap);
    std::ranges::fill(map->As<VertexMapTag>()->GetDataAddressW(), 1.0f);
    const auto shader = BaseShader::Alloc(Xvertexmap);
    shader->SetParameter(SLA_DIRTY_VMAP_OBJECT, BaseLink(map));
    shader->InitRender(InitRenderStruct(&doc));
    for (int step = 0; step <= 20; ++step) {
        // Walks the edge from a to b in 21 points; step 10 is (0.45, 0.2). A point that rounding
        // puts just outside must still get the full weight.
        const Vector uv = island.a + (island.b - island.a) * (step / 20.0);
        EXPECT_NEAR(Sample(*shader, uv.x, uv.y).x, 1, 1e-5) << step;
    }
    EXPECT_EQ(Sample(*shader, 0.9, 0.1), Vector());
}

TEST(Bitmaps, PngKeepsColourAndAlphaAndDamageIsRefused) {
    const TemporaryFolder folder;
    const Filename file = folder.File("image.png");
    BaseBitmap bitmap, loaded;
    ASSERT_TRUE(bitmap.Init(3, 2));
    // Values beyond a byte are clamped, so 300 is kept as 255 and -5 as 0.
    bitmap.SetPixel(2, 1, 10, 300, -5);
    ASSERT_TRUE(bitmap.Save(file) && loaded.Init(file));
    EXPECT_FALSE(loaded.HasAlpha());

    bitmap.AddChannel();
    bitmap.SetAlphaPixel(2, 1, 77);
    ASSERT_TRUE(bitmap.Save(file) && loaded.Init(file));
    EXPECT_EQ(loaded.GetPixel(3, 2), (BaseBitmap::Pixel{10, 255, 0, 77}));

    // A load that fails also empties the bitmap, which is why the width is 0 and the last save
    // below has nothing to write.
    EXPECT_FALSE(loaded.InitFromPng(Host::ReadWholeFile(file)->substr(0, 60)));
    EXPECT_EQ(loaded.GetBw(), 0);
    EXPECT_FALSE(loaded.Init(Filename("missing.png")) || loaded.Init(0, 5) || loaded.Save(file));
}

TEST(Bitmaps, TwoTrianglesFillASquareAndAreClipped) {
    GeClipMap map;
    ASSERT_TRUE(map.Init(8, 8));
    map.SetColor(255, 0, 0);
    // The corners at 20 lie far outside the 8 by 8 map and must be clipped. This half covers the
    // area above the diagonal, so (3, 6) stays black.
    map.FillPolygon(std::array<GE_POINT2D, 3>{{{2, 2}, {20, 2}, {20, 20}}});
    EXPECT_EQ(map.GetBitmap()->GetPixel(3, 6).r, 0);
    // The other half shares the diagonal, which must show no gap: the loop checks all 64 pixels.
    map.FillPolygon(std::array<GE_POINT2D, 3>{{{20, 20}, {2, 20}, {2, 2}}});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(map.GetBitmap()->GetPixel(x, y).r, x >= 2 && y >= 2 ? 255 : 0);
}

}  // namespace
