#include "app/mainwindow.h"

#include "app/aboutbox.h"
#include "app/shellart.h"
#include "platform/buttonmnemonics.h"
#include "platform/childwindow.h"
#include "platform/databaseerrorreport.h"
#include "platform/ignoreerrors.h"
#include "platform/messagebox.h"
#include "reports/datareports.h"
#include "reports/reportcommand.h"

#include <algorithm>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

namespace {

const QString Administrator = QStringLiteral("Administrator");

// The workspace behind the child windows: the system's workspace colour with the program's picture in the middle.
class Workspace : public QMdiArea
{
public:
    explicit Workspace(QWidget* parent) : QMdiArea(parent), m_picture(shelvesPicture(QSize(420, 260), true)) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMdiArea::paintEvent(event);
        QPainter painter(viewport());
        QRect place(QPoint(), m_picture.size());
        place.moveCenter(viewport()->rect().center());
        painter.drawPixmap(place, m_picture);
    }

private:
    QPixmap m_picture;
};

// A step of a menu command. Even a reporting command lets no failure through to the event loop.
template <class Step> bool runStep(MainWindow::Errors errors, const QString& action, Step&& step)
{
    if (errors == MainWindow::Errors::Ignore)
        return ignoreErrors(step);
    bool done = false;
    ignoreErrors([&] { done = runReported(action, step); });
    return done;
}

QMenu* addMenu(QWidget* under, const char* name, const QString& caption)
{
    auto* menu = new QMenu(caption, under);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    if (auto* bar = qobject_cast<QMenuBar*>(under))
        bar->addMenu(menu);
    else
        qobject_cast<QMenu*>(under)->addMenu(menu);
    return menu;
}

QAction* addCommand(QWidget* under, const char* name, const QString& caption)
{
    auto* action = new QAction(caption, under);
    action->setObjectName(QLatin1String(name));
    under->addAction(action);
    return action;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString dateCaption(const QDate& date, const QLocale& locale)
{
    return QStringLiteral("Date: %1-%2-%3")
        .arg(locale.standaloneMonthName(date.month(), QLocale::LongFormat), twoDigits(date.day()),
             QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
}

QString clockCaption(const QTime& time, const QLocale& locale)
{
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("Time: %1:%2:%3 %4")
        .arg(twoDigits(hour), twoDigits(time.minute()), twoDigits(time.second()),
             time.hour() < 12 ? locale.amText() : locale.pmText());
}

MainWindow::MainWindow(ChildWindowFactory factory, QWidget* parent)
    : QMainWindow(parent), m_factory(std::move(factory)), m_mdiArea(new Workspace(this))
{
    setObjectName(QStringLiteral("mdimainmenu"));
    setWindowTitle(QStringLiteral("Main Menu"));
    m_mdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdiArea);
    buildMenus();
    buildStatusBar();
    // Alt and a letter press the active window's button before a menu title of the same letter.
    new ButtonMnemonics(this, [this]() -> QWidget* {
        QMdiSubWindow* active = m_mdiArea->activeSubWindow();
        return active ? active->widget() : nullptr;
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);

    // The size and place it takes when restored from maximised.
    resize(1024, 700);
    centreOnScreen(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto show = [this](QAction* action, const QString& kind, Errors errors) {
        connect(action, &QAction::triggered, this, [this, kind, errors] { showChildWindow(kind, errors); });
    };

    mnutransaction = addMenu(bar, "mnutransaction", QStringLiteral("&TRANSACTION          "));
    mnuOutGoing = addCommand(mnutransaction, "mnuOutGoing", QStringLiteral("&Out-Going"));
    show(mnuOutGoing, WindowKind::outgoing, Errors::Ignore);
    mnuInComing = addCommand(mnutransaction, "mnuInComing", QStringLiteral("In-Coming"));
    show(mnuInComing, WindowKind::incoming, Errors::Report);
    mnusuppliercategory = addMenu(mnutransaction, "mnusuppliercategory", QStringLiteral("Supp&lier"));
    mnusuppliercategory->menuAction()->setVisible(false);
    mnusupplierdelivery =
        addCommand(mnusuppliercategory, "mnusupplierdelivery", QStringLiteral("Suppli&er Deliveries"));
    show(mnusupplierdelivery, WindowKind::outgoing, Errors::Ignore);
    mnucustomercategory = addMenu(mnutransaction, "mnucustomercategory", QStringLiteral("Cus&tomer"));
    mnucustomercategory->menuAction()->setVisible(false);
    mnucustomerdelivery = addCommand(mnucustomercategory, "mnucustomerdelivery", QStringLiteral("Incoming Deliveries"));
    show(mnucustomerdelivery, WindowKind::customerDelivery, Errors::Report);
    mnucustomerreturn = addCommand(mnucustomercategory, "mnucustomerreturn", QStringLiteral("Customer Return"));
    show(mnucustomerreturn, WindowKind::customerReturn, Errors::Ignore);

    mnuinquiry = addMenu(bar, "mnuinquiry", QStringLiteral("&INQUIRY         "));
    mnustockonhand = addCommand(mnuinquiry, "mnustockonhand", QStringLiteral("Stock on Hand"));
    show(mnustockonhand, WindowKind::stockOnHand, Errors::Ignore);

    // Choosing the PRODUCT title is itself the command; its drop-down opens as well.
    mnuProd = addMenu(bar, "mnuProd", QStringLiteral("PRODUCT         "));
    connect(mnuProd, &QMenu::aboutToShow, this, [this] { showChildWindow(WindowKind::product, Errors::Ignore); });
    mnuImport = addCommand(mnuProd, "mnuImport", QStringLiteral("Import"));

    mnumaintenance = addMenu(bar, "mnumaintenance", QStringLiteral("&MAINTENANCE      "));
    mnucustomer = addCommand(mnumaintenance, "mnucustomer", QStringLiteral("C&ustomer"));
    show(mnucustomer, WindowKind::customer, Errors::Ignore);
    mnuProduct = addCommand(mnumaintenance, "mnuProduct", QStringLiteral("&Product"));
    mnuProduct->setVisible(false);
    show(mnuProduct, WindowKind::incoming, Errors::Report);
    mnusupplier = addCommand(mnumaintenance, "mnusupplier", QStringLiteral("&Supplier"));
    mnusupplier->setVisible(false);
    show(mnusupplier, WindowKind::supplier, Errors::Ignore);
    mnuemployee = addCommand(mnumaintenance, "mnuemployee", QStringLiteral("&Employee"));
    show(mnuemployee, WindowKind::employee, Errors::Ignore);
    mnusecurity = addCommand(mnumaintenance, "mnusecurity", QStringLiteral("&Security"));
    mnusecurity->setEnabled(false); // until the login hands over the account
    show(mnusecurity, WindowKind::security, Errors::Ignore);

    mnureport = addMenu(bar, "mnureport", QStringLiteral("&REPORT      "));
    mnucustomerreport = addCommand(mnureport, "mnucustomerreport", QStringLiteral("C&ustomer"));
    mnuproductreport = addCommand(mnureport, "mnuproductreport", QStringLiteral("&Product"));
    connect(mnucustomerreport, &QAction::triggered, this, [this] { runReport(m_db, DataReport1(), this); });
    connect(mnuproductreport, &QAction::triggered, this, [this] { runReport(m_db, DataReport2(), this); });

    mnuabout = addMenu(bar, "mnuabout", QStringLiteral("&ABOUT        "));
    mnusysteminformation = addCommand(mnuabout, "mnusysteminformation", QStringLiteral("Sy&stem Information"));
    connect(mnusysteminformation, &QAction::triggered, this, &MainWindow::showSystemInformation);

    mnuexit = addCommand(bar, "mnuexit", QStringLiteral("&LOG-OFF"));
    connect(mnuexit, &QAction::triggered, this, &MainWindow::logOff);
}

namespace {
// The second panel, the clock, a little wider than the other two.
int panelWidth(int index)
{
    return index == 1 ? 220 : 200;
}
int panelStretch(int index)
{
    return index == 1 ? 6 : 5;
}
} // namespace

void MainWindow::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(bar);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText); // a user name is shown as typed, never as markup
        panel->setMinimumWidth(panelWidth(i));
        bar->addPermanentWidget(panel, panelStretch(i));
        m_panels[i] = panel;
    }
    // A passing message is drawn left of the panels, where their stretch leaves no room: while one shows, the
    // panels keep only the width of their texts, and take the whole bar again when it goes.
    connect(bar, &QStatusBar::messageChanged, this, [this, bar](const QString& message) {
        const bool room = !message.isEmpty();
        for (QLabel* panel : m_panels)
            bar->removeWidget(panel);
        for (int i = 0; i < 3; ++i) {
            QLabel* panel = m_panels[i];
            // The clock's text changes every second (and is empty before the first): it keeps room for the
            // longest it can be.
            QString widest = panel->text();
            if (i == 1)
                for (const QTime time : {QTime(8, 8, 8), QTime(20, 8, 8)})
                    widest = std::max(widest, clockCaption(time), [panel](const QString& a, const QString& b) {
                        return panel->fontMetrics().horizontalAdvance(a) < panel->fontMetrics().horizontalAdvance(b);
                    });
            const QMargins frame = panel->contentsMargins();
            const int textWidth = panel->fontMetrics().horizontalAdvance(widest + QLatin1Char(' ')) + frame.left() +
                                  frame.right() + 2 * panel->margin();
            panel->setMinimumWidth(room ? 0 : panelWidth(i));
            panel->setMaximumWidth(room ? textWidth : QWIDGETSIZE_MAX);
            bar->addPermanentWidget(panel, room ? 0 : panelStretch(i));
            panel->show();
        }
    });
}

QLabel* MainWindow::statusPanel(int number) const
{
    Q_ASSERT(number >= 1 && number <= 3);
    return m_panels[number - 1];
}

void MainWindow::Load()
{
    ignoreErrors([&] { m_db.Open(); });
    // Written once: the panel keeps the day of the login even past midnight.
    statusPanel(1)->setText(dateCaption(QDate::currentDate()));
    Timer1->start();
    // The print system's plugin loads on first use, a pause of tens of milliseconds: paid here, while the fresh
    // window waits for its first command, it no longer freezes the first report's command.
    QTimer::singleShot(0, this, [] { QPrinterInfo::defaultPrinterName(); });
}

void MainWindow::Timer1_Timer()
{
    statusPanel(2)->setText(clockCaption(QTime::currentTime()));
}

void MainWindow::setAccount(const QString& userName, const QString& position)
{
    m_userName = userName;
    m_position = position;
    mnusecurity->setEnabled(securityAllowed(position));
}

bool MainWindow::securityAllowed(const QString& position)
{
    if (position.compare(Administrator, Qt::CaseInsensitive) == 0)
        return true;
    // Without an administrator account anyone may manage the accounts, so that one can be made. When the
    // accounts cannot be read the entry stays closed to all but administrators.
    bool administratorExists = true;
    ignoreErrors([&] {
        m_db.Query(QStringLiteral("SELECT user_id FROM security_tbl WHERE position = ?"), {Administrator});
        administratorExists = !m_db.AtEnd();
        m_db.CloseResult();
    });
    return !administratorExists;
}

void MainWindow::showChildWindow(const QString& kind, Errors errors)
{
    QPointer<QMdiSubWindow> frame = m_children.value(kind);
    const bool opening = !frame || !frame->isVisible();
    if (!frame) {
        ChildWindow* child = nullptr;
        runStep(errors, tr("Opening the window"), [&] { child = m_factory ? m_factory(kind) : nullptr; });
        if (!child)
            return;
        frame = m_mdiArea->addSubWindow(child);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        m_children.insert(kind, frame);
        const int memoryFailures = memoryFailuresSkipped();
        const bool loaded = runStep(errors, tr("Opening the window"), [&] { child->Load(); });
        if (memoryFailuresSkipped() != memoryFailures) {
            // Even a load that skips failing steps does not show lists left empty for lack of memory.
            reportFailure(tr("Opening the window"), failureReason(std::bad_alloc()), FailureKind::NothingChanged,
                          ErrorTitle);
            delete frame;
            return;
        }
        if (!loaded && errors == Errors::Report) {
            // A load that failed and was reported leaves no half-loaded window behind; the next command retries.
            delete frame;
            return;
        }
        if (!frame)
            return;
    }
    frame->showMaximized();
    m_mdiArea->setActiveSubWindow(frame);
    frame->raise();
    if (opening)
        if (auto* child = qobject_cast<ChildWindow*>(frame->widget()))
            child->focusFirstField();
}

void MainWindow::showSystemInformation()
{
    if (!m_about)
        m_about = new AboutBox(this);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void MainWindow::logOff()
{
    if (MessageBox::askYesNo(QStringLiteral("Log out from the system?"), QStringLiteral("Log Out"),
                             MessageBox::Icon::Information))
        emit programEnd();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit programEnd();
}
