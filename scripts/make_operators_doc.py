#!/usr/bin/env python3
"""Writes docs/operators.md from the modifiers' registrations, descriptions and string table.

    scripts/make_operators_doc.py                     rewrites docs/operators.md
    scripts/make_operators_doc.py --output FILE       writes the page elsewhere
    scripts/make_operators_doc.py --check FILE        fails if FILE differs from the page, and writes nothing
    scripts/make_operators_doc.py --host FILE         takes the defaults from that plumara-host

A modifier is what the plug-in registers with `RegisterModifier`; its menu name comes from res/strings.txt through
StringIds.h, its parameters from res/description/<Name>.desc with the descriptions that it includes. What a modifier
does is not in any of those, so SUMMARIES below says it, and a modifier without one stops the script. The defaults are
in the modifiers' code: the built host makes each modifier and reads them (scripts/operator_defaults.py), so build
first (`./run` or `./test` does).
"""
import argparse
import json
import math
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PLUGIN = ROOT / "src/Plugins/Maxon/C4D/Plumara/Private"
DESCRIPTIONS = ROOT / "res/description"

# What each modifier does, read from its code. Keyed by the description's name.
SUMMARIES = {
    "OGuidesFromMeshModifier": "Starts a stack: plants roots on a mesh and grows a guide on each. Roots and strands go "
    "stale separately, so a new length or a deformed mesh plants no new roots; the roots can also be kept in the "
    "node. Planting new roots on a Selection that holds no faces, or on the mesh cut down to one, grows no guides, "
    "and Guides from Mesh fails and says why; roots kept in the node stand whatever the selection. The guides grow "
    "in the mesh's space: while a later operator has the hair object follow another object, they stand on the mesh "
    "where they would if the hair object followed it, and so does the hair that Hair from Guides grows from them. "
    "The operators after them shape the strands in the hair object's space, which is that object's: Curl, Frizz, "
    "Propagation, a Multiplier and the others that take a length take it in that object's units, so one of another "
    "scale than the mesh curls, frizzes and spreads the hair by its scale, and one scaled unevenly stretches the "
    "shapes along its axes. Gravity weighs its force against each segment's direction and droops the hair alike at "
    "any even scale. Where that object stands changes no strand, nor does how it turns while it is evenly scaled. "
    "The hair object cannot follow a mesh that lies below it, which would move with it: a mesh put under it, or "
    "under an object below it, leaves the hair object and the mesh where they stand, and the guides are carried "
    "from wherever the mesh then moves; taken out again, the mesh is followed as before, and the hair object still "
    "keeps where it stood before it first followed. The same holds for an object that a later operator has it "
    "follow. Removing or switching off the operators that take such a mesh below leaves the hair object where it "
    "stands, and linking them to a mesh outside it has the hair object follow that mesh, with the objects below "
    "it, as any other; once an operator takes the mesh below again, as when that edit is undone, the hair object "
    "goes back to where it stood then, and keeps where it stood before it first followed, unless it has moved "
    "since, by the artist's hand or with the mesh that it followed meanwhile: it then stays where it stands, with "
    "the mesh below it and where it would stand without the lock, and follows no mesh outside it that an earlier "
    "operator takes. An operator that had it follow a mesh outside, linked to a mesh below it instead, likewise "
    "leaves it where it stands, and so does deleting the object that it follows while the last operator with an input "
    "takes a mesh below it, whatever an earlier operator takes; undone, it follows that object again. Switching off, "
    "removing or unlinking the operator that has it follow an object outside while another takes a mesh below it "
    "leaves it where it stands too; once that operator takes the object again, as when the edit is undone, the hair "
    "object follows it again as before. Such a mesh "
    "taken out of the hair object later is followed as any other, whichever operator takes it and whatever an earlier operator takes: the hair object goes onto it and keeps "
    "where it would stand without the lock, and the mesh and the strands stay where they are; the move undone puts the "
    "mesh back below and the hair object back where it stood. Put back below it by hand instead, the mesh is a new "
    "edit: the hair object stays where it stands, and an undo of that and then of the move brings back each state "
    "before them. Deleted instead, a mesh below that the lock holds leaves "
    "the hair object as switching off the operator that takes it does, and the deletion undone puts the hair object "
    "and the mesh back where they stood. A keyed hair object goes where its keys put it at the frame of the undo, "
    "whichever frame the move or the deletion was made at, and one under a keyed parent keeps its place in that "
    "parent. Ground Strands takes no object while it is ungrounded, "
    "as clearing its link leaves it: linked back, it has the hair object follow that object once it is grounded "
    "again, after a reopen as without one.",
    "OGuidesFromCurvesModifier": "Starts a stack from splines: every segment of the listed curve objects becomes one "
    "guide, with points at equal steps along it. The first listed object is the reference that the hair object is "
    "locked to. Where every listed object is gone, it grows no guides and fails, saying so.",
    "OGuidesFromHairModifier": "Turns the strands that reach it, render hair or any others, into guides, one a strand, "
    "so that operators that shape guides can follow. It needs operators above it. Where a Hair from Guides after it "
    "grows hair from its guides, a viewport that shows a share of the strands grows every strand of a render up to "
    "it, so that the guides are a render's and the hair grown from them is a render's hair of its ids; only the "
    "viewport pays for it. Without one, the guides are those of the share.",
    "OHairFromGuidesModifier": "Turns guides into render hair: plants many roots, binds each to a few guides and blends "
    "their shapes. Roots can be frozen in the node, and partings drawn on the mesh keep guides apart.\n\n"
    "Render Count is the number of roots that the distribution aims at, not a count that it promises: the count grown "
    "may be lower. Even, the default, spreads the roots evenly over the surface: 120,000 on the groom's sphere grow "
    "119,998. Uniform lays a square grid of that many points over texture space and plants those that fall on the "
    "mesh's faces, so a UV layout that leaves part of the square empty, or a grid that does not fit its edges, grows "
    "fewer. The random methods share the count out among "
    "the faces; Vertex, Face Center and Guides as Hair plant one root a vertex, face or guide whatever the count. Then "
    "a Distribution Map or Distribution Channel thins the roots where it is below one, Use Selection, Use Guide "
    "Proximity and Use Guide Faces leave out those away from the selection or the guides, and a guides' density "
    "channel thins the roots of each guide. Where a map, a channel or Use Guide Faces leaves no root at all, Hair "
    "from Guides fails and says why; a Render Count or Viewport Share of 0, or a share of the count that comes to less "
    "than one root, asks for none, and grows none without a failure. A root left out comes back as soon as the settings let it grow: the hair depends on the settings "
    "alone, not on the edits that led to them. While only the mesh's points move, the roots stay where they were "
    "planted, in the viewport and in a render alike; a Viewport Share changed after that shows the render's roots: "
    "with Even the first of them, as many as the share asks for, and with the other methods those of the ids that the "
    "share plants where the mesh now stands, which may be fewer.\n\n"
    "With the Circle guide area each guide blends within a circle through its nearest other guide, or of the Circle "
    "Radius, and a root is left out where every guide whose circle holds it stands farther from it than Guide "
    "Proximity Distance, even while Use Guide Proximity is off: on a large mesh or under sparse guides, raise that "
    "distance where roots go missing. With Use UV Coords on, the circles and that distance are measured in texture "
    "space. A guide "
    "that stands where another one stands, as the copies of a Multiplier do unless it spreads them at "
    "the root and attaches them to the surface, "
    "has a circle of no size and takes no part. Where every guide does, or the radius is 0, nothing can grow, and Hair "
    "from Guides fails and says why, as it does where its Selection holds no faces or where Guide Proximity "
    "Distance, in any guide area, leaves out every root. A guide stands where its root lies on the mesh that the hair "
    "grows on: guides that a Ground Strands grounded on a mesh far from them, without moving them onto it, all stand "
    "at its point nearest to them, and a guide rooted on no face of that mesh stands on none and draws no root.",
    "OHairFromMeshStripsModifier": "Starts a stack from polygon strips (hair cards, open tubes): each strip grows "
    "strands from one boundary to the opposite one. Each listed object keeps its own hair count, distribution, volume, "
    "strand group and growth direction. Added with a hair object or one of its operators selected, it goes into "
    "that stack as any operator does; with nothing of a stack selected it comes in a new hair object of its own, "
    "which a script's add_object puts under the parent that it names. "
    "Points per Strand -1 puts a point on each edge ring of the first strip; 0 and "
    "1 are held at 2, a strand's two ends. The viewport grows Viewport Hairs of each strip's own and gives them the "
    "ids of the strip's first hairs of a render. A strip's hairs of a random distribution are those hairs of the "
    "render, and Vertex grows the same hairs in both; Uniform spreads the fewer hairs over "
    "the whole strip, so they lie elsewhere than the render's hairs of their ids, and operators after it that read a "
    "strand's id, such as Frizz or Length's randomness, shape them otherwise than any hair of the render. Curl and "
    "Frizz take a strand's share of the longest hair that a render grows, as it is grown, in the viewport and in a "
    "render alike, as they take the longest guide behind hair from guides, and also where an operator between "
    "changes the lengths; so a strip's random and Vertex hairs curl and frizz as the same hairs of the render.",
    "OEditGuidesModifier": "Holds the hand edits of guides made with the guide tools and brushes, and replays them on "
    "whatever guides arrive, so that the edits survive changes above it in the stack. A brush's drag is measured in "
    "the world, on the plane facing the eye through the guides' point nearest the cursor, or through the reflection "
    "of the mirrored guides' nearest point where the brush covers those alone, and a brush on the surface lies on "
    "the guides' mesh where it stands, as wide as Brush Size's pixels "
    "at the depth where it lies under the cursor while Invert Surface Placement puts it there, and at the depth where "
    "Control was first held while Control does. Rotate "
    "and Scale turn each segment towards a direction that they take from where it starts, and turn less, down to "
    "not at all, a segment that starts at the press point or that Scale spreads or gathers right back, so that a "
    "stroke turns the guides alike at any size. The lengths that a stroke keeps "
    "or limits, with Preserve Length, Optimize Geometry, Maximum Length and Minimum Length, are in the hair object's "
    "units: while it follows an object of another scale than the mesh they scale with that object, and one scaled "
    "unevenly stretches them along its axes. Mirror mirrors a stroke across a plane through the origin of the guides' "
    "mesh along its axes, which is the hair object's while it follows the mesh, or, with Mirror in World Space, "
    "through the world's origin. While a later operator has the hair object follow another object, a planted guide "
    "and guides pushed away from the mesh, by Push Away from Mesh or Automatic Push Away, are made and replayed where "
    "the mesh stands, in its units, and stand as while the hair object follows the mesh; the other guides stay where "
    "they are. With Move Roots on Surface, the move, rotate and scale tools slide, turn and scale the selected roots "
    "over the mesh where it stands, about the middle of their box along the mesh's axes. A stroke is kept for each "
    "guide by its id, as offsets of its points in the frame of its root, in scene units: the edited guides scale with "
    "the mesh's or the hair object's matrix, and keep the offsets that the strokes gave them where the mesh's points "
    "are scaled, as an import at another unit does. A guide's id is its face's and its place among the candidates that "
    "the face draws: guides planted anew with another Count keep the strokes of those that stand where they stood and "
    "take none of the others', while another Seed draws each face's candidates elsewhere, and each id takes its "
    "strokes there.",
    "OCurvesFromStrandsModifier": "Turns the strands into host splines for renderers that draw splines as hair: a "
    "hidden spline child for some renderers, the hair object's own curves for others, chosen by the render settings. "
    "The child, which Guides from Curves or a script may list, stays the same object: it follows every change of the "
    "strands, and under the renderers that take the hair object's own curves it keeps the strands but is not rendered.",
    "OMeshFromStrandsModifier": "Turns the strands into a polygon object that any renderer draws: a tube, a ribbon or "
    "a bent copy of a proxy object on each strand, with UVs for each mapping channel. While another hair object "
    "grows on the polygon object, or takes it as strips, an obstacle, a grounding, a proxy or an object to measure, "
    "the viewport shows it made of every strand that a render grows, so that the other's strands are those of a "
    "render; once nothing takes it, it is made of the viewport's share again. A scatter of this hair object takes a "
    "render's strands, not the polygon object, and has no mesh made of them. "
    "Behind a viewport that shows a share of the strands, a proxy chosen at random is drawn by the strand's id, and "
    "while islands are packed, or strand groups or a channel choose among several materials in turn, the operators "
    "above it grow every strand of a render for it: the islands are laid out over them, and the turns counted over "
    "their ids, so that each strand shown takes the proxy, texture coordinates and material of the render's strand "
    "of its id. Only the viewport pays for it; proxies, maps and materials chosen otherwise need no more strands.",
    "OChangeWidthModifier": "Sets the width of every point of the hair, and passes it on to the materials and tags of "
    "renderers that draw the hair as splines.",
    "OCurlModifier": "Bends strands into waves or helices about an axis, with magnitude, phase and stretch that maps, "
    "channels and a ramp can vary. The magnitude is that of the longest strand, and a shorter strand curls by its "
    "share of that length. Behind hair from guides the longest strand is the longest guide, behind hair from mesh "
    "strips the longest hair that a render grows, behind a multiplier that of the strands that reach it, and behind a baked hair modifier that of the stack that it baked, which its files' "
    "strands take too, or else, as for hair read from files alone, the length that a file of ours records for the hair "
    "that it was saved from (the longest guide behind hair from guides) or, in files that record none, the longest "
    "baked strand; so the viewport's share "
    "of the strands curls as the render's, and a strand longer than that length, such as a copy that spread or fluff "
    "lengthens, curls by a share above one.",
    "OFrizzModifier": "Displaces the points of strands by noise, and those of a few outliers further. A strand is "
    "frizzed by its share of the longest strand's length, taken as curl takes it.",
    "OLengthModifier": "Scales, sets or randomises the length of strands, within a minimum and maximum. Cut or "
    "extended, a strand follows its own course, and its new length is the factor times its length, whatever the "
    "lengths of its segments.",
    "ODetailModifier": "Gives strands another number of points: a fixed one for the viewport and for renders, or one "
    "that follows their bends or their length, with optional smoothing.",
    "OClumpModifier": "Gathers strands into clumps. The clumps are the modifier's own state: "
    "commands make, delete and reset them, and selected clumps can override the settings. Clumps are made of every "
    "strand that a render grows, even while the viewport shows only a share of them, so the render is the same at any "
    "Viewport Share; a groom's clump that brings no clumps makes them so after its first evaluation. A strand is "
    "pulled towards the strand at its clump's centre, which a share may lack, so while there are clumps the operators "
    "above it grow every strand of a render for it, behind a viewport that shows a share of the strands, and the "
    "viewport shows the strands of its share after it: each is the render's strand of its id, and the select tools "
    "pick among those shown; in the Clumps edit mode it shows the clumps' centre strands as well, so that every clump "
    "can be picked and its stem is drawn. Only the viewport pays for it. Clumps are made, "
    "matched and deleted where the strands stand on their mesh, so while the hair object follows another object they "
    "are those made and kept while it follows the mesh; clumps made of another hair object's strands take them where "
    "they stand. A strand joins the clump of its first guide when clumps are made from guides; one whose other guides' "
    "clump centres stand nearly as near to its root as that one's, within a hundredth of the distance and three "
    "thousandths of the size of the root's coordinates, takes a blend of its shapes clumped to each, the nearer "
    "weighing more, so that it passes smoothly from one clump to the next and rounding, which may settle its first "
    "guide otherwise at another scale, leaves it where it was. Such a strand stands between the two clumps rather than "
    "in either: some five to eleven strands in a hundred where the guides are spread over a body, and more on thin parts "
    "and far from the origin of the hair object's space, where the band is wider against the space between the "
    "guides.",
    "OGravityModifier": "Bends strands towards a direction in the world, turning each segment and keeping its "
    "length; the stiffness ramp holds the segments back along the strand. The force weighs against each segment's own "
    "direction, so a hair object scaled by its matrix droops as it does at its own size.",
    "OSymmetryModifier": "Mirrors strands across a plane through the origin of their mesh, which is the hair object's "
    "while it follows the mesh. The image of a side strand grows on the image of its base strand; where the base "
    "strand has none, left out by the groups or by Ignore Distance, the image grows from the mesh: with Attach to "
    "Surface where it stands, and otherwise at the root of the base strand. Such an image stays where it grew when "
    "operators after Symmetry bend the base strand, which its source follows.",
    "OPropagationModifier": "Grows side strands along the strands that reach it. Each side can differ from the others "
    "in twist, fanning and length, and selected sides can have settings of their own. With Count per Strand off the "
    "count is spread over the strands that reach it, which are every strand that a render grows: behind a viewport "
    "that shows a share of the strands, the operators above it grow every strand of a render for it, and the viewport "
    "shows the strands of its share and their side strands, so each is the render's strand of its id; only the "
    "viewport pays for it. The sides run on from one strand to the next, and the draws that a distribution ramp, "
    "channel or map and the jitter of Uniform and Vertex placement make start by a strand's place among the strands: "
    "behind an operator that adds strands (another Propagation, Symmetry, a Multiplier, Scatter) or behind Hair from "
    "Mesh Strips, Baked Hair, or Hair from Guides planting otherwise than evenly or on remembered roots, whose shares "
    "are spread over their strands, the viewport grows every strand of a "
    "render for it too where a strand's count is not a whole number of rounds of the sides, where Vertex places more "
    "than one side, where such a draw can turn a candidate away, or where that jitter is on.",
    "OPushAwayFromSurfaceModifier": "Moves strand points out of the distribution mesh and of other polygon objects, "
    "keeping each segment's length by laying it across the surface the way it leans; a segment that points straight "
    "into the surface, within rounding of its points, is laid along the hair object's X axis across it (or its Y "
    "axis where the surface faces X). A pushed strand takes its whole Smoothing once one of its points lies a "
    "tolerance past the tolerance, and that share of it before, so that a point that rounding leaves just at the "
    "tolerance smooths its strand by next to nothing. With its state kept, each frame's push starts from where the frame before left "
    "the strands, however often the frame is computed, and an edit undone, or a render of the frame, gives the "
    "strands that stepping to it gave; a "
    "step back in time starts afresh. The other objects are met where they stand from the hair: moved, or with the "
    "hair moved alone, they push the strands again at the frame that stands. Behind a viewport that shows a share of "
    "the strands, each strand of the render keeps the push of its id, and one that the viewport does not show is "
    "displaced as its nearest neighbours that it shows are.",
    "OSurfaceCombModifier": "Combs strands along their surface, towards or around sinks: points on the distribution "
    "mesh, each with a direction, placed with the sink tool. With Apply to Direction off, each strand is combed the way "
    "it leans across its surface, and one that stands straight out, within a ten-thousandth of its length, is combed "
    "along its root's own X axis at any size.",
    "ONormalizeModifier": "Evens out the directions of neighbouring strands: a strand's neighbours are all the strands "
    "that a render grows. Behind a viewport that shows a share of the strands, the operators above it grow every strand "
    "of a render for it, and the viewport shows the strands of its share after it, so each is the render's strand of "
    "its id and the render is the same at any Viewport Share; only the viewport pays for it. With no Grid Size set, "
    "the grid spans the extent of the strands that its first computation sees, and that size is kept for the frames "
    "after it.",
    "OOscillatorModifier": "Lets strands swing behind the motion of their hair object as damped springs. The springs "
    "start afresh at the first evaluation and when time runs back; a frame computed again, after an edit there, steps "
    "from the springs of the frame before, so the edit shows at once, and an edit undone, or a render of the frame, "
    "gives the strands that stepping to it gave. Behind a viewport that shows a share of the strands, the operators "
    "above it grow every strand of a render for it, so every strand swings, the viewport shows the strands of its "
    "share after it, and a render of a frame is the same at any Viewport Share. When the strands change, as with a "
    "count edited while playing, each strand goes on from the spring of its id, and a new strand takes those of its "
    "nearest neighbours that swing and swings with them, or starts afresh where none does; strands without ids start "
    "afresh. The motion is measured in the hair's own lengths, so a hair object scaled by its matrix swings as it "
    "does at its own size.",
    "OAnimationModifier": "Records the strands that reach it, frame by frame over the document's time range, into an "
    "Alembic file, and plays such a file back onto the strands afterwards. It records them as the viewport "
    "evaluates them, so behind a Viewport Share below 1 it records only the strands shown (every strand of a render "
    "where Normalize, the Oscillator or a Clump with clumps comes after it), and with Overwrite Input a render "
    "plays those: record at a "
    "Viewport Share of 1 to keep all the hair.",
    "OMultiplierModifier": "Replaces strands by tufts of varied copies; the viewport shows a share of the copies. "
    "A copy's id is hashed from its strand's id and its number. Ids are unique, so where two copies hash alike (about "
    "one copy in 2,900 among three million, and as much fewer as there are fewer) the later takes another; behind a viewport that shows a share of the strands "
    "or copies, the earlier may be missing, and the later then keeps the hashed id there: operators that draw by id, "
    "such as Frizz, shape it otherwise in the viewport than in a render. Where an operator after it needs every strand, "
    "such as Normalize, the viewport shows the render's copies of its strands under their render ids. Operators after it that act by a strand's "
    "share of the longest strand, such as Curl and Frizz, take that of the strands that reach it, not of the copies, "
    "so that the copies that the viewport shows are shaped as in a render; so does hair from guides grown from its "
    "copies, which grows from those that the viewport shows, so with fewer copies of the guides than a render the "
    "viewport's hair is other hair.",
    "OGroundStrandsModifier": "Grounds the strands that reach it on a linked mesh, so that they follow the mesh when "
    "it deforms. Switching Ungrounded off, linking another mesh, or changing the other switches or the ramp grounds "
    "the strands anew where they stand then. While the hair object follows another object, the switches and the ramp "
    "keep the grounding and change only what it writes, so that the strands stay where they were grounded on the "
    "mesh. A change above it that brings the same strands unchanged, only more or fewer of them, as an edit of a "
    "Viewport Share does, keeps their grounding and grounds only the strands that it lacks, so that the viewport "
    "shows the strands of a render. A mesh whose faces change, even under the same point and polygon counts, as when a "
    "quad is made a triangle, is no deformation: the strands are grounded anew on it. A strand that changes while the viewport does not show it is grounded anew "
    "where it stands, in a render and once the viewport shows it. "
    "The scene keeps, with the grounding, how each strand that the viewport did not show was when last seen, so "
    "that this holds after a save and a reopen too, and those that come back unchanged keep their grounding.",
    "ORotateModifier": "Turns each strand about its own axis.",
    "OBakedGuidesModifier": "Holds guides that a bake captured, and puts them back on the current distribution mesh at "
    "each evaluation. It starts the stack.",
    "OBakedHairModifier": "Holds the frozen result of a stack: render hair that a bake captured, hair read from "
    "Alembic files, or both. It starts the stack, grounds the hair on a mesh, shows a share of it in the viewport and "
    "can displace it with a map. A bake sets its Viewport Share to the share of the strands that the viewport showed "
    "of the stack at that frame: all of them, the very strands, where the stack showed every strand; below that, as "
    "many of its own choice.",
    "ORuvoPhysicsModifier": "Hands the strands to a dynamics script, which simulates them with the solver, and passes "
    "the moved strands on. The script's parameters are the node's user data; see [scripting](scripting.md). The "
    "simulation's state lives in the script, and a copy of the node takes none of it: an edit of the modifier undone, "
    "or a render, starts the script afresh at that frame. At the frame where the simulation starts, the first, one "
    "that the time went back to or one where strands of other counts reset it, an edit above the modifier starts it "
    "again from the edited strands, and a hair object moved there starts it again where it stands, so the viewport "
    "shows them as a render of that frame does; at a frame that it has stepped to, it goes on from its state, and "
    "shows the edit once it starts again. The script sees grown strands in the world where they "
    "stand on their mesh, also while a later operator has the hair object follow another object.",
    "OResolveCollisionsModifier": "Turns or bends strands out of the distribution mesh and of other polygon objects, "
    "and lets them recover from frame to frame. A strand turns away from the face it meets about the axis across its "
    "segment and the face's normal; a segment that meets the face head on, within rounding of its points, turns about "
    "the hair object's X axis across the normal (or its Y axis where the face faces X). What each strand was pushed "
    "by is kept while the frames play forward, and only there: every computation of a frame starts from what the "
    "frame before left, so an edit made and undone "
    "at a frame, to the modifier or to what it pushes against, gives the strands it gave before, and a render of the "
    "frame carries on from the same state. Behind a viewport that shows a share of the strands, each strand of the "
    "render keeps the push of its id, and one that the viewport does not show takes the turn and displacement of its "
    "nearest neighbours that it shows; a strand at the edge of what an obstacle swept may so stand otherwise than in "
    "a render of a viewport that shows all strands. The state is not saved with the scene, "
    "so a step back in time starts it afresh, "
    "and so does opening a saved scene, whose frame is then computed with nothing carried over. The other objects "
    "are met where they stand from the hair: moved, or with the hair moved alone, they turn the strands again at the "
    "frame that stands. With Preserve Rotations off, every frame is computed from its input alone, and a new frame "
    "where nothing moved computes nothing.",
    "OScatterModifier": "Replaces the strands that reach it by instances of reference strands: the hair that the "
    "hair objects in its list give a render. A reference that shows a share of its strands in the viewport grows "
    "every strand of a render there as well, for as long as a scatter takes it, and still shows its share: the "
    "viewport scatters the strands that a render scatters, which the reference grows again only when it changes; "
    "only the viewport pays for it. At random, each strand that reaches it draws its reference in turn, so behind an "
    "operator that places the share's strands otherwise than a render's (one that adds strands, Hair from Mesh Strips, "
    "Baked Hair, Hair from Guides planting otherwise than evenly or on remembered roots) the operators above it grow "
    "every strand of a render for it as well. A hair object of the list that "
    "grows no strands, even in a render, gives "
    "instances of nothing with Reference, Adopt Input Shape and Envelop Average, so that the strands given it are "
    "left out, and strands that hung from those hang from nothing where they stand; Adopt Input Shape and Envelop "
    "Average fail and say which where a reference's root strands have one point each, with no line to fit along; "
    "with Input, which takes root "
    "strands of any of them, Scatter fails and says which where none grows any. An empty list, or one without a hair object that has an output, leaves the "
    "strands as they are. Output in the strands' own space keeps each strand on the mesh where its input strand "
    "stands; the instances are fitted to the strands on their mesh, in its space, also while a later operator has "
    "the hair object follow another object. Operators after it that act by a strand's share of the longest strand, such as Curl and Frizz, take "
    "that of the longest strands of the whole input and references, so that a Reference instance that the viewport "
    "shows is shaped as in a render. A share of the input's strands draws its Random choices as a render draws "
    "them for the same strands, so that with several references, and with Input, where each strand takes one root "
    "strand of a reference with the strands that hang from it, a strand of the share takes the one that it takes in "
    "a render. An atlas lays its islands out over every instance that it makes: behind a viewport that shows a "
    "share, the operators above it grow every strand of a render for it, so that the instances that the viewport "
    "shows take the texture coordinates that a render gives them; only the viewport pays for it. An instance's id "
    "is hashed from "
    "its strand's id and its reference strand's, a strand that passes through takes one hashed from its own, and "
    "where two hash alike the later takes another. Where every strand becomes the same whatever it is (one "
    "reference, with Input one root strand among them all, a colour shader as the map, or no channel or map to "
    "choose by) "
    "and Strand Groups is left empty, the viewport names its strands as a render does, beside those that a "
    "render makes of the strands that the share lacks, and hands those on to the operators after it; where a channel "
    "or a map that varies chooses among several, or Strand Groups chooses, a strand whose hashed id a render gives one "
    "that the share lacks keeps it in the viewport, and operators that draw by id, such as Frizz, shape it otherwise "
    "than in a render. Use Render Count in Viewport on the hair from guides of the input makes the viewport show "
    "what a render does.",
    "OGenerateStrandDataModifier": "Fills a channel, the groups, ids, widths, texture coordinates or rotations of the "
    "strands with generated values: a constant, random numbers, measures of the strands, distances to other objects, "
    "positions, an expression or a map. The values can be stored in the node: they are taken from every strand that a "
    "render grows, and then replayed by strand id and mapped from the least and greatest of those stored, whatever "
    "strands reach it. Without Use Source Range, the values "
    "are mapped to the target range from the least and greatest of them over the strands that reach it, which are "
    "every strand that a render grows: behind a viewport that shows a share of the strands, the operators above it "
    "grow every strand of a render for it, so that each strand shown takes the value of the render's strand of its "
    "id; only the viewport pays for it. A Source Range maps each value alone, whatever strands grow with it; but Random draws a strand's numbers by "
    "its place among the strands that reach it, as Index and an expression's $index and $strandIndex count them, so "
    "where an operator above places the share's strands otherwise than a render's (one that adds strands, as the "
    "Multiplier does with fewer copies in the viewport, or Hair from Mesh Strips, Baked Hair, or Hair from Guides "
    "planting otherwise than evenly or on remembered roots, whose shares are spread over their strands), the "
    "operators above it grow every strand of a render for it, and the share takes the "
    "render's values. Distance "
    "to Object (from the first point of the first object) and Inside Object measure the objects where they stand "
    "from the hair, so a hair and its objects moved or turned together keep their values, and a hair moved alone is "
    "measured anew. Grown strands are measured in their mesh's space, lengths and positions in its units and axes, "
    "also while a later operator has the hair object follow another object. Ids stay unique: the strands take their new ids together, so one that a strand gives up is free "
    "for the others, and an id that a strand outside the groups holds, or that an earlier strand takes, becomes "
    "another; strands that ask for the same id get different ones, which depend on the strands that grow with them. "
    "Hair without ids knows its strands by their indices, which those outside the groups keep as their ids.",
    "OAdoptExternalGuidesModifier": "Makes the strands follow the guides of another hair object: they are bound once "
    "to its reference guides at rest, and every evaluation moves them as its control guides have moved.",
    "ONoiseModifier": "Displaces strands by a field of noise over space and time, which can drift like wind. With Use "
    "Direction Object the field drifts along the way from the world's origin to the linked object, and turns with the "
    "object when it moves, also while the clock stands.",
}


# Paragraphs that follow a modifier's summary, keyed as the summaries are.
DETAILS = {
    "OBakedHairModifier":
    "A file that Plumara wrote keeps the frame of each strand's root and the length that the strands' shares are "
    "taken of, and the strands read from it keep both, so that Curl and Frizz after Baked Hair wind each strand "
    "as they wound it in the stack that was saved. Curves that another program wrote, and files saved before the "
    "frames were kept, have no frames: their strands stand in the object's axes, and Curl and Frizz wind them "
    "about those, in another plane than they may have been wound where they were saved. Grounding them on a mesh "
    "gives them the frames of the surface.",
    "OAnimationModifier":
    "With Overwrite Input it plays the strands recorded in place of those that reach it, each in the frame that "
    "its root had at the recorded frames, blended between them as the points are, so that Curl and Frizz after it "
    "wind each strand as they wound it where it was recorded. Files written before the frames were kept, or by "
    "another program, have none: their strands stand in the object's axes, and so do recorded frames whose hair had "
    "none. "
    "The file also keeps the length that the recorded strands were measured against, where they were a share of a "
    "larger whole (the longest strand of that whole, at each recorded frame, blended between them as the points "
    "are), and in either mode the strands played are measured against it: Curl and Frizz after the cache shape them "
    "alike in the viewport, in a render and in a reopened scene, where that length changes over time too. Each file "
    "of a sequence gives its own. A recorded frame without that length, beside frames with it, is measured by its "
    "own longest strand, so that the length runs on between frames without a jump. A stored length more than a "
    "thousand times the longest strand of its frame, or less than a thousandth of it, is no length of these strands: "
    "it is ignored at that frame, with one warning, as Baked Hair and the Alembic import ignore it. Strands recorded "
    "as a whole of their own, or read from a file without that length, are measured by the recorded strands where "
    "they move strands that stand for a larger whole, and where they move strands that stand for themselves those "
    "keep doing so; in place of them they stand for themselves, and a share of them for all that the cache holds. "
    "Below an Amount of 1 the length is blended as the points are: Amount × the recorded length + (1 − Amount) × "
    "that of the strands moved, each measured by its longest strand where it has no length. At an Amount of 0 the "
    "cache leaves the strands as they reach it, in every value, and everything after it shapes them as it would "
    "without the cache. The Amount does not apply with Overwrite Input, which always plays the recorded strands "
    "whole. "
    "It records the strands' widths (those of the first recorded frame), texture coordinates (the first channel of "
    "each kind, in the order that the hair had them; a file keeps the first, and only its first two components) and "
    "groups where they have them, and "
    "plays them with the strands, so that Curl's noise, maps and group patterns after the cache read the values that "
    "the recorded hair had. A file without them, as the cache wrote before it kept them, plays as it did: strands "
    "moved keep their own, and strands played in their place have none. Channels that the recorded hair gained after "
    "its first frame read 0 at the frames before, from the recording as from its file. "
    "With Overwrite Input, Strand Groups chooses the recorded strands by the groups that they were "
    "recorded with, where the cache has them, so that the viewport and a render play the same strands; without "
    "them it tests the groups of the incoming strands of the same number.",
}

# The folders of Modifiers/, in the order that the page shows them.
KINDS = [
    ("Generation", "Making strands"),
    ("Editing", "Editing by hand"),
    ("Shaping", "Shaping"),
    ("Grounding", "Grounding and baking"),
    ("Dynamics", "Dynamics"),
    ("Cache", "Caches"),
    ("Output", "Output for renderers"),
]

LAYOUT = {"group", "separator", "text", "icon"}


class DescriptionError(Exception):
    pass


# --- Reading descriptions, as the host does ---------------------------------------------------------------------------


@dataclass
class Token:
    text: str
    key: str = ""
    quoted: bool = False


def tokenize(line):
    """Splits a line into tokens: words, "texts" and key=value, up to a # outside a text."""
    tokens, i = [], 0
    while i < len(line):
        if line[i] in " \t\r":
            i += 1
            continue
        if line[i] == "#":
            break
        token = Token("")
        if line[i] != '"':
            start = i
            while i < len(line) and line[i] not in " \t\r=":
                i += 1
            token.text = line[start:i]
            if i < len(line) and line[i] == "=":
                token.key, i = token.text, i + 1
            else:
                tokens.append(token)
                continue
        if i < len(line) and line[i] == '"':
            token.quoted, text, i = True, "", i + 1
            while i < len(line) and line[i] != '"':
                if line[i] == "\\" and i + 1 < len(line):
                    i += 1
                text += line[i]
                i += 1
            if i >= len(line):
                raise DescriptionError("a text is not closed")
            token.text, i = text, i + 1
        else:
            start = i
            while i < len(line) and line[i] not in " \t\r":
                i += 1
            token.text = line[start:i]
        tokens.append(token)
    return tokens


@dataclass
class Parameter:
    kind: str
    id: int
    group: int  # 0 for the root
    name: str = ""
    entries: list = field(default_factory=list)
    # The number of each entry of a choice: one more than the one before, unless the entry gives its own.
    numbers: list = field(default_factory=list)
    limits: str = ""
    slider: str = ""
    default: str = ""
    hidden: bool = False

    def read(self, token):
        if token.key == "slider":
            self.slider = token.text
        elif token.key == "default":
            self.default = token.text
        elif token.key and token.key[0] in "-0123456789":
            self.add_entry(token.text, int(token.key))
        elif token.quoted and not self.name:
            self.name = token.text
        elif token.quoted:
            self.add_entry(token.text, self.numbers[-1] + 1 if self.numbers else 0)
        elif not token.key and token.text[:1] in "-.0123456789":
            self.limits = token.text
        elif token.text == "hidden":
            self.hidden = True

    def add_entry(self, text, number):
        self.entries.append(text)
        self.numbers.append(number)


def parse(name, seen=()):
    """The parameters of a description in the order that the host shows them, its includes expanded."""
    if name in seen:
        raise DescriptionError(f"{name} includes itself")
    path = DESCRIPTIONS / f"{name}.desc"
    if not path.is_file():
        raise DescriptionError(f"{path.relative_to(ROOT)} is missing")
    parameters, groups, current, current_indent = [], [], None, 0

    def place(parameter):
        # Declaring an id again, as after an include, replaces the parameter where it stands.
        for i, other in enumerate(parameters):
            if parameter.id and other.id == parameter.id:
                parameters[i] = parameter
                return
        parameters.append(parameter)

    for number, line in enumerate(path.read_text().splitlines(), 1):
        try:
            tokens = tokenize(line)
            if not tokens:
                continue
            indent = len(line) - len(line.lstrip(" \t\r"))
            if current and indent > current_indent:
                for token in tokens:
                    current.read(token)
                continue
            current = None
            while groups and indent <= groups[-1][1]:
                groups.pop()
            group = groups[-1][0] if groups else 0
            word, rest = tokens[0].text, tokens[1:]
            if word == "include":
                for included in rest:
                    for parameter in parse(included.text, seen + (name,)):
                        if parameter.group == 0:
                            parameter.group = group
                        place(parameter)
                continue
            identifier = int(rest[0].text) if word != "separator" else 0
            reopens = word == "group" and len(rest) == 1 and any(p.id == identifier for p in parameters)
            if not reopens:
                current, current_indent = Parameter(word, identifier, group), indent
                for token in rest[1:] if word != "separator" else rest:
                    current.read(token)
                place(current)
            if word == "group":
                groups.append((identifier, indent))
                current = None
        except (DescriptionError, ValueError, IndexError) as error:
            raise DescriptionError(f"{path.relative_to(ROOT)}:{number}: {error}") from None
    return parameters


# --- Reading the registrations ----------------------------------------------------------------------------------------


def read_string_ids():
    text = (PLUGIN / "StringIds.h").read_text()
    return {name: int(value) for name, value in re.findall(r"(\w+)\s*=\s*(\d+)", text)}


def read_strings():
    strings = {}
    for line in (ROOT / "res/strings.txt").read_text().splitlines():
        found = re.match(r'\s*(\d+)\s+"(.*)"\s*$', line)
        if found:
            strings[int(found.group(1))] = found.group(2)
    return strings


@dataclass
class Modifier:
    kind: str
    description: str
    name: str
    in_menu: bool
    class_id: int


def read_modifiers():
    """Every modifier that a source file registers, in the order of the registration table."""
    string_ids, strings = read_string_ids(), read_strings()
    plugin_ids = {
        name: int(value)
        for name, value in re.findall(r"(\w+)\s*=\s*(\d+)", (PLUGIN / "PluginIds.h").read_text())
    }
    order = re.findall(r"ROW\((\w+)\)", (PLUGIN / "Registration.cpp").read_text())
    pattern = re.compile(
        r"bool\s+(Register\w+)\(\)\s*\{\s*return\s+RegisterModifier<\w+>\(\s*\{\s*PluginId::(\w+),\s*StringId::(\w+),\s*"
        r'"(\w+)"'
    )
    in_menu = set(re.findall(r"PluginId::(\w+)", (PLUGIN / "OperatorBase/OperatorList.cpp").read_text()))
    found = []
    for path in sorted((PLUGIN / "Modifiers").rglob("*.cpp")):
        for function, plugin_id, string_id, description in pattern.findall(path.read_text()):
            if function not in order:
                continue
            if string_id not in string_ids or string_ids[string_id] not in strings:
                raise DescriptionError(f"{path.relative_to(ROOT)}: StringId::{string_id} has no entry in res/strings.txt")
            kind = path.relative_to(PLUGIN / "Modifiers").parts[0]
            if plugin_id not in plugin_ids:
                raise DescriptionError(f"{path.relative_to(ROOT)}: PluginId::{plugin_id} has no number in PluginIds.h")
            name = strings[string_ids[string_id]]
            found.append((order.index(function), Modifier(kind, description, name, plugin_id in in_menu, plugin_ids[plugin_id])))
    unread = sorted(set(name for name in order if name.endswith("Modifier")) - {order[i] for i, _ in found})
    if unread:
        raise DescriptionError("cannot read the registration of " + ", ".join(unread) + " in Modifiers/")
    return [modifier for _, modifier in sorted(found, key=lambda pair: pair[0])]


# --- Writing the page -------------------------------------------------------------------------------------------------


def show_range(text, unit=""):
    low, _, high = text.partition("..")
    if low and high:
        return f"{low} to {high}{unit}"
    if low:
        return f"at least {low}{unit}"
    if high:
        return f"at most {high}{unit}"
    return "any"


def describe_values(parameter):
    unit = {"percent": " %", "angle": "°"}.get(parameter.kind, "")
    parts = []
    if parameter.kind == "choice":
        parts.append(", ".join(f'"{entry}"' for entry in parameter.entries) or "filled in at run time")
    if parameter.limits:
        parts.append(show_range(parameter.limits, unit))
    if parameter.slider:
        parts.append(f"slider {show_range(parameter.slider, unit)}")
    return "; ".join(parts)


def show_default(parameter, value):
    """A default as the attributes show it: percents and angles in their units, a choice by its label."""
    if value is None:
        return ""
    kind = parameter.kind
    if kind == "bool":
        return "on" if value else "off"
    if kind == "choice":
        if value in parameter.numbers:
            return f'"{parameter.entries[parameter.numbers.index(value)]}"'
        return ""
    if kind == "file" and value and Path(value).is_absolute():
        # A file that ships with the plug-in, such as a default script, is named from the plug-in's folder: where the
        # host was built is no part of the page.
        parts = Path(value).parts
        if "plugins" in parts and parts.index("plugins") + 2 < len(parts):
            value = "/".join(parts[parts.index("plugins") + 2 :])
    if kind in ("string", "file"):
        return f'"{value}"' if value else ""
    if isinstance(value, list):
        return ", ".join(f"{part:g}" for part in value)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return ""
    if kind == "percent":
        return f"{value * 100:.6g} %"
    if kind == "angle":
        return f"{math.degrees(value):.6g}°"
    return f"{value:.6g}"


def read_defaults(host, modifiers):
    """The value of each parameter of a new modifier, by class id and parameter id, as the built host gives them."""
    if not host.is_file():
        raise DescriptionError(f"{host} is not there: build the host first (./run or ./test), or give it with --host")
    with tempfile.TemporaryDirectory() as folder:
        output = Path(folder) / "defaults.json"
        command = [host, ROOT / "scripts/operator_defaults.py", output, *(modifier.class_id for modifier in modifiers)]
        ran = subprocess.run([str(part) for part in command], capture_output=True, text=True)
        if ran.returncode != 0 or not output.is_file():
            raise DescriptionError(f"{host} could not read the defaults: {(ran.stdout + ran.stderr).strip()}")
        read = json.loads(output.read_text())
    return {int(class_id): {int(key): value for key, value in values.items()} for class_id, values in read.items()}


def cell(text):
    return text.replace("|", "\\|")


def write_table(lines, parameters):
    lines.append("| Parameter | Type | Values | Default |")
    lines.append("|---|---|---|---|")
    for parameter in parameters:
        row = f"| {cell(parameter.name)} | {parameter.kind.lower()} | {cell(describe_values(parameter))} |"
        lines.append(row + f" {cell(parameter.default)} |")
    lines.append("")


def write_modifier(lines, modifier, defaults):
    parameters = parse(modifier.description)
    for parameter in parameters:
        if not parameter.default:
            parameter.default = show_default(parameter, defaults.get(parameter.id))
    by_id = {parameter.id: parameter for parameter in parameters if parameter.kind == "group"}

    def title(group):
        # Unnamed groups only lay out a row: their parameters belong to the nearest named one.
        names, hidden = [], False
        while group:
            hidden |= by_id[group].hidden
            if by_id[group].name:
                names.append(by_id[group].name)
            group = by_id[group].group
        return " › ".join(reversed(names)), hidden

    sections = {}
    for parameter in parameters:
        if parameter.kind in LAYOUT or parameter.hidden:
            continue
        heading, hidden = title(parameter.group)
        if not hidden:
            sections.setdefault(heading, []).append(parameter)

    summary = SUMMARIES[modifier.description]
    if not modifier.in_menu:
        summary += " It is not in the Add Operator menu."
    lines += [f"### {modifier.name}", "", summary, ""]
    if modifier.description in DETAILS:
        lines += [DETAILS[modifier.description], ""]
    for heading, members in sections.items():
        if heading and heading != modifier.name or len(sections) > 1:
            lines += [f"**{heading or 'General'}**", ""]
        write_table(lines, members)


def make_page(host):
    modifiers = read_modifiers()
    described = {modifier.description for modifier in modifiers}
    missing = sorted(described - SUMMARIES.keys())
    if missing:
        raise DescriptionError("no summary in scripts/make_operators_doc.py for " + ", ".join(missing))
    stale = sorted(SUMMARIES.keys() - described)
    if stale:
        raise DescriptionError("summaries for modifiers that are not registered: " + ", ".join(stale))
    defaults = read_defaults(host, modifiers)

    lines = [
        "# Operators",
        "",
        "<!-- Made by scripts/make_operators_doc.py from the descriptions and strings in res/ and the defaults of the built "
        "modifiers: edit those, build, then run it. -->",
        "",
        "Every modifier that the plug-in registers, with the parameters that its attributes show; hidden ones are "
        "left out. A modifier is a child of a Plumara Hair object, and the stack runs from the first child to the "
        "last. Percents and angles are given as the interface shows them. A choice that has no entries here, or only "
        "a first one such as \"None\", gets the others at run time. The Bake group that most modifiers show replaces "
        "the stack up to that modifier by a baked hair or baked guides modifier. A default is the value of a new "
        "modifier; links, maps, ramps and lists start empty or as the attributes draw them, and have none here.",
        "",
        "A Strand Groups field names the groups that a modifier works on; left empty, it works on all of them. It is "
        "a list of entries separated by commas: a group (\"3\"), a range written with colons (\"1:5\", and "
        "\"1:9:2\" for every other group of it), \"5+\" for 5 and above, or \"5-\" for 5 and below. A \"^\" "
        "before an entry takes every group outside it (\"^3\" is all groups but 3). The entries add up, so an "
        "exclusion never takes back what another entry names: \"1:5,^3\" is every group. \"-1\" is every group too. "
        "A reader may take \"1-5\" for a range, but it is group 1 only. An entry that is none of these is named in "
        "a warning with the whole text, and the entries after it are left out: \"2,x,4\" works on group 2 alone.",
        "",
    ]
    for folder, heading in KINDS:
        members = [modifier for modifier in modifiers if modifier.kind == folder]
        if members:
            lines += [f"## {heading}", ""]
            for modifier in members:
                write_modifier(lines, modifier, defaults.get(modifier.class_id, {}))
    unknown = sorted({modifier.kind for modifier in modifiers} - {folder for folder, _ in KINDS})
    if unknown:
        raise DescriptionError("no heading in scripts/make_operators_doc.py for Modifiers/" + ", ".join(unknown))
    return "\n".join(lines).rstrip() + "\n"


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--output", type=Path, help="where the page goes (docs/operators.md, but with --check)")
    arguments.add_argument("--check", type=Path, help="the committed page, which must equal the one made")
    arguments.add_argument("--host", type=Path, default=ROOT / "build/release/bin/plumara-host",
                           help="the plumara-host whose plug-in gives the defaults")
    options = arguments.parse_args()
    try:
        page = make_page(options.host)
    except DescriptionError as error:
        sys.exit(f"make_operators_doc.py: {error}")
    # The page checked is read before anything is written, so that a check never passes by writing what it reads.
    checked = options.check.read_text() if options.check and options.check.is_file() else None
    output = options.output or (None if options.check else ROOT / "docs/operators.md")
    if output:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(page)
    if options.check and checked != page:
        where = f" (the page as it should be is in {output})" if output else ""
        sys.exit(f"{options.check} is out of date: run scripts/make_operators_doc.py and commit the page{where}")


if __name__ == "__main__":
    main()
