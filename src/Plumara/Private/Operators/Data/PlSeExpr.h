#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "NativeTools/Span.h"

namespace Quorvel::Plumara {

class IHair;
class ITextureMapSA;

/// A variable that expressions can use, with what it says in the expression editor.
struct PlExprVarData {
    std::string name;
    std::string help;
    int dimension = 1;
    bool perStrand = true;  ///< Available when the expression gives a value a strand.
    bool perVertex = true;  ///< Available when it gives a value a vertex.
};

/// The values of one bound variable: sample s, component j at `data[s * dimension + j]`.
struct PlExpressionData {
    std::string name;
    int dimension = 1;
    int blockIndex = -1;  ///< Its place in the evaluation's variable block; -1 until registered.
    std::vector<double> data;
};

/// A user's expression that gives a value to each strand or each vertex of a hair.
///
/// The expression sees the variables of `GetVarList` (indices, ids, object-space positions "P", the root's texture
/// coordinate "u" and "v", and the strand channels as "sc_" and "vc_" with their names), "frame", and the function
/// `texture(U, V, ID)`, which samples the texture map at (U, V). Use: construct, `ParseIHair`, `SetFrame`,
/// `AddTexture`, then `DoEval`, which runs on many threads.
class PlSeExpr {
public:
    /// Asks for three components until `ParseIHair` says how many.
    explicit PlSeExpr(const std::string& text);
    ~PlSeExpr();

    /// The variables of every hair, then those of this hair's channels.
    static std::vector<PlExprVarData> GetVarList(const IHair& hair);

    /// Takes the values of the variables that the expression uses from the listed strands, or from all when the list
    /// is empty, root first along each strand. The hair may change afterwards.
    void ParseIHair(const IHair& hair, int outputDimension, bool perStrand, Span<const int> strandIndices);

    /// Whether the expression parses, names only known variables and functions, and gives a fitting result.
    bool IsValid() const;

    /// Evaluates every sample into `out`, which it resizes, and returns the sample count; 0, with `out` as it was,
    /// when the expression is not valid.
    int DoEval(std::vector<double>& out) const;

    /// The value of "frame".
    void SetFrame(double time) const;

    /// The map that `texture` samples; not owned, and read from many threads. Without one `texture` gives black.
    void AddTexture(const ITextureMapSA* map);
    const ITextureMapSA* GetTexture() const;

    /// The bound variable of that name, which is added with one component if there is none.
    PlExpressionData& GetVar(const std::string& name);
    /// Adds and registers a variable. Throws `std::logic_error` when one of the name is bound already.
    PlExpressionData& CreateVar(const std::string& name, int dimension);

private:
    class Expression;

    std::unique_ptr<Expression> expression_;
    std::deque<PlExpressionData> variables_;  ///< A deque, so that the references handed out stay valid.
    int outputVariableIndex_ = -1;
    int sampleCount_ = -1;
    int outputDimension_ = -1;
};

}  // namespace Quorvel::Plumara
