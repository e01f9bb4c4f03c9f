#pragma once
// The texts of the detail sections, in the system code page for the current
// language and layout.
#include <string>

enum class DocText : int {
  GroupedItem, SharedCopyItem, MinimizationItem, DisplayItem, AttrTitle, GeometryItem, Position, Size,
  BorderItem, BorderWidth, BorderStyle, ShapeConcave, ShapeConvex, ShapeFlat, ColorItem, Foreground,
  Background, Transparent, FontItem, FontName, FontStyle, FontSize, PreventItem, Prevent0, Prevent3,
  Prevent6, Prevent9, Prevent1, Prevent4, Prevent7, Prevent10, Prevent2, Prevent5, Prevent8,
  ProtectThree, ProtectTwo, MarkSet, MarkClear, SlotTitle, OutputMark, ConnectTitle, KindNone,
  KindPasting, KindMore, KindIcon, KindIconMore, KindLine, KindSharedCopy, ControlFlow, ControlFlowTo,
  ControlFlowFrom, PasteOnly, ConnectTo, ConnectFrom, SharedCopies, IconTitle, IconLabelItem,
  IconFileItem, IconMemoItem, Yes, No, Count
};

const std::string &DocSectionText(DocText t);
// The name of a font style code 0 to 19.
const std::string &DocFontStyleName(int style);
