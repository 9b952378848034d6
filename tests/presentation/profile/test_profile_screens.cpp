// The profile tab and its pages in the real QML, offscreen, over real
// holders on a temporary database, with fakes for the image picker, the
// biometric layer and a preferences file that cannot be written. With
// FENVARO_SHOTS_DIR set it also saves pictures of every page and sheet.
#include "core/platform/biometric_auth.h"
#include "core/platform/preferences.h"
#include "data/services/notification/local_notification_service.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/profile/privacy_security_page.h"
#include "presentation/profile/profile_page.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "fake_image_picker.h"
#include "no_task_services.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QDir>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using namespace ScreenFixture;

namespace {
// Both signIn() in start() and insertCategory() use this id, so the seeded categories belong to
// the user whose holders are loaded.
const QString kUser = QStringLiteral("u1");

// The root is an AppNavigator because the tests read its depth and call its closeTop and
// dismissTop by name. The function openPage lets C++ push a page of the profile folder by its bare
// file name, with no properties.
const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    ProfilePage { objectName: "profile"; anchors.fill: parent }
    function openPage(file) { Navigator.push(Qt.resolvedUrl("qrc:/Fenvaro/presentation/profile/" + file), {}) }
}
)";

// A biometric layer that answers as told.
class FakeBiometrics : public BiometricAuth
{
public:
    // The defaults describe a device on which both checks say yes and the prompt passes, so a test
    // sets only what differs. init() brings them back before each row.
    bool canCheck = true;
    bool supported = true;
    // A pass returns true, a decline returns false and a fail throws, so the caller can tell a
    // refusal from a broken sensor. The data table carries the value as an int and the test casts
    // it back.
    enum class Prompt { pass, decline, fail } prompt = Prompt::pass;
    // Counts how often the prompt was put up, so that a test can also prove that none was shown.
    int prompts = 0;
    // Neither check awaits anything, so the answer is ready when the call returns; a QCoro task
    // starts at once, not at its first await.
    QCoro::Task<bool> canCheckBiometrics() override { co_return canCheck; }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<bool> authenticate(QString, BiometricPromptOptions) override
    {
        // Counted before the outcome is chosen, so a prompt that throws counts like one that is
        // answered.
        ++prompts;
        // The exception is kept in the task and comes out where the caller awaits it, not at the
        // call itself.
        if (prompt == Prompt::fail)
            throw BiometricUnavailable(QStringLiteral("sensor tidak ada"));
        co_return prompt == Prompt::pass;
    }
};

// One signed-in user's holders over a temporary database.
struct Profile : ScreenFixture::SignedInHolders
{
    // Empty until start() has run. The helpers below go through it, so none of them may be used
    // before that, except insertCategory(), which touches the database alone.
    std::unique_ptr<QmlScene> scene;

    // The scene goes first: its items are bound to the holders in the base, which are still alive
    // here and are destroyed after this body.
    ~Profile() { scene.reset(); }
    // Writes straight to the database, past the holders, so the tests call it before start() and
    // let the first load find the row. Everything but the name and the type is the same for all
    // rows.
    void insertCategory(const QString &name, bool expense)
    {
        f.insertCategory(kUser, name, expense, QStringLiteral("coffee"), qint64(0xFFEF4444));
    }
    // Signs in, waits for the first load and only then builds the QML, so that a test never meets
    // half-loaded lists. The default size lies under the 721 at which the tab takes two columns,
    // so most tests see the one-column layout.
    void start(QSize size = QSize(390, 844))
    {
        signIn(kUser);
        // Transactions and categories load on their own after the sign-in; both must be done,
        // within five seconds, before the page is drawn.
        QVERIFY(QTest::qWaitFor(
            [&] { return !sessions->transactions()->isLoading() && !sessions->categories()->isLoading(); }, 5000));
        scene = std::make_unique<QmlScene>(kScene, size);
        QVERIFY2(scene->isValid(), qPrintable(scene->errorString()));
        QmlScene::wait(100);
    }
    // Searches from the window's content item, not from the page, so sheets, dialogs and pushed
    // pages are found too. When several items share a name, use ScreenFixture::items or search
    // inside the parent instead.
    QQuickItem *item(const QString &name) const { return findItem(scene->window()->contentItem(), name); }
    // A missing item counts as not shown, so this also serves for items that are created on
    // demand. Visibility here includes that of the parents, but an item merely scrolled out of
    // sight still counts as shown.
    bool shown(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // Scrolls the nearest scrolling parent until `i` lies in the window.
    static void reveal(QQuickItem *i)
    {
        // Walks outwards from the item and stops at the first scroller that qualifies; without one
        // nothing moves.
        for (QQuickItem *p = i->parentItem(); p; p = p->parentItem()) {
            // List and grid views are flickables too, by inheritance. They are passed over so that
            // the page around them is scrolled and not the list.
            if (!p->inherits("QQuickFlickable") || p->inherits("QQuickListView") || p->inherits("QQuickGridView"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            // Measured in the content's own coordinates, so the result doesn't depend on how far
            // the page is scrolled already.
            const double y = i->mapToItem(content, QPointF(0, 0)).y();
            // The furthest the page can scroll. Content of 600 in a view of 800 gives 0 and not
            // -200, which keeps the range below valid.
            const double most = qMax(0.0, p->property("contentHeight").toDouble() - p->height());
            // Leaves 80 pixels above the item where the range allows. With most at 500, an item at
            // 300 scrolls to 220, one at 50 gives -30 and stays at 0, and one at 900 gives 820 and
            // stops at 500.
            p->setProperty("contentY", qBound(0.0, y - 80, most));
            return;
        }
    }
    // Looks the item up by name, scrolls it into view and clicks it, with time for events around
    // each step. A hidden or missing item fails the check with its name as the message.
    void click(const QString &name)
    {
        // Comes before the lookup, so that an item which the step before has just caused to be
        // made can be found.
        QmlScene::wait(50);
        QQuickItem *i = item(name);
        QVERIFY2(i && i->isVisible(), qPrintable(name));
        reveal(i);
        // The scroll has moved the item; the click needs its new place.
        QmlScene::wait(50);
        scene->click(i);
        // Gives what the click opens or closes time to finish, since callers check the depth or
        // visibility on the next line.
        QmlScene::wait(350);
    }
    // Pushes a page over the bare tab. It expects a depth of exactly 1 afterwards, so whatever was
    // open before must have been dismissed first.
    void open(const QString &file)
    {
        // A QML function without declared types takes its arguments as QVariant; passed as a plain
        // QString the call would find no match.
        QVERIFY(QMetaObject::invokeMethod(scene->root(), "openPage", Q_ARG(QVariant, file)));
        QmlScene::wait(400);
        QVERIFY2(depth() == 1, qPrintable(file));
    }
    // The number of pages, sheets and dialogs above the tab: 0 for the tab alone, 1 with one sheet
    // over it, 2 with a sheet over a pushed page.
    int depth() const { return scene->root()->property("depth").toInt(); }
    template <typename T> T *controller(const QString &name) const
    {
        return scene->window()->contentItem()->findChild<T *>(name);
    }
    // The controller belongs to the page in QML and is reached through its property. It is null
    // when the page isn't there, and it dies with the scene, so don't keep it beyond that.
    ProfileController *profile() const
    {
        QQuickItem *page = item(QStringLiteral("profile"));
        return page ? page->property("controller").value<ProfileController *>() : nullptr;
    }
    // Waits for movement to end, then saves what the window shows. Tests that run without
    // FENVARO_SHOTS_DIR call this too, so save() has to return true in that case for them to go
    // on.
    void shot(const QString &name)
    {
        QmlScene::wait(150);
        QVERIFY(Screenshots::save(scene->window()->grabWindow(), name));
    }
};
} // namespace

// The store, the picker and the biometric layer are installed once as the application's shared
// instances and serve all tests, while each test builds its own Profile. What a test changes in
// shared state, such as the theme, the palette or the store in use, it must put back, since the
// next test starts from there.
class TestProfileScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The store that can be written. The biometric test swaps another one in for a while and then
    // compares this one with what it expects to be saved.
    Preferences *m_prefs = nullptr;
    // Hands out the queued answers and records each call with its source and options.
    FakeImagePicker m_picker;
    // Installed by address, so it may be reset by assignment but never replaced by another object.
    FakeBiometrics m_bio;

private Q_SLOTS:
    void initTestCase()
    {
        // The preferences file lies in the temporary directory, so the tests neither read nor
        // leave settings of a real installation.
        m_prefs = ScreenFixture::setUpScreens(m_dir.filePath(QStringLiteral("prefs.ini")), this);
        Preferences::setInstance(m_prefs);
        // The desktop platform, which refuses notification permission.
        auto *notifications = new LocalNotificationService(std::unique_ptr<NotificationPlatform>(), this);
        // Built on the same store, with the service that has no platform behind it. The reminder
        // test rests on this: its confirm button must end in the refusal message.
        NotificationSettingsNotifier::setInstance(new NotificationSettingsNotifier(m_prefs, notifications, this));
        // The starting point other tests count on: the selector test expects two theme changes
        // from dark and then light, which holds only when it begins in light.
        ScreenFixture::showMode(QStringLiteral("light"));
        ImagePicker::setInstance(&m_picker);
        BiometricAuth::setInstance(&m_bio);
    }
    void cleanupTestCase()
    {
        // The picker and the biometric layer are members of this object, so the shared pointers
        // must let go of them before it is destroyed.
        ImagePicker::setInstance(nullptr);
        BiometricAuth::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }
    // Qt Test runs this before every data row, not just once per test function, so no row sees the
    // answers, calls or prompt count of the one before.
    void init()
    {
        // A message left standing would satisfy the next test's wait for a toast before its own
        // action had done anything.
        ToastController::instance()->dismiss();
        m_picker.answers.clear();
        m_picker.calls.clear();
        // Copies default values into the same object, so the installed pointer stays good while
        // the switches and the counter start afresh.
        m_bio = FakeBiometrics();
    }

    // Every page and sheet builds without a QML error or warning.
    void pagesBuild_data()
    {
        // The one column is a QML type name, which the test pastes into its source; a new page or
        // sheet needs only its name in this list.
        QTest::addColumn<QString>("type");
        for (const char *t : {"ProfilePage", "CategoryManagementPage", "AddCategorySheet", "PrivacySecurityPage",
                              "HelpSupportPage", "AboutPage", "LicencesPage", "AvatarSourceSheet", "ReminderPrompt"})
            QTest::addRow("%s", t) << QString::fromLatin1(t);
    }
    void pagesBuild()
    {
        QFETCH(QString, type);
        // Started for its signed-in holders. Its own scene isn't the one examined; the type under
        // test gets a second scene below.
        Profile p;
        p.start();
        // Created after the start, so the warnings gathered belong to the page being built and not
        // to the profile tab.
        QmlTestSupport::WarningRecorder warnings;
        // For AboutPage this gives an AppNavigator holding "AboutPage { anchors.fill: parent }".
        // The navigator is the parent because sheets and pages are made to live inside one.
        QmlScene s(QByteArray("import QtQuick\nimport Fenvaro\nAppNavigator {\n") + type.toUtf8() +
                   " { anchors.fill: parent }\n}\n");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QmlScene::wait(100);
        // Warnings don't make a scene invalid, so they need a check of their own; all of them are
        // joined into the message.
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join(QLatin1Char('\n'))));
    }

    void layoutFollowsTheTabWidth_data()
    {
        // The two rows sit on either side of the switch: at 720 the tab still has one column, at
        // 721 it has two.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::addRow("720") << 720 << false;
        QTest::addRow("721") << 721 << true;
    }
    void layoutFollowsTheTabWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        Profile p;
        p.start(QSize(width, 800));
        // Both layouts are checked in each row, so a width that showed both or neither would fail.
        // The avatar card goes with the two columns only.
        QCOMPARE(p.shown(QStringLiteral("profileTwoColumns")), two);
        QCOMPARE(p.shown(QStringLiteral("profileOneColumn")), !two);
        QCOMPARE(p.shown(QStringLiteral("profileAvatarCard")), two);
        QCOMPARE(p.item(QStringLiteral("screenTitle"))->property("text").toString(), QStringLiteral("Profil Saya"));
        // Read as a double and compared with 17.0, because QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(p.item(QStringLiteral("screenTitle"))->property("size").toDouble(), 17.0);
        QCOMPARE(p.item(QStringLiteral("screenTitle"))->property("weight").toInt(), int(QFont::Medium));
        QVERIFY(p.item(QStringLiteral("syncStatusIndicator")));
        // Nobody in the auth holder: the fallbacks.
        QCOMPARE(p.item(QStringLiteral("profileName"))->property("text").toString(),
                 QStringLiteral("Pengguna Fenvaro"));
    }

    void avatarOutcomes_data()
    {
        // The answer picks what the fake picker does, and an empty toast means that no message may
        // appear.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addRow("cancelled") << "cancel" << QString();
        QTest::addRow("camera refused") << "camera"
                                        << "Gagal memperbarui foto profil: Kamera tidak tersedia di perangkat ini";
        QTest::addRow("not an image") << "text"
                                      << "Gagal memperbarui foto profil: berkas bukan gambar yang dapat dibaca";
    }
    // Takes the way from the avatar through the source sheet to the picker, and checks that none
    // of the three outcomes starts an upload.
    void avatarOutcomes()
    {
        QFETCH(QString, answer);
        QFETCH(QString, toast);
        Profile p;
        p.start();
        // Plain text under a .jpg name, so the name gives nothing away and only reading the
        // content shows that it's no image. It is written for all rows, which lets the last check
        // hold for each.
        const QString notes = m_dir.filePath(QStringLiteral("catatan.jpg"));
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("bukan gambar");
        f.close();
        if (answer == QStringLiteral("cancel"))
            m_picker.answers.append(FakeImagePicker::Answer::cancelled());
        else if (answer == QStringLiteral("camera"))
            m_picker.answers.append(
                FakeImagePicker::Answer::failing(QStringLiteral("Kamera tidak tersedia di perangkat ini")));
        else
            m_picker.answers.append(FakeImagePicker::Answer::file(notes));
        // Attached before the tap, so that even a short switch to uploading and back would be
        // counted.
        QSignalSpy busy(p.profile(), &ProfileController::uploadingChanged);
        p.click(QStringLiteral("avatarTap"));
        QVERIFY(p.shown(QStringLiteral("avatarSourceSheet")));
        p.shot(QStringLiteral("profile-avatar-sheet"));
        // The cancelled row and the text row both go through the gallery; what tells them apart is
        // the answer queued above.
        p.click(answer == QStringLiteral("camera") ? QStringLiteral("avatarSource_camera")
                                                   : QStringLiteral("avatarSource_gallery"));
        // Choosing a source closes the sheet by itself.
        QCOMPARE(p.depth(), 0);
        // The call may follow a little after the sheet has closed, so it is waited for. Exactly
        // one is expected, which makes the index below valid.
        QTRY_COMPARE(m_picker.calls.size(), 1);
        QCOMPARE(m_picker.calls[0].source,
                 answer == QStringLiteral("camera") ? ImageSource::camera : ImageSource::gallery);
        // The limits are handed to the picker with the request: at most 512 wide, at quality 85.
        QCOMPARE(m_picker.calls[0].options.maxWidth, std::optional<int>(512));
        QCOMPARE(m_picker.calls[0].options.imageQuality, 85);
        // In the cancelled row the expected toast is empty and the comparison would pass at once;
        // the pause gives an unwanted message time to show up.
        QmlScene::wait(100);
        // Only Indonesian words: the reader's own reason goes to the log.
        QTRY_COMPARE(shownToast(), toast);
        // No change at all was signalled, so the upload never began, not even for the file that
        // could not be read.
        QCOMPARE(busy.count(), 0);
        QVERIFY(!p.shown(QStringLiteral("avatarBusy")));
        // A rejected file is left where the user had it.
        QVERIFY(QFile::exists(notes));
    }

    // The round cut is made only for a picture, and shows that picture cut
    // round, whatever the scene graph draws with (here in software).
    void avatarCutOnlyWithAPicture_data()
    {
        // Without a picture the cut must not exist; with one it must be there for both avatar
        // components.
        QTest::addColumn<bool>("withPicture");
        QTest::addRow("no avatar") << false;
        QTest::addRow("avatar") << true;
    }
    void avatarCutOnlyWithAPicture()
    {
        QFETCH(bool, withPicture);
        const QString file = m_dir.filePath(QStringLiteral("avatar.png"));
        // One flat colour, saved as PNG, which loses nothing, so the pixel check below can ask for
        // exact red.
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(file));
        // The empty address is how the host says that there is no avatar.
        const QString url = withPicture ? QUrl::fromLocalFile(file).toString() : QString();
        // The two avatar components read all they need from their host, so a plain Item with the
        // same properties stands in for the page and no sign-in is needed.
        auto s = ScreenFixture::openScene(QStringLiteral(R"(
import QtQuick
import Fenvaro
Item {
    Item {
        id: host
        readonly property QtObject controller: QtObject { readonly property bool isUploadingAvatar: false }
        readonly property string avatarUrl: "%1"
        readonly property string userName: "Ayu Lestari"
        readonly property string userEmail: "ayu@example.com"
        function openAvatarSheet() {}
    }
    Column {
        width: 360
        ProfileAvatarCircle { host: host }
        ProfileAvatarCard { host: host; width: parent.width }
    }
}
)")
                                              .arg(url)
                                              .toUtf8(),
                                          390);
        QVERIFY(s->isValid());
        if (!withPicture) {
            // Absence can't be waited for, so the scene gets time to build before the list is
            // found empty.
            QmlScene::wait(100);
            QVERIFY(ScreenFixture::items(*s, QStringLiteral("avatarRoundCut")).isEmpty());
            return;
        }
        // One for the circle and one for the card. The picture loads on its own time, hence the
        // wait.
        QTRY_COMPARE(ScreenFixture::items(*s, QStringLiteral("avatarRoundCut"), true).size(), 2);
        QmlScene::wait(200);
        const QImage drawn = s->window()->grabWindow();
        // The grabbed image is in device pixels and item positions are in logical ones. At a ratio
        // of 2 the point 100,50 is found at 200,100.
        const qreal dpr = s->window()->devicePixelRatio();
        for (QQuickItem *cut : ScreenFixture::items(*s, QStringLiteral("avatarRoundCut"))) {
            // The cut draws another item, so its source is that item, whose own source must be the
            // avatar's address.
            auto *picture = cut->property("source").value<QQuickItem *>();
            QVERIFY(picture);
            QCOMPARE(picture->property("source").toUrl(), QUrl(url));
            // Equal sizes mean that the picture isn't stretched on its way into the circle.
            QCOMPARE(cut->size(), picture->size());
            // Red inside the circle; outside it, at the square's corner, what lies beneath.
            const QPointF centre = cut->mapToScene(QPointF(cut->width() / 2, cut->height() / 2)) * dpr;
            // One pixel in from the corner lies within the square but well outside the circle:
            // with a side of 64 it is about 44 from the centre, against a radius of 32.
            const QPointF corner = cut->mapToScene(QPointF(1, 1)) * dpr;
            QCOMPARE(drawn.pixelColor(centre.toPoint()), QColor(Qt::red));
            // Only "not red" is asked, since the circle and the card need not lie on the same
            // background.
            QVERIFY(drawn.pixelColor(corner.toPoint()) != QColor(Qt::red));
        }
    }

    void reminderPrompt_data()
    {
        // The button is the item to click in the prompt, and an empty toast stands for no message.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("toast");
        QTest::addRow("Batal") << "reminderCancel" << QString();
        QTest::addRow("Aktifkan") << "reminderConfirm"
                                  << "Izin notifikasi ditolak. Aktifkan di pengaturan HP.";
    }
    // Turning the reminder on asks first. Either way the switch must end up off: cancelling
    // changes nothing, and confirming runs into the refused permission.
    void reminderPrompt()
    {
        QFETCH(QString, button);
        QFETCH(QString, toast);
        Profile p;
        p.start();
        p.click(QStringLiteral("reminderSwitch"));
        QVERIFY(p.shown(QStringLiteral("reminderPrompt")));
        p.shot(QStringLiteral("profile-reminder-prompt"));
        // Both buttons close the prompt, so the depth is back at 0 before the outcome is looked
        // at.
        p.click(button);
        QCOMPARE(p.depth(), 0);
        QTRY_COMPARE(shownToast(), toast);
        // The switch follows the stored state and not the click, otherwise it would stay on after
        // a refusal.
        QVERIFY(!p.item(QStringLiteral("reminderSwitch"))->property("checked").toBool());
    }

    void selectorsCallTheHolders()
    {
        Profile p;
        p.start();
        // Counts changes from here on: one for dark and one for light.
        QSignalSpy theme(ThemeNotifier::instance(), &ThemeNotifier::stateChanged);
        p.click(QStringLiteral("themeSegment_dark"));
        QCOMPARE(ThemeNotifier::instance()->modeName(), QStringLiteral("dark"));
        // The choice must reach the store as well as the notifier, or it would be lost at the next
        // start.
        QCOMPARE(m_prefs->text(ThemeNotifier::preferenceKey), std::optional<QString>(QStringLiteral("dark")));
        p.click(QStringLiteral("themeSegment_light"));
        // Clicking back to light also leaves the theme as other tests expect it.
        QCOMPARE(theme.count(), 2);
        settleTheme();
        p.click(QStringLiteral("paletteEntry_1"));
        QCOMPARE(PaletteNotifier::instance()->paletteIndex(), 1);
        // Both entries are checked, because selecting one has to release the other.
        QVERIFY(p.item(QStringLiteral("paletteEntry_1"))->property("selected").toBool());
        QVERIFY(!p.item(QStringLiteral("paletteEntry_0"))->property("selected").toBool());
        // The notifier is shared by all tests, so the first palette is put back.
        PaletteNotifier::instance()->setPaletteIndex(0);
        settleTheme();
    }

    void paletteShadowIsWhole_data()
    {
        // The first and the last entry are the ones next to the strip's ends, where clipping would
        // cut first. Entry 5 can be judged only after scrolling.
        QTest::addColumn<int>("palette");
        QTest::addColumn<bool>("toTheEnd");
        QTest::addRow("first entry at rest") << 0 << false;
        QTest::addRow("last entry, wheeled to the end") << 5 << true;
    }
    // The selected entry's shadow shows whole, around every corner: nothing
    // that clips the strip cuts into it, at rest and scrolled to the end.
    void paletteShadowIsWhole()
    {
        QFETCH(int, palette);
        QFETCH(bool, toTheEnd);
        // A failing check returns from the test at once; the guard still puts the first palette
        // back for the tests that follow.
        const auto restore = qScopeGuard([] {
            PaletteNotifier::instance()->setPaletteIndex(0);
            settleTheme();
        });
        // Set before the scene is built, so the strip comes up with this entry already selected.
        PaletteNotifier::instance()->setPaletteIndex(palette);
        settleTheme();
        Profile p;
        p.start();
        QQuickItem *selector = p.item(QStringLiteral("paletteSelector"));
        QVERIFY(selector);
        // Brings the strip into the window, since the page around it clips too and would otherwise
        // count as cutting the shadow.
        Profile::reveal(selector);
        if (toTheEnd)
            QVERIFY(QMetaObject::invokeMethod(selector, "scrollBy", Q_ARG(QVariant, 10000)));
        QmlScene::wait(300);
        QQuickItem *entry = p.item(QStringLiteral("paletteEntry_%1").arg(palette));
        QQuickItem *glow = entry ? findItem(entry, QStringLiteral("paletteShadow")) : nullptr;
        QVERIFY(glow && glow->isVisible());
        // How far the glow reaches beyond its own item on each side. A radius of 0 would make the
        // test below say nothing about a shadow.
        const qreal reach = glow->property("glowRadius").toReal();
        QVERIFY(reach > 0);
        // The item's rectangle grown on all sides. With a reach of 10, an item 154 wide gives a
        // span from -10 to 164, which is 174 wide.
        const QRectF shadow =
            glow->mapRectToScene(QRectF(-reach, -reach, glow->width() + 2 * reach, glow->height() + 2 * reach));
        int clips = 0;
        // Goes through all ancestors up to the window's root, since each clipping one can cut and
        // not only the nearest.
        for (QQuickItem *i = glow->parentItem(); i; i = i->parentItem()) {
            if (!i->clip())
                continue;
            ++clips;
            // Brought to scene coordinates like the shadow, so the two can be compared directly.
            // Touching edges still count as contained.
            const QRectF kept = i->mapRectToScene(i->clipRect());
            QVERIFY2(kept.contains(shadow), qPrintable(QStringLiteral("%1 keeps %2,%3 to %4,%5 of %6,%7 to %8,%9")
                                                           .arg(QString::fromLatin1(i->metaObject()->className()))
                                                           .arg(kept.left())
                                                           .arg(kept.top())
                                                           .arg(kept.right())
                                                           .arg(kept.bottom())
                                                           .arg(shadow.left())
                                                           .arg(shadow.top())
                                                           .arg(shadow.right())
                                                           .arg(shadow.bottom())));
        }
        // If nothing clipped, the loop would have checked nothing and passed; this makes sure that
        // it did meet a clip.
        QVERIFY(clips > 0);
        // The frame rests where it did: at the card's inset, 154 wide.
        QQuickItem *frame = findItem(entry, QStringLiteral("paletteFrame"));
        QVERIFY(frame);
        // Room for the shadow must not come out of the card: its size and its place against the
        // strip are held fixed.
        QCOMPARE(frame->width(), 154.0);
        const QRectF strip = selector->mapRectToScene(QRectF(0, 0, selector->width(), selector->height()));
        const QRectF card = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        // The shadow rises above the card, yet the card itself still starts level with the strip.
        QCOMPARE(card.top(), strip.top());
        // At the end of the scroll the card stops 4 short of the strip's right edge: with the edge
        // at 374 the card ends at 370. At rest it starts exactly at the left edge.
        if (toTheEnd)
            QCOMPARE(card.right(), strip.right() - 4);
        else
            QCOMPARE(card.left(), strip.left());
    }

    // The button only opens a question. The test dismisses it without an answer, so nobody is
    // signed out.
    void logoutAsksFirst()
    {
        Profile p;
        p.start();
        p.click(QStringLiteral("logoutButton"));
        QCOMPARE(p.depth(), 1);
        p.shot(QStringLiteral("profile-logout-dialog"));
        QVERIFY(QMetaObject::invokeMethod(p.scene->root(), "dismissTop"));
    }

    void categoriesLockDeleteAndAdd()
    {
        Profile p;
        // Two expense categories and no income ones: the first tab has an ordinary row and a
        // locked one, the second starts empty.
        p.insertCategory(QStringLiteral("Makanan"), true);
        p.insertCategory(QStringLiteral("Lainnya"), true);
        p.start();
        p.open(QStringLiteral("CategoryManagementPage.qml"));
        QVERIFY(p.shown(QStringLiteral("categoryManagementPage")));
        QList<QQuickItem *> rows;
        // The rows are collected anew at each try, since the list makes them on its own time and
        // an earlier result would stay short.
        QVERIFY(QTest::qWaitFor(
            [&] {
            rows = ScreenFixture::items(p.item(QStringLiteral("categoryList_0")), QStringLiteral("categoryRow"));
            return rows.size() == 2;
            },
            3000));
        // Each row shows either the lock or the delete button and never both. "Lainnya" is the
        // locked one.
        for (QQuickItem *row : rows) {
            const bool lainnya = row->property("name").toString() == QStringLiteral("Lainnya");
            QCOMPARE(findItem(row, QStringLiteral("categoryLock"))->isVisible(), lainnya);
            QCOMPARE(findItem(row, QStringLiteral("categoryDelete"))->isVisible(), !lainnya);
        }
        p.shot(QStringLiteral("categories-expense"));
        // Tab 1 is income. Both seeded categories are expenses, so the empty notice must appear.
        p.click(QStringLiteral("categoryTab_1"));
        QTRY_VERIFY(p.shown(QStringLiteral("categoriesEmpty_1")));
        p.click(QStringLiteral("addCategoryButton"));
        QVERIFY(p.shown(QStringLiteral("addCategorySheet")));
        // The sheet takes its type from the tab it was opened on, here income.
        QVERIFY(p.item(QStringLiteral("typeIncome"))->property("chosen").toBool());
        QQuickItem *field = p.item(QStringLiteral("categoryNameField"));
        // The keys are sent to the window, which passes them to the item with the focus.
        field->forceActiveFocus();
        for (QChar ch : QStringLiteral("Penghasilan Ekstra"))
            QTest::keyClick(p.scene->window(), char(ch.toLatin1()));
        // The field stops at 15 characters: of the 18 typed, the last three, "tra", are dropped.
        QCOMPARE(field->property("text").toString(), QStringLiteral("Penghasilan Eks"));
        p.shot(QStringLiteral("categories-add-sheet"));
        p.click(QStringLiteral("saveCategoryButton"));
        // The message names what was saved, the shortened name, not what was typed.
        QTRY_COMPARE(shownToast(), QStringLiteral("Kategori \"Penghasilan Eks\" berhasil ditambahkan"));
        // The new row appears in the income list without reopening the page.
        QTRY_COMPARE(p.item(QStringLiteral("categoryList_1"))->property("count").toInt(), 1);
    }

    void biometricOutcomes_data()
    {
        // The columns start and after are the setting before and after the click; canCheck,
        // supported and prompt steer the fake; failingStore picks the store that can't be written.
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("prompt");
        QTest::addColumn<bool>("failingStore");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("toast");
        const int pass = int(FakeBiometrics::Prompt::pass);
        QTest::addRow("not supported") << false << false << false << pass << false << false
                                       << "Perangkat Anda tidak mendukung fitur biometrik.";
        // One of the two checks is enough: a device without biometrics but with its own lock still
        // gets the prompt and can switch the setting on.
        QTest::addRow("device credential only")
            << false << false << true << pass << false << true << "Kunci biometrik berhasil diaktifkan";
        QTest::addRow("declined") << false << true << true << int(FakeBiometrics::Prompt::decline) << false << false
                                  << QString();
        QTest::addRow("layer error") << false << true << true << int(FakeBiometrics::Prompt::fail) << false << false
                                     << "Sensor biometrik tidak dapat diakses atau belum dikonfigurasi.";
        // Only the beginning of the message is given, since the store's own reason follows it.
        QTest::addRow("store fails") << false << true << true << pass << true << false << "Gagal menyimpan: ";
        // Switching off needs no prompt, although the device could show one.
        QTest::addRow("switching off") << true << true << true << pass << false << false
                                       << "Kunci biometrik dinonaktifkan";
    }
    void biometricOutcomes()
    {
        QFETCH(bool, start);
        QFETCH(bool, canCheck);
        QFETCH(bool, supported);
        QFETCH(int, prompt);
        QFETCH(bool, failingStore);
        QFETCH(bool, after);
        QFETCH(QString, toast);
        const QString key = QStringLiteral("use_biometric_") + kUser;
        // Without an auth holder the key has no user: the page's own key.
        const QString pageKey = QStringLiteral("use_biometric");
        Q_UNUSED(key)
        m_prefs->setBoolean(pageKey, start);
        // A store whose file lies under a plain file: every write fails.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        // Opening and closing is enough to create the file, which then stands where the failing
        // store needs a directory.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Preferences failing(m_dir.filePath(QStringLiteral("blocker/prefs.ini")));
        // Swapped before the page is opened, so that the page both reads its setting from this
        // store and tries to write to it.
        if (failingStore)
            Preferences::setInstance(&failing);
        m_bio.canCheck = canCheck;
        m_bio.supported = supported;
        m_bio.prompt = FakeBiometrics::Prompt(prompt);
        Profile p;
        p.start();
        p.open(QStringLiteral("PrivacySecurityPage.qml"));
        auto *ctl =
            p.item(QStringLiteral("privacySecurityPage"))->property("controller").value<PrivacySecurityController *>();
        QVERIFY(ctl);
        // The setting is read when the page is made, and open() waits long enough for that to be
        // over.
        QVERIFY(!ctl->isLoading());
        // The failing store has no value to read, which counts as off.
        QCOMPARE(ctl->useBiometric(), failingStore ? false : start);
        p.click(QStringLiteral("biometricSwitch"));
        // Waits for the message, except in the declined row, which expects none and would
        // otherwise run into the time limit.
        QTRY_VERIFY(!shownToast().isEmpty() || toast.isEmpty());
        QmlScene::wait(100);
        // The failing store lives on this function's stack, so the shared pointer must leave it
        // before the function ends.
        Preferences::setInstance(m_prefs);
        QVERIFY2(shownToast().startsWith(toast), qPrintable(shownToast()));
        // The controller, the switch and the store are each compared, so none of them may run
        // ahead of the others after a refusal or an error.
        QCOMPARE(ctl->useBiometric(), after);
        QCOMPARE(p.item(QStringLiteral("biometricSwitch"))->property("checked").toBool(), after);
        // With the failing store the good one was never written, so it still holds the starting
        // value. A missing value reads as off.
        QCOMPARE(m_prefs->boolean(pageKey).value_or(false), failingStore ? start : after);
        // A prompt is due only when switching on with at least one check saying yes. The
        // unsupported device gives 0, the device with only its own lock gives 1, and switching off
        // gives 0.
        QCOMPARE(m_bio.prompts, (!start && (canCheck || supported)) ? 1 : 0);
    }

    void clearChat_data()
    {
        // When failing is set, the table is dropped under the holder's feet.
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("toast");
        QTest::addRow("cleared") << false << "Semua riwayat chat berhasil dihapus";
        QTest::addRow("failed") << true << "Gagal menghapus: ";
    }
    void clearChat()
    {
        QFETCH(bool, failing);
        QFETCH(QString, toast);
        Profile p;
        p.start();
        ChatHistoryNotifier *chat = p.app.chatHistoryProvider();
        // One message, so that clearing has something to remove and a failure has something to
        // keep.
        TestSupport::wait(chat->addMessage(QStringLiteral("halo"), true));
        // Done after the message has been added, so the holder still has it in memory while the
        // delete finds no table.
        if (failing)
            TestSupport::wait(p.f.db->execute(QStringLiteral("DROP TABLE chat_messages")));
        p.open(QStringLiteral("PrivacySecurityPage.qml"));
        p.shot(QStringLiteral("privacy"));
        p.click(QStringLiteral("clearChatRow"));
        p.shot(QStringLiteral("privacy-clear-dialog"));
        // Answers the question with yes through the navigator, as its confirm button would,
        // without depending on where that button lies.
        QVERIFY(QMetaObject::invokeMethod(p.scene->root(), "closeTop", Q_ARG(QVariant, true)));
        QTRY_VERIFY(!shownToast().isEmpty());
        QVERIFY2(shownToast().startsWith(toast), qPrintable(shownToast()));
        // After a failure the holder keeps its message: the list is emptied only once the database
        // has done so.
        QCOMPARE(chat->count(), failing ? 1 : 0);
    }

    void resetWithAFailingDatabase()
    {
        Profile p;
        // Inserted before the start, so that the holder has loaded it by the time the reset is
        // tried.
        p.f.insertTransaction(kUser, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-01T08:00:00.000"));
        p.start();
        // The trigger aborts any update of a transaction. The reset must therefore work by
        // updating rows, or the trigger would not be reached and its text would not show up below.
        auto job = [](DbConnection &db) {
            db.execute(QStringLiteral("CREATE TRIGGER no_reset BEFORE UPDATE ON transactions "
                                      "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        };
        // Installed after the start, so the load is undisturbed and only the reset meets it.
        TestSupport::wait(p.f.db->run(std::move(job)));
        p.open(QStringLiteral("PrivacySecurityPage.qml"));
        p.click(QStringLiteral("resetTransactionsRow"));
        p.shot(QStringLiteral("privacy-reset-dialog"));
        QVERIFY(QMetaObject::invokeMethod(p.scene->root(), "closeTop", Q_ARG(QVariant, true)));
        QTRY_VERIFY(!shownToast().isEmpty());
        QVERIFY2(shownToast().startsWith(QStringLiteral("Gagal menghapus: ")), qPrintable(shownToast()));
        // The database's own reason is passed on to the user after the fixed beginning.
        QVERIFY(shownToast().contains(QStringLiteral("disk penuh")));
        // The transaction stays in the holder, as it stays in the database.
        QCOMPARE(p.sessions->transactions()->state().items.size(), 1);
    }

    void helpEntriesOpenOneByOne()
    {
        Profile p;
        p.start();
        p.open(QStringLiteral("HelpSupportPage.qml"));
        QQuickItem *first = p.item(QStringLiteral("faqEntry_0"));
        QQuickItem *second = p.item(QStringLiteral("faqEntry_1"));
        QVERIFY(first && second);
        // Every entry has a toggle of the same name, so it is looked up inside the entry meant.
        // The second is opened because an error that always opens the first would then show.
        p.scene->click(findItem(second, QStringLiteral("faqToggle")));
        QmlScene::wait(100);
        QVERIFY(second->property("open").toBool());
        QVERIFY(!first->property("open").toBool());
        QVERIFY(findItem(second, QStringLiteral("faqAnswer"))->isVisible());
        p.shot(QStringLiteral("help"));
    }

    // Multi-line texts keep the designs' line height: baseline to baseline a
    // multiple of the text size, not of the font's own line spacing.
    void lineHeightsFollowTheTextSize_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");
        // The expected height is text size times factor: 14 * 1.6 is 22.4, 13 * 1.4 is 18.2 and 13
        // * 1.5 is 19.5.
        QTest::addColumn<double>("lineHeight");
        QTest::addRow("about description") << "AboutPage.qml"
                                           << "aboutDescription" << 14 * 1.6;
        QTest::addRow("about feature") << "AboutPage.qml"
                                       << "aboutFeatureText" << 13 * 1.4;
        QTest::addRow("privacy tile") << "PrivacySecurityPage.qml"
                                      << "privacyTileText" << 13 * 1.4;
        QTest::addRow("help answer") << "HelpSupportPage.qml"
                                     << "faqAnswer" << 13 * 1.5;
    }
    void lineHeightsFollowTheTextSize()
    {
        QFETCH(QString, page);
        QFETCH(QString, text);
        QFETCH(double, lineHeight);
        Profile p;
        p.start();
        p.open(page);
        QQuickItem *t = p.item(text);
        QVERIFY(t);
        const int lines = t->property("lineCount").toInt();
        // A single line would say nothing about the distance between lines, so the text must have
        // wrapped.
        QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
        // The implicit height is the text's own, whatever the layout gives it. Three lines of 22.4
        // make 67.2; a height rounded to 68 gives 22.67 a line, 0.27 off, which the tolerance of
        // 0.75 allows.
        QVERIFY2(qAbs(t->implicitHeight() / lines - lineHeight) < 0.75,
                 qPrintable(QStringLiteral("%1 px over %2 lines").arg(t->implicitHeight()).arg(lines)));
    }

    // On a wide window the pages of the menu keep the tab's own width,
    // centred, and their titles the app bar's type.
    void pagesKeepTheTabWidth_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        // The item that fills the page's width: the list on the category page, the shared column
        // on the others.
        QTest::addColumn<QString>("content");
        QTest::addRow("categories") << "CategoryManagementPage.qml"
                                    << "categoryManagementPage"
                                    << "categoryList_0";
        QTest::addRow("privacy") << "PrivacySecurityPage.qml"
                                 << "privacySecurityPage"
                                 << "subPageColumn";
        QTest::addRow("help") << "HelpSupportPage.qml"
                              << "helpSupportPage"
                              << "subPageColumn";
        QTest::addRow("about") << "AboutPage.qml"
                               << "aboutPage"
                               << "subPageColumn";
        QTest::addRow("licences") << "LicencesPage.qml"
                                  << "licencesPage"
                                  << "subPageColumn";
    }
    void pagesKeepTheTabWidth()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, content);
        Profile p;
        // Wide enough for two columns and for empty margins at both sides.
        p.start(QSize(1280, 800));
        QQuickItem *root = p.scene->window()->contentItem();
        QQuickItem *tab = p.item(QStringLiteral("profileTwoColumns"));
        QVERIFY(tab);
        // Both rectangles are taken in the window's coordinates; the tab's is measured before a
        // page lies over it.
        const QRectF tabRect = tab->mapRectToItem(root, QRectF(0, 0, tab->width(), tab->height()));
        // 1000 less 32 is 968. Centred in 1280 that leaves 156 on each side, so the pages must
        // also run from 156 to 1124.
        QCOMPARE(tabRect.width(), 1000.0 - 32);
        p.open(file);
        QQuickItem *shown = p.item(page);
        QVERIFY(shown);
        // Looked up inside the page, since the tab below is still in the window and has a title of
        // the same name.
        QQuickItem *body = findItem(shown, content);
        QVERIFY(body);
        const QRectF rect = body->mapRectToItem(root, QRectF(0, 0, body->width(), body->height()));
        QCOMPARE(rect.left(), tabRect.left());
        QCOMPARE(rect.right(), tabRect.right());
        QQuickItem *title = findItem(shown, QStringLiteral("screenTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("size").toDouble(), 17.0);
        QCOMPARE(title->property("weight").toInt(), int(QFont::Medium));
    }

    void licencesTakeTheVersionHeldAtTheTap()
    {
        Profile p;
        p.start();
        p.open(QStringLiteral("AboutPage.qml"));
        // The version arrives a moment after the page. It must be there before the tap, because
        // the licences page gets the value held at that time.
        QTRY_COMPARE(p.item(QStringLiteral("aboutVersion"))->property("text").toString(),
                     QStringLiteral("Versi 1.0.0 (Build 1)"));
        p.shot(QStringLiteral("about"));
        p.click(QStringLiteral("legalLicences"));
        QVERIFY(p.shown(QStringLiteral("licencesPage")));
        // The licences page shows the bare version, without the "Versi" and the build number of
        // the about page.
        QCOMPARE(p.item(QStringLiteral("licencesVersion"))->property("text").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(p.item(QStringLiteral("licencesAppName"))->property("text").toString(), QStringLiteral("Fenvaro"));
        p.shot(QStringLiteral("licences"));
    }

    // Every page and sheet at both sizes, light and dark.
    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Without a folder there is nothing to save, and the slow walk through the pages is
        // skipped.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        Profile p;
        // One deletable and one locked category, so that both kinds of row are in the pictures.
        p.insertCategory(QStringLiteral("Makanan"), true);
        p.insertCategory(QStringLiteral("Lainnya"), true);
        p.start(ScreenFixture::sizeFor(width));
        // Ends every file name, so that rows don't overwrite each other: mode dark and width 390
        // give "-dark-390".
        const QString tag = QStringLiteral("-%1-%2").arg(mode, QString::number(width));
        p.shot(QStringLiteral("profile") + tag);
        {
            // A palette picked, then the strip wheeled to its end with the last one picked:
            // the selected card's shadow around every corner.
            const auto restore = qScopeGuard([] {
                // Runs at the end of this block, so the pictures after it show the first palette
                // again.
                PaletteNotifier::instance()->setPaletteIndex(0);
                settleTheme();
            });
            Profile::reveal(p.item(QStringLiteral("paletteSelector")));
            p.click(QStringLiteral("paletteEntry_0"));
            settleTheme();
            p.shot(QStringLiteral("profile-palette-first") + tag);
            // The last entry lies beyond the strip's edge; it is brought into view before the
            // click that picks it.
            QVERIFY(QMetaObject::invokeMethod(p.item(QStringLiteral("paletteSelector")), "scrollBy",
                                              Q_ARG(QVariant, 10000)));
            p.click(QStringLiteral("paletteEntry_5"));
            settleTheme();
            p.shot(QStringLiteral("profile-palette-last") + tag);
        }
        QQuickItem *scroll = p.item(QStringLiteral("profileScroll"));
        // Scrolls to the very end; content shorter than the view gives 0 instead of a negative
        // place.
        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        p.shot(QStringLiteral("profile-end") + tag);
        p.click(QStringLiteral("avatarTap"));
        // If the tap from the scrolled page opened nothing, it is tried once more from the top.
        if (p.depth() == 0) {
            scroll->setProperty("contentY", 0);
            p.click(QStringLiteral("avatarTap"));
        }
        p.shot(QStringLiteral("profile-avatar-sheet") + tag);
        // The sheet has to go before the loop below, since open() expects a bare tab beneath the
        // new page.
        QMetaObject::invokeMethod(p.scene->root(), "dismissTop");
        QmlScene::wait(350);
        const QStringList pages{QStringLiteral("CategoryManagementPage.qml"), QStringLiteral("PrivacySecurityPage.qml"),
                                QStringLiteral("HelpSupportPage.qml"), QStringLiteral("AboutPage.qml")};
        for (const QString &file : pages) {
            p.open(file);
            // Drops the ".qml": AboutPage.qml becomes "AboutPage-dark-390".
            p.shot(file.chopped(4) + tag);
            // Here a sheet lies over the page, so two dismissals are needed: this one for the
            // sheet and the common one below for the page.
            if (file.startsWith(QStringLiteral("Category"))) {
                p.click(QStringLiteral("addCategoryButton"));
                p.shot(QStringLiteral("AddCategorySheet") + tag);
                QMetaObject::invokeMethod(p.scene->root(), "dismissTop");
                QmlScene::wait(350);
            }
            QMetaObject::invokeMethod(p.scene->root(), "dismissTop");
            QmlScene::wait(350);
        }
        // The theme is shared as well, and the other tests expect light.
        ScreenFixture::showMode(QStringLiteral("light"));
    }

    // The states in between: the income tab with and without categories,
    // the delete question, the add sheet's messages, the avatar while it
    // uploads, the privacy page while it reads its setting, and the whole
    // about page.
    void screenshotsOfStates_data() { Screenshots::addModeAndWidthRows(); }
    // Each block sets up its own state with its own holders, which are gone before the next block
    // signs in again.
    void screenshotsOfStates()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString tag = QStringLiteral("-%1-%2").arg(mode, QString::number(width));
        auto shot = [&](QmlScene &s, const QString &name) {
            // Unlike shot() in Profile this goes through pictureAtRest and takes any scene, so it
            // also serves the one built without a Profile.
            QVERIFY2(ScreenFixture::pictureAtRest(s, name + tag), qPrintable(name));
        };
        {
            Profile p;
            p.insertCategory(QStringLiteral("Makanan"), true);
            p.insertCategory(QStringLiteral("Lainnya"), true);
            p.start(ScreenFixture::sizeFor(width));
            p.open(QStringLiteral("CategoryManagementPage.qml"));
            p.click(QStringLiteral("categoryTab_1"));
            QTRY_VERIFY(p.shown(QStringLiteral("categoriesEmpty_1")));
            shot(*p.scene, QStringLiteral("categories-income-empty"));
        }
        {
            Profile p;
            p.insertCategory(QStringLiteral("Makanan"), true);
            p.insertCategory(QStringLiteral("Lainnya"), true);
            // Three income categories, with a "Lainnya" of that type beside the expense one.
            p.insertCategory(QStringLiteral("Gaji"), false);
            p.insertCategory(QStringLiteral("Bonus"), false);
            p.insertCategory(QStringLiteral("Lainnya"), false);
            p.start(ScreenFixture::sizeFor(width));
            p.open(QStringLiteral("CategoryManagementPage.qml"));
            p.click(QStringLiteral("categoryTab_1"));
            QTRY_COMPARE(p.item(QStringLiteral("categoryList_1"))->property("count").toInt(), 3);
            shot(*p.scene, QStringLiteral("categories-income"));
            // Limited to the income list, because the expense list has delete buttons of the same
            // name.
            QList<QQuickItem *> deletes =
                ScreenFixture::items(p.item(QStringLiteral("categoryList_1")), QStringLiteral("categoryDelete"), true);
            QVERIFY(!deletes.isEmpty());
            p.scene->click(deletes.first());
            QTRY_COMPARE(p.item(QStringLiteral("confirmTitle"))->property("text").toString(),
                         QStringLiteral("Hapus Kategori?"));
            shot(*p.scene, QStringLiteral("categories-delete-dialog"));
            QMetaObject::invokeMethod(p.scene->root(), "dismissTop");
            // The dialog must be fully gone, or the next click would meet it instead of the page.
            QVERIFY(ScreenFixture::settleEntries(*p.scene, 0));

            p.click(QStringLiteral("addCategoryButton"));
            // Saved without a name: the sheet stays open and shows the reason under the field.
            p.click(QStringLiteral("saveCategoryButton"));
            QCOMPARE(p.item(QStringLiteral("categoryNameError"))->property("text").toString(),
                     QStringLiteral("Nama kategori tidak boleh kosong"));
            shot(*p.scene, QStringLiteral("AddCategorySheet-empty-name"));
            // "Gaji" exists with a capital; the lower-case form must be refused too, so names are
            // compared without regard to case.
            p.item(QStringLiteral("categoryNameField"))->setProperty("text", QStringLiteral("gaji"));
            p.click(QStringLiteral("saveCategoryButton"));
            QCOMPARE(p.item(QStringLiteral("categoryNameError"))->property("text").toString(),
                     QStringLiteral("Kategori ini sudah ada"));
            shot(*p.scene, QStringLiteral("AddCategorySheet-taken-name"));
            QMetaObject::invokeMethod(p.scene->root(), "dismissTop");
            QVERIFY(ScreenFixture::settleEntries(*p.scene, 0));
        }
        {
            // The avatar's two looks while an upload runs: the circle of the
            // one-column layout and the card of the two-column one.
            auto s = ScreenFixture::openScene(R"(
import QtQuick
import Fenvaro
AppNavigator {
    Rectangle { anchors.fill: parent; color: Theme.colors.background }
    Item {
        id: host
        readonly property QtObject controller: QtObject { readonly property bool isUploadingAvatar: true }
        readonly property string avatarUrl: ""
        readonly property string userName: "Ayu Lestari"
        readonly property string userEmail: "ayu@example.com"
        function openAvatarSheet() {}
    }
    Column {
        x: 16; y: 24; width: Math.min(parent.width - 32, 460); spacing: 24
        ProfileAvatarCircle { host: host; anchors.horizontalCenter: parent.horizontalCenter }
        ProfileAvatarCard { host: host; width: parent.width }
    }
}
)",
                                              width);
            QVERIFY(s->isValid());
            // One for each look, so neither picture misses its busy sign.
            QCOMPARE(ScreenFixture::items(*s, QStringLiteral("avatarBusy"), true).size(), 2);
            shot(*s, QStringLiteral("profile-avatar-busy"));
        }
        {
            // The page drawn before its setting has been read.
            ToastController::instance()->dismiss();
            Profile p;
            p.start(ScreenFixture::sizeFor(width));
            // The page is made directly instead of through open(), which waits 400 ms, by which
            // time the setting has been read.
            QQmlComponent page(p.scene->engine());
            // The address only gives the source a name and a base; no such file has to exist.
            page.setData("import QtQuick\nimport Fenvaro\nPrivacySecurityPage {}\n",
                         QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/fenvaro_privacy_loading.qml")));
            // Owned here and not by the scene. Declared after the Profile, it is destroyed first,
            // while the engine and the holders are still there.
            std::unique_ptr<QObject> created(page.create());
            auto *pageItem = qobject_cast<QQuickItem *>(created.get());
            QVERIFY2(pageItem, qPrintable(page.errorString()));
            // A visual parent puts the page in the window but doesn't take ownership. It has no
            // anchors, so its size is set by hand, and the z value lifts it over the tab.
            pageItem->setParentItem(p.scene->root());
            pageItem->setSize(p.scene->root()->size());
            pageItem->setZ(10);
            // Nothing since the creation has let the event loop run, so the page is still waiting
            // for its setting.
            QVERIFY(p.shown(QStringLiteral("biometricLoading")));
            // Saved directly, because shot() would first wait 150 ms and the loading state could
            // be over.
            QVERIFY(Screenshots::save(p.scene->window()->grabWindow(), QStringLiteral("privacy-loading") + tag));
            // Shows that the state was a passing one and that the page does finish reading.
            QTRY_VERIFY(!p.shown(QStringLiteral("biometricLoading")));
        }
        {
            // All of the about page at once: the window as tall as its content.
            Profile p;
            p.start(ScreenFixture::sizeFor(width));
            p.open(QStringLiteral("AboutPage.qml"));
            QTRY_COMPARE(p.item(QStringLiteral("aboutVersion"))->property("text").toString(),
                         QStringLiteral("Versi 1.0.0 (Build 1)"));
            auto *flick = p.item(QStringLiteral("aboutPage"))->property("flickable").value<QQuickItem *>();
            QVERIFY(flick);
            // The content plus what the window needs around the scroller. Content of 1200 in a
            // window of 844 with a scroller of 788 gives 1200 + 56 = 1256; rounding up keeps a
            // fraction of a pixel from being cut.
            const int full = int(std::ceil(flick->property("contentHeight").toDouble() +
                                           (p.scene->window()->height() - flick->height())));
            p.scene->window()->resize(width, full);
            // The new size reaches the root through events, so it is waited for.
            QTRY_COMPARE(p.scene->root()->height(), double(full));
            QmlScene::wait(100);
            QCOMPARE(flick->property("contentY").toDouble(), 0.0);
            // Everything fits without scrolling, so the picture shows the whole page.
            QVERIFY(flick->height() >= flick->property("contentHeight").toDouble());
            shot(*p.scene, QStringLiteral("about-full"));
        }
        ScreenFixture::showMode(QStringLiteral("light"));
    }
};

QTEST_MAIN(TestProfileScreens)
#include "test_profile_screens.moc"
