#pragma once
// The device layer's only calls into the widget toolkit: drawing the widget cursor, hiding it
// from the tree, and handing the presentation rectangles to the widget manager. Each goes
// through a replaceable hook so the device layer builds and is tested before the toolkit
// exists; the toolkit installs its own calls.
#include "framework/Rect.h"

#include <functional>

class Widget;
class WidgetManager;
class Graphics;
struct CursorModalFlags;

using DrawCursorWidgetHook = std::function<void(Widget*, const CursorModalFlags&, Graphics*)>;
using HideCursorWidgetHook = std::function<void(Widget*)>;
using SetMouseRectsHook = std::function<void(WidgetManager*, const Rect& dest, const Rect& source)>;

// WidgetContainer::DrawTree with the given flags.
void DrawCursorWidget(Widget* widget, const CursorModalFlags& flags, Graphics* g);
// Widget::SetVisible(false).
void HideCursorWidget(Widget* widget);
// WidgetManager::SetMouseRects.
void SetWidgetMouseRects(WidgetManager* manager, const Rect& dest, const Rect& source);

// An empty hook restores doing nothing.
void SetDrawCursorWidgetHook(DrawCursorWidgetHook hook);
void SetHideCursorWidgetHook(HideCursorWidgetHook hook);
void SetMouseRectsHookFunction(SetMouseRectsHook hook);
