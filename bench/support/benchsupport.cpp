#include "benchsupport.h"

#include "data/databaseconnection.h"
#include "data/textrules.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <sqlite3.h>
#include <sys/resource.h>

bool parseBenchOptions(const QStringList& args, const char* program, BenchOptions& options)
{
    options.tool = QCoreApplication::applicationDirPath() + QStringLiteral("/inventory-db");
    for (int i = 0; i < args.size(); i += 2) {
        const QString value = args.value(i + 1);
        if (i + 1 >= args.size()) {
            // an option without its value falls through to the usage
        } else if (args[i] == QLatin1String("--dir")) {
            options.dir = value;
            continue;
        } else if (args[i] == QLatin1String("--runs")) {
            options.runs = std::max(1, value.toInt());
            continue;
        } else if (args[i] == QLatin1String("--tool")) {
            options.tool = value;
            continue;
        } else if (args[i] == QLatin1String("--rows")) {
            options.rows.clear();
            for (const QString& n : value.split(QLatin1Char(',')))
                options.rows.push_back(n.toInt());
            continue;
        }
        std::fprintf(stderr, "usage: %s [--dir DIR] [--rows N,N,...] [--runs R] [--tool PATH]\n", program);
        return false;
    }
    return true;
}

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

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

PaintWatch::PaintWatch(QWidget* widget) : m_widget(widget)
{
    widget->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Paint)
        ++paints;
    return false;
}

void waitForPaint(PaintWatch& watch, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (watch.paints == before && guard.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
}

bool makeDemoDatabase(const BenchOptions& options, const QString& path, int rows, const char* program)
{
    if (QFile::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    std::printf("making %s ...\n", qPrintable(path));
    std::fflush(stdout);
    QProcess tool;
    tool.start(options.tool, {QStringLiteral("demo"), QStringLiteral("--rows"), QString::number(rows),
                              QStringLiteral("--file"), path});
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s demo failed\n", program, qPrintable(options.tool));
        return false;
    }
    return true;
}

double rawReads(const QStringList& statements, bool texts)
{
    if (statements.isEmpty())
        return 0;
    sqlite3* db = nullptr;
    sqlite3_open_v2(DatabaseConnection::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    registerTextRules(db);
    QElapsedTimer timer;
    timer.start();
    qint64 sum = 0;
    for (const QString& sql : statements) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (texts)
                sum += sqlite3_column_bytes(stmt, 0) + (sqlite3_column_text(stmt, 0) != nullptr);
            else
                sum += sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    // The sum keeps the reads from being optimised away.
    const double ms = elapsedMs(timer) + double(sum == -1);
    sqlite3_close(db);
    return ms;
}

void printFigure(const char* name, double value, double raw)
{
    std::printf("%s %.4f %.4f\n", name, value, raw);
}

QHash<QString, Figure> measureInChildren(const BenchOptions& options, const QString& dir, const QStringList& arguments)
{
    QHash<QString, std::vector<double>> values, raws;
    for (int r = 0; r < options.runs; ++r) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), dir} + arguments);
        process.waitForFinished(-1);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 3) {
                values[QString::fromUtf8(parts[0])].push_back(parts[1].toDouble());
                raws[QString::fromUtf8(parts[0])].push_back(parts[2].toDouble());
            }
        }
    }
    QHash<QString, Figure> out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), {median(it.value()), median(raws.value(it.key()))});
    return out;
}

QString scalar(const QString& path, const QString& sql)
{
    DatabaseConnection db;
    db.OpenFile(path);
    db.Query(sql);
    return db.AtEnd() ? QString() : db.FieldText(0);
}

void printRow(const QString& what, double value, const QString& heldTo, double limit)
{
    std::printf("  %-48s %9.3f   %-36s %5.2f  %s\n", qPrintable(what), value, qPrintable(heldTo), value / limit,
                value <= limit ? "met" : "NOT MET");
}

void printCommandRow(const QString& what, const Figure& f)
{
    printRow(what, f.value, QStringLiteral("<= 100 + raw key read %1").arg(f.raw, 0, 'f', 1), 100 + f.raw);
}
