/*
 * Runs the built program as a process of its own and judges it by exit code, printed output, error
 * text and the files it leaves. Most tests hand a Python script to RunScript, which writes it as
 * test.py and passes it to Run; Run fills output and errors for the checks that follow. Many
 * scripts carry their own asserts, so a failure inside one shows as exit code 1, with the reason
 * in errors. The last test works differently: it makes the application inside the test process and
 * drives the list of scripts directly.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <filesystem>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Scripts/ScriptList.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"

using namespace testing;
using namespace Quorvel::Testing;

namespace {

// Files stay in the folder between the runs of one test, so a later run can open what an earlier
// one saved. The texts in output and errors are replaced by each run.
class Program : public Test {
protected:
    /// Runs the program in the test's folder, and gives its exit code.
    int Run(const std::string& arguments) {
        // The folder is entered first, so plain file names in arguments and scripts, and the
        // temporary files through TMPDIR, land in it. The arguments are not quoted: the shell
        // splits them into words, and an empty text passes none.
        const std::string command = "cd '" + folder.Path() + "' && TMPDIR=. '" + BuildPath("bin/plumara-host") + "' " +
                                    arguments + " >out 2>errors";
        const int status = std::system(command.c_str());
        output = ReadFile(folder.File("out"));
        errors = ReadFile(folder.File("errors"));
        // A shell that did not exit normally gives -1, which matches no expected code and also
        // fails the checks for a code above 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Overwrites the test.py of an earlier run. Words in arguments come after the script's name,
    // so "--out view.png" makes sys.argv[2] "view.png".
    int RunScript(const std::string& text, const std::string& arguments = "") {
        WriteFile(folder.File("test.py"), text);
        return Run("test.py " + arguments);
    }

    TemporaryFolder folder;
    std::string output, errors;
};

// The position keys are given out of order and must be sorted. At frame 5 the position is halfway,
// (0, 5, 0), and the radius stays at its last key's 40; at frame 20 the top point is 10 + 40 = 50.
// Clearing the position keys leaves (0, 10, 0), which the drag turns into (1, 10, 0), and frame 0
// no longer resets it, while the radius goes back to 20.
TEST_F(Program, AnimatedParametersRunBetweenTheirKeysAsTheFramesAdvance) {
    const int code = RunScript(R"(
import host
ball = host.add_object("Sphere")
ball.animate(903, [(10, (0, 10, 0)), (0, (0, 0, 0))])
ball.animate("Radius", [(0, 20), (4, 40)])
host.set_frame(5)
assert ball[903] == (0, 5, 0) and ball["Radius"] == 40, (ball[903], ball["Radius"])
host.set_frame(20)
assert max(y for x, y, z in ball.points) == 50
ball.animate(903, [])
ball.drag(offset=(1, 0, 0))
host.set_frame(0)
assert ball[903] == (1, 10, 0) and ball["Radius"] == 20
)");
    EXPECT_EQ(code, 0) << errors;
}

// One pass through import, edit, undo, save, open and draw. The undo takes back the radius of 30,
// so the top point after the drag is 100 + 20 = 120. The mix mode is set by its label and read
// back as the number 3, and a link set as a node is followed through the reopened scene.
TEST_F(Program, AScriptBuildsSavesAndDrawsAScene) {
    // A single square of four points, which is why the vertex map takes four values.
    WriteFile(folder.File("tile.obj"), "v 0 0 0\nv 90 0 0\nv 90 90 0\nv 0 90 0\nf 1 2 3 4\n");
    const int code = RunScript(R"(
import host, sys
tile = host.import_file("tile.obj")
ball = host.add_object("Sphere", parent=tile, name="Ball")
ball["Radius"] = 20
ball[1111] = 2
assert ball["Segments"] == 4 and ball["Enabled"] is True and ball.parent == tile
ball["Radius"] = 30
host.undo()
ball.drag(offset=(0, 100, 0))
assert max(y for x, y, z in ball.points) == 120

tile.add_tag("Vertex Map").values = [0, 1, 1, 0]
material = host.add_material()
material.add_shader("Texture", "Gradient")["Gradient"] = [(0.5, (1, 0, 0))]
material["Mix Mode"] = "Multiply"
tile.add_tag("Texture")["Material"] = material
ball.arrange(after=tile)
host.set_frame(12)
host.save("scene.c4d")

host.open("scene.c4d")
assert [node.name for node in host.objects()] == ["tile", "Ball"] and host.frame() == 12
vertex_map, texture = host.find("tile").tags[-2:]
assert vertex_map.values == [0, 1, 1, 0] and texture["Material"]["Mix Mode"] == 3
assert texture["Material"]["Texture"]["Gradient"] == [(0.5, (1, 0, 0))]
host.set_view(64, 48)
host.draw(sys.argv[2])
print("done")
sys.exit(7))",
                               "--out view.png");
    // The script's own exit code has to come through. Since 7 is neither success nor the 1 of an
    // error, it proves that the script reached its last line.
    ASSERT_EQ(code, 7) << errors;
    EXPECT_THAT(output, EndsWith("done\n"));
    BaseBitmap picture;
    // The picture must be readable and as wide as the view that the script set.
    EXPECT_TRUE(picture.Init(Filename(folder.File("view.png"))) && picture.GetBw() == 64);
    // A scene can be given in place of a script; this opens the one saved above.
    EXPECT_EQ(Run("scene.c4d"), 0) << errors;
}

// A picture too large for the memory left is an error that says so, and writes nothing. The address sanitizer ends
// the program where an allocation fails, so this runs in the release build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
TEST_F(Program, APictureThatDoesNotFitInMemoryIsAnError) {
    const int code = RunScript(R"(import resource
import host
host.add_object("Sphere")
host.set_view(4096, 4096)
with open("/proc/self/statm") as status:
    used = int(status.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (64 << 20), resource.RLIM_INFINITY))
host.draw("view.png")
)");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors, "plumara-host: test.py:8: Cannot draw view.png: out of memory\n");
    // A partly written picture must not be left behind.
    EXPECT_FALSE(std::filesystem::exists(folder.File("view.png")));
}

// Normalize on a grid too fine for the memory left fails with an error that says so: the grid given up takes no
// memory to free, and none of it is kept. The allocator may keep the address space that it reached, and which thread
// asks for it next is chance, so the stack computes again with the limit lifted.
TEST_F(Program, ANormalizeGridThatDoesNotFitInMemoryIsAnError) {
    // in_use adds the heap bytes handed out and those in mapped blocks, so address space that the
    // allocator merely holds on to does not count. It is read first after a successful evaluate,
    // so the difference shows what the failed grid left. Negative differences become 0, and the
    // shift by 20 rounds down to whole MiB. The last line printed counts the points of the last
    // spline, after the limit is lifted and the grid made coarse.
    const int code = RunScript(R"(import ctypes, resource
import host
class Usage(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]
libc = ctypes.CDLL(None)
libc.mallinfo2.restype = Usage
def in_use():
    usage = libc.mallinfo2()
    return usage.uordblks + usage.hblkhd
ball = host.add_object("Sphere")
ball["Radius"] = 50
hair = host.add_object("Plumara Hair")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Length"], guides["Point Count"] = ball, 20, 20
host.add_object("Hair from Guides", parent=hair)["Render Count"] = 2000
normalize = host.add_object("Normalize", parent=hair)
host.add_object("Curves from Strands", parent=hair)
host.evaluate()
before = in_use()
with open("/proc/self/statm") as status:
    used = int(status.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (256 << 20), resource.RLIM_INFINITY))
normalize["Grid Size"] = 0.05
try:
    host.evaluate()
except host.Error as error:
    print(error)
print("kept", max(in_use() - before, 0) >> 20, "MiB")
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
normalize["Grid Size"] = 100
host.evaluate()
print(len([o for o in host.objects() if o.type_name == "Spline"][-1].points))
)");
    // The script catches the error from evaluate, so even the failed computation ends in exit code
    // 0.
    ASSERT_EQ(code, 0) << errors;
    // The error that evaluate raised, no more memory in use than before, and the points of the hair computed again.
    EXPECT_THAT(output, HasSubstr("\nPlumara Hair: Normalize failed: out of memory, on the "));
    // The pattern covers the whole output to its end, and the last number may not be 0: an empty
    // result after the retry would fail.
    EXPECT_THAT(output, MatchesRegex(".*makes\nkept 0 MiB\n[1-9][0-9]*\n"));
}

// The threads that loops run on are started with the program: a script that leaves no room for them finds them there.
TEST_F(Program, LoopsRunWhenTheMemoryLeftHasNoRoomForNewThreads) {
    // The limit is set before host is imported, so whatever the import, the sphere or the drawing
    // asks for has to fit in 32 MiB. Starting threads at that point could fail for want of room
    // for their stacks.
    const int code = RunScript(R"(import resource
with open("/proc/self/statm") as status:
    used = int(status.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (32 << 20), resource.RLIM_INFINITY))
import host
host.add_object("Sphere")
host.set_view(64, 48)
host.draw("view.png")
print("done")
)");
    EXPECT_EQ(code, 0) << errors;
    // The whole output is compared, so a warning printed along the way would fail this too.
    EXPECT_EQ(output, "done\n");
}
#endif

// An error must be one line that begins with the program's name and, for a script, its file and
// line. Near misses such as 'Raduis' are offered the right name, while 'Girth', close to nothing,
// gets no offer.
TEST_F(Program, ErrorsAreOneLineAndAFailingExit) {
    const std::pair<const char*, const char*> scripts[] = {
        {"host.add_object('Sphere')['Girth'] = 1", "test.py:2: \"Sphere\" has no parameter 'Girth'"},
        {"host.add_object('Hair from Guides')['Render Cont']",
         "test.py:2: \"Hair from Guides\" has no parameter 'Render Cont'; these come close: \"Render Count\""},
        {"host.add_object('Sphere')['Raduis']",
         "test.py:2: \"Sphere\" has no parameter 'Raduis'; these come close: \"Radius\""},
        {"host.add_object('Sphere')['Radius'] = [1]", "test.py:2: \"Radius\" of \"Sphere\" cannot hold [1]"},
        {"host.add_object('Hair from Guides')['Guide Area'] = 'Circles'",
         "test.py:2: \"Guide Area\" of \"Hair from Guides\" has no choice \"Circles\"; there are \"Closest Guides\", "
         "\"Barycentric\" and \"Circle\""},
        {"ball = host.add_object('Sphere'); host.undo(); ball.name", "test.py:2: The node no longer exists"},
        {"1 / 0", "test.py:2: ZeroDivisionError: division by zero"},
        {"host.render('x.txt', 'Elsewhere')",
         "test.py:2: There is no renderer \"Elsewhere\"; there are \"Arnold\", \"Octane\" and \"Redshift\""},
        {"host.draw('view.jpg')", "test.py:2: Cannot draw view.jpg: the viewport is written as PNG only; name it .png"},
    };
    for (const auto& [line, error] : scripts) {
        EXPECT_EQ(RunScript(std::string("import host\n") + line), 1);
        EXPECT_EQ(errors, std::string("plumara-host: ") + error + "\n");
    }
    // No argument, an unknown option, a missing script and a missing scene. The wording is left
    // open, but it has to be a single line, and the code above 0.
    for (const char* arguments : {"", "--fast", "missing.py", "missing.c4d"}) {
        EXPECT_GT(Run(arguments), 0);
        EXPECT_THAT(errors, MatchesRegex("plumara-host: [^\n]+\n"));
    }
    // Help was asked for, so it is a success and goes to the output rather than to the errors.
    EXPECT_EQ(Run("--help"), 0);
    EXPECT_THAT(output, HasSubstr("no other option"));
    // The name was refused before anything was written under it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("view.jpg")));
    // Of many, those that come close to what was asked for.
    EXPECT_EQ(RunScript("import host\nhost.call_command('groom')"), 1);
    // All three names contain the word, whatever its case. The total is matched as any number, so
    // adding a command elsewhere does not break this.
    EXPECT_THAT(errors,
                MatchesRegex("plumara-host: test.py:2: There is no command, tool or object \"groom\"; of [0-9]+, "
                             "these come close: \"Add Groom from File...\", \"Add Groom...\" and \"Generate "
                             "Groom...\"\n"));
    // And those a slip of a letter or two away.
    EXPECT_EQ(RunScript("import host\nhost.call_command('Add Grom...')"), 1);
    EXPECT_THAT(errors, MatchesRegex("plumara-host: test.py:2: There is no command, tool or object \"Add Grom...\"; "
                                     "of [0-9]+, these come close: \"Add Groom...\"\n"));

    // Folders named like a scene and a script: they exist and have the right endings, so a check
    // for existence or ending alone would let them through.
    std::filesystem::create_directories(folder.File("scene.c4d"));
    std::filesystem::create_directories(folder.File("folder.py"));
    EXPECT_EQ(Run("scene.c4d"), 1);
    EXPECT_THAT(errors, HasSubstr("scene.c4d: it is a folder"));
    EXPECT_EQ(Run("folder.py"), 1);
    EXPECT_EQ(errors, "plumara-host: Cannot run folder.py: it is a folder, not a script\n");
}

// A name is weighed against each parameter's only where their lengths allow a slip or two: a text pasted in by mistake
// is refused at once, not after a comparison of every letter of it with every parameter's.
TEST_F(Program, ANameFarLongerThanAnyParametersIsRefusedAtOnce) {
    // The clock runs inside the script and around the lookup alone, so the time to start the
    // program does not count. The error must still say that the parameter is missing, but offer
    // nothing that comes close.
    EXPECT_EQ(RunScript(R"(import host, time
node = host.add_object("Hair from Guides")
start = time.perf_counter()
try:
    node["x" * 250000]
except Exception as error:
    assert "has no parameter" in str(error) and "come close" not in str(error), error
print(time.perf_counter() - start)
)"),
              0)
        << errors;
    EXPECT_LT(std::stod(output), 0.5);
}

TEST_F(Program, AnErrorIsReportedInTheUsersOwnFilesAndTheWholeTracebackOnRequest) {
    WriteFile(folder.File("mine.py"), "import json\n\ndef read(text):\n    return json.loads(text)\n");
    // An opened bracket that is never closed: importing this fails while it compiles, before any
    // line of it runs.
    WriteFile(folder.File("broken.py"), "x = (\n");
    const std::pair<const char*, const char*> scripts[] = {
        // The innermost frame is Python's own; the user's is the module that called it.
        {"import mine\nmine.read('{')",
         "mine.py:4: JSONDecodeError: Expecting property name enclosed in double quotes"},
        {"import broken", "broken.py:1: SyntaxError: '(' was never closed"},
        {"import host\nhost.new_document()\nraise KeyError('x')", "test.py:3: KeyError: 'x'"},
    };
    for (const auto& [text, error] : scripts) {
        EXPECT_EQ(RunScript(text), 1);
        // Compared by its beginning, as Python may add more to the message, such as the position
        // in the JSON text.
        EXPECT_THAT(errors, StartsWith(std::string("plumara-host: ") + error)) << text;
        EXPECT_THAT(errors, Not(HasSubstr("Traceback")));
    }
    // Written again because the loop above left its last script in test.py.
    WriteFile(folder.File("test.py"), "import mine\nmine.read('{')\n");
    EXPECT_EQ(Run("--traceback test.py"), 1);
    // With the option, Python's usual traceback comes first and the one-line error still ends it.
    // It has to begin at the user's test.py: the frames of what runs the script are cut away,
    // which the check for "runpy" and "<string>" guards.
    EXPECT_THAT(errors, StartsWith("Traceback (most recent call last):\n  File \"test.py\", line 2, in <module>\n"));
    EXPECT_THAT(errors, AllOf(HasSubstr("mine.py\", line 4, in read"), HasSubstr("\nplumara-host: mine.py:4: ")));
    EXPECT_THAT(errors, Not(AnyOf(HasSubstr("runpy"), HasSubstr("<string>"))));
    // A script that does not compile has no frame of its own: nothing of what runs it is shown.
    WriteFile(folder.File("test.py"), "x = (\n");
    EXPECT_EQ(Run("--traceback test.py"), 1);
    EXPECT_THAT(errors, AllOf(StartsWith("  File \"test.py\", line 1\n"),
                              EndsWith("\nplumara-host: test.py:1: SyntaxError: '(' was never closed\n")));
    EXPECT_THAT(errors, Not(AnyOf(HasSubstr("runpy"), HasSubstr("<string>"))));
}

TEST_F(Program, DialogsTakeLabelsAndADynamicsModifierListsItsScriptsValues) {
    // A label and an id reach the same gadget, so 2.5 set as "Scale" reads back under 2003. The
    // AssertionError inside each try is no host.Error: if a wrong label were accepted, it would
    // pass the except and fail the script. The key found for "gravity" is a tuple, an address of
    // several levels, and must read the same value as the label does.
    const int code = RunScript(R"(
import host
host.add_object("Sphere", name="Ball")
host.call_command("Add Groom...")
picker = host.dialog("Select Groom")
assert picker.gadgets() == {2003: "Scale", 2004: "Detail"}, picker.gadgets()
picker["Scale"] = 2.5
assert picker[2003] == picker["Scale"] == 2.5
try:
    picker["Size"] = 1
    raise AssertionError("an unknown label was taken")
except host.Error as error:
    assert str(error) == '"Select Groom" has no gadget "Size"; there are "Detail" and "Scale"', error
try:
    picker.click("Furr")
    raise AssertionError("an unknown button was clicked")
except host.Error as error:
    assert str(error).startswith('"Select Groom" has no button "Furr"; there are "...", "Cancel", "Create", '), error
    assert '"Fur", "LongHair" and "WetFur"' in str(error), error
picker.close()
hair = host.add_object("Plumara Hair")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Count"] = host.find("Ball"), 10
dynamics = host.add_object("Ruvo Physics", parent=hair)
listed = dynamics.parameters()
gravity = next(key for key, name in listed.items() if name == "gravity")
assert isinstance(gravity, tuple) and dynamics[gravity] == dynamics["gravity"], (gravity, listed)
assert {"damping", "substeps", "Script File"} <= set(listed.values()), listed
)");
    EXPECT_EQ(code, 0) << errors;
}

// An object that its plug-in puts into a new object of its own, such as Hair from Mesh Strips into a hair object,
// goes under the parent asked for with that object: the strips stay in their stack, and no empty one is left over.
TEST_F(Program, AnObjectThatComesInANewObjectOfItsOwnGoesUnderTheParentWithIt) {
    // The first undo takes back the curl. The second has to take back the strips together with the
    // hair object that came with them, so both must have been added as one step; otherwise an
    // empty hair object would stay under the ball.
    const int code = RunScript(R"(
import host
ball = host.add_object("Sphere", name="Ball")
strips = host.add_object("Hair from Mesh Strips", parent=ball)
hair = strips.parent
assert hair is not None and hair.name == "Plumara Hair", hair
assert hair.parent == ball and ball.children == [hair] and hair.children == [strips], host.objects()
assert [o.name for o in host.objects()].count("Plumara Hair") == 1, host.objects()
curl = host.add_object("Curl", parent=hair)
assert hair.children == [strips, curl], hair.children
host.undo()
host.undo()
assert host.objects() == [ball], host.objects()
)");
    EXPECT_EQ(code, 0) << errors;
}

TEST_F(Program, TheStandInsOfOtherRenderersListWhatTheyWouldDraw) {
    // The same scene goes to two renderers, and either file must begin with the name of the
    // sphere, the one object there is to draw.
    const int code = RunScript(R"(
import host
host.add_object("Sphere", name="Ball")
host.render("redshift.txt", "Redshift")
host.render("octane.txt", "Octane")
)");
    ASSERT_EQ(code, 0) << errors;
    for (const char* file : {"redshift.txt", "octane.txt"})
        EXPECT_THAT(ReadFile(folder.File(file)), StartsWith("Ball "));
}

TEST_F(Program, ComputesAreReportedWithTheirCountsAndTimesWhileAsked) {
    // The command is called twice: the change to 30 strands falls between the calls and is
    // reported, the change to 40 comes after the second and is not.
    const int code = RunScript(R"(
import host
ball = host.add_object("Sphere", name="Ball")
hair = host.add_object("Plumara Hair", name="Fur")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"] = ball
host.call_command("Report Computes")
guides["Count"] = 30
host.evaluate()
host.call_command("Report Computes", 1)
guides["Count"] = 40
host.evaluate()
print("done")
)");
    ASSERT_EQ(code, 0) << errors;
    // The pattern must fit the whole output, so a report of the second compute would fail it. The
    // number of points and the seconds are left open because they may vary.
    EXPECT_THAT(output,
                MatchesRegex("Fur: Guides from Mesh \\.\\.\\.\nFur: Guides from Mesh: 30 strands, [0-9]+ points in "
                             "[0-9]+\\.[0-9][0-9] s\ndone\n"));
}

// The file was imported, so saving over it would replace the mesh with a scene in another format.
// The save has to fail, and the file must hold the same text afterwards.
TEST_F(Program, AnOpenedMeshIsNotReplacedByAScene) {
    const std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    WriteFile(folder.File("tile.obj"), mesh);
    EXPECT_EQ(RunScript("import host; host.open('tile.obj'); host.save('tile.obj')"), 1);
    EXPECT_EQ(errors, "plumara-host: test.py:1: Cannot save tile.obj: its format can only be imported\n");
    EXPECT_EQ(ReadFile(folder.File("tile.obj")), mesh);
}

// A name made of bytes that are not text, in a scene damaged behind it.
TEST_F(Program, AnErrorOfAScriptIsTextWhateverItNames) {
    // The script changes the saved bytes by hand: 0xDE in place of the C, which is not valid text
    // there, and another byte a little before the name. Bytes 12 to 15 hold a checksum over
    // everything from byte 24, so it is computed again; otherwise the load could fail for the
    // checksum and not for the damage.
    EXPECT_EQ(RunScript(R"(import host, struct, zlib
host.add_object("Sphere", name="Color")
host.save("a.c4d")
scene = bytearray(open("a.c4d", "rb").read())
name = scene.index(b"Color")
scene[name] = 0xDE
scene[name - 8] = 0x7F
scene[12:16] = struct.pack("<I", zlib.crc32(scene[24:]))
open("b.c4d", "wb").write(scene)
host.open("b.c4d"))"),
              1);
    EXPECT_THAT(errors, StartsWith("plumara-host: test.py:10: Cannot load b.c4d: \"\\xDEolor"));
    EXPECT_THAT(errors, EndsWith("\" cannot be read\n"));
}

// A name of bytes that are not text, in a scene that reads: a script reads it as host.Error shows it.
TEST_F(Program, AScriptReadsANameThatIsNotTextEscaped) {
    // Two cases that must not be mixed up. The first name holds the raw byte 0xDE: the script sees
    // it escaped, but writing it back must store the byte again. The second holds the characters
    // \xDEfur as real text and must stay so. That text is seven bytes long, as is "Literal", so
    // replacing one with the other moves nothing else in the file; the checksum at bytes 12 to 15
    // is then made to fit.
    EXPECT_EQ(RunScript(R"(import host, struct, zlib
host.add_object("Sphere", name="Color")
host.save("a.c4d")
scene = bytearray(open("a.c4d", "rb").read())
scene[scene.index(b"Color")] = 0xDE
scene[12:16] = struct.pack("<I", zlib.crc32(scene[24:]))
open("b.c4d", "wb").write(scene)
host.open("b.c4d")
sphere = host.objects()[0]
print(sphere.name, repr(sphere), host.status(), host.messages())
host.save("c.c4d")
host.open("c.c4d")
sphere = host.objects()[0]
print(sphere.name)
# Written back as it was read, it is the same bytes, and finds the node.
sphere.name = sphere.name
assert host.find(sphere.name).name == sphere.name
host.save("d.c4d")
assert b"\xDEolor" in open("d.c4d", "rb").read() and b"xDEolor" not in open("d.c4d", "rb").read()
# A name that is text, however it reads like an escape, stays that text when it is written back.
literal = host.add_object("Sphere", name="Literal")
host.save("e.c4d")
scene = open("e.c4d", "rb").read().replace(b"Literal", b"\\xDEfur")
open("e.c4d", "wb").write(scene[:12] + struct.pack("<I", zlib.crc32(scene[24:])) + scene[16:])
host.open("e.c4d")
literal = host.find("\\xDEfur")
literal.name = literal.name
print(literal.name)
host.save("f.c4d")
assert b"\\xDEfur" in open("f.c4d", "rb").read())"),
              0)
        << errors;
    // Both the name and the node's printed form show the escape.
    EXPECT_THAT(output, StartsWith("\\xDEolor <Node \\xDEolor> "));
    // What is escaped for the script is not what the scene keeps.
    EXPECT_THAT(output, EndsWith("\n\\xDEolor\n\\xDEfur\n"));
}

// The folder a holds b and an empty folder, and beside it lies a text file. The list should
// contain just a, b in it, and c in that.
TEST(ScriptList, HoldsAFoldersScriptsAndRunsOneOnItsMessage) {
    const Host::Application application;
    const TemporaryFolder folder;
    for (const char* name : {"a/empty", "a/b"}) std::filesystem::create_directories(folder.File(name));
    for (const char* name : {"a/b/c.py", "notes.txt"}) WriteFile(folder.File(name), "");
    Host::AddScriptFolder(folder.Path());
    Filename ran;
    // The runner notes the file it was given and reports success if that has a name, so the
    // message's result shows whether it was called.
    Host::SetScriptRunner([&](const Filename& file) { return !(ran = file).IsEmpty(); });

    GeListNode& inner = *GetScriptHead()->GetDown()->GetDown();
    // No neighbour to b means that the empty folder was left out, and none to a means that
    // notes.txt was. The message sent to a folder runs nothing and returns false.
    EXPECT_FALSE(inner.GetNext() || inner.GetUp()->GetNext() || inner.Message(MSG_SCRIPT_EXECUTE));
    // The script is listed without its ending, but the runner below gets the full path.
    EXPECT_EQ(inner.GetDown()->GetName(), "c");
    EXPECT_TRUE(inner.GetDown()->Message(MSG_SCRIPT_EXECUTE));
    EXPECT_EQ(ran, folder.File("a/b/c.py"));
}

}  // namespace
