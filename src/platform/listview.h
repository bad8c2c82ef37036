#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

// Rows of text for a ListView, stored flat: the stock table may hold 100,000 rows.
class TextRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setHeaders(const QStringList& headers);
    // Replaces every row in one reset; cells holds rowCount * columnCount texts, row by row.
    void setRows(std::vector<QString>&& cells);
    void clear();
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    std::vector<QString> m_cells;
};

// A list in report mode: text rows under column headers, whole-row selection, no sorting.
class ListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ListView(const QStringList& headers, QWidget* parent = nullptr);

    void clear();
    void setRows(std::vector<QString>&& cells);
    int rowCount() const;
    int columnCount() const;
    QString text(int row, int column) const;
    // Clicks row programmatically, as a user's click would (tests, keyboard activation).
    void clickRow(int row);

signals:
    void rowClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TextRowsModel* m_model;
};
