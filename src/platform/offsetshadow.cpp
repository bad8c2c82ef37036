#include "platform/offsetshadow.h"

#include <QEvent>
#include <QPainter>

void OffsetShadow::cast(QWidget* target, const QPoint& offset, const QColor& color)
{
    if (target->parentWidget())
        new OffsetShadow(target, offset, color);
}

OffsetShadow::OffsetShadow(QWidget* target, const QPoint& offset, const QColor& color)
    : QWidget(target->parentWidget()), m_target(target), m_offset(offset), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    target->installEventFilter(this);
    follow();
}

bool OffsetShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return false;
}

void OffsetShadow::follow()
{
    if (!m_target)
        return;
    if (m_target->parentWidget() != parentWidget()) {
        setParent(m_target->parentWidget());
        if (!parentWidget())
            return;
    }
    setGeometry(m_target->geometry().translated(m_offset));
    setVisible(m_target->isVisibleTo(parentWidget()));
    stackUnder(m_target);
}

void OffsetShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the strips the target does not cover show; the rest lies under it.
    painter.fillRect(rect(), m_color);
}
