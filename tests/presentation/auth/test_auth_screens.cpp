// The login, registration and reset screens in real QML against the real
// authentication holder, whose backend is a small fake server answering the
// account routes as PocketBase does.

#include "closed_port.h"
#include "auth_test_device.h"
#include "fake_http_server.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include "presentation/auth/auth_validators.h"
#include "presentation/app/app.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"

#include <QApplication>

#include <QQuickItem>
#include <QScopeGuard>

using QmlTestSupport::QmlScene;

namespace {
// A JWT that is valid for an hour (the fake server does not check it).
QByteArray validToken()
{
    // JWT segments are base64url without padding, so plain toBase64() with its "+", "/" and "="
    // would not give a well-formed token.
    auto b64 = [](const QByteArray &a) {
        return a.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The expiry is counted from the moment of the call. The handlers build the token while
    // answering, so a long run cannot hand out an expired one. The third segment is the encoded
    // word "sig", not a computed signature.
    return b64(R"({"alg":"HS256"})") + '.' +
           b64(QByteArray(R"({"id":"u1","exp":)") + QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600) +
               "}") +
           '.' + b64("sig");
}

// Builds a PocketBase-style error whose status goes both into the body and onto the HTTP response,
// so the two agree. The message and data are spliced in without escaping: the message must hold no
// quotes or backslashes, and the data must itself be a JSON value, as in the default "{}".
FakeHttpResponse pbError(int status, const QByteArray &message, const QByteArray &data = "{}")
{
    return FakeHttpResponse::json(R"({"status":)" + QByteArray::number(status) + R"(,"message":")" + message +
                                      R"(","data":)" + data + "}",
                                  status);
}

// The login page sits inside a navigator because its links open the other pages above it. The
// login page stays alive below them, which is why lookups by object name may need the page's name
// too.
const char *kLoginScene = R"(
import QtQuick
import Fenvaro
Item {
    AppNavigator {
        LoginPage { anchors.fill: parent }
    }
}
)";
} // namespace

// Drives the screens with clicks and key presses, then checks three places: properties of the QML
// items, the shared toast, and the requests the fake server recorded. The server and the App live
// for the whole run; the device with its store and database is made anew for each test and each
// data row. A test installs its server handler before the press that sends the request, and waits
// for that request before it reads the outcome.
class TestAuthScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the device and the App go before the server they
    // talk to, and the temporary folder with the database files goes last.
    std::unique_ptr<FakeHttpServer> m_backend;
    std::unique_ptr<App> m_app;
    std::unique_ptr<AuthTestDevice> m_dev;
    // Numbers the database files. It is raised before each use and not reset, so every device made
    // in this run gets a file of its own: s1.db, s2.db and so on.
    int m_n = 0;

    // Gives the requests recorded since init() cleared the list, in the server's order. The match
    // is by prefix, so a target with a query string or a further path segment counts as well.
    QList<FakeHttpRequest> requestsTo(const QByteArray &path) const
    {
        QList<FakeHttpRequest> out;
        for (const auto &r : m_backend->requests())
            if (r.target.startsWith(path))
                out.append(r);
        return out;
    }
    // The item named `name`; inside the page named `page` when given (the
    // login screen below a pushed page has fields of the same names).
    static QQuickItem *item(QmlScene &scene, const char *name, const char *page = nullptr)
    {
        // Columns and rows place their children when the next frame is
        // polished; a position read before that is stale.
        QTest::qWait(50);
        // When the page is not found, the search falls back to the whole scene, where a field of
        // the same name on the login page could answer. Tests therefore wait for a pushed page to
        // exist before naming it here.
        QObject *scope = page ? scene.find(QString::fromLatin1(page)) : nullptr;
        auto *i = qobject_cast<QQuickItem *>(scope ? scope->findChild<QObject *>(QString::fromLatin1(name))
                                                   : scene.find(QString::fromLatin1(name)));
        // A null result also covers an object that exists but is not a visual item. The warning
        // names the item, because the check that fails later shows just a null pointer.
        if (!i)
            qWarning("missing item %s", name);
        return i;
    }
    // Enters text through real key events, so the field's own input handling runs. The checks
    // inside return from this helper alone: a failure is recorded, but the calling test continues.
    // Characters go through Latin-1, so the text must stay within plain keyboard characters.
    static void type(QmlScene &scene, const char *inputName, const QString &text, const char *page = nullptr)
    {
        QQuickItem *input = item(scene, inputName, page);
        QVERIFY(input);
        // Key events are sent to the window, which passes them to the item with active focus.
        input->forceActiveFocus();
        // Emptying first makes the typed text replace the old one. The registration test relies on
        // this when it fills the same fields a second time.
        input->setProperty("text", QString());
        for (QChar c : text)
            QTest::keyClick(scene.window(), char(c.toLatin1()));
        // Shows that each key arrived and that the field itself neither trims nor filters.
        // Trimming is checked later, on what is sent.
        QCOMPARE(input->property("text").toString(), text);
    }
    // A missing field gives "<missing>" rather than an empty string, so a comparison with "no
    // error" cannot succeed because the field was not found.
    static QString errorOf(QmlScene &scene, const char *fieldName, const char *page = nullptr)
    {
        QObject *f = item(scene, fieldName, page);
        return f ? f->property("errorText").toString() : QStringLiteral("<missing>");
    }
    // Gives an empty string while no toast is visible, whatever message the controller still
    // holds. Comparing with QString() thus means "nothing is shown".
    static QString toast()
    {
        return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
    }
    // Reads the controller through the page's own property, as the QML does. The result is null
    // when the page is missing or has no such object.
    static QObject *controllerOf(QmlScene &scene, const char *pageName)
    {
        QObject *page = scene.find(QString::fromLatin1(pageName));
        return page ? page->property("controller").value<QObject *>() : nullptr;
    }
    // Polls the loading flag for up to ten seconds and returns false if it stays set. It returns
    // at once when loading has not begun, so callers first wait for a sign that the work started,
    // such as the recorded request. The controller must not be null.
    static bool waitIdle(QObject *controller)
    {
        return QTest::qWaitFor([&] { return !controller->property("loading").toBool(); }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The environment is prepared before the App exists, and the server listens before any
        // device asks for its base URL.
        TestSupport::initTestEnvironment();
        m_backend = std::make_unique<FakeHttpServer>();
        QVERIFY(m_backend->listen());
        m_app = std::make_unique<App>(nullptr);
    }
    // Runs before each test and each data row, so no session, request or toast carries over from
    // the one before.
    void init()
    {
        m_backend->clearRequests();
        // Each route is refused until the test installs its own handler. A request that a test did
        // not prepare for thus ends in an error instead of a chance success.
        m_backend->setHandler(
            [](const FakeHttpRequest &) { return pbError(404, "The requested resource wasn't found."); });
        // A new in-memory store and a new database file mean that the device starts signed out.
        m_dev = std::make_unique<AuthTestDevice>(m_backend->baseUrl(), std::make_shared<MemorySecureStore>(),
                                                 m_dir.filePath(QStringLiteral("s%1.db").arg(++m_n)));
        m_app->setAuthProvider(m_dev->start());
        // The toast controller is one instance for the whole process. A toast left by the previous
        // row could satisfy the next row's check before anything has happened.
        ToastController::instance()->dismiss();
    }
    // The App lets go of the provider before the device that supplied it is destroyed. The reverse
    // order would leave the App attached to a device that is gone.
    void cleanup()
    {
        m_app->setAuthProvider(nullptr);
        m_dev.reset();
    }
    void cleanupTestCase() { m_app.reset(); }

    // No Google image ships: the plain stand-in glyph is textSecondary,
    // the label textPrimary.
    void googleStandInGlyphIsSecondary()
    {
        QmlScene scene(kLoginScene);
        QVERIFY2(scene.isValid(), qPrintable(scene.errorString()));
        QQuickItem *button = item(scene, "googleButton");
        QVERIFY(button);
        // Searched inside the button, so an icon of the same name elsewhere on the page cannot be
        // taken for this one.
        auto *glyph = button->findChild<QQuickItem *>(QStringLiteral("buttonIcon"));
        QVERIFY(glyph);
        const AppColorsExtension colors = ThemeRuntime::instance()->main()->colors();
        QCOMPARE(glyph->property("color").value<QColor>(), colors.textSecondary);
        // If the theme gave both roles the same colour, the comparison above would pass for either
        // of them and prove nothing.
        QVERIFY(colors.textSecondary != colors.textPrimary);
    }

    void emptyLoginFormShowsBothMessagesAndSendsNothing()
    {
        QmlScene scene(kLoginScene);
        QVERIFY2(scene.isValid(), qPrintable(scene.errorString()));
        scene.click(item(scene, "loginButton"));
        // Waits for the first message alone; the second is compared straight after it, so both
        // must appear from the same press.
        QTRY_COMPARE(errorOf(scene, "emailField"), QStringLiteral("Email tidak boleh kosong"));
        QCOMPARE(errorOf(scene, "passwordField"), QStringLiteral("Kata sandi tidak boleh kosong"));
        // Gives a request sent by mistake time to reach the server, since an empty list right
        // after the click would prove little.
        QTest::qWait(100);
        QVERIFY(requestsTo("/api/collections/users/auth-with-password").isEmpty());
    }

    // Each failure of the password sign-in picks its sentence by keyword; the
    // error's own text never shows. The address goes out trimmed.
    void loginFailuresPickTheirSentence_data()
    {
        // Each row gives the server's status and message and the sentence expected in the toast.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");
        QTest::addRow("wrong password") << 400 << QByteArray("Failed to authenticate.")
                                        << QStringLiteral("Email atau kata sandi salah");
        QTest::addRow("rate limit") << 429 << QByteArray("Too Many Requests.")
                                    << QStringLiteral("Terlalu banyak percobaan. Coba lagi nanti.");
        // The message holds both "timeout" and "too many". The expected connection sentence fixes
        // the order of the keyword checks: were "too many" tested first, this row would show the
        // rate limit sentence.
        QTest::addRow("timeout before too many")
            << 500 << QByteArray("gateway timeout, too many clients")
            << QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet Anda.");
    }
    void loginFailuresPickTheirSentence()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        m_backend->setHandler([=](const FakeHttpRequest &) { return pbError(status, message); });
        QmlScene scene(kLoginScene);
        QVERIFY(scene.isValid());
        // The spaces around the address are meant to stay in the field and to be missing from the
        // request; both are checked below.
        type(scene, "emailInput", QStringLiteral("  ani@example.com  "));
        // Six spaces count as a filled-in password and must reach the server unchanged. Trimming
        // passwords would leave this one empty and lock out accounts whose password begins or ends
        // with a space.
        type(scene, "passwordInput", QStringLiteral("      "));
        scene.click(item(scene, "loginButton"));
        QObject *ctl = controllerOf(scene, "loginPage");
        // The recorded request shows that the sign-in has started. Without this wait, waitIdle()
        // could return before loading was ever set.
        QTRY_VERIFY(!requestsTo("/api/collections/users/auth-with-password").isEmpty());
        QVERIFY(waitIdle(ctl));
        // Compared without waiting, so the toast must already be up when loading ends.
        QCOMPARE(toast(), expected);
        const QJsonObject sent = requestsTo("/api/collections/users/auth-with-password").first().json().object();
        QCOMPARE(sent.value(QStringLiteral("identity")).toString(), QStringLiteral("ani@example.com"));
        QCOMPARE(sent.value(QStringLiteral("password")).toString(), QStringLiteral("      "));
        // A refusal by the server is told in the toast and does not mark the field as wrong.
        QCOMPARE(errorOf(scene, "emailField"), QString());
        // What the user typed stays.
        QCOMPARE(item(scene, "emailInput")->property("text").toString(), QStringLiteral("  ani@example.com  "));
    }

    void longPasswordShowsWholeCharacters_data()
    {
        // The rows cover what can shift the scroll position: typing at the end, the change from
        // mask to letters, and deleting from the end.
        QTest::addColumn<bool>("reveal");
        QTest::addColumn<int>("backspaces");
        QTest::addRow("hidden") << false << 0;
        QTest::addRow("shown after typing") << true << 0;
        QTest::addRow("hidden, end deleted") << false << 3;
    }
    // A password longer than the field scrolls by whole characters: the
    // first one shown starts at the left edge of the field's clip, not cut
    // by it, and the caret at the end stays in view.
    void longPasswordShowsWholeCharacters()
    {
        QFETCH(bool, reveal);
        QFETCH(int, backspaces);
        QmlScene scene(kLoginScene, QSize(390, 844));
        QVERIFY(scene.isValid());
        // The field is measured in scene coordinates later, so the page must have come to rest
        // first.
        QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
        // These 43 characters are more than the field can hold at a window width of 390. After
        // three backspaces 40 remain, which must still overflow.
        type(scene, "passwordInput", QStringLiteral("rahasiasekalipanjangsekalikatasandinya12345"));
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(scene.window(), Qt::Key_Backspace);
        // Switched after typing, because the letters have other widths than the mask characters
        // and the scroll offset must be worked out again.
        if (reveal)
            QVERIFY(QMetaObject::invokeMethod(item(scene, "passwordField"), "toggleObscure"));
        // Leaves time for the text to be laid out and scrolled anew before its edges are read.
        QTest::qWait(100);
        QQuickItem *input = item(scene, "passwordInput");
        QVERIFY(input);
        QCOMPARE(input->property("echoMode").toInt(), reveal ? 0 : 2); // Normal : Password
        // Climbs from the input to the nearest item that clips, starting with the input itself.
        // That item's rectangle decides what is really visible.
        QQuickItem *clip = input;
        while (clip && !clip->clip())
            clip = clip->parentItem();
        QVERIFY(clip);
        const QRectF kept = clip->mapRectToScene(clip->clipRect());
        // Gives the scene x of the boundary before the character at a position. edge(n) is thus
        // the left side of character n and the right side of character n - 1, and edge(length) is
        // where the caret stands at the end of the text.
        const auto edge = [input](int position) {
            QRectF r;
            QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, position));
            return input->mapToScene(r.topLeft()).x();
        };
        const int length = input->property("length").toInt();
        // Guards the test itself: if the text fitted, its first character would sit at the left
        // edge without any scrolling.
        QVERIFY2(edge(0) < kept.left(), "the password is long enough to scroll");
        // Skips the characters that end at or before the clip's left edge, with half a pixel of
        // tolerance. With the clip at 40 and edges 36, 40.2 and 48 for characters 4, 5 and 6, the
        // walk stops at 5, whose left side of 40.2 is not below 39.5, so it passes. If character 5
        // began at 44 instead, the walk would stop at 4, which begins at 36 and is cut, so the
        // check fails.
        int first = 0;
        while (first < length && edge(first + 1) <= kept.left() + 0.5)
            ++first;
        QVERIFY2(edge(first) >= kept.left() - 0.5,
                 qPrintable(QStringLiteral("character %1 spans %2 to %3, the clip starts at %4")
                                .arg(first)
                                .arg(edge(first))
                                .arg(edge(first + 1))
                                .arg(kept.left())));
        QCOMPARE(input->property("cursorPosition").toInt(), length);
        // The added 1 is the width allowed for the caret, which must fit inside the clip as well,
        // not just touch its right edge.
        QVERIFY(edge(length) + 1 <= kept.right() + 0.5);
    }

    void unreachableServerGivesConnectionSentence()
    {
        // The device made by init() points at the running server, so it is replaced. The App is
        // detached first, in the same order as in cleanup().
        m_app->setAuthProvider(nullptr);
        m_dev = std::make_unique<AuthTestDevice>(TestSupport::deadAddress(), std::make_shared<MemorySecureStore>(),
                                                 m_dir.filePath(QStringLiteral("s%1.db").arg(++m_n)));
        m_app->setAuthProvider(m_dev->start());
        QmlScene scene(kLoginScene);
        type(scene, "emailInput", QStringLiteral("ani@example.com"));
        type(scene, "passwordInput", QStringLiteral("rahasia"));
        scene.click(item(scene, "loginButton"));
        // Allows ten seconds instead of the macro's default of five, since a failing connection
        // may take longer to be reported than a refusal.
        QTRY_COMPARE_WITH_TIMEOUT(
            toast(), QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet Anda."), 10000);
    }

    // While a sign-in runs the fields are off, the button shows the dots and a
    // second press sends nothing.
    void busyStateBlocksSecondSignIn()
    {
        // The delay of 800 ms keeps the sign-in open long enough for the checks and the two extra
        // clicks below.
        m_backend->setHandler([](const FakeHttpRequest &) {
            FakeHttpResponse r = pbError(400, "Failed to authenticate.");
            r.delayMs = 800;
            return r;
        });
        QmlScene scene(kLoginScene);
        type(scene, "emailInput", QStringLiteral("ani@example.com"));
        type(scene, "passwordInput", QStringLiteral("rahasia"));
        QQuickItem *button = item(scene, "loginButton");
        scene.click(button);
        QObject *ctl = controllerOf(scene, "loginPage");
        // The later checks are meaningful only while the request runs, so the test waits until
        // loading is set.
        QTRY_VERIFY(ctl->property("loading").toBool());
        QVERIFY(button->property("busy").toBool());
        QVERIFY(!item(scene, "emailField")->isEnabled());
        scene.click(button);
        scene.click(item(scene, "googleButton"));
        // The requests are counted after the first sign-in has ended, so one started by the extra
        // clicks has had time to be recorded.
        QVERIFY(waitIdle(ctl));
        QCOMPARE(requestsTo("/api/collections/users/auth-with-password").size(), 1);
        // A Google sign-in would show itself as a request to this route, so the busy state has to
        // block that button too.
        QVERIFY(requestsTo("/api/collections/users/auth-methods").isEmpty());
        QVERIFY(!button->property("busy").toBool());
    }

    // An unverified account opens the dialog (no toast); "Kirim Ulang Email"
    // asks for the mail of the typed address and says so.
    void unverifiedAccountOffersTheMailAgain()
    {
        // The sign-in succeeds as far as HTTP goes, with a token and a record. Only the record's
        // "verified":false tells the App to refuse the session.
        m_backend->setHandler([](const FakeHttpRequest &req) {
            if (req.target.startsWith("/api/collections/users/auth-with-password"))
                return FakeHttpResponse::json(R"({"token":")" + validToken() +
                                              R"(","record":{"id":"u1","email":"baru@example.com","verified":false}})");
            if (req.target.startsWith("/api/collections/users/request-verification"))
                return FakeHttpResponse(204, QByteArray(), QByteArray());
            return pbError(404, "not found");
        });
        QmlScene scene(kLoginScene);
        type(scene, "emailInput", QStringLiteral("baru@example.com"));
        type(scene, "passwordInput", QStringLiteral("rahasia"));
        scene.click(item(scene, "loginButton"));
        QTRY_VERIFY(scene.find(QStringLiteral("verifyDialog")));
        QVERIFY(waitIdle(controllerOf(scene, "loginPage")));
        QCOMPARE(toast(), QString());
        // The token that came with the answer must not leave the account signed in.
        QVERIFY(!m_dev->core->isAuthenticated());
        QTest::qWait(300); // the dialog's entrance
        scene.click(item(scene, "dialogPrimary"));
        QTRY_COMPARE(toast(), QStringLiteral("Email verifikasi berhasil dikirim ulang!"));
        // The list is read after the toast, so the request has been answered by then. Exactly one
        // mail may have been asked for.
        const auto mails = requestsTo("/api/collections/users/request-verification");
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first().json().object().value(QStringLiteral("email")).toString(),
                 QStringLiteral("baru@example.com"));
    }

    // The dialog's two actions keep their whole labels on a phone and in the
    // desktop frame: side by side when they fit, stacked when not.
    void verifyDialogActionsKeepTheirLabels_data()
    {
        // The same two labels are tried at both widths; only the expected arrangement differs.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::addRow("phone") << 390 << true;
        QTest::addRow("desktop") << 1280 << false;
    }
    void verifyDialogActionsKeepTheirLabels()
    {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        // The sign-in is the one answer needed here, so the route is not looked at.
        m_backend->setHandler([](const FakeHttpRequest &) {
            return FakeHttpResponse::json(R"({"token":")" + validToken() +
                                          R"(","record":{"id":"u1","email":"baru@example.com","verified":false}})");
        });
        QmlScene scene(kLoginScene, QSize(width, 800));
        type(scene, "emailInput", QStringLiteral("baru@example.com"));
        type(scene, "passwordInput", QStringLiteral("rahasia"));
        scene.click(item(scene, "loginButton"));
        QTRY_VERIFY(scene.find(QStringLiteral("verifyDialog")));
        // The geometry is read once the dialog has stopped moving, as positions taken during its
        // entrance would be those of a passing frame.
        QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
        auto *dialog = qobject_cast<QQuickItem *>(scene.find(QStringLiteral("verifyDialog")));
        QQuickItem *close = item(scene, "dialogSecondary");
        QQuickItem *send = item(scene, "dialogPrimary");
        QVERIFY(dialog && close && send);
        const QRectF box = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
        for (QQuickItem *button : {close, send}) {
            // A button narrower than its implicit width would have to shorten its label; the
            // failure message names the label concerned.
            QVERIFY2(button->width() >= button->implicitWidth(), qPrintable(button->property("text").toString()));
            QVERIFY(box.contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))));
        }
        const QRectF a = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
        const QRectF b = send->mapRectToScene(QRectF(0, 0, send->width(), send->height()));
        QVERIFY(!a.intersects(b));
        // The main action is higher than the other only when the two are stacked. With tops at 400
        // and 460 the comparison is true; side by side, both at 460, it is false.
        QCOMPARE(b.top() < a.top(), stacked); // stacked: the main action first
    }

    void googleFailureIsWorded()
    {
        // The sign-in methods route refuses: not a connection problem.
        m_backend->setHandler([](const FakeHttpRequest &) { return pbError(400, "OAuth2 is not enabled."); });
        QmlScene scene(kLoginScene);
        scene.click(item(scene, "googleButton"));
        QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Gagal masuk dengan Google"), 10000);
    }

    // Registration: field rules, the duplicate address, then success with the
    // dialog that closes the screen only when "Mengerti" is pressed.
    void registrationPage()
    {
        // The handler holds this local by reference, so setting it to false below changes the
        // server's answer without a new handler. It has to outlive the requests of this test;
        // init() installs another handler before the next one.
        bool duplicate = true;
        m_backend->setHandler([&duplicate](const FakeHttpRequest &req) {
            if (req.target.startsWith("/api/collections/users/records")) {
                // The refusal has the shape PocketBase uses for field errors: the field's name,
                // then a code. The screen must turn this into its sentence about an address that
                // is already registered.
                if (duplicate)
                    return pbError(400, "Failed to create record.",
                                   R"({"email":{"code":"validation_not_unique","message":"Value must be unique."}})");
                return FakeHttpResponse::json(R"({"id":"u2","email":"dewi@example.com"})");
            }
            return FakeHttpResponse(204, QByteArray(), QByteArray());
        });
        QmlScene scene(kLoginScene);
        scene.click(item(scene, "registerLink"));
        QTRY_VERIFY(scene.find(QStringLiteral("registerPage")));
        // Lets the page finish coming in, so the clicks and typing land on items at their final
        // place.
        QTest::qWait(400);
        // Four characters as typed, but two once trimmed. The expected message for fewer than
        // three shows that the name is trimmed before it is measured.
        type(scene, "nameInput", QStringLiteral(" Ab "), "registerPage");
        // Has an "@" but no dot in the domain, which the format rule must refuse.
        type(scene, "emailInput", QStringLiteral("dewi@example"), "registerPage");
        // Five characters, one fewer than the minimum of six.
        type(scene, "passwordInput", QStringLiteral("12345"), "registerPage");
        // Differs from the password by a trailing space alone, so the two must be compared
        // untrimmed.
        type(scene, "confirmInput", QStringLiteral("12345 "), "registerPage");
        scene.click(item(scene, "registerButton", "registerPage"));
        QTRY_COMPARE(errorOf(scene, "nameField", "registerPage"), QStringLiteral("Nama minimal 3 karakter"));
        QCOMPARE(errorOf(scene, "emailField", "registerPage"), QStringLiteral("Format email tidak valid"));
        QCOMPARE(errorOf(scene, "passwordField", "registerPage"), QStringLiteral("Kata sandi minimal 6 karakter"));
        QCOMPARE(errorOf(scene, "confirmField", "registerPage"), QStringLiteral("Kata sandi tidak cocok"));
        // Four wrong fields are all reported from one press, and nothing has been sent.
        QVERIFY(requestsTo("/api/collections/users/records").isEmpty());

        type(scene, "nameInput", QStringLiteral(" Dewi "), "registerPage");
        type(scene, "emailInput", QStringLiteral("dewi@example.com "), "registerPage");
        type(scene, "passwordInput", QStringLiteral("rahasia"), "registerPage");
        type(scene, "confirmInput", QStringLiteral("rahasia"), "registerPage");
        scene.click(item(scene, "registerButton", "registerPage"));
        QObject *ctl = controllerOf(scene, "registerPage");
        QTRY_COMPARE(toast(), QStringLiteral("Email sudah terdaftar. Gunakan email lain atau masuk."));
        QVERIFY(waitIdle(ctl));
        // A refused registration leaves the page open, so the user can correct the address.
        QVERIFY(scene.find(QStringLiteral("registerPage")));

        // Pressed again without retyping: what was entered must have survived the refusal.
        duplicate = false;
        scene.click(item(scene, "registerButton", "registerPage"));
        QTRY_VERIFY(scene.find(QStringLiteral("registeredDialog")));
        // The last request is the accepted one; the refused attempt was recorded before it.
        const QJsonObject body = requestsTo("/api/collections/users/records").last().json().object();
        QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Dewi"));
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("dewi@example.com"));
        // Registering creates the account but does not sign it in.
        QVERIFY(!m_dev->auth->isSignedIn());
        // Time for the page to close by itself if it wrongly would; the next check then finds it
        // still there.
        QTest::qWait(400);
        QVERIFY(scene.find(QStringLiteral("registerPage"))); // stays until "Mengerti"
        scene.click(item(scene, "dialogPrimary"));
        // Pressing the dialog's button removes the page and leaves the login page that was below
        // it.
        QTRY_VERIFY(!scene.find(QStringLiteral("registerPage")));
        QVERIFY(scene.find(QStringLiteral("loginPage")));
    }

    // Closing the registration screen while its request runs: the request
    // ends without a dialog or toast.
    void closedRegistrationShowsNothingLater()
    {
        // An error answer, because on an open page it would raise a toast. The delay of 600 ms
        // leaves time to close the page before it arrives.
        m_backend->setHandler([](const FakeHttpRequest &) {
            FakeHttpResponse r = pbError(400, "Failed to create record.");
            r.delayMs = 600;
            return r;
        });
        QmlScene scene(kLoginScene);
        scene.click(item(scene, "registerLink"));
        QTRY_VERIFY(scene.find(QStringLiteral("registerPage")));
        QTest::qWait(400);
        type(scene, "nameInput", QStringLiteral("Dewi"), "registerPage");
        type(scene, "emailInput", QStringLiteral("dewi@example.com"), "registerPage");
        type(scene, "passwordInput", QStringLiteral("rahasia"), "registerPage");
        type(scene, "confirmInput", QStringLiteral("rahasia"), "registerPage");
        scene.click(item(scene, "registerButton", "registerPage"));
        // The request must be on its way before the page closes, or the test would not cover an
        // answer that comes late.
        QTRY_VERIFY(!requestsTo("/api/collections/users/records").isEmpty());
        QObject *registerPage = scene.find(QStringLiteral("registerPage"));
        // Searched within the registration page, so that a back button elsewhere in the scene is
        // not pressed instead.
        auto *back = registerPage->findChild<QQuickItem *>(QStringLiteral("authBackButton"));
        QVERIFY(back && back->isVisible());
        scene.click(back);
        QTRY_VERIFY(!scene.find(QStringLiteral("registerPage")));
        // Longer than the server's delay of 600 ms, so the answer has arrived by the time the
        // absence of a toast and dialog is checked.
        QTest::qWait(900);
        QCOMPARE(toast(), QString());
        QVERIFY(!scene.find(QStringLiteral("registeredDialog")));
    }

    // The frame follows the window's width alone: the phone page in the
    // theme's mode up to 600, above it the white desktop page in the light
    // set even in dark mode, and the brand panel beside the form from 960.
    void frameFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("split");
        QTest::addColumn<double>("boxWidth");
        // On the phone frame the form takes the width less 24 on each side: 600 - 48 = 552.
        QTest::addRow("600 is the phone frame") << 600 << false << false << 552.0;
        QTest::addRow("601 is the desktop frame") << 601 << true << false << 440.0;
        QTest::addRow("959 has no panel") << 959 << true << false << 440.0;
        // The form has half of 960, which is 480, and at 400 wide keeps 40 on each side.
        QTest::addRow("960 has the panel") << 960 << true << true << 400.0;
    }
    void frameFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        QFETCH(bool, split);
        QFETCH(double, boxWidth);
        // Dark mode is set for all rows, so a white corner on the desktop rows can only come from
        // the frame's own light colours.
        ThemeNotifier::instance()->setTheme(ThemeMode::dark);
        // A failed check returns from the test at once; the guard restores the theme on that path
        // too, so later tests do not run in dark mode.
        const auto resetTheme = qScopeGuard([] { ThemeNotifier::instance()->setTheme(ThemeMode::system); });
        QmlScene scene(kLoginScene, QSize(width, 800));
        QVERIFY(scene.isValid());
        QTest::qWait(400); // the theme's fade
        QObject *shell = scene.find(QStringLiteral("authShell"));
        QVERIFY(shell);
        QCOMPARE(shell->property("desktop").toBool(), desktop);
        QCOMPARE(shell->property("split").toBool(), split);
        QCOMPARE(item(scene, "authBrandPanel")->isVisible(), split);
        QQuickItem *box = item(scene, "authFormBox");
        QCOMPARE(box->width(), boxWidth);
        // Beside the panel the form is centred in the right half.
        const QPointF boxLeft = box->mapToScene(QPointF(0, 0));
        const double sideLeft = split ? width / 2.0 : 0.0;
        // Compares the left margin with half of the free space. At 960 the side begins at 480 and
        // (960 - 480 - 400) / 2 is 40, so the box starts at 520. At 601 the margin is 80.5, so
        // both values are rounded before they are compared.
        QCOMPARE(qRound(boxLeft.x() - sideLeft), qRound((width - sideLeft - boxWidth) / 2));
        // The page's own colour in a corner the form never covers.
        const QImage shot = scene.window()->grabWindow();
        // Measured from the size of the picture, not of the window, as the two differ on a display
        // with a scale factor.
        const QColor corner = shot.pixelColor(shot.width() - 3, shot.height() - 3);
        if (desktop)
            QCOMPARE(corner, QColor(Qt::white));
        else
            QVERIFY2(corner.lightness() < 100, qPrintable(corner.name()));
    }

    // Crossing the edges while typing: the same form with its text, only
    // arranged anew.
    void resizingAcrossTheEdgesKeepsTheForm()
    {
        QmlScene scene(kLoginScene, QSize(600, 800));
        QVERIFY(scene.isValid());
        type(scene, "emailInput", QStringLiteral("ani@example.com"));
        // The pointer is kept so that each step can check for this very item. A form built anew
        // would have the same name but another address.
        QQuickItem *input = item(scene, "emailInput");
        QObject *shell = scene.find(QStringLiteral("authShell"));
        // Goes up across both edges and back down. Each step changes exactly one of the two flags,
        // so a failure points to one edge.
        const struct
        {
            int width;
            bool desktop;
            bool split;
        } steps[] = {{601, true, false}, {960, true, true}, {959, true, false}, {600, false, false}};
        for (const auto &step : steps) {
            scene.window()->resize(step.width, 800);
            // The new size reaches the QML through the event loop, so the flags are waited for.
            QTRY_COMPARE(shell->property("split").toBool(), step.split);
            QTRY_COMPARE(shell->property("desktop").toBool(), step.desktop);
            QCOMPARE(item(scene, "emailInput"), input);
            QCOMPARE(input->property("text").toString(), QStringLiteral("ani@example.com"));
        }
    }

    void resetPage_data()
    {
        // An empty toast text stands for success: the page then shows its sent state instead of a
        // toast.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toastText");
        QTest::addRow("sent") << 204 << QString();
        QTest::addRow("rate limit") << 429 << QStringLiteral("Terlalu banyak percobaan. Coba lagi nanti.");
        QTest::addRow("other") << 400 << QStringLiteral("Gagal mengirim email reset. Coba lagi.");
    }
    void resetPage()
    {
        QFETCH(int, status);
        QFETCH(QString, toastText);
        // PocketBase answers a reset request with an empty 204, so that row bypasses pbError().
        m_backend->setHandler([=](const FakeHttpRequest &) {
            return status == 204 ? FakeHttpResponse(204, QByteArray(), QByteArray())
                                 : pbError(status, status == 429 ? "Too Many Requests." : "Something went wrong.");
        });
        QmlScene scene(kLoginScene);
        scene.click(item(scene, "forgotLink"));
        QTRY_VERIFY(scene.find(QStringLiteral("forgotPasswordPage")));
        QTest::qWait(600);
        // The first press, with the field empty, must stop at the field's message. It also means
        // that the request found later came from the second press.
        scene.click(item(scene, "resetButton", "forgotPasswordPage"));
        QTRY_COMPARE(errorOf(scene, "emailField", "forgotPasswordPage"), QStringLiteral("Email tidak boleh kosong"));
        type(scene, "emailInput", QStringLiteral(" ani@example.com "), "forgotPasswordPage");
        scene.click(item(scene, "resetButton", "forgotPasswordPage"));
        QObject *ctl = controllerOf(scene, "forgotPasswordPage");
        // Waits for the request first, then for idle, so that waitIdle() does not return before
        // the work has begun.
        QTRY_VERIFY(!requestsTo("/api/collections/users/request-password-reset").isEmpty());
        QVERIFY(waitIdle(ctl));
        QCOMPARE(requestsTo("/api/collections/users/request-password-reset")
                     .first()
                     .json()
                     .object()
                     .value(QStringLiteral("email"))
                     .toString(),
                 QStringLiteral("ani@example.com"));
        QCOMPARE(toast(), toastText);
        // The page may claim that the mail was sent only when the server accepted the request.
        QCOMPARE(ctl->property("emailSent").toBool(), status == 204);
        if (status == 204) {
            QTRY_VERIFY(scene.find(QStringLiteral("backToLoginButton")));
            // The button exists before its entrance has ended; pressing it earlier could miss it.
            QTest::qWait(700);
            scene.click(item(scene, "backToLoginButton"));
            QTRY_VERIFY(!scene.find(QStringLiteral("forgotPasswordPage")));
        }
    }

    // Pictures of the sign-in screens' passing states: the field messages,
    // the busy sign-in, the dialogs and the sent mail. Each is taken once
    // the screen and its dialog have come to rest, in a scene of its own so
    // that no toast of an earlier state is left on it.
    void stateScreenshots_data() { Screenshots::addModeAndWidthRows(); }
    // Walks through the states in a fixed order, with one scene for each and one device for the
    // first four. The completed sign-in comes last among those, because it leaves the device
    // signed in and a new one is needed after it.
    void stateScreenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Checked before the theme is touched, so a skipped row leaves nothing to restore.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const auto resetTheme = qScopeGuard([] { ScreenFixture::showMode(QStringLiteral("system")); });
        // Part of the file name only; the page chooses its frame from its own width.
        const QString form = width > 800 ? QStringLiteral("desktop") : QStringLiteral("phone");
        const QSize size = ScreenFixture::sizeFor(width);
        // Waits for the scene to rest, insists that no toast covers it, then writes a file named
        // state-form-mode, such as "login-busy-phone" followed by the mode. A failed check returns
        // from this lambda alone, and the states after it are still attempted.
        const auto save = [&](QmlScene &scene, const char *state) {
            QVERIFY2(QmlTestSupport::waitUntilStill(scene.window()), state);
            QCOMPARE(toast(), QString());
            QVERIFY(Screenshots::save(scene.window()->grabWindow(),
                                      QStringLiteral("%1-%2-%3").arg(QLatin1String(state), form, mode)));
        };
        // Opens the page behind `link` above the login screen and lets it come in.
        const auto openPage = [&](QmlScene &scene, const char *link, const char *page) {
            scene.click(item(scene, link));
            QTRY_VERIFY(scene.find(QString::fromLatin1(page)));
            QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
        };
        // Spliced into the record as a bare JSON word, so it must read "true" or "false". The
        // handler sees later changes through the reference.
        QByteArray verified = "true";
        m_backend->setHandler([&verified](const FakeHttpRequest &req) {
            if (req.target.startsWith("/api/collections/users/auth-with-password")) {
                FakeHttpResponse r = FakeHttpResponse::json(R"({"token":")" + validToken() +
                                                            R"(","record":{"id":"u1","email":"ani@example.com",)"
                                                            R"("verified":)" +
                                                            verified + "}}");
                // Only the verified sign-in is held back, for 1500 ms, so that its busy state can
                // be pictured; the unverified one is answered at once.
                r.delayMs = verified == "true" ? 1500 : 0;
                return r;
            }
            if (req.target.startsWith("/api/collections/users/records"))
                return FakeHttpResponse::json(R"({"id":"u2","email":"dewi@example.com"})");
            return FakeHttpResponse(204, QByteArray(), QByteArray());
        });

        {
            QmlScene scene(kLoginScene, size);
            QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
            scene.click(item(scene, "loginButton"));
            QTRY_VERIFY(!errorOf(scene, "passwordField").isEmpty());
            save(scene, "login-invalid");
        }
        {
            // A long password, hidden and then shown: whole characters from the left edge.
            QmlScene scene(kLoginScene, size);
            // The scene is at rest before the first key, so the typed text is not laid out in a
            // page that is still arriving.
            QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
            type(scene, "emailInput", QStringLiteral("ani@example.com"));
            type(scene, "passwordInput", QStringLiteral("rahasiasekalipanjangsekalikatasandinya12345"));
            save(scene, "login-long-password");
            QVERIFY(QMetaObject::invokeMethod(item(scene, "passwordField"), "toggleObscure"));
            save(scene, "login-long-password-shown");
        }
        {
            // A slow answer that signs in unverified: the dialog.
            verified = "false";
            QmlScene scene(kLoginScene, size);
            QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
            type(scene, "emailInput", QStringLiteral("ani@example.com"));
            type(scene, "passwordInput", QStringLiteral("rahasia"));
            scene.click(item(scene, "loginButton"));
            QTRY_VERIFY(scene.find(QStringLiteral("verifyDialog")));
            QVERIFY(waitIdle(controllerOf(scene, "loginPage")));
            save(scene, "login-unverified");
        }
        {
            // The slow sign-in, pictured while it runs; the screen closes before it ends.
            verified = "true";
            QmlScene scene(kLoginScene, size);
            QVERIFY(QmlTestSupport::waitUntilStill(scene.window()));
            type(scene, "emailInput", QStringLiteral("ani@example.com"));
            type(scene, "passwordInput", QStringLiteral("rahasia"));
            scene.click(item(scene, "loginButton"));
            QObject *ctl = controllerOf(scene, "loginPage");
            QTRY_VERIFY(ctl->property("loading").toBool());
            save(scene, "login-busy");
            // Checked again after the picture: if the sign-in had ended meanwhile, the file would
            // show another state than its name says.
            QVERIFY(ctl->property("loading").toBool());
        }
        // The sign-in outlives the scene that started it, since the authentication holder carries
        // it on. Waiting for it here keeps it from ending in the middle of a later picture.
        QTRY_VERIFY(m_dev->auth->isSignedIn());
        // The device is signed in now, so a fresh one takes its place and the remaining pages open
        // from the login screen again.
        m_app->setAuthProvider(nullptr);
        m_dev = std::make_unique<AuthTestDevice>(m_backend->baseUrl(), std::make_shared<MemorySecureStore>(),
                                                 m_dir.filePath(QStringLiteral("s%1.db").arg(++m_n)));
        m_app->setAuthProvider(m_dev->start());
        {
            QmlScene scene(kLoginScene, size);
            openPage(scene, "registerLink", "registerPage");
            scene.click(item(scene, "registerButton", "registerPage"));
            // The message of the last field is awaited, so the picture has the messages of the
            // empty form.
            QTRY_VERIFY(!errorOf(scene, "confirmField", "registerPage").isEmpty());
            save(scene, "register-invalid");
            // The same page is used for the second picture; a valid form is sent and the dialog
            // appears over it.
            type(scene, "nameInput", QStringLiteral("Dewi Lestari"), "registerPage");
            type(scene, "emailInput", QStringLiteral("dewi@example.com"), "registerPage");
            type(scene, "passwordInput", QStringLiteral("rahasia"), "registerPage");
            type(scene, "confirmInput", QStringLiteral("rahasia"), "registerPage");
            scene.click(item(scene, "registerButton", "registerPage"));
            QTRY_VERIFY(scene.find(QStringLiteral("registeredDialog")));
            save(scene, "register-done");
        }
        {
            QmlScene scene(kLoginScene, size);
            openPage(scene, "forgotLink", "forgotPasswordPage");
            scene.click(item(scene, "resetButton", "forgotPasswordPage"));
            QTRY_VERIFY(!errorOf(scene, "emailField", "forgotPasswordPage").isEmpty());
            save(scene, "forgot-invalid");
            type(scene, "emailInput", QStringLiteral("ani@example.com"), "forgotPasswordPage");
            scene.click(item(scene, "resetButton", "forgotPasswordPage"));
            // The flag marks the change to the sent state; save() then waits for that change to
            // come to rest.
            QTRY_VERIFY(controllerOf(scene, "forgotPasswordPage")->property("emailSent").toBool());
            save(scene, "forgot-sent");
        }
    }
};

// Pictures of the three screens in each frame, written only when
// FENVARO_SHOTS_DIR names a folder (for looking at them, not for checking).
class TestAuthScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shots()
    {
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        struct Frame
        {
            // Becomes the end of the file name, after the page's own name.
            const char *name;
            QSize size;
            ThemeMode mode;
        };
        // A width of 800 lies between the two edges, so it gives the desktop frame without the
        // brand panel; 1280 gives the one with it.
        const Frame frames[] = {
            {"phone-light", QSize(390, 844), ThemeMode::light},
            {"phone-dark", QSize(390, 844), ThemeMode::dark},
            {"desktop-dark", QSize(800, 760), ThemeMode::dark},
            {"desktop-split-dark", QSize(1280, 800), ThemeMode::dark},
        };
        for (const Frame &f : frames) {
            ThemeNotifier::instance()->setTheme(f.mode);
            for (const char *page : {"login", "register", "forgot"}) {
                // A new scene for each picture, so that a page opened for the previous one is not
                // still on top.
                QmlScene scene(kLoginScene, f.size);
                QVERIFY(scene.isValid());
                QTest::qWait(300);
                // Wrapped in QByteArray so that the text is compared; "==" on two const char
                // pointers would compare addresses.
                if (QByteArray(page) != "login") {
                    auto *link = qobject_cast<QQuickItem *>(scene.find(
                        QString::fromLatin1(QByteArray(page) == "register" ? "registerLink" : "forgotLink")));
                    QVERIFY(link);
                    scene.click(link);
                }
                // A fixed wait that covers the page coming in and the theme's fade before the
                // window is grabbed.
                QTest::qWait(1400);
                const QString name = QStringLiteral("auth-%1-%2").arg(QLatin1String(page), QLatin1String(f.name));
                QVERIFY(Screenshots::save(scene.window()->grabWindow(), name));
            }
        }
        ThemeNotifier::instance()->setTheme(ThemeMode::system);
    }
};

int main(int argc, char **argv)
{
    // Has to exist before any window or QML scene is made, so it is created ahead of both test
    // objects.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestAuthScreens screens;
    int rc = QTest::qExec(&screens, argc, argv);
    TestAuthScreenshots shots;
    // qExec() returns zero only when nothing failed. Combining the results with OR keeps a failure
    // of the first class when the second passes: 2 and 0 give 2. The value tells whether something
    // failed, not how many tests did, as 2 and 3 give 3.
    rc |= QTest::qExec(&shots, argc, argv);
    return rc;
}
#include "test_auth_screens.moc"
