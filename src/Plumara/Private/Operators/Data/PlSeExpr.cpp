/*
 * Evaluates a user's expression once for each strand or vertex of a hair. ParseIHair binds the
 * hair's values as named variables, computes data just for the names that the text uses, and
 * registers the output as one more variable; DoEval then hands their pointers to the library and
 * lets it run over ranges of samples. The nested Expression adds what a text may read besides
 * these variables: the frame and a texture map. ParseIHair comes first; further variables and the
 * texture map have to be added before the next IsValid or DoEval, which prepares the expression
 * with what is bound by then.
 */
#include "Plumara/Private/Operators/Data/PlSeExpr.h"

#include <KSeExpr/ExprFunc.h>
#include <KSeExpr/ExprFuncX.h>
#include <KSeExpr/ExprNode.h>
#include <KSeExpr/Expression.h>
#include <KSeExpr/VarBlock.h>

#include <mutex>
#include <set>

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plumara {
namespace {

using KSeExpr::ExprType;

const ExprType FloatType(int dimension) {
    return ExprType().FP(dimension).Varying();
}

// The two flags tell whether a run by strand and a run by vertex offer the variable, so
// `strandIndex` and `point` exist in runs by vertex only.
const std::vector<PlExprVarData>& GetCommonVariables() {
    static const std::vector<PlExprVarData> variables{
        {"index", "index of the strand/vertex through the expression loop", 1, true, true},
        {"strandId", "plumara Strand Id", 1, true, true},
        {"strandIndex", "index of the strand on which the current vertex is", 1, false, true},
        {"point", "position of the vertex along the strand", 1, false, true},
        {"P", "position in object space of the current point ((X,Y,Z) = {P[0], P[1], P[2])", 3, true, true},
        {"u", "U texture coordinate of the current point", 1, true, true},
        {"v", "V texture coordinate of the current point", 1, true, true},
    };
    return variables;
}

// Indexed by IHair::StrandDataType, so the order has to follow that enum.
constexpr const char* ChannelPrefixes[] = {"sc_", "vc_"};
constexpr const char* OutputVariableName = "__output";

/// A scalar that stays the same for every sample.
class SimpleVar : public KSeExpr::ExprVarRef {
public:
    SimpleVar() : ExprVarRef(ExprType().FP(1).Uniform()) {}

    void eval(double* result) override { result[0] = value; }
    // The base class demands the string overload; a number has nothing to write here.
    void eval(const char**) override {}

    double value = 0;
};

/// What an expression offers its `texture` calls.
struct TextureSource {
    const ITextureMapSA* texture = nullptr;
};

/// The map that one `texture` call samples.
struct TextureData : KSeExpr::ExprFuncNode::Data {
    // Data(true) leaves the deletion to the library's function node. The map itself is not owned.
    explicit TextureData(const ITextureMapSA* map) : Data(true), map(map) {}
    const ITextureMapSA* map;
};

/// `texture(U, V, ID)`: the colour of the expression's map at (U, V). ID is checked, but not used.
class ExprTextureSimple : public KSeExpr::ExprFuncSimple {
public:
    // The function reports itself as thread safe; whether the map is, DoEval asks separately.
    ExprTextureSimple() : ExprFuncSimple(true) {}

    ExprType prep(KSeExpr::ExprFuncNode* node, bool, KSeExpr::ExprVarEnvBuilder& environment) const override {
        bool isValid = node->numChildren() == 3;
        // The &= does not short-circuit, so the remaining arguments are checked, and their errors
        // reported, even after one has failed.
        for (int argument = 0; argument < node->numChildren(); ++argument) {
            isValid &= node->checkArg(argument, FloatType(1), environment);
        }
        return isValid ? FloatType(3) : ExprType().Error();
    }

    /// Runs when the expression is prepared, so it takes the map that the expression has then.
    KSeExpr::ExprFuncNode::Data* evalConstant(const KSeExpr::ExprFuncNode* node, ArgHandle) const override {
        // A cross cast from the library's base class to the sibling base of PlSeExpr::Expression.
        // For any other kind of expression it gives null, and the call then returns black.
        const auto* source = dynamic_cast<const TextureSource*>(node->expr());
        return new TextureData(source ? source->texture : nullptr);
    }

    void eval(ArgHandle arguments) override {
        const auto* data = static_cast<const TextureData*>(arguments.data);
        // outFp refers to the first of three consecutive doubles, which exist because prep
        // declared a result of dimension 3.
        double* result = &arguments.outFp;
        if (!data || !data->map) {
            result[0] = result[1] = result[2] = 0;
            return;
        }
        const Vector3f coordinate(static_cast<float>(arguments.inFp<1>(0)[0]),
                                  static_cast<float>(arguments.inFp<1>(1)[0]), 0);
        const Vector3f color = data->map->Evaluate3(coordinate);
        for (int j = 0; j < 3; ++j) result[j] = color[j];
    }
};

/// Registers `texture` with the library, once, before the first expression is prepared.
void DefineTextureFunction() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Static because the library's function table keeps a pointer to this object for as long
        // as expressions may call it.
        static ExprTextureSimple texture;
        KSeExpr::ExprFunc::define("texture", KSeExpr::ExprFunc(texture, 3, 3),
                                  "Vec3d Texture( U, V, ID) retrieve pixel information of the texture at UV");
    });
}

/// Where each listed strand's samples start, and their total after the last.
struct Samples {
    std::vector<int> strands;
    // One entry longer than `strands`. Strands of 4, 2 and 3 vertices give 0, 4, 6, 9 in a run by
    // vertex and 0, 1, 2, 3 in a run by strand. GetCount needs at least the leading 0, which
    // ListSamples writes even for a hair without strands.
    std::vector<int> firstSamples;

    int GetCount() const { return firstSamples.back(); }
};

// An empty list stands for all strands in order. A listed index that the hair does not have still
// takes one sample in a run by strand, so that results stay aligned with the list, but none in a
// run by vertex, where its vertex count is unknown.
Samples ListSamples(const IHair& hair, Span<const int> strandIndices, bool perStrand) {
    Samples samples;
    if (strandIndices.empty()) {
        samples.strands.resize(hair.GetStrandCount());
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand) samples.strands[strand] = strand;
    } else {
        samples.strands.assign(strandIndices.begin(), strandIndices.end());
    }
    const StrandLayout layout = hair.GetStrandLayout();
    samples.firstSamples.resize(samples.strands.size() + 1);
    for (size_t i = 0; i < samples.strands.size(); ++i) {
        const int strand = samples.strands[i];
        const bool isKnown = strand >= 0 && strand < layout.GetStrandCount();
        samples.firstSamples[i + 1] = samples.firstSamples[i] + (perStrand ? 1
                                                                 : isKnown ? layout[strand].vertexCount
                                                                           : 0);
    }
    return samples;
}

/// Where the values of the listed strands come from.
class SampleSources {
public:
    // Keeps a reference to the samples and views of the hair's arrays, so it must not outlive
    // either. The frames are read only when the points are stored in strand space; otherwise the
    // span stays empty and GetPoint returns the points as they are.
    SampleSources(const IHair& hair, const Samples& samples)
        : samples_(samples),
          layout_(hair.GetStrandLayout()),
          vertices_(hair.ReadVertices()),
          ids_(hair.ReadStrandIds()),
          frames_(hair.GetCoordinateSpace() == IHair::Strand ? hair.ReadStrandToObjectTransforms()
                                                             : Span<const Xform3f>()) {}

    // Falls back to the strand's index where the hair has no id for it.
    double GetId(int strand) const { return strand < ids_.size() ? ids_[strand] : strand; }

    /// In object space.
    Vector3f GetPoint(int strand, int point) const {
        const StrandTopology topology = layout_[strand];
        // A run by strand asks for point 0 even of a strand without vertices; without this test it
        // would read a vertex of another strand or one past the end.
        if (point >= topology.vertexCount) return {};
        const Vector3f& stored = vertices_[topology.startingVertexIndex + point];
        return strand < frames_.size() ? frames_[strand] * stored : stored;
    }

    int GetVertex(int strand, int point) const { return layout_[strand].startingVertexIndex + point; }

    /// Sizes the variable's data and calls `fill(sample, position, strand, point, values)` for every sample of the
    /// listed strands that the hair has, with the sample's part of the data.
    template <class Fill>
    void ForEachSample(PlExpressionData& variable, const Fill& fill) const {
        // The zeros are what the sample of an unknown strand keeps in a run by strand, since the
        // loop skips such strands.
        variable.data.assign(size_t(samples_.GetCount()) * variable.dimension, 0.0);
        // Each list position writes only its own range of samples, so the tasks need no locking.
        // With first samples 0, 4, 6, 9, position 1 fills samples 4 and 5 as its points 0 and 1.
        // `fill` runs on several threads and may write only through the pointer it gets.
        ParallelForEach(0, static_cast<int>(samples_.strands.size()), [&](int position) {
            const int strand = samples_.strands[position];
            if (strand < 0 || strand >= layout_.GetStrandCount()) return;
            const int first = samples_.firstSamples[position], end = samples_.firstSamples[position + 1];
            for (int sample = first; sample < end; ++sample) {
                fill(sample, position, strand, sample - first, &variable.data[size_t(sample) * variable.dimension]);
            }
        });
    }

private:
    const Samples& samples_;
    StrandLayout layout_;
    Span<const Vector3f> vertices_;
    Span<const StrandId> ids_;
    Span<const Xform3f> frames_;
};

/// Zero past the end of the values.
double GetValue(Span<const float> values, int element) {
    return element >= 0 && element < values.size() ? values[element] : 0.0;
}

/// The channel that a variable of the form "sc_" or "vc_" and a name stands for, or -1.
int FindChannel(const IHair& hair, const std::string& name, IHair::StrandDataType type) {
    const std::string_view prefix = ChannelPrefixes[type];
    if (!name.starts_with(prefix)) return -1;
    // The prefix is cut off before the lookup, so "sc_curl" looks for the strand channel "curl".
    return hair.GetChannelIndex(type, ToWideChar(std::string_view(name).substr(prefix.size())));
}

// Picks the source by name. The fixed names are tried first; they cannot hide a channel, because
// channel variables carry a prefix.
void FillVariable(const IHair& hair, const SampleSources& sources, bool perStrand, PlExpressionData& variable) {
    const std::string& name = variable.name;
    const auto fill = [&](const auto& value) { sources.ForEachSample(variable, value); };
    if (name == "index") {
        fill([&](int sample, int, int, int, double* out) { out[0] = sample; });
    } else if (name == "strandId") {
        fill([&](int, int, int strand, int, double* out) { out[0] = sources.GetId(strand); });
    } else if (name == "strandIndex") {
        // This is the position in the list of strands, not the hair's own index: with the list {7,
        // 3} the vertices of strand 3 get 1. The two agree when all strands are taken in order.
        fill([&](int, int position, int, int, double* out) { out[0] = position; });
    } else if (name == "point") {
        fill([&](int, int, int, int point, double* out) { out[0] = point; });
    } else if (name == "P") {
        fill([&](int, int, int strand, int point, double* out) {
            const Vector3f position = sources.GetPoint(strand, point);
            for (int j = 0; j < 3; ++j) out[j] = position[j];
        });
    } else if (name == "u" || name == "v") {
        // Texture coordinates come by strand, so in a run by vertex all vertices of a strand share
        // the same u and v.
        const std::vector<Vector3f> roots = hair.GetStrandTextureCoordinates(0);
        const int component = name == "u" ? 0 : 1;
        fill([&](int, int, int strand, int, double* out) { out[0] = roots[strand][component]; });
    } else if (const int channel = FindChannel(hair, name, IHair::PerStrand); channel >= 0) {
        // A strand channel also serves runs by vertex, where its value repeats along the strand.
        const Span<const float> values = hair.ReadStrandChannel(IHair::PerStrand, channel);
        fill([&](int, int, int strand, int, double* out) { out[0] = GetValue(values, strand); });
    } else if (const int channel = FindChannel(hair, name, IHair::PerVertex); channel >= 0 && !perStrand) {
        const Span<const float> values = hair.ReadStrandChannel(IHair::PerVertex, channel);
        fill([&](int, int, int strand, int point, double* out) {
            out[0] = GetValue(values, sources.GetVertex(strand, point));
        });
    }
}

}  // namespace

/// The library's expression, with the variable block and the state that `texture` and "frame" read.
class PlSeExpr::Expression : public KSeExpr::Expression, public TextureSource {
public:
    // The dimension of 3 holds only until ParseIHair sets the type that the caller wants.
    explicit Expression(const std::string& text) : KSeExpr::Expression(text, FloatType(3)) {
        DefineTextureFunction();
        ResetVariables();
    }

    // Drops all bindings. The library keeps just a raw pointer to the creator, so it has to be
    // given the new one at once, and Reset must follow before the text is prepared against it.
    void ResetVariables() {
        creator = std::make_unique<KSeExpr::VarBlockCreator>();
        setVarBlockCreator(creator.get());
    }

    KSeExpr::ExprVarRef* resolveVar(const std::string& name) const override {
        // Null sends the library on to the variable block. The frame stays outside the block as a
        // single object, so a new time needs no new preparation.
        return name == "frame" ? &frame : nullptr;
    }

    /// Whether the text names the variable. The library's own `usesVar` never says so, so the parse tree, which only a
    /// preparation keeps, is searched.
    bool UsesVariable(const std::string& name) const {
        if (!isParsed_) {
            isParsed_ = true;
            usedNames_.clear();
            // Called for its effect, which is to build the parse tree. If the text leaves no tree,
            // no name counts as used and ParseIHair fills nothing.
            isValid();
            if (_parseTree) CollectNames(*_parseTree);
        }
        return usedNames_.contains(name);
    }

    void Reset() {
        reset();
        // The collected names belong to the tree that was just dropped. The texture and the
        // creator are kept.
        isParsed_ = false;
    }

    std::unique_ptr<KSeExpr::VarBlockCreator> creator;
    // Mutable because the const resolveVar hands out a non-const pointer to it.
    mutable SimpleVar frame;

private:
    void CollectNames(const KSeExpr::ExprNode& node) const {
        // Gathers every variable name in the text, including names that the hair does not offer;
        // these do no harm, as the set is only asked about bound ones.
        if (const auto* variable = dynamic_cast<const KSeExpr::ExprVarNode*>(&node))
            usedNames_.insert(variable->name());
        for (int i = 0; i < node.numChildren(); ++i) CollectNames(*node.child(i));
    }

    mutable bool isParsed_ = false;
    mutable std::set<std::string> usedNames_;
};

PlSeExpr::PlSeExpr(const std::string& text) : expression_(std::make_unique<Expression>(text)) {}

// Defined here because the unique_ptr can delete Expression only where that type is complete.
PlSeExpr::~PlSeExpr() = default;

// Lists channels of both types, each with its prefix, and keeps duplicates; ParseIHair sorts out
// which of them a run can use.
std::vector<PlExprVarData> PlSeExpr::GetVarList(const IHair& hair) {
    std::vector<PlExprVarData> variables = GetCommonVariables();
    for (const IHair::StrandDataType type : {IHair::PerStrand, IHair::PerVertex}) {
        for (const StrandChannelName& name : hair.GetStrandChannelNames(type)) {
            const bool isPerStrand = type == IHair::PerStrand;
            variables.push_back({ChannelPrefixes[type] + ToMultiByteChar(name.View()),
                                 isPerStrand ? "Usermade strand channel" : "Usermade vertex channel", 1, isPerStrand,
                                 true});
        }
    }
    return variables;
}

// Prepares the text twice. The first pass only finds the names in use, so that data is computed
// for no others; the second, after the closing Reset, checks the text against the requested output
// dimension.
void PlSeExpr::ParseIHair(const IHair& hair, int outputDimension, bool perStrand, Span<const int> strandIndices) {
    QV_REQUIRE_ARGUMENT(outputDimension > 0);
    // The variables and the creator are emptied together, since each blockIndex is valid only for
    // the creator that issued it. Variables that GetVar added earlier go as well.
    variables_.clear();
    expression_->ResetVariables();
    for (const PlExprVarData& variable : GetVarList(hair)) {
        // Channels may share a name; the first one is bound.
        if ((perStrand ? variable.perStrand : variable.perVertex) && !expression_->creator->resolveVar(variable.name)) {
            CreateVar(variable.name, variable.dimension);
        }
    }
    expression_->Reset();

    const Samples samples = ListSamples(hair, strandIndices, perStrand);
    sampleCount_ = samples.GetCount();
    outputDimension_ = outputDimension;
    const SampleSources sources(hair, samples);
    for (PlExpressionData& variable : variables_) {
        if (expression_->UsesVariable(variable.name)) FillVariable(hair, sources, perStrand, variable);
    }

    // The library writes its results through a slot of the block just as it reads inputs, so the
    // output needs an index of its own.
    outputVariableIndex_ = expression_->creator->registerVariable(OutputVariableName, FloatType(outputDimension_));
    // The next preparation checks the result against this, and sees the texture map added after binding.
    expression_->setDesiredReturnType(FloatType(outputDimension_));
    expression_->Reset();
}

bool PlSeExpr::IsValid() const {
    return expression_->isValid();
}

// Returns the number of samples, or 0 with `out` left as it was when the expression is invalid.
// The isValid call also completes the preparation before several threads share the expression.
int PlSeExpr::DoEval(std::vector<double>& out) const {
    if (sampleCount_ < 0 || !expression_->isValid()) return 0;
    out.resize(size_t(sampleCount_) * outputDimension_);

    const ITextureMapSA* texture = expression_->texture;
    // A map that is not thread safe forces a serial run only if the text really calls `texture`.
    const bool isThreadSafe = expression_->isThreadSafe() &&
                              (!texture || !expression_->usesFunc("texture") || texture->IsTextureMappingThreadSafe());
    constexpr int BlockSize = 4096;
    ParallelForBlocks(
        0, sampleCount_, BlockSize,
        [&](int, int first, int last) {
            // Each task creates its own block; `true` gives it private working memory, without
            // which threads would overwrite each other's intermediate values.
            KSeExpr::VarBlock block = expression_->creator->create(true);
            for (const PlExpressionData& variable : variables_) {
                // Names that the text does not use have empty data, which is bound all the same
                // but not read. Data of a variable from GetVar must hold sampleCount_ times its
                // dimension values.
                block.Pointer(variable.blockIndex) = const_cast<double*>(variable.data.data());
            }
            // The whole array, not the task's part, because the library indexes it by absolute
            // sample: with dimension 3, sample 5 goes to elements 15 to 17.
            block.Pointer(outputVariableIndex_) = out.data();
            expression_->evalMultiple(&block, outputVariableIndex_, first, last);
        },
        isThreadSafe);
    return sampleCount_;
}

void PlSeExpr::SetFrame(double time) const {
    expression_->frame.value = time;
}

// Only the pointer is kept, so the map has to stay alive through the evaluations. Calls that are
// already prepared go on using the map they were given.
void PlSeExpr::AddTexture(const ITextureMapSA* map) {
    expression_->texture = map;
}

const ITextureMapSA* PlSeExpr::GetTexture() const {
    return expression_->texture;
}

PlExpressionData& PlSeExpr::GetVar(const std::string& name) {
    for (PlExpressionData& variable : variables_) {
        if (variable.name == name) return variable;
    }
    // An unknown name becomes a new scalar with empty data, which the caller has to fill.
    return CreateVar(name, 1);
}

PlExpressionData& PlSeExpr::CreateVar(const std::string& name, int dimension) {
    // The creator is asked rather than `variables_`, so the name of the output is refused too once
    // ParseIHair has registered it.
    if (expression_->creator->resolveVar(name)) QV_THROW(Logic, "!IsBound(name)", "{} is bound already", name);
    PlExpressionData& variable = variables_.emplace_back(PlExpressionData{name, dimension, -1, {}});
    variable.blockIndex = expression_->creator->registerVariable(name, FloatType(dimension));
    return variable;
}

}  // namespace Quorvel::Plumara
