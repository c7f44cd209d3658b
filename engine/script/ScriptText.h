#pragma once
// Pictures of text built from a script statement: a plain text with margins, or a text in a
// frame of nine images (a text box), baked once into a new registered object or into the
// image of an existing one ("to").
#include "framework/Color.h"

#include <string>

class Animator;
class DynamicWidget;
class Graphics;

// Builds the current statement's text; the new object, the object drawn into, or null when a
// needed font, frame image or destination is missing.
DynamicWidget* BuildText(Animator& animator, int textDy, int paddingBottom);

// White with the statement's "red", "green", "blue" and "alpha" (0 to 1) where present.
Color& GetTextColor(const Animator& animator, Color& out);

// Draws the frame named by base (base_lt ... base_rb) and the text into g. False, drawing
// nothing, when one of the nine images is missing.
bool DrawTextbox(const std::wstring& base, int width, Graphics* g, int x, int height, int align,
                 const std::wstring& text, int justification, int textDy, bool forceWidth);
