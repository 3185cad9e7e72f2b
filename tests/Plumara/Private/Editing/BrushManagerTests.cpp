/*
 * Checks how the brush manager reads script files, keeps those that define a brush, and loads the
 * picked one into a single scripting context. A fake context judges scripts by their opening
 * words, a fixed lister replaces the directory search, and the files themselves are real ones in a
 * temporary folder. The manager gets its contexts from a factory whose first result the tests hold
 * on to, so they can watch what is loaded into it.
 */
#include <gmock/gmock.h>

#include "NativeTools/StringTools.h"
#include "Plumara/Private/Editing/Scripts/BrushManager.h"
#include "Support/Foundation/LogCapture.h"
#include "Support/Foundation/TemporaryFolder.h"

namespace Quorvel::Plumara {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

/// A context whose "scripts" say what they are: "brush NAME" defines a brush, "no brush" runs but defines none, and
/// anything else fails to run.
class FakeContext : public IBrushScriptContext {
public:
    bool LoadScript(const std::string& script) override {
        // Counted before the refusal, so that failed attempts show up in the count as well.
        ++loads;
        if (refuses) return false;
        valid_ = script.starts_with("brush");
        // The name runs from the seventh character to the first carriage return: in "brush
        // Comb\r\n" the return is at 10, so 10 - 6 = 4 characters give "Comb". The start is held
        // to the script's size because substr throws when it begins past the end.
        name_ = valid_ ? script.substr(std::min<size_t>(script.size(), 6), script.find('\r') - 6) : "";
        // A script can run and still define nothing: "no brush" returns true here while IsValid
        // stays false.
        return valid_ || script.starts_with("no brush");
    }
    bool IsValid() const override { return valid_; }
    void Invalidate() override {
        valid_ = false;
        ++invalidations;
    }
    std::string BrushName() const override { return name_; }
    bool ApplyToStrand(IHair&, int, const Brushes::Parameters&, const Vector3f&, float, Span<const float>) override {
        return valid_;
    }
    bool ApplyToStrandList(IGuidesEditor&, const Brushes::Parameters&, const Vector3f&, float,
                           Span<const int>) override {
        return valid_;
    }

    int loads = 0;
    int invalidations = 0;
    /// Fails every script, as when the scripting runtime has gone.
    bool refuses = false;

private:
    bool valid_ = false;
    std::string name_;
};

/// Lists what it is told to, as long as the folder exists.
class FixedLister : public IListDirectory {
public:
    explicit FixedLister(std::vector<std::wstring> files, bool succeeds = true)
        : files_(std::move(files)), succeeds_(succeeds) {}
    // The files are added even when the listing is set to fail, so a test can check that a partial
    // result is not used.
    bool ListFiles(std::wstring_view, std::wstring_view pattern, std::vector<std::wstring>& files) const override {
        EXPECT_EQ(pattern, L"*.py");
        files.insert(files.end(), files_.begin(), files_.end());
        return succeeds_;
    }

private:
    std::vector<std::wstring> files_;
    bool succeeds_;
};

struct BrushFolder {
    Testing::TemporaryFolder folder;
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
    // The first call hands out the context the tests watch, later calls a fresh one each. The
    // context is declared before the manager so that it already exists if the factory runs during
    // construction. The factory holds this object's address, so a copied or moved folder would
    // still refer to the old one.
    BrushManager manager{[this, first = true]() mutable -> std::shared_ptr<IBrushScriptContext> {
        if (std::exchange(first, false)) return context;
        return std::make_shared<FakeContext>();
    }};

    std::wstring Write(const std::string& name, const std::string& text) {
        Testing::WriteFile(folder.File(name), text);
        return folder.WideFile(name);
    }
    std::wstring Directory() const { return FileNameToWideChar(folder.Path()); }
};

TEST(BrushManager, KeepsTheScriptsThatDefineBrushesAndLogsTheOthers) {
    BrushFolder f;
    const std::wstring comb = f.Write("comb.py", "brush Comb\nline two");
    // Leaves the brush without a name of its own, so the manager must fall back on the file name,
    // "plain".
    const std::wstring plain = f.Write("plain.py", "brush ");
    const std::wstring idle = f.Write("idle.py", "no brush");
    // The file gone.py is listed but was not written, so reading it fails. The expected brushes
    // and messages follow the order of this list.
    const FixedLister lister({comb, f.folder.WideFile("gone.py"), idle, plain});

    Testing::LogCapture log(Log::Level::Verbose);
    f.manager.Initialize(f.Directory(), lister);

    EXPECT_THAT(f.manager.GetBrushes(),
                ElementsAre(Field(&UserBrushData::name, L"Comb"), Field(&UserBrushData::name, L"plain")));
    // Each line comes back ended by "\r\n", including the last one, which had no line end in the
    // file.
    EXPECT_EQ(f.manager.GetBrushes()[0].script, "brush Comb\r\nline two\r\n");
    EXPECT_EQ(f.manager.GetBrushes()[0].fullPath, comb);
    const std::string gone = f.folder.File("gone.py"), idleFile = f.folder.File("idle.py");
    EXPECT_THAT(log.Messages(Log::Level::Info),
                ElementsAre("Brush file " + gone + " could not be read",
                            "Brush file " + idleFile + " is not a valid user-defined brush"));
    // Four files were listed, but only the two that were kept are counted.
    EXPECT_THAT(log.Messages(Log::Level::Verbose),
                ElementsAre("Read 2 brush files from directory " + f.folder.Path() + "."));
}

TEST(BrushManager, ReportsFoldersThatAreMissingOrCannotBeListed) {
    BrushFolder f;
    Testing::LogCapture log(Log::Level::Verbose);
    // The lister would report success for any folder, so the message must come from the manager's
    // own check that the folder exists.
    f.manager.Initialize(L"/no/such/folder", FixedLister({}));
    f.manager.Initialize(f.Directory(), FixedLister({f.Write("a.py", "brush A")}, false));
    EXPECT_THAT(f.manager.GetBrushes(), IsEmpty());
    EXPECT_THAT(log.Messages(Log::Level::Info), ElementsAre("Directory '/no/such/folder' does not exist."));
    EXPECT_THAT(log.Messages(Log::Level::Warning),
                ElementsAre("Error reading brush files in directory " + f.folder.Path() + "."));
}

TEST(BrushManager, LoadsThePickedScriptIntoItsOneContext) {
    BrushFolder f;
    f.manager.Initialize(std::vector<std::wstring>{f.Write("a.py", "brush A"), f.Write("b.py", "brush B")});
    // The context is the factory's first, which the rest of the test relies on to see the loads.
    EXPECT_EQ(f.manager.GetCurrentContext(), f.context);

    EXPECT_EQ(f.manager.SetCurrentBrushIndex(1), 1);
    EXPECT_EQ(f.context->BrushName(), "B");
    // A baseline, so that loads made up to here do not matter below.
    const int loads = f.context->loads;
    EXPECT_EQ(f.manager.SetCurrentBrushIndex(1), 1);
    EXPECT_EQ(f.context->loads, loads) << "the current script is not loaded again";

    // With two brushes the valid indices are 0 and 1. Any other index picks none, and the context
    // must not go on serving the brush picked before.
    EXPECT_EQ(f.manager.SetCurrentBrushIndex(2), -1);
    EXPECT_FALSE(f.context->IsValid());
    EXPECT_EQ(f.manager.SetCurrentBrushIndex(-1), -1);

    // A script that no longer loads is tried again on every request.
    f.context->refuses = true;
    EXPECT_EQ(f.manager.SetCurrentBrushIndex(0), -1);
    EXPECT_EQ(f.manager.SetCurrentBrushIndex(0), -1);
    // The baseline was taken before the two requests out of range, so a rise of exactly 2 shows
    // that those loaded nothing and that each failed request tried again.
    EXPECT_EQ(f.context->loads, loads + 2);

    f.manager.Clear();
    EXPECT_THAT(f.manager.GetBrushes(), IsEmpty());
    EXPECT_TRUE(f.manager.GetDirectory().empty());
}

}  // namespace
}  // namespace Quorvel::Plumara
