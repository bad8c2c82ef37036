#pragma once

#include "data/databaseconnection.h"

#include <memory>
#include <QWidget>

class QLineEdit;
class QPushButton;
class MainWindow;

// The login: checks a user name and password against security_tbl and hands over to the main window.
// Hidden, never closed, after a successful login.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Opens the connection; on failure shows the driver's text and returns false (the program cannot run).
    bool Load();
    // The main window, once a login succeeded.
    MainWindow* mainWindow() const { return m_main.get(); }

    QLineEdit* txtusername;
    QLineEdit* txtpassword;
    QPushButton* cmdok;
    QPushButton* cmdcancel;

signals:
    // Cancel, the close box, or the main window's end: the program ends.
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdok_Click();
    void cmdcancel_Click();
    void enterMainWindow(const QString& userName, const QString& position);

    DatabaseConnection m_db;
    std::unique_ptr<MainWindow> m_main;
};
