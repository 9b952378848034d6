#pragma once

// What the tests of the real QML screens share: the theme holders and fonts
// of the process, scenes at a phone or desktop width, lookups in the item
// tree, the toast, and one signed-in user's holders over a temporary
// database.
#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/transaction_provider.h"
#include "qml_test_support.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include <qcoro/qcorotask.h>

class LocalDbService;
class Preferences;

namespace ScreenFixture {

// The process's set-up for screen tests, done once in initTestCase: the test
// environment, the fonts, and the theme and palette holders over a
// preferences file at `prefsPath` (owned by `owner`), which it answers.
Preferences *setUpScreens(const QString &prefsPath, QObject *owner);
// Runs the theme's colour transitions to their end, so a picture shows the
// mode just set.
void settleTheme();
// The theme mode ("light", "dark" or "system") set and settled.
void showMode(const QString &mode);
// The clock stopped at `now`, and the day-change timer set for it; an
// invalid `now` gives the real clock back.
void pinClock(const QDateTime &now);

// The window size of a scene `width` wide: 844 high for a phone, 800 above
// the desktop line of 800.
QSize sizeFor(int width);
// A scene of `qml` at sizeFor(width), after `settleMs` of the event loop. A
// scene that did not load logs its errors (the caller checks isValid()).
std::unique_ptr<QmlTestSupport::QmlScene> openScene(const QByteArray &qml, int width, int settleMs = 0);

// Waits (up to 3 s) until every navigator entry of the window has played its
// entrance to the end (a page slid in, a sheet or dialog shown) and every
// closing one has gone, then `extraMs` more for the fades inside them, so
// that a picture shows the screens at rest; false when they did not settle.
bool settleEntries(QmlTestSupport::QmlScene &s, int extraMs = 350);
// A picture of the window for FENVARO_SHOTS_DIR, saved as `name`, taken at
// rest: every entry settled, the toast of an earlier step gone (kept with
// `keepToast`, for a picture of the toast) and the pointer off the window.
// False when the entries did not settle or the picture was not written.
bool pictureAtRest(QmlTestSupport::QmlScene &s, const QString &name, bool keepToast = false);

// The first item of the window named `name`.
QQuickItem *item(QmlTestSupport::QmlScene &s, const QString &name);
// Every item of the window named `name`, in tree order; only the visible
// ones with `visibleOnly`.
QList<QQuickItem *> items(QmlTestSupport::QmlScene &s, const QString &name, bool visibleOnly = false);
QList<QQuickItem *> items(QQuickItem *from, const QString &name, bool visibleOnly = false);
// The window item `name` is there and visible.
bool shown(QmlTestSupport::QmlScene &s, const QString &name);
// The `text` of the first item named `name` at or below `from`; "<missing
// name>" without one.
QString text(QQuickItem *from, const QString &name);
QString text(QmlTestSupport::QmlScene &s, const QString &name);
// text() of each of `rows`.
QStringList texts(const QList<QQuickItem *> &rows, const QString &name);
// The first plain object (a controller) held by an item at or below `from`.
QObject *findObject(QQuickItem *from, const QString &name);
template <typename T> T *object(QmlTestSupport::QmlScene &s, const QString &name)
{
    return qobject_cast<T *>(findObject(s.window()->contentItem(), name));
}
// The tooltip declared inside `item` (an AppToolTip), or null.
QObject *toolTipOf(QQuickItem *item);
// The navigator's depth (the scene's root is an AppNavigator).
int depth(QmlTestSupport::QmlScene &s);

// The toast's last message and type, shown or not.
QString toastMessage();
QString toastType();
// The message of the toast on screen; empty while none shows.
QString shownToast();

// One signed-in user's holders over a temporary database, the application
// object handing them to the screens.
struct SignedInHolders
{
    HolderFixture f;
    App app{nullptr};
    std::unique_ptr<UserSessionManager> sessions;

    SignedInHolders() = default;
    ~SignedInHolders();
    SignedInHolders(const SignedInHolders &) = delete;
    SignedInHolders &operator=(const SignedInHolders &) = delete;

    // Signs `user` in: the holders start loading their lists.
    void signIn(const QString &user = QStringLiteral("u1"),
                std::unique_ptr<BackgroundTaskServices> services = std::make_unique<NoTaskServices>());
    // True once the transactions, budgets, goals and categories have loaded.
    bool allLoaded() const;
    TransactionNotifier *transactions() const { return sessions->transactions(); }
};

} // namespace ScreenFixture
