/*
 * Gives screen tests their shared setup, waiting and lookups. setUpScreens() comes first, since
 * showMode() works on the notifier instance it installs; a test then opens a scene, lets its
 * entries come to rest, and reads items, texts and toasts by objectName or saves a picture. Most
 * lookups start at the window's content item, so they also reach what lies outside the scene's
 * root. SignedInHolders lends the app a session manager and takes it back when it goes.
 */
#include "screen_fixture.h"

#include "coro_wait.h"
#include "core/clock.h"
#include "core/day_change.h"
#include "core/platform/preferences.h"
#include "data/services/local_db_service/local_db_service.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QDebug>
#include <QTest>

using QmlTestSupport::QmlScene;

namespace ScreenFixture {

Preferences *setUpScreens(const QString &prefsPath, QObject *owner)
{
    TestSupport::initTestEnvironment();
    QmlTestSupport::registerFonts();
    auto *prefs = new Preferences(prefsPath, owner);
    // Both notifiers are built on the one Preferences object, so theme mode and palette use the
    // same settings.
    ThemeNotifier::setInstance(new ThemeNotifier(prefs, owner));
    PaletteNotifier::setInstance(new PaletteNotifier(prefs, owner));
    return prefs;
}

void pinClock(const QDateTime &now)
{
    // `now` is captured by value, so the clock stands at that moment long after the call. An
    // invalid date-time hands over an empty function instead, which lifts the pin.
    if (now.isValid())
        Clock::setNowForTesting([now] { return now; });
    else
        Clock::setNowForTesting({});
    // Has to follow the change of the clock, so that the check sees the new day.
    DayChange::instance()->check();
}

void settleTheme()
{
    // Jumps both theme animations to their end instead of waiting: one of 200 ms is set to 200.
    for (ThemeSource *src : {ThemeRuntime::instance()->main(), ThemeRuntime::instance()->light()})
        src->animation()->setCurrentTime(src->animation()->duration());
}

void showMode(const QString &mode)
{
    ThemeNotifier::instance()->setThemeMode(mode);
    // Must come after the mode is set; the other way round, an animation started by the new mode
    // would still run.
    settleTheme();
}

QSize sizeFor(int width)
{
    // The limit is exclusive: 800 wide gives 844 high, 801 wide gives 800.
    return QSize(width, width > 800 ? 800 : 844);
}

std::unique_ptr<QmlScene> openScene(const QByteArray &qml, int width, int settleMs)
{
    auto s = std::make_unique<QmlScene>(qml, sizeFor(width));
    // A scene that failed to load is logged and still returned, so the pointer is never null but
    // callers have to ask isValid().
    if (!s->isValid())
        qWarning().noquote() << s->errorString();
    if (settleMs > 0)
        QmlScene::wait(settleMs);
    return s;
}

namespace {
// Whether the entries at or below `from` stand still: no entry closing, each
// opened one at the end of its entrance (a full page slid in, any other faded
// or slid fully in).
bool entriesAtRest(QQuickItem *from)
{
    if (from->property("isNavEntry").toBool()) {
        if (from->property("closing").toBool())
            return false;
        const QVariant offset = from->property("_offset");
        // Only an entry that has an `_offset` and is opaque is judged by its slide, at rest at 0;
        // any other is judged by `_shown`, at rest at 1.
        const bool slides = offset.isValid() && from->property("opaque").toBool();
        if (slides ? offset.toReal() != 0.0 : from->property("_shown").toReal() != 1.0)
            return false;
    }
    for (QQuickItem *child : from->childItems())
        if (!entriesAtRest(child))
            return false;
    return true;
}
} // namespace

bool settleEntries(QmlScene &s, int extraMs)
{
    // Waits at most 3000 ms. The extra wait below runs even when that fails, and the answer tells
    // only about the entries.
    const bool settled = QTest::qWaitFor([&] { return entriesAtRest(s.window()->contentItem()); }, 3000);
    QmlScene::wait(extraMs);
    return settled;
}

bool pictureAtRest(QmlScene &s, const QString &name, bool keepToast)
{
    // Without rest no picture is saved, so false can mean either a moving entry or a failed save.
    if (!settleEntries(s))
        return false;
    if (!keepToast)
        ToastController::instance()->dismiss();
    return Screenshots::save(Screenshots::grabAtRest(s.window()), name);
}

QQuickItem *item(QmlScene &s, const QString &name)
{
    return QmlTestSupport::findItem(s.window()->contentItem(), name);
}

namespace {
void collect(QQuickItem *from, const QString &name, bool visibleOnly, QList<QQuickItem *> &out)
{
    if (!from)
        return;
    // An item left out here is still searched below, and so is a match, so nested items of the
    // same name are all found, parents first.
    if (from->objectName() == name && (!visibleOnly || from->isVisible()))
        out.append(from);
    for (QQuickItem *child : from->childItems())
        collect(child, name, visibleOnly, out);
}
} // namespace

QList<QQuickItem *> items(QQuickItem *from, const QString &name, bool visibleOnly)
{
    QList<QQuickItem *> out;
    collect(from, name, visibleOnly, out);
    return out;
}

QList<QQuickItem *> items(QmlScene &s, const QString &name, bool visibleOnly)
{
    return items(s.window()->contentItem(), name, visibleOnly);
}

bool shown(QmlScene &s, const QString &name)
{
    QQuickItem *i = item(s, name);
    return i && i->isVisible();
}

QString text(QQuickItem *from, const QString &name)
{
    QQuickItem *i = QmlTestSupport::findItem(from, name);
    // A missing item gives a text naming it, so a failed comparison shows which one was absent and
    // does not mistake it for an empty text.
    return i ? i->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

QString text(QmlScene &s, const QString &name)
{
    return text(s.window()->contentItem(), name);
}

QStringList texts(const QList<QQuickItem *> &rows, const QString &name)
{
    QStringList out;
    // Adds one text per row, also for a row without the item, so positions match those in `rows`.
    for (QQuickItem *r : rows)
        out.append(text(r, name));
    return out;
}

QObject *findObject(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    // Looks through the QObject children first, which also finds objects that are no items, then
    // descends through the item tree. `from` itself is not compared.
    for (QObject *child : from->children())
        if (child->objectName() == name)
            return child;
    for (QQuickItem *child : from->childItems())
        if (QObject *found = findObject(child, name))
            return found;
    return nullptr;
}

QObject *toolTipOf(QQuickItem *item)
{
    if (!item)
        return nullptr;
    // Finds a tooltip that is a direct child of the item; the attached object is of another class
    // and does not match.
    for (QObject *child : item->children())
        if (child->inherits("QQuickToolTip"))
            return child;
    return nullptr;
}

int depth(QmlScene &s)
{
    // A root without this property gives 0.
    return s.root()->property("depth").toInt();
}

QString toastMessage()
{
    return ToastController::instance()->message();
}

QString toastType()
{
    return ToastController::instance()->type();
}

QString shownToast()
{
    // Unlike toastMessage(), this is empty unless the toast is visible, so a message left from an
    // earlier toast does not count.
    return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
}

SignedInHolders::~SignedInHolders()
{
    // The destructor's body runs before the members are destroyed, so the app lets go of the
    // session manager while it still exists.
    app.setUserSessions(nullptr);
}

void SignedInHolders::signIn(const QString &user, std::unique_ptr<BackgroundTaskServices> services)
{
    sessions = std::make_unique<UserSessionManager>(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                                    std::move(services));
    // The user is set before the app gets the manager, so the app is not handed one without a
    // user.
    sessions->setUser(user);
    app.setUserSessions(sessions.get());
}

bool SignedInHolders::allLoaded() const
{
    // Call this only after signIn(), as `sessions` is used without a null check.
    return !sessions->transactions()->isLoading() && !sessions->budgets()->isLoading() &&
           !sessions->goals()->isLoading() && !sessions->categories()->isLoading();
}

} // namespace ScreenFixture
