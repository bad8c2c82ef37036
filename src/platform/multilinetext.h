#pragma once

#include <QString>

class QPlainTextEdit;

// A multi-line box holds its text as paragraphs: reading it back turns a non-breaking space into a blank and every
// line break into a line feed. These two keep a stored text exactly as it was unless the user changed it, and keep
// the non-breaking spaces and the CR LF line breaks of a text the user did change.
void setMultiLineText(QPlainTextEdit* edit, const QString& text);
QString multiLineText(const QPlainTextEdit* edit);

// Makes the box wrap a very long line anywhere instead of at word boundaries, as soon as one is set, typed or pasted:
// laying out a line of a megabyte without a blank at word boundaries takes minutes, anywhere well under a second.
// setMultiLineText does this on its first call; calling it again does nothing.
void watchLongLines(QPlainTextEdit* edit);
