#pragma once

#include <QObject>

class QComboBox;

// Tells when the user chooses an entry of an editable drop-down box: with the mouse or the keyboard in its pop-up,
// or with the arrow and page keys (or the wheel) on the box. Qt's own activated() also fires when a typed text
// happens to equal an entry and the user presses Enter or leaves the box; that is typing, and chooses nothing.
// Every box that reacts to the choice of an entry connects to chosen() instead of activated().
class EntryChoice : public QObject
{
    Q_OBJECT
public:
    // The watcher of a box, made on first use and owned by the box.
    static EntryChoice* of(QComboBox* box);

    // Chooses an entry as the user would (for tests and benchmarks): it becomes current and chosen() follows.
    void choose(int index);

signals:
    void chosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EntryChoice(QComboBox* box);
    void watchPopup();
    void activated(int index);

    QComboBox* m_box;
    QObject* m_watchedView = nullptr;
    // Whether the input event being handled is one that chooses; set anew by every input event.
    bool m_choosing = false;
};
