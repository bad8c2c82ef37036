#pragma once

#include "app/windowcatalog.h"
#include "data/databaseconnection.h"

#include <functional>
#include <QHash>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>

class ChildWindow;
class QAction;
class QDate;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTime;
class QTimer;
class AboutBox;

// Makes the window of a kind, or nullptr when there is none.
using ChildWindowFactory = std::function<ChildWindow*(const QString& kind)>;

// "Date: " and the date as month name-day-year, e.g. "Date: March-05-2017".
QString dateCaption(const QDate& date, const QLocale& locale = QLocale());
// "Time: " and the time on the 12-hour clock with the locale's designator, e.g. "Time: 02:05:09 PM".
QString clockCaption(const QTime& time, const QLocale& locale = QLocale());

// The frame of the program after login: the menu that shows every child window, and the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // How a command treats a failing step: skipped silently, or reported in the database error box.
    enum class Errors
    {
        Ignore,
        Report
    };

    explicit MainWindow(ChildWindowFactory factory = createChildWindow, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens the window's connection, writes the date panel and starts the clock.
    void Load();
    // The account that logged in; decides once whether MAINTENANCE > Security can be chosen.
    void setAccount(const QString& userName, const QString& position);
    const QString& userName() const { return m_userName; }
    const QString& position() const { return m_position; }

    // Status panel 1, 2 or 3.
    QLabel* statusPanel(int number) const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    // Serves the reports.
    DatabaseConnection& connection() { return m_db; }

    // Shows the one window of a kind maximised: made and loaded if there is none, else only brought to the front.
    void showChildWindow(const QString& kind, Errors errors);
    void showSystemInformation();
    // One tick of Timer1.
    void Timer1_Timer();

    QMenu* mnutransaction;
    QAction* mnuOutGoing;
    QAction* mnuInComing;
    QMenu* mnusuppliercategory;
    QAction* mnusupplierdelivery;
    QMenu* mnucustomercategory;
    QAction* mnucustomerdelivery;
    QAction* mnucustomerreturn;
    QMenu* mnuinquiry;
    QAction* mnustockonhand;
    QMenu* mnuProd;
    QAction* mnuImport;
    QMenu* mnumaintenance;
    QAction* mnucustomer;
    QAction* mnuProduct;
    QAction* mnusupplier;
    QAction* mnuemployee;
    QAction* mnusecurity;
    QMenu* mnureport;
    QAction* mnucustomerreport;
    QAction* mnuproductreport;
    QMenu* mnuabout;
    QAction* mnusysteminformation;
    QAction* mnuexit;
    QTimer* Timer1;

signals:
    // Log off or the close box: the program ends.
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    bool securityAllowed(const QString& position);
    void logOff();

    ChildWindowFactory m_factory;
    DatabaseConnection m_db;
    QMdiArea* m_mdiArea;
    QLabel* m_panels[3];
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    QPointer<AboutBox> m_about;
    QString m_userName;
    QString m_position;
};
