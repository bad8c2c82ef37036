/*
 * Checks which actions on an editable combo box count as choosing an entry. Each row of the table
 * plays one action with mouse, keys or wheel on a box of three entries, and the indexes sent by
 * the box's EntryChoice are gathered and compared with the expected one. A second test makes the
 * choice from code through choose().
 */
#include "platform/entrychoice.h"
#include "platform/widgets.h"
#include "testmain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

class TestEntryChoice : public QObject
{
    Q_OBJECT
private slots:
    // What the user does, and whether it chose an entry (and which).
    void onlyAChoiceChooses_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen"); // the entry chosen, -1 for none
        QTest::newRow("click in the pop-up") << "click" << 2;
        QTest::newRow("Enter in the pop-up") << "popup enter" << 1;
        QTest::newRow("Escape in the pop-up") << "popup escape" << -1;
        QTest::newRow("Down key") << "down" << 1;
        QTest::newRow("Up key") << "up" << 0;
        QTest::newRow("wheel") << "wheel" << 1;
        QTest::newRow("typed, Enter") << "type enter" << -1;
        QTest::newRow("typed, box left") << "type leave" << -1;
        QTest::newRow("typed, then Down key") << "type down" << 0; // from no entry to the first
    }
    void onlyAChoiceChooses()
    {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QComboBox* box = makeEditableCombo("box", &window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        setComboEntries(box, {"Bolts", "Nuts", "Screws"});
        // A list and not a single index, so that a choice reported twice, or an extra one before
        // the right one, fails the comparison at the end.
        QList<int> choices;
        connect(EntryChoice::of(box), &EntryChoice::chosen, &window, [&](int index) { choices << index; });
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus and key handling depend on the window being active, so nothing is sent before
        // that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();

        if (action.startsWith("click") || action.startsWith("popup")) {
            box->showPopup();
            QAbstractItemView* view = box->view();
            QVERIFY(view->isVisible());
            if (action == "click") {
                // visualRect is in the viewport's coordinates, so the click has to go to the
                // viewport and not to the view itself.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(box->model()->index(2, 0)).center());
            } else {
                // Moving the highlight is not yet a choice: Enter then gives entry 1, while Escape
                // must leave the list empty.
                view->setCurrentIndex(box->model()->index(1, 0));
                QTest::keyClick(view, action == "popup enter" ? Qt::Key_Return : Qt::Key_Escape);
            }
        } else if (action == "down" || action == "up") {
            // Setting the index from code must not be reported. For "down" the box goes from 0 to
            // 1 and the list must be {1}, not {0, 1}.
            box->setCurrentIndex(action == "down" ? 0 : 1);
            QTest::keyClick(box, action == "down" ? Qt::Key_Down : Qt::Key_Up);
        } else if (action == "wheel") {
            box->setCurrentIndex(0);
            const QPoint centre = box->rect().center();
            // An angle of -120 is one usual wheel notch towards the user, which moves the box from
            // entry 0 to entry 1.
            QWheelEvent wheel(centre, box->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        } else {
            // The typed text equals an existing entry, so the test shows that even a match is no
            // choice when Enter is pressed or the box is left.
            QTest::keyClicks(box, "Nuts");
            if (action == "type enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == "type leave")
                other->setFocus();
            else
                QTest::keyClick(box, Qt::Key_Down);
        }
        QCOMPARE(choices, chosen < 0 ? QList<int>{} : QList<int>{chosen});
    }

    void chooseActsAsTheUser()
    {
        QComboBox box;
        setComboEntries(&box, {"Bolts", "Nuts"});
        int chosen = -1;
        connect(EntryChoice::of(&box), &EntryChoice::chosen, &box, [&](int index) { chosen = index; });
        QCOMPARE(EntryChoice::of(&box), EntryChoice::of(&box)); // one watcher per box
        // Has to do both things a user's choice does: report the index and make the entry current.
        EntryChoice::of(&box)->choose(1);
        QCOMPARE(chosen, 1);
        QCOMPARE(box.currentText(), QStringLiteral("Nuts"));
    }
};

INVENTORY_TEST_MAIN(TestEntryChoice)
#include "tst_entrychoice.moc"
