#include "messagerecorder.h"
#include "platform/listexport.h"
#include "platform/listview.h"
#include "platform/pagedrowsmodel.h"
#include "testdatabase.h"
#include "testmain.h"

#include <csignal>
#include <functional>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A stored text and what a spreadsheet must show of it.
struct Cell
{
    const char* name;
    QString stored;
    QString shown;
};

const QString LongText = QString(5000, QLatin1Char('x')) + QStringLiteral("end");

const std::vector<Cell>& awkwardCells()
{
    static const std::vector<Cell> cells = {
        {"plain", "Hex bolt M8", "Hex bolt M8"},
        {"comma", "Bolts, M8 x 40", "Bolts, M8 x 40"},
        {"quote inside", "5\" nail", "5\" nail"},
        {"quote first", "\"Best\" bolt", "\"Best\" bolt"},
        {"line feed", "two\nlines", "two\nlines"},
        {"CR LF", "one\r\ntwo", "one\r\ntwo"},
        {"CR inside", "a\rb", "a\rb"},
        {"formula", "=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"formula with comma and quotes", "=HYPERLINK(\"x\",\"y\")", "'=HYPERLINK(\"x\",\"y\")"},
        {"plus", "+49 30 1234", "'+49 30 1234"},
        {"at", "@SUM(1)", "'@SUM(1)"},
        {"tab first", "\tindented", "'\tindented"},
        {"CR first", "\rback", "'\rback"},
        {"minus formula", "-2+3", "'-2+3"},
        {"minus text", "-A1", "'-A1"},
        {"minus alone", "-", "'-"},
        {"minus with a comma", "-1,000", "'-1,000"},
        {"negative integer", "-5", "-5"},
        {"negative decimal", "-12.50", "-12.50"},
        {"negative exponent", "-1.5e3", "-1.5e3"},
        {"negative fraction", "-.5", "-.5"},
        {"equals inside", "a=b", "a=b"},
        {"NULL", QString(), ""},
        {"empty", "", ""},
        {"spaces", "  padded  ", "  padded  "},
        {"non-ASCII", "Schraube für Ölwanne – Größe ½\"", "Schraube für Ölwanne – Größe ½\""},
        {"CJK and emoji", "螺丝 🔩", "螺丝 🔩"},
        {"long", LongText, LongText},
    };
    return cells;
}

const QStringList Headers = {"ID", "Code, main", "Name \"full\""};
const std::vector<ColumnRef> Columns = {0, "code", "Name"};
const QString ByID = QStringLiteral("select * from product_table order by ID");

// One row per awkward cell (its name as code), then filler rows so that the list spans several pages.
void seedAwkwardRows(TestDatabase& t, int fillers = 2 * PagedRowsModel::PageRows)
{
    t.db().transaction([&] {
        for (const Cell& cell : awkwardCells())
            t.insert("product_table", {"code", "Name"}, {QString::fromUtf8(cell.name), cell.stored});
        // A few hundred rows per statement: one statement per row takes long on a server, which sets up the
        // table's stored folded copies for each statement.
        constexpr int Batch = 500;
        for (int first = 0; first < fillers; first += Batch) {
            QStringList marks;
            SqlParams values;
            for (int i = first; i < std::min(fillers, first + Batch); ++i) {
                marks << QStringLiteral("(?, ?)");
                values.push_back(QStringLiteral("F%1").arg(i));
                values.push_back(QStringLiteral("filler"));
            }
            t.db().Execute("insert into product_table (code, Name) values " + marks.join(','), values);
        }
    });
}

void seedManyRows(TestDatabase& t, int rows)
{
    // A few hundred rows per statement: one statement per row would take long on a server.
    constexpr int Batch = 500;
    t.db().transaction([&] {
        for (int first = 1; first <= rows; first += Batch) {
            const int count = std::min(Batch, rows - first + 1);
            QStringList marks;
            SqlParams values;
            for (int i = first; i < first + count; ++i) {
                marks << QStringLiteral("(?, ?)");
                values.push_back(QStringLiteral("C%1").arg(i));
                values.push_back(QStringLiteral("Name %1").arg(i));
            }
            t.db().Execute("insert into product_table (code, Name) values " + marks.join(','), values);
        }
    });
}

bool havePython()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
}

// The rows of a file as Python's csv module reads them (dialect "excel" for CSV, "excel-tab" for tab-separated).
QList<QStringList> readWithPython(const QString& path, const QString& dialect)
{
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, dialect=sys.argv[2]))))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, dialect});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in a folder, so a test sees a temporary file left behind.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Runs action as soon as a widget that find returns shows, checking every few milliseconds.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, find, action] {
        QWidget* found = find();
        if (!found || !found->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(found);
    });
    timer->start();
}

// A right click on the rows, with the context menu it opens (the platform sends the menu's event after the
// press; the test's mouse events do not come through the platform).
void rightClick(ListView* list, QPoint at)
{
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);
}

// A window titled as the program's windows are, holding a list.
struct ListWindow
{
    explicit ListWindow(const QStringList& headers = Headers)
    {
        window.setWindowTitle(QStringLiteral("Stock: In/Out"));
        auto* layout = new QVBoxLayout(&window);
        list = new ListView(headers, &window);
        layout->addWidget(list);
        window.resize(700, 400);
        window.show();
        window.activateWindow();
    }
    QWidget window;
    ListView* list;
};

} // namespace

class TestListExport : public QObject
{
    Q_OBJECT

private slots:
    // Every awkward cell reads back from the CSV as the list holds it, with an apostrophe where a spreadsheet
    // would otherwise compute it; the headers come first, the rows in list order across page edges.
    void csvReadsBackAsTheList()
    {
        if (!havePython())
            QSKIP("python3 is not installed: the CSV cannot be read back with Python's csv module");
        TestDatabase t;
        seedAwkwardRows(t);
        ListView list(Headers);
        list.fill(t.db(), ByID, Columns);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("stock list.csv"));
        QVERIFY(list.exportToCsv(path));

        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "ID,\"Code, main\",\"Name \"\"full\"\"\"\r\n"));
        QVERIFY(bytes.endsWith("filler\r\n"));

        const QList<QStringList> read = readWithPython(path, QStringLiteral("excel"));
        QCOMPARE(read.size(), 1 + list.rowCount());
        QCOMPARE(read[0], Headers);
        const std::vector<Cell>& cells = awkwardCells();
        for (size_t i = 0; i < cells.size(); ++i) {
            const QStringList want = {list.text(int(i), 0), QString::fromUtf8(cells[i].name), cells[i].shown};
            QVERIFY2(read[int(i) + 1] == want, cells[i].name);
        }
        QCOMPARE(list.text(int(cells.size()) - 1, 2), LongText); // the list gives the whole stored text
        for (int row = int(cells.size()); row < list.rowCount(); ++row)
            QCOMPARE(read[row + 1], (QStringList{list.text(row, 0), list.text(row, 1), QStringLiteral("filler")}));
        QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("stock list.csv")});
    }

    void emptyListWritesItsHeaders()
    {
        TestDatabase t;
        ListView list(Headers);
        list.fill(t.db(), ByID, Columns);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("empty.csv"));
        QVERIFY(list.exportToCsv(path));
        QCOMPARE(fileBytes(path), QByteArray("\xEF\xBB\xBF"
                                             "ID,\"Code, main\",\"Name \"\"full\"\"\"\r\n"));
    }

    // Blank and fixed-text columns (a password's mask) are written as the list shows them, on every page.
    void blankAndFixedColumnsExportAsShown()
    {
        TestDatabase t;
        seedManyRows(t, PagedRowsModel::PageRows + 3);
        t.db().Execute("update product_table set Description = 'secret'");
        ListView list({"ID", "Mask", "Blank", "Name"});
        list.fill(t.db(), ByID, {0, ColumnRef::fixedText(QStringLiteral("********")), ColumnRef::blank(), "Name"});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("masked.csv"));
        QVERIFY(list.exportToCsv(path));
        const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 1 + list.rowCount() + 1); // the last line ends the file
        for (int row = 0; row < list.rowCount(); ++row) {
            QCOMPARE(list.text(row, 1), QStringLiteral("********"));
            QCOMPARE(lines[row + 1], QStringList({list.text(row, 0), list.text(row, 1), QString(), list.text(row, 3)})
                                         .join(QLatin1Char(',')));
        }
        QVERIFY(!fileBytes(path).contains("secret"));
    }

    // Ctrl+C puts the highlighted row on the clipboard as a spreadsheet pastes it: cells between tabs, quoted
    // where they hold a tab, a quote or a line break, guarded as in the CSV, no header and no line end.
    void copyTheHighlightedRow()
    {
        TestDatabase t;
        t.insert("product_table", {"code", "Name", "Description", "qty"}, {"B-1", "Bolt", "first", "4"});
        t.insert("product_table", {"code", "Name", "Description", "qty"},
                 {"=1+2", "5\" nail,\tsteel", "two\nlines", "-5"});
        t.insert("product_table", {"code", "Name", "Description", "qty"}, {"-A1", QString(), "für", "-x"});
        ListWindow w({"Code", "Name", "Description", "Qty"});
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.list->fill(t.db(), ByID, {"code", "Name", "Description", "qty"});
        QSignalSpy clicks(w.list, &ListView::rowClicked);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        w.list->setFocus();
        QTest::keyClick(w.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before")); // no row highlighted

        w.list->clickRow(1);
        clicks.clear();
        QTest::keyClick(w.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("'=1+2\t\"5\"\" nail,\tsteel\"\t\"two\nlines\"\t-5"));
        w.list->clickRow(2);
        clicks.clear();
        QTest::keyClick(w.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("'-A1\t\tfür\t'-x"));
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(w.list->currentIndex().row(), 2);
    }

    // A window's own Ctrl+C does not take the keys from a list that has the focus.
    void copyInAListWinsOverTheWindowsShortcut()
    {
        TestDatabase t;
        t.insert("product_table", {"code", "Name"}, {"B-1", "Bolt"});
        ListWindow w;
        QAction windowCopy(&w.window);
        windowCopy.setShortcut(QKeySequence::Copy);
        w.window.addAction(&windowCopy);
        QSignalSpy windowCopies(&windowCopy, &QAction::triggered);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.list->fill(t.db(), ByID, Columns);
        w.list->clickRow(0);
        w.list->setFocus();
        QTest::keyClick(w.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), w.list->text(0, 0) + QStringLiteral("\tB-1\tBolt"));
        QCOMPARE(windowCopies.count(), 0);
    }

    // Copied rows read back through Python's tab-separated reader as the cells a spreadsheet must show.
    void copiedRowsReadBackAsTheList()
    {
        if (!havePython())
            QSKIP("python3 is not installed: the copied text cannot be read back with Python's csv module");
        TestDatabase t;
        seedAwkwardRows(t, 0);
        ListView list(Headers);
        list.fill(t.db(), ByID, Columns);
        QStringList copies;
        for (int row = 0; row < list.rowCount(); ++row) {
            list.clickRow(row);
            list.copySelectedRows();
            copies << QGuiApplication::clipboard()->text();
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pasted.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(copies.join(QLatin1Char('\n')).toUtf8());
        file.close();

        const QList<QStringList> read = readWithPython(path, QStringLiteral("excel-tab"));
        const std::vector<Cell>& cells = awkwardCells();
        QCOMPARE(read.size(), qsizetype(cells.size()));
        for (size_t i = 0; i < cells.size(); ++i)
            QVERIFY2(read[int(i)] ==
                         (QStringList{list.text(int(i), 0), QString::fromUtf8(cells[i].name), cells[i].shown}),
                     cells[i].name);
    }

    // The context menu from a right click: Copy (for the highlighted row, which the click leaves as it was) and
    // Export to CSV, which asks for a file named after the window and writes the list there.
    void contextMenuCopiesAndExports()
    {
        TestDatabase t;
        seedAwkwardRows(t, 3);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.list->fill(t.db(), ByID, Columns);
        QSignalSpy clicks(w.list, &ListView::rowClicked);
        const QPoint onRow3 = w.list->visualRect(w.list->model()->index(3, 1)).center();

        // Nothing highlighted: Copy is offered disabled.
        QStringList offered;
        whenShown([] { return QApplication::activePopupWidget(); },
                  [&](QWidget* popup) {
                      for (QAction* action : popup->actions())
                          offered << action->text() + (action->isEnabled() ? "" : " (disabled)");
                      popup->close();
                  });
        rightClick(w.list, onRow3);
        QTRY_COMPARE(offered, (QStringList{"&Copy (disabled)", "&Export to CSV\u2026"}));
        QVERIFY(!w.list->selectionModel()->hasSelection());

        w.list->clickRow(1);
        clicks.clear();
        QGuiApplication::clipboard()->clear();
        whenShown([] { return QApplication::activePopupWidget(); },
                  [](QWidget* popup) { QTest::keyClick(popup, Qt::Key_C); });
        rightClick(w.list, onRow3);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), w.list->selectedRowsText());
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Bolts, M8 x 40")));
        QCOMPARE(w.list->currentIndex().row(), 1);
        QCOMPARE(clicks.count(), 0);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Lagerbestand März – Übersicht.csv"));
        QString suggested;
        whenShown([] { return QApplication::activePopupWidget(); },
                  [](QWidget* popup) { QTest::keyClick(popup, Qt::Key_E); });
        whenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                  [&](QWidget* found) {
                      auto* dialog = static_cast<QFileDialog*>(found);
                      suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
                      dialog->selectFile(path);
                      QMetaObject::invokeMethod(dialog, "accept");
                  });
        rightClick(w.list, onRow3);
        QTRY_VERIFY(QFile::exists(path));
        QCOMPARE(suggested, QStringLiteral("Stock- In-Out.csv"));
        QVERIFY(fileBytes(path).contains("'=SUM(A1:A9)"));
        QCOMPARE(clicks.count(), 0);
    }

    // The menu key (which the platform sends as a context menu event) and Shift+F10 (which it sends as a key)
    // open the same menu, under the highlighted row.
    void contextMenuFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("menu key") << false;
        QTest::newRow("Shift+F10") << true;
    }
    void contextMenuFromTheKeyboard()
    {
        QFETCH(bool, shiftF10);
        TestDatabase t;
        seedAwkwardRows(t, 3);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.list->fill(t.db(), ByID, Columns);
        w.list->clickRow(2);
        QPoint at;
        whenShown([] { return QApplication::activePopupWidget(); },
                  [&](QWidget* popup) {
                      at = popup->pos();
                      popup->close();
                  });
        if (shiftF10) {
            w.list->setFocus();
            QTest::keyClick(w.list, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, w.list->viewport()->rect().center(),
                                      w.list->viewport()->mapToGlobal(w.list->viewport()->rect().center()));
            QApplication::sendEvent(w.list->viewport(), &menuKey);
        }
        QTRY_VERIFY(!at.isNull());
        const QRect row = w.list->visualRect(w.list->model()->index(2, 0));
        QCOMPARE(at, w.list->viewport()->mapToGlobal(row.bottomLeft()));
    }

    // Cancelling writes nothing under the chosen name: no new file, an existing one as it was, no leftovers.
    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void cancelLeavesNoFile()
    {
        QFETCH(bool, existing);
        TestDatabase t;
        seedAwkwardRows(t, 5 * PagedRowsModel::PageRows);
        ListView list(Headers);
        list.fill(t.db(), ByID, Columns);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("list.csv"));
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        const QStringList before = folderEntries(folder.path());
        int calls = 0;
        QString error;
        const CsvExport result = writeCsv(
            *static_cast<PagedRowsModel*>(list.model()), path,
            [&](int done, int total) {
                ++calls;
                return done < total / 2;
            },
            &error);
        QCOMPARE(result, CsvExport::Cancelled);
        QVERIFY(calls > 1);
        QCOMPARE(folderEntries(folder.path()), before);
        QCOMPARE(fileBytes(path), existing ? QByteArray("kept") : QByteArray());
    }

    // A long export shows a progress dialog; its Cancel stops the export, writes nothing and says nothing. The
    // dialog shows at once here: how long 400,000 rows take to export depends on the machine.
    void cancelTheProgressDialog()
    {
        TestDatabase t;
        seedManyRows(t, 400000);
        ListWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.list->fill(t.db(), ByID, Columns);
        MessageRecorder messages;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("big.csv"));
        bool cancelled = false;
        whenShown([&] { return w.list->findChild<QProgressDialog*>(QStringLiteral("exportProgress")); },
                  [&](QWidget* dialog) {
                      QVERIFY(static_cast<QProgressDialog*>(dialog)->labelText().contains(QStringLiteral("400,000")));
                      static_cast<QProgressDialog*>(dialog)->cancel();
                      cancelled = true;
                  });
        QVERIFY(!exportCsv(*static_cast<PagedRowsModel*>(w.list->model()), path, w.list, 0));
        QVERIFY(cancelled);
        QVERIFY(folderEntries(folder.path()).isEmpty());
        QVERIFY(messages.shown().isEmpty());
    }

    // A written export says in the main window's status bar how many rows went to which file; no box. A failed
    // export says nothing there (its box says why).
    void writtenExportSaysWhereItWent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("said");
        QTest::newRow("many rows") << 1500 << "In-Coming.csv"
                                   << "Exported 1,500 rows to %1";
        QTest::newRow("one row") << 1 << "one.csv"
                                 << "Exported 1 row to %1";
        QTest::newRow("no rows") << 0 << "none.csv"
                                 << "Exported 0 rows to %1";
        QTest::newRow("missing folder") << 3 << "missing/x.csv"
                                        << "";
    }
    void writtenExportSaysWhereItWent()
    {
        QFETCH(int, rows);
        QFETCH(QString, file);
        QFETCH(QString, said);
        TestDatabase t;
        if (rows > 0)
            seedManyRows(t, rows);
        QMainWindow main;
        auto* list = new ListView(Headers);
        main.setCentralWidget(list);
        main.statusBar();
        main.show();
        list->fill(t.db(), ByID, Columns);
        QTemporaryDir folder;
        const QString path = folder.filePath(file);
        MessageRecorder messages;
        if (said.isEmpty())
            messages.expect();
        exportCsv(*static_cast<PagedRowsModel*>(list->model()), path, list, 0);
        QCOMPARE(main.statusBar()->currentMessage(),
                 said.isEmpty() ? QString() : said.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(messages.shown().size(), said.isEmpty() ? 1 : 0);
    }

    // A failed export says where and why in one box and leaves nothing under the name, nor beside it.
    void failureIsReported_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("folder is a file") << "folder is a file";
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("file size limit") << "file size limit";
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("database read fails") << "database read fails";
    }
    void failureIsReported()
    {
        QFETCH(QString, failure);
        TestDatabase t;
        seedAwkwardRows(t, 100 * PagedRowsModel::PageRows); // a CSV of about 130 KiB
        ListView list(Headers);
        list.fill(t.db(), ByID, Columns);
        QTemporaryDir folder;
        QString target = folder.path();
        QString reason;
        std::function<void()> undo = [] {};

        if (failure == "missing folder") {
            target = folder.filePath(QStringLiteral("gone"));
            reason = QStringLiteral("No such file or directory");
        } else if (failure == "folder is a file") {
            target = folder.filePath(QStringLiteral("plain"));
            QFile plain(target);
            QVERIFY(plain.open(QIODevice::WriteOnly));
            reason = QStringLiteral("Not a directory");
        } else if (failure == "read-only folder") {
            if (geteuid() == 0)
                QSKIP("running as root, which may write into any folder");
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner));
            undo = [&] { QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); };
            reason = QStringLiteral("Permission denied");
        } else if (failure == "file size limit") {
            // What a full disk does to a write, on any machine: the process may write no file past 16 KiB.
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 16 * 1024;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            undo = [old, oldSignal] {
                setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldSignal);
            };
            reason = QStringLiteral("File too large");
        } else if (failure == "full disk") {
            if (geteuid() != 0)
                QSKIP("a small file system can only be mounted as root");
            target = folder.filePath(QStringLiteral("small disk"));
            QVERIFY(QDir().mkpath(target));
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=64k"), QStringLiteral("tmpfs"), target}) != 0)
                QSKIP("this machine does not let a test mount a small file system");
            undo = [target] { QProcess::execute(QStringLiteral("umount"), {target}); };
            reason = QStringLiteral("No space left on device");
        } else if (failure == "database read fails") {
            list.text(0, 0); // the first page is kept and no longer read
            t.db().Execute("ALTER TABLE product_table RENAME TO product_gone");
            reason = t.onServer() ? QStringLiteral("The list could not be read: relation \"product_table\" does not exist")
                                  : QStringLiteral("The list could not be read: no such table: product_table");
        }
        const auto restore = qScopeGuard([&] { undo(); });

        const QString path = target + QStringLiteral("/Bestand für März.csv");
        MessageRecorder messages;
        messages.expect();
        QVERIFY(!list.exportToCsv(path));
        QCOMPARE(messages.shown().size(), 1);
        const MessageBox::Shown box = messages.shown().first();
        QCOMPARE(box.title, QStringLiteral("Export to CSV"));
        QCOMPARE(box.icon, MessageBox::Icon::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("The list could not be exported to %1.").arg(path)),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        QVERIFY(box.text.endsWith(QStringLiteral("Nothing was written.")));
        QVERIFY(!QFile::exists(path));
        if (failure != "folder is a file" && failure != "missing folder")
            QCOMPARE(folderEntries(target), QStringList());
    }
};

INVENTORY_TEST_MAIN(TestListExport)
#include "tst_listexport.moc"
