#pragma once

class AliasTrans;
class BaseBitmap;
class BaseContainer;
class BaseDocument;
class BaseDraw;
class BaseDrawHelp;
class BaseLink;
class BaseList2D;
class BaseMaterial;
class BaseObject;
class BaseShader;
class BaseTag;
class BaseThread;
class DescID;
class Description;
class DynamicDescription;
class EditorWindow;
class Filename;
class GeData;
class GeDialog;
class HyperFile;
class LineObject;
class NodeData;
class PointObject;
class PolygonObject;
class RenderData;
class SplineObject;
class String;
class VariableTag;

// Every node can be linked, listed and named, so these roles are all one class and no callback needs a cast.
using C4DAtom = BaseList2D;
using C4DAtomGoal = BaseList2D;
using GeListNode = BaseList2D;
