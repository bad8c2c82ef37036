#include "platform/datepicker.h"

#include "data/values.h"

#include <QCalendarWidget>
#include <QEvent>

namespace {
// The earliest value a picker holds; with "no date" allowed it stands for no date and shows as a blank.
const QDateTime NoDateValue(QDate(1752, 9, 14), QTime(0, 0));
} // namespace

DatePicker::DatePicker(const QString& objectName, QWidget* parent, Mode mode) : QDateTimeEdit(parent), m_mode(mode)
{
    setObjectName(objectName);
    setDisplayFormat(shortDateFormat());
    setCalendarPopup(true);
    setTimeSpec(Qt::LocalTime);
    setMinimumDateTime(NoDateValue);
    setDateTime(defaultPickerValue());
    // Any date the user picks or types replaces the stored text that "no date" stood for.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
        if (value != NoDateValue)
            m_unreadText.clear();
    });
    calendarWidget()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The pop-up opens on the picker's value; for "no date" that would be the earliest date, so open on today.
    if (watched == calendarWidget() && event->type() == QEvent::Show && showsNoDate())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    return QDateTimeEdit::eventFilter(watched, event);
}

void DatePicker::setAllowsNoDate(bool allows)
{
    m_allowsNoDate = allows;
    // QDateTimeEdit shows its special text while at its minimum; a blank reads as an empty picker.
    setSpecialValueText(allows ? QStringLiteral(" ") : QString());
    if (!allows && showsNoDate())
        setDateTime(defaultPickerValue());
}

bool DatePicker::showsNoDate() const
{
    return m_allowsNoDate && dateTime() == NoDateValue;
}

QString DatePicker::valueText() const
{
    if (showsNoDate())
        return m_unreadText;
    if (m_mode == Mode::DateOnly)
        return dateText(QDateTime(date(), QTime(0, 0)));
    return dateText(dateTime());
}

bool DatePicker::setValueText(const QString& text)
{
    QDateTime value = parseDateText(text);
    if (!value.isValid() || value < NoDateValue) {
        if (!m_allowsNoDate)
            return false;
        setDateTime(NoDateValue);
        m_unreadText = text;
        return false;
    }
    if (m_mode == Mode::DateOnly)
        value.setTime(QTime(0, 0));
    setDateTime(value);
    return true;
}
