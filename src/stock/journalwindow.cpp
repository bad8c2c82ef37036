/*
 * Runs a stock journal window from loading to closing, and keeps a journal table and product_table
 * in step when a movement is saved. A member window hands its table, buttons and list query to
 * setUp, which has to come before Load because setting a state uses the buttons made there.
 * Commands, row clicks and finds then move the window between states, and setState switches
 * buttons and fields together. TXTID carries the ID that a delete acts on, and the window's reads
 * and writes share the connection m_db. Saving goes through saveStockMovement, which turns the
 * outcome of one transaction into a message or success, and finishSave brings the window back to
 * idle.
 */
#include "stock/journalwindow.h"

#include "data/schema.h"
#include "data/values.h"
#include "platform/databaseerrorreport.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/multilinetext.h"
#include "platform/statusnotice.h"
#include "platform/widgets.h"

#include <cmath>
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The extern declarations in the header give these const objects external linkage; without them in
// view, each would be local to this source file.
const QString NotFiniteMessage = QStringLiteral("The quantity is too large to calculate with, so nothing was saved.");
const QString ProductGoneMessage =
    QStringLiteral("The product was deleted or changed by another program. Nothing was saved.");

namespace {

// Picks the way to empty a field by its widget type. A widget of another type is left as it is, so
// a new kind of field in clearedFields() needs its own branch here.
void emptyText(QWidget* field)
{
    if (auto* box = qobject_cast<QComboBox*>(field))
        setComboText(box, QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        setMultiLineText(plain, QString());
}

// Watches a button for mouse presses. A double click's second press arrives as a double-click event, which the
// button also takes as a press, so it counts as one here too.
class MousePressWatcher : public QObject
{
public:
    // The button becomes the watcher's parent and deletes it, so the handler can be called for as
    // long as the button lives.
    MousePressWatcher(QAbstractButton* button, std::function<void()> handler)
        : QObject(button), m_handler(std::move(handler))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_handler();
        // The base class returns false, so the press still reaches the button and its normal click
        // follows the handler.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

QString FoundRow::operator[](const QString& column) const
{
    const int position = m_rows.columnIndex(column);
    // The position is negative for an unknown column. The row count is checked too, so an empty
    // result gives an empty text instead of a read of row 0.
    return position < 0 || m_rows.rowCount() == 0 ? QString() : m_rows.text(0, position);
}

std::optional<FoundRow> readFirstRow(DatabaseConnection& db, const QString& table, const QString& condition,
                                     const SqlParams& params)
{
    // Table and condition become part of the statement text; only the values in params are bound.
    // Callers must therefore build the condition from fixed column names and placeholders, not
    // from typed text.
    db.Query(QStringLiteral("select * from %1 where %2 order by ID limit 1").arg(table, condition), params);
    std::optional<FoundRow> row;
    // FoundRow takes its own ResultSet before the result is closed, so the row can still be read
    // after the connection has gone on to another query.
    if (!db.AtEnd())
        row.emplace(db.result());
    db.CloseResult();
    return row;
}

// Infinities and NaN give nothing, so callers must test the result before storing it.
std::optional<QString> finiteNumberText(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return numberText(value);
}

void setTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        // Links neighbours pair by pair: for a, b, c it sets a to b, then b to c. The first widget
        // has no predecessor, so a list of one sets nothing.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void addFieldWithButton(FieldBlock* block, int column, const QString& label, QWidget* field, QPushButton* button)
{
    auto* row = new QWidget(block);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    field->setParent(row);
    button->setParent(row);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    applyShadow(field); // the button has its own
    // The block sees the wrapper row as the field, so the label's buddy is set to the real input;
    // otherwise the label's shortcut would lead to the wrapper.
    block->addField(column, label, row)->setBuddy(field);
    removeShadow(row);
}

JournalWindow::JournalWindow(const QString& caption, const QStringList& listHeaders, QWidget* parent)
    : ChildWindow(parent)
{
    setWindowTitle(caption);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    ListView1 = new ListView(listHeaders, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Hidden state: the picked row's ID (a member may show it as a disabled box) and the working year.
    TXTID = makeLineEdit(QStringLiteral("TXTID"), this);
    TXTID->setEnabled(false);
    TXTID->setVisible(false);
    lblyear = new QLabel(this);
    lblyear->setObjectName(QStringLiteral("lblyear"));
    lblyear->setVisible(false);

    connect(ListView1, &ListView::rowClicked, this, &JournalWindow::listRowClicked);
}

JournalWindow::~JournalWindow()
{
    // m_db is a member and is destroyed only after this body has run, so the waiting fills are
    // dropped while the connection still exists.
    dropEntryFills(this);
}

void JournalWindow::setUp(const Setup& setup, QWidget* entryBlock, QWidget* sidePanel)
{
    m_setup = setup;
    setFieldArea(entryBlock);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    for (const Button& b : m_setup.buttons) {
        QPushButton* button = makeButton(b.objectName, b.caption, this);
        button->setMinimumWidth(96);
        buttons->addWidget(button);
        switch (b.command) {
        case Command::Add:
            cmdadd = button;
            connect(button, &QPushButton::clicked, this, &JournalWindow::add);
            break;
        case Command::Delete:
            cmddelete = button;
            connect(button, &QPushButton::clicked, this, &JournalWindow::remove);
            break;
        case Command::Save:
            cmdsave = button;
            connect(button, &QPushButton::clicked, this, &JournalWindow::save);
            break;
        case Command::Cancel:
            CMDCANCEL = button;
            connect(button, &QPushButton::clicked, this, &JournalWindow::cancel);
            break;
        case Command::Close:
            CMDCLOSE = button;
            connect(button, &QPushButton::clicked, this, &JournalWindow::close);
            break;
        }
    }
    buttons->addStretch(1);

    auto* listFrame = new QFrame(this);
    listFrame->setFrameShape(QFrame::Box);
    // Kept for addBelowList, which can therefore be called only after setUp.
    auto* listLayout = m_listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(10, 10, 13, 13);
    listLayout->addWidget(ListView1);
    applyShadow(ListView1);

    auto* grid = m_grid = new QGridLayout(this);
    m_sidePanel = sidePanel;
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(entryBlock, 0, 0);
    grid->addWidget(listFrame, 1, 0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    if (sidePanel) {
        // The panel spans the entry and list rows in the second column; the button row below then
        // spans both columns, or one when there is no panel.
        grid->addWidget(sidePanel, 0, 1, 2, 1);
        grid->setColumnStretch(1, 1);
    }
    grid->addLayout(buttons, 2, 0, 1, sidePanel ? 2 : 1);
}

void JournalWindow::addBelowList(QWidget* widget)
{
    m_listLayout->addWidget(widget);
}

void JournalWindow::hideSidePanel()
{
    if (!m_sidePanel)
        return;
    m_sidePanel->hide();
    // A hidden widget leaves its column's stretch factor in place, so the factor is set to 0 to
    // give the width back to the first column.
    m_grid->setColumnStretch(1, 0);
}

void JournalWindow::Load()
{
    // Each step ignores errors on its own, so a database that does not open still leaves a window
    // with its buttons set and fields cleared. Opening comes before FillList, which reads on that
    // connection.
    ignoreErrors([&] { lblyear->setText(workingYear()); });
    ignoreErrors([&] { m_db.Open(); });
    ignoreErrors([&] { setState(State::Idle); });
    ignoreErrors([&] { ClearFields(); });
    ignoreErrors([&] { FillList(); });
    loadFills();
}

// These four pointers are used without a null check, so Setup::buttons must hold Add, Delete, Save
// and Cancel; only Close is not needed here.
void JournalWindow::SetButtonStates(bool add, bool del, bool save, bool cancel)
{
    cmdadd->setEnabled(add);
    cmddelete->setEnabled(del);
    cmdsave->setEnabled(save);
    CMDCANCEL->setEnabled(cancel);
}

void JournalWindow::SetFieldStates(const std::vector<bool>& flags)
{
    setEnabledStates(stateFields(), flags);
}

void JournalWindow::setState(State state)
{
    switch (state) {
    case State::Idle:
    case State::NothingFound:
        SetButtonStates(true, false, false, false);
        break;
    case State::Adding:
        SetButtonStates(false, false, true, true);
        break;
    case State::Picked:
    case State::Found:
        SetButtonStates(false, true, false, true);
        break;
    }
    // States that share the same buttons are still passed on separately, so a member window can
    // enable different fields for Found than for Picked.
    SetFieldStates(fieldStates(state));
}

void JournalWindow::ClearFields()
{
    for (QWidget* field : clearedFields())
        emptyText(field);
}

void JournalWindow::fillRows(ListView* list, const QString& statement, const std::vector<ColumnRef>& columns,
                             const SqlParams& params, const KeyReader& readKeys)
{
    // A failure leaves the list as it was.
    list->fill(m_db, statement, columns, params, readKeys);
    // Reached only when the fill did not throw, so refillList repeats the last fill that
    // succeeded. Other lists passed to fillRows are not remembered.
    if (list == ListView1)
        m_lastListFill = ListFill{statement, columns, params, readKeys};
}

void JournalWindow::refillList()
{
    if (!m_lastListFill) {
        FillList();
        return;
    }
    // A copy, because fillRows takes references and replaces m_lastListFill; passing its members
    // directly would have the arguments refer to the object being overwritten.
    const ListFill fill = *m_lastListFill;
    fillRows(ListView1, fill.statement, fill.columns, fill.params, fill.readKeys);
}

bool JournalWindow::clickedRowStored(ListView* list, int row, const QString& table, const std::function<void()>& refill)
{
    bool stored = true; // a read that fails leaves the click as it was
    ignoreErrors([&] { stored = listRowStored(list, m_db, table, row); });
    if (stored)
        return true;
    // A refill that fails is ignored, so the notice still appears and the click is still turned
    // down.
    ignoreErrors(refill);
    showStatusNotice(this, rowGoneNotice());
    return false;
}

void JournalWindow::FillList()
{
    fillRows(ListView1, m_setup.listQuery, m_setup.listColumns, listParams());
}

void JournalWindow::fillListMatching(const Match& match)
{
    fillRows(ListView1,
             QStringLiteral("select * from %1 where %2 order by %3, ID")
                 .arg(m_setup.table, match.condition, m_setup.findOrder),
             m_setup.listColumns, match.params);
}

void JournalWindow::find(const Match& match, const std::function<void(const FoundRow&)>& show)
{
    std::optional<FoundRow> row;
    // The first row is the one with the lowest ID. If reading it fails, the error is reported and
    // the window keeps its fields, state and list.
    if (!runReported(QStringLiteral("Finding the journal rows"), [&] { row = firstRow(m_setup.table, match); }))
        return;
    if (!row) {
        nothingFound();
        return;
    }
    show(*row);
    setState(State::Found);
    // Listing is reported separately: if it fails, the row found stays in the fields and can still
    // be deleted.
    runReported(QStringLiteral("Listing the rows found"), [&] {
        fillListMatching(match);
        // The list is sorted by findOrder and the row shown was chosen by ID, so it may stand
        // anywhere in the list and is located by its key.
        ListView1->showKey((*row)["ID"].toLongLong()); // the row shown, highlighted
    });
}

void JournalWindow::nothingFound()
{
    MessageBox::warning(QStringLiteral("No Result found!"));
    setState(State::NothingFound);
    ClearFields();
    // This also replaces the remembered fill, so a later refillList brings back the standard list
    // and not that of an earlier find.
    runReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
}

void JournalWindow::onMousePress(QAbstractButton* button, std::function<void()> handler)
{
    new MousePressWatcher(button, std::move(handler));
}

// Checks come first and writes last: each refusal returns before the journal row is inserted. The
// outcome starts as NoProductRow and is replaced as the steps find otherwise.
JournalWindow::StockResult JournalWindow::writeStockMovement(const StockMovement& movement)
{
    StockResult result;
    result.outcome = StockOutcome::NoProductRow;
    if (!std::isfinite(movement.change)) {
        result.outcome = StockOutcome::NotFinite;
        return result;
    }
    m_db.transaction([&] {
        // The product as it is now, not as the lookup read it: another program may have changed it since. It must
        // still carry the text the window shows for it; when it does not, whether it still carries the text it was
        // matched by tells the user's change of the text from another program's change of the row.
        // Locked until the commit: another desk's movement of the same row waits for this one's new quantity.
        m_db.Query(QStringLiteral("select qty, critical_level, %1 = ?, %1 = ? from product_table where ID = ? "
                                  "for update")
                       .arg(movement.productColumn),
                   {movement.productText, movement.matchedText, SqlParam::recordId(movement.productId)});
        if (m_db.AtEnd()) {
            m_db.CloseResult();
            result.outcome = StockOutcome::ProductGone;
            return;
        }
        // Column 2 tells whether the row carries the text shown, column 3 whether it carries the
        // text matched. Matched "A1", window now "A2", row still "A1": 0 and 1, so the user
        // changed the text and NoProductRow stands. Window still "A1", row now "B1": 0 and 0, so
        // the outcome is ProductGone.
        if (m_db.FieldText(2) != QLatin1String("1")) {
            if (m_db.FieldText(3) != QLatin1String("1"))
                result.outcome = StockOutcome::ProductGone;
            m_db.CloseResult();
            return;
        }
        const QString currentQty = m_db.FieldText(0);
        result.criticalLevel = movement.criticalLevel.value_or(m_db.FieldText(1));
        m_db.CloseResult();
        // Two finite numbers can still overflow when added, so the sum is tested as well as the
        // change.
        const std::optional<QString> newQty = finiteNumberText(leadingNumber(currentQty) + movement.change);
        if (!newQty) {
            result.outcome = StockOutcome::NotFinite;
            return;
        }
        result.newQty = *newQty;
        // The comparison is strict. With quantity 10 and change -4 the new quantity is 6: a
        // critical level of 8 is above it and sets the flag, a level of 6 does not.
        result.belowCritical = leadingNumber(result.criticalLevel) > leadingNumber(result.newQty);

        movement.insertJournalRow();
        const SqlParam id = SqlParam::recordId(movement.productId);
        // Below the critical level the status always becomes StatusNeedToOrder. Otherwise
        // StatusOnGoing is written only when writesOnGoing is set; without it the status column
        // keeps its value, even an earlier StatusNeedToOrder.
        if (result.belowCritical || movement.writesOnGoing)
            m_db.Execute(QStringLiteral("update product_table set qty = ?, status = ? where ID = ?"),
                         {result.newQty, result.belowCritical ? StatusNeedToOrder : StatusOnGoing, id});
        else
            m_db.Execute(QStringLiteral("update product_table set qty = ? where ID = ?"), {result.newQty, id});
        result.outcome = StockOutcome::Saved;
    });
    return result;
}

bool JournalWindow::saveStockMovement(const StockMovement& movement, StockResult& result)
{
    if (!runReported(movement.action, [&] { result = writeStockMovement(movement); })) {
        // When the movement throws, the assignment to result does not happen and it still holds
        // what the caller passed in, so the outcome is set here.
        result.outcome = StockOutcome::Failed;
        return false; // nothing was written; the window keeps its state and what was typed
    }
    switch (result.outcome) {
    case StockOutcome::Saved:
        return true;
    case StockOutcome::Failed:
        return false;
    case StockOutcome::NotFinite:
        MessageBox::warning(NotFiniteMessage);
        return false;
    case StockOutcome::NoProductRow:
        MessageBox::warning(movement.noProductMessage);
        return false;
    case StockOutcome::ProductGone:
        MessageBox::warning(ProductGoneMessage);
        return false;
    }
    return false;
}

void JournalWindow::finishSave()
{
    setState(State::Idle);
    ClearFields();
    // The movement is already committed, so a list that fails to refresh is reported as a refresh
    // problem and does not undo the save.
    runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
    focusAfterSave();
}

void JournalWindow::focusAfterSave()
{
    // A disabled button cannot take the focus, so the idle state, which enables Add, has to be set
    // first.
    cmdadd->setFocus(Qt::OtherFocusReason);
}

void JournalWindow::add()
{
    // The state comes first because it enables the entry fields, and the focus can go only to an
    // enabled one.
    setState(State::Adding);
    if (m_setup.addClearsFields)
        ClearFields();
    if (QWidget* focus = addFocusField())
        focus->setFocus();
}

void JournalWindow::remove()
{
    if (!MessageBox::askYesNo(QStringLiteral("Are you sure you want to delete this/these item(s)?"),
                              QStringLiteral("Confirmation"), MessageBox::Icon::Critical))
        return;
    bool gone = false;
    const bool deleted = runReported(QStringLiteral("Deleting the journal row"), [&] {
        m_db.Execute(QStringLiteral("delete from %1 where ID = ?").arg(m_setup.table),
                     {SqlParam::recordId(TXTID->text())});
        // A delete that matches no row is not an error, so the number of changed rows tells
        // whether the row was still there. Either way the list is refreshed and the window goes
        // idle.
        gone = m_db.changes() == 0;
    });
    if (!deleted)
        return;
    // Another window or program deleted the row first: say so rather than claim the delete.
    MessageBox::warning(gone ? RecordGoneMessage : QStringLiteral("Existing Record has been deleted!"));
    runRefreshReported(QStringLiteral("Refreshing the list"), [&] { FillList(); });
    ClearFields();
    setState(State::Idle);
}

void JournalWindow::reset(bool clearFields)
{
    // The year is read again here, so a working year changed since Load takes effect after a
    // cancel or close.
    lblyear->setText(workingYear());
    setState(State::Idle);
    if (clearFields)
        ClearFields();
}

void JournalWindow::cancel()
{
    reset(true);
    runRefreshReported(QStringLiteral("Refreshing the lists"), [&] {
        FillList();
        cancelRefills();
    });
}

void JournalWindow::close()
{
    // This method hides QWidget::close: the window is hidden and reset, not destroyed. With
    // closeClearsFields off, the entries are still there when it is shown again.
    hideWindow();
    reset(m_setup.closeClearsFields);
    runRefreshReported(QStringLiteral("Refreshing the lists"), [&] {
        FillList();
        closeRefills();
    });
}

void JournalWindow::listRowClicked(int row)
{
    // A row that is gone ends the click before TXTID changes, so Delete is not aimed at a missing
    // row. The refill repeats the last list, which keeps the rows of a find in view.
    if (!clickedRowStored(ListView1, row, m_setup.table, [this] { refillList(); }))
        return;
    ignoreErrors([&] { TXTID->setText(ListView1->text(row, 0)); });
    showListRow(row);
    ignoreErrors([&] { setState(State::Picked); });
}
