#include "platform/multilinetext.h"
#include "testmain.h"

#include <ctime>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

constexpr qsizetype Size = 1 << 20;
// Far above the second a user may wait; the slow layout took minutes.
constexpr qint64 BoundMs = 10000;

// Processor time, not time passed: a busy machine stretches the latter several times over, and failed this.
qint64 processorMs()
{
    return qint64(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

QString repeated(const QString& piece)
{
    QString text;
    text.reserve(Size + piece.size());
    while (text.size() < Size)
        text += piece;
    return text;
}

// A box like the address boxes of the windows: a few lines high, with a vertical scroll bar.
std::unique_ptr<QPlainTextEdit> addressBox()
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setFixedSize(320, 64);
    edit->show();
    QTest::qWait(0);
    return edit;
}

// Paints the box at its top and half way down, as a user scrolling it would see it.
void showAll(QPlainTextEdit* edit)
{
    edit->repaint();
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum() / 2);
    edit->repaint();
    QCoreApplication::processEvents();
}

} // namespace

class TestMultiLineText : public QObject
{
    Q_OBJECT

private slots:
    void longTextsShowAndReadBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no break at all") << repeated(QStringLiteral("a"));
        QTest::newRow("one long word between spaces")
            << QStringLiteral("1 Quay St ") + repeated(QStringLiteral("b")) + QStringLiteral(" Leeds");
        QTest::newRow("many short lines") << repeated(QStringLiteral("1 Quay St\nUnit 4\n\nLeeds\n"));
        QTest::newRow("many short lines, CR LF") << repeated(QStringLiteral("1 Quay St\r\nUnit 4\r\n"));
        QTest::newRow("combining marks") << repeated(QString::fromUtf8("e\u0301\u0323o\u0308"));
        QTest::newRow("right to left") << repeated(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd\u0627\u0644\u0633"));
        QTest::newRow("emoji") << repeated(QString::fromUtf8("\U0001F600\U0001F44D\U0001F3FD\u200D"));
        QTest::newRow("words with non-breaking spaces") << repeated(QString::fromUtf8("Unit\u00a04 "));
    }

    void longTextsShowAndReadBackExactly()
    {
        QFETCH(QString, text);
        auto edit = addressBox();
        setMultiLineText(edit.get(), QString()); // as a window's load leaves it
        const qint64 start = processorMs();
        setMultiLineText(edit.get(), text);
        showAll(edit.get());
        const qint64 elapsed = processorMs() - start;
        QVERIFY2(elapsed < BoundMs, qPrintable(QStringLiteral("showing took %1 ms").arg(elapsed)));
        QVERIFY(multiLineText(edit.get()) == text);
    }

    void longTextsPasteExactly_data() { longTextsShowAndReadBackExactly_data(); }

    void longTextsPasteExactly()
    {
        QFETCH(QString, text);
        if (text.contains(QLatin1Char('\r')))
            QSKIP("a box takes pasted line breaks as line feeds; the stored form is kept only by a set text");
        auto edit = addressBox();
        setMultiLineText(edit.get(), QStringLiteral("Unit 4"));
        edit->selectAll();
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        const qint64 start = processorMs();
        edit->paste();
        showAll(edit.get());
        const qint64 elapsed = processorMs() - start;
        QVERIFY2(elapsed < BoundMs, qPrintable(QStringLiteral("pasting took %1 ms").arg(elapsed)));
        QVERIFY(multiLineText(edit.get()) == text);
    }

    // An ordinary address still breaks at a blank, also after a long text was shown in the same box.
    void ordinaryTextsWrapAtWords()
    {
        auto edit = addressBox();
        setMultiLineText(edit.get(), QStringLiteral("1 Quay St"));
        QCOMPARE(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        setMultiLineText(edit.get(), repeated(QStringLiteral("a")));
        QCOMPARE(edit->wordWrapMode(), QTextOption::WrapAnywhere);
        setMultiLineText(edit.get(), QStringLiteral("1 Quay St\nUnit 4"));
        QCOMPARE(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QCOMPARE(multiLineText(edit.get()), QStringLiteral("1 Quay St\nUnit 4"));
    }
};

INVENTORY_TEST_MAIN(TestMultiLineText)
#include "tst_multilinetext.moc"
