/*
 * Checks, on real widgets, that a shadow is a sibling widget kept in step with the widget it
 * belongs to: in place, stacking order, visibility, parent and lifetime. The first three tests
 * apply a shadow by hand, change the button through plain QWidget calls and ask OffsetShadow::of
 * what became of it. The last leaves the shadows to FieldBlock and makeButton and only counts
 * them.
 */
#include "platform/offsetshadow.h"
#include "platform/widgets.h"
#include "testmain.h"

#include <QHBoxLayout>
#include <QLineEdit>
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
        // The button stands at 10, 20, so a shadow three pixels right and down is at 13, 23, with
        // the size unchanged.
        QCOMPARE(shadow->geometry(), QRect(13, 23, 80, 30));
        QVERIFY(shadow->isVisible());
        QVERIFY(window.children().indexOf(shadow) < window.children().indexOf(button)); // painted first

        button->setGeometry(40, 50, 100, 20);
        QCOMPARE(shadow->geometry(), QRect(43, 53, 100, 20));
        button->hide();
        QVERIFY(!shadow->isVisible());
        button->show();
        QVERIFY(shadow->isVisible());

        // Declared after window and so destroyed before it, which takes it out of the window's
        // children in time; the button, its child by then, goes with it.
        QWidget other(&window);
        other.setGeometry(150, 0, 150, 200);
        other.show();
        button->setParent(&other);
        // setParent hides a widget, so the button has to be shown again before its shadow can be
        // visible.
        button->show();
        QCOMPARE(shadow->parentWidget(), &other);
        QVERIFY(shadow->isVisible());

        removeShadow(button);
        QVERIFY(!hasShadow(button));
        // No posted events run in between, so the shadow must have left its parent by the time
        // removeShadow returns.
        QVERIFY(other.findChildren<OffsetShadow*>().isEmpty());
    }

    // A widget hidden before its window is first shown leaves no shadow standing where it would be.
    void hiddenBeforeShownCastsNone()
    {
        QWidget window;
        window.resize(300, 200);
        auto* hidden = new QPushButton(QStringLiteral("FIND"), &window);
        applyShadow(hidden);
        // An explicit hide keeps window.show() from showing the button along with the other
        // children, and the shadow has to go by the button's state, not the window's.
        hidden->setVisible(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!OffsetShadow::of(hidden)->isVisible());
        hidden->show();
        QVERIFY(OffsetShadow::of(hidden)->isVisible());
    }

    void comesWithAParentAndGoesWithItsWidget()
    {
        QWidget window;
        auto* orphan = new QPushButton;
        applyShadow(orphan);
        QVERIFY(hasShadow(orphan));
        // A shadow can be applied before there is a parent, but nothing may be visible until the
        // widget has one and is shown.
        QVERIFY(!OffsetShadow::of(orphan)->isVisible());
        orphan->setParent(&window);
        window.show();
        orphan->show();
        QCOMPARE(OffsetShadow::of(orphan)->parentWidget(), &window);
        QVERIFY(OffsetShadow::of(orphan)->isVisible());
        delete orphan;
        // Runs the deletions put off by deleteLater, as no event loop runs here; a shadow deleted
        // at once passes too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.findChildren<OffsetShadow*>().isEmpty());
    }

    // A field gets one shadow; a compound field whose parts cast their own (a box with buttons) gets none more.
    void fieldsCastOneShadowEach()
    {
        FieldBlock block(1);
        auto* plain = new QLineEdit(&block);
        auto* compound = new QWidget(&block);
        auto* row = new QHBoxLayout(compound);
        for (const char* caption : {"+", "-"}) {
            auto* button = makeButton(QString::fromLatin1(caption), QString::fromLatin1(caption), compound);
            row->addWidget(button);
        }
        block.addField(0, QStringLiteral("Plain"), plain);
        block.addField(0, QStringLiteral("Compound"), compound);
        QVERIFY(hasShadow(plain));
        QVERIFY(!hasShadow(compound));
        // One shadow for each button, "+" and "-"; the check above rules out a third around the
        // box.
        QCOMPARE(compound->findChildren<OffsetShadow*>().size(), 2);
    }
};

INVENTORY_TEST_MAIN(TestOffsetShadow)
#include "tst_offsetshadow.moc"
