#pragma once

// What the benchmarks share: their options, the fresh child processes each figure is the median of, the raw
// SQLite reads a figure is held to, and the table they print.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

struct BenchOptions
{
    QString dir;
    std::vector<int> rows;
    int runs = 3;
    QString tool; // inventory-db, beside the benchmark unless --tool says otherwise
};

// Reads --dir, --rows N,N,..., --runs and --tool over the defaults given; prints the usage and returns false on
// anything else.
bool parseBenchOptions(const QStringList& args, const char* program, BenchOptions& options);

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

// Runs the event loop until the widget has been painted since `before` paints and the queue is empty.
void waitForPaint(PaintWatch& watch, int before = 0);

// Makes a demo database of that many stock rows with "inventory-db demo", unless the file is there already.
bool makeDemoDatabase(const BenchOptions& options, const QString& path, int rows, const char* program);

// Raw SQLite running the statements over the program's database on a connection of its own, reading the first
// column of every row (as an integer key, or with texts set as text, as an entry box reads its column).
double rawReads(const QStringList& statements, bool texts = false);

// A child's figure: its value and the raw read it is held to.
struct Figure
{
    double value = 0;
    double raw = 0;
};

// In a child: one figure as a "name value raw" line.
void printFigure(const char* name, double value, double raw = 0);
// In the parent: runs the benchmark's child ("--child DIR ARGUMENTS...") R times, the median of each figure it
// prints.
QHash<QString, Figure> measureInChildren(const BenchOptions& options, const QString& dir, const QStringList& arguments);
// The first column of the first row of a query on the file.
QString scalar(const QString& path, const QString& sql);

// A table row: the figure, what it is held to, the ratio, met or not.
void printRow(const QString& what, double value, const QString& heldTo, double limit);
// The commands' goal: 100 ms plus the bare key read of the lists they refresh.
void printCommandRow(const QString& what, const Figure& f);
