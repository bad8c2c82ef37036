#pragma once

#include "platform/messagebox.h"

#include <functional>
#include <QList>

// Records every message box while it lives and answers from a queue. A box the test did not
// expect (nothing queued) fails the test and is answered No/Ok.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    // Queues the answer for the next box: Ok for plain boxes, Yes or No for questions.
    void expect(MessageBox::Answer answer = MessageBox::Answer::Ok);
    void expectYes() { expect(MessageBox::Answer::Yes); }
    void expectNo() { expect(MessageBox::Answer::No); }

    const QList<MessageBox::Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    // Forgets what was shown; true when every queued answer was used.
    bool allAnswered() const { return m_queue.isEmpty(); }
    void clear();
    // Runs while each box is shown, as a user (or another program) could act while a box waits.
    void whileShown(std::function<void(const MessageBox::Shown&)> action) { m_whileShown = std::move(action); }

private:
    QList<MessageBox::Shown> m_shown;
    QList<MessageBox::Answer> m_queue;
    std::function<void(const MessageBox::Shown&)> m_whileShown;
};

const char* iconName(MessageBox::Icon icon);
