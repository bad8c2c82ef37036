#include "platform/listview.h"

#include "platform/listexport.h"
#include "platform/pagedrowsmodel.h"

#include <algorithm>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace {
constexpr int StepsUnpaintedMs = 300;
} // namespace

ListView::ListView(const QStringList& headers, QWidget* parent)
    : QTableView(parent), m_model(new PagedRowsModel(headers, this)),
      m_copy(new QAction(QStringLiteral("&Copy"), this)),
      m_export(new QAction(QStringLiteral("&Export to CSV\u2026"), this)),
      m_sizedFromOutside(size_t(headers.size()), false)
{
    // A table view lays out rows arithmetically; a tree view keeps an item per row (a million rows cost it
    // over 100 ms and 30 MB more per fill).
    setModel(m_model);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView* columns = horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setHighlightSections(false);
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    columns->setStretchLastSection(true);
    // Fitting a column to its contents (a double click on its edge, or a fill) measures the rows in view and
    // never more than a page, whatever the length of the list.
    columns->setResizeContentsPrecision(PagedRowsModel::PageRows);
    {
        const QScopedValueRollback sizing(m_sizing, true);
        for (int c = 0; c < headers.size(); ++c)
            columns->resizeSection(c, std::max(90, columns->sectionSizeHint(c)));
    }
    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        // The last column stretches with the list: its width follows the window, not a choice.
        if (m_sizing || (horizontalHeader()->stretchLastSection() && column == columnCount() - 1))
            return;
        if (column >= 0 && size_t(column) < m_sizedFromOutside.size())
            m_sizedFromOutside[size_t(column)] = true;
    });

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) { emit rowClicked(index.row()); });
    // The bottom of a list whose keys are still being read is not its last row: taken there (the scroll bar dragged
    // down, Ctrl+End), the list reads the rest and shows its end.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_model->readingKeys() || value <= 0 || value < verticalScrollBar()->maximum())
            return;
        QTimer::singleShot(0, this, [this] {
            if (!m_model->readingKeys())
                return;
            m_model->finishKeys();
            updateGeometries(); // the scroll bar's range, which would follow the rows only at the next layout
            scrollToBottom();
        });
    });

    m_copy->setObjectName(QStringLiteral("copyRows"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copy->setShortcutVisibleInContextMenu(true);
    connect(m_copy, &QAction::triggered, this, &ListView::copySelectedRows);
    m_export->setObjectName(QStringLiteral("exportCsv"));
    connect(m_export, &QAction::triggered, this, &ListView::chooseAndExportToCsv);
}

void ListView::fill(DatabaseConnection& db, const QString& statement, const std::vector<ColumnRef>& columns,
                    const SqlParams& params, const KeyReader& readKeys)
{
    m_model->fill(db, statement, columns, params, readKeys);
    fitColumns();
    // The rest of the keys wait for the first screen to be shown: a step before the paint would only delay it. A list
    // that is not painted (a hidden one) starts them a little later.
    m_stepsAfterPaint = m_model->readingKeys();
    if (m_stepsAfterPaint)
        QTimer::singleShot(StepsUnpaintedMs, this, [this] {
            if (!m_stepsAfterPaint)
                return;
            m_stepsAfterPaint = false;
            m_model->startSteps();
        });
}

void ListView::fitColumns()
{
    if (m_model->rowCount() == 0)
        return;
    // A column of long texts (a description, remarks) stops here; its tooltip shows the rest.
    const int widest = fontMetrics().averageCharWidth() * 40;
    QHeaderView* columns = horizontalHeader();
    const QScopedValueRollback sizing(m_sizing, true);
    for (int c = 0; c < columnCount(); ++c) {
        if (m_sizedFromOutside[size_t(c)])
            continue;
        // sizeHintForColumn measures what the cells show (at most 1,000 characters) of the rows in view.
        const int wanted = std::max(columns->sectionSizeHint(c), std::min(widest, sizeHintForColumn(c)));
        if (wanted > columns->sectionSize(c))
            columns->resizeSection(c, wanted);
    }
}

bool ListView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Paint && m_stepsAfterPaint) {
        m_stepsAfterPaint = false;
        m_model->startSteps();
    }
    return handled;
}

bool ListView::event(QEvent* event)
{
    // Ctrl+C in a list copies its rows, even where a window's own shortcut uses the same keys.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelectedRows();
        event->accept();
        return;
    }
    // Shift+F10 opens the context menu as the menu key does; the X11 and Wayland platforms send a context menu
    // event for the menu key only.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint centre = viewport()->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, centre, viewport()->mapToGlobal(centre));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    // Enter on a row acts as a click, so the lists work from the keyboard.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowClicked(currentIndex().row());
        return;
    }
    const int before = currentIndex().isValid() ? currentIndex().row() : -1;
    QTableView::keyPressEvent(event);
    const int after = currentIndex().isValid() ? currentIndex().row() : -1;
    if (after >= 0 && after != before)
        emit rowClicked(after);
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row, as in a report list, not to the first and last column.
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        const int rows = cursorAction == MoveHome ? m_model->rowCount() : rowCount();
        if (rows == 0)
            return {};
        const int column = std::max(0, currentIndex().column());
        return m_model->index(cursorAction == MoveHome ? 0 : rows - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListView::clear()
{
    m_model->clear();
}

int ListView::rowCount() const
{
    return m_model->allRowCount();
}

bool ListView::readingKeys() const
{
    return m_model->readingKeys();
}

bool ListView::finishKeys()
{
    return m_model->finishKeys();
}

std::vector<QString> ListView::lastRow() const
{
    const qint64 last = m_model->lastKey();
    if (last < 0)
        return {};
    if (!m_model->readingKeys()) {
        std::vector<QString> cells;
        const int row = m_model->rowCount() - 1;
        for (int c = 0; c < columnCount(); ++c)
            cells.push_back(m_model->text(row, c));
        return cells;
    }
    return m_model->rowOfKeyCells(last);
}

int ListView::columnCount() const
{
    return m_model->columnCount();
}

QString ListView::text(int row, int column) const
{
    if (row >= m_model->rowCount())
        m_model->finishKeys();
    return m_model->text(row, column);
}

qint64 ListView::key(int row) const
{
    if (row >= m_model->rowCount())
        m_model->finishKeys();
    return m_model->key(row);
}

bool ListView::showKey(qint64 key)
{
    int row = m_model->rowOfKey(key);
    if (row < 0 && m_model->readingKeys()) {
        m_model->finishKeys();
        row = m_model->rowOfKey(key);
    }
    if (row < 0) {
        selectionModel()->clear();
        return false;
    }
    const QModelIndex index = m_model->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

void ListView::clickRow(int row)
{
    if (row >= m_model->rowCount())
        m_model->finishKeys();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
    emit rowClicked(row);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the context menu over the highlighted row, which the fields show; moving the
    // highlight without them would copy one row while the window shows another.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ListView::contextMenuEvent(QContextMenuEvent* event)
{
    m_copy->setEnabled(selectionModel()->hasSelection());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("listMenu"));
    menu.addAction(m_copy);
    menu.addAction(m_export);
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        // From the keyboard: under the highlighted row when it is in view, else at the top of the rows.
        const QRect row = currentIndex().isValid() ? visualRect(currentIndex()) : QRect();
        at = viewport()->mapToGlobal(viewport()->rect().intersects(row) ? row.bottomLeft() : QPoint(0, 0));
    }
    menu.exec(at);
    event->accept();
}

QString ListView::selectedRowsText() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return tabSeparatedRows(*m_model, rows);
}

void ListView::copySelectedRows()
{
    if (!selectionModel()->hasSelection())
        return;
    QGuiApplication::clipboard()->setText(selectedRowsText());
}

bool ListView::exportToCsv(const QString& path)
{
    return exportCsv(*m_model, path, this);
}

void ListView::chooseAndExportToCsv()
{
    // The file is named after the window the list is in.
    QString name;
    for (const QWidget* w = parentWidget(); w && name.isEmpty(); w = w->parentWidget())
        name = w->windowTitle();
    const QString path = chooseCsvFile(this, name);
    if (!path.isEmpty())
        exportToCsv(path);
}
