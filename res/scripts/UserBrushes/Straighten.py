# A user brush: straightens the guides under the brush along their first segment, each point as far as the brush's
# strength and its weight let it. It sets no BrushName, so it is listed under its file's name.

import quorvel_plumara as qp

Object = qp.CoordinateSpace.Object


def Evaluate(editor, parameters, direction, strength, strands):
    guides = editor.GetEditableGuides()
    amount = min(1.0, strength * parameters.GetStrength())
    for strand in strands:
        weights = editor.GetVertexWeights(strand)
        points = guides.GetStrandPoints(strand, Object)
        if len(points) < 3:
            continue
        axis = points[1] - points[0]
        if axis.LengthSquared() == 0:
            continue
        axis = axis / axis.LengthSquared() ** 0.5
        # Each point heads for where it would lie on the straight strand of the same length.
        along = 0.0
        straight = []
        for i in range(1, len(points)):
            along += (points[i] - points[i - 1]).LengthSquared() ** 0.5
            straight.append(points[0] + axis * along)
        for i in range(2, len(points)):
            points[i] = points[i] + (straight[i - 1] - points[i]) * (amount * weights[i])
        guides.SetStrandPoints(strand, points, Object)
    return True
