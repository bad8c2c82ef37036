#include "platform/datepicker.h"

#include "data/values.h"

DatePicker::DatePicker(const QString& objectName, QWidget* parent) : QDateTimeEdit(parent)
{
    setObjectName(objectName);
    setDisplayFormat(shortDateFormat());
    setCalendarPopup(true);
    setTimeSpec(Qt::LocalTime);
    setDateTime(defaultPickerValue());
}

QString DatePicker::valueText() const
{
    return dateText(dateTime());
}

bool DatePicker::setValueText(const QString& text)
{
    const QDateTime value = parseDateText(text);
    if (!value.isValid())
        return false;
    setDateTime(value);
    return true;
}
