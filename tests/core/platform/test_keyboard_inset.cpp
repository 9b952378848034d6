/*
 * Sets the inset on the KeyboardInset singleton from C++ and reads it back through QML bindings,
 * which shows that both sides use the same object and that its change signal drives them.
 */
#include <QtTest>

#include "core/platform/keyboard_inset.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QQuickItem>

using QmlTestSupport::QmlScene;

class TestKeyboardInset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void qmlFollowsTheInset()
    {
        KeyboardInset *inset = KeyboardInset::instance();
        QCOMPARE(inset->bottom(), 0.0); // no on-screen keyboard on this desktop
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    property real inset: KeyboardInset.bottom
    property bool open: KeyboardInset.open
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QCOMPARE(s.root()->property("inset").toDouble(), 0.0);
        QCOMPARE(s.root()->property("open").toBool(), false);

        QSignalSpy changed(inset, &KeyboardInset::bottomChanged);
        inset->setBottom(291.5);
        QCOMPARE(s.root()->property("inset").toDouble(), 291.5);
        QCOMPARE(s.root()->property("open").toBool(), true);
        // Setting the same height again emits nothing, so the count stays at 1.
        inset->setBottom(291.5);
        QCOMPARE(changed.size(), 1);

        // A negative height is held at 0. Coming from 291.5 that is a real change, hence the
        // second signal, and open turns false with it.
        inset->setBottom(-12);
        QCOMPARE(inset->bottom(), 0.0);
        QCOMPARE(s.root()->property("open").toBool(), false);
        QCOMPARE(changed.size(), 2);
    }
};

QTEST_MAIN(TestKeyboardInset)
#include "test_keyboard_inset.moc"
