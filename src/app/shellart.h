#pragma once

#include <QPixmap>
#include <QSize>

class QWidget;

// Window sizes of the classic layouts are given in twips: 15 to a pixel at 96 dpi.
constexpr int twips(int value)
{
    return value / 15;
}

// The program's own picture: boxes stacked on warehouse shelves, drawn rather than loaded so no asset is needed.
QPixmap shelvesPicture(QSize size, bool onDarkGround);

// Places a top-level window in the middle of the screen it is on.
void centreOnScreen(QWidget* window);
