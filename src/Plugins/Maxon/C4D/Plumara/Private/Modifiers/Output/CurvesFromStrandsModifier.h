#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Output/ObjectFromStrandsModifierBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderUser.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Turns the strands into host splines for renderers that draw splines as hair. For the host's own renderers and
/// Octane it keeps a hidden spline child, "Curves", with the hair material of the hair object and a shader of the
/// roots' colours; for Redshift and Arnold it writes the strands into the hair object's own curves, which their tags
/// render. The renderer decides, each time that the document's render settings choose another.
///
/// Other objects may list the child, as Guides from Curves does: it is one object for the modifier's life, filled
/// again in place at each compute. Under Redshift and Arnold a child that was made keeps the strands as well, but is
/// not rendered; none is made for them.
class CurvesFromStrandsModifier : public ObjectFromStrandsModifierBase {
public:
    enum Parameter {
        /// The host's spline type of the curves.
        SplineType = 2001,
        /// Whether the curves are the hidden child's; set from the active renderer.
        InternalSplines = 2002,
        /// A `ColorSource`.
        RootColorSource = 2003,
        ColorMap = 2004,
        Recompute = 3000,
        Export = 3001,
    };
    enum ColorSource { NoColor, MaterialColor, MapColor };

    /// The name of the child that holds the curves.
    static constexpr const char* InternalSplineName = "Curves";

    CurvesFromStrandsModifier() : ObjectFromStrandsModifierBase(Table()) {}

    /// The modifier's own hidden child that holds the curves; with `create`, one is made when it is missing. A spline
    /// that the artist put under the modifier is never taken.
    static SplineObject* GetInternalSplineObject(BaseObject* mod, BaseDocument* doc, bool create);

    /// Puts a spline of the strands at the top of the document, named after the hair object, in one undo step.
    bool ExportCurves(BaseDocument* doc);

    const StrandShaderUser& GetShaderUser() const { return shaderUser_; }

    /// Linear for a value that names no type.
    SPLINETYPE GetSplineType() override;
    /// The hidden child stays, and the next compute fills it again.
    void InvalidateOperator(int flags) override;
    void GetDependencies(AtomArray& objects, bool& hide) override;

    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool AddToExecution(BaseObject* op, PriorityList* list) override;
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override;

protected:
    /// The level of the rows that the roots' colours depend on.
    static constexpr int Colors = 2;

    void Invalidate(int level) override;
    bool IsParameterEnabled(int id) const override;
    bool IsObjectCacheCompatible(const BaseObject* op) const override;
    bool CopyObjectToCache(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread) override;
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    static const ModifierTable& Table();

    bool IsInternal() const { return GetBool(InternalSplines); }
    /// Puts the strands into the child and hides it; it is rendered only while it is the strands' place.
    bool FillInternalSplineObject(SplineObject& child);
    /// The hair material of the hair object, or of the nearest object above it that has one, goes onto the child.
    void CopyHairMaterialTag(BaseObject& child) const;
    void CacheStrandColors(BaseDocument* doc, BaseThread* thread, const HairData* input);
    void CacheMaterialColors(BaseDocument* doc, const Hair& hair);

    /// Chooses the curves' place from the active renderer, and gives the hair object what that renderer needs.
    void SetupRenderer(BaseDocument* doc);
    /// Where the stack's operators put their render settings: Arnold's tag, or the hair material; null for neither.
    BaseList2D* GetRenderPropertiesNode(BaseDocument* doc) const;
    void UpdateRenderProperties(BaseDocument* doc);
    /// Keeps the child switched on while the modifier is.
    void FollowEnabledState(BaseObject* op, BaseDocument* doc) const;

    StrandShaderUser shaderUser_;
    /// Set by a load, after which the first colours from a material also prepare the map again.
    bool isLoaded_ = false;
    bool areColorsCached_ = false;
    /// The stamp of the strands that the colours were made for.
    std::uint32_t colorStrandsStamp_ = 0;
    /// The material whose colours were sampled, which the hair object watches.
    BaseLink colorMaterial_;
    /// As the last `Execute` found it.
    int renderEngine_ = 0;
};

bool RegisterCurvesFromStrandsModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
