// A groom file is outside input: each of its values passes the limits of the parameter that it sets, as a script's
// value does, or the groom is refused before anything is made; either way one console line says where and why.

#include <gmock/gmock.h>

#include <cmath>

#include "Platform/Host/Modeling/SphereObject.h"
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
		<Length {LENGTH}/>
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

std::string MakeGroom(const std::string& guides, const std::string& hair = {}, const std::string& length = {}) {
    std::string text(SmallGroom);
    for (const auto& [key, value] : {std::pair{"{GUIDES}", guides}, {"{HAIR}", hair}, {"{LENGTH}", length}})
        text.replace(text.find(key), std::string_view(key).size(), value);
    return text;
}

class GroomValues : public PluginTest {
protected:
    /// Grows the text as a groom at `scale`; gives whether it grew, and keeps the console's lines.
    bool Grow(const std::string& text, double scale = 1) {
        WriteFile(folder_.File("Damaged.plgroom"), text);
        TakeConsole();
        Doc().SetActiveObject(nullptr);
        const bool isGrown = CreateGroom(folder_.File("Damaged.plgroom"), &Doc(), {}, scale, 1);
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
        {MakeGroom(R"(length="1e39")"), "the value \"1e39\" of length of GuidesFromMesh is not finite"},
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
