#pragma once

#include <QPointer>
#include <QWidget>

// A window shown inside the main window. The main window creates it, runs Load once, and shows it;
// CLOSE hides it and keeps it; the title bar's close box destroys it.
class ChildWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Opens the window's connection and fills it. Runs once per instance, before the first show.
    virtual void Load() = 0;

    // The first control of the window's fields, in the Tab order, that can take the focus now; the window gets the
    // keyboard focus there when it opens.
    QWidget* firstField() const;
    void focusFirstField();

protected:
    // Hides the window without unloading it (its sub-window frame, when it has one).
    void hideWindow();
    // The part of the window that holds its fields (the whole window unless set).
    void setFieldArea(QWidget* area) { m_fieldArea = area; }

private:
    QPointer<QWidget> m_fieldArea;
};
