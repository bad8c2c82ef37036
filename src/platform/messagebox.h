#pragma once

#include <functional>
#include <QString>

class QWidget;

// Every modal message of the program goes through here, so tests can record and answer them.
class MessageBox
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Critical
    };
    enum class Buttons
    {
        Ok,
        YesNo
    };
    enum class Answer
    {
        Ok,
        Yes,
        No
    };

    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };
    using Handler = std::function<Answer(const Shown&)>;

    static Answer show(const QString& text, const QString& title, Icon icon, Buttons buttons = Buttons::Ok);
    static void information(const QString& text, const QString& title = QStringLiteral("Confirmation"));
    static void warning(const QString& text, const QString& title = QStringLiteral("Confirmation"));
    static bool askYesNo(const QString& text, const QString& title, Icon icon);

    // Replaces the real boxes; an empty handler restores them.
    static void setTestHandler(Handler handler);
};

// What a window says when the row it shows was deleted or changed by another window or program meanwhile.
inline const QString RecordGoneMessage =
    QStringLiteral("This record no longer exists: another window or program has deleted it.");
inline const QString RecordChangedMessage =
    QStringLiteral("This record was changed by another window or program after it was shown here, so nothing was "
                   "saved. The fields now show the record as it is stored.");
