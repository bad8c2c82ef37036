#pragma once

#include <QDateTimeEdit>

// A date picker showing the short date, with a calendar pop-up.
// - WithTimeOfDay: it carries a time of day the user does not see; choosing another day keeps it, and the
//   stored date text includes it.
// - DateOnly: the stored text is the short date alone.
// A picker may also show "no date": a stored text that is not a date then shows as an empty picker and is
// given back unchanged by valueText() until the user picks a date, so an edit never rewrites it.
class DatePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    enum class Mode
    {
        WithTimeOfDay,
        DateOnly
    };

    explicit DatePicker(const QString& objectName, QWidget* parent = nullptr, Mode mode = Mode::WithTimeOfDay);

    Mode mode() const { return m_mode; }
    // Lets a text that is not a date show as no date (off by default: such a text leaves the picker as it was).
    void setAllowsNoDate(bool allows);
    bool allowsNoDate() const { return m_allowsNoDate; }
    // True while the picker shows no date.
    bool showsNoDate() const;

    // The value as stored and searched (dateText); while no date is shown, the stored text it stands for.
    QString valueText() const;
    // Sets the value from a stored date text. A text that is not a date leaves the picker as it was and gives
    // false, or, where no date is allowed, shows no date and keeps the text.
    bool setValueText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Mode m_mode;
    bool m_allowsNoDate = false;
    QString m_unreadText; // the stored text behind "no date"
};
