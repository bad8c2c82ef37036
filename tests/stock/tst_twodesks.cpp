// Two desks on one stock row do not overwrite each other: one issues stock in Out-Going while the other edits or
// deletes the same row in In-Coming. Each desk is a process of its own running the whole program (login, main
// window, menu, the window's buttons and boxes); the test drives both one step at a time, so each interleaving is
// exact and repeatable, and then reads what the database holds.
//
// What the program does, and each case relies on:
// - Out-Going's SAVE locks the stock row and reads its quantity inside its own transaction: the issue lowers the
//   quantity as stored at that moment, never the one its list showed when the category was chosen. The row must
//   still carry the category chosen; a row deleted or moved to another category meanwhile refuses the SAVE.
// - In-Coming's EDIT SAVE locks the row and compares it with what the window showed (every field it writes): a row
//   changed since it was shown refuses the SAVE and the fields then show the row as stored.
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "data/passwords.h"
#include "data/programdirectory.h"
#include "foreignconnection.h"
#include "messagerecorder.h"
#include "platform/listview.h"
#include "platform/messagebox.h"
#include "testdatabase.h"
#include "testmain.h"
#include "widgethelpers.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Lines a desk writes for the test; everything else on its output is QTest's own log.
const QByteArray ReplyMark = "desk> ";
const QByteArray BegunMark = "desk-begun";

// ---------------------------------------------------------------------------------------------------------------
// One desk, inside its own process.

// A box as the test compares it: "icon: title: text", the icon marked with "?" for a question.
QString boxText(const MessageBox::Shown& box)
{
    const QString question = box.buttons == MessageBox::Buttons::YesNo ? QStringLiteral("?") : QString();
    return QStringLiteral("%1%2: %3: %4").arg(QLatin1String(iconName(box.icon)), question, box.title, box.text);
}

int rowOfKey(ListView* list, qint64 key)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->key(row) == key)
            return row;
    return -1;
}

// Takes commands on stdin, one line each with tab-separated fields, and runs each in the program's event loop as a
// user's input to the window the desk has open. Each command is announced by a "desk-begun" line when it starts and
// answered by one "desk> " line of JSON when it ends: what it read, every box the program showed meanwhile (each
// answered Yes or OK), and any failure.
class DeskDriver : public QObject
{
public:
    DeskDriver()
    {
        MessageBox::setTestHandler([this](const MessageBox::Shown& box) {
            m_boxes << boxText(box);
            return box.buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
        });
        m_reader = std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) {
                const QString command = QString::fromStdString(line);
                QMetaObject::invokeMethod(
                    this, [this, command] { run(command); }, Qt::QueuedConnection);
                if (command == QLatin1String("logoff"))
                    return; // the program ends with it
            }
            // The test closed the channel without a log-off (it failed): the desk ends with it.
            QMetaObject::invokeMethod(
                this, [] { QCoreApplication::exit(98); }, Qt::QueuedConnection);
        });
    }
    ~DeskDriver() override
    {
        m_reader.join();
        MessageBox::setTestHandler({});
    }

private:
    void run(const QString& line)
    {
        std::fputs(BegunMark.constData(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        QJsonObject reply;
        reply["command"] = line;
        try {
            reply["value"] = perform(line.split(QLatin1Char('\t')));
        } catch (const std::exception& error) {
            reply["error"] = QString::fromUtf8(error.what());
        }
        if (QTest::currentTestFailed())
            reply["error"] = reply["error"].toString() + QStringLiteral(" (a check of the desk failed)");
        reply["boxes"] = QJsonArray::fromStringList(m_boxes);
        m_boxes.clear();
        std::fputs((ReplyMark + QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n').constData(), stdout);
        std::fflush(stdout);
    }

    QWidget* window() const
    {
        if (!m_window)
            throw std::runtime_error("no window is open");
        return m_window;
    }

    ListView* listWithKey(const QString& listName, const QString& key, int& row) const
    {
        auto* list = control<ListView>(window(), listName);
        row = rowOfKey(list, key.toLongLong());
        if (row < 0)
            throw std::runtime_error(qPrintable(listName + QStringLiteral(" does not list ID ") + key));
        return list;
    }

    QString perform(const QStringList& f)
    {
        const QString verb = f.value(0);
        if (verb == "login") {
            LoginWindow* login = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<LoginWindow*>(top); found && found->isVisible())
                    login = found;
            if (!login)
                throw std::runtime_error("no login window");
            typeInto(login, "txtusername", f.value(1));
            typeInto(login, "txtpassword", f.value(2));
            click(login, "cmdok");
            m_main = login->mainWindow();
            if (!m_main)
                throw std::runtime_error("the login did not open the main window");
            return m_main->statusPanel(3)->text();
        }
        if (!m_main)
            throw std::runtime_error("nobody is logged in");
        if (verb == "menu") { // a menu command of the main window, whose window the next commands go to
            control<QAction>(m_main, f.value(1))->trigger();
            QMdiSubWindow* frame = m_main->mdiArea()->activeSubWindow();
            if (!frame)
                throw std::runtime_error("the menu command opened no window");
            m_window = frame->widget();
            return m_window->objectName();
        }
        if (verb == "click") {
            click(window(), f.value(1));
            return {};
        }
        if (verb == "type") {
            typeInto(window(), f.value(1), f.value(2));
            return {};
        }
        if (verb == "choose") {
            chooseEntry(window(), f.value(1), f.value(2));
            return {};
        }
        if (verb == "text")
            return textOf(window(), f.value(1));
        if (verb == "pick") { // a click on the list row of an ID
            int row = -1;
            listWithKey(f.value(1), f.value(2), row)->clickRow(row);
            return {};
        }
        if (verb == "cell") { // what the list shows in a column of the row of an ID
            int row = -1;
            return listWithKey(f.value(1), f.value(2), row)->text(row, f.value(3).toInt());
        }
        if (verb == "logoff") {
            control<QAction>(m_main, "mnuexit")->trigger();
            return {};
        }
        throw std::runtime_error(qPrintable(QStringLiteral("unknown command ") + verb));
    }

    std::thread m_reader;
    QStringList m_boxes;
    MainWindow* m_main = nullptr;
    QWidget* m_window = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// The test's side.

struct DeskFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Reply
{
    QString value;
    QStringList boxes;
};

// A desk process as the test drives it.
class Desk
{
public:
    Desk(const QString& name, const QString& folder) : m_name(name)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("INVENTORY_DESK_FOLDER", folder);
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), {"oneDesk"});
        if (!m_process.waitForStarted())
            throw DeskFailure(qPrintable(m_name + QStringLiteral(" did not start")));
    }
    ~Desk()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void send(const QStringList& command)
    {
        m_command = command.join(QLatin1Char('\t'));
        m_process.write(m_command.toUtf8() + '\n');
    }
    // Waits until the command sent last has started on the desk.
    void waitBegun() { nextLine(BegunMark); }
    // The answer to the command sent last.
    Reply reply()
    {
        const QJsonObject answer = QJsonDocument::fromJson(nextLine(ReplyMark)).object();
        if (!answer["error"].toString().isEmpty())
            fail(answer["error"].toString());
        Reply r;
        r.value = answer["value"].toString();
        for (const QJsonValue& box : answer["boxes"].toArray())
            r.boxes << box.toString();
        return r;
    }
    Reply run(const QStringList& command)
    {
        send(command);
        return reply();
    }
    // Logs off as a user does, and checks that the program ended well.
    void finish()
    {
        const Reply loggedOff = run({"logoff"});
        if (loggedOff.boxes != QStringList{"information?: Log Out: Log out from the system?"})
            fail(QStringLiteral("log-off showed ") + loggedOff.boxes.join(" / "));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit ||
            m_process.exitCode() != 0)
            fail(QStringLiteral("the program did not end well"));
    }

private:
    QByteArray nextLine(const QByteArray& mark)
    {
        while (true) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(60000))
                    fail(QStringLiteral("no answer"));
            const QByteArray line = m_process.readLine();
            m_log += line;
            if (line.startsWith(mark))
                return line.mid(mark.size()).trimmed();
        }
    }
    [[noreturn]] void fail(const QString& why)
    {
        m_log += m_process.readAllStandardOutput();
        throw DeskFailure(qPrintable(QStringLiteral("%1, at \"%2\": %3\n--- its output:\n%4%5")
                                         .arg(m_name, m_command, why, QString::fromUtf8(m_log),
                                              QString::fromUtf8(m_process.readAllStandardError()))));
    }

    QString m_name;
    QProcess m_process;
    QString m_command;
    QByteArray m_log;
};

// A third program holding the stock row: on the server a transaction that locked it FOR UPDATE, on the file a
// write transaction, which holds the whole file.
class RowHolder
{
public:
    RowHolder(TestDatabase& t, qint64 id)
    {
        if (t.onServer()) {
            m_server = std::make_unique<DatabaseConnection>();
            m_server->OpenServer(t.conninfo());
            m_server->Execute("BEGIN");
            m_server->Query("select qty from product_table where ID = ? for update", {SqlParam(id)});
            m_server->CloseResult();
        } else {
            m_file = std::make_unique<ForeignConnection>(t.path());
            const QString error = m_file->run("BEGIN IMMEDIATE");
            if (!error.isEmpty())
                throw DeskFailure(qPrintable(QStringLiteral("the file could not be held: ") + error));
        }
    }
    ~RowHolder()
    {
        try {
            release();
        } catch (const std::exception&) {
            // the test's failure is reported already; the connection goes with the holder
        }
    }

    // Until the given number of other sessions wait for a lock. The server says who waits; on the file the wait
    // inside SQLite's busy handler cannot be seen from outside, so the desks get a moment to reach it. A desk that
    // had not reached it yet saves after the release all the same: the outcomes allowed are the same.
    void awaitWaiting(int sessions)
    {
        if (!m_server) {
            QThread::msleep(300);
            return;
        }
        // Well within the desks' own lock wait (5 s), so that neither gives up before the release.
        QElapsedTimer patience;
        patience.start();
        while (waitingSessions() < sessions) {
            if (patience.elapsed() > 4000)
                throw DeskFailure("the desks never both waited for the held row");
            QThread::msleep(20);
        }
    }
    void release()
    {
        if (m_server && m_server->isOpen()) {
            m_server->Execute("COMMIT");
            m_server->Close();
        }
        m_server.reset();
        if (m_file)
            m_file->run("COMMIT");
        m_file.reset();
    }

private:
    int waitingSessions()
    {
        QSet<QString> pids;
        m_server->Query("select pid from pg_locks where not granted");
        for (; !m_server->AtEnd(); m_server->MoveNext())
            pids.insert(m_server->FieldText(0));
        m_server->CloseResult();
        return int(pids.size());
    }

    std::unique_ptr<DatabaseConnection> m_server;
    std::unique_ptr<ForeignConnection> m_file;
};

// The boxes a step shows, named: the exact texts, titles and icons of the windows' messages.
const QHash<QString, QStringList>& namedBoxes()
{
    static const QHash<QString, QStringList> boxes = {
        {"issued",
         {"information: Confirmation: New Record has been saved",
          "information: Confirmation: Product Quantity has been updated"}},
        {"updated", {"information: Confirmation: Existing Record has been updated"}},
        {"changed",
         {"warning: Confirmation: This record was changed by another window or program after it was shown here, so "
          "nothing was saved. The fields now show the record as it is stored."}},
        {"deleted",
         {"critical?: Confirmation: Are you sure you want to delete this/these item(s)?",
          "warning: Confirmation: Existing Record has been deleted!"}},
        {"gone", {"warning: Confirmation: The product was deleted or changed by another program. Nothing was saved."}},
        {"choose first",
         {"warning: Confirmation: Choose the item's category from Categories first, so the stock to lower is known."}},
    };
    return boxes;
}

QString nameOfBoxes(const QStringList& boxes)
{
    if (boxes.isEmpty())
        return QStringLiteral("no box");
    for (auto named = namedBoxes().cbegin(); named != namedBoxes().cend(); ++named)
        if (named.value() == boxes)
            return named.key();
    return boxes.join(QStringLiteral(" / "));
}

const QStringList StockColumns = {"code",          "Name",      "Description",    "supplier_name",
                                  "selling_price", "qty",       "Category",       "Location_store",
                                  "DatenTime",     "InvoiceNo", "critical_level", "status"};
constexpr int Quantity = 10; // R's quantity when the desks start
constexpr int Issued = 3;    // what Out-Going issues
constexpr int Counted = 25;  // the count In-Coming enters

// The stock rows as the outcomes name them: R (code B-1) with its quantity, location and category, then the row
// no desk touches.
QString stock(int qty, const QString& location = "Shelf A", const QString& category = "Bolts")
{
    return QStringLiteral("B-1|%1|%2|%3|on going,N-1|5|Shelf B|Nuts|on going").arg(qty).arg(location, category);
}
const QString OnlyTheOtherRow = QStringLiteral("N-1|5|Shelf B|Nuts|on going");
const QString OneIssue = QStringLiteral("Bolts|3");

QString outcome(const QString& stockRows, const QString& journal, const QString& together = {})
{
    return (together.isEmpty() ? QString() : together + QStringLiteral(" => ")) + QStringLiteral("stock ") + stockRows +
           QStringLiteral("; journal ") + journal;
}

} // namespace

class TestTwoDesks : public QObject
{
    Q_OBJECT

private slots:
    // One desk: runs only when the test below starts it as a process of its own.
    void oneDesk()
    {
        const QString folder = qEnvironmentVariable("INVENTORY_DESK_FOLDER");
        if (folder.isEmpty())
            QSKIP("runs as one of the two desks that twoDesksOnOneRow starts");
        setProgramDirectoryOverride(folder);
        int status = -1;
        {
            DeskDriver driver;
            status = runProgram(*qApp);
        }
        QCOMPARE(status, 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Each row is one interleaving of the two desks' steps. "OG" is the Out-Going desk, "IC" the In-Coming one, R
    // the stock row both work on (category Bolts, quantity 10, Shelf A). A step "... -> name" shows exactly the
    // boxes of that name (namedBoxes), any other step none. "X lists R at q" reads R's quantity in the desk's
    // list, "IC shows qty q" In-Coming's Qty box. "together: A + B" sends both commands at once while a third
    // program holds R, and releases it once both wait; which desk the engine lets through first is not fixed, so
    // such a row allows one outcome per order, each naming the boxes each desk showed.
    void twoDesksOnOneRow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("outcomes");

        // Out-Going's list still shows the 10 it read at the choice; its issue lowers the 10 stored and leaves the
        // location In-Coming saved.
        QTest::newRow("location edited between the choice and the issue: both stand")
            << QStringList{"OG chooses R",       "OG lists R at 10",    "IC shows R",       "IC shows qty 10",
                           "IC edits location",  "IC saves -> updated", "OG lists R at 10", "OG types the issue",
                           "OG saves -> issued", "OG lists R at 7"}
            << QStringList{outcome(stock(Quantity - Issued, "Shelf Z"), OneIssue)};

        // In-Coming showed 10 and typed its count while Out-Going issued: writing the count would lose the issue.
        QTest::newRow("count typed while the issue is saved: the count is refused")
            << QStringList{"OG chooses R",       "IC shows R",          "IC edits qty",  "OG types the issue",
                           "OG saves -> issued", "IC saves -> changed", "IC shows qty 7"}
            << QStringList{outcome(stock(Quantity - Issued), OneIssue)};

        // Out-Going's list still shows the 10 it read at the choice; the issue lowers the count stored since.
        QTest::newRow("count saved before the issue: the issue lowers the count")
            << QStringList{"OG chooses R",     "OG lists R at 10",    "IC shows R",
                           "IC edits qty",     "IC saves -> updated", "OG types the issue",
                           "OG lists R at 10", "OG saves -> issued",  "OG lists R at 22"}
            << QStringList{outcome(stock(Counted - Issued), OneIssue)};

        // In-Coming's list was read before the issue and still shows 10: a click shows the list's text, and SAVE
        // refuses rather than write it back; the fields then show 7, and the edit made again is saved.
        QTest::newRow("edit from a list older than the issue: refused, then saved anew")
            << QStringList{"IC lists R at 10",    "OG chooses R",   "OG types the issue", "OG saves -> issued",
                           "IC lists R at 10",    "IC shows R",     "IC shows qty 10",    "IC edits location",
                           "IC saves -> changed", "IC shows qty 7", "IC edits location",  "IC saves -> updated"}
            << QStringList{outcome(stock(Quantity - Issued, "Shelf Z"), OneIssue)};

        QTest::newRow("row deleted while chosen: the issue is refused")
            << QStringList{"OG chooses R",       "IC shows R",       "IC deletes R -> deleted",
                           "OG types the issue", "OG saves -> gone", "OG saves -> choose first"}
            << QStringList{outcome(OnlyTheOtherRow, "")};

        QTest::newRow("row moved to another category while chosen: the issue is refused")
            << QStringList{"OG chooses R",        "IC shows R",         "IC edits category",
                           "IC saves -> updated", "OG types the issue", "OG saves -> gone"}
            << QStringList{outcome(stock(Quantity, "Shelf A", "Washers"), "")};

        // Both SAVEs wait for the third program's lock and run one after the other once it is released. The issue
        // first: the count is refused, as In-Coming showed 10. The count first: the issue lowers it to 22.
        QTest::newRow("count and issue saved together")
            << QStringList{"OG chooses R", "OG types the issue", "IC shows R", "IC edits qty",
                           "together: OG saves + IC saves"}
            << QStringList{outcome(stock(Quantity - Issued), OneIssue, "OG issued, IC changed"),
                           outcome(stock(Counted - Issued), OneIssue, "OG issued, IC updated")};

        // The issue first changes the quantity, which In-Coming showed too: its location edit is refused, not merged
        // over the new quantity. The location first: the issue lowers the quantity under the new location.
        QTest::newRow("location edit and issue saved together")
            << QStringList{"OG chooses R", "OG types the issue", "IC shows R", "IC edits location",
                           "together: OG saves + IC saves"}
            << QStringList{outcome(stock(Quantity - Issued), OneIssue, "OG issued, IC changed"),
                           outcome(stock(Quantity - Issued, "Shelf Z"), OneIssue, "OG issued, IC updated")};

        // The issue first keeps its journal row when the stock row then goes; the delete first refuses the issue.
        QTest::newRow("delete and issue saved together")
            << QStringList{"OG chooses R", "OG types the issue", "IC shows R", "together: OG saves + IC deletes R"}
            << QStringList{outcome(OnlyTheOtherRow, OneIssue, "OG issued, IC deleted"),
                           outcome(OnlyTheOtherRow, "", "OG gone, IC deleted")};
    }

    void twoDesksOnOneRow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, outcomes);

        TestDatabase t;
        t.insert("security_tbl", {"user_name", "password", "position"}, {"Ana", HashPassword("ana pw"), "Staff"});
        t.insert("security_tbl", {"user_name", "password", "position"}, {"Ben", HashPassword("ben pw"), "Staff"});
        const qint64 r = t.insert("product_table", StockColumns,
                                  {"B-1", "Bolt", "M6", "Able Co", "2", QString::number(Quantity), "Bolts", "Shelf A",
                                   "3/1/2024 9:00:00 AM", "INV1", "0", "on going"});
        t.insert("product_table", StockColumns,
                 {"N-1", "Nut", "M6", "Zed Co", "1", "5", "Nuts", "Shelf B", "3/2/2024 9:00:00 AM", "INV2", "0",
                  "on going"});
        const QString R = QString::number(r);

        // On the server each desk has a folder of its own naming the one database; on the file both run beside
        // the one inventory.mdb, sharing the lock beside it.
        QTemporaryDir ogFolder, icFolder;
        const auto folderOf = [&](const QTemporaryDir& folder) {
            if (!t.onServer())
                return t.directory();
            QFile settings(folder.filePath("inventory.server"));
            if (!settings.open(QIODevice::WriteOnly) || settings.write(t.conninfo().toUtf8() + '\n') < 0)
                qFatal("cannot write inventory.server");
            return folder.path();
        };

        QString together;
        try {
            Desk og("the Out-Going desk", folderOf(ogFolder));
            Desk ic("the In-Coming desk", folderOf(icFolder));
            const auto expectNoBox = [](const Reply& reply, const QString& what) {
                if (!reply.boxes.isEmpty())
                    throw DeskFailure(qPrintable(what + QStringLiteral(" showed ") + reply.boxes.join(" / ")));
                return reply.value;
            };
            if (expectNoBox(og.run({"login", "Ana", "ana pw"}), "Ana's login") != "Currently Login: Ana" ||
                expectNoBox(ic.run({"login", "Ben", "ben pw"}), "Ben's login") != "Currently Login: Ben")
                throw DeskFailure("a login did not reach the main window");
            if (expectNoBox(og.run({"menu", "mnuOutGoing"}), "TRANSACTION > Out-Going") != "frmsupplierdelivery" ||
                expectNoBox(ic.run({"menu", "mnuInComing"}), "TRANSACTION > In-Coming") != "frmproductmaintenance")
                throw DeskFailure("a menu command opened another window");

            // The desk commands of a step.
            const auto commands = [&](const QString& step) -> std::pair<Desk*, QList<QStringList>> {
                if (step == "OG chooses R")
                    return {&og, {{"click", "cmdadd"}, {"choose", "txtCategory", "Bolts"}}};
                if (step == "OG types the issue")
                    return {&og, {{"type", "txtquantity", QString::number(Issued)}}};
                if (step == "OG saves")
                    return {&og, {{"click", "cmdsave"}}};
                if (step == "IC shows R")
                    return {&ic, {{"pick", "ListView1", R}}};
                if (step == "IC edits location")
                    return {&ic, {{"click", "CMDEDIT"}, {"type", "cmbLocationStore", "Shelf Z"}}};
                if (step == "IC edits qty")
                    return {&ic, {{"click", "CMDEDIT"}, {"type", "txtqty", QString::number(Counted)}}};
                if (step == "IC edits category")
                    return {&ic, {{"click", "CMDEDIT"}, {"type", "txtCategory", "Washers"}}};
                if (step == "IC saves")
                    return {&ic, {{"click", "cmdsave"}}};
                if (step == "IC deletes R")
                    return {&ic, {{"click", "cmddelete"}}};
                throw DeskFailure(qPrintable(QStringLiteral("no such step: ") + step));
            };

            for (const QString& step : std::as_const(steps)) {
                if (step.startsWith("together: ")) {
                    const QStringList both = step.mid(10).split(" + ");
                    const auto [first, firstCommands] = commands(both.value(0));
                    const auto [second, secondCommands] = commands(both.value(1));
                    if (first != &og || second != &ic || firstCommands.size() != 1 || secondCommands.size() != 1)
                        throw DeskFailure(qPrintable(QStringLiteral("not a step for both desks: ") + step));
                    RowHolder holder(t, r);
                    og.send(firstCommands.first());
                    ic.send(secondCommands.first());
                    og.waitBegun();
                    ic.waitBegun();
                    holder.awaitWaiting(2);
                    holder.release();
                    const Reply ogReply = og.reply();
                    const Reply icReply = ic.reply();
                    together =
                        QStringLiteral("OG %1, IC %2").arg(nameOfBoxes(ogReply.boxes), nameOfBoxes(icReply.boxes));
                    continue;
                }
                static const QRegularExpression lists(QStringLiteral("^(OG|IC) lists R at (\\d+)$"));
                if (const QRegularExpressionMatch m = lists.match(step); m.hasMatch()) {
                    Desk& desk = m.captured(1) == "OG" ? og : ic;
                    const QString shown =
                        desk.run({"cell", m.captured(1) == "OG" ? "ListView2" : "ListView1", R, "7"}).value;
                    if (shown != m.captured(2))
                        throw DeskFailure(qPrintable(step + QStringLiteral(": the list shows ") + shown));
                    continue;
                }
                static const QRegularExpression showsQty(QStringLiteral("^IC shows qty (\\d+)$"));
                if (const QRegularExpressionMatch m = showsQty.match(step); m.hasMatch()) {
                    const QString shown = ic.run({"text", "txtqty"}).value;
                    if (shown != m.captured(1))
                        throw DeskFailure(qPrintable(step + QStringLiteral(": Qty shows ") + shown));
                    continue;
                }
                const QStringList parts = step.split(QStringLiteral(" -> "));
                const QStringList expected = parts.size() > 1 ? namedBoxes().value(parts[1]) : QStringList();
                if (parts.size() > 1 && expected.isEmpty())
                    throw DeskFailure(qPrintable(QStringLiteral("no boxes named ") + parts[1]));
                const auto [desk, deskCommands] = commands(parts[0]);
                QStringList shown;
                for (const QStringList& command : deskCommands)
                    shown += desk->run(command).boxes;
                if (shown != expected)
                    throw DeskFailure(qPrintable(step + QStringLiteral(": the desk showed ") +
                                                 (shown.isEmpty() ? QStringLiteral("no box") : shown.join(" / "))));
            }
            og.finish();
            ic.finish();
        } catch (const DeskFailure& failure) {
            QFAIL(failure.what());
        }

        const QString found =
            outcome(t.joined("select code, qty, Location_store, Category, status from product_table order by ID"),
                    t.joined("select Category, qty from OutGoing_Delivery order by ID"), together);
        if (!together.isEmpty())
            qInfo("%s", qPrintable(found));
        QVERIFY2(outcomes.contains(found),
                 qPrintable(QStringLiteral("found:   %1\nallowed: %2").arg(found, outcomes.join("\n         "))));
    }
};

INVENTORY_TEST_MAIN(TestTwoDesks)
#include "tst_twodesks.moc"
