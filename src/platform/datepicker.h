#pragma once

#include <QDateTimeEdit>

// A date picker showing the short date, with a calendar pop-up. It carries a time of day the user does
// not see: choosing another day keeps it, and the stored date text includes it.
class DatePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DatePicker(const QString& objectName, QWidget* parent = nullptr);

    // The value as stored and searched (dateText).
    QString valueText() const;
    // Sets the value from a stored date text; a text that is not a date leaves the picker as it was.
    bool setValueText(const QString& text);
};
