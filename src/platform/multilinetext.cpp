#include "platform/multilinetext.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {
const char StoredText[] = "inventoryStoredText";
const char ShownText[] = "inventoryShownText";

// The box's text with its paragraphs joined by line feeds and non-breaking spaces kept.
QString rawText(const QPlainTextEdit* edit)
{
    QString text = edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}
} // namespace

void setMultiLineText(QPlainTextEdit* edit, const QString& text)
{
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
