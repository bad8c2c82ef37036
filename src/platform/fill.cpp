#include "platform/fill.h"

#include "data/schema.h"
#include "platform/entrylistmodel.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"

#include <algorithm>
#include <deque>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

void fillListView(ListView* list, DatabaseConnection& db, const QString& statement,
                  const std::vector<ColumnRef>& columns, const SqlParams& params)
{
    list->fill(db, statement, columns, params);
}

namespace {
EntryListModel* entryModel(QComboBox* box)
{
    if (auto* model = qobject_cast<EntryListModel*>(box->model()))
        return model;
    auto* model = new EntryListModel(box);
    box->setModel(model);
    return model;
}

// Sets the text without reporting a change, and with no entry current.
void putText(QComboBox* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Empties the box's entries, and its text unless kept.
void clearEntries(QComboBox* box, ComboText text)
{
    const QString before = box->currentText();
    {
        const QSignalBlocker blocker(box);
        entryModel(box)->clear();
    }
    putText(box, text == ComboText::Keep ? before : QString());
    if (text == ComboText::Empty && !before.isEmpty())
        emit box->editTextChanged(QString());
}

// Runs a box's waiting fill. A model reset empties the box's text and makes its first entry current: the text the
// user sees, with its cursor and selection, is put back, and nothing is reported as changed.
void finishFill(QComboBox* box)
{
    auto* model = qobject_cast<EntryListModel*>(box->model());
    if (!model || !model->pending())
        return;
    QLineEdit* edit = box->lineEdit();
    const QString shown = box->currentText();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? edit->selectionLength() : 0;
    {
        const QSignalBlocker blocker(box);
        ignoreErrors([&] { model->finishPending(); });
    }
    putText(box, shown);
    if (!edit)
        return;
    if (selectionStart >= 0 && selectionLength > 0) {
        // The cursor at the end the user moved it to.
        if (cursor == selectionStart)
            edit->setSelection(selectionStart + selectionLength, -selectionLength);
        else
            edit->setSelection(selectionStart, selectionLength);
    } else {
        edit->setCursorPosition(cursor);
    }
}

// The window a widget's input belongs to: a pop-up (a box's list, a menu) counts as part of the window it opened from.
QWidget* inputWindow(QWidget* widget)
{
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The boxes whose fills wait, in the order they were asked for. A box's turn comes once it has been painted; each
// turn of the event loop fills one, so the window answers between them, and no read outlives its box's turn. Input
// to a window whose boxes still wait fills them all first: whatever the input sets off finds the entries as a
// window filled while it loaded would have them.
class EntryFillQueue : public QObject
{
public:
    static EntryFillQueue& instance()
    {
        static QPointer<EntryFillQueue> queue;
        if (!queue)
            queue = new EntryFillQueue(QCoreApplication::instance());
        return *queue;
    }

    void add(QComboBox* box)
    {
        m_painted.erase(std::remove(m_painted.begin(), m_painted.end(), box), m_painted.end());
        if (std::find(m_waiting.begin(), m_waiting.end(), box) == m_waiting.end())
            m_waiting.emplace_back(box);
        box->installEventFilter(this);
        if (!m_watchingInput) {
            QCoreApplication::instance()->installEventFilter(this);
            m_watchingInput = true;
        }
        if (box->isVisible())
            box->update(); // a box already shown is painted again, and its turn comes then
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* box = qobject_cast<QComboBox*>(watched);
            if (box && std::find(m_waiting.begin(), m_waiting.end(), box) != m_waiting.end()) {
                box->removeEventFilter(this);
                m_painted.emplace_back(box);
                scheduleTurn();
            }
        } else if (isInput(event->type()) && watched->isWidgetType()) {
            fillBeforeInput(inputWindow(static_cast<QWidget*>(watched)));
        }
        return false;
    }

private:
    using QObject::QObject;

    void scheduleTurn()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] { turn(); });
    }

    // Reads a step of the first painted box still waiting, and fills it once its entries are read. Entries over a
    // whole table in their own column's order come a step at a time (see SteppedRead), others in one read.
    void turn()
    {
        m_scheduled = false;
        forget();
        for (auto w = m_waiting.begin(); w != m_waiting.end(); ++w) {
            QComboBox* box = *w;
            if (std::find(m_painted.begin(), m_painted.end(), box) == m_painted.end())
                continue;
            if (!readStep(box))
                break;
            m_waiting.erase(w);
            finishFill(box);
            break;
        }
        forget();
        if (!m_painted.empty())
            scheduleTurn();
    }

    void fillBeforeInput(QWidget* window)
    {
        std::vector<QPointer<QComboBox>> boxes;
        for (const QPointer<QComboBox>& box : m_waiting)
            if (box && inputWindow(box) == window)
                boxes.push_back(box);
        for (const QPointer<QComboBox>& box : boxes)
            if (box)
                finishFill(box);
        forget();
    }

    // Drops the boxes gone, and those whose fill ran or was dropped already; stops watching input with none left.
    void forget()
    {
        const auto done = [](const QPointer<QComboBox>& box) {
            auto* model = box ? qobject_cast<EntryListModel*>(box->model()) : nullptr;
            return !model || !model->pending();
        };
        m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), done), m_waiting.end());
        m_painted.erase(std::remove_if(m_painted.begin(), m_painted.end(), done), m_painted.end());
        if (m_waiting.empty() && m_watchingInput) {
            QCoreApplication::instance()->removeEventFilter(this);
            m_watchingInput = false;
        }
    }

    // True when the box's entries are read, or are to be read at once.
    bool readStep(QComboBox* box)
    {
        auto* model = qobject_cast<EntryListModel*>(box->model());
        if (!model)
            return true;
        QElapsedTimer timer;
        timer.start();
        bool done = true;
        try {
            done = model->readPendingStep(m_stepRows);
        } catch (const std::exception&) {
            return true; // the fill reads again, and a failure there leaves the box without entries
        }
        // About 10 ms a step, so the window answers between them; never under 1,024 entries, where starting each
        // step would cost more than its rows. A server reads each entry from the table, a few microseconds apart, and
        // its first steps may find none of the table's pages in memory: the first step is small.
        const qint64 ms = timer.elapsed();
        if (ms < 5)
            m_stepRows = std::min<size_t>(m_stepRows * 2, 65536);
        else if (ms > 20)
            m_stepRows = std::max<size_t>(m_stepRows / 2, 1024);
        return done;
    }

    std::deque<QPointer<QComboBox>> m_waiting;
    std::deque<QPointer<QComboBox>> m_painted;
    size_t m_stepRows = 2048;
    bool m_scheduled = false;
    bool m_watchingInput = false;
};
} // namespace

void fillComboEntries(QComboBox* box, DatabaseConnection& db, const QString& statement, const QString& column,
                      const SqlParams& params, ComboText text)
{
    clearEntries(box, text);
    const QString shown = box->currentText();
    {
        const QSignalBlocker blocker(box);
        entryModel(box)->fill(db, statement, column, params);
    }
    putText(box, shown);
}

void fillComboEntriesAfterPaint(QComboBox* box, DatabaseConnection& db, const QString& statement, const QString& column,
                                const SqlParams& params, ComboText text)
{
    clearEntries(box, text);
    // The box's size is worked out once, on its first layout, and asks for the count of its entries: worked out
    // now, while there are none, the window's layout reads nothing before the paint. Its size does not follow its
    // entries (QComboBox::AdjustToMinimumContentsLengthWithIcon); a box that sizes to them reads them on its layout.
    box->ensurePolished();
    box->sizeHint();
    box->minimumSizeHint();
    entryModel(box)->fillLater(db, statement, column, params);
    EntryFillQueue::instance().add(box);
}

void finishEntryFills(QWidget* window)
{
    for (QComboBox* box : window->findChildren<QComboBox*>())
        finishFill(box);
}

void dropEntryFills(QWidget* window)
{
    for (EntryListModel* model : window->findChildren<EntryListModel*>())
        model->dropPending();
}

bool listRowStored(ListView* list, DatabaseConnection& db, const QString& table, int row)
{
    bool stored = false;
    db.readRows(QStringLiteral("select 1 from %1 where %2 = ?").arg(table, keyColumnOf(table)),
                {SqlParam(list->key(row))}, [&](const RowReader&) { stored = true; });
    return stored;
}
