#include "stock/journalwindow.h"

#include "data/values.h"
#include "platform/databaseerrorreport.h"
#include "platform/ignoreerrors.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/multilinetext.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
void emptyText(QWidget* field)
{
    if (auto* box = qobject_cast<QComboBox*>(field))
        setComboText(box, QString());
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        setMultiLineText(plain, QString());
}
} // namespace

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
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(10, 10, 13, 13);
    listLayout->addWidget(ListView1);
    applyShadow(ListView1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(entryBlock, 0, 0);
    grid->addWidget(listFrame, 1, 0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    if (sidePanel) {
        grid->addWidget(sidePanel, 0, 1, 2, 1);
        grid->setColumnStretch(1, 1);
    }
    grid->addLayout(buttons, 2, 0, 1, sidePanel ? 2 : 1);
}

void JournalWindow::Load()
{
    ignoreErrors([&] { lblyear->setText(workingYear()); });
    ignoreErrors([&] { m_db.Open(); });
    ignoreErrors([&] { setState(State::Idle); });
    ignoreErrors([&] { ClearFields(); });
    ignoreErrors([&] { FillList(); });
    loadFills();
}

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
        SetButtonStates(true, false, false, false);
        break;
    case State::Adding:
        SetButtonStates(false, false, true, true);
        break;
    case State::Picked:
        SetButtonStates(false, true, false, true);
        break;
    }
    SetFieldStates(fieldStates(state));
}

void JournalWindow::ClearFields()
{
    for (QWidget* field : clearedFields())
        emptyText(field);
}

void JournalWindow::fillRows(ListView* list, const QString& statement, const std::vector<ColumnRef>& columns,
                             const SqlParams& params)
{
    // A failure leaves the list as it was.
    fillListView(list, m_db, statement, columns, params);
}

void JournalWindow::FillList()
{
    fillRows(ListView1, m_setup.listQuery, m_setup.listColumns);
}

void JournalWindow::add()
{
    setState(State::Adding);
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

void JournalWindow::focusAfterSave()
{
    cmdadd->setFocus(Qt::OtherFocusReason);
}

void JournalWindow::reset()
{
    lblyear->setText(workingYear());
    setState(State::Idle);
    ClearFields();
    runRefreshReported(QStringLiteral("Refreshing the lists"), [&] {
        FillList();
        ownRefills();
    });
}

void JournalWindow::cancel()
{
    reset();
}

void JournalWindow::close()
{
    hideWindow();
    reset();
}

void JournalWindow::listRowClicked(int row)
{
    ignoreErrors([&] { TXTID->setText(ListView1->text(row, 0)); });
    showListRow(row);
    ignoreErrors([&] { setState(State::Picked); });
}
