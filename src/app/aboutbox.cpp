/*
 * Builds the fixed-size "System Information" window entirely in its constructor, placing each
 * child by hand instead of through a layout. The window size is set first, and the widths and
 * positions of the right column and the bottom notice are derived from it. MainWindow creates the
 * box on demand and tracks it through a QPointer, which turns null when closing destroys the box,
 * so the next command makes a fresh one.
 */
#include "app/aboutbox.h"

#include "app/shellart.h"
#include "platform/widgets.h"

#include <QFrame>
#include <QLabel>

namespace {
// The rectangle is in the parent's coordinates, and the label belongs to that parent. Wrapping is
// on for all labels made here; a caller that wants a single line turns it off afterwards.
QLabel* placedLabel(const QString& objectName, const QString& text, const QFont& font, QWidget* parent, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}
} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmsysteminformation"));
    setWindowTitle(QStringLiteral("System Information "));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    // Must come before width() and height() are read below, since the layout is computed from
    // them.
    setFixedSize(twips(7500), twips(3210));

    const int margin = twips(120);
    const QSize pictureSize(twips(2535), twips(1215));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(QRect(QPoint(margin, margin), pictureSize));
    Picture1->setPixmap(shelvesPicture(pictureSize, false));

    // In twips() arguments: the column starts at 120 + 2535 + 240 = 2895 and is 7500 - 2895 - 120
    // = 4485 wide.
    const int right = margin + pictureSize.width() + twips(240);
    const int rightWidth = width() - right - margin;
    const QFont system = buttonFont();
    Label4 = placedLabel(QStringLiteral("Label4"),
                         QStringLiteral("Copyright \u00A9 2017 The Inventory System authors. All rights reserved."),
                         system, this, QRect(right, margin, rightWidth, twips(480)));
    Label2 = placedLabel(QStringLiteral("Label2"), QStringLiteral("This product is licensed to:"), system, this,
                         QRect(right, margin + twips(540), rightWidth, twips(285)));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    Frame1->setGeometry(right, margin + twips(870), rightWidth, twips(495));
    // Frame1 is the parent, so the offsets count from the frame's corner, not the window's.
    Label3 = placedLabel(QStringLiteral("Label3"), QStringLiteral("Registered Small Business User"),
                         uiFont(QStringLiteral("Verdana"), 9.75, true), Frame1,
                         QRect(twips(120), twips(90), rightWidth - twips(240), twips(330)));
    Label3->setWordWrap(false);

    // Anchored to the bottom edge: its top is at 3210 - 120 - 975 = 2115, below the end of Frame1
    // at 120 + 870 + 495 = 1485.
    Label1 = placedLabel(QStringLiteral("Label1"),
                         QStringLiteral("Warning: this program is protected by copyright law. Copying or distributing "
                                        "it, in whole or in part, without the rights holder's permission is not "
                                        "allowed and may be prosecuted."),
                         system, this, QRect(margin, height() - margin - twips(975), twips(7095), twips(975)));

    centreOnScreen(this);
}
