#pragma once

// What the benchmarks share: their options, the two engines they run on (the file, and a PostgreSQL cluster of
// their own), the fresh child processes each figure is the median of, the raw reads a figure is held to, and the
// table they print with one column per engine.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

enum class Engine
{
    File,
    Server
};
inline constexpr Engine AllEngines[] = {Engine::File, Engine::Server};
const char* engineName(Engine engine);

struct BenchOptions
{
    QString dir;
    std::vector<int> rows;
    int runs = 3;
    QString tool; // inventory-db, beside the benchmark unless --tool says otherwise
    std::vector<Engine> engines;
};

// Reads --dir, --rows N,N,..., --runs, --tool and, for a benchmark of both engines, --engine file|server|both over
// the defaults given; prints the usage and returns false on anything else. Without --engine: both when PostgreSQL 15
// is installed, else the file with a line saying the server's column is skipped.
bool parseBenchOptions(const QStringList& args, const char* program, BenchOptions& options, bool bothEngines = false);

// The command line after the program's name.
QStringList benchArguments(int argc, char** argv);

double median(std::vector<double> values);
double elapsedMs(const QElapsedTimer& timer);
// The process's peak resident memory.
double peakMegabytes();

// Counts the paints of a widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget);
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
};

// The longest time the event loop did not run while the meter watched (a window's open called straight from the
// benchmark counts from restart() to the loop's first turn after it). A precise timer ticks every millisecond; a gap
// between ticks, less that millisecond, is a stall.
class StallMeter : public QObject
{
public:
    StallMeter();
    void restart();
    double longestMs() const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_timer = 0;
};

// Runs the event loop until the widget has been painted since `before` paints and the queue is empty.
void waitForPaint(PaintWatch& watch, int before = 0);

// Makes a demo database of that many stock rows with "inventory-db demo", unless the file is there already.
bool makeDemoDatabase(const BenchOptions& options, const QString& path, int rows, const char* program);

// In a child: whether the program's folder names a server (inventory.server) rather than holding the file.
bool childOnServer();
// In a child: the statements run over the program's database on a connection of its own, reading the first column
// of every row (as an integer key, or with texts set as text, as an entry box reads its column). On the file raw
// SQLite; on the server libpq itself, each statement as serverStatement translates it for the program.
double rawReads(const QStringList& statements, bool texts = false);

// A child's figure: its value and the raw read it is held to.
struct Figure
{
    double value = 0;
    double raw = 0;
};

// In a child: one figure as a "name value raw" line.
void printFigure(const char* name, double value, double raw = 0);

// The benchmark's own PostgreSQL cluster, started with tests/support/testserver.sh in a short folder (a Unix socket's
// path is limited to ~107 bytes) and kept with its databases between runs, as the files are: a later run starts the
// kept cluster again. It flushes its commits to disk, as a shop's server does. Stopped with the object.
class BenchServer
{
public:
    explicit BenchServer(const QString& benchDir);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    // Starts the cluster, or the one a previous run kept; false, with the reason printed, when it cannot.
    bool start();
    // The cluster's folder (what INVENTORY_TEST_SERVER_DIR names for the tests).
    const QString& dir() const { return m_dir; }
    QString conninfo(const QString& database) const;
    // Makes the database `name` a copy of the file ("inventory-db copy"), unless a previous run made it.
    bool makeCopyOf(const QString& name, const QString& file, const QString& tool);
    // Runs one statement on a database of the cluster, outside a transaction; false with the error printed.
    bool execute(const QString& database, const QString& sql) const;

private:
    bool runAsOwner(const QStringList& command, bool quiet = false) const;
    QString m_dir;
    QString m_conninfo; // of the "postgres" database
    bool m_started = false;
};

// The benchmark's cluster, started, when the options ask for the server; nullptr when they do not. failed is set
// when it was asked for and could not start (the reason printed).
std::unique_ptr<BenchServer> startServerIfWanted(const BenchOptions& options, bool& failed);

// Where one engine's children run: the folder they are pointed at, holding inventory.mdb, or inventory.server with
// the connection string of a database on the benchmark's cluster (`database`).
struct Place
{
    Engine engine = Engine::File;
    QString dir;
    QString database;
};

// A database of the run on each engine: the file in fileDir, and on the server its copy `name`, which a folder
// beside the file's (fileDir + "-server") names. Null server: the file alone.
std::vector<Place> placesOf(const QString& fileDir, BenchServer* server, const QString& name,
                            const BenchOptions& options);

// A copy of a run's database on each engine to write on (the file copied, the server's database made from it as a
// template), removed with the object.
class Scratch
{
public:
    Scratch(const std::vector<Place>& from, BenchServer* server);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::vector<Place>& places() const { return m_places; }
    // Runs one statement on each engine's copy.
    void execute(const QString& sql);

private:
    BenchServer* m_server;
    std::vector<Place> m_places;
    std::vector<QString> m_dirs; // temporary folders, removed at the end
};

// Each engine's value of something; empty where the engine did not run.
template <class T> using PerEngine = std::array<std::optional<T>, 2>;
inline std::size_t engineIndex(Engine engine)
{
    return engine == Engine::File ? 0 : 1;
}
using Figures = PerEngine<QHash<QString, Figure>>;
// One figure of each engine's results.
PerEngine<Figure> pick(const Figures& figures, const QString& name);

// In the parent: runs the benchmark's child ("--child DIR ARGUMENTS...") R times on each place, the engines
// alternating, and gives each engine the median of each figure it prints.
Figures measureInChildren(const BenchOptions& options, const std::vector<Place>& places, const QStringList& arguments);
// The first column of the first row of a query on the file.
QString scalar(const QString& path, const QString& sql);

// What a figure is held to: a text and, for each engine's figure, its limit. No limit: shown without a goal.
struct Goal
{
    QString text;
    std::function<double(const Figure&)> limit;
    bool showsRaw = false; // the raw read it depends on is printed beside the figure
};
Goal limitOf(const QString& text, double limit);
// The commands' goal: 100 ms plus the bare key read of the lists they refresh.
Goal commandGoal();

// The printed table: one row per figure, the engines side by side, each with its ratio to the goal.
class Table
{
public:
    // unit: what the figures count ("ms, or MB").
    explicit Table(const BenchOptions& options, const char* unit = "ms, or MB") : m_options(options), m_unit(unit) {}
    void add(const QString& what, const PerEngine<Figure>& figures, const Goal& goal);
    // A row shown only where `shown` holds for at least one engine's figure.
    void addWhere(const QString& what, const PerEngine<Figure>& figures, const Goal& goal,
                  const std::function<bool(const Figure&)>& shown);
    // Prints the header and the rows added since the last print.
    void print();

private:
    struct Row
    {
        QString what;
        PerEngine<Figure> figures;
        Goal goal;
    };
    const BenchOptions& m_options;
    const char* m_unit;
    std::vector<Row> m_rows;
};
