#pragma once

#include <memory>
#include <string>

#include "Plumara/Private/Editing/Scripts/IBrushScriptContext.h"
#include "Plumara/Python/PythonContext.h"

namespace Quorvel::Plumara {

/// A user brush written in Python: the script defines `Evaluate`, which is handed the strands under the brush, and may
/// name the brush with `BrushName`.
///
/// `Evaluate` is called either as (guides editor, brush parameters, drag, strength, strand indices) or, for one
/// strand, as (hair, strand index, drag, strength, vertex weights); the objects are the caller's, valid during the
/// call only. Calls from several threads run one at a time.
class BrushPythonContext final : public PythonContext, public IBrushScriptContext {
public:
    BrushPythonContext();
    ~BrushPythonContext() override;

    /// A script that fails to run, or that is no brush, is not logged as an error: `WhyNoBrush` says why.
    bool LoadScript(const std::string& script) override;
    void Invalidate() override;
    bool IsValid() const override;
    std::string BrushName() const override;
    std::string WhyNoBrush() const override { return whyNoBrush_; }

    bool ApplyToStrand(IHair& hair, int strandIndex, const Brushes::Parameters& parameters, const Vector3f& direction,
                       float strength, Span<const float> weights) override;
    bool ApplyToStrandList(IGuidesEditor& editor, const Brushes::Parameters& parameters, const Vector3f& direction,
                           float strength, Span<const int> strandIndices) override;

protected:
    bool InitializePythonObjects() override;

private:
    struct Brush;

    /// Calls the script's `Evaluate` with the arguments that `makeArguments` gives, inside an entry.
    template <class MakeArguments>
    bool Call(const MakeArguments& makeArguments);

    std::unique_ptr<Brush> brush_;
    /// Why the script loaded last is no brush, said by the brush manager with the file's name rather than here: an
    /// error logged while a modifier computes would fail the modifier, for a file that is only left out.
    std::string whyNoBrush_;
};

}  // namespace Quorvel::Plumara
