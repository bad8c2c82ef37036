#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

QFont uiFont(const QString& family, double pointSize, bool bold);
// The bold face of the command buttons.
QFont buttonFont();

// Enables or disables each widget by its flag, in order (a window's SetFieldStates).
void setEnabledStates(const std::vector<QWidget*>& widgets, const std::vector<bool>& flags);

// The dark offset shadow behind boxes, buttons and lists (an OffsetShadow; the widget needs its parent first).
void applyShadow(QWidget* widget);
bool hasShadow(const QWidget* widget);
void removeShadow(QWidget* widget);

QPushButton* makeButton(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* makeLineEdit(const QString& objectName, QWidget* parent);
// A box that holds a value the window works with but does not show.
QLineEdit* makeHiddenLineEdit(const QString& objectName, QWidget* parent);
// An editable drop-down box: no completion or insertion of its own, so its text is only what is typed or chosen.
QComboBox* makeEditableCombo(const QString& objectName, QWidget* parent);
QLabel* makeLabel(const QString& text, QWidget* parent);

enum class ComboText
{
    Empty,
    Keep
};

// Empties a box's entries (and its text, unless told to keep it) and adds the entries in one call.
// A box whose text changes reports that change once, after the fill, as a user's edit would.
void setComboEntries(QComboBox* box, const QStringList& entries, ComboText text = ComboText::Empty);

// Sets the text of an editable box; the box's text-change handlers run as for typing.
void setComboText(QComboBox* box, const QString& text);

// A framed block of labelled fields in side-by-side columns.
class FieldBlock : public QFrame
{
    Q_OBJECT
public:
    explicit FieldBlock(int columns, QWidget* parent = nullptr);
    // Adds "label  widget" at the next row of the given column; returns the label.
    QLabel* addField(int column, const QString& label, QWidget* field);
    // Adds a widget that spans the label and field cells (a box with its buttons, say).
    void addWidget(int column, QWidget* widget);

private:
    QGridLayout* m_grid;
    std::vector<int> m_nextRow;
};

// Puts the widgets one after another in the Tab order, in the order given.
void setTabChain(const std::vector<QWidget*>& widgets);
