#pragma once
// Fixed layouts drawn for one language widened for the texts of another:
// a control short of room grows by what it lacks and everything right of
// it moves right as far, so rows and columns stay aligned and the
// container grows with them. A layout that already fits is left as it is.
#include <vector>

#include "platform/geometry.h"

class QString;
class QWidget;

namespace ui {

struct FitItem {
    Rect rect;    // in its container
    int need = 0; // the width it must have at least
};

struct FitResult {
    std::vector<Rect> rects; // the items' new rectangles, in their order
    int width = 0;           // the container's new width
};

// Room is made at an item's right edge: an edge at or right of that point
// moves by it, so an item that spans the point stretches and one wholly
// right of it moves.
FitResult WidenToFit(const std::vector<FitItem>& items, int containerWidth);

// The text a control shows of its own: a label's (not a wrapping one's),
// a button's, a group box's title, a combo box's current item. Empty for
// other widgets.
QString ControlText(const QWidget& control);

// What a control lacks to show its whole text: a label's or button's text,
// a check box's or radio button's beside its mark, a group box's title, a
// combo box's longest item. 0 for other widgets and texts that fit.
int TextShortfall(const QWidget& control);

// The width a window needs for its title to show whole beside the window
// manager's buttons, in the platform's title font or a window manager's
// larger one.
int TitleWidth(const QString& title);

// Widens `top` and the controls it places itself (those of a layout are
// the layout's) until each shows its whole text and the title fits.
void FitTexts(QWidget& top);

} // namespace ui
