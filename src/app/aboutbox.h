#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The about box: a fixed dialog with a picture, the rights notice, the licensee and the legal notice.
// It closes only through its close box, which destroys it.
class AboutBox : public QWidget
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* Picture1;
    QLabel* Label4;
    QLabel* Label2;
    QFrame* Frame1;
    QLabel* Label3;
    QLabel* Label1;
};
