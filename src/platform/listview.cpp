#include "platform/listview.h"

#include <QHeaderView>
#include <QKeyEvent>

void TextRowsModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    m_cells.clear();
    endResetModel();
}

void TextRowsModel::setRows(std::vector<QString>&& cells)
{
    beginResetModel();
    m_cells = std::move(cells);
    m_cells.resize(m_cells.size() - m_cells.size() % size_t(qMax<qsizetype>(1, m_headers.size())));
    endResetModel();
}

void TextRowsModel::clear()
{
    if (m_cells.empty())
        return;
    beginResetModel();
    m_cells.clear();
    endResetModel();
}

QString TextRowsModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_cells[size_t(row) * size_t(m_headers.size()) + size_t(column)];
}

int TextRowsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_headers.isEmpty())
        return 0;
    return int(m_cells.size() / size_t(m_headers.size()));
}

int TextRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant TextRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    QString value = text(index.row(), index.column());
    // Rows keep one height: a multi-line value shows on one line, and whole in its tooltip.
    if (role == Qt::DisplayRole && value.contains(QLatin1Char('\n')))
        value = value.simplified();
    return value;
}

QVariant TextRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return {};
}

ListView::ListView(const QStringList& headers, QWidget* parent) : QTreeView(parent), m_model(new TextRowsModel(this))
{
    m_model->setHeaders(headers);
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    for (int c = 0; c < headers.size(); ++c)
        header()->resizeSection(c, qMax(90, fontMetrics().horizontalAdvance(headers[c]) + 24));
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) { emit rowClicked(index.row()); });
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // Enter on a row acts as a click, so the lists work from the keyboard.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowClicked(currentIndex().row());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::clear()
{
    m_model->clear();
}

void ListView::setRows(std::vector<QString>&& cells)
{
    m_model->setRows(std::move(cells));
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

void ListView::clickRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    setCurrentIndex(m_model->index(row, 0));
    emit rowClicked(row);
}
