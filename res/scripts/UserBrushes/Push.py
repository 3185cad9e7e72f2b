# A user brush: pushes the guides under the brush along the drag, each point as far as the brush's strength and its
# weight let it.
#
# The brush engine calls Evaluate on every move of the brush, with the guides editor, the brush's settings, the drag in
# the guides' object space, the stroke's strength for this move (0 to 1: slow moves push less) and the indices of the
# strands under the brush. Copy this file
# into the user brushes folder under another name to make a brush of your own.

import quorvel_plumara as qp

BrushName = "Push"

Object = qp.CoordinateSpace.Object


def Evaluate(editor, parameters, direction, strength, strands):
    guides = editor.GetEditableGuides()
    # The strength that the user set on the brush, with the pen's pressure.
    amount = strength * parameters.GetStrength()
    for strand in strands:
        weights = editor.GetVertexWeights(strand)
        points = guides.GetStrandPoints(strand, Object)
        # The root stays on the surface.
        for i in range(1, len(points)):
            points[i] = points[i] + direction * (amount * weights[i])
        guides.SetStrandPoints(strand, points, Object)
    return True
