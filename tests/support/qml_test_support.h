#pragma once

#include <QByteArray>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace QmlTestSupport {

// Registers the text and icon fonts from the resources, as main does.
void registerFonts();

// Records every QML warning (and "qml" category message) from now until
// the guard goes, so a test can fail on any of them.
class WarningRecorder
{
public:
    WarningRecorder();
    ~WarningRecorder();
    QStringList warnings() const;
    void clear();
};

// The first item at or below `from` with this objectName, searched through
// the item tree: Repeater delegates and Loader contents are no QObject
// children of the item that shows them, so findChild misses them.
QQuickItem *findItem(QQuickItem *from, const QString &objectName);

// Runs the event loop until the window is at rest after its entrances,
// slides and fades: no QML animation that will end still runs (also one
// still waiting out its delay), and every shown item keeps its place, size,
// scale and opacity over two samples 100 ms apart. Endless animations
// (spinners) do not count. False when it is still moving after `timeoutMs`.
bool waitUntilStill(QQuickWindow *window, int timeoutMs = 5000);

// A window holding one QML scene written against the Fenvaro module. The
// scene's root must be an Item; it fills a window of the given size.
class QmlScene
{
public:
    explicit QmlScene(const QByteArray &qml, QSize size = QSize(390, 844));
    ~QmlScene();

    bool isValid() const { return m_root != nullptr; }
    QString errorString() const { return m_error; }
    QQmlEngine *engine() { return m_engine.get(); }
    QQuickWindow *window() { return m_window.get(); }
    QQuickItem *root() const { return m_root; }
    // The first object below the root with this objectName (also outside the
    // root's children: the whole window content).
    QObject *find(const QString &objectName) const;
    // Clicks the centre of the item in window coordinates.
    void click(QQuickItem *item);
    void click(QPointF windowPos);
    // Runs the event loop for `ms` (animations, timers).
    static void wait(int ms);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
    QString m_error;
};

} // namespace QmlTestSupport
