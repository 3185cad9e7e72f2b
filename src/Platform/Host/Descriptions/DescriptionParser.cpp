#include "Platform/Host/Descriptions/DescriptionParser.h"

#include <algorithm>
#include <boost/algorithm/string/split.hpp>
#include <limits>
#include <numbers>

#include "Platform/Host/Descriptions/ResourceText.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"

namespace Host {

namespace {

/// What the first word of a line declares.
struct Keyword {
    std::string_view word;
    int type;
    int unit = 0;
    /// From a number as it is written to the number that is stored.
    double scale = 1;
};

constexpr Keyword Keywords[] = {
    {"group", DTYPE_GROUP},
    {"separator", DTYPE_SEPARATOR},
    {"bool", DTYPE_BOOL},
    {"int", DTYPE_LONG},
    {"choice", DTYPE_LONG},
    {"real", DTYPE_REAL},
    {"length", DTYPE_REAL, DESC_UNIT_METER},
    {"percent", DTYPE_REAL, DESC_UNIT_PERCENT, 0.01},
    {"angle", DTYPE_REAL, DESC_UNIT_DEGREE, std::numbers::pi / 180},
    {"vector", DTYPE_VECTOR},
    {"color", DTYPE_COLOR},
    {"matrix", DTYPE_MATRIX},
    {"time", DTYPE_TIME},
    {"string", DTYPE_STRING},
    {"text", DTYPE_STATICTEXT},
    {"file", DTYPE_FILENAME},
    {"link", DTYPE_BASELISTLINK},
    {"shader", DTYPE_BASELISTLINK},
    {"button", DTYPE_BUTTON},
};

constexpr double DefaultRealStep = 0.01;

Keyword FindKeyword(const std::string& word) {
    const auto found = std::ranges::find(Keywords, word, &Keyword::word);
    if (found != std::end(Keywords)) return *found;
    if (const auto dataClass = CustomDataTypeClass::Find(word))
        return {dataClass->GetResourceSym(), dataClass->GetId()};
    throw ResourceError("\"" + word + "\" is not a type of parameter");
}

bool StartsNumber(const std::string& text) {
    return text.find_first_of("-.0123456789") == 0;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> items;
    boost::split(items, text, [](char character) { return character == ','; });
    return items;
}

BaseContainer ParseTypeSet(const std::string& text) {
    BaseContainer types;
    for (const std::string& item : SplitAtCommas(text)) types.SetInt32(ParseResourceInteger(item), 1);
    return types;
}

/// A parameter while its line, and the lines that continue it, are read.
class Declaration {
public:
    Declaration(const Keyword& keyword, int id, DescID group)
        : keyword_(keyword),
          entry_{DescLevel(id, keyword.type), GetCustomDataTypeDefault(keyword.type), std::move(group)} {
        if (keyword.unit != 0) Set(DESC_UNIT, keyword.unit);
        if (keyword.type == DTYPE_LONG) Set(DESC_STEP, 1.0);
        if (keyword.type == DTYPE_REAL) Set(DESC_STEP, keyword.scale == 1 ? DefaultRealStep : keyword.scale);
        if (keyword.type == DTYPE_SEPARATOR) Set(DESC_SEPARATORLINE, true);
        if (keyword.word == "choice") Set(DESC_CYCLE, BaseContainer());
        if (keyword.word == "shader") Set(DESC_ACCEPT, ParseTypeSet(std::to_string(Xbase)));
    }

    const DescriptionEntry& GetEntry() const { return entry_; }

    void Read(const ResourceToken& token) {
        if (!token.key.empty()) return ReadOption(token.key, token.text);
        if (token.isQuoted) return ReadLabel(token.text);
        if (StartsNumber(token.text)) return ReadRange(token.text, DESC_MIN, DESC_MAX);
        if (token.text == "hidden") return Set(DESC_HIDE, true);
        if (token.text == "readonly") return Set(DESC_EDITABLE, false);
        if (token.text != "userdata") throw ResourceError("\"" + token.text + "\" is not an option");
        entry_.id = DescID::UserData(entry_.id.GetLast().id, keyword_.type);
    }

private:
    void Set(int key, GeData value) { entry_.settings.SetData(key, std::move(value)); }

    double ParseStored(std::string_view text) const { return ParseResourceReal(text) * keyword_.scale; }

    /// The first text is the name; on a choice, each further one is an entry after the previous one's value.
    void ReadLabel(const std::string& label) {
        if (entry_.settings.Contains(DESC_NAME)) return ReadChoice(nextChoice_, label);
        Set(DESC_NAME, String(label));
        Set(DESC_SHORT_NAME, String(label));
    }

    void ReadChoice(std::int64_t value, const std::string& label) {
        BaseContainer* cycle = entry_.settings.GetContainerInstance(DESC_CYCLE);
        if (!cycle) throw ResourceError("only a choice has entries such as \"" + label + "\"");
        cycle->SetString(int(value), label);
        nextChoice_ = value + 1;
    }

    void ReadRange(const std::string& text, int lowKey, int highKey) {
        const std::size_t dots = text.find("..");
        if (dots == std::string::npos) throw ResourceError("\"" + text + "\" is not a range such as 0..1");
        const double largest =
            keyword_.type == DTYPE_LONG ? double(std::numeric_limits<int>::max()) : std::numeric_limits<float>::max();
        const double low = dots == 0 ? -largest : ParseStored(text.substr(0, dots));
        const double high = dots + 2 == text.size() ? largest : ParseStored(text.substr(dots + 2));
        if (!(low <= high)) throw ResourceError("the range \"" + text + "\" is empty");
        Set(lowKey, low);
        Set(highKey, high);
    }

    void ReadOption(const std::string& key, const std::string& value) {
        if (StartsNumber(key)) return ReadChoice(ParseResourceInteger(key), value);
        if (key == "step") return Set(DESC_STEP, ParseStored(value));
        if (key == "slider") return ReadRange(value, DESC_MINSLIDER, DESC_MAXSLIDER);
        if (key == "default") return Set(DESC_DEFAULT, ParseDefault(value));
        if (key == "accept") return Set(DESC_ACCEPT, ParseTypeSet(value));
        if (key == "refuse") return Set(DESC_REFUSE, ParseTypeSet(value));
        if (key == "short") return Set(DESC_SHORT_NAME, String(value));
        if (key == "gui") return Set(DESC_CUSTOMGUI, ParseResourceInteger(value));
        if (key == "columns") return Set(DESC_COLUMNS, ParseResourceInteger(value));
        throw ResourceError("\"" + key + "\" is not an option");
    }

    GeData ParseDefault(const std::string& text) const {
        switch (keyword_.type) {
            case DTYPE_BOOL:
            case DTYPE_LONG: return text == "true" ? 1 : text == "false" ? 0 : ParseResourceInteger(text);
            case DTYPE_REAL: return ParseStored(text);
            case DTYPE_TIME: return BaseTime(ParseResourceReal(text));
            case DTYPE_STATICTEXT:
            case DTYPE_STRING: return String(text);
            case DTYPE_FILENAME: return Filename(text);
            case DTYPE_COLOR:
            case DTYPE_VECTOR:
                if (const auto items = SplitAtCommas(text); items.size() == 3)
                    return Vector(ParseStored(items[0]), ParseStored(items[1]), ParseStored(items[2]));
        }
        throw ResourceError("\"" + text + "\" cannot be the default of this type");
    }

    Keyword keyword_;
    DescriptionEntry entry_;
    std::int64_t nextChoice_ = 0;
};

class Parser {
public:
    explicit Parser(const IncludeResolver& include) : include_(include) {}

    void ReadLine(const ResourceLine& line) {
        if (declaration_ && line.indent > declarationIndent_) return ReadOptions(line.tokens);
        EndDeclaration();
        while (!groups_.empty() && line.indent <= groups_.back().indent) groups_.pop_back();

        const std::string& word = line.tokens[0].text;
        const std::span<const ResourceToken> rest = std::span(line.tokens).subspan(1);
        if (word != "include") return BeginDeclaration(FindKeyword(word), rest, line.indent);
        for (const ResourceToken& name : rest) Include(*include_(name.text));
    }

    Description Finish() {
        EndDeclaration();
        return std::move(description_);
    }

private:
    struct OpenGroup {
        DescID id;
        int indent;
    };

    DescID GetGroup() const { return groups_.empty() ? DescID(DESCID_ROOT) : groups_.back().id; }

    void Include(const Description& included) {
        for (const auto& [id, settings, group] : included)
            description_.SetParameter(id, settings, group == DescID(DESCID_ROOT) ? GetGroup() : group);
    }

    void BeginDeclaration(const Keyword& keyword, std::span<const ResourceToken> tokens, int indent) {
        const bool hasId = keyword.type != DTYPE_SEPARATOR;
        if (hasId && tokens.empty()) throw ResourceError("an id is missing");
        const int id = hasId ? ParseResourceInteger(tokens[0].text) : 0;
        const bool reopensGroup = keyword.type == DTYPE_GROUP && tokens.size() == 1 && description_.Find(id);
        if (!reopensGroup) {
            if (hasId && std::ranges::count(declaredIds_, id) != 0)
                throw ResourceError("the id " + tokens[0].text + " is declared twice");
            declaredIds_.push_back(id);
            declaration_.emplace(keyword, id, GetGroup());
            declarationIndent_ = indent;
            ReadOptions(tokens.subspan(hasId ? 1 : 0));
        }
        if (keyword.type != DTYPE_GROUP) return;
        EndDeclaration();
        groups_.push_back({DescLevel(id, DTYPE_GROUP), indent});
    }

    void ReadOptions(std::span<const ResourceToken> tokens) {
        for (const ResourceToken& token : tokens) declaration_->Read(token);
    }

    void EndDeclaration() {
        if (!declaration_) return;
        const auto& [id, settings, group] = declaration_->GetEntry();
        description_.SetParameter(id, settings, group);
        declaration_.reset();
    }

    const IncludeResolver& include_;
    Description description_;
    std::vector<OpenGroup> groups_;
    std::vector<int> declaredIds_;
    std::optional<Declaration> declaration_;
    int declarationIndent_ = 0;
};

}  // namespace

Description ParseDescription(const std::string& text, const std::string& sourceName, const IncludeResolver& include) {
    Parser parser(include);
    ReadResourceLines(text, sourceName, [&](const ResourceLine& line) { parser.ReadLine(line); });
    return parser.Finish();
}

}  // namespace Host
