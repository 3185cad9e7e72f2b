/*
 * Converts values between Python and the host's `GeData`, resolves names to class ids, and runs a
 * script's actions between two turns of the main loop. Reading goes through `ToPython`, which
 * hands the types it does not list to `CustomToPython`. Writing a node's parameter goes through
 * `ToParameterValue`, which picks a converter by the entry's type and falls back on
 * `ToPlainValue`. Refusals meant for the script are thrown as `ScriptError`, often with the
 * choices that do exist. `Act` and `Settle` release Python's lock, so Python objects have to be
 * converted before them.
 */
#include "Platform/Host/Program/Binding.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Shaders/Gradient.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"

namespace Host {
namespace {

py::object ToTuple(const Vector& v) {
    return py::make_tuple(v.x, v.y, v.z);
}

// Splines become (x, y) pairs, gradients (position, colour) pairs and object lists nodes. A type
// that is none of these reads as None instead of raising an error.
py::object CustomToPython(const GeData& value) {
    py::list items;
    if (const auto* ramp = value.GetCustom<SplineData>()) {
        for (const CustomSplineKnot& knot : ramp->GetKnots())
            items.append(py::make_tuple(knot.position.x, knot.position.y));
    } else if (const auto* gradient = value.GetCustom<Gradient>()) {
        for (const GradientKnot& knot : gradient->GetKnots()) items.append(py::make_tuple(knot.pos, ToTuple(knot.col)));
    } else if (const auto* list = value.GetCustom<InExcludeData>()) {
        // An entry whose object is not found in the active document becomes None, so the positions
        // in the Python list still match the indices.
        for (int i = 0; i < list->GetObjectCount(); ++i)
            items.append(Wrap(list->ObjectFromIndex(GetActiveDocument(), i)));
    } else {
        return py::none();
    }
    return items;
}

/// The id of a choice by its label; `parameter` names the parameter and its node for the error, as the others do.
int FindChoice(const BaseContainer& cycle, const String& label, const String& parameter) {
    std::vector<String> labels;
    for (const auto& [id, text] : cycle) {
        // Labels are compared exactly, case included, and the first match in the container's order
        // wins. The labels passed over are collected for the error below.
        if (text.GetString() == label) return id;
        labels.push_back("\"" + text.GetString() + "\"");
    }
    String offered;
    for (size_t i = 0; i < labels.size(); ++i)
        offered += (i == 0 ? "" : i + 1 == labels.size() ? " and " : ", ") + labels[i];
    const String choices = labels.empty()       ? String("it has none yet")
                           : labels.size() == 1 ? "there is " + offered
                                                : "there are " + offered;
    throw ScriptError(parameter + " has no choice \"" + label + "\"; " + choices);
}

/// Takes what the ramp's editor takes: at most `SplineData::MostKnots` knots, each within 0 to 1 on both axes.
GeData ToRamp(const py::handle& value, GeData ramp, const String& refused) {
    // A parameter that holds no ramp yet starts from the default one, so the `GetCustom` further
    // down has something to fill. An existing ramp is the starting point otherwise, and only its
    // knots are set.
    if (!ramp.GetCustom<SplineData>()) ramp = GeData::Default(SplineData::TypeId);
    // The length is tested before the conversion, so an overlong sequence is refused without
    // building its knots.
    if (py::isinstance<py::sequence>(value) && py::len(value) > std::size_t(SplineData::MostKnots))
        throw ScriptError(refused + " takes at most " + String::IntToString(SplineData::MostKnots) + " knots, not " +
                          String::IntToString(std::int64_t(py::len(value))));
    std::vector<CustomSplineKnot> knots;
    for (const auto& [x, y] : value.cast<std::vector<std::pair<double, double>>>()) {
        // Written as "not inside" because each comparison with NaN is false: NaN therefore fails
        // the inner test and is refused too, which a test for "outside" would let through.
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
            throw ScriptError(refused + " takes knots within 0 to 1, not " +
                              py::repr(py::make_tuple(x, y)).cast<std::string>());
        knots.push_back({.position = ToVector({x, y, 0})});
    }
    ramp.GetCustom<SplineData>()->SetKnots(std::move(knots));
    return ramp;
}

// Unlike `ToRamp`, this starts from a fresh `Gradient` instead of the present value. Colours pass
// through `ToVector`, so one with a component that is not finite is refused.
GeData ToGradient(const py::handle& value) {
    std::vector<GradientKnot> knots;
    for (const auto& [position, color] : value.cast<std::vector<std::pair<double, Triple>>>())
        knots.push_back({position, ToVector(color)});
    Gradient gradient;
    gradient.SetKnots(std::move(knots));
    return {Gradient::TypeId, gradient};
}

/// Entries that stay keep their flags and data.
GeData ToList(const py::handle& value, const GeData& present) {
    const auto* before = present.GetCustom<InExcludeData>();
    InExcludeData list;
    for (const ScriptNodeRef& entry : value.cast<std::vector<ScriptNodeRef>>()) {
        // `before` is null when the parameter holds no list yet; every entry then counts as new.
        const int former = before ? before->GetObjectIndex(&entry.Get()) : NOTOK;
        // The insertion comes first in the condition, so new entries are added as well and only
        // skip the copying. Rewriting [A, B] as [B, C] finds B at former index 1 and copies its
        // flags to index 0, while C gives `NOTOK` and keeps what the insertion gave it.
        if (!list.InsertObject(&entry.Get()) || former == NOTOK) continue;
        list.SetFlags(list.GetObjectCount() - 1, before->GetFlags(former));
        *list.GetData(list.GetObjectCount() - 1) = *before->GetData(former);
    }
    return {InExcludeData::TypeId, list};
}

const char* NameKind(PLUGINTYPE kind) {
    switch (kind) {
        case PLUGINTYPE::OBJECT: return "object";
        case PLUGINTYPE::MATERIAL: return "material";
        case PLUGINTYPE::COMMAND: return "command";
        case PLUGINTYPE::TOOL: return "tool";
        case PLUGINTYPE::RENDERER: return "renderer";
        case PLUGINTYPE::TAG: return "tag";
        case PLUGINTYPE::SHADER: return "shader";
        default: return "class";
    }
}

/// Such as "command, tool or object".
std::string NameKinds(std::initializer_list<PLUGINTYPE> kinds) {
    std::string text;
    const PLUGINTYPE* const end = kinds.end();
    for (const PLUGINTYPE* kind = kinds.begin(); kind != end; ++kind)
        text += (kind == kinds.begin() ? "" : kind + 1 == end ? " or " : ", ") + std::string(NameKind(*kind));
    return text;
}

std::string Lowered(std::string text) {
    // The cast to unsigned char matters: `tolower` is undefined for negative values other than
    // EOF, which the bytes of non-ASCII text are where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// The fewest letters to insert, delete or change, or neighbours to swap, to make one text the other: a slip of the
/// fingers that types two letters the wrong way round is one slip, as a letter left out is.
size_t EditDistance(const std::string& a, const std::string& b) {
    // Only three rows of the table are kept: `row` for the first i letters of `a`, `last` for i -
    // 1, and `before` for i - 2, which the swap of neighbours needs.
    std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The two swaps move each row back by one without copying. `row` is left with stale
        // numbers, which the loop overwrites from the left before reading them.
        before.swap(last);
        last.swap(row);
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours the wrong way round cost one step from the state before both. For
            // "form" and "from", at i = 3 and j = 3 this gives before[1] + 1 = 1, where
            // single-letter edits alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
    }
    return row[b.size()];
}

/// Whether a name is near enough to what was asked for to be offered, whatever the case: one holds the other, or
/// it is a slip of a letter or two away. Texts whose lengths differ by more than that are more slips apart, and are
/// not compared letter by letter.
bool ComesClose(const std::string& name, const std::string& asked) {
    const std::string a = Lowered(name), b = Lowered(asked);
    // One slip is allowed for up to 7 bytes asked for, and two from 8 on: 3 / 4 = 0 is raised to
    // 1, and 20 / 4 = 5 is cut to 2.
    const size_t slips = std::clamp<size_t>(b.size() / 4, 1, 2);
    // The sizes are unsigned, so the smaller has to be taken from the larger; the other way round
    // would wrap to a huge number.
    const size_t lengthsApart = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // An empty text is found in every name, so without the first test everything would come close
    // to it. `FindClass` passes an empty text when an id was asked for.
    return !b.empty() && (a.find(b) != std::string::npos || b.find(a) != std::string::npos ||
                          (lengthsApart <= slips && EditDistance(a, b) <= slips));
}

std::string QuoteAll(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + ("\"" + names[i] + "\"");
    return text;
}

void Pump() {
    // Gives up with the reason from `PumpEvents` when that reports failure within its limit of
    // rounds.
    if (String why; !PumpEvents(Host::MaximumRounds, &why)) throw ScriptError(why);
}

}  // namespace

std::string DescribeCloseChoices(std::vector<std::string> names, const std::string& asked) {
    std::sort(names.begin(), names.end());
    // `unique` drops only equal neighbours, so the sort has to come first. Both work on the
    // function's own copy of the names.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> close;
    std::copy_if(names.begin(), names.end(), std::back_inserter(close),
                 [&](const std::string& name) { return ComesClose(name, asked); });
    return close.empty() ? std::string() : "these come close: " + QuoteAll(close);
}

std::string DescribeChoices(std::vector<std::string> names, const std::string& asked) {
    constexpr size_t Short = 20;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.empty()) return "there are none";
    // With 21 names or more, only the close ones are given after the total. When none is close,
    // the full list follows after all, however long.
    if (names.size() > Short)
        if (std::string close = DescribeCloseChoices(names, asked); !close.empty())
            return "of " + std::to_string(names.size()) + ", " + close;
    return (names.size() == 1 ? "there is " : "there are ") + QuoteAll(names);
}

// The link is followed anew on each call. A reference from here should not be kept across a step
// that may free the node, such as a run of the main loop.
BaseList2D& ScriptNodeRef::Get() const {
    if (!link.ForceGetLink()) throw ScriptError("The node no longer exists");
    return *link.ForceGetLink();
}

BaseObject& ScriptNodeRef::GetObject() const {
    if (auto* object = Get().As<BaseObject>()) return *object;
    throw ScriptError("\"" + Get().GetName() + "\" is not an object");
}

std::optional<ScriptNodeRef> Wrap(const BaseList2D* node) {
    return node ? std::optional(ScriptNodeRef{BaseLink(node)}) : std::nullopt;
}

int FindClass(const IdOrName& key, std::initializer_list<PLUGINTYPE> kinds) {
    std::vector<std::string> names;
    // Kinds are searched in the order given, so when two kinds share a name the one listed first
    // wins.
    for (const PLUGINTYPE kind : kinds)
        for (const auto& plugin : GetPlugins(kind)) {
            // Variants holding different types never compare equal: a number matches only ids and
            // a text only names, so the text "5" does not find the class with id 5.
            if (key == IdOrName(plugin->id) || key == IdOrName(plugin->name.Utf8())) return plugin->id;
            names.push_back(plugin->name.Utf8());
        }
    const int* id = std::get_if<int>(&key);
    const std::string asked = id ? std::to_string(*id) : "\"" + std::get<std::string>(key) + "\"";
    throw ScriptError("There is no " + NameKinds(kinds) + " " + asked + "; " +
                      DescribeChoices(names, id ? std::string() : std::get<std::string>(key)));
}

BaseDocument& GetScriptDocument() {
    if (!GetActiveDocument()) throw ScriptError("No document is open");
    return *GetActiveDocument();
}

Vector ToVector(const Triple& numbers) {
    const Vector vector(numbers[0], numbers[1], numbers[2]);
    // One NaN or infinite component makes the length not finite, so a single test covers all
    // three.
    if (!std::isfinite(vector.GetLength())) throw ScriptError("A coordinate is not finite");
    return vector;
}

// Python's own encoding turns text and path objects into the bytes of the file system, undoing
// what `fsdecode` does in `ToPython`. It calls into Python, so the lock must be held: convert
// paths before calling `Act`.
Filename ToFilename(const py::handle& path) {
    return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

py::object ToPython(const GeData& value) {
    switch (value.GetType()) {
        case DA_LONG:
        case DA_LLONG: return py::int_(value.GetInt64());
        case DA_REAL: return py::float_(value.GetFloat());
        // Times are whole frames at the active document's rate, so reading one throws when no
        // document is open. `ToParameterValue` uses the same rate to turn them back.
        case DA_TIME: return py::int_(value.GetTime().GetFrame(GetScriptDocument().GetFps()));
        case DA_VECTOR: return ToTuple(value.GetVector());
        case DA_STRING: return py::str(value.GetString().EscapedBytes().Utf8());
        case DA_FILENAME: return py::module_::import("os").attr("fsdecode")(py::bytes(value.GetFilename().Utf8()));
        case DA_ALIASLINK: return py::cast(Wrap(value.GetBaseLink()->ForceGetLink()));
        case DA_MATRIX: {
            // The offset comes first, then the three axes, each as a tuple of three.
            const Matrix m = value.GetMatrix();
            return py::make_tuple(ToTuple(m.off), ToTuple(m.v1), ToTuple(m.v2), ToTuple(m.v3));
        }
        case DA_CONTAINER: {
            py::dict entries;
            // Containers may nest, so their values take the same way again, and unknown ones
            // inside become None.
            for (const auto& [id, data] : *value.GetContainer()) entries[py::int_(id)] = ToPython(data);
            return entries;
        }
        default: return CustomToPython(value);
    }
}

GeData ToPlainValue(const py::handle& value) {
    if (value.is_none()) return {};
    // This must come before the number at the end: Python's bool is a kind of int, so True would
    // otherwise arrive as 1.0.
    if (py::isinstance<py::bool_>(value)) return value.cast<bool>();
    // A text as scripts read it, with the bytes that are no characters escaped; a path as Python spells it.
    if (py::isinstance<py::str>(value)) return String::FromEscapedBytes(ToFilename(value).GetString().Utf8());
    if (py::hasattr(value, "__fspath__")) return ToFilename(value).GetString();
    // Whole numbers are passed as floating point too. What is no number makes the cast throw
    // `cast_error`, which `ToParameterValue` turns into a message naming the parameter.
    return value.cast<double>();
}

// The try covers the whole body, so a failed cast in any of the helpers called from here ends in
// the one handler below. A `ScriptError` passes through with its own text.
GeData ToParameterValue(const py::handle& value, const BaseList2D& node, const DescriptionEntry& entry) try {
    if (py::isinstance<ScriptNodeRef>(value) && entry.GetType() == DTYPE_BASELISTLINK)
        return BaseLink(&value.cast<ScriptNodeRef>().Get());
    const BaseContainer* cycle = entry.settings.GetContainerInstance(DESC_CYCLE);
    // A label is looked up before the type is considered. A number skips this and is set as the id
    // of the choice.
    if (cycle && py::isinstance<py::str>(value))
        return FindChoice(*cycle, value.cast<std::string>(),
                          "\"" + entry.settings.GetString(DESC_NAME) + "\" of \"" + node.GetName() + "\"");
    switch (entry.GetType()) {
        case DTYPE_COLOR:
        case DTYPE_VECTOR: return ToVector(value.cast<Triple>());
        // Only whole frames are taken: the cast to int refuses 1.5 instead of rounding it.
        case DTYPE_TIME: return BaseTime(value.cast<int>(), GetScriptDocument().GetFps());
        case SplineData::TypeId:
            return ToRamp(value, node.GetParameter(entry.id),
                          "\"" + entry.settings.GetString(DESC_NAME) + "\" of \"" + node.GetName() + "\"");
        case Gradient::TypeId: return ToGradient(value);
        case InExcludeData::TypeId: return ToList(value, node.GetParameter(entry.id));
        // A text written back as it was read stays the bytes that it is.
        case DTYPE_STRING:
            // Compares with the spelling that `ToPython` gives out. On a match the present value
            // itself is returned, so its text is not parsed for escapes again.
            if (const GeData now = node.GetParameter(entry.id);
                py::isinstance<py::str>(value) && now.GetType() == DA_STRING &&
                ToFilename(value).GetString() == now.GetString().EscapedBytes())
                return now;
            return ToPlainValue(value);
        // Read as Python spells a path, not escaped.
        case DTYPE_FILENAME:
            if (py::isinstance<py::str>(value)) return ToFilename(value).GetString();
            return ToPlainValue(value);
        default: return ToPlainValue(value);
    }
} catch (const py::cast_error&) {
    throw ScriptError("\"" + entry.settings.GetString(DESC_NAME) + "\" of \"" + node.GetName() + "\" cannot hold " +
                      py::repr(value).cast<std::string>());
}

void Settle() {
    // Dropped for the whole run of the main loop and taken again when the scope is left, also by
    // an exception, so the lock is held once more when the error reaches Python.
    const py::gil_scoped_release unlocked;
    Pump();
}

void Act(const std::function<bool(String*)>& action) {
    const py::gil_scoped_release unlocked;
    // Events still pending are handled first, so `action` meets their results. Pointers fetched
    // before this call may be out of date by then, which is why callers look up nodes and dialogs
    // inside `action`.
    Pump();
    // `action` may fail by returning false or by throwing. Either way the second run of the main
    // loop is skipped.
    if (String error; !action(&error)) throw ScriptError(error);
    Pump();
}

}  // namespace Host
