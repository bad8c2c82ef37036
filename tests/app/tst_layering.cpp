/*
 * Reads the program's sources as text and collects each include that points to a higher floor, so
 * one run names every offender.
 */
#include "testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// Every include of the program's own headers points down the floors docs/ARCHITECTURE.md describes, or stays on
// its own floor: the data layer knows no widget, and no window reaches into the program's frame.
class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void includesPointDown()
    {
        // Folders on the same number may include each other: stock may use reports (3 and 3) and
        // data (1), but not app (4).
        const QHash<QString, int> floor = {{"data", 1},    {"platform", 2}, {"maintenance", 3}, {"stock", 3},
                                           {"inquiry", 3}, {"reports", 3},  {"app", 4}};
        // Captures the folder before the first slash; angle-bracket includes and names without a
        // folder do not match. MultilineOption lets ^ match at every line.
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"(\\w+)/"),
                                         QRegularExpression::MultilineOption);
        QStringList against;
        int files = 0;
        QDirIterator it(QStringLiteral(QT_TESTCASE_SOURCEDIR "/src"), {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The second part from the end: ".../src/stock/a.cpp" gives "stock".
            const QString folder = path.section(QLatin1Char('/'), -2, -2);
            QVERIFY2(floor.contains(folder), qPrintable("a folder of no floor: " + folder));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString target = matches.next().captured(1);
                if (floor.contains(target) && floor[target] > floor[folder])
                    against << folder + "/" + QFileInfo(path).fileName() + " includes " + target;
            }
        }
        // Without this, a wrong source path would find no files and pass.
        QVERIFY(files > 0);
        QVERIFY2(against.isEmpty(), qPrintable(against.join(QLatin1Char('\n'))));
    }
};

INVENTORY_TEST_MAIN(TestLayering)
#include "tst_layering.moc"
