#include "platform/listview.h"

#include "platform/pagedrowsmodel.h"

#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>

ListView::ListView(const QStringList& headers, QWidget* parent)
    : QTableView(parent), m_model(new PagedRowsModel(headers, this))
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
    for (int c = 0; c < headers.size(); ++c)
        columns->resizeSection(c, qMax(90, fontMetrics().horizontalAdvance(headers[c]) + 24));

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) { emit rowClicked(index.row()); });
}

void ListView::fill(DatabaseConnection& db, const QString& statement, const std::vector<ColumnRef>& columns,
                    const SqlParams& params)
{
    m_model->fill(db, statement, columns, params);
    if (!m_fitted && m_model->rowCount() > 0) {
        m_fitted = true;
        fitColumnsToSample();
    }
}

void ListView::fitColumnsToSample()
{
    const int sample = std::min(m_model->rowCount(), PagedRowsModel::PageRows);
    const int widest = fontMetrics().averageCharWidth() * 40;
    QHeaderView* columns = horizontalHeader();
    for (int c = 0; c < m_model->columnCount() - 1; ++c) { // the last column stretches
        int width = 0;
        for (int row = 0; row < sample; ++row)
            width = std::max(width, fontMetrics().horizontalAdvance(
                                        m_model->data(m_model->index(row, c), Qt::DisplayRole).toString()));
        width = std::min(width + 16, widest);
        if (width > columns->sectionSize(c))
            columns->resizeSection(c, width);
    }
}

void ListView::keyPressEvent(QKeyEvent* event)
{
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
        if (rowCount() == 0)
            return {};
        const int column = std::max(0, currentIndex().column());
        return m_model->index(cursorAction == MoveHome ? 0 : rowCount() - 1, column);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void ListView::clear()
{
    m_model->clear();
}

int ListView::rowCount() const
{
    return m_model->rowCount();
}

int ListView::columnCount() const
{
    return m_model->columnCount();
}

QString ListView::text(int row, int column) const
{
    return m_model->text(row, column);
}

qint64 ListView::key(int row) const
{
    return m_model->key(row);
}

bool ListView::showKey(qint64 key)
{
    const int row = m_model->rowOfKey(key);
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
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex index = m_model->index(row, 0);
    setCurrentIndex(index);
    scrollTo(index);
    emit rowClicked(row);
}
