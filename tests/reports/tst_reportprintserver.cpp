/*
 * Prints reports through a private CUPS server and checks what arrived there. PrintServer writes a
 * configuration into its temporary folder, starts cupsd on it and points this process's CUPS
 * client at its socket, so start() has to succeed before a printer is looked up or a job is sent.
 * The test class shares one server between its tests but gives each a fresh database. Since job
 * history builds up from test to test, the tests compare the job count before and after printing
 * instead of expecting an empty queue. Job attributes are read back over IPP, documents straight
 * from the spool folder by job id.
 */
#include "messagerecorder.h"
#include "reports/datareports.h"
#include "reports/reportpainter.h"
#include "reports/reportpreviewwindow.h"
#include "reporttesting.h"
#include "testmain.h"

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <unistd.h>

// Prints through a print server of the test's own: Debian's cupsd with its files in a temporary folder, on a
// socket there, with one printer that takes jobs and one that refuses them. Jobs and their documents are kept,
// so what reached the server can be read back.
namespace {

const char* const Cupsd = "/usr/sbin/cupsd";

// A job as the server reports it. The attributes are keyed by IPP name and hold the text form of
// the value, so a copy count of two reads "2".
struct ServerJob
{
    int id = 0;
    QString title;
    QMap<QString, QString> attributes;
};

class PrintServer
{
public:
    // Empty when the server is up; else why not.
    QString start()
    {
        if (!QFile::exists(QLatin1String(Cupsd)))
            return QStringLiteral("no %1 (scripts/setup installs Debian's cups-daemon)").arg(Cupsd);
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        // QTemporaryDir makes its folder for the owner alone. This opens it to 0755, so that
        // server processes running under another user can still reach the files in it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QDir dir(m_dir.path());
        // mkpath makes the parents too, so "spool/tmp" also creates the spool folder named as
        // RequestRoot below.
        for (const char* sub : {"spool/tmp", "cache", "ppd"})
            dir.mkpath(QLatin1String(sub));
        // The socket is the one address listened on, so no TCP port is taken and a system-wide
        // cupsd can run alongside. jobs() relies on PreserveJobHistory and document() on
        // PreserveJobFiles, as jobs sent to /dev/null finish quickly. The open policy lets
        // requests through without a password.
        write("cupsd.conf", QStringLiteral("Listen %1\n"
                                           "Browsing Off\n"
                                           "LogLevel info\n"
                                           "PreserveJobHistory Yes\n"
                                           "PreserveJobFiles Yes\n"
                                           "DefaultAuthType None\n"
                                           "<Policy default>\n"
                                           "<Limit All>\n"
                                           "Order Deny,Allow\n"
                                           "Allow all\n"
                                           "</Limit>\n"
                                           "</Policy>\n")
                                .arg(socket()));
        QString files = QStringLiteral("FileDevice Yes\n"
                                       "ServerRoot %1\n"
                                       "StateDir %1\n"
                                       "CacheDir %1/cache\n"
                                       "DataDir /usr/share/cups\n"
                                       "ServerBin /usr/lib/cups\n"
                                       "RequestRoot %1/spool\n"
                                       "TempDir %1/spool/tmp\n"
                                       "AccessLog %1/access_log\n"
                                       "ErrorLog %1/error_log\n"
                                       "PageLog %1/page_log\n")
                            .arg(m_dir.path());
        // If either lookup fails the three lines are left out and cupsd falls back on its own
        // defaults. The two names go in through one arg() call, so a percent sign in the first is
        // not taken for a marker.
        if (geteuid() != 0) // the server runs as whoever starts it; as root it takes its own user
            if (const passwd* user = getpwuid(getuid()))
                if (const group* own = getgrgid(getgid()))
                    files += QStringLiteral("User %1\nGroup %2\nSystemGroup %2\n")
                                 .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(own->gr_name));
        write("cups-files.conf", files);
        // Queues without a driver: a job is complete once the server has it, and its document stays in the spool.
        write("printers.conf", QStringLiteral("<Printer Office>\n"
                                              "Info Office\n"
                                              "DeviceURI file:///dev/null\n"
                                              "State Idle\n"
                                              "Accepting Yes\n"
                                              "</Printer>\n"
                                              "<Printer Closed>\n"
                                              "Info Closed\n"
                                              "DeviceURI file:///dev/null\n"
                                              "State Idle\n"
                                              "Accepting No\n"
                                              "</Printer>\n"));
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // With -f the server stays in the foreground. Otherwise it would fork into the background,
        // and m_process would see its child end and could not stop the real server.
        m_process.start(QLatin1String(Cupsd),
                        {"-f", "-c", dir.filePath("cupsd.conf"), "-s", dir.filePath("cups-files.conf")});
        if (!m_process.waitForStarted())
            return m_process.errorString();
        // Every client of the print system in this process, Qt's included, talks to this server.
        qputenv("CUPS_SERVER", QFile::encodeName(socket()));
        // Null returns libcups to its default server, which it takes from CUPS_SERVER, so the
        // variable has to be set first.
        cupsSetServer(nullptr);
        QElapsedTimer waited;
        waited.start();
        // Polls for about 20 seconds, and stops at once when the process has ended, since waiting
        // longer could not help.
        while (waited.elapsed() < 20000) {
            if (m_process.state() != QProcess::Running)
                break;
            if (http_t* http = connect()) {
                // The server counts as up when it knows the Office queue, not merely when it
                // accepts a connection. After the free, dest is only compared with null, not read.
                cups_dest_t* dest = cupsGetNamedDest(http, "Office", nullptr);
                cupsFreeDests(dest ? 1 : 0, dest);
                httpClose(http);
                if (dest)
                    return QString();
            }
            QThread::msleep(100);
        }
        return QStringLiteral("the server did not come up: %1 %2")
            .arg(QString::fromLocal8Bit(m_process.readAll()), log().right(2000));
    }

    // Asks the server to end and kills it if it has not done so after ten seconds. The last wait
    // lets a killed process finish before the members are destroyed, so the folder is not removed
    // under a running server.
    ~PrintServer()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString socket() const { return m_dir.filePath("cups.sock"); }
    QString log() const
    {
        QFile file(m_dir.filePath("error_log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The document of a job as the server keeps it.
    QString document(int job) const
    {
        // CUPS names a spooled document by the job id, padded to five digits, and the document's
        // number: job 7 gives d00007-001.
        return m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QChar('0')));
    }

    // Lists the jobs in the order the server returns them, finished ones included. A failed
    // connection gives an empty list, just like a server without jobs.
    QList<ServerJob> jobs() const
    {
        QList<ServerJob> found;
        http_t* http = connect();
        if (!http)
            return found;
        cups_job_t* list = nullptr;
        // A null name means all printers and 0 the jobs of all users. On an error the count is not
        // positive, so the loop is skipped.
        const int count = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < count; ++i) {
            ServerJob job;
            job.id = list[i].id;
            job.title = QString::fromUtf8(list[i].title);
            ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
            const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job.id);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
            // cupsDoRequest frees the request, so only the response is deleted here. If there is
            // no response the loop does not run, and the job is kept with an empty attribute map.
            ipp_t* response = cupsDoRequest(http, request, "/");
            for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
                // Separators between attribute groups have no name.
                if (!ippGetName(a))
                    continue;
                // A value that does not fit the buffer is cut, and several values of one attribute
                // are joined with commas.
                char value[1024];
                ippAttributeString(a, value, sizeof value);
                job.attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
            }
            ippDelete(response);
            found << job;
        }
        cupsFreeJobs(count, list);
        httpClose(http);
        return found;
    }

private:
    void write(const char* name, const QString& text)
    {
        QFile file(QDir(m_dir.path()).filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
    http_t* connect() const
    {
        // A host that starts with a slash is taken as a socket path, so port 0 is not used. The
        // call blocks for at most 5000 ms and gives null on failure; otherwise the caller has to
        // close the connection.
        return httpConnect2(QFile::encodeName(socket()).constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                            5000, nullptr);
    }

    // Declared before m_process so that it is destroyed after it.
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace

class TestReportPrintServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintServer> m_server;
    std::unique_ptr<TestDatabase> t;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PrintServer>();
        const QString down = m_server->start();
        // A skip in initTestCase skips the whole class, so a machine without cupsd reports no
        // failures.
        if (!down.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No print server of the test's own could be started: ") + down));
    }
    void cleanupTestCase() { m_server.reset(); }
    void init() { t = std::make_unique<TestDatabase>(); }
    void cleanup() { t.reset(); }

    void printFromThePreviewReachesTheServer()
    {
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains("Office"),
                 qPrintable(QPrinterInfo::availablePrinterNames().join(", ")));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Office");
        // A native format shows that the printer was found; with PDF output the pages would go to
        // a file and not to the server.
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        printer.setCopyCount(2);
        printer.setCollateCopies(true);
        // The preview on the printer's own paper, whichever the machine's default is.
        const PageSetup paper{printer.pageLayout().pageSize(), QPageLayout::Portrait};
        addReportRows(*t, DataReport1(), 120);
        ReportPreviewWindow window(readReport(*t, DataReport1()), paper);
        // The window lives on the stack, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // A second pagination of the same rows on the same paper tells which rows belong on the
        // printed pages.
        ReportPaginator pages(readReport(*t, DataReport1()), paper);
        pages.paginateAll();
        QVERIFY(pages.pageCount() >= 3);
        const int before = m_server->jobs().size();

        // printOn counts pages from 1, the paginator from 0: pages 2 and 3 here are indexes 1 and
        // 2 below.
        QVERIFY(window.printOn(printer, 2, 3));

        const QList<ServerJob> jobs = m_server->jobs();
        QCOMPARE(jobs.size(), before + 1);
        const ServerJob& job = jobs.last();
        QCOMPARE(job.title, QStringLiteral("Customer Information Report"));
        QCOMPARE(job.attributes.value("copies"), QStringLiteral("2"));
        QCOMPARE(job.attributes.value("Collate"), QStringLiteral("true"));
        QCOMPARE(job.attributes.value("media"), paper.pageSize.key());
        QCOMPARE(job.attributes.value("sides"), QStringLiteral("one-sided"));
        QCOMPARE(job.attributes.value("print-color-mode"),
                 printer.colorMode() == QPrinter::GrayScale ? QStringLiteral("monochrome") : QStringLiteral("color"));
        // The document the server holds is the pages asked for, on the paper they were laid out on.
        const QString document = m_server->document(job.id);
        QVERIFY2(QFile::exists(document), qPrintable(document));
        // Two pages, not four: the two copies are an attribute of the job and are not repeated in
        // the document.
        QCOMPARE(pdfInfo(document, "Pages"), QStringLiteral("2"));
        QVERIFY2(pdfInfo(document, "Page size").contains(paper.pageSize.key(), Qt::CaseInsensitive),
                 qPrintable(pdfInfo(document, "Page size")));
        const QString text = pdfText(document);
        QVERIFY(!text.contains("Customer Information Sheet"));
        // Row indexes start at 0 and row names at 1. If page 2 starts at index 40, its first row
        // is "Row 41" and "Row 40" must be absent. If page 3 starts at index 80 with 30 rows, it
        // ends with "Row 110" and "Row 111" must be absent. The \b keeps "Row 4" from matching
        // "Row 41".
        const QString firstRow = QStringLiteral("Row %1\\b").arg(pages.firstRow(1) + 1);
        const QString lastRow = QStringLiteral("Row %1\\b").arg(pages.firstRow(2) + pages.rowCount(2));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("Row %1\\b").arg(pages.firstRow(1)))));
        QVERIFY2(text.contains(QRegularExpression(firstRow)), qPrintable(firstRow));
        QVERIFY2(text.contains(QRegularExpression(lastRow)), qPrintable(lastRow));
        QVERIFY(!text.contains(
            QRegularExpression(QStringLiteral("Row %1\\b").arg(pages.firstRow(2) + pages.rowCount(2) + 1))));
    }

    void cancelledPrintLeavesNoJob()
    {
        addReportRows(*t, DataReport1(), 120);
        ReportPaginator pages(readReport(*t, DataReport1()), sheet(QPageSize::Letter));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Office");
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        QTemporaryDir spool;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        // Temporary files go to an empty folder of the test's own, so that one left behind by the
        // cancelled print shows up in the listing at the end.
        qputenv("TMPDIR", QFile::encodeName(spool.path()));
        const int before = m_server->jobs().size();
        QString error;
        // The callback agrees while done is 0 or 1 and refuses from 2 on, which cancels the print
        // part way.
        const ReportOutput result = printReport(
            printer, pages, 0, 2, [](int done, int) { return done < 2; }, &error);
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // the later tests with a deleted folder.
        tmpdir.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
        QCOMPARE(result, ReportOutput::Cancelled);
        QCOMPARE(m_server->jobs().size(), before);
        QCOMPARE(QDir(spool.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void refusedPrintIsShown()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName("Closed");
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        addReportRows(*t, DataReport2(), 3);
        ReportPreviewWindow window(readReport(*t, DataReport2()),
                                   PageSetup{printer.pageLayout().pageSize(), QPageLayout::Portrait});
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        MessageRecorder boxes;
        // Set up before printOn, which raises the message box during the call.
        boxes.expect();
        QVERIFY(!window.printOn(printer, 1, 1));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().first().title, QStringLiteral("Print"));
        QCOMPARE(boxes.shown().first().icon, MessageBox::Icon::Critical);
        // Only the start is compared; the reason that follows the colon is left open.
        QVERIFY2(boxes.shown().first().text.startsWith(
                     "The report could not be printed.\n\nThe printer Closed did not accept the job: "),
                 qPrintable(boxes.shown().first().text));
    }

    void refusalsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("printer");
        QTest::addColumn<QString>("message");
        // The %1 is filled with the socket path when the test runs. The second message is just the
        // beginning of the text.
        QTest::newRow("no such printer") << QByteArray("Nobody")
                                         << QStringLiteral("The print server %1 has no printer Nobody.");
        QTest::newRow("not accepting jobs")
            << QByteArray("Closed") << QStringLiteral("The printer Closed did not accept the job: ");
    }
    // Calls submitToCups directly, with no window or pagination involved, to check the error text
    // by itself.
    void refusalsAreNamed()
    {
        QFETCH(QByteArray, printer);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile document(dir.filePath("document.pdf"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        // A bare PDF header is enough, since neither printer should take the job.
        document.write("%PDF-1.4\n");
        document.close();
        PrintJob job;
        job.printer = printer;
        job.title = "Product Report";
        job.file = document.fileName();
        const int before = m_server->jobs().size();
        QString error;
        QVERIFY(!submitToCups(job, &error));
        // arg() is applied only where there is a marker, as QString warns when it finds none to
        // replace.
        QVERIFY2(error.startsWith(message.contains("%1") ? message.arg(m_server->socket()) : message),
                 qPrintable(error));
        QCOMPARE(m_server->jobs().size(), before);
    }
};

INVENTORY_TEST_MAIN(TestReportPrintServer)
#include "tst_reportprintserver.moc"
