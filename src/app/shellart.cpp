/*
 * Paints the shelf picture and centres windows; the two functions share no state. The picture's
 * measures are fractions of the requested size, so it scales with it, and the ground only selects
 * the colours. Boxes are laid from left to right, shelf by shelf, before the frame is painted
 * around them.
 */
#include "app/shellart.h"

#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

QPixmap shelvesPicture(QSize size, bool onDarkGround)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const double w = size.width();
    const double h = size.height();
    const QColor frame = onDarkGround ? QColor(255, 255, 255, 70) : QColor(70, 90, 120);
    const QColor boxLight = onDarkGround ? QColor(255, 255, 255, 45) : QColor(214, 170, 110);
    const QColor boxDark = onDarkGround ? QColor(0, 0, 0, 40) : QColor(176, 126, 70);
    const QColor tape = onDarkGround ? QColor(255, 255, 255, 60) : QColor(236, 214, 170);

    // Three shelves in a rack; each holds a few boxes of varying sizes, the pattern fixed so the picture never changes.
    const double rackLeft = w * 0.06;
    const double rackRight = w * 0.94;
    const double rackTop = h * 0.06;
    const double rackBottom = h * 0.94;
    const int shelves = 3;
    const double shelfHeight = (rackBottom - rackTop) / shelves;
    // At least two pixels, so the boards stay visible in an icon: a height of 32 would give 0.8.
    const double board = std::max(2.0, h * 0.025);

    // Box widths are fractions of the rack's width, heights of the clear space above a board.
    static const double widths[] = {0.16, 0.11, 0.20, 0.13, 0.09, 0.17, 0.12, 0.14, 0.18, 0.10};
    static const double heights[] = {0.70, 0.55, 0.80, 0.45, 0.62, 0.74, 0.50, 0.66, 0.58, 0.78};
    int pattern = 0;
    for (int shelf = 0; shelf < shelves; ++shelf) {
        const double floor = rackTop + shelfHeight * (shelf + 1) - board;
        // Each shelf starts 3% of the rack's width further in than the one above, so the boxes do
        // not line up.
        double x = rackLeft + (rackRight - rackLeft) * 0.03 * (shelf + 1);
        while (true) {
            const double room = rackRight - (rackRight - rackLeft) * 0.03 - x;
            // The last box of a shelf takes the room that is left, so no shelf ends in a wide gap.
            const double bw = std::min((rackRight - rackLeft) * widths[pattern % 10], room);
            const double bh = (shelfHeight - board) * heights[pattern % 10];
            ++pattern;
            // At a width of 100 the rack is 88 wide and the limit 6.16. The top shelf draws six
            // boxes, the last cut from 14.96 to the 11 left; then room is -2.2 and the loop ends.
            // The entry tried last is used up as well, so the next shelf begins at index 7.
            if (bw < (rackRight - rackLeft) * 0.07)
                break;
            const QRectF box(x, floor - bh, bw, bh);
            p.setPen(QPen(boxDark, 1));
            p.setBrush(boxLight);
            p.drawRect(box);
            // The tape strip and the darker side make the box read as a carton.
            p.fillRect(QRectF(box.center().x() - bw * 0.08, box.top(), bw * 0.16, bh * 0.35), tape);
            p.fillRect(QRectF(box.right() - bw * 0.18, box.top(), bw * 0.18, bh), boxDark);
            x += bw + (rackRight - rackLeft) * 0.025;
        }
        p.fillRect(QRectF(rackLeft, floor, rackRight - rackLeft, board), frame);
    }
    p.fillRect(QRectF(rackLeft - board, rackTop, board, rackBottom - rackTop), frame);
    p.fillRect(QRectF(rackRight, rackTop, board, rackBottom - rackTop), frame);
    // The posts stand outside the rack's edges, so the top beam is two boards wider to cover both.
    p.fillRect(QRectF(rackLeft - board, rackTop - board, rackRight - rackLeft + 2 * board, board), frame);
    return pixmap;
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the frame's corner, not the content's, so the frame's rectangle is the one to
    // centre.
    QRect area = window->frameGeometry();
    area.moveCenter(screen->availableGeometry().center());
    window->move(area.topLeft());
}
