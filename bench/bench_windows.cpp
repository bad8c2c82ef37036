// What a user waits for, on databases of 10,000, 100,000 and 1,000,000 stock rows, in one run:
//   - a fresh process's first open of each window, from the menu command to the window painted after the
//     event loop has run;
//   - SAVE with its refills, a jump to the last and to the middle row of the largest list, a keystroke's lookup,
//     the commands that list a category or a status;
//   - the peak memory of a process with In-Coming, Out-Going and Stock on Hand open.
// Each figure is printed beside the goal it is held to; where the goal depends on reading every key of a list,
// beside raw SQLite reading those keys through the same index in this run.
//
// Usage: bench_windows [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]
//   DIR keeps the databases between runs (made with "inventory-db demo --rows N"); default /tmp/inventory-bench.
//   Every figure is the median of R fresh processes (default 3). The databases are never changed: SAVE runs on
//   a copy.
#include "app/mdimainmenu.h"
#include "app/windowcatalog.h"
#include "data/databaseconnection.h"
#include "platform/childwindow.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "platform/programdirectory.h"
#include "stock/frmproductmaintenance.h"
#include "stock/frmsupplierdelivery.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The child process: one measurement on a fresh program, printed as "name value" lines.

// Counts the paints of a widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* m_widget;
};

// Runs the event loop until the widget has been painted since `before` and the queue is empty.
void waitForPaint(PaintWatch& watch, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (watch.paints == before && guard.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
}

struct Program
{
    mdimainmenu main;
    Program()
    {
        main.resize(1600, 1000);
        main.Load();
        main.show();
        QApplication::processEvents();
    }
    template <class Window> Window* window()
    {
        for (QMdiSubWindow* frame : main.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<Window*>(frame->widget()))
                return w;
        return nullptr;
    }
    ChildWindow* active() const
    {
        QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
        return frame ? qobject_cast<ChildWindow*>(frame->widget()) : nullptr;
    }
};

QAction* menuCommand(Program& program, const QString& kind)
{
    if (kind == WindowKind::incoming)
        return program.main.mnuInComing;
    if (kind == WindowKind::outgoing)
        return program.main.mnuOutGoing;
    if (kind == WindowKind::stockOnHand)
        return program.main.mnustockonhand;
    return program.main.mnucustomer;
}

// Opens a window by its menu command; the time until its (first) list is painted and the loop is idle.
double openWindow(Program& program, const QString& kind)
{
    QElapsedTimer timer;
    timer.start();
    menuCommand(program, kind)->trigger();
    ChildWindow* window = program.active();
    auto* list = window ? window->findChild<ListView*>(QStringLiteral("ListView1")) : nullptr;
    if (!list)
        return -1;
    PaintWatch watch(list->viewport());
    waitForPaint(watch, 0);
    return elapsedMs(timer);
}

// Clicks a button and waits for the list to be painted again.
double clickAndPaint(QWidget* window, const QString& button, ListView* list)
{
    PaintWatch watch(list->viewport());
    QElapsedTimer timer;
    timer.start();
    window->findChild<QPushButton*>(button)->click();
    waitForPaint(watch, 0);
    return elapsedMs(timer);
}

void chooseCategory(QComboBox* box, const QString& category)
{
    const int entry = box->findText(category);
    box->setCurrentIndex(entry);
    emit box->activated(entry);
}

int child(const QString& what, const QString& kind, const QString& category)
{
    MessageBox::setTestHandler([](const MessageBox::Shown& box) {
        return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
    });
    Program program;
    const auto print = [](const char* name, double value) { std::printf("%s %.3f\n", name, value); };

    if (what == QLatin1String("open")) {
        print("open", openWindow(program, kind));
        print("peak", double(peakKilobytes()) / 1024.0);
    } else if (what == QLatin1String("jump")) {
        openWindow(program, kind);
        auto* list = program.active()->findChild<ListView*>(kind == WindowKind::outgoing ? QStringLiteral("ListView2")
                                                                                         : QStringLiteral("ListView1"));
        for (const char* where : {"end", "middle"}) {
            PaintWatch watch(list->viewport());
            QElapsedTimer timer;
            timer.start();
            if (QLatin1String(where) == QLatin1String("end"))
                list->scrollToBottom();
            else
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            waitForPaint(watch, 0);
            print(where, elapsedMs(timer));
        }
    } else if (what == QLatin1String("save") && kind == WindowKind::incoming) {
        openWindow(program, kind);
        auto* w = program.window<frmproductmaintenance>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        w->txtcode->setText(QStringLiteral("BENCH-1"));
        w->txtqty->setText(QStringLiteral("5"));
        w->txtCategory->setEditText(category);
        QApplication::processEvents();
        print("save",
              clickAndPaint(w, QStringLiteral("cmdsave"), w->findChild<ListView*>(QStringLiteral("ListView1"))));
    } else if (what == QLatin1String("save") && kind == WindowKind::outgoing) {
        openWindow(program, kind);
        auto* w = program.window<frmsupplierdelivery>();
        w->findChild<QPushButton*>(QStringLiteral("cmdadd"))->click();
        QElapsedTimer timer;
        timer.start();
        chooseCategory(w->txtCategory, category);
        print("choose", elapsedMs(timer));
        w->txtquantity->setText(QStringLiteral("1"));
        QApplication::processEvents();
        print("save", clickAndPaint(w, QStringLiteral("cmdsave"), w->ListView2));
    } else if (what == QLatin1String("keystroke")) {
        openWindow(program, WindowKind::incoming);
        QLineEdit* edit = program.window<frmproductmaintenance>()->txtCategory->lineEdit();
        edit->setText(category.left(category.size() - 1).toLower());
        const QString last = category.right(1).toLower();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 500; ++i) {
            edit->insert(last);
            edit->backspace();
        }
        print("keystroke", elapsedMs(timer) / 1000.0);
    } else if (what == QLatin1String("onhand")) {
        openWindow(program, WindowKind::stockOnHand);
        ChildWindow* w = program.active();
        auto* list = w->findChild<ListView*>(QStringLiteral("ListView1"));
        print("critical", clickAndPaint(w, QStringLiteral("cmdfindall"), list));
        print("onhand", clickAndPaint(w, QStringLiteral("Command2"), list));
        w->findChild<QComboBox*>(QStringLiteral("cmbCategory"))->setEditText(category);
        print("bycategory", clickAndPaint(w, QStringLiteral("Command1"), list));
        w->findChild<QComboBox*>(QStringLiteral("cboclass"))->setEditText(QStringLiteral("Tools"));
        print("byclass", clickAndPaint(w, QStringLiteral("CMDFINDbyinvoiceno"), list));
    } else if (what == QLatin1String("memory")) {
        for (const QString& k : {WindowKind::incoming, WindowKind::outgoing, WindowKind::stockOnHand})
            openWindow(program, k);
        print("three", double(peakKilobytes()) / 1024.0);
        ChildWindow* onhand = program.active();
        clickAndPaint(onhand, QStringLiteral("Command2"), onhand->findChild<ListView*>(QStringLiteral("ListView1")));
        for (QComboBox* box : program.main.findChildren<QComboBox*>()) {
            box->showPopup();
            QApplication::processEvents();
            box->hidePopup();
        }
        print("everything", double(peakKilobytes()) / 1024.0);
    }
    std::fflush(stdout);
    return 0;
}

// ---------------------------------------------------------------------------------------------------------
// The parent: makes the databases, times raw SQLite, runs the children and prints the table.

struct Options
{
    QString dir = QStringLiteral("/tmp/inventory-bench");
    std::vector<int> rows{10000, 100000, 1000000};
    int runs = 3;
    QString tool;
};

// Median milliseconds of raw SQLite stepping through the given statements, reading column 0 as a whole number.
double rawKeys(const QString& path, const QStringList& statements, int runs = 5)
{
    if (statements.isEmpty())
        return 0;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerTextRules(db);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        qint64 sum = 0;
        for (const QString& sql : statements) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                sum += sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
        }
        times.push_back(elapsedMs(timer) + double(sum == -1));
    }
    sqlite3_close(db);
    return median(times);
}

QString scalar(const QString& path, const QString& sql)
{
    DatabaseConnection db;
    db.OpenFile(path);
    db.Query(sql);
    return db.AtEnd() ? QString() : db.FieldText(0);
}

// Runs a child measurement R times; the median of each printed figure.
QHash<QString, double> measure(const Options& options, const QString& dir, const QStringList& arguments)
{
    QHash<QString, std::vector<double>> figures;
    for (int r = 0; r < options.runs; ++r) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), dir} + arguments);
        process.waitForFinished(-1);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2)
                figures[QString::fromUtf8(parts[0])].push_back(parts[1].toDouble());
        }
    }
    QHash<QString, double> out;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        out.insert(it.key(), median(it.value()));
    return out;
}

void row(const QString& what, double ms, const QString& heldTo, double ratio, bool met)
{
    std::printf("  %-46s %9.1f   %-34s %6.2f  %s\n", qPrintable(what), ms, qPrintable(heldTo), ratio,
                met ? "met" : "NOT MET");
}

int parent(const Options& options)
{
    QDir().mkpath(options.dir);
    std::printf("Medians of %d fresh processes; times in ms, memory in MB. Offscreen, window 1600x1000.\n",
                options.runs);
    for (const int n : options.rows) {
        const QString dir = QStringLiteral("%1/stock-%2").arg(options.dir).arg(n);
        const QString path = dir + QStringLiteral("/inventory.mdb");
        if (!QFile::exists(path)) {
            QDir().mkpath(dir);
            std::printf("making %s ...\n", qPrintable(path));
            std::fflush(stdout);
            if (QProcess::execute(options.tool, {QStringLiteral("demo"), QStringLiteral("--rows"), QString::number(n),
                                                 QStringLiteral("--file"), path}) != 0) {
                std::fprintf(stderr, "bench_windows: %s demo failed\n", qPrintable(options.tool));
                return 1;
            }
        }
        // The category with the most rows: the heaviest choice, FIND and list of one category.
        const QString category = scalar(
            path,
            QStringLiteral("select Category from product_table group by Category order by count(*) desc limit 1"));
        const QString journalRows = scalar(path, QStringLiteral("select count(*) from OutGoing_Delivery"));

        const double rawIncoming = rawKeys(path, {QStringLiteral("select rowid from product_table ORDER BY category")});
        const double rawJournal =
            rawKeys(path, {QStringLiteral("select rowid from OutGoing_Delivery order BY ID desc")});
        const double rawStock = rawKeys(path, {QStringLiteral("select rowid from product_table  ORDER BY ID Desc")});
        const double rawOutgoing =
            rawKeys(path, {QStringLiteral("select rowid from OutGoing_Delivery order BY ID desc"),
                           QStringLiteral("select rowid from product_table  ORDER BY ID Desc")});
        const double rawCustomer =
            rawKeys(path, {QStringLiteral("select rowid from customer_table ORDER BY CUSTOMER_NAME")});
        const double rawOnHand =
            rawKeys(path, {QStringLiteral("select rowid from product_table where status = 'on going' order by code")});
        const double rawCritical = rawKeys(
            path, {QStringLiteral("select rowid from product_table where status = 'need to order' order by code")});

        std::printf("\n%d stock rows (%s journal rows; category \"%s\")\n", n, qPrintable(journalRows),
                    qPrintable(category));
        std::printf("  %-46s %9s   %-34s %6s\n", "what", "ms/MB", "held to", "ratio");
        std::printf(
            "  raw SQLite key reads: In-Coming %.1f, Out-Going %.1f (journal %.1f + stock %.1f), Customer %.1f,\n"
            "    ON HAND %.1f, CRITICAL %.1f\n",
            rawIncoming, rawOutgoing, rawJournal, rawStock, rawCustomer, rawOnHand, rawCritical);

        // Opening: 150 ms at up to 100,000 rows; at 1,000,000 300 ms, or 2x the raw key read where every key is read.
        const auto openGoal = [&](double ms, double raw, const QString& what) {
            if (n <= 100000) {
                row(what, ms, QStringLiteral("<= 150 ms"), ms / 150.0, ms <= 150.0);
            } else if (raw * 2 > 300) {
                row(what, ms, QStringLiteral("<= 2x raw key read (%1)").arg(raw, 0, 'f', 1), ms / raw, ms <= 2 * raw);
            } else {
                row(what, ms, QStringLiteral("<= 300 ms"), ms / 300.0, ms <= 300.0);
            }
        };
        const struct
        {
            QString kind;
            const char* name;
            double raw;
        } windows[] = {{WindowKind::incoming, "open In-Coming", rawIncoming},
                       {WindowKind::outgoing, "open Out-Going", rawOutgoing},
                       {WindowKind::stockOnHand, "open Stock on Hand", 0},
                       {WindowKind::customer, "open Customer", rawCustomer}};
        double peak = 0;
        for (const auto& w : windows) {
            const auto figures = measure(options, dir, {QStringLiteral("open"), w.kind});
            openGoal(figures.value(QStringLiteral("open")), w.raw, QString::fromLatin1(w.name));
            peak = std::max(peak, figures.value(QStringLiteral("peak")));
        }

        // Commands: 100 ms plus the bare key read of the lists they refresh.
        QTemporaryDir scratch;
        QFile::copy(path, scratch.path() + QStringLiteral("/inventory.mdb"));
        const auto in = measure(options, scratch.path(), {QStringLiteral("save"), WindowKind::incoming, category});
        const double inSave = in.value(QStringLiteral("save"));
        row(QStringLiteral("In-Coming SAVE with refills"), inSave,
            QStringLiteral("<= 100 + raw key read (%1)").arg(rawIncoming, 0, 'f', 1), inSave / (100 + rawIncoming),
            inSave <= 100 + rawIncoming);
        const auto out = measure(options, scratch.path(), {QStringLiteral("save"), WindowKind::outgoing, category});
        const double outSave = out.value(QStringLiteral("save"));
        row(QStringLiteral("Out-Going SAVE with refills"), outSave,
            QStringLiteral("<= 100 + raw key reads (%1)").arg(rawOutgoing, 0, 'f', 1), outSave / (100 + rawOutgoing),
            outSave <= 100 + rawOutgoing);
        const double choose = out.value(QStringLiteral("choose"));
        row(QStringLiteral("Out-Going choose the largest category"), choose, QStringLiteral("<= 100 ms"), choose / 100,
            choose <= 100);

        const auto jumpIn = measure(options, dir, {QStringLiteral("jump"), WindowKind::incoming});
        const auto jumpOut = measure(options, dir, {QStringLiteral("jump"), WindowKind::outgoing});
        for (const auto& [name, figures] :
             {std::pair{"In-Coming list", jumpIn}, std::pair{"Out-Going stock list", jumpOut}})
            for (const char* where : {"end", "middle"}) {
                const double ms = figures.value(QString::fromLatin1(where));
                row(QStringLiteral("%1: jump to the %2").arg(QLatin1String(name), QLatin1String(where)), ms,
                    QStringLiteral("<= 50 ms"), ms / 50, ms <= 50);
            }

        const auto key = measure(options, dir, {QStringLiteral("keystroke"), QString(), category});
        const double keystroke = key.value(QStringLiteral("keystroke"));
        row(QStringLiteral("In-Coming keystroke (stored-value match)"), keystroke, QStringLiteral("< 1 ms"), keystroke,
            keystroke < 1);

        const auto onhand = measure(options, dir, {QStringLiteral("onhand"), QString(), category});
        for (const auto& [name, raw] : {std::pair{"critical", rawCritical}, std::pair{"onhand", rawOnHand},
                                        std::pair{"bycategory", 0.0}, std::pair{"byclass", 0.0}}) {
            const double ms = onhand.value(QString::fromLatin1(name));
            const QString what = QStringLiteral("Stock on Hand %1").arg(QLatin1String(name));
            if (raw > 0)
                row(what, ms, QStringLiteral("<= 100 + raw key read (%1)").arg(raw, 0, 'f', 1), ms / (100 + raw),
                    ms <= 100 + raw);
            else
                row(what, ms, QStringLiteral("<= 100 ms"), ms / 100, ms <= 100);
        }

        const auto memory = measure(options, dir, {QStringLiteral("memory")});
        row(QStringLiteral("peak memory, one window open (largest)"), peak, QStringLiteral("(no goal)"), 0, true);
        row(QStringLiteral("peak memory, the three stock windows open"), memory.value(QStringLiteral("three")),
            QStringLiteral("<= 250 MB"), memory.value(QStringLiteral("three")) / 250,
            memory.value(QStringLiteral("three")) <= 250);
        row(QStringLiteral("  and after ON HAND and every pop-up opened"), memory.value(QStringLiteral("everything")),
            QStringLiteral("<= 250 MB"), memory.value(QStringLiteral("everything")) / 250,
            memory.value(QStringLiteral("everything")) <= 250);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.value(0) == QLatin1String("--child")) {
        QApplication app(argc, argv);
        setProgramDirectoryOverride(args.value(1));
        return child(args.value(2), args.value(3), args.value(4));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    Options options;
    options.tool = QCoreApplication::applicationDirPath() + QStringLiteral("/inventory-db");
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--dir")) {
            options.dir = args[i + 1];
        } else if (args[i] == QLatin1String("--runs")) {
            options.runs = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--tool")) {
            options.tool = args[i + 1];
        } else if (args[i] == QLatin1String("--rows")) {
            options.rows.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                options.rows.push_back(n.toInt());
        } else {
            std::fprintf(stderr, "usage: bench_windows [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]\n");
            return 2;
        }
    }
    return parent(options);
}
