/*
 * Checks the about dialog as a user meets it: which title bar buttons it has, that its size cannot
 * change, and that its picture and labels fit inside it.
 */
#include "app/aboutbox.h"
#include "testmain.h"

#include <QFrame>
#include <QLabel>

class TestAboutBox : public QObject
{
    Q_OBJECT
private slots:
    void fixedDialogWithOnlyACloseBox()
    {
        AboutBox w;
        QCOMPARE(w.windowTitle(), QStringLiteral("System Information "));
        QVERIFY(w.isWindow());
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // With this hint Qt shows only the title bar parts that are named, so the missing minimize
        // and maximize flags count.
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
        w.show();
        // At 15 twips to the pixel, 7500 / 15 = 500 and 3210 / 15 = 214.
        QCOMPARE(w.size(), QSize(500, 214)); // 7500 x 3210 twips
        QCOMPARE(w.minimumSize(), w.maximumSize());
        w.resize(800, 600);
        QCOMPARE(w.size(), QSize(500, 214));
        // Escape closes an ordinary QDialog; this one has to stay.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
    }

    void contentsFitTheWindow()
    {
        AboutBox w;
        w.show();
        QVERIFY(!w.Picture1->pixmap().isNull());
        QCOMPARE(w.Picture1->size(), QSize(169, 81)); // 2535 x 1215 twips
        QCOMPARE(w.Label3->parentWidget(), w.Frame1);
        // Any year from 1900 to 2099 will do.
        QVERIFY(QRegularExpression("\\b(19|20)\\d\\d\\b").match(w.Label4->text()).hasMatch());
        for (QLabel* label : {w.Label4, w.Label2, w.Label3, w.Label1}) {
            QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
            // No text is cut off at the bottom or the right.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(needed <= label->height(), qPrintable(label->objectName()));
            QVERIFY2(label->sizeHint().width() <= label->width() || label->wordWrap(), qPrintable(label->objectName()));
            // mapTo() is needed because Label3 lies in Frame1, so its own position is not relative
            // to the window.
            QVERIFY2(w.rect().contains(QRect(label->mapTo(&w, QPoint()), label->size())),
                     qPrintable(label->objectName()));
        }
    }
};

INVENTORY_TEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
