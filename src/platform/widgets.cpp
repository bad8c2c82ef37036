/*
 * Builds the windows' controls with their shared fonts, limits and shadows, and lays labelled
 * fields out in a framed grid. The make functions return a widget owned by the parent they are
 * given; buttons get their shadow there, while text boxes and combos get one when
 * FieldBlock::addField places them. FieldBlock counts rows per column, so fields stand in the
 * order they are added. setComboEntries and setComboText keep change handlers from running for a
 * text that ends up the same.
 */
#include "platform/widgets.h"

#include <algorithm>

#include "platform/offsetshadow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

QFont uiFont(const QString& family, double pointSize, bool bold)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont buttonFont()
{
    QFont font;
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

void setEnabledStates(const std::vector<QWidget*>& widgets, const std::vector<bool>& flags)
{
    // The shorter list sets the limit: with three widgets and two flags the third widget keeps its
    // state.
    for (size_t i = 0; i < widgets.size() && i < flags.size(); ++i)
        widgets[i]->setEnabled(flags[i]);
}

void applyShadow(QWidget* widget)
{
    OffsetShadow::cast(widget, QPoint(3, 3), QColor(0, 0, 0, 170));
}

bool hasShadow(const QWidget* widget)
{
    return OffsetShadow::of(widget) != nullptr;
}

void removeShadow(QWidget* widget)
{
    OffsetShadow::remove(widget);
}

QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setFont(buttonFont());
    // Inside a QDialog buttons are auto-default, so Enter in a text box could press one of them.
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
    applyShadow(button);
    return button;
}

QLineEdit* makeLineEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // QLineEdit cuts text at 32767 characters unless its limit is raised.
    edit->setMaxLength(1 << 24);
    return edit;
}

QLineEdit* makeHiddenLineEdit(const QString& objectName, QWidget* parent)
{
    QLineEdit* box = makeLineEdit(objectName, parent);
    box->setVisible(false);
    return box;
}

QComboBox* makeEditableCombo(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Must follow setEditable, which creates the line edit together with the default completer
    // removed here.
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    box->lineEdit()->setMaxLength(1 << 24);
    if (auto* popup = qobject_cast<QListView*>(box->view()))
        popup->setUniformItemSizes(true); // opening a pop-up of 100,000 entries stays instant
    return box;
}

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(QString(), 9, true));
    return label;
}

void setComboEntries(QComboBox* box, const QStringList& entries, ComboText text)
{
    const QString before = box->currentText();
    {
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(entries);
        // Adding to an empty box selects its first entry. Undoing that also clears the edit text,
        // so the kept text goes back in afterwards.
        box->setCurrentIndex(-1);
        box->setEditText(text == ComboText::Keep ? before : QString());
    }
    // The blocked signal is made up for here: a box emptied of "abc" reports once, one that was
    // already empty does not.
    if (text == ComboText::Empty && !before.isEmpty())
        emit box->editTextChanged(QString());
}

void setComboText(QComboBox* box, const QString& text)
{
    // Writing an equal text would still move the cursor to the end and drop the selection and undo
    // history.
    if (box->currentText() != text)
        box->setEditText(text);
}

FieldBlock::FieldBlock(int columns, QWidget* parent)
    : QFrame(parent), m_grid(new QGridLayout(this)), m_nextRow(size_t(columns), 0)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c * 2 + 1, 1);
}

// The column must be below the count given to the constructor, as m_nextRow is indexed unchecked.
// The third field of column 1 lands in row 2, its label in grid column 2 and the field in grid
// column 3.
QLabel* FieldBlock::addField(int column, const QString& label, QWidget* field)
{
    auto* caption = makeLabel(label, this);
    caption->setBuddy(field);
    // Label and field share their top line, also beside a taller field in the other column.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    static const int lineHeight = QLineEdit().sizeHint().height();
    caption->setMinimumHeight(lineHeight);
    const int row = m_nextRow[size_t(column)]++;
    m_grid->addWidget(caption, row, column * 2, Qt::AlignLeft | Qt::AlignTop);
    m_grid->addWidget(field, row, column * 2 + 1, Qt::AlignTop);
    // A compound field whose parts cast their own shadows (a choice list's box and buttons) gets none of its
    // own: both together draw a dark band.
    const QList<QWidget*> parts = field->findChildren<QWidget*>();
    // Comes after m_grid->addWidget, which makes this block the field's parent; the shadow needs
    // that parent.
    if (!hasShadow(field) && std::none_of(parts.begin(), parts.end(), hasShadow))
        applyShadow(field);
    return caption;
}

void FieldBlock::addWidget(int column, QWidget* widget)
{
    const int row = m_nextRow[size_t(column)]++;
    m_grid->addWidget(widget, row, column * 2, 1, 2);
}

void setTabChain(const std::vector<QWidget*>& widgets)
{
    // Front to back, since each call moves the second widget right behind the first: for A, B, C
    // it links A to B, then B to C.
    for (size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}
