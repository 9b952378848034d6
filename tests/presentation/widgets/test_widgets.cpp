/*
 * Drives the shared widgets through real QML scenes with simulated clicks, drags, keys and wheel
 * turns, and checks the C++ rules behind them with plain numbers. A scene test builds its own
 * window, calls a function on the root to open something, waits for it to settle, acts, and then
 * reads the outcome from root properties such as the log of answers or the depth of open entries.
 * Outcomes that arrive after an animation are polled. Toasts and themes come from process-wide
 * singletons, so a toast test has to leave none showing for those that follow.
 */
#include <QtTest>

#include "core/platform/preferences.h"
#include "presentation/widgets/date_selection.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "presentation/widgets/voice_waveform_painter.h"
#include "presentation/widgets/widget_rules.h"
#include "qml_test_support.h"
#include "test_main_support.h"
#include "widget_test_scenes.h"

#include <QQuickItem>

using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;

namespace {

// Scenes append one string for each answer, so comparing the whole list checks order and
// duplicates as well as content. It is read afresh on each call, which is what lets QTRY_COMPARE
// poll it.
QStringList logOf(QmlScene &s)
{
    return s.root()->property("log").toStringList();
}

// Gives null when nothing has that name or the object is not an item. Tests also use this to see
// that something has gone.
QQuickItem *item(QmlScene &s, const char *name)
{
    return qobject_cast<QQuickItem *>(s.find(QString::fromLatin1(name)));
}

// QVERIFY returns from this helper only. If the call fails the test is marked failed but its body
// carries on, so later lines may fail too.
void call(QmlScene &s, const char *fn)
{
    QVERIFY(QMetaObject::invokeMethod(s.root(), fn));
}
} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, ahead of every test. The fonts must be there before the first scene lays out
    // text, since some checks depend on wrapping and text height.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
    }

    void confirmDialogAnswers_data()
    {
        // Names the button to press; an empty string means a tap outside the dialog and "escape"
        // means the key.
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("answer");
        QTest::addRow("confirm") << "confirmAccept"
                                 << "confirm:true";
        QTest::addRow("Batal") << "confirmCancel"
                               << "confirm:false";
        // Leaving without choosing is logged as "none", which callers can tell apart from the
        // "false" of the cancel button.
        QTest::addRow("outside") << ""
                                 << "confirm:none";
        QTest::addRow("Escape") << "escape"
                                << "confirm:none";
    }
    void confirmDialogAnswers()
    {
        QFETCH(QString, press);
        QFETCH(QString, answer);
        WarningRecorder warnings;
        QmlScene s(kScene);
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        call(s, "confirm");
        QQuickItem *cancel = item(s, "confirmCancel");
        QVERIFY(cancel);
        QCOMPARE(item(s, "confirmTitle")->property("text").toString(), QStringLiteral("Hapus Transaksi?"));
        // The dialog's items exist as soon as the call returns, but a click needs them in their
        // final place.
        QmlScene::wait(250);
        if (press == "escape")
            QTest::keyClick(s.window(), Qt::Key_Escape);
        else if (press.isEmpty())
            s.click(QPointF(10, 10));
        else
            s.click(item(s, press.toLatin1()));
        QTRY_COMPARE(logOf(s), QStringList{answer});
        // The entry may outlive its answer while it closes, so its removal is polled.
        QTRY_VERIFY(!s.find("confirmCancel"));
        QCOMPARE(s.root()->property("depth").toInt(), 0);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Presses on a dialog that no control takes (its padding, its text) do
    // not reach the barrier; only one outside the content dismisses it.
    void dialogClosesOnlyOnATapOutside_data()
    {
        QTest::addColumn<QPointF>("inDialog"); // relative to the dialog; negative: outside it
        QTest::addColumn<bool>("closes");
        QTest::addRow("padding") << QPointF(8, 8) << false;
        // The negative x is a marker: the test then taps the middle of the text instead of a point
        // measured from the dialog.
        QTest::addRow("text") << QPointF(-1, -1) << false;
        // The dialog is 200 high, so 199 is its last row of pixels, and 204 in the next row lies
        // just below it.
        QTest::addRow("bottom edge") << QPointF(150, 199) << false;
        QTest::addRow("just outside") << QPointF(150, 204) << true;
    }
    void dialogClosesOnlyOnATapOutside()
    {
        QFETCH(QPointF, inDialog);
        QFETCH(bool, closes);
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    id: nav
    property var log: []
    Component {
        id: plain
        Rectangle {
            objectName: "plainDialog"
            width: 300; height: 200; color: Theme.colors.surface
            Text { objectName: "plainText"; x: 40; y: 80; text: "Isi dialog tanpa tombol"; font.pixelSize: 16 }
        }
    }
    function openPlain() { Navigator.openDialog(plain, {}, r => log = log.concat([r === undefined ? "none" : String(r)])) }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        call(s, "openPlain");
        QmlScene::wait(250);
        QQuickItem *dialog = item(s, "plainDialog");
        QVERIFY(dialog);
        QQuickItem *text = item(s, "plainText");
        // The dialog's place depends on the window size, so points are given relative to it and
        // mapped to the scene at the time of the tap.
        const QPointF at = inDialog.x() < 0 ? text->mapToScene(QPointF(text->width() / 2, text->height() / 2))
                                            : dialog->mapToScene(inDialog);
        s.click(at);
        QmlScene::wait(250);
        // The wait before this gives a wrong dismissal time to happen; checking at once could pass
        // too early.
        QCOMPARE(s.root()->property("depth").toInt(), closes ? 0 : 1);
        QCOMPARE(logOf(s), closes ? QStringList{"none"} : QStringList{});
    }

    // A tap on an entry, on a button that closes it or on its barrier, ends
    // there: the page's pointer-handler controls underneath never see it.
    void tapOnAnEntryStaysOnIt_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("onButton"); // else the barrier, outside the content
        QTest::addRow("dialog button") << "openDialog" << true;
        QTest::addRow("dialog barrier") << "openDialog" << false;
        QTest::addRow("sheet button") << "openSheet" << true;
        QTest::addRow("sheet barrier") << "openSheet" << false;
    }
    void tapOnAnEntryStaysOnIt()
    {
        QFETCH(QString, open);
        QFETCH(bool, onButton);
        // The page listens in two ways over its whole area, with a bare TapHandler and with an
        // AppButton, because a tap could leak to one and not to the other.
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    id: nav
    property int pageTaps: 0
    property int pageButtonTaps: 0
    Item {
        anchors.fill: parent
        TapHandler { onTapped: nav.pageTaps++ }
        AppButton { anchors.fill: parent; text: "Halaman"; onClicked: nav.pageButtonTaps++ }
    }
    Component {
        id: box
        Rectangle {
            implicitWidth: 300; implicitHeight: 200; color: Theme.colors.surface
            AppButton {
                objectName: "closeButton"
                anchors.centerIn: parent
                text: "Pilih"
                onClicked: Navigator.dismiss(this)
            }
        }
    }
    function openDialog() { Navigator.openDialog(box, {}) }
    function openSheet() { Navigator.openSheet(box, {}) }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        call(s, open.toLatin1());
        QmlScene::wait(300);
        QCOMPARE(s.root()->property("depth").toInt(), 1);
        if (onButton)
            s.click(item(s, "closeButton"));
        else
            s.click(QPointF(10, 10));
        // The entry closes while the tap is being handled. Waiting until it is gone also catches a
        // tap that reaches the page late.
        QmlScene::wait(300);
        QCOMPARE(s.root()->property("depth").toInt(), 0);
        QCOMPARE(s.root()->property("pageTaps").toInt(), 0);
        QCOMPARE(s.root()->property("pageButtonTaps").toInt(), 0);
    }

    void confirmDialogWidthStaysWithinBounds_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("dialogWidth");
        // The rows fit a width of the window less 80, held between 280 and 440: 390 gives 310, 320
        // would give 240 and is raised to 280, 1280 is cut to 440.
        QTest::addRow("phone") << 390 << 310.0;
        QTest::addRow("narrow") << 320 << 280.0;
        QTest::addRow("desktop") << 1280 << 440.0;
    }
    void confirmDialogWidthStaysWithinBounds()
    {
        QFETCH(int, windowWidth);
        QFETCH(double, dialogWidth);
        QmlScene s(kScene, QSize(windowWidth, 800));
        QVERIFY(QMetaObject::invokeMethod(s.root(), "confirm"));
        QQuickItem *cancel = item(s, "confirmCancel");
        QVERIFY(cancel);
        // Climbs from the button to the dialog by a fixed three levels. Wrapping the button in one
        // more item, or taking one away, makes this point at the wrong item.
        QQuickItem *dialog = cancel->parentItem()->parentItem()->parentItem();
        QCOMPARE(dialog->width(), dialogWidth);
        // A long message grows the height, never the width.
        const double shortHeight = dialog->height();
        item(s, "confirmMessage")->setProperty("text", QString("Baris panjang sekali. ").repeated(20));
        // The new text is laid out later, so the height is polled. Comparing the width only after
        // the height has grown makes sure the new layout is the one measured.
        QTRY_VERIFY(dialog->height() > shortHeight);
        QCOMPARE(dialog->width(), dialogWidth);
    }

    void formSheetAnswersItsValue()
    {
        WarningRecorder warnings;
        QmlScene s(kScene);
        call(s, "openForm");
        QObject *form = s.find("amountForm");
        QVERIFY(form);
        // Calls the form's own save function with a number instead of typing, so only the way from
        // the form to the opener's callback is tested.
        QVERIFY(QMetaObject::invokeMethod(form, "save", Q_ARG(QVariant, QVariant(50000))));
        QTRY_COMPARE(logOf(s), QStringList{"form:50000"});
        QTRY_VERIFY(!s.find("amountForm"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void formSheetDismissed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("barrier") << "barrier";
        QTest::addRow("drag down") << "drag";
        QTest::addRow("Escape") << "escape";
    }
    // The three ways out must all give the opener the same "none", so that it need not know how
    // the sheet was left.
    void formSheetDismissed()
    {
        QFETCH(QString, how);
        QmlScene s(kScene);
        call(s, "openForm");
        QmlScene::wait(300);
        QQuickItem *handle = item(s, "sheetHandle");
        QVERIFY(handle);
        if (how == "barrier") {
            s.click(QPointF(20, 20));
        } else if (how == "escape") {
            QTest::keyClick(s.window(), Qt::Key_Escape);
        } else {
            // Grips the handle 2 pixels below its top edge, at the middle of its width.
            const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, 2)).toPoint();
            QTest::mousePress(s.window(), Qt::LeftButton, {}, start);
            // The drag is sent in small steps because a drag is recognised from moves made while
            // the button is down; a single jump from press to release would not look like one.
            for (int dy = 10; dy <= 150; dy += 10)
                QTest::mouseMove(s.window(), start + QPoint(0, dy), 16);
            QTest::mouseRelease(s.window(), Qt::LeftButton, {}, start + QPoint(0, 150), 16);
        }
        QTRY_COMPARE(logOf(s), QStringList{"form:none"});
    }

    // Shorter and slower than the drag that dismisses: 40 pixels at 5 every 30 ms, against 150
    // pixels at 10 every 16 ms. Changing either the distance or the pace may turn this into a
    // dismissal.
    void shortDragSettlesBack()
    {
        QmlScene s(kScene);
        call(s, "openForm");
        QmlScene::wait(300);
        QQuickItem *handle = item(s, "sheetHandle");
        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, 2)).toPoint();
        QTest::mousePress(s.window(), Qt::LeftButton, {}, start);
        for (int dy = 5; dy <= 40; dy += 5)
            QTest::mouseMove(s.window(), start + QPoint(0, dy), 30);
        QTest::mouseRelease(s.window(), Qt::LeftButton, {}, start + QPoint(0, 40), 60);
        // A fixed wait, not a polled check: the log is empty from the start, so polling would
        // succeed before the sheet had any chance to close.
        QmlScene::wait(400);
        QVERIFY(logOf(s).isEmpty());
        QVERIFY(s.find("amountForm"));
    }

    void sheetNeverTallerThanTheWindow()
    {
        QmlScene s(kScene, QSize(390, 700));
        call(s, "openTall");
        QQuickItem *sheet = item(s, "tallSheet");
        QVERIFY(sheet);
        // The content asks for more than fits, and the sheet stops at exactly the 700 pixels of
        // the window.
        QCOMPARE(sheet->height(), 700.0);
    }

    void pageStacksAboveDialog()
    {
        WarningRecorder warnings;
        QmlScene s(kScene);
        call(s, "confirm");
        call(s, "openPage");
        // The dialog stays open under the page, so both count.
        QCOMPARE(s.root()->property("depth").toInt(), 2);
        QmlScene::wait(400);
        // The page is above the dialog: a tap where the dialog's button is
        // reaches the page.
        QQuickItem *cancel = item(s, "confirmCancel");
        // The covered button is still there and can be found, so its position serves as the place
        // to tap. A "confirm:false" in the log would mean the tap went through the page.
        s.click(cancel);
        QCOMPARE(logOf(s), QStringList{"pageClick:1"});
        // Escape closes the top entry (the page) first, then the dialog.
        QTest::keyClick(s.window(), Qt::Key_Escape);
        // The second Escape is sent only once the page has answered; otherwise both keys could
        // meet the same entry.
        QTRY_COMPARE(logOf(s), (QStringList{"pageClick:1", "page:none"}));
        QTest::keyClick(s.window(), Qt::Key_Escape);
        QTRY_COMPARE(logOf(s), (QStringList{"pageClick:1", "page:none", "confirm:none"}));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A pushed page is opaque unless told otherwise: an opaque one hides
    // what is below it; a transparent one shows it through its backdrop,
    // which fades in, and hides its content at once when it closes while
    // the backdrop fades out. Taps reach neither what is below.
    void pageEntryOpacity_data()
    {
        QTest::addColumn<bool>("transparent");
        QTest::addRow("opaque") << false;
        QTest::addRow("transparent") << true;
    }
    void pageEntryOpacity()
    {
        QFETCH(bool, transparent);
        WarningRecorder warnings;
        // The page below is pure red and the pushed content has only a 20 by 20 green mark in the
        // corner, so one pixel tells which layer is seen: the centre shows page or backdrop, the
        // corner shows the mark.
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    id: nav
    property int belowTaps: 0
    property var log: []
    Rectangle {
        anchors.fill: parent
        color: "#ff0000"
        MouseArea { anchors.fill: parent; onClicked: nav.belowTaps++ }
    }
    Component {
        id: content
        Item {
            objectName: "pushedContent"
            Rectangle { objectName: "pushedMark"; width: 20; height: 20; color: "#00ff00" }
        }
    }
    function openPage(transparent) {
        var options = transparent ? { "opaque": false, "barrierColor": Qt.rgba(0, 0, 0, 0.5) } : undefined
        Navigator.push(content, {}, r => log = log.concat(["closed"]), options)
    }
}
)",
                   QSize(300, 300));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVERIFY(QMetaObject::invokeMethod(s.root(), "openPage", Q_ARG(QVariant, transparent)));
        QCOMPARE(s.root()->property("depth").toInt(), 1);
        QQuickItem *mark = item(s, "pushedMark");
        QVERIFY(mark);
        if (transparent) {
            // In place at once: no slide.
            QCOMPARE(mark->mapToScene(QPointF(0, 0)), QPointF(0, 0));
        }
        QmlScene::wait(450);
        const QColor middle = s.window()->grabWindow().pixelColor(150, 150);
        if (transparent) {
            // Red below, through black at 50 %.
            QVERIFY2(qAbs(middle.red() - 128) <= 3 && middle.green() == 0 && middle.blue() == 0,
                     qPrintable(middle.name()));
        } else {
            // The page's background covers the red.
            QVERIFY2(middle.green() > 0 || middle.blue() > 0, qPrintable(middle.name()));
        }
        s.click(QPointF(150, 150));
        QCOMPARE(s.root()->property("belowTaps").toInt(), 0);

        QTest::keyClick(s.window(), Qt::Key_Escape);
        // Compared without polling: the callback has run and the depth has dropped by the time the
        // key press returns, even though the entry may still be fading out.
        QCOMPARE(s.root()->property("log").toStringList(), QStringList{"closed"});
        QCOMPARE(s.root()->property("depth").toInt(), 0);
        if (transparent) {
            // The content hides at once; the backdrop fades out.
            QmlScene::wait(100);
            // This pixel lies inside the green mark, so no green here proves the content is
            // hidden. Red between 128 and 255 shows the backdrop part of the way out.
            const QColor fading = s.window()->grabWindow().pixelColor(10, 10);
            QVERIFY2(fading.green() == 0 && fading.red() > 128 && fading.red() < 255, qPrintable(fading.name()));
        }
        QTRY_VERIFY(!item(s, "pushedContent"));
        // Once the entry is gone the page shows in full again, with no backdrop left over it.
        QCOMPARE(s.window()->grabWindow().pixelColor(150, 150), QColor("#ff0000"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // What Qt.resolvedUrl returns is a url value, not a JavaScript string:
    // the navigator takes it as an address like a string.
    void navigatorOpensByComponentOrAddress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("Component") << "component";
        QTest::addRow("string") << "string";
        QTest::addRow("url value") << "url";
    }
    void navigatorOpensByComponentOrAddress()
    {
        QFETCH(QString, how);
        WarningRecorder warnings;
        // openBy turns a failed push into false. The object name is passed as an initial property,
        // so finding "opened" later also proves that properties reach the new item.
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    Component { id: comp; Rectangle { color: "red" } }
    function openBy(how) {
        var address = "qrc:/Fenvaro/presentation/widgets/BusyDots.qml"
        var target = how === "component" ? comp : (how === "string" ? address : Qt.resolvedUrl(address))
        return Navigator.push(target, { "objectName": "opened" }) !== null
    }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVariant opened;
        QVERIFY(QMetaObject::invokeMethod(s.root(), "openBy", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, how)));
        QVERIFY(opened.toBool());
        QVERIFY(s.find("opened"));
        QCOMPARE(s.root()->property("depth").toInt(), 1);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void toastReplacesAndExpires()
    {
        WarningRecorder warnings;
        QmlScene s(kScene);
        auto *toast = ToastController::instance();
        toast->success(QStringLiteral("Tersimpan"));
        QQuickItem *view = item(s, "appToast");
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(item(s, "appToastMessage")->property("text").toString(), QStringLiteral("Tersimpan"));
        // Shows the second toast one second into the first, so that their expiry times are clearly
        // apart.
        QmlScene::wait(1000);
        toast->error(QStringLiteral("Gagal menyimpan: x"));
        QCOMPARE(item(s, "appToastMessage")->property("text").toString(), QStringLiteral("Gagal menyimpan: x"));
        QCOMPARE(toast->colorRole(), QStringLiteral("expense"));
        // The first toast's three seconds pass; the second stays.
        QmlScene::wait(2300);
        QVERIFY(toast->isVisible());
        QVERIFY(view->isVisible());
        // About 700 ms of the second toast's three seconds remain; the 1500 ms allowed also cover
        // its way out.
        QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), 1500);
        QVERIFY(!toast->isVisible());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void toastCrossRemovesIt()
    {
        QmlScene s(kScene);
        auto *toast = ToastController::instance();
        toast->warning(QString("Pesan yang sangat panjang sekali ").repeated(6));
        QmlScene::wait(350);
        QQuickItem *cross = item(s, "appToastClose");
        // A long message wraps and the cross stays at the row's end.
        QVERIFY(item(s, "appToastMessage")->height() > 30);
        // The right edge of the cross keeps at least 16 pixels from the window's edge, however
        // long the message is.
        QVERIFY(cross->mapToScene(QPointF(cross->width(), 0)).x() <= s.window()->width() - 16);
        s.click(cross);
        QVERIFY(!toast->isVisible());
        // A timer left running would cut short the next toast.
        QVERIFY(!toast->timer()->isActive());
        toast->info(QStringLiteral("Lagi"));
        QVERIFY(item(s, "appToast")->isVisible());
        // The next toast gets its full three seconds; the 100 ms of slack cover the time spent
        // since it was shown.
        QCOMPARE(toast->timer()->remainingTime() > 2900, true);
        // The controller outlives the scene, so the toast is removed before the next test.
        toast->dismiss();
    }

    void toastKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("icon");
        // Each type maps to a colour role with a name of its own: success uses "income" and error
        // uses "expense".
        QTest::addRow("success") << "success"
                                 << "income" << 0xF1F0;
        QTest::addRow("error") << "error"
                               << "expense" << 0xF59F;
        QTest::addRow("info") << "info"
                              << "primary" << 0xF36E;
        QTest::addRow("warning") << "warning"
                                 << "warning" << 0xF10D;
    }
    void toastKinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(int, icon);
        // A separate controller, not the shared instance, so no toast or timer carries over to
        // other tests.
        ToastController t(nullptr);
        t.show(QStringLiteral("x"), type);
        QCOMPARE(t.type(), type);
        QCOMPARE(t.colorRole(), role);
        QCOMPARE(t.iconCodePoint(), icon);
    }

    void dropdownSelects()
    {
        WarningRecorder warnings;
        // The area at the bottom counts its own taps, which shows whether a tap outside the open
        // menu is swallowed or passed on.
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    id: root
    property var picked: []
    Rectangle { anchors.fill: parent; color: "white" }
    MouseArea { objectName: "under"; property int taps: 0; x: 0; y: 700; width: 390; height: 100; onClicked: taps++ }
    CustomDropdown {
        id: dd
        objectName: "dropdown"
        x: 20; y: 40; width: 300
        value: "weekly"
        items: [{ value: "monthly", label: "Bulanan" }, { value: "weekly", label: "Mingguan" }, { value: "daily", label: "Harian" }]
        onSelected: (v) => root.picked = root.picked.concat([v])
    }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QQuickItem *dd = item(s, "dropdown");
        QQuickItem *under = item(s, "under");
        // A first tap with the menu closed proves the area can be reached, so the later count of 2
        // means exactly one more tap arrived.
        s.click(under);
        QCOMPARE(under->property("taps").toInt(), 1);
        QCOMPARE(item(s, "dropdownLabel")->property("text").toString(), QStringLiteral("Mingguan"));
        s.click(dd);
        QVERIFY(dd->property("open").toBool());
        QmlScene::wait(300);
        QQuickItem *menu = item(s, "dropdownMenu");
        QVERIFY(menu);
        // Opens downward: 156 + 20 pixels fit below the box.
        QVERIFY(menu->mapToScene(QPointF(0, 0)).y() > dd->mapToScene(QPointF(0, dd->height())).y());
        // Third row ("Harian").
        s.click(menu->mapToScene(QPointF(menu->width() / 2, 6 + 48 * 2 + 24)));
        QCOMPARE(s.root()->property("picked").toStringList(), QStringList{"daily"});
        QTRY_VERIFY(!dd->property("open").toBool());
        // Picking the chosen option again still reports it.
        s.click(dd);
        QmlScene::wait(300);
        // Looked up again, because the menu of the first opening may no longer exist.
        menu = item(s, "dropdownMenu");
        // 6 + 48 + 24 = 78 is the middle of the second row, "Mingguan". Its value is the "weekly"
        // the box was given, as the scene does not write a pick back to it.
        s.click(menu->mapToScene(QPointF(menu->width() / 2, 6 + 48 + 24)));
        QCOMPARE(s.root()->property("picked").toStringList(), (QStringList{"daily", "weekly"}));
        QTRY_VERIFY(!dd->property("open").toBool());
        // A tap outside closes without a pick and reaches what is beneath.
        s.click(dd);
        QmlScene::wait(300);
        s.click(under);
        QTRY_VERIFY(!dd->property("open").toBool());
        // Still the two earlier picks: closing from outside reports nothing.
        QCOMPARE(s.root()->property("picked").toStringList().size(), 2);
        QCOMPARE(under->property("taps").toInt(), 2);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The open menu stays tied to its box when the page under it moves.
    void dropdownMenuFollowsItsBox()
    {
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    Item {
        objectName: "page"
        width: 390; height: 844
        CustomDropdown { objectName: "dropdown"; x: 20; y: 40; width: 300; value: "monthly"
            items: [{ value: "monthly", label: "Bulanan" }, { value: "weekly", label: "Mingguan" }] }
    }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QQuickItem *dd = item(s, "dropdown");
        s.click(dd);
        QmlScene::wait(300);
        QQuickItem *menu = item(s, "dropdownMenu");
        QVERIFY(menu);
        // The offset from the box's lower left corner to the menu's upper left one, in scene
        // coordinates, so that it does not depend on either item's parent.
        auto gap = [&] { return menu->mapToScene(QPointF(0, 0)) - dd->mapToScene(QPointF(0, dd->height())); };
        QCOMPARE(gap(), QPointF(0, 6));
        item(s, "page")->setY(120); // the page scrolls or slides
        item(s, "page")->setX(-15);
        // Moving the parent leaves the box's own x and y as they were, so the menu has to notice
        // the change in scene position. It may do so a little later, hence the polling.
        QTRY_COMPARE(gap(), QPointF(0, 6));
        QVERIFY(dd->property("open").toBool());
    }

    void dropdownUnknownValueShowsFirst()
    {
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    CustomDropdown { objectName: "dropdown"; value: "yearly"
        items: [{ value: "monthly", label: "Bulanan" }, { value: "weekly", label: "Mingguan" }] }
}
)");
        // With no option for "yearly" the label falls back to the first one, while the index stays
        // -1: the first option is shown but does not count as chosen.
        QCOMPARE(item(s, "dropdownLabel")->property("text").toString(), QStringLiteral("Bulanan"));
        QCOMPARE(item(s, "dropdown")->property("chosenIndex").toInt(), -1);
    }

    void dropdownRules_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("roomBelow");
        QTest::addColumn<bool>("upward");
        // Three items need 156 for the menu and 20 to spare, 176 in all. Exactly 176 is still
        // enough; 175 turns the menu upward.
        QTest::addRow("3 items, 177 below") << 3 << 177.0 << false;
        QTest::addRow("3 items, 176 below") << 3 << 176.0 << false;
        QTest::addRow("3 items, 175 below") << 3 << 175.0 << true;
        // Ten items are capped at 250, so 270 is the least room for opening downward.
        QTest::addRow("10 items, 270 below") << 10 << 270.0 << false;
        QTest::addRow("10 items, 269 below") << 10 << 269.0 << true;
    }
    void dropdownRules()
    {
        QFETCH(int, items);
        QFETCH(double, roomBelow);
        QFETCH(bool, upward);
        // Window 1000 high, box 52 high: the box's top leaves `roomBelow`.
        QCOMPARE(WidgetRules::dropdownOpensUpward(1000, 1000 - 52 - roomBelow, 52, items), upward);
    }
    void dropdownEstimate()
    {
        // Rows of 48 plus 12 of padding: 3 * 48 + 12 = 156. Ten rows would make 492 and are held
        // at 250; with no rows only the padding is left.
        QCOMPARE(WidgetRules::dropdownMenuHeight(3), 156.0);
        QCOMPARE(WidgetRules::dropdownMenuHeight(10), 250.0);
        QCOMPARE(WidgetRules::dropdownMenuHeight(0), 12.0);
    }

    void pairedFigures_data()
    {
        // A row 300 wide, halves 25 apart, 20 of each before its figure:
        // 117 of room in a half, 280 in a row of its own.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<double>("size");
        QTest::addRow("both fit whole") << 300.0 << 100.0 << 80.0 << false << 15.0;
        // The wider figure needs 15 * 117 / 150 = 11.7, and sizes are rounded down to 11. Both
        // figures share that size.
        QTest::addRow("the wider sets the shrink") << 300.0 << 90.0 << 150.0 << false << 11.0;
        // 15 * 117 / 195 is exactly 9, the least size, so the pair still stays side by side.
        QTest::addRow("the smallest size still fits") << 300.0 << 195.0 << 100.0 << false << 9.0;
        // Side by side 300 would need a size below 6, so the figures are stacked; a row of its own
        // then allows 15 * 280 / 300 = 14.
        QTest::addRow("stacked, shrunk to the row") << 300.0 << 300.0 << 100.0 << true << 14.0;
        // Even a full row would ask for 7, but the size never goes below 9.
        QTest::addRow("stacked, at the smallest") << 300.0 << 600.0 << 100.0 << true << 9.0;
        // With no width yet the pair is not stacked, although nothing fits.
        QTest::addRow("not laid out yet") << 0.0 << 300.0 << 100.0 << false << 9.0;
    }
    void pairedFigures()
    {
        QFETCH(double, width);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, stacked);
        QFETCH(double, size);
        const QVariantMap layout = WidgetRules::pairedFigures(width, 25, 20, {first, second}, 15, 9);
        QCOMPARE(layout.value("stacked").toBool(), stacked);
        QCOMPARE(layout.value("size").toDouble(), size);
    }

    void figureLine_data()
    {
        // A line 208 wide, 8 between the texts: 200 of room beside each
        // other, texts 12 and 14 at full size, 8 the least size.
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("stacked");
        QTest::addColumn<double>("firstWidth");
        QTest::addColumn<double>("secondWidth");
        // The second text keeps its own 100 and the first takes what is left of the 200, which is
        // more than its 80.
        QTest::addRow("both fit whole") << 208.0 << 80.0 << 100.0 << false << 100.0 << 100.0;
        // 200 / 290 is about 0.69, just above 2/3, so both shrink by it to about 69 and 131. The
        // second width is the remainder, so the two always fill the 200.
        QTest::addRow("shrunk alike beside")
            << 208.0 << 100.0 << 190.0 << false << 200.0 * 100 / 290 << 200.0 - 200.0 * 100 / 290;
        // 200 / 340 is about 0.59, under 2/3, so the texts are stacked. Each fits the line whole
        // and gets all 208 of it.
        QTest::addRow("below the least size, one under the other, whole")
            << 208.0 << 150.0 << 190.0 << true << 208.0 << 208.0;
        // The wider text sets the shrink for both: 208 / 250 = 0.832, and 150 * 0.832 = 124.8.
        QTest::addRow("under, shrunk alike to the line") << 208.0 << 150.0 << 250.0 << true << 124.8 << 208.0;
        // Here the shrink is 208 / 416 = 0.5. Once stacked, the texts go on shrinking past the
        // least size, as there is no further layout to fall back on.
        QTest::addRow("under, the wider sets the shrink") << 208.0 << 208.0 << 416.0 << true << 104.0 << 208.0;
        QTest::addRow("not laid out yet") << 0.0 << 150.0 << 250.0 << false << 0.0 << 0.0;
    }
    void figureLine()
    {
        QFETCH(double, available);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, stacked);
        QFETCH(double, firstWidth);
        QFETCH(double, secondWidth);
        // The smaller size 12 keeps 8 or more while the shrink is 2/3 or more.
        const QVariantMap line = WidgetRules::figureLine(available, 8, first, second, 12, 8);
        QCOMPARE(line.value("stacked").toBool(), stacked);
        // The yes-or-no form must agree with the full layout for the same input, or a caller using
        // one would contradict a caller using the other.
        QCOMPARE(WidgetRules::figuresStack(available, 8, first, second, 12, 8), stacked);
        const QVariantList widths = line.value("widths").toList();
        QCOMPARE(widths.value(0).toDouble(), firstWidth);
        QCOMPARE(widths.value(1).toDouble(), secondWidth);
    }

    // A figure 200 wide at 16 px, 12 px the least it may shrink to.
    void shrinksBelow_data()
    {
        QTest::addColumn<double>("room");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("below");
        QTest::addRow("fits whole") << 250.0 << 200.0 << false;
        // 16 * 150 / 200 is exactly 12, which is still allowed; 149 gives 11.92 and is not.
        QTest::addRow("shrunk exactly to the least") << 150.0 << 200.0 << false;
        QTest::addRow("shrunk below the least") << 149.0 << 200.0 << true;
        QTest::addRow("no room") << -10.0 << 200.0 << true;
        // An empty text in no room would mean dividing zero by zero; it counts as fitting.
        QTest::addRow("no text") << 0.0 << 0.0 << false;
    }
    void shrinksBelow()
    {
        QFETCH(double, room);
        QFETCH(double, width);
        QFETCH(bool, below);
        QCOMPARE(WidgetRules::shrinksBelow(room, width, 16, 12), below);
    }

    void wheelScroll_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("expected");
        // The result is offset plus delta, held between 0 and max: 80 + 40 stops at 100, and 20 -
        // 40 stops at 0.
        QTest::addRow("step from 0") << 0.0 << 40.0 << 100.0 << 40.0;
        QTest::addRow("clamped at the end") << 80.0 << 40.0 << 100.0 << 100.0;
        QTest::addRow("back past the start") << 20.0 << -40.0 << 100.0 << 0.0;
        QTest::addRow("zero delta") << 30.0 << 0.0 << 100.0 << 30.0;
        QTest::addRow("cannot scroll") << 0.0 << 40.0 << 0.0 << 0.0;
    }
    void wheelScroll()
    {
        QFETCH(double, offset);
        QFETCH(double, delta);
        QFETCH(double, max);
        QFETCH(double, expected);
        QCOMPARE(WidgetRules::wheelScrollOffset(offset, delta, max), expected);
    }

    void wheelMovesAHorizontalStrip()
    {
        // Six items of 50 make 300 in a view of 200, so the strip can scroll by 100 at most.
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    HorizontalScrollWheel {
        objectName: "wheel"
        width: 200; height: 50
        flickable: strip
        ListView {
            id: strip
            objectName: "strip"
            width: 200; height: 50
            orientation: ListView.Horizontal
            interactive: true
            model: 6
            delegate: Rectangle { width: 50; height: 50; color: index % 2 ? "red" : "blue" }
        }
    }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        auto *strip = item(s, "strip");
        QCOMPARE(strip->property("contentX").toDouble(), 0.0);
        auto turn = [&](int angleY, int angleX = 0) {
            // Built by hand to set the angle alone, with no pixel delta, as a notched mouse wheel
            // does. The point lies in the middle of the 200 by 50 strip.
            QWheelEvent ev(QPointF(100, 25), QPointF(100, 25), QPoint(), QPoint(angleX, angleY), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(s.window(), &ev);
        };
        turn(-120); // one notch towards the user: 40 forward
        QTRY_COMPARE(strip->property("contentX").toDouble(), 40.0);
        turn(-120);
        turn(-120);
        // 40 + 40 + 40 would be 120, held at the strip's end at 100.
        QTRY_COMPARE(strip->property("contentX").toDouble(), 100.0);
        turn(120);
        // Counted back from 100. Had the excess of 20 been remembered, the strip would stop at 80.
        QTRY_COMPARE(strip->property("contentX").toDouble(), 60.0);
    }

    void swatchTaps()
    {
        // The inert swatch would add 100, not 1, so a tap it wrongly reports cannot pass for one
        // on the first swatch.
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    property int taps: 0
    OvalColorSwatch { objectName: "tappable"; x: 10; y: 10; width: 46; height: 26; color: "crimson"; onTapped: parent.taps++ }
    OvalColorSwatch { objectName: "inert"; x: 10; y: 60; width: 46; height: 26; color: "navy"; tappable: false; onTapped: parent.taps += 100 }
    Item { width: 120; height: 40; y: 100
        OvalColorSwatch { objectName: "filling"; anchors.fill: parent; color: "teal"; isSelected: true } }
    // Nobody listens to this one: a tap on it goes on to the area beneath.
    MouseArea { objectName: "beneath"; x: 200; y: 10; width: 100; height: 60; property int taps: 0; onClicked: taps++
        OvalColorSwatch { objectName: "unheard"; x: 20; y: 15; width: 46; height: 26; color: "gold" } }
}
)");
        s.click(item(s, "tappable"));
        s.click(item(s, "inert"));
        QCOMPARE(s.root()->property("taps").toInt(), 1);
        s.click(item(s, "unheard"));
        QCOMPARE(item(s, "beneath")->property("taps").toInt(), 1);
        auto *filling = item(s, "filling");
        // The anchors decide the width here, not a size of the swatch's own.
        QCOMPARE(filling->width(), 120.0);
        auto *check = filling->findChild<QQuickItem *>("swatchCheck");
        QVERIFY(check && check->isVisible());
    }

    void dateSelectionRespectsTheSpan()
    {
        DateSelection d;
        d.setFirstDate(QDate(2025, 1, 10));
        d.setLastDate(QDate(2025, 3, 20));
        d.setStart(QDate(2025, 2, 5));
        // Setting the start also turns the calendar to its month.
        QCOMPARE(d.month(), 1); // February, 0-based
        QVERIFY(d.isComplete());
        d.tap(QDate(2025, 1, 9)); // before the first date: ignored
        QCOMPARE(d.start(), QDate(2025, 2, 5));
        d.tap(QDate(2025, 3, 21)); // after the last date: ignored
        QCOMPARE(d.start(), QDate(2025, 2, 5));
        d.tap(QDate(2025, 3, 20));
        QCOMPARE(d.start(), QDate(2025, 3, 20));
        d.showMonthOf(QDate(2025, 3, 1));
        // March holds the last date, so there is no later month to show, and goForward() leaves
        // the month at 2.
        QVERIFY(!d.canGoForward());
        d.goForward();
        QCOMPARE(d.month(), 2);
        d.showMonthOf(QDate(2025, 1, 15));
        QVERIFY(!d.canGoBack());
        // An initial day outside the span gives no choice at all.
        DateSelection e;
        e.setFirstDate(QDate(2025, 1, 10));
        e.setStart(QDate(2024, 12, 31));
        // The start stays unset instead of being moved to the nearest allowed day.
        QVERIFY(!e.start().isValid());
        QVERIFY(!e.isComplete());
    }

    void dateRangeTaps()
    {
        DateSelection d;
        d.setRangeMode(true);
        d.tap(QDate(2025, 3, 10));
        QVERIFY(!d.isComplete());
        d.tap(QDate(2025, 3, 5)); // before the start: begins again
        QCOMPARE(d.start(), QDate(2025, 3, 5));
        QVERIFY(!d.end().isValid());
        d.tap(QDate(2025, 3, 12));
        QVERIFY(d.isComplete());
        QVERIFY(d.isInRange(QDate(2025, 3, 8)));
        QVERIFY(!d.isInRange(QDate(2025, 3, 13)));
        d.tap(QDate(2025, 3, 20)); // a third tap starts a new range
        QCOMPARE(d.start(), QDate(2025, 3, 20));
        QVERIFY(!d.isComplete());
        // A tap on the start itself ends the range; only an earlier day begins it again.
        d.tap(QDate(2025, 3, 20)); // a one-day range
        QCOMPARE(d.end(), QDate(2025, 3, 20));
    }

    void datePickerAnswers()
    {
        WarningRecorder warnings;
        // The callback logs the type along with the value, so the test fails if the answer is a
        // Date object instead of a plain ISO string. Cancelling gives undefined, logged as "none".
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    id: root
    property var answers: []
    function pick() { AppDatePicker.show({ initialDate: "2025-03-10" }, r => root.answers = root.answers.concat([r === undefined ? "none" : typeof r + " " + r])) }
}
)");
        QVERIFY(QMetaObject::invokeMethod(s.root(), "pick"));
        QmlScene::wait(250);
        s.click(item(s, "datePickerConfirm"));
        QTRY_COMPARE(s.root()->property("answers").toStringList(), QStringList{"string 2025-03-10"});
        QVERIFY(QMetaObject::invokeMethod(s.root(), "pick"));
        QmlScene::wait(250);
        s.click(item(s, "datePickerCancel"));
        QTRY_COMPARE(s.root()->property("answers").toStringList(), (QStringList{"string 2025-03-10", "none"}));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The chosen days are drawn in the text colour for the accent: onPrimary
    // by default, or the colour the caller passes with its own accent.
    void datePickerChosenDayText_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QColor>("expected");
        QTest::addRow("default") << "{}" << ThemeRuntime::instance()->main()->colors().onPrimary();
        QTest::addRow("given") << "{ accent: \"#10B981\", accentText: \"#123456\" }" << QColor("#123456");
        // The range scene below asks for the light scheme, so its expected colour comes from the
        // light theme, whatever the main theme is.
        QTest::addRow("range") << "{ range: true }" << ThemeRuntime::instance()->light()->colors().onPrimary();
    }
    void datePickerChosenDayText()
    {
        QFETCH(QString, args);
        QFETCH(QColor, expected);
        // ARGS is replaced by the row's JavaScript object before the scene loads. The range flag
        // only picks the function to call and is deleted, so the picker never receives it.
        QByteArray scene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    function pick() {
        var a = ARGS
        a.firstDate = "2025-01-01"
        a.lastDate = "2025-12-31"
        var range = a.range === true
        delete a.range
        if (range) {
            a.initialStart = "2025-03-10"
            a.initialEnd = "2025-03-12"
            a.lightScheme = true
            AppDatePicker.showRange(a, function () {})
        } else {
            a.initialDate = "2025-03-10"
            AppDatePicker.show(a, function () {})
        }
    }
}
)";
        QmlScene s(scene.replace("ARGS", args.toUtf8()));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVERIFY(QMetaObject::invokeMethod(s.root(), "pick"));
        QmlScene::wait(250);
        QQuickItem *day = nullptr;
        // Every day cell shares one object name, so a lookup by name could return the wrong day;
        // the search also asks for visible text "10". It is a std::function because a lambda
        // cannot call itself by name.
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *i) {
            if (i->objectName() == QStringLiteral("datePickerDayText") && i->isVisible() &&
                i->property("text").toString() == QStringLiteral("10"))
                day = i;
            for (QQuickItem *child : i->childItems())
                visit(child);
        };
        // Starts at the window's content item, so the picker is found wherever in the window it
        // was placed.
        visit(s.window()->contentItem());
        QVERIFY(day);
        QCOMPARE(day->property("color").value<QColor>(), expected);
    }

    void waveformBars()
    {
        // One bar needs a slot of 10 pixels, so 9.9 leaves room for none.
        QVERIFY(VoiceWaveformPainter::bars(9.9, 32, 0.3, 12).isEmpty());
        const auto bars = VoiceWaveformPainter::bars(100, 32, 0.0, 0);
        QCOMPARE(bars.size(), 10);
        QCOMPARE(bars.first().rect.left(), 2.0);
        // Each slot holds 2 of space, a bar 6 wide and 2 more of space. The tenth slot starts at
        // 90, so its bar ends at 90 + 2 + 6 = 98.
        QCOMPARE(bars.last().rect.right(), 98.0);
        QCOMPARE(bars.first().rect.width(), 6.0);
    }

    void waveformLevel_data()
    {
        QTest::addColumn<double>("soundLevel");
        QTest::addColumn<double>("level");
        // Negative levels run from -120 to 0 and positive ones from 0 to 12, each on its own scale
        // and held within 0 to 1.
        QTest::addRow("silence") << -120.0 << 0.0;
        QTest::addRow("below silence") << -200.0 << 0.0;
        // Zero counts as silence, although -0.5 just below it is almost full: (120 - 0.5) / 120.
        // The two scales do not meet here.
        QTest::addRow("zero") << 0.0 << 0.0;
        QTest::addRow("loudest positive") << 12.0 << 1.0;
        QTest::addRow("beyond loudest") << 30.0 << 1.0;
        QTest::addRow("half") << 6.0 << 0.5;
        QTest::addRow("near zero negative") << -0.5 << (119.5 / 120.0);
    }
    void waveformLevel()
    {
        QFETCH(double, soundLevel);
        QFETCH(double, level);
        QCOMPARE(VoiceWaveformPainter::normalizedLevel(soundLevel), level);
    }

    void waveformQuietAndLoud()
    {
        // The quiet bars move with the phase, so the bounds are checked at several points of the
        // cycle.
        for (double phase : {0.0, 0.13, 0.5, 0.77}) {
            for (const auto &bar : VoiceWaveformPainter::bars(200, 32, phase, 0)) {
                QVERIFY(!bar.glow);
                // For a height of 32 the bars stay between 1.6 and 16; the tiny margin only
                // absorbs floating-point rounding.
                QVERIFY(bar.rect.height() >= 0.05 * 32 - 1e-9);
                QVERIFY(bar.rect.height() <= 0.5 * 32 + 1e-9);
                QCOMPARE(bar.rect.center().y(), 16.0);
            }
        }
        const auto loud = VoiceWaveformPainter::bars(200, 32, 0.2, 12);
        QVERIFY(loud[loud.size() / 2].glow);
        QVERIFY(!loud.first().glow);
        QVERIFY(!loud.last().glow);
        // Only bars whose envelope exceeds 0.4 (distance below ~0.96) glow.
        const int n = loud.size();
        for (int i = 0; i < n; ++i) {
            // Distance from the middle, scaled by the number of bars. With 20 bars the middle is
            // 9.5 and the scale about 5.71: bar 5 is at 0.79 and glows, bar 4 is at 0.96 and just
            // misses.
            const double d = std::abs(i - (n - 1) / 2.0) / (n / 3.5);
            QCOMPARE(loud[i].glow, std::exp(-d * d) > 0.4);
        }
        // A barely audible voice does not glow.
        for (const auto &bar : VoiceWaveformPainter::bars(200, 32, 0.2, 1.2))
            QVERIFY(!bar.glow);
    }
};

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
