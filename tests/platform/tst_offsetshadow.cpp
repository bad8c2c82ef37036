#include "platform/offsetshadow.h"
#include "platform/widgets.h"
#include "testmain.h"

#include <QPushButton>

class TestOffsetShadow : public QObject
{
    Q_OBJECT

private slots:
    // The shadow stands behind its widget, offset down and right, wherever the widget goes.
    void followsItsWidget()
    {
        QWidget window;
        window.resize(300, 200);
        auto* button = new QPushButton(QStringLiteral("OK"), &window);
        button->setGeometry(10, 20, 80, 30);
        applyShadow(button);
        applyShadow(button); // once only
        window.show();
        OffsetShadow* shadow = OffsetShadow::of(button);
        QVERIFY(shadow);
        QCOMPARE(window.findChildren<OffsetShadow*>().size(), 1);
        QCOMPARE(shadow->geometry(), QRect(13, 23, 80, 30));
        QVERIFY(shadow->isVisible());
        QVERIFY(window.children().indexOf(shadow) < window.children().indexOf(button)); // painted first

        button->setGeometry(40, 50, 100, 20);
        QCOMPARE(shadow->geometry(), QRect(43, 53, 100, 20));
        button->hide();
        QVERIFY(!shadow->isVisible());
        button->show();
        QVERIFY(shadow->isVisible());

        QWidget other(&window);
        other.setGeometry(150, 0, 150, 200);
        other.show();
        button->setParent(&other);
        button->show();
        QCOMPARE(shadow->parentWidget(), &other);
        QVERIFY(shadow->isVisible());

        removeShadow(button);
        QVERIFY(!hasShadow(button));
        QVERIFY(other.findChildren<OffsetShadow*>().isEmpty());
    }

    void comesWithAParentAndGoesWithItsWidget()
    {
        QWidget window;
        auto* orphan = new QPushButton;
        applyShadow(orphan);
        QVERIFY(hasShadow(orphan));
        QVERIFY(!OffsetShadow::of(orphan)->isVisible());
        orphan->setParent(&window);
        window.show();
        orphan->show();
        QCOMPARE(OffsetShadow::of(orphan)->parentWidget(), &window);
        QVERIFY(OffsetShadow::of(orphan)->isVisible());
        delete orphan;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<OffsetShadow*>().isEmpty());
    }
};

INVENTORY_TEST_MAIN(TestOffsetShadow)
#include "tst_offsetshadow.moc"
