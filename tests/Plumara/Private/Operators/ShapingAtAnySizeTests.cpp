/*
 * Checks that hair shaped at one size and a copy shaped at another, with the lengths among the
 * settings scaled alike, have the same form once the copy is divided back to the first size. Two
 * of the tests run a table of shaping functions, the fold test that is disabled sets up its curl
 * itself, and these three hold the largest gap between matching points against a share of a size.
 * Plain strands are computed and then scaled, while strands that fold back are stored as points
 * for both sizes, because their rounding is what matters. The Noise test instead compares shaped
 * hair with its own input.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Noise.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"
#include "Plumara/Private/Strands/StrandUtilities.h"
#include "Support/Hair/OperatorChecks.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
namespace {

using namespace Testing;

/// Strands of eight points and about `length` long, bending and leaning a little across by turns, their roots on a
/// row; one has two points a hundred-thousandth of its length apart. All of it times `scale`.
TestHair MakeStrands(float length, float scale) {
    // The loop must make at least six strands: strand 5 gets the two close points below, and the
    // Noise test measures strand 3. The number of strands may otherwise change freely, since the
    // size tests read it from the shaped hair instead of repeating it.
    StrandPoints strands;
    for (int strand = 0; strand < 12; ++strand) {
        // The row of roots does not depend on `length`: it runs from x = 0 to 3.3 and y = 0 to
        // 0.143 for short and long strands alike. Curl's strands, 5e-4 long, therefore stand 600
        // times their own length apart, and it is the row that sets the size of that hair's
        // bounding box.
        const Vector3f root(0.3f * strand, 0.013f * strand, 0);
        std::vector<Vector3f> points;
        for (int point = 0; point < 8; ++point) {
            // `t` runs from 0 at the first point to 1 at the eighth; the cast keeps the division
            // from being one of integers, which would give 0 for the first seven points. `turn` is
            // an angle in radians that is one further on from strand to strand, so that neighbours
            // bend differently.
            const float t = static_cast<float>(point) / 7, turn = static_cast<float>(point + strand);
            // Just the offset is multiplied by `length`, and the root is added as it is. For
            // strand 1, point 7 and length 2, the turn is 8 and its sine 0.989, so the point is at
            // x = 0.3 + 0.198, y = 0.013 + 0.0035 and z = 2. Strands 0, 3, 6 and 9 have no lean,
            // as `strand % 3` is 0 there. The bend applies to the first point too, which can thus
            // stand a little beside the root.
            points.push_back(root + Vector3f(0.1f * std::sin(turn), 2.5e-4f * (strand % 3) * point, t) * length);
        }
        // The two points share x and y to the last bit, and equal numbers stay equal when
        // multiplied by the same scale, so this segment points straight along Z at every size and
        // just its length is rounded. For Curl's strands at scale 1e-3 it is about 5e-12 long,
        // where a fixed smallest length in scene units would take it for no segment at all. The
        // next segment starts from the moved point.
        if (strand == 5) points[4] = points[3] + Vector3f(0, 0, 1e-5f * length);
        // The scale comes last, after the points have been rounded at their own size. A scaled
        // copy therefore differs from the original by the rounding of one multiplication for each
        // coordinate, and the close points are close by the same share. Working the scale into the
        // formulas above would round the two copies differently from the start.
        for (Vector3f& point : points) point *= scale;
        strands.push_back(std::move(points));
    }
    return TestHair::FromStrands(strands);
}

/// A shaping operator with its lengths at `scale`.
struct Shaper {
    // The name goes into the failure messages and is what `Fold::onlyShaper` is compared with in
    // the hairpin test, so a renamed shaper has to be renamed there too. The struct does not own
    // the text; string literals, as used here, last long enough.
    const char* name;
    // The length handed to `MakeStrands`, at scale 1. The hairpin test brings its own points and
    // leaves this at 0, where nothing reads it.
    float length;
    // Shapes the hair in place. The function gets hair that already has its size, and `scale` is
    // there just to bring the settings to that size: it must not scale the points again.
    std::function<void(TestHair&, float scale)> apply;
};

// A shaping operator whose lengths are scaled with the hair shapes it as the hair at its own size, scaled: nothing
// that it measures is in the scene's units, neither for strands of a few units nor for those a thousandth of one.
TEST(Shaping, ShapesHairAtAnySizeAsItsCopyAtTheOwnSize) {
    // An entry added here has to treat its settings by what they measure: a length is multiplied
    // by `scale`, an inverse of a length is divided by it, and a share or a plain number is passed
    // as it is. Functions that leave the scale unnamed have no setting of the first two kinds.
    // Noise cannot join the table, for the reason given at its own test.
    const Shaper shapers[] = {
        {"Curl", 5e-4f,
         [](TestHair& hair, float scale) {
             // A new operator for each call, so that no setting or state is carried from one size
             // to the next. The settings that are not named here keep their defaults at both
             // sizes, so these too must not be lengths in scene units for the comparison to hold.
             Curler curler;
             // The curl is two fifths of the strand's length of 5e-4, and stays so at each size:
             // at scale 1e-3 it is 2e-7 for strands 5e-7 long. Curl has much shorter strands than
             // the other shapers here, so its own lengths are tiny even before the scale makes
             // them smaller.
             curler.Get<CurlParameters::Magnitude>().SetValue(2e-4f * scale);
             curler.Compute(hair);
         }},
        {"Normalize", 2,
         [](TestHair& hair, float) {
             NormalizeStrands normalizer;
             // `Apply` needs somewhere to report a change, but the test does not read it: the
             // points themselves are compared afterwards, and they would show a difference between
             // the sizes that a flag could not.
             bool hasChanged = false;
             normalizer.Apply(hair, nullptr, hasChanged);
         }},
        {"Detail", 2,
         [](TestHair& hair, float) {
             // The result is built in hair of its own, apart from the input that the detailer is
             // given a pointer to. Both are declared before `Apply` and live until the end of the
             // function, so the pointers stay valid throughout.
             TestHair output;
             Detailer detailer;
             // Neither the smoothing nor the two point counts are lengths, so they are the same
             // for each size. If one of them were turned into a distance in the scene, this
             // function would have to take the scale as Curl's does.
             detailer.smoothing = 0.5f;
             detailer.smoothingPointCount = 12;
             detailer.Set(&hair, &output);
             detailer.SetResultPointCount(12);
             // The hair and the counts have to be set before this call, as it takes none of them
             // as an argument. The order to keep is settings, `Set`, point count and then `Apply`.
             detailer.Apply(nullptr);
             // The caller reads its own `hair` after shaping, so the result must be copied back.
             // Without this line both sizes would compare the strands as they were made and the
             // test would pass without looking at what Detail did.
             hair = output;
         }},
        {"Frizz", 2,
         [](TestHair& hair, float scale) {
             // The frizzer is bound to the hair when it is made, which is why `Compute` below is
             // not given it. A frizzer must therefore be made for each hair and cannot be kept for
             // the next size.
             Frizzer frizzer(hair, nullptr);
             // The amount is the same number at each size, although it decides how far points
             // move. That can give the same form just because the frizz is set to go by length two
             // lines below; with that setting off, this number would need a look as to whether it
             // is a length.
             frizzer.SetParameterValue(Frizzer::Amount, 0.3f);
             // This setting is treated as the inverse of a length, so that its product with a
             // position stays the same. At scale 100 it is 0.02, and a strand of 200 units gives
             // 0.02 * 200 = 4, just as 2 * 2 does at its own size. Multiplying by the scale here
             // would sample the frizz at other places and shape the copies differently.
             frizzer.SetParameterValue(Frizzer::Scale, 2 / scale);
             frizzer.SetParameterValue(Frizzer::IsLengthDependent, true);
             frizzer.Compute(nullptr);
         }},
        {"Gravity", 2,
         [](TestHair& hair, float) {
             Gravity gravity(hair, nullptr);
             // A force of 0.6 is passed whatever the size. The test thus requires gravity to bend
             // a strand by its proportions: a strand a thousandth as long must hang in the same
             // curve, and not stiffer or more limply.
             gravity.SetForce(0.6f);
             gravity.Compute(nullptr);
         }},
        {"Length", 2,
         [](TestHair& hair, float) {
             Lengthener lengthener;
             // The value is not scaled, which is right for a factor or a share but would not be
             // for a length added to the strand. At scale 1e-3 the strands are 0.002 long, so 0.83
             // scene units would dwarf them and show up at once as a difference.
             lengthener.SetParameterValue(Lengthener::Value, 0.83f);
             lengthener.Apply(hair, nullptr);
         }},
    };
    for (const Shaper& shaper : shapers) {
        // One reference is shaped for each entry, and the six scaled copies are held against it.
        // The copies are not compared with one another.
        TestHair whole = MakeStrands(shaper.length, 1);
        shaper.apply(whole, 1);
        // The reference is read after shaping, and so is its number of points. An operator may
        // give strands another number of points than the eight they were made with, as long as it
        // gives the same number at each size.
        const StrandPoints expected = GetAllStrands(whole);
        // The box takes in the shaped points at their own size, because its diagonal is the
        // measure for the tolerance below. It spans the whole row of strands and not one strand.
        Geometry::Box3f bounds;
        for (const auto& points : expected)
            for (const Vector3f& point : points) bounds += point;
        // The tolerance is a share of this diagonal, so a diagonal of 0 would mean that the shaper
        // had drawn all points into one, and the comparisons below could then pass by finding
        // nothing apart. As a fatal assertion it ends the whole test, and the shapers after this
        // one are not run.
        ASSERT_GT(bounds.dim().length(), 0) << shaper.name;
        // The scales lie on both sides of 1 and reach a thousand times either way. None of them is
        // a power of two: multiplying floats by such a number merely changes the exponent, so the
        // copy would carry exactly the same rounding and would prove less.
        for (const float scale : {1e-3f, 0.01f, 0.37f, 7.3f, 100.0f, 1e3f}) {
            // The strands are made anew for each scale, since shaping changes the hair in place.
            // Reusing the last one would shape it twice.
            TestHair hair = MakeStrands(shaper.length, scale);
            shaper.apply(hair, scale);
            const StrandPoints strands = GetAllStrands(hair);
            // The number of strands, and below the number of points in each, must agree before the
            // loops index both results together. The assertions are fatal for that reason: going
            // on would read past the end of the shorter one.
            ASSERT_EQ(strands.size(), expected.size()) << shaper.name;
            // One largest gap is kept over all strands and points, so a failure is reported once
            // for a shaper and scale instead of once for each point.
            float largest = 0;
            for (std::size_t strand = 0; strand < strands.size(); ++strand) {
                ASSERT_EQ(strands[strand].size(), expected[strand].size()) << shaper.name;
                // Dividing by the scale brings the copy back to the reference's size before the
                // distance is taken, so the gap is in the units of the hair at scale 1 and the
                // same tolerance serves for all six scales. A copy of 200 units at scale 100, for
                // example, is compared as one of 2.
                for (std::size_t point = 0; point < strands[strand].size(); ++point)
                    largest = std::max(largest, Distance(strands[strand][point] / scale, expected[strand][point]));
            }
            // For Curl the row of roots alone makes the diagonal about 3.3, so the largest gap
            // allowed is about 3.3e-6, a sixtieth of the curl of 2e-4. It is also about fourteen
            // times the step between neighbouring floats at 3.3, which leaves room for the
            // rounding of a few operations but not for a threshold that acts at one size alone.
            // The expectation is not fatal, so the other scales still run.
            EXPECT_LE(largest, 1e-6f * bounds.dim().length()) << shaper.name << " at scale " << scale;
        }
    }
}

/// A strand as hair from guides grows it with gravity on a ground at its own size and at a hundredth of it. It stands
/// up and folds back through a segment of a few thousandths of a unit, which rounding turns by a little more or less
/// than 0.8 degrees short of a half turn at the two sizes, and lies down along the ground.
const std::vector<Vector3f> HairpinAtSize[2] = {
    {{91.6961212f, 0, 32.7793694f},
     {91.6961212f, 1.71848547f, 32.7793732f},
     {91.6961212f, 3.45794129f, 32.7793732f},
     {91.6961288f, 5.19393158f, 32.7793694f},
     {91.6961136f, 6.90622234f, 32.7793732f},
     {91.6961136f, 8.61627007f, 32.7793694f},
     {91.6961365f, 10.3663921f, 32.7793732f},
     {91.6961365f, 12.1277514f, 32.7793732f},
     {91.6961212f, 13.8118582f, 32.7793694f},
     {91.6961212f, 15.4842262f, 32.7793732f},
     {91.696106f, 17.3743687f, 32.7793732f},
     {91.695961f, 18.9675446f, 32.7793694f},
     {91.6960754f, 18.9751129f, 32.7793732f},
     {91.6965332f, 17.3297386f, 32.7793732f},
     {91.6966553f, 15.3345566f, 32.7793732f},
     {91.6959f, 13.6487389f, 32.7793732f},
     {91.6950531f, 12.0159988f, 32.7793732f},
     {91.6962891f, 10.248538f, 32.7793732f},
     {91.7009964f, 8.47280407f, 32.7793732f},
     {91.6976929f, 6.78605223f, 32.7793694f},
     {91.6662521f, 5.06989288f, 32.7793732f},
     {91.712738f, 3.28785849f, 32.7793732f},
     {92.1372604f, 1.72256815f, 32.7793694f},
     {93.182724f, 0.714407265f, 32.7793732f},
     {94.7885284f, 0.320363402f, 32.7793732f},
     {96.5966339f, 0.28225407f, 32.7793732f},
     {98.2913284f, 0.322185963f, 32.7793732f},
     {99.8817902f, 0.219658598f, 32.7793732f},
     {100.204048f, 0.106658682f, 32.7793732f},
     {101.325363f, 0.284506261f, 32.7793732f}},
    {{0.916961133f, 0, 0.327793747f},
     {0.916961133f, 0.0171848666f, 0.327793747f},
     {0.916961133f, 0.0345794372f, 0.327793747f},
     {0.916961133f, 0.0519393533f, 0.327793747f},
     {0.916961014f, 0.0690622702f, 0.327793747f},
     {0.916961074f, 0.086162746f, 0.327793777f},
     {0.916961193f, 0.103664011f, 0.327793747f},
     {0.916961193f, 0.121277615f, 0.327793747f},
     {0.916961074f, 0.138118684f, 0.327793777f},
     {0.916961253f, 0.154842362f, 0.327793777f},
     {0.916960895f, 0.173743814f, 0.327793777f},
     {0.916959584f, 0.18967557f, 0.327793777f},
     {0.916960597f, 0.189751208f, 0.327793747f},
     {0.916965246f, 0.173297375f, 0.327793747f},
     {0.916966438f, 0.15334554f, 0.327793747f},
     {0.916958869f, 0.136487409f, 0.327793747f},
     {0.916950464f, 0.120160006f, 0.327793747f},
     {0.916962802f, 0.102485389f, 0.327793747f},
     {0.917009771f, 0.0847280025f, 0.327793747f},
     {0.91697681f, 0.0678604916f, 0.327793747f},
     {0.916662395f, 0.0506988987f, 0.327793747f},
     {0.917127252f, 0.0328785218f, 0.327793747f},
     {0.921372354f, 0.0172255877f, 0.327793747f},
     {0.931827188f, 0.00714399107f, 0.327793747f},
     {0.947885156f, 0.00320360763f, 0.327793747f},
     {0.965966284f, 0.00282256049f, 0.327793747f},
     {0.982913256f, 0.00322187273f, 0.327793747f},
     {0.998817742f, 0.00219657901f, 0.327793747f},
     {1.00204027f, 0.00106662465f, 0.327793747f},
     {1.01325321f, 0.00284504914f, 0.327793747f}},
};
// The entries go by the same index as `HairpinAtSize`. The second strand is not computed from the
// first: its root has x = 0.916961133, while a hundredth of 91.6961212 is 0.916961212, and this
// small difference in rounding is what the test is about. A change of the size here needs new
// points as well, as nothing derives them.
constexpr float HairpinSizes[2] = {1, 0.01f};

/// A strand that Push Away throws from side to side of a thin finger, in its own space, at its own size and at 0.37 of
/// it: it zigzags in a plane that leans 15 degrees from its frames' X axis, and folds back to 1.7 degrees short of a
/// half turn just past a segment a seven-hundredth of its length, which rounding turns by 0.1 degrees in that plane.
const std::vector<Vector3f> ZigzagAtSize[2] = {{{0, 0, 0},
                                                {0.633536339f, 0.835749507f, 0.220722198f},
                                                {0.771945f, 1.18775022f, 0.268943787f},
                                                {0.606693268f, 1.2214874f, 0.211368561f},
                                                {0.329247475f, 1.10244524f, 0.114711761f},
                                                {0.131986618f, 0.994182467f, 0.0459823608f},
                                                {0.130906105f, 0.995812535f, 0.0456085205f},
                                                {0.182003021f, 1.05429447f, 0.0634078979f},
                                                {0.117848396f, 1.09756911f, 0.0410575867f},
                                                {0.0589332581f, 1.08736074f, 0.0205345154f},
                                                {0.0274677277f, 1.12180436f, 0.00957107544f},
                                                {-0.0287885666f, 1.2418617f, -0.0100250244f},
                                                {0.0874185562f, 1.18155015f, 0.030456543f},
                                                {0.16514492f, 1.03211701f, 0.0575370789f},
                                                {0.0762481689f, 1.01619995f, 0.0265655518f},
                                                {0.12754631f, 0.938385367f, 0.0444374084f},
                                                {0.214526176f, 0.708105683f, 0.0747413635f},
                                                {-0.0103006363f, 0.512935281f, -0.00358581543f},
                                                {-0.332775116f, 0.449566841f, -0.115936279f},
                                                {-0.340732574f, 0.447834015f, -0.11870575f},
                                                {-0.0701227188f, 0.497870803f, -0.0244293213f},
                                                {0.200843811f, 0.714249492f, 0.0699729919f},
                                                {0.33543396f, 0.903644443f, 0.116867065f},
                                                {0.312244415f, 1.15529239f, 0.108787537f},
                                                {0.195807457f, 1.14203393f, 0.0682182312f},
                                                {-0.013010025f, 0.99888289f, -0.00453186035f},
                                                {0.00218200684f, 0.754062414f, 0.000762939453f},
                                                {0.076622963f, 0.577919126f, 0.0266990662f},
                                                {0.222540855f, 0.531373978f, 0.0775413513f},
                                                {0.630800247f, 0.608857274f, 0.219776154f}},
                                               {{0, 0, 0},
                                                {0.234412193f, 0.309228182f, 0.0816669464f},
                                                {0.285624504f, 0.439469904f, 0.0995101929f},
                                                {0.224481106f, 0.451953739f, 0.078207016f},
                                                {0.121824741f, 0.407908648f, 0.0424442291f},
                                                {0.0488357544f, 0.367850751f, 0.0170154572f},
                                                {0.0484333038f, 0.368452877f, 0.0168743134f},
                                                {0.0673389435f, 0.390090436f, 0.0234603882f},
                                                {0.0436029434f, 0.406100959f, 0.0151920319f},
                                                {0.0218038559f, 0.402323455f, 0.0075969696f},
                                                {0.0101642609f, 0.415067047f, 0.00354194641f},
                                                {-0.0106515884f, 0.45949015f, -0.00371170044f},
                                                {0.0323400497f, 0.437174886f, 0.0112686157f},
                                                {0.0611009598f, 0.381881446f, 0.0212879181f},
                                                {0.0282130241f, 0.375995129f, 0.0098285675f},
                                                {0.0471916199f, 0.347207874f, 0.0164413452f},
                                                {0.0793786049f, 0.262000978f, 0.0276546478f},
                                                {-0.0038061142f, 0.189785421f, -0.0013256073f},
                                                {-0.123127937f, 0.166339636f, -0.0428962708f},
                                                {-0.126075745f, 0.165703773f, -0.0439224243f},
                                                {-0.0259480476f, 0.184213221f, -0.00903892517f},
                                                {0.0743112564f, 0.264264345f, 0.0258903503f},
                                                {0.124112129f, 0.334343523f, 0.0432415009f},
                                                {0.115529537f, 0.427459806f, 0.0402488708f},
                                                {0.0724482536f, 0.422554821f, 0.0252399445f},
                                                {-0.00481510162f, 0.369591683f, -0.0016784668f},
                                                {0.000809669495f, 0.279011607f, 0.000282287598f},
                                                {0.0283541679f, 0.21383822f, 0.00987815857f},
                                                {0.0823421478f, 0.196612358f, 0.0286884308f},
                                                {0.233402729f, 0.225275278f, 0.0813159943f}}};
/// A strand that stands up on a ground and falls back, 2.2 degrees short of a half turn, along its frames' X axis to
/// within rounding, which leans it by 0.6 degrees at 0.37 of its size and by none at its own.
const std::vector<Vector3f> FallenAtSize[2] = {{{0, 0, 0},
                                                {3.81469727e-05f, 1.73823714f, 0},
                                                {1.52587891e-05f, 3.49762225f, 0},
                                                {-3.81469727e-05f, 5.25363159f, 0},
                                                {-6.10351562e-05f, 6.98603773f, 0},
                                                {3.05175781e-05f, 8.71597481f, 7.62939453e-06f},
                                                {0.000144958496f, 10.4853611f, 0},
                                                {3.05175781e-05f, 12.2656021f, 0},
                                                {-0.000228881836f, 13.9704142f, 7.62939453e-06f},
                                                {-0.000198364258f, 15.6685991f, 0},
                                                {0.000274658203f, 17.5748901f, 7.62939453e-06f},
                                                {0.000312805176f, 19.1497974f, 0},
                                                {-0.000389099121f, 19.1680679f, 7.62939453e-06f},
                                                {-0.000328063965f, 17.6283646f, 0},
                                                {0.001121521f, 15.7233162f, 7.62939453e-06f},
                                                {0.00159454346f, 14.0195885f, 0},
                                                {-0.00072479248f, 12.3291779f, 0},
                                                {-0.00184631348f, 10.5377455f, 7.62939453e-06f},
                                                {0.00390625f, 8.7647047f, 0},
                                                {0.00316619873f, 7.06393051f, 0},
                                                {-0.0305404663f, 5.30609417f, 7.62939453e-06f},
                                                {0.0235671997f, 3.50011444f, 0},
                                                {0.481262207f, 1.95973742f, 0},
                                                {1.54717255f, 0.974413037f, 0},
                                                {3.11090088f, 0.541879892f, 0},
                                                {4.84095764f, 0.417702198f, 7.62939453e-06f},
                                                {6.47790527f, 0.358319223f, 7.62939453e-06f},
                                                {8.13404846f, 0.210352868f, 0},
                                                {8.54961395f, 0.0616210923f, 7.62939453e-06f},
                                                {9.67554474f, 0.241038844f, 0}},
                                               {{0, 0, 0},
                                                {1.52587891e-05f, 0.643148124f, 3.81469727e-06f},
                                                {3.81469727e-06f, 1.29412162f, 0},
                                                {-1.14440918e-05f, 1.94384599f, 0},
                                                {-2.28881836e-05f, 2.5848372f, 0},
                                                {1.52587891e-05f, 3.22491431f, 0},
                                                {4.95910645e-05f, 3.87958789f, 0},
                                                {1.52587891e-05f, 4.5382781f, 0},
                                                {-8.39233398e-05f, 5.16905928f, 3.81469727e-06f},
                                                {-7.2479248e-05f, 5.79738998f, 0},
                                                {0.000102996826f, 6.50272036f, 0},
                                                {0.000118255615f, 7.08543444f, 0},
                                                {-0.000141143799f, 7.09218693f, 0},
                                                {-0.000122070312f, 6.52248669f, 0},
                                                {0.000411987305f, 5.81761408f, 0},
                                                {0.000587463379f, 5.18723488f, 1.90734863e-06f},
                                                {-0.000270843506f, 4.56178236f, 3.81469727e-06f},
                                                {-0.000686645508f, 3.89895058f, 1.90734863e-06f},
                                                {0.00144577026f, 3.24292421f, 0},
                                                {0.00117111206f, 2.61363769f, 0},
                                                {-0.0112991333f, 1.96323776f, 1.90734863e-06f},
                                                {0.00872039795f, 1.2950232f, 1.90734863e-06f},
                                                {0.178070068f, 0.72508347f, 3.81469727e-06f},
                                                {0.572460175f, 0.36051625f, 3.81469727e-06f},
                                                {1.15105057f, 0.20048365f, 1.90734863e-06f},
                                                {1.79117203f, 0.1545434f, 1.90734863e-06f},
                                                {2.39684296f, 0.132576689f, 0},
                                                {3.00961685f, 0.0778295621f, 1.90734863e-06f},
                                                {3.16337204f, 0.0227998048f, 0},
                                                {3.5799675f, 0.0891851112f, 3.81469727e-06f}}};
/// A strand that Clump bends back on a ground, 1.8 degrees short of a half turn and 13 degrees from its frames' X
/// axis, at its own size and at 0.37 of it.
const std::vector<Vector3f> BentBackAtSize[2] = {{{0, 0, 0},
                                                  {-0.00301361084f, 0.519919395f, -0.000705718994f},
                                                  {-0.00651550293f, 1.03984213f, -0.001537323f},
                                                  {-0.0104522705f, 1.55976903f, -0.00245666504f},
                                                  {-0.0147857666f, 2.07970047f, -0.00347137451f},
                                                  {-0.0195007324f, 2.59963727f, -0.00458526611f},
                                                  {-0.0245437622f, 3.11957932f, -0.00577163696f},
                                                  {-0.0298919678f, 3.63952756f, -0.00703048706f},
                                                  {-0.0355072021f, 4.159482f, -0.00835418701f},
                                                  {-0.0413589478f, 4.67944288f, -0.00972366333f},
                                                  {-0.0474090576f, 5.19941044f, -0.0111503601f},
                                                  {-0.0536193848f, 5.71938467f, -0.0126113892f},
                                                  {-0.059967041f, 6.23936605f, -0.0140991211f},
                                                  {-0.06640625f, 6.75935411f, -0.0156173706f},
                                                  {-0.0729217529f, 7.27934885f, -0.0171508789f},
                                                  {-0.0794448853f, 7.79934978f, -0.0186805725f},
                                                  {-0.0859832764f, 8.31935787f, -0.0202178955f},
                                                  {-0.0924682617f, 8.83937073f, -0.0217514038f},
                                                  {-0.0988922119f, 9.35939026f, -0.0232543945f},
                                                  {-0.105201721f, 9.87941551f, -0.0247383118f},
                                                  {-0.111450195f, 10.3994455f, -0.0262069702f},
                                                  {-0.118057251f, 10.919486f, -0.0277633667f},
                                                  {-0.125053406f, 11.4395361f, -0.0294075012f},
                                                  {-0.132354736f, 11.9595976f, -0.0311203003f},
                                                  {-0.139923096f, 12.4796677f, -0.0329055786f},
                                                  {-0.147674561f, 12.9997482f, -0.0347290039f},
                                                  {-0.155555725f, 13.5198383f, -0.0365791321f},
                                                  {-0.163497925f, 14.039937f, -0.0384483337f},
                                                  {-0.171432495f, 13.5200405f, -0.040309906f},
                                                  {-0.17930603f, 13.0001354f, -0.0421676636f},
                                                  {-0.187072754f, 12.4802217f, -0.0439910889f},
                                                  {-0.194625854f, 11.9602976f, -0.0457687378f},
                                                  {-0.201934814f, 11.440361f, -0.0474815369f},
                                                  {-0.20892334f, 10.9204168f, -0.0491294861f},
                                                  {-0.215530396f, 10.4004622f, -0.0506820679f},
                                                  {-0.221710205f, 9.88049698f, -0.0521392822f},
                                                  {-0.227371216f, 9.36052036f, -0.0534744263f},
                                                  {-0.232467651f, 8.84053326f, -0.0546684265f},
                                                  {-0.236923218f, 8.32053661f, -0.0557098389f},
                                                  {-0.240684509f, 7.80053091f, -0.0565986633f}},
                                                 {{0, 0, 0},
                                                  {-0.001121521f, 0.192370176f, -0.000263214111f},
                                                  {-0.00241088867f, 0.384741604f, -0.000566482544f},
                                                  {-0.00386810303f, 0.577114582f, -0.000911712646f},
                                                  {-0.00547790527f, 0.769489169f, -0.00128746033f},
                                                  {-0.00721740723f, 0.961865842f, -0.00169563293f},
                                                  {-0.00908660889f, 1.15424442f, -0.00213623047f},
                                                  {-0.0110664368f, 1.34662533f, -0.00260162354f},
                                                  {-0.0131454468f, 1.53900826f, -0.00309181213f},
                                                  {-0.0153045654f, 1.73139381f, -0.00359916687f},
                                                  {-0.017539978f, 1.92378211f, -0.00412368774f},
                                                  {-0.0198440552f, 2.11617255f, -0.00466537476f},
                                                  {-0.022190094f, 2.30856562f, -0.00521850586f},
                                                  {-0.0245742798f, 2.50096107f, -0.00577926636f},
                                                  {-0.0269813538f, 2.69335938f, -0.00634384155f},
                                                  {-0.0294036865f, 2.88575959f, -0.00691413879f},
                                                  {-0.0318145752f, 3.07816219f, -0.00748062134f},
                                                  {-0.0342178345f, 3.27056766f, -0.00804519653f},
                                                  {-0.0365943909f, 3.46297455f, -0.00860595703f},
                                                  {-0.0389289856f, 3.65538383f, -0.00915527344f},
                                                  {-0.0412445068f, 3.84779525f, -0.0096988678f},
                                                  {-0.0436859131f, 4.04020977f, -0.0102748871f},
                                                  {-0.0462722778f, 4.23262882f, -0.010881424f},
                                                  {-0.0489768982f, 4.42505074f, -0.011516571f},
                                                  {-0.051776886f, 4.61747742f, -0.0121765137f},
                                                  {-0.0546455383f, 4.80990696f, -0.0128517151f},
                                                  {-0.0575561523f, 5.00234079f, -0.0135345459f},
                                                  {-0.0604972839f, 5.19477701f, -0.0142269135f},
                                                  {-0.0634384155f, 5.00241518f, -0.014919281f},
                                                  {-0.0663490295f, 4.81005001f, -0.0156040192f},
                                                  {-0.0692214966f, 4.6176815f, -0.0162792206f},
                                                  {-0.072013855f, 4.42530918f, -0.0169353485f},
                                                  {-0.0747184753f, 4.232934f, -0.0175704956f},
                                                  {-0.0773086548f, 4.04055452f, -0.0181808472f},
                                                  {-0.0797538757f, 3.84817076f, -0.0187549591f},
                                                  {-0.0820350647f, 3.65578341f, -0.0192909241f},
                                                  {-0.0841293335f, 3.46339226f, -0.0197849274f},
                                                  {-0.0860137939f, 3.27099729f, -0.0202293396f},
                                                  {-0.0876617432f, 3.07859826f, -0.020614624f},
                                                  {-0.0890579224f, 2.88619661f, -0.020942688f}}};
// The one size for the second strands of `ZigzagAtSize`, `FallenAtSize` and `BentBackAtSize`,
// whose points are stored at it. The zigzag's second point, for example, has x = 0.633536339 and
// 0.234412193; the latter divided by 0.37 is 0.633546, off by a hundred-thousandth. Changing the
// constant alone would make the copies come back at a wrong size.
constexpr float OtherSize = 0.37f;

// A strand that folds right back, or nearly, is shaped as its copy at another size, scaled: its frames past the fold
// turn alike at both sizes, though rounding leaves the fold at each a little nearer to or farther from a half turn, or
// leaning a little otherwise, even where the fold leans along the frames' X axis.
TEST(Shaping, ShapesAHairpinAtAnySizeAsItsCopyAtTheOwnSize) {
    // Both entries leave the length at 0, since the strands come from the stored points. Their
    // names are matched by `Fold::onlyShaper` below. The settings are larger than in the first
    // test, so that frames that turn differently past a fold move the points visibly.
    const Shaper shapers[] = {
        {"Curl", 0,
         [](TestHair& hair, float scale) {
             Curler curler;
             // Half a unit at the strand's own size, hence 0.005 for the hairpin at a hundredth
             // and 0.185 for the strands at 0.37. The curl stands out sideways from the strand, so
             // a frame that turned the other way round past the fold would put points up to about
             // a unit apart, far beyond the tolerance.
             curler.Get<CurlParameters::Magnitude>().SetValue(0.5f * scale);
             curler.Compute(hair);
         }},
        {"Frizz", 0,
         [](TestHair& hair, float scale) {
             Frizzer frizzer(hair, nullptr);
             frizzer.SetParameterValue(Frizzer::Amount, 1.0f);
             // Divided by the scale as in the first test: the hairpin at a hundredth of its size
             // gets 200, and the strands at 0.37 get about 5.4.
             frizzer.SetParameterValue(Frizzer::Scale, 2 / scale);
             frizzer.SetParameterValue(Frizzer::IsLengthDependent, true);
             frizzer.Compute(nullptr);
         }},
    };
    /// A strand at its own size and at another, the share of its size by which it may be shaped otherwise at the
    /// other, and the one shaper that grows it, if only one does.
    struct Fold {
        // The name serves the failure message alone, and so may be any words that tell the strands
        // apart.
        const char* name;
        // Points to the first of two strands: index 0 is the one at its own size and index 1 the
        // one at `otherSize`. The arrays are constants of the file, so the pointer stays valid; a
        // strand stored in one size alone could not be used here.
        const std::vector<Vector3f>* atSize;
        // This is used twice, to scale the settings for the second strand and to divide its result
        // back. It must be the size at which that strand's points were stored, since no code
        // compares the two.
        float otherSize;
        // The share is a hundred times or more what the first test allows. There the copies are
        // scaled from the same points, while here the two strands already differ in their rounding
        // before they are shaped, and a fold can enlarge such a difference.
        float share;
        // Null means that the strand goes through both shapers. Otherwise the text must match a
        // name in the table letter by letter; a name that matches none would leave the strand out
        // without a failure. With the zigzag going to Frizz alone, the four strands make seven
        // comparisons.
        const char* onlyShaper;
    };
    // The zigzag's points round by a hundred-thousandth of its size, and a segment of two thousandths of it, well
    // before its fold, turns that into a quarter of a degree, which Frizz carries on to some ten-thousandths of it.
    const Fold folds[] = {{"hairpin", HairpinAtSize, HairpinSizes[1], 1e-4f, nullptr},
                          {"zigzag", ZigzagAtSize, OtherSize, 2e-4f, "Frizz"},
                          {"fallen", FallenAtSize, OtherSize, 1e-4f, nullptr},
                          {"bent back", BentBackAtSize, OtherSize, 1e-4f, nullptr}};
    for (const Fold& fold : folds) {
        // Here the box is that of the stored strand before shaping, unlike in the first test. It
        // is therefore the same for both shapers and can be taken once, outside their loop, and a
        // shaper that spreads the strand out does not widen its own tolerance.
        Geometry::Box3f bounds;
        for (const Vector3f& point : fold.atSize[0]) bounds += point;
        for (const Shaper& shaper : shapers) {
            // The pointer is tested first, because a string view must not be made from a null
            // pointer. Through the view the texts are compared by their letters; comparing the two
            // pointers directly would ask whether they are the same address, which equal literals
            // need not be.
            if (fold.onlyShaper && std::string_view(fold.onlyShaper) != shaper.name) continue;
            // Both results are kept until the inner loop has ended, as the comparison needs them
            // together. The index is the same as in `atSize`.
            StrandPoints shaped[2];
            for (const int size : {0, 1}) {
                // The inner braces make a groom of this one strand, so the result has it at index
                // 0. The points are copied from the constant and used as they are stored, without
                // scaling, so that each size keeps its own rounding.
                TestHair hair = TestHair::FromStrands({fold.atSize[size]});
                // The first strand is at its own size, so its settings are taken at scale 1; the
                // second strand's go with `otherSize`. The hair itself is not scaled in either
                // case.
                shaper.apply(hair, size == 0 ? 1 : fold.otherSize);
                shaped[size] = GetAllStrands(hair);
            }
            // Guards the loop below, which counts the points of the first result and indexes the
            // second with the same number.
            ASSERT_EQ(shaped[1][0].size(), shaped[0][0].size());
            float largest = 0;
            for (std::size_t point = 0; point < shaped[0][0].size(); ++point)
                largest = std::max(largest, Distance(shaped[1][0][point] / fold.otherSize, shaped[0][0][point]));
            // The gap and the box are both at the strand's own size. The hairpin is about 9.66
            // wide and 18.98 high, so its diagonal is 21.3 and the tolerance about 2.1e-3. For the
            // zigzag, with a diagonal of 1.71 and twice the share, it is about 3.4e-4. A frame
            // flipped by the fold would miss these by far, while the drift from rounding stays
            // within them.
            EXPECT_LE(largest, fold.share * bounds.dim().length()) << shaper.name << " on the " << fold.name;
        }
    }
}

/// A strand that Gravity and Clump fold back over a thin finger, in its own space, at its own size and at a hundred
/// times it: it turns back by 164 degrees, past the hand-over to a half turn, over segments of a five-hundredth and
/// a thousandth of its length, and the shorter one's direction rounds otherwise at the two sizes by 3.6e-4.
const std::vector<Vector3f> ShortFoldAtSize[2] = {{{0, 0, 0},
                                                   {-0.314859003f, -0.380135894f, 0.0612219982f},
                                                   {-0.613474011f, -0.739541173f, 0.119423002f},
                                                   {-0.892929971f, -1.07473636f, 0.174011007f},
                                                   {-1.15060306f, -1.38262379f, 0.224453002f},
                                                   {-1.38413203f, -1.66052592f, 0.27026701f},
                                                   {-1.59143031f, -1.90615273f, 0.311031014f},
                                                   {-1.77068436f, -2.1176312f, 0.346352011f},
                                                   {-1.92033303f, -2.29350066f, 0.375919014f},
                                                   {-2.03909945f, -2.43270493f, 0.399441004f},
                                                   {-2.12593699f, -2.53462815f, 0.416694999f},
                                                   {-2.18008065f, -2.59907198f, 0.427482992f},
                                                   {-2.20100188f, -2.62628078f, 0.43167901f},
                                                   {-2.18842673f, -2.61694884f, 0.429185003f},
                                                   {-2.14232373f, -2.57224488f, 0.419941008f},
                                                   {-2.06291008f, -2.49380898f, 0.403961003f},
                                                   {-1.95065475f, -2.38378382f, 0.381278992f},
                                                   {-1.80628026f, -2.24483395f, 0.351994991f},
                                                   {-1.63079131f, -2.08015609f, 0.31624499f},
                                                   {-1.42550337f, -1.89348578f, 0.274273008f},
                                                   {-1.18773139f, -1.68528795f, 0.225609004f},
                                                   {-0.891791999f, -1.43709445f, 0.165851995f},
                                                   {-0.531982005f, -1.1496284f, 0.0939600021f},
                                                   {-0.107483f, -0.829142928f, 0.0097500002f},
                                                   {0.381590009f, -0.484070361f, -0.0867649987f},
                                                   {0.933656991f, -0.125347093f, -0.195244998f},
                                                   {1.54488206f, 0.233582377f, -0.314808011f},
                                                   {2.20816493f, 0.577394128f, -0.443809986f},
                                                   {2.912503f, 0.890536666f, -0.57970798f},
                                                   {3.64348102f, 1.15959525f, -0.719231009f},
                                                   {4.38512802f, 1.37516379f, -0.858871996f},
                                                   {5.1221242f, 1.53210163f, -0.995499015f},
                                                   {5.84109688f, 1.62853432f, -1.12660205f},
                                                   {6.53078699f, 1.66455913f, -1.25034702f},
                                                   {7.18159103f, 1.64142323f, -1.36533701f},
                                                   {7.78508186f, 1.5611856f, -1.47051203f},
                                                   {8.33360291f, 1.42659473f, -1.56500304f},
                                                   {8.8200779f, 1.24109459f, -1.64805198f},
                                                   {9.23781967f, 1.00887108f, -1.719015f},
                                                   {9.58049774f, 0.734872341f, -1.77729797f}},
                                                  {{0, 0, 0},
                                                   {-31.4860592f, -38.0135498f, 6.12220001f},
                                                   {-61.3474083f, -73.9541779f, 11.9424f},
                                                   {-89.2933578f, -107.473358f, 17.4008999f},
                                                   {-115.060463f, -138.262405f, 22.4452f},
                                                   {-138.413208f, -166.052505f, 27.0263996f},
                                                   {-159.143066f, -190.615265f, 31.1026001f},
                                                   {-177.068253f, -211.76326f, 34.6357994f},
                                                   {-192.033508f, -229.34996f, 37.5920982f},
                                                   {-203.909958f, -243.270477f, 39.9444008f},
                                                   {-212.593964f, -253.462769f, 41.6694984f},
                                                   {-218.008255f, -259.907043f, 42.7486f},
                                                   {-220.100525f, -262.627747f, 43.1679993f},
                                                   {-218.842758f, -261.694885f, 42.9182014f},
                                                   {-214.232452f, -257.22464f, 41.9939003f},
                                                   {-206.291367f, -249.380798f, 40.3959999f},
                                                   {-195.065353f, -238.378448f, 38.1279984f},
                                                   {-180.627853f, -224.483505f, 35.1990013f},
                                                   {-163.079254f, -208.01564f, 31.6245003f},
                                                   {-142.550568f, -189.348495f, 27.427f},
                                                   {-118.773499f, -168.528763f, 22.5608006f},
                                                   {-89.1790085f, -143.709473f, 16.5849991f},
                                                   {-53.1985588f, -114.962868f, 9.39579964f},
                                                   {-10.74856f, -82.9141464f, 0.975199997f},
                                                   {38.1588402f, -48.4071198f, -8.67720032f},
                                                   {93.3657379f, -12.5348816f, -19.5245991f},
                                                   {154.487946f, 23.358345f, -31.4811993f},
                                                   {220.816345f, 57.7394867f, -44.3810997f},
                                                   {291.249847f, 89.0536499f, -57.971199f},
                                                   {364.347443f, 115.95961f, -71.9231033f},
                                                   {438.512726f, 137.516251f, -85.8877029f},
                                                   {512.212463f, 153.210449f, -99.5497971f},
                                                   {584.109619f, 162.853806f, -112.660599f},
                                                   {653.078125f, 166.455963f, -125.034599f},
                                                   {718.159058f, 164.142456f, -136.533707f},
                                                   {778.507812f, 156.118713f, -147.051804f},
                                                   {833.360413f, 142.659485f, -156.500504f},
                                                   {882.007446f, 124.109497f, -164.805603f},
                                                   {923.78186f, 100.886932f, -171.901596f},
                                                   {958.049622f, 73.4871521f, -177.729996f}}};

/// Another, at its own size and at 0.37 of it, that folds back to 10.3 degrees short of a half turn, within the
/// hand-over, past a segment of a twelve-hundredth of its length whose direction rounds otherwise at the two sizes
/// by 6.4e-4.
const std::vector<Vector3f> ShorterFoldAtSize[2] = {{{0, 0, 0},
                                                     {-0.410887003f, 0.0588876195f, -0.189751998f},
                                                     {-0.801685989f, 0.116188437f, -0.370301992f},
                                                     {-1.16899002f, 0.171506613f, -0.540036976f},
                                                     {-1.50976598f, 0.224426478f, -0.697511017f},
                                                     {-1.821334f, 0.274504274f, -0.841458976f},
                                                     {-2.10138011f, 0.321264327f, -0.970761001f},
                                                     {-2.34793997f, 0.364194214f, -1.08450103f},
                                                     {-2.55943203f, 0.402741879f, -1.18189096f},
                                                     {-2.73462391f, 0.436309308f, -1.26235795f},
                                                     {-2.87265611f, 0.464250922f, -1.32546604f},
                                                     {-2.97303796f, 0.485870451f, -1.37097001f},
                                                     {-3.03565001f, 0.500423491f, -1.39878595f},
                                                     {-3.0607419f, 0.50711745f, -1.40902495f},
                                                     {-3.04896212f, 0.505120695f, -1.40195799f},
                                                     {-3.00131011f, 0.493576378f, -1.37804401f},
                                                     {-2.91921091f, 0.471622556f, -1.33792698f},
                                                     {-2.80445004f, 0.438425153f, -1.28244603f},
                                                     {-2.65922189f, 0.39322111f, -1.21259701f},
                                                     {-2.48611689f, 0.335378081f, -1.129601f},
                                                     {-2.28374696f, 0.263646871f, -1.03287899f},
                                                     {-2.02813411f, 0.172328264f, -0.91168803f},
                                                     {-1.71594298f, 0.0586550497f, -0.764563024f},
                                                     {-1.34890604f, -0.0794509202f, -0.592302024f},
                                                     {-0.929603994f, -0.243989661f, -0.396140993f},
                                                     {-0.461562008f, -0.436751008f, -0.177731007f},
                                                     {0.0507179983f, -0.659139931f, 0.0607890002f},
                                                     {0.60157299f, -0.911971748f, 0.316763014f},
                                                     {1.18411195f, -1.195292f, 0.586944997f},
                                                     {1.79011703f, -1.508286f, 0.867465973f},
                                                     {2.41009688f, -1.84931469f, 1.15390801f},
                                                     {3.0335741f, -2.21604252f, 1.441383f},
                                                     {3.64958501f, -2.60558152f, 1.72482705f},
                                                     {4.24722195f, -3.01456594f, 1.99921f},
                                                     {4.81613111f, -3.43918753f, 2.25982904f},
                                                     {5.34686518f, -3.87520695f, 2.50243211f},
                                                     {5.83101606f, -4.31798458f, 2.72331595f},
                                                     {6.26129723f, -4.76252556f, 2.91931891f},
                                                     {6.63144922f, -5.20353174f, 3.0878129f},
                                                     {6.93615007f, -5.63543892f, 3.22661805f}},
                                                    {{0, 0, 0},
                                                     {-0.152027398f, 0.0217884295f, -0.0702100024f},
                                                     {-0.296623409f, 0.0429896116f, -0.137015f},
                                                     {-0.432527393f, 0.0634575412f, -0.199815005f},
                                                     {-0.558614373f, 0.0830377266f, -0.258080989f},
                                                     {-0.673894405f, 0.101566561f, -0.311338007f},
                                                     {-0.777509391f, 0.118867643f, -0.359182f},
                                                     {-0.8687374f, 0.134751976f, -0.401264995f},
                                                     {-0.946990371f, 0.149014726f, -0.437301993f},
                                                     {-1.01181042f, 0.161434665f, -0.467072994f},
                                                     {-1.06288338f, 0.171772912f, -0.490424007f},
                                                     {-1.10002339f, 0.179772034f, -0.507259011f},
                                                     {-1.12318993f, 0.185156703f, -0.517552018f},
                                                     {-1.13247538f, 0.18763344f, -0.521338999f},
                                                     {-1.12811339f, 0.186894611f, -0.518725991f},
                                                     {-1.11048734f, 0.182623461f, -0.509878516f},
                                                     {-1.08010638f, 0.17450048f, -0.495034993f},
                                                     {-1.03764641f, 0.162217513f, -0.474503011f},
                                                     {-0.983912408f, 0.145492092f, -0.448661f},
                                                     {-0.919861376f, 0.124089949f, -0.417953014f},
                                                     {-0.844986379f, 0.0975495502f, -0.382165015f},
                                                     {-0.750407398f, 0.0637616515f, -0.337325007f},
                                                     {-0.634898424f, 0.0217025094f, -0.282885998f},
                                                     {-0.499094397f, -0.0293968804f, -0.219151005f},
                                                     {-0.343954414f, -0.0902759433f, -0.146570995f},
                                                     {-0.170777395f, -0.161597654f, -0.0657609999f},
                                                     {0.0187640004f, -0.243881419f, 0.0224920008f},
                                                     {0.222581595f, -0.337429196f, 0.117201999f},
                                                     {0.438122302f, -0.442257643f, 0.217168003f},
                                                     {0.662343025f, -0.558065474f, 0.320963502f},
                                                     {0.891736627f, -0.684246123f, 0.426945001f},
                                                     {1.12242258f, -0.819935739f, 0.533312976f},
                                                     {1.35034657f, -0.964064956f, 0.638184011f},
                                                     {1.57147312f, -1.11538911f, 0.739706993f},
                                                     {1.78196764f, -1.2724992f, 0.836136997f},
                                                     {1.97833955f, -1.43382633f, 0.925900996f},
                                                     {2.15747666f, -1.5976541f, 1.00762701f},
                                                     {2.31668091f, -1.76213455f, 1.08014798f},
                                                     {2.45363617f, -1.92530668f, 1.14248896f},
                                                     {2.56637549f, -2.08511257f, 1.19384897f}}};

/// A strand that Clump draws back past its root on our thin slab, at its own size and at a hundred times it: it
/// comes to a stop and goes back, folding 1.1 degrees short of a half turn across a segment of 1.3e-4 of its length,
/// which parts the fold into a turn 7.5 degrees short of a half turn, where the hand-over goes half and half, and one
/// of 6.4 degrees. That segment's direction rounds otherwise at the two sizes by 2.6e-3.
const std::vector<Vector3f> CuspAtSize[2] = {{{0, 0, 0},
                                              {-0.111961365f, 0.43675518f, -0.0560722351f},
                                              {-0.217761993f, 0.853914261f, -0.10905838f},
                                              {-0.316604614f, 1.24770641f, -0.158576965f},
                                              {-0.40776825f, 1.61475754f, -0.204280853f},
                                              {-0.490673065f, 1.95206451f, -0.245857239f},
                                              {-0.56483078f, 2.25701141f, -0.283073425f},
                                              {-0.629863739f, 2.52737045f, -0.315734863f},
                                              {-0.685516357f, 2.76128387f, -0.343700409f},
                                              {-0.73160553f, 2.95728779f, -0.366905212f},
                                              {-0.768089294f, 3.11429596f, -0.385311127f},
                                              {-0.795024872f, 3.2316103f, -0.398937225f},
                                              {-0.812561035f, 3.30891228f, -0.40788269f},
                                              {-0.820976257f, 3.34626579f, -0.412258148f},
                                              {-0.820636749f, 3.34412384f, -0.412258148f},
                                              {-0.812015533f, 3.30332279f, -0.408119202f},
                                              {-0.795665741f, 3.22508717f, -0.400123596f},
                                              {-0.772277832f, 3.11102295f, -0.38860321f},
                                              {-0.742588043f, 2.96312904f, -0.37392807f},
                                              {-0.707443237f, 2.78379059f, -0.356517792f},
                                              {-0.666305542f, 2.57141018f, -0.33612442f},
                                              {-0.611351013f, 2.30154037f, -0.308818817f},
                                              {-0.5417099f, 1.96993446f, -0.274188995f},
                                              {-0.458248138f, 1.57714939f, -0.232650757f},
                                              {-0.362117767f, 1.1242609f, -0.18478775f},
                                              {-0.25479126f, 0.612640381f, -0.131332397f},
                                              {-0.137874603f, 0.0434827805f, -0.0730819702f},
                                              {-0.0121612549f, -0.582630157f, -0.0104370117f},
                                              {0.12430191f, -1.26331806f, 0.0575828552f},
                                              {0.273246765f, -1.9893465f, 0.131839752f},
                                              {0.431873322f, -2.74919891f, 0.210952759f},
                                              {0.595840454f, -3.5335598f, 0.292736053f},
                                              {0.76115799f, -4.33426285f, 0.375202179f},
                                              {0.924285889f, -5.1432457f, 0.456577301f},
                                              {1.08188629f, -5.95204544f, 0.535198212f},
                                              {1.23074341f, -6.75173187f, 0.609462738f},
                                              {1.36767578f, -7.53277969f, 0.677776337f},
                                              {1.48951721f, -8.28510666f, 0.738559723f},
                                              {1.59310913f, -8.99804878f, 0.790245056f},
                                              {1.6753273f, -9.66038895f, 0.831249237f}},
                                             {{0, 0, 0},
                                              {-11.1962891f, 43.6755371f, -5.60595703f},
                                              {-21.7763672f, 85.3914795f, -10.9057617f},
                                              {-31.659668f, 124.77063f, -15.8569336f},
                                              {-40.7763672f, 161.47583f, -20.4277344f},
                                              {-49.0673828f, 195.206299f, -24.5844727f},
                                              {-56.4833984f, 225.701294f, -28.3066406f},
                                              {-62.9863281f, 252.736938f, -31.5732422f},
                                              {-68.5522461f, 276.128174f, -34.3701172f},
                                              {-73.1601562f, 295.72876f, -36.6904297f},
                                              {-76.8085938f, 311.429688f, -38.5307617f},
                                              {-79.5024414f, 323.161133f, -39.894043f},
                                              {-81.2563477f, 330.891113f, -40.7880859f},
                                              {-82.097168f, 334.626587f, -41.2255859f},
                                              {-82.0634766f, 334.412354f, -41.2260742f},
                                              {-81.2006836f, 330.332153f, -40.8120117f},
                                              {-79.5668945f, 322.508545f, -40.0126953f},
                                              {-77.2275391f, 311.102295f, -38.8598633f},
                                              {-74.2583008f, 296.312988f, -37.3930664f},
                                              {-70.7436523f, 278.378906f, -35.6523438f},
                                              {-66.6313477f, 257.140869f, -33.6123047f},
                                              {-61.1347656f, 230.154053f, -30.8823242f},
                                              {-54.1708984f, 196.993408f, -27.4194336f},
                                              {-45.8251953f, 157.714478f, -23.2651367f},
                                              {-36.2119141f, 112.426025f, -18.4790039f},
                                              {-25.4799805f, 61.2635498f, -13.1333008f},
                                              {-13.7880859f, 4.34802246f, -7.30859375f},
                                              {-1.21679688f, -58.263916f, -1.04394531f},
                                              {12.4291992f, -126.332764f, 5.75732422f},
                                              {27.3232422f, -198.936523f, 13.1835938f},
                                              {43.1865234f, -274.922241f, 21.0942383f},
                                              {59.5834961f, -353.358398f, 29.2729492f},
                                              {76.1152344f, -433.429321f, 37.519043f},
                                              {92.4277344f, -514.327271f, 45.6567383f},
                                              {108.187988f, -595.208374f, 53.5200195f},
                                              {123.074219f, -675.176758f, 60.9458008f},
                                              {136.76709f, -753.281738f, 67.7773438f},
                                              {148.95166f, -828.514404f, 73.855957f},
                                              {159.311523f, -899.808594f, 79.0239258f},
                                              {167.532715f, -966.042969f, 83.1245117f}}};

/// The size of the groom on the slab that the cusp grows in.
constexpr float SlabGroomSize = 141.17f;

/// The size of the mesh that both strands grow on; their groom holds at another size within a ten-thousandth of it.
constexpr float FingersSize = 64.46f;

// A fold through very short segments is curled as its copy at another size, scaled, within a ten-thousandth of its
// groom's size, as the rest of its groom is.
// Disabled: a fold turns the frames by 6 to 13 times its short segment's rounding; Curl moves 8.1e-3 to 5.1e-2 apart,
// and the cusp 4.2e-4 of its groom's size. No way of carrying frames over folds, by the least rotation away from them
// and without a jump through them, turns every fold's frames alike under rounding; see docs/grooms.md.
TEST(Shaping, DISABLED_CurlsAFoldOfShortSegmentsAtAnySizeAsItsCopyAtTheOwnSize) {
    // GoogleTest leaves out a test whose name starts with DISABLED_ unless it is asked to run such
    // tests, but the code is still compiled, so it must follow changes to the Curler's interface.
    // This struct differs from the one in the hairpin test: it has no shaper, as Curl alone is
    // run, and it carries a size of the groom in place of a share.
    struct Fold {
        const char* name;
        const std::vector<Vector3f>* atSize;
        // It must agree with the second strand in `atSize`, as before. For the strand within the
        // hand-over the number is written out as 0.37 in the table, so a change of `OtherSize`
        // does not reach it.
        float otherSize;
        // The size that the tolerance is a share of, given at the strand's own size. It is far
        // larger than the strand: the one that folds within the hand-over has a box with a
        // diagonal of about 12.6, against 64.46 for this, so the tolerance is about five times
        // what the strand alone would allow.
        float groomSize;
    };
    const Fold folds[] = {{"fold past the hand-over", ShortFoldAtSize, 100, FingersSize},
                          {"fold within it", ShorterFoldAtSize, 0.37f, FingersSize},
                          {"cusp", CuspAtSize, 100, SlabGroomSize}};
    for (const Fold& fold : folds) {
        StrandPoints curled[2];
        for (const int size : {0, 1}) {
            // The scale is kept in a variable because the curl is set from it here directly,
            // without a table of functions. It is 1 for the strand at its own size, which is the
            // reference for the other.
            const float scale = size == 0 ? 1 : fold.otherSize;
            TestHair hair = TestHair::FromStrands({fold.atSize[size]});
            Curler curler;
            // The curl is 2 units at the own size, hence 200 at a hundred times it and 0.74 at
            // 0.37. This is four times the curl in the hairpin test, and the gap that a slightly
            // turned frame causes grows with it: a turn by 0.01 radians moves a point that stands
            // 2 units out by about 0.02.
            curler.Get<CurlParameters::Magnitude>().SetValue(2 * scale);
            // A phase is not a length and is the same at both sizes. Scaling it would start the
            // curls at different places round the strand, and the results could not match even
            // with equal frames.
            curler.Get<CurlParameters::Phase>().SetValue(3.5f);
            curler.Compute(hair);
            curled[size] = GetAllStrands(hair);
        }
        // The loop below takes its count from the first result and uses it for the second as well,
        // so the counts have to agree first.
        ASSERT_EQ(curled[1][0].size(), curled[0][0].size());
        float largest = 0;
        // Kept to say where along the strand the results part. It stays 0 if no gap is above 0, in
        // which case the expectation below holds and the number is not printed.
        int worst = 0;
        for (std::size_t point = 0; point < curled[0][0].size(); ++point) {
            // The gap is measured at the own size, as in the other tests, so the strand at a
            // hundred times it and the one at 0.37 are judged by the same measure.
            const float gap = Distance(curled[1][0][point] / fold.otherSize, curled[0][0][point]);
            // The strict comparison keeps the first of several equal gaps, and so the point
            // nearest the root. The first strand of the table turns back at point 12, and the
            // cusp's shortest segment runs from point 13 to 14; a worst point beyond those lies
            // where the frames have already been carried over the fold.
            if (gap > largest) {
                largest = gap;
                worst = static_cast<int>(point);
            }
        }
        // A ten-thousandth of the groom's size allows a gap of about 6.4e-3 for the two strands on
        // the fingers and 1.4e-2 for the cusp. These are distances at the own size, to be set
        // against a curl of 2 units. The message gives the point, since the place of the gap tells
        // more than its size when frames turn differently past a fold.
        EXPECT_LE(largest, 1e-4f * fold.groomSize) << "the " << fold.name << ", at point " << worst;
    }
}

// Noise samples its field at offsets of its own in the scene's units, so that it does not scale with the hair. An
// amount below 1e-5 leaves the hair as it is, and so does one that is no number; one just above it moves the strands.
TEST(Shaping, NoiseMovesTheStrandsFromTheSmallestAmountOn) {
    // Unlike in the other tests, the reference is the hair before shaping, at one size. It is
    // constant and each amount below starts from it, so that a strand's movement is that of one
    // amount and does not add up over the four.
    const TestHair input = MakeStrands(2, 1);
    // The first and third amounts stand close below and above 1e-5, by one and by ten per cent, so
    // the test pins where the movement starts without relying on what happens at the limit itself.
    // The NaN has its own case because comparisons with it are false: a check for `amount < 1e-5f`
    // would stop the first amount but let the NaN through to the points.
    for (const auto& [amount, isMoved] : {std::pair(9.9e-6f, false), std::pair(std::nanf(""), false),
                                          std::pair(1.1e-5f, true), std::pair(5e-4f, true)}) {
        TestHair hair = input;
        // The noise is bound to the copy of the hair, so it is made again for each amount, after
        // the copy.
        Noise noise(hair, nullptr);
        noise.SetParameterValue(Noise::Amount, amount);
        // With the lengths left free, the points may stay where the noise puts them. What is
        // measured below should be the noise's own movement, without a correction that draws the
        // points back to keep the strand as long as it was.
        noise.SetParameterValue(Noise::PreserveStrandLength, false);
        noise.Compute(nullptr);
        // One strand stands for the hair: strand 3, which has no lean and its root at x = 0.9. The
        // coordinates there are no larger than about 2, where neighbouring floats are some 1e-7
        // apart, so that a movement of 1.1e-5 is not lost in the rounding.
        const float moved = GetLargestDistance(GetAllStrands(hair)[3], GetAllStrands(input)[3]);
        // A strand that moves must do so by more than the amount itself, not merely by some
        // rounding, so the smallest amount has to show in full. A strand that must not move is
        // compared with exactly 0 and without a tolerance: the points have to be left alone, as
        // even adding an offset and taking it away again could change their last bits.
        if (isMoved)
            EXPECT_GT(moved, amount) << amount;
        else
            EXPECT_EQ(moved, 0) << amount;
    }
}

}  // namespace
}  // namespace Quorvel::Plumara
