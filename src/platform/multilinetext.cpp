#include "platform/multilinetext.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {
const char StoredText[] = "inventoryStoredText";
const char ShownText[] = "inventoryShownText";
const char WatchingLongLines[] = "inventoryWatchingLongLines";

// Wrapping at word boundaries looks for a boundary from every line's start to the end of the word, so a word of n
// characters costs n squared; below this length that stays under a few milliseconds.
constexpr qsizetype LongLine = 4096;

// The box's text with its paragraphs joined by line feeds and non-breaking spaces kept.
QString rawText(const QPlainTextEdit* edit)
{
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool hasLongLine(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        if (end - start > LongLine)
            return true;
        start = end + 1;
    }
    return false;
}

void wrapAnywhere(QPlainTextEdit* edit, bool anywhere)
{
    const QTextOption::WrapMode mode = anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (edit->wordWrapMode() != mode)
        edit->setWordWrapMode(mode);
}
} // namespace

void watchLongLines(QPlainTextEdit* edit)
{
    if (edit->property(WatchingLongLines).toBool())
        return;
    edit->setProperty(WatchingLongLines, true);
    // contentsChange comes before the document lays the change out, so the mode is set before the costly layout.
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [edit](int from, int, int added) {
        if (edit->wordWrapMode() == QTextOption::WrapAnywhere)
            return;
        const QTextDocument* document = edit->document();
        for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= from + added;
             block = block.next()) {
            if (block.length() > LongLine) {
                wrapAnywhere(edit, true);
                return;
            }
        }
    });
}

void setMultiLineText(QPlainTextEdit* edit, const QString& text)
{
    watchLongLines(edit);
    // The mode is set before the text is laid out; a long text shown before goes first, or going back to word wrap
    // would lay it out again the slow way.
    const bool anywhere = hasLongLine(text);
    if (!anywhere && edit->wordWrapMode() == QTextOption::WrapAnywhere)
        edit->clear();
    wrapAnywhere(edit, anywhere);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edit->setPlainText(shown);
    edit->setProperty(StoredText, text);
    edit->setProperty(ShownText, rawText(edit));
}

QString multiLineText(const QPlainTextEdit* edit)
{
    const QString current = rawText(edit);
    const QVariant shown = edit->property(ShownText);
    if (shown.isValid() && current == shown.toString())
        return edit->property(StoredText).toString();
    // Changed by the user: line breaks as the stored text wrote them.
    const QVariant stored = edit->property(StoredText);
    if (stored.isValid() && stored.toString().contains(QStringLiteral("\r\n"))) {
        QString text = current;
        return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return current;
}
