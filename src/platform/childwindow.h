#pragma once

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

protected:
    // Hides the window without unloading it (its sub-window frame, when it has one).
    void hideWindow();
};
