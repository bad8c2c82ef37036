/*
 * Installs a handler that logs each message box and answers it from a first-in, first-out queue
 * filled by expect(). The handler captures this, so the destructor has to remove it.
 */
#include "messagerecorder.h"

#include <QTest>

MessageRecorder::MessageRecorder()
{
    MessageBox::setTestHandler([this](const MessageBox::Shown& box) {
        m_shown << box;
        // The action runs before the queue is checked, so it can still call expect() for this very
        // box.
        if (m_whileShown)
            m_whileShown(box);
        if (m_queue.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected message box: \"%1\" (%2)").arg(box.text, box.title)),
                         __FILE__, __LINE__);
            // qFail() records the failure without leaving the handler, so the box still needs an
            // answer.
            return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::No : MessageBox::Answer::Ok;
        }
        MessageBox::Answer answer = m_queue.takeFirst();
        // A plain box uses up one queued answer, yet returns Ok even if Yes or No was queued.
        if (box.buttons == MessageBox::Buttons::Ok)
            answer = MessageBox::Answer::Ok;
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    MessageBox::setTestHandler({});
}

void MessageRecorder::expect(MessageBox::Answer answer)
{
    m_queue << answer;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto& box : m_shown)
        out << box.text;
    return out;
}

void MessageRecorder::clear()
{
    m_shown.clear();
    m_queue.clear();
}

const char* iconName(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return "information";
    case MessageBox::Icon::Warning:
        return "warning";
    case MessageBox::Icon::Critical:
        return "critical";
    }
    return "?";
}
