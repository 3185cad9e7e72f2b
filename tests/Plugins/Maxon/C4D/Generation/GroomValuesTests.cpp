// A groom file is outside input: each of its values passes the limits of the parameter that it sets, as a script's
// value does, or the groom is refused before anything is made; either way one console line says where and why.

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>

#include "Platform/Host/Modeling/SphereObject.h"
#include "Platform/Host/Values/SplineData.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using namespace testing;
using FromMesh = GuidesFromMeshModifier;
using FromGuides = HairFromGuidesModifier;

/// A small groom; `{GUIDES}`, `{HAIR}` and `{LENGTH}` stand for further attributes of those operators.
constexpr std::string_view SmallGroom = R"(<?xml version="1.0"?>
<Groom name="Damaged">
	<Stack>
		<Sphere radius="20" />
		<GuidesFromMesh count="30" length="8" pointCount="8" {GUIDES}/>
		<HairFromGuides renderCount="300" {HAIR}/>
		<Length {LENGTH} />
	</Stack>
</Groom>
)";

/// Sets an attribute of the first element of a name in a groom's text, in place of its own or before its others.
void SetAttribute(std::string& text, const std::string& element, const std::string& attribute,
                  const std::string& value) {
    const std::size_t tag = text.find("<" + element + " ");
    ASSERT_NE(tag, std::string::npos) << element;
    const std::size_t end = text.find('>', tag);
    const std::size_t own = text.find(" " + attribute + "=\"", tag);
    if (own < end) {
        const std::size_t from = own + attribute.size() + 3;
        text.replace(from, text.find('"', from) - from, value);
    } else {
        text.insert(tag + element.size() + 2, attribute + "=\"" + value + "\" ");
    }
}

/// Sets each `name="value"` of `attributes` on the element, in place of its own: XML takes an attribute once.
void SetAttributes(std::string& text, const std::string& element, const std::string& attributes) {
    for (std::size_t at = 0; (at = attributes.find("=\"", at)) != std::string::npos;) {
        const std::size_t nameStart =
            attributes.rfind(' ', at) == std::string::npos ? 0 : attributes.rfind(' ', at) + 1;
        const std::size_t valueEnd = attributes.find('"', at + 2);
        SetAttribute(text, element, attributes.substr(nameStart, at - nameStart),
                     attributes.substr(at + 2, valueEnd - at - 2));
        at = valueEnd + 1;
    }
}

std::string MakeGroom(const std::string& guides, const std::string& hair = {}, const std::string& length = {}) {
    std::string text(SmallGroom);
    for (const char* key : {"{GUIDES}", "{HAIR}", "{LENGTH}"}) text.erase(text.find(key), std::string_view(key).size());
    SetAttributes(text, "GuidesFromMesh", guides);
    SetAttributes(text, "HairFromGuides", hair);
    SetAttributes(text, "Length", length);
    return text;
}

class GroomValues : public PluginTest {
protected:
    /// Grows the text as a groom at `scale`; gives whether it grew, and keeps the console's lines.
    bool Grow(const std::string& text, double scale = 1) {
        WriteFile(folder_.File("Damaged.plgroom"), text);
        TakeConsole();
        Doc().SetActiveObject(nullptr);
        const bool isGrown = CreateGroom(folder_.File("Damaged.plgroom"), &Doc(), {}, scale, 1, true);
        console_ = TakeConsole();
        return isGrown;
    }

    /// The modifier of a type in the hair object that the groom made.
    BaseObject* Find(int type) const {
        BaseObject* hair = Doc().GetActiveObject();
        for (BaseObject* child = hair ? hair->GetDown() : nullptr; child; child = child->GetNext())
            if (child->GetType() == type) return child;
        return nullptr;
    }

    std::string Path() const { return folder_.File("Damaged.plgroom"); }

    std::vector<std::string> console_;
};

// A value beyond its parameter's range is held at the range's end, as a script's would be, with one line.
TEST_F(GroomValues, AValueBeyondItsRangeIsHeldAtItsEndAndNamed) {
    struct Case {
        std::string groom;
        int type;
        int id;
        double held;
        const char* line;
    };
    const Case cases[] = {
        {MakeGroom({}, R"(renderCount="2000000000")"), PluginId::HairFromGuidesModifier, FromGuides::RenderCount, 1e8,
         "sets renderCount of HairFromGuides beyond its range: it takes 100000000"},
        {MakeGroom(R"(length="-6")"), PluginId::GuidesFromMeshModifier, FromMesh::Length, 0,
         "sets length of GuidesFromMesh beyond its range: it takes 0"},
        // A percentage's range is that of the share that it stores.
        {MakeGroom(R"(lengthRandomness="1.5")"), PluginId::GuidesFromMeshModifier, FromMesh::LengthRandomness, 1,
         "sets lengthRandomness of GuidesFromMesh beyond its range: it takes 1"},
        {MakeGroom(R"(pointCount="1")"), PluginId::GuidesFromMeshModifier, FromMesh::PointCount, 2,
         "sets pointCount of GuidesFromMesh beyond its range: it takes 2"},
        // An absolute length is stored as a hundredth of it; its limit is a length of 0.
        {MakeGroom({}, {}, R"(value="-20" setAbsoluteLength="true")"), PluginId::LengthModifier, LengthModifier::Value,
         0, "sets value of Length beyond its range: it takes 0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        EXPECT_TRUE(Grow(test.groom));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " " + test.line));
        BaseObject* modifier = Find(test.type);
        ASSERT_TRUE(modifier);
        EXPECT_EQ(modifier->GetParameter(DescID(test.id)).GetFloat(), test.held);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    }

    // A value at its end as a float writes it, which a limit that no float holds may lie just within, is no value
    // beyond the range: the recorder writes Clump's most twist so.
    std::string atEnd = MakeGroom({});
    atEnd.insert(atEnd.find("\t</Stack>"), "\t\t<Clump twist=\"6283.185547\" />\n");
    EXPECT_TRUE(Grow(atEnd));
    EXPECT_THAT(console_, IsEmpty());
    while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();

    // What grows from a value held at its end is sound.
    ASSERT_TRUE(Grow(MakeGroom(R"(length="-6")")));
    Testing::Evaluate();
    const std::shared_ptr<Quorvel::Plumara::IHair> hair = GetPublishedHair(Doc().GetActiveObject());
    ASSERT_TRUE(hair);
    std::vector<Geometry::Vector3f> points(hair->GetVertexCount());
    hair->GetVertices(0, hair->GetVertexCount(), points.data(), Quorvel::Plumara::IHair::Object);
    EXPECT_THAT(points, Not(IsEmpty()));
    EXPECT_EQ(std::ranges::count_if(points, [](const auto& point) { return !point.IsFinite(); }), 0);
}

// A value that no parameter can take refuses the groom before anything is made, in one line and without a failed
// check.
TEST_F(GroomValues, AValueThatIsNoNumberOrNoParameterRefusesTheGroom) {
    const std::pair<std::string, const char*> cases[] = {
        {MakeGroom(R"(length="inf")"), "the value \"inf\" of length of GuidesFromMesh is not finite"},
        {MakeGroom(R"(length="1e39")"), "the value \"1e39\" of length of GuidesFromMesh is out of range"},
        {MakeGroom(R"(length="nan")"), "the value \"nan\" of length of GuidesFromMesh is not a number"},
        {MakeGroom(R"(count="nan")"), "the value \"nan\" of count of GuidesFromMesh is not a number"},
        {MakeGroom(R"(count="99999999999")"),
         "the value \"99999999999\" of count of GuidesFromMesh is beyond the range of its numbers"},
        {MakeGroom({}, R"(guideArea="Nowhere")"),
         "the value \"Nowhere\" of guideArea of HairFromGuides is not one of its choices"},
        {MakeGroom({}, R"(bogus="1")"),
         "the value \"1\" of bogus of HairFromGuides names no parameter of the operator"},
        {MakeGroom({}, {}, R"(value="20 x")"), "the value \"20 x\" of value of Length is not a number"},
        // A number that more follows does not read either, nor a fraction of a count.
        {MakeGroom(R"(length="5cm")"), "the value \"5cm\" of length of GuidesFromMesh is not a number"},
        {MakeGroom(R"(count="30.5")"), "the value \"30.5\" of count of GuidesFromMesh is not a whole number"},
        {MakeGroom(R"(count="1e9")"), "the value \"1e9\" of count of GuidesFromMesh is not a whole number"},
        {MakeGroom({}, R"(renderCount="300,7")"),
         "the value \"300,7\" of renderCount of HairFromGuides is not a number"},
        {MakeGroom({}).replace(MakeGroom({}).find("radius=\"20"), 10, "radius=\"nan"),
         "the value \"nan\" of radius of Sphere is not a number"},
        {MakeGroom({}).replace(MakeGroom({}).find("radius=\"20"), 10, "radius=\"20abc"),
         "the value \"20abc\" of radius of Sphere is not a number"},
        // The base's flags are no values of its own, wherever they stand among them.
        {MakeGroom({}).replace(MakeGroom({}).find("radius=\"20"), 10, "optional=\"true\" radius=\"20abc"),
         "the value \"20abc\" of radius of Sphere is not a number"},
    };
    for (const auto& [groom, line] : cases) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Grow(groom));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " cannot be grown: " + line));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr) << "the refused groom made objects";
    }

    // A value that the scale takes past the largest float.
    EXPECT_FALSE(Grow(MakeGroom(R"(length="3e38")"), 4));
    EXPECT_THAT(console_, ElementsAre("The groom " + Path() +
                                      " cannot be grown: length of GuidesFromMesh is not "
                                      "finite at this scale"));
}

// Every kind of value that its parameter does not take, and every file that is not a sound groom, refuses the groom in
// one line that names the file, and the operator and parameter where there are such, and leaves nothing made.
TEST_F(GroomValues, EachDamagedGroomIsRefusedInOneLineAndMakesNothing) {
    struct Case {
        /// A shipped groom, or else the small one.
        const char* groom;
        const char* element;
        const char* attribute;
        std::string value;
        std::string line;
    };
    const auto knots = [](int count) {
        std::string text;
        for (int knot = 0; knot < count; ++knot) text += (knot ? " " : "") + std::to_string(float(knot) / count) + " 1";
        return text;
    };
    const std::string refused = "cannot be grown: the value ";
    const Case cases[] = {
        // Flags are "true" or "false", or XML's "1" or "0".
        {nullptr, "Length", "setAbsoluteLength", "nan",
         refused + R"("nan" of setAbsoluteLength of Length is neither true nor false)"},
        {nullptr, "Length", "scaleWidth", "5cm",
         refused + R"("5cm" of scaleWidth of Length is neither true nor false)"},
        {nullptr, "Length", "useScaling", "0x10",
         refused + R"("0x10" of useScaling of Length is neither true nor false)"},
        // Numbers are decimal, whole and without blanks.
        {nullptr, "Sphere", "radius", "5cm", refused + R"("5cm" of radius of Sphere is not a number)"},
        {nullptr, "Sphere", "radius", "0x10", refused + R"("0x10" of radius of Sphere is not a number)"},
        {nullptr, "Sphere", "radius", " 5", refused + R"(" 5" of radius of Sphere is not a number)"},
        // A blank after the number, as a line's end in an attribute reads, is as much no part of it.
        {nullptr, "Sphere", "radius", "5\n", refused + "\"5 \" of radius of Sphere is not a number"},
        {nullptr, "Oscillator", "gravity", "0 -1 0 ",
         refused + R"("0 -1 0 " of gravity of Oscillator is not a number)"},
        {nullptr, "GuidesFromMesh", "length", "+nan",
         refused + R"("+nan" of length of GuidesFromMesh is not a number)"},
        {nullptr, "GuidesFromMesh", "length", "1e308",
         refused + R"("1e308" of length of GuidesFromMesh is out of range)"},
        {nullptr, "GuidesFromMesh", "length", "1e-320",
         refused + R"("1e-320" of length of GuidesFromMesh is out of range)"},
        {nullptr, "GuidesFromMesh", "count", "0x10", refused + R"("0x10" of count of GuidesFromMesh is not a number)"},
        // A vector is three such numbers.
        {nullptr, "Oscillator", "gravity", "0 -1", refused + R"("0 -1" of gravity of Oscillator is not three numbers)"},
        {nullptr, "Oscillator", "gravity", "0 nan 0",
         refused + R"("0 nan 0" of gravity of Oscillator is not a number)"},
        {nullptr, "Oscillator", "gravity", "0 1e39 0",
         refused + R"("0 1e39 0" of gravity of Oscillator is out of range)"},
        // A choice that the host's parameter does not have.
        {"Curly", "Clump", "clumpCreateMethod", "7",
         "cannot be grown: clumpCreateMethod of Clump is not one of its choices"},
        // Ramps are pairs of a position and a value within 0 and 1, and no more knots than a ramp takes.
        {"Feathers", "Propagation", "twistCurve", "0.5",
         refused + R"("0.5" of twistCurve of Propagation is not pairs of a position and a value)"},
        {"Feathers", "Propagation", "twistCurve", "0 1 1",
         refused + R"("0 1 1" of twistCurve of Propagation is not pairs of a position and a value)"},
        {"Feathers", "Propagation", "lengthCurve", "0 1 2 1",
         refused + R"("0 1 2 1" of lengthCurve of Propagation has a knot outside the ramp's range of 0 to 1)"},
        {"Feathers", "Propagation", "fanningCurve", "-1 0 1 1",
         refused + R"("-1 0 1 1" of fanningCurve of Propagation has a knot outside the ramp's range of 0 to 1)"},
        {"Feathers", "Propagation", "twistCurve", knots(SplineData::MostKnots + 1),
         refused + "\"" + knots(SplineData::MostKnots + 1).substr(0, 40) +
             R"(..." of twistCurve of Propagation has more knots than a ramp takes)"},
        // Sides count from 1 to the most sides that Propagation takes.
        {"Feathers", "Propagation", "perStrandSideIndices", "-6 2",
         refused +
             R"("-6 2" of perStrandSideIndices of Propagation names a side beyond the sides that Propagation takes)"},
        {"Feathers", "Propagation", "perStrandSideIndices", "1 2000000000",
         refused +
             R"("1 2000000000" of perStrandSideIndices of Propagation names a side beyond the sides that Propagation takes)"},
        {"Feathers", "Propagation", "perStrandSideIndices", "1 x",
         refused + R"("1 x" of perStrandSideIndices of Propagation is not a number)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        std::string text =
            test.groom ? ReadFile(SourcePath(std::string("res/grooms/") + test.groom + ".plgroom")) : MakeGroom({});
        if (text.find(std::string("<") + test.element + " ") == std::string::npos)
            text.insert(text.find("\t</Stack>"), std::string("\t\t<") + test.element + " />\n");
        SetAttribute(text, test.element, test.attribute, test.value);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Grow(text));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " " + test.line));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr) << "the refused groom made objects";
    }

    // A file that is not a sound groom says why it cannot be read.
    const std::pair<std::string, std::string> files[] = {
        {MakeGroom({}).replace(MakeGroom({}).find("count="), 0, "count=\"5\" "),
         "it is not well-formed XML: the element GuidesFromMesh has the attribute count twice"},
        {MakeGroom({}).substr(0, 100), "it is not well-formed XML: Error parsing element attribute at byte 101"},
        {"Fur", "it is not well-formed XML: No document element found at byte 3"},
        {R"(<Groom><Stack><Curves><Splines><Spline>0 0 0 1e308 0 0 0 0 0</Spline></Splines></Curves>)"
         R"(<GuidesFromMesh /></Stack></Groom>)",
         R"(the value "1e308" in Spline of Curves is out of range)"},
        {"<Groom><Stack /></Groom>", "its stack is empty"},
        {R"(<Groom><Stack><Curves><Splines><Spline>0 0 0 0 0 0 0 0 0 1</Spline></Splines></Curves>)"
         R"(<GuidesFromCurves /></Stack></Groom>)",
         "its spline 1 has 10 numbers, which are not knots of nine: an in, a position and an out vector"},
    };
    for (const auto& [text, why] : files) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(Grow(text));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " cannot be read: " + why));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr);
    }
    // A spline without numbers, as the recorder writes a segment of no points, is one without knots.
    EXPECT_TRUE(Grow(R"(<Groom><Stack><Curves><Splines><Spline /><Spline>0 0 0 0 0 0 0 0 0 0 0 10 0 0 10 0 0 10)"
                     R"(</Spline></Splines></Curves><GuidesFromCurves /></Stack></Groom>)"));
    EXPECT_THAT(console_, IsEmpty());
    while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    // A stack that makes no strands, as the picker grows it.
    EXPECT_FALSE(Grow("<Groom><Stack><Sphere /><Gravity /></Stack></Groom>"));
    EXPECT_THAT(console_, ElementsAre("The groom " + Path() +
                                      " cannot be grown: its stack begins with Gravity, which makes no strands: a "
                                      "stack begins with GuidesFromMesh or GuidesFromCurves"));
    EXPECT_EQ(Doc().GetFirstObject(), nullptr);

    // A base that is no object to grow on.
    EXPECT_FALSE(Grow("<Groom><Stack><GuidesFromMesh /><Length /></Stack></Groom>"));
    EXPECT_THAT(console_, ElementsAre("The groom " + Path() +
                                      " cannot be grown: its stack begins with GuidesFromMesh, which is no object "
                                      "that hair grows on"));
    EXPECT_EQ(Doc().GetFirstObject(), nullptr);
}

// The lists that an operator keeps of its own work, such as the values that Generate Strand Data stores, are read
// by the same rule as a scalar, and their counts must fit one another: a list that does not refuses the whole groom.
TEST_F(GroomValues, AStoredListThatIsNoListOfItsNumbersRefusesTheGroom) {
    const auto groom = [](const std::string& values, const std::string& ids = "0 1", const std::string& firsts = "0 1",
                          const std::string& target = "targetData=\"Widths\"") {
        std::string text = MakeGroom({});
        text.insert(text.find("\t\t<Length"), "\t\t<GenerateStrandData " + target +
                                                  " isStoringValues=\"true\" storedValues=\"" + values +
                                                  "\" storedValueStrandIds=\"" + ids +
                                                  "\" storedValueFirstVertexIndices=\"" + firsts + "\" />\n");
        return text;
    };
    const std::string refused = "cannot be grown: the value ";
    const std::pair<std::string, std::string> cases[] = {
        {groom("nan inf"), refused + R"("nan inf" of storedValues of GenerateStrandData is not a number)"},
        {groom("1 inf"), refused + R"("1 inf" of storedValues of GenerateStrandData is not finite)"},
        {groom("-inf 1"), refused + R"("-inf 1" of storedValues of GenerateStrandData is not finite)"},
        {groom("1 1e39"), refused + R"("1 1e39" of storedValues of GenerateStrandData is out of range)"},
        {groom("1 1e-320"), refused + R"("1 1e-320" of storedValues of GenerateStrandData is out of range)"},
        {groom("1 5cm"), refused + R"("1 5cm" of storedValues of GenerateStrandData is not a number)"},
        {groom("1 0x10"), refused + R"("1 0x10" of storedValues of GenerateStrandData is not a number)"},
        {groom("1  2"), refused + R"("1  2" of storedValues of GenerateStrandData is not a number)"},
        {groom("1 2 "), refused + R"("1 2 " of storedValues of GenerateStrandData is not a number)"},
        {groom("1 2", "0 x"), refused + R"("0 x" of storedValueStrandIds of GenerateStrandData is not a number)"},
        {groom("1 2", "0 1", "0 1.5"),
         refused + R"("0 1.5" of storedValueFirstVertexIndices of GenerateStrandData is not a whole number)"},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Grow(text));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " " + line));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr) << "the refused groom made objects";
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    }
    // Counts that do not fit what the lists hold: a first value beyond the values, firsts that go back, or another
    // number of strands than of firsts.
    const std::pair<std::string, std::string> misfits[] = {
        {groom("1", "0 1", "0 2"), "the stored values of GenerateStrandData are 1, fewer than their strands take"},
        {groom("1 2 3", "0 1", "0 5"), "the stored values of GenerateStrandData are 3, fewer than their strands take"},
        {groom("1 2 3", "0 1 2", "0 2 1"), "the stored values of GenerateStrandData begin strands out of order"},
        {groom("1 2", "0 1 2", "0 1"), "the stored values of GenerateStrandData name 3 strands but begin 2"},
        {groom("1 2", "0", "0 1"), "the stored values of GenerateStrandData name 1 strands but begin 2"},
        // A sample of texture coordinates is three values, and one of new channels as many as there are channels.
        {groom("1 2 3", "0 1", "0 2", "targetData=\"TextureCoordinates\""),
         "the stored values of GenerateStrandData are 3, fewer than their strands take"},
        {groom("1 2 3 4", "0 1", "0 1", "targetData=\"TextureCoordinates\""),
         "the stored values of GenerateStrandData are 4, which are not samples of 3"},
        {groom("1 2 3", "0 1", "0 1", "targetData=\"NewStrandDataChannel\" sampleValueCount=\"2\""),
         "the stored values of GenerateStrandData are 3, which are not samples of 2"},
        {groom("1 2 3 4", "0 1", "0 3", "sampleValueCount=\"2\""),
         "the stored values of GenerateStrandData are 4, fewer than their strands take"},
    };
    for (const auto& [text, line] : misfits) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(Grow(text));
        EXPECT_THAT(console_, ElementsAre("The groom " + Path() + " cannot be grown: " + line));
        EXPECT_EQ(Doc().GetFirstObject(), nullptr) << "the refused groom made objects";
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    }
    // Sound lists grow, whatever their samples hold.
    for (const std::string& text :
         {groom("1 2 3 4 5 6", "0 1", "0 1", "targetData=\"TextureCoordinates\""),
          groom("1 2 3 4", "0 1", "0 1", "targetData=\"NewStrandDataChannel\" sampleValueCount=\"2\"")}) {
        EXPECT_TRUE(Grow(text));
        EXPECT_THAT(console_, IsEmpty());
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    }
    // A sound list grows, and keeps what is already in the scene when another is refused.
    EXPECT_TRUE(Grow(groom("1 2")));
    EXPECT_THAT(console_, IsEmpty());
    const auto objects = [&] {
        std::vector<BaseObject*> all;
        for (BaseObject* object = Doc().GetFirstObject(); object; object = object->GetNext()) all.push_back(object);
        return all;
    };
    const std::vector<BaseObject*> kept = objects();
    ASSERT_THAT(kept, Not(IsEmpty()));
    EXPECT_FALSE(Grow(groom("nan inf")));
    EXPECT_EQ(objects(), kept);
}

// A value that its parameter's range holds, but so far from any artist's that an operator would grow no sound number
// from it, is held at the limit that the modifier stays finite at: each shipped groom grows finite strands from it,
// without a failed check.
TEST_F(GroomValues, AShippedGroomWithAFarValueGrowsFiniteStrands) {
    struct Case {
        const char* groom;
        const char* op;
        const char* attribute;
        const char* value;
    };
    const Case cases[] = {
        {"Curly", "GuidesFromMesh", "length", "1e38"},
        {"Feathers", "GuidesFromMesh", "length", "1e38"},
        {"Feathers", "GuidesFromMesh", "length", "2147483647"},
        {"Fur", "GuidesFromMesh", "length", "1e38"},
        {"LongHair", "GuidesFromMesh", "length", "1e38"},
        {"WetFur", "GuidesFromMesh", "length", "1e38"},
        {"Curly", "Clump", "amount", "1e38"},
        {"WetFur", "Clump", "amount", "-1e38"},
        {"Curly", "Curl", "phase", "1e38"},
        {"Curly", "Curl", "phase", "-1e38"},
        {"Feathers", "Propagation", "perStrandSideLengths", "1e38 1e38"},
        {"Feathers", "Propagation", "perStrandSideLengthsRandomness", "1e38 1e38"},
        {"Feathers", "Propagation", "perStrandSideLengths", "-1e38 -1e38"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.groom) + " " + test.op + " " + test.attribute + "=" + test.value);
        std::string text = ReadFile(SourcePath(std::string("res/grooms/") + test.groom + ".plgroom"));
        // As many strands as show the fault, in a moment; the value, in place of the groom's own or beside the
        // operator's others.
        SetAttribute(text, "GuidesFromMesh", "count", "40");
        SetAttribute(text, "HairFromGuides", "renderCount", "2000");
        SetAttribute(text, test.op, test.attribute, test.value);

        ASSERT_TRUE(Grow(text));
        Testing::Evaluate();
        const std::shared_ptr<Quorvel::Plumara::IHair> hair = GetPublishedHair(Doc().GetActiveObject());
        ASSERT_TRUE(hair);
        std::vector<Geometry::Vector3f> points(hair->GetVertexCount());
        hair->GetVertices(0, hair->GetVertexCount(), points.data(), Quorvel::Plumara::IHair::Object);
        EXPECT_THAT(points, Not(IsEmpty()));
        EXPECT_EQ(std::ranges::count_if(points, [](const auto& point) { return !point.IsFinite(); }), 0);
        const std::vector<std::string> console = TakeConsole();
        EXPECT_THAT(console, Each(Not(HasSubstr("Assert failed"))));
        EXPECT_LE(console.size(), 5u);
        while (BaseObject* object = Doc().GetFirstObject()) std::ignore = object->Remove();
    }
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
