/*
 * Draws a shadow as a plain filled sibling widget kept directly under its target. A dynamic
 * property on the target holds the pointer to the shadow, so cast, of and remove need no other
 * registry. Once built, the shadow filters the target's events and follow() copies its place,
 * visibility and parent.
 */
#include "platform/offsetshadow.h"

#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace {
const char* const ShadowProperty = "offsetShadow";
}

void OffsetShadow::cast(QWidget* target, const QPoint& offset, const QColor& color)
{
    if (!of(target))
        new OffsetShadow(target, offset, color);
}

OffsetShadow* OffsetShadow::of(const QWidget* target)
{
    // Without the property the variant yields a null pointer, so the result is null.
    return qobject_cast<OffsetShadow*>(target->property(ShadowProperty).value<QObject*>());
}

void OffsetShadow::remove(QWidget* target)
{
    if (OffsetShadow* shadow = of(target)) {
        target->removeEventFilter(shadow);
        // Cleared before the delete, or of() would read a dangling pointer.
        target->setProperty(ShadowProperty, QVariant());
        delete shadow;
    }
}

OffsetShadow::OffsetShadow(QWidget* target, const QPoint& offset, const QColor& color)
    : QWidget(target->parentWidget()), m_target(target), m_offset(offset), m_color(color)
{
    target->setProperty(ShadowProperty, QVariant::fromValue<QObject*>(this));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The shadow is the parent's child, not the target's, so the target's end must delete it
    // explicitly.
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
        // A target hidden before its window is first shown gets no Hide, only this.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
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
    if (!m_target || m_following)
        return;
    const QScopedValueRollback<bool> guard(m_following, true);
    // stackUnder needs siblings, so the parent is matched first; setParent also hides the shadow,
    // and setVisible below restores it.
    if (m_target->parentWidget() != parentWidget())
        setParent(m_target->parentWidget());
    if (!parentWidget()) { // until target has a parent, there is nothing to stand behind
        hide();
        return;
    }
    // A target at (10, 20) with offset (4, 4) puts the shadow at (14, 24), same size.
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
