#pragma once

// What every node of a kind is an instance of.
inline constexpr int Obase = 5155;
inline constexpr int Opoint = 5156;
inline constexpr int Tbase = 5694;
inline constexpr int Tvariable = 5695;
inline constexpr int Mbase = 5702;
inline constexpr int Xbase = 5707;
inline constexpr int VPbase = 5709;
inline constexpr int Tbaselist2d = 110050;

// Objects.
inline constexpr int Opolygon = 5100;
inline constexpr int Ospline = 5101;
inline constexpr int Oline = 5137;
inline constexpr int Onull = 5140;
inline constexpr int Osphere = 5160;

// Tags.
inline constexpr int Tphong = 5612;
inline constexpr int Ttexture = 5616;
inline constexpr int Tprotection = 5629;
inline constexpr int Tuvw = 5671;
inline constexpr int Tpolygonselection = 5673;
inline constexpr int Tvertexmap = 5682;
inline constexpr int Tconstraint = 1019364;
inline constexpr int Tvertexcolor = 431000045;

// Other nodes.
inline constexpr int Mmaterial = 5703;
inline constexpr int Xcolor = 5832;
inline constexpr int Xgradient = 1011100;
inline constexpr int Xvertexmap = 1011137;
inline constexpr int Tbasedocument = 110059;
inline constexpr int Rbase = 110304;

/// The parameter that stands for a node's name.
inline constexpr int ID_BASELIST_NAME = 900;

/// The node is selected.
inline constexpr int BIT_ACTIVE = 2;
/// A generator consumes the object, so it is neither drawn nor rendered.
inline constexpr int BIT_CONTROLOBJECT = 512;

/// Switches of a node that concern the interface.
enum class NBIT {
    OM1_FOLD = 14,  ///< Shown unfolded in the object list.
    OHIDE = 63,     ///< Hidden in the object list.
    EHIDE = 78,     ///< Hidden in the viewport.
    NO_DELETE = 95,
};

enum class NBITCONTROL { SET = 1, CLEAR = 2, TOGGLE = 3 };

/// What one node can ask to be told about another. The host raises `UNDO` and `SELECTIONBIT`.
enum class NOTIFY_EVENT { NONE = -1, UNDO = 102, SELECTIONBIT = 112 };

/// What an undo entry takes back.
enum class UNDOTYPE {
    NONE = 0,
    CHANGE = 40,        ///< Recorded before a change to a node, its tags, its shaders or its place.
    CHANGE_SMALL = 42,  ///< Recorded before a change to a node's parameters.
    NEWOBJ = 44,        ///< Recorded once a new node has been, or is about to be, inserted.
    DELETEOBJ = 45,     ///< Recorded before a node is removed and freed.
};
