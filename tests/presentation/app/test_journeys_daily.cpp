// A user's day with the whole application: the real start-up, the real
// Main.qml window in the desktop layout, driven only by clicks and typing,
// the real backend server (its mail log stands for the mailbox) and the
// MiMo model service as a local fake server. One user is carried through
// the journeys in order: account, numpad and budget, sentence and receipt,
// chat, savings goal, summary and insight. Each step checks what the user
// sees, what the device's database holds and what the server holds; a
// failing step names its journey and step and leaves a picture and the
// server's output (JourneyStep).

#include "ai_test_fixture.h"
#include "app_run.h"
#include "coro_wait.h"
#include "fake_http_server.h"
#include "fake_image_picker.h"
#include "journey_step.h"
#include "pb_test_server.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include "core/config/env_config.h"
#include "core/platform/image_picker.h"
#include "core/platform/preferences.h"
#include "core/utils/currency_formatter.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/secure_store.h"
#include "presentation/app/app.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using TestSupport::AppRun;
using TestSupport::AppWindow;

namespace {
const QString kEmail = QStringLiteral("rina.harian@example.com");
const QString kPassword = QStringLiteral("rahasia-123");
// Milliseconds allowed for steps that wait on the server or the model service. The QTRY macros
// without a timeout, and waitFor, use 5000 ms and serve changes expected inside the app itself.
constexpr int kServerWait = 15000;

// Every visible item below `from` whose "text" is `text`.
QList<QQuickItem *> itemsShowing(QQuickItem *from, const QString &text)
{
    // Matches are exact and collected depth first. A hidden item ends the search of its whole
    // subtree, so text on a page kept hidden does not count as seen. A null start gives an empty
    // list, which lets callers pass the result of a failed lookup directly.
    QList<QQuickItem *> found;
    if (!from || !from->isVisible())
        return found;
    // Items without a "text" property give an invalid QVariant whose string form is empty. The
    // isValid() test keeps them out of a search for an empty text.
    const QVariant t = from->property("text");
    if (t.isValid() && t.toString() == text)
        found << from;
    for (QQuickItem *child : from->childItems())
        found << itemsShowing(child, text);
    return found;
}

// The text of the chat prompt or the model request: every message's text parts.
QString promptOf(const FakeHttpRequest &r)
{
    // A message's content is either a plain string or an array of parts, and both forms are read.
    // For a string, toArray() gives an empty array, so the second loop adds nothing. A part
    // without text, such as an image, adds just a line break, which does no harm to the contains()
    // checks made on the result.
    QString all;
    for (const QJsonValue &m : r.json().object().value(QStringLiteral("messages")).toArray()) {
        const QJsonValue content = m.toObject().value(QStringLiteral("content"));
        if (content.isString())
            all += content.toString() + QLatin1Char('\n');
        for (const QJsonValue &part : content.toArray())
            all += part.toObject().value(QStringLiteral("text")).toString() + QLatin1Char('\n');
    }
    return all;
}

// The bytes of the image a vision request carries, or "" when it has none.
QByteArray imageOf(const FakeHttpRequest &r)
{
    // Walks the parts in order and returns the first embedded picture. Missing keys give empty
    // JSON values, so a request of text alone falls through both loops to the empty result, which
    // QImage::fromData turns into a null image.
    for (const QJsonValue &m : r.json().object().value(QStringLiteral("messages")).toArray())
        for (const QJsonValue &part : m.toObject().value(QStringLiteral("content")).toArray()) {
            const QString url =
                part.toObject().value(QStringLiteral("image_url")).toObject().value(QStringLiteral("url")).toString();
            // A data URL holds its media type before the first comma and the payload after it: in
            // "data:image/jpeg;base64,QUJD" the decoder receives "QUJD". An ordinary web address
            // fails the "data:" test and is skipped.
            const qsizetype comma = url.indexOf(QLatin1Char(','));
            if (url.startsWith(QStringLiteral("data:")) && comma > 0)
                return QByteArray::fromBase64(url.mid(comma + 1).toLatin1());
        }
    return {};
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last, and the journeys rely on it: each builds on the rows, notices and balance left by those
// before. The amounts stored are 25,000, 85,000, 60,000, 20,000, an income of 1,000,000 and
// 200,000 saved. Changing one means changing the totals expected in later journeys. They also
// differ from each other, because server records are looked up by amount.
class TestJourneysDaily : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The test owns every part of the set-up, and cleanupTestCase releases the main ones
    // explicitly instead of leaving it to member destruction, which would follow the reverse order
    // of these declarations.
    std::unique_ptr<FakeHttpServer> m_mimo;
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<Preferences> m_themePrefs;
    // Shared between the application and the test, so the journeys can look into it to see whether
    // a session has really been written under PbCore::kAuthKey.
    std::shared_ptr<MemorySecureStore> m_store = std::make_shared<MemorySecureStore>();
    std::unique_ptr<AppRun> m_run;
    std::unique_ptr<AppWindow> m_w;
    FakeImagePicker m_picker;
    // How the fake MiMo service answers now; every step sets its own.
    std::function<FakeHttpResponse(const FakeHttpRequest &)> m_answer;
    // The server's id of the registered user, read from the server in the first step of journey 1.
    // The SQL queries on the user's rows and the server filters depend on it, and until then it is
    // empty.
    QString m_userId;

    // ---- reading what the user sees ---------------------------------------

    QQuickItem *item(const char *name, const char *scope = nullptr) const { return m_w->find(name, scope); }
    // Tells "there and visible" from "there but hidden". Steps that wait for a page to go away
    // mostly test !item(...), which asks for more: the item must be gone from the tree.
    bool shown(const char *name, const char *scope = nullptr) const
    {
        QQuickItem *i = item(name, scope);
        return i && i->isVisible();
    }
    // A missing item and an item with empty text both give an empty string, so a comparison with a
    // non-empty text also proves that the item exists.
    QString textOf(const char *name, const char *scope = nullptr) const
    {
        QQuickItem *i = item(name, scope);
        return i ? i->property("text").toString() : QString();
    }
    // Without a scope the whole window is searched. With a scope whose item does not exist the
    // answer is false, since itemsShowing accepts null.
    bool showsText(const QString &text, const char *scope = nullptr) const
    {
        QQuickItem *root = scope ? item(scope) : m_w->window()->contentItem();
        return !itemsShowing(root, text).isEmpty();
    }
    bool showsTextContaining(const QString &part, const char *scope) const
    {
        // A std::function rather than a plain lambda type, because the walk has to call itself by
        // name. It stops at the first match, and like itemsShowing it does not enter hidden
        // subtrees.
        std::function<bool(QQuickItem *)> walk = [&](QQuickItem *from) {
            if (!from || !from->isVisible())
                return false;
            const QVariant t = from->property("text");
            if (t.isValid() && t.toString().contains(part))
                return true;
            // childItems() returns its list by value. It is kept in a variable so that both
            // iterators below belong to the same list.
            const QList<QQuickItem *> children = from->childItems();
            return std::any_of(children.cbegin(), children.cend(), walk);
        };
        return walk(item(scope));
    }
    static QString toast() { return TestSupport::shownToast(); }
    static QString toastType() { return ToastController::instance()->type(); }

    // ---- acting as the user -----------------------------------------------

    // Scrolls the nearest scrolling ancestor until the item lies in its view.
    void reveal(QQuickItem *i)
    {
        // Handles the nearest Flickable ancestor and then stops, so an outer scrolling area is not
        // moved. Without a scrolling ancestor, or with a null item, nothing happens.
        for (QQuickItem *p = i ? i->parentItem() : nullptr; p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            // The item's vertical middle in the Flickable's own coordinates, where 0 is the top
            // edge of the view and height() the bottom edge. An item whose middle is already
            // inside is left where it is.
            const QPointF inView = i->mapToItem(p, QPointF(0, i->height() / 2));
            if (inView.y() >= 0 && inView.y() <= p->height())
                return;
            const qreal contentY = p->property("contentY").toReal();
            // Puts the item's middle a third of the way down the view, within the scroll range.
            // With contentY 0, a view 600 high, content 1500 high and the middle at 900, the new
            // contentY is 0 + 900 - 200 = 700 and the middle lands at 200. The max with 0 keeps
            // the upper bound valid for std::clamp when the content is shorter than the view.
            const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::clamp(contentY + inView.y() - p->height() / 3, 0.0, maxY));
            QTest::qWait(50);
            return;
        }
    }
    // Returns false so that a helper can log the reason and give up in one statement.
    static bool failWith(const QByteArray &why)
    {
        qWarning().noquote() << why;
        return false;
    }
    // Runs the event loop until the predicate holds or the time is up and answers with the
    // outcome. The QVERIFY and QTRY macros leave the calling function with a bare return, so the
    // helpers that answer bool need this form instead.
    static bool waitFor(const std::function<bool()> &pred, int ms = 5000) { return QTest::qWaitFor(pred, ms); }
    // Each action answers false (with a warning naming what was missing)
    // when the user could not do it; the steps check that answer.
    [[nodiscard]] bool tap(const char *name, const char *scope = nullptr)
    {
        // The visibility test comes before scrolling because a hidden item has no place in the
        // view to scroll to. The final currentTestFailed() makes the answer false when a check
        // failed during the click, and also when the running test function had already recorded a
        // failure.
        QQuickItem *i = item(name, scope);
        if (!i || !i->isVisible())
            return failWith(QByteArray("nothing visible to tap: ") + name);
        reveal(i);
        m_w->click(name, scope);
        return !QTest::currentTestFailed();
    }
    // Types into the focused control key by key, as a keyboard would.
    void keys(const QString &text)
    {
        // Each character goes through Latin-1, so texts typed here must stay within that set. A
        // character outside it would arrive as a null key.
        for (QChar c : text)
            QTest::keyClick(m_w->window(), c.toLatin1());
    }
    [[nodiscard]] bool focusAndType(const char *name, const QString &text, const char *scope = nullptr)
    {
        // Selecting all and pressing Backspace first makes the text replace the old content
        // instead of joining it. The amount editor opens with "50.000", and typing 60000 then
        // gives "60.000". The focus is checked at the end because keys go to whatever holds it: if
        // it moved on the way, part of the text went elsewhere.
        QQuickItem *input = item(name, scope);
        if (!input)
            return failWith(QByteArray("no input: ") + name);
        reveal(input);
        input->forceActiveFocus();
        QTest::keyClick(m_w->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_w->window(), Qt::Key_Backspace);
        keys(text);
        return input->hasActiveFocus() || failWith(QByteArray("input lost its focus: ") + name);
    }
    // Each entry is one key of the pad, not one digit. {"8", "5", "000"} is three taps and enters
    // 85,000. The first key that cannot be tapped ends the entry.
    [[nodiscard]] bool numpad(const QStringList &keysPressed)
    {
        for (const QString &k : keysPressed)
            if (!tap(("numpadKey_" + k.toLatin1()).constData()))
                return false;
        return true;
    }
    // A negative tab leaves the hub on the page it opens with, which is the numpad the manual
    // entries use. Tab 0 holds the sentence field and tab 1 the receipt scan. The fixed waits let
    // the animations finish, since a click aimed at a moving item could miss it.
    [[nodiscard]] bool openHub(int tab = -1)
    {
        if (!tap("sideBarNewTransaction"))
            return false;
        if (!waitFor([&] { return shown("inputHubPage"); }))
            return failWith("the input hub did not open");
        QTest::qWait(450); // the dialog's entrance
        if (tab >= 0) {
            if (!tap(QByteArray("inputHubTab" + QByteArray::number(tab)).constData()))
                return false;
            QTest::qWait(450); // the slide to the tab
        }
        return true;
    }
    // Works for any field that opens the category sheet, so the numpad's chip and the budget form
    // share it. It returns after the sheet has left the item tree, so that the caller's next click
    // cannot land on a closing sheet. The name must be the exact category name, as it is part of
    // the tile's object name.
    [[nodiscard]] bool pickCategory(const char *chip, const QString &name)
    {
        if (!tap(chip))
            return false;
        if (!waitFor([&] { return shown("categoryPickerSheet"); }))
            return failWith("the category picker did not open");
        QTest::qWait(400);
        if (!tap(QByteArray("categoryTile_" + name.toUtf8()).constData()))
            return false;
        if (!waitFor([&] { return !item("categoryPickerSheet"); }))
            return failWith("the category picker did not close");
        QTest::qWait(100);
        return true;
    }
    // Waits a fixed time and does not check which page came up. The caller must wait for an item
    // of the page it expects.
    [[nodiscard]] bool goToTab(int index)
    {
        if (!tap(QByteArray("sideBarTab" + QByteArray::number(index)).constData()))
            return false;
        QTest::qWait(300);
        return true;
    }

    // The bell's page lists the notice with this title and body.
    [[nodiscard]] bool noticeListed(const QString &title, const QString &body)
    {
        if (!tap("dashboardBell"))
            return false;
        if (!waitFor([&] { return shown("notificationBackButton"); }))
            return failWith("the notification page did not open");
        QTest::qWait(400); // the page's entrance
        // The outcome is kept while the page is closed and judged afterwards. Even when the notice
        // is missing, the window is back on the dashboard. The dashboard must also be showing at
        // the start, because the bell is there.
        const bool listed = waitFor([&] { return showsText(title) && showsText(body); });
        if (!tap("notificationBackButton"))
            return false;
        if (!waitFor([&] { return !item("notificationBackButton"); }))
            return failWith("the notification page did not close");
        return listed || failWith("not listed: " + title.toUtf8() + " / " + body.toUtf8());
    }

    // ---- reading what is stored -------------------------------------------

    QList<SqlRow> rows(const QString &sql, const QVariantList &args = {})
    {
        // The database answers asynchronously. The wait turns the query into a plain call, so
        // checks can compare its rows at once.
        return TestSupport::wait(m_run->services->database->query(sql, args));
    }
    QList<SqlRow> transactionRows()
    {
        // Rows marked as deleted are left out. The order by id lets the journeys take the last row
        // as the one just added.
        return rows(QStringLiteral("SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 0 ORDER BY id"),
                    {m_userId});
    }
    QList<QJsonObject> serverRecords(const QString &collection)
    {
        QList<QJsonObject> all;
        // The filter has spaces, quotes and an equals sign, so it is percent-encoded before it
        // goes into the query string.
        const QString filter =
            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("user = \"%1\"").arg(m_userId)));
        // Both values go through a single arg() call on purpose. The encoded filter contains
        // sequences such as %20 and %22, and a second, chained arg() could take them for place
        // markers. The superuser's token makes the answer independent of the app's own session.
        // One page of up to 500 records is read, far above what the journeys create.
        const QJsonObject answer = m_server->request(
            "GET", QStringLiteral("/api/collections/%1/records?perPage=500&filter=%2").arg(collection, filter), {},
            m_server->superuserToken());
        for (const QJsonValue &v : answer.value(QStringLiteral("items")).toArray())
            all.append(v.toObject());
        return all;
    }
    QList<QJsonObject> serverTransactions(qint64 amount)
    {
        // Looks records up by amount, which identifies a transaction because the journeys use each
        // amount once. Checks for a size of 1 therefore also show that a transaction was not
        // pushed twice. JSON numbers arrive as double, which holds these whole amounts exactly.
        QList<QJsonObject> found;
        for (const QJsonObject &r : serverRecords(QStringLiteral("transactions_sync")))
            if (qint64(r.value(QStringLiteral("amount")).toDouble()) == amount)
                found << r;
        return found;
    }
    App *app() const { return m_run->app.get(); }
    const QList<AppNotification> &notices() const { return app()->notificationProvider()->notifications(); }
    // The null test lets a journey fail with its own message when the application was never
    // started.
    bool signedIn() const { return m_run && m_run->auth()->isSignedIn(); }

    // The pending proposals' sheet is open and drawn.
    bool sheetShown() const { return shown("transactionConfirmationSheet") && shown("confirmSaveButton"); }

    // A picture at `name` in the test's folder standing for the user's own file.
    QString userFile(const QString &name, bool image)
    {
        // With image set, the file holds a real 40 by 60 JPEG. Otherwise it holds plain text under
        // whatever name was asked for, so a ".jpg" name then gives a file that looks like a
        // picture by its extension and cannot be decoded.
        const QString path = m_dir.filePath(name);
        if (image) {
            QImage img(40, 60, QImage::Format_RGB32);
            img.fill(Qt::white);
            img.save(path, "JPG");
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("Belanja bulanan: beras, minyak, gula.\n");
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters from here on: each service must run before the part that needs its
        // address, and all of them before the application starts.
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_themePrefs = TestSupport::installThemeHolders(m_dir.filePath(QStringLiteral("theme.ini")), this);
        // The application asks this object instead of opening a file dialog. It is a member of the
        // test, so cleanupTestCase has to take the pointer back before the test object goes away.
        ImagePicker::setInstance(&m_picker);

        // The model service first: the server hands its address and key to
        // every signed-in device through the application configuration.
        m_mimo = std::make_unique<FakeHttpServer>();
        QVERIFY(m_mimo->listen());
        // The handler is installed once and looks up m_answer at each request, so a step changes
        // the service's behaviour by assigning the member. With no answer set, a request gets
        // status 500 and cannot pass for a model reply.
        m_mimo->setHandler([this](const FakeHttpRequest &r) {
            return m_answer ? m_answer(r) : FakeHttpResponse(500, "no answer", "text/plain");
        });
        m_server = std::make_unique<PbTestServer>();
        // Arguments and environment have to be set before start(), since the server process
        // receives them when it is launched. The Gemini key is removed so that one set in the
        // developer's shell does not bring a second model service into the test.
        m_server->setServeArgs({QStringLiteral("--dev-mail-log")});
        m_server->setEnv(QStringLiteral("FENVARO_MIMO_API_KEY"), kMimoKey);
        m_server->setEnv(QStringLiteral("FENVARO_MIMO_BASE_URL"), m_mimo->baseUrl() + QStringLiteral("/v1"));
        m_server->unsetEnv(QStringLiteral("FENVARO_GEMINI_API_KEY"));
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        // The server's address is known once it has started, and the application needs it for its
        // very first request, so the configuration is loaded between the two.
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + m_server->baseUrl());

        // The session store, the database file and the preferences file together stand for one
        // device. The two files live in the temporary folder, so each run starts with an empty
        // device.
        m_run = TestSupport::startApp(
            {m_store, m_dir.filePath(QStringLiteral("device.db")), m_dir.filePath(QStringLiteral("device.ini"))});
        m_w = std::make_unique<AppWindow>(QSize(1280, 800));
        QVERIFY(m_w->expose());
    }
    void cleanupTestCase()
    {
        // Taken down from the outside in: the window, which shows the application's state, then
        // the application, then the server it talks to, and last the model service the server
        // points to.
        m_w.reset();
        m_run.reset();
        ImagePicker::setInstance(nullptr);
        m_server.reset();
        m_mimo.reset();
        EnvConfig::resetForTesting();
    }

    // Register, be refused while the address is unconfirmed, ask for the
    // mail again, confirm it through the mail's link, sign in: the main
    // layout and the default categories, here and on the server.
    void journey1_accountAndDefaultCategories()
    {
        const char *j = "1 account";
        // With an empty store there is no session to restore, so the first page has to be the
        // login form.
        QCOMPARE(m_w->gateView(), QStringLiteral("loginPage"));
        QTest::qWait(600); // the form's entrance
        {
            // Each step lives in its own block. The JourneyStep object is destroyed when the block
            // ends or when a failing check returns from the function, so it covers exactly the
            // checks in the block.
            JourneyStep step(j, "register", m_w->window(), m_server.get());
            QVERIFY(tap("registerLink"));
            QTRY_VERIFY(item("registerPage"));
            QTest::qWait(400);
            m_w->type("nameInput", QStringLiteral("Rina Wulandari"), "registerPage");
            m_w->type("emailInput", kEmail, "registerPage");
            m_w->type("passwordInput", kPassword, "registerPage");
            m_w->type("confirmInput", kPassword, "registerPage");
            QVERIFY(tap("registerButton", "registerPage"));
            QTRY_VERIFY_WITH_TIMEOUT(item("registeredDialog"), kServerWait);
            // Registering must not sign the user in. The address still has to be confirmed, which
            // the next step depends on.
            QVERIFY(!signedIn());
            QTest::qWait(400);
            QVERIFY(tap("dialogPrimary", "registeredDialog"));
            QTRY_VERIFY(!item("registerPage"));
            // Looked up by email because the id is not known yet, so serverRecords(), which
            // filters by user id, cannot be used. The record must exist once and still be
            // unverified.
            const QJsonObject users = m_server->request(
                "GET",
                QStringLiteral("/api/collections/users/records?filter=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("email = \"%1\"").arg(kEmail))),
                {}, m_server->superuserToken());
            const QJsonArray found = users.value(QStringLiteral("items")).toArray();
            QCOMPARE(found.size(), 1);
            QCOMPARE(found[0].toObject().value(QStringLiteral("verified")).toBool(), false);
            QCOMPARE(found[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Rina Wulandari"));
            m_userId = found[0].toObject().value(QStringLiteral("id")).toString();
        }
        {
            JourneyStep step(j, "sign-in before the address is confirmed", m_w->window(), m_server.get());
            m_w->type("emailInput", kEmail, "loginPage");
            m_w->type("passwordInput", kPassword, "loginPage");
            QVERIFY(tap("loginButton", "loginPage"));
            QTRY_VERIFY_WITH_TIMEOUT(item("verifyDialog"), kServerWait);
            QTest::qWait(400);
            QVERIFY(showsText(QStringLiteral("Email Belum Diverifikasi"), "verifyDialog"));
            // The refusal is shown in the dialog alone. An empty toast proves that it is not
            // reported a second time as a general error.
            QCOMPARE(toast(), QString());
            QVERIFY(!signedIn());
            QCOMPARE(m_w->gateView(), QStringLiteral("loginPage"));
            // Session writes may still be pending. Waiting for them first gives the next check its
            // meaning: without the wait, a key that is about to be written would look absent.
            TestSupport::wait(PbCore::instance()->flushPersistence());
            QVERIFY(!m_store->entries().contains(PbCore::kAuthKey));
            // A refused sign-in must leave no data on the device. The queries have no user filter,
            // so a row of any owner would fail them.
            QVERIFY(rows(QStringLiteral("SELECT id FROM categories")).isEmpty());
            QVERIFY(rows(QStringLiteral("SELECT id FROM transactions")).isEmpty());
            // The form keeps what was typed.
            QCOMPARE(textOf("emailInput", "loginPage"), kEmail);

            // "Kirim Ulang Email" asks the server for the mail again (it sends
            // none so soon after the first, and says nothing about that).
            QVERIFY(tap("dialogPrimary", "verifyDialog"));
            QTRY_VERIFY(!item("verifyDialog"));
            QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Email verifikasi berhasil dikirim ulang!"), kServerWait);
        }
        {
            JourneyStep step(j, "confirm through the mail", m_w->window(), m_server.get());
            const QString token = m_server->waitForMailToken(QStringLiteral("verification"), kEmail);
            QVERIFY2(!token.isEmpty(), m_server->output().right(2000).constData());
            // Starts at 0 so that a request that never got an answer cannot pass as the expected
            // 204, the status for success without a body. The request carries no session, just as
            // a link opened from a mail would not.
            int status = 0;
            m_server->request("POST", QStringLiteral("/api/collections/users/confirm-verification"), {{"token", token}},
                              {}, &status);
            QCOMPARE(status, 204);
        }
        {
            JourneyStep step(j, "sign in", m_w->window(), m_server.get());
            // Clears the message about the resent mail, so that the empty toast checked after the
            // sign-in speaks for the sign-in itself. The form still holds the address and
            // password, so pressing the button is enough.
            ToastController::instance()->dismiss();
            QVERIFY(tap("loginButton", "loginPage"));
            // Two stages are waited for: the gate moves from the login page to the biometric gate,
            // and the main layout then appears with its side bar.
            QTRY_COMPARE_WITH_TIMEOUT(m_w->gateView(), QStringLiteral("biometricGate"), kServerWait);
            QTRY_VERIFY_WITH_TIMEOUT(shown("mainLayoutPage") && shown("mainSideBar"), kServerWait);
            QCOMPARE(m_run->auth()->user()->userId(), m_userId);
            QCOMPARE(m_run->auth()->user()->name(), QStringLiteral("Rina Wulandari"));
            QTRY_VERIFY(showsText(QStringLiteral("Rina Wulandari"), "mainSideBar"));
            QCOMPARE(toast(), QString());
            TestSupport::wait(PbCore::instance()->flushPersistence());
            QVERIFY(m_store->entries().contains(PbCore::kAuthKey));
        }
        {
            JourneyStep step(j, "default categories", m_w->window(), m_server.get());
            // Reads the names in the order of their ids, so the comparisons below check the order
            // of the defaults as well as the names. The two kinds are read apart because "Lainnya"
            // is in both lists.
            const auto names = [&](bool expense) {
                QStringList out;
                for (const SqlRow &r : rows(QStringLiteral("SELECT name FROM categories WHERE user_id = ? AND "
                                                           "is_expense = ? AND is_deleted = 0 ORDER BY id"),
                                            {m_userId, expense ? 1 : 0}))
                    out << r.value(QStringLiteral("name")).toString();
                return out;
            };
            const QStringList expense{"Makanan", "Transportasi", "Belanja", "Hiburan", "Tagihan", "Lainnya"};
            const QStringList income{"Gaji", "Investasi", "Hadiah", "Lainnya"};
            QCOMPARE(names(true), expense);
            QCOMPARE(names(false), income);
            // The first synchronisation pushes them, each once.
            QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("categories")).size(), 10, kServerWait);
            // The server's list has no agreed order, so both sides are sorted before comparing.
            // The 6 expense and 4 income names make 10, with "Lainnya" twice, and a missing or
            // doubled category would show.
            QStringList onServer;
            for (const QJsonObject &r : serverRecords(QStringLiteral("categories")))
                onServer << r.value(QStringLiteral("name")).toString();
            onServer.sort();
            QStringList all = expense + income;
            all.sort();
            QCOMPARE(onServer, all);

            // The user meets them in the category picker of the numpad.
            QVERIFY(openHub());
            QVERIFY(pickCategory("manualCategoryChip", QStringLiteral("Hiburan")));
            QCOMPARE(textOf("manualCategoryLabel"), QStringLiteral("Hiburan"));
            // The hub is closed without saving. Journey 2 relies on this, as it expects its first
            // expense to be the only transaction stored.
            QVERIFY(tap("inputHubCloseButton"));
            QTRY_VERIFY(!item("inputHubPage"));
            m_run->settle();
        }
    }

    // A numpad expense with its toast; a budget, then an expense that
    // crosses its warning line: the warning toast and the in-app notice.
    void journey2_numpadAndBudget()
    {
        // Qt Test goes on to the next function after a failure. This check stops the journey at
        // once with the real reason when there is no account, instead of letting it time out on a
        // missing page.
        QVERIFY2(signedIn(), "needs the account of journey 1");
        const char *j = "2 numpad and budget";
        {
            JourneyStep step(j, "numpad expense", m_w->window(), m_server.get());
            QVERIFY(openHub());
            QVERIFY(pickCategory("manualCategoryChip", QStringLiteral("Transportasi")));
            QVERIFY(numpad({"2", "5", "000"}));
            QCOMPARE(textOf("manualAmount"), QStringLiteral("Rp 25.000"));
            QVERIFY(tap("numpadSave"));
            QTRY_VERIFY(!item("inputHubPage"));
            QTRY_COMPARE(toast(), QStringLiteral("Berhasil Disimpan"));
            QCOMPARE(toastType(), QStringLiteral("success"));
            // Read without waiting: by the time the toast says the entry is saved, the row has to
            // be in the database. The push to the server comes later and is waited for separately.
            const QList<SqlRow> stored = transactionRows();
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored[0].value(QStringLiteral("amount")).toLongLong(), 25000);
            QCOMPARE(stored[0].value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
            QCOMPARE(stored[0].value(QStringLiteral("is_expense")).toLongLong(), 1);
            // The newest notice comes first in the list. value(0) gives an empty notice when the
            // list is empty, so the comparison fails cleanly instead of reading past the end.
            QCOMPARE(notices().value(0).title, QStringLiteral("Pengeluaran Dicatat"));
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(25000).size(), 1, kServerWait);
            QCOMPARE(serverTransactions(25000)[0].value(QStringLiteral("category")).toString(),
                     QStringLiteral("Transportasi"));
            // The local mark is set after the server has taken the record, so it gets its own wait
            // even though the record is already visible on the server.
            QTRY_COMPARE(transactionRows()[0].value(QStringLiteral("is_synced")).toLongLong(), 1);
            // The dashboard's list shows it.
            QTRY_VERIFY(showsText(QStringLiteral("Transportasi"), "recentTransactions"));
        }
        {
            JourneyStep step(j, "budget", m_w->window(), m_server.get());
            QVERIFY(tap("budgetCreateButton"));
            QTRY_VERIFY(shown("budgetPage"));
            QTest::qWait(450);
            QVERIFY(tap("budgetAddButton"));
            QTRY_VERIFY(shown("budgetForm"));
            QTest::qWait(700);
            QVERIFY(pickCategory("budgetCategoryField", QStringLiteral("Makanan")));
            QCOMPARE(textOf("budgetCategoryName"), QStringLiteral("Makanan"));
            // The digits are typed plain and the field groups them itself: 100000 reads "100.000".
            // The warning line is left at its default, shown as 80% and stored as the fraction
            // 0.8.
            QVERIFY(focusAndType("budgetAmountInput", QStringLiteral("100000")));
            QCOMPARE(textOf("budgetAmountInput"), QStringLiteral("100.000"));
            QCOMPARE(textOf("budgetThresholdText"), QStringLiteral("80%"));
            QVERIFY(tap("budgetSaveButton"));
            QTRY_VERIFY(!item("budgetForm"));
            QTRY_COMPARE(toast(), QStringLiteral("Anggaran berhasil ditambahkan"));
            const QList<SqlRow> budgets =
                rows(QStringLiteral("SELECT * FROM budgets WHERE user_id = ? AND is_deleted = 0"), {m_userId});
            QCOMPARE(budgets.size(), 1);
            QCOMPARE(budgets[0].value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
            QCOMPARE(budgets[0].value(QStringLiteral("amount")).toLongLong(), 100000);
            QCOMPARE(budgets[0].value(QStringLiteral("warning_threshold")).toDouble(), 0.8);
            QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("budgets")).size(), 1, kServerWait);
            QCOMPARE(serverRecords(QStringLiteral("budgets"))[0].value(QStringLiteral("amount")).toDouble(), 100000.0);
            QTRY_VERIFY(shown("budgetPageRow"));
            QVERIFY(tap("pageBackButton", "budgetPage"));
            QTRY_VERIFY(!item("budgetPage"));
        }
        {
            JourneyStep step(j, "expense across the warning line", m_w->window(), m_server.get());
            ToastController::instance()->dismiss();
            QVERIFY(openHub());
            QVERIFY(pickCategory("manualCategoryChip", QStringLiteral("Makanan")));
            QVERIFY(numpad({"8", "5", "000"}));
            QVERIFY(tap("numpadSave"));
            QTRY_VERIFY(!item("inputHubPage"));
            QTRY_COMPARE(toast(), QStringLiteral("Anggaran Makanan sudah mencapai 80%! (Rp 85.000 / Rp 100.000)"));
            QCOMPARE(toastType(), QStringLiteral("warning"));
            QCOMPARE(transactionRows().size(), 2);
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(85000).size(), 1, kServerWait);

            // The notice in the list behind the bell.
            const QString title = QStringLiteral("Anggaran Hampir Habis (80%!)");
            const QString body = QStringLiteral(
                "Pengeluaran Makanan bulan ini (Rp 85.000) telah mencapai 80% dari batas anggaran (Rp 100.000).");
            // Searches the whole list instead of looking at the first entry, so the check does not
            // depend on the order in which the expense's own notice and the budget's notice were
            // added.
            QVERIFY(std::any_of(notices().cbegin(), notices().cend(),
                                [&](const AppNotification &n) { return n.title == title && n.body == body; }));
            QVERIFY(noticeListed(title, body));
            m_run->settle();
        }
    }

    // A typed sentence becomes a proposal on the confirmation sheet; its
    // amount and date are edited and it is saved. A gallery receipt becomes
    // a proposal that "Batal" leaves queued, with the user's file kept. A
    // model answer that is no JSON and a file that is no picture end in
    // failed tasks with their messages, and nothing is stored.
    void journey3_sentenceAndReceipt()
    {
        QVERIFY2(signedIn(), "needs the account of journey 1");
        const char *j = "3 sentence and receipt";
        // Two rows exist at this point. The journey compares against this count because exactly
        // one of its four attempts, the edited proposal, may add a row.
        const int storedBefore = int(transactionRows().size());
        QDate picked;
        {
            JourneyStep step(j, "sentence to proposal", m_w->window(), m_server.get());
            m_mimo->clearRequests();
            // The reply depends on the typed sentence being in the prompt. Any other request gets
            // an error, so the sheet can appear only if the user's words reached the service.
            m_answer = [](const FakeHttpRequest &r) {
                if (!promptOf(r).contains(QStringLiteral("beli kopi 50rb")))
                    return FakeHttpResponse(500, "unexpected", "text/plain");
                return FakeHttpResponse::json(
                    mimoAnswer(R"({"amount":50000,"isExpense":true,"category":"Makanan","note":"Kopi susu"})"));
            };
            QVERIFY(openHub(0));
            QVERIFY(focusAndType("aiTextField", QStringLiteral("beli kopi 50rb")));
            QVERIFY(tap("aiTextSendButton"));
            QTRY_VERIFY(!item("inputHubPage"));
            QTRY_VERIFY_WITH_TIMEOUT(sheetShown(), kServerWait);
            QTest::qWait(400); // the sheet's entrance
            // One sentence must cost one request. The key in its header is the one given to the
            // server's environment, which shows that the device received its configuration from
            // the server.
            QCOMPARE(m_mimo->requests().size(), 1);
            QCOMPARE(m_mimo->requests()[0].header("authorization"), "Bearer " + kMimoKey.toUtf8());
            QCOMPARE(textOf("confirmAmountRowValue"), QStringLiteral("Rp 50.000"));
            QCOMPARE(textOf("confirmCategoryRowValue"), QStringLiteral("Makanan"));
            QCOMPARE(textOf("confirmNoteRowValue"), QStringLiteral("Kopi susu"));
            QCOMPARE(app()->pendingTransactionProvider()->count(), 1);
            QCOMPARE(notices().value(0).title, QStringLiteral("Transaksi Perlu Konfirmasi"));
            QCOMPARE(notices().value(0).body, QStringLiteral("-Rp 50.000 \u2022 Makanan (Kopi susu)"));
            // A proposal is not a transaction yet: the row count stays the same until the user
            // saves.
            QCOMPARE(int(transactionRows().size()), storedBefore);
        }
        {
            JourneyStep step(j, "edit amount", m_w->window(), m_server.get());
            QVERIFY(tap("confirmAmountRow"));
            QTRY_VERIFY(shown("editAmountField"));
            QTest::qWait(350);
            QCOMPARE(textOf("editAmountField"), QStringLiteral("50.000"));
            QVERIFY(focusAndType("editAmountField", QStringLiteral("60000")));
            QCOMPARE(textOf("editAmountField"), QStringLiteral("60.000"));
            QVERIFY(tap("editAmountSave"));
            QTRY_VERIFY(!item("editAmountSheet"));
            QTRY_COMPARE(textOf("confirmAmountRowValue"), QStringLiteral("Rp 60.000"));
        }
        {
            JourneyStep step(j, "edit date", m_w->window(), m_server.get());
            const QDate now = QDate::currentDate();
            // Picks the 1st, or the 2nd when today is the 1st, so the date always differs from
            // today's and really has to be changed. It stays in the current month, because the
            // budget check below and the month's figures in journey 6 count this expense.
            picked = QDate(now.year(), now.month(), now.day() == 1 ? 2 : 1);
            QVERIFY(tap("confirmDateRow"));
            QTRY_VERIFY(shown("datePickerGrid"));
            QTest::qWait(350);
            // The day's number in the month grid (days of other months are hidden).
            const QList<QQuickItem *> days = itemsShowing(item("datePickerGrid"), QString::number(picked.day()));
            // Exactly one visible text must match the day number, otherwise the click could hit a
            // different item. The cell was found by its text and not by an object name, so tap()
            // cannot be used and the click goes to its centre in window coordinates.
            QCOMPARE(days.size(), 1);
            QQuickItem *cell = days[0];
            const QPointF centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
            QTest::mouseClick(m_w->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            QTest::qWait(100);
            QVERIFY(tap("datePickerConfirm"));
            QTRY_VERIFY(!item("datePickerGrid"));
            // Compared by its beginning, as the row may show more after the date. The expected
            // text is formatted with the Indonesian locale, so it does not depend on the machine's
            // language.
            const QString shownDate = textOf("confirmDateRowValue");
            QVERIFY2(
                shownDate.startsWith(
                    QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(picked, QStringLiteral("dd MMM yyyy"))),
                qPrintable(shownDate));
        }
        {
            JourneyStep step(j, "save the proposal", m_w->window(), m_server.get());
            ToastController::instance()->dismiss();
            QVERIFY(tap("confirmSaveButton"));
            QTRY_VERIFY(!item("transactionConfirmationSheet"));
            QCOMPARE(app()->pendingTransactionProvider()->count(), 0);
            // 85,000 spent on food before: the saving crosses the limit.
            QTRY_COMPARE(toast(), QStringLiteral("Anggaran Makanan MELAMPAUI BATAS! (Rp 145.000 / Rp 100.000)"));
            QCOMPARE(toastType(), QStringLiteral("error"));
            // The last row by id is the new one. It must carry the edited amount and date together
            // with the category and note the model proposed, which shows that an edit does not
            // reset the other fields.
            const QList<SqlRow> stored = transactionRows();
            QCOMPARE(int(stored.size()), storedBefore + 1);
            const SqlRow &row = stored.constLast();
            QCOMPARE(row.value(QStringLiteral("amount")).toLongLong(), 60000);
            QCOMPARE(row.value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
            QCOMPARE(row.value(QStringLiteral("note")).toString(), QStringLiteral("Kopi susu"));
            QVERIFY(row.value(QStringLiteral("date")).toString().startsWith(picked.toString(Qt::ISODate)));
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(60000).size(), 1, kServerWait);
            const QJsonObject record = serverTransactions(60000)[0];
            // local_id ties the server's record to the device's row, so this is a copy of that row
            // and not some other record of the same amount.
            QCOMPARE(record.value(QStringLiteral("local_id")).toInteger(),
                     row.value(QStringLiteral("id")).toLongLong());
            QCOMPARE(record.value(QStringLiteral("note")).toString(), QStringLiteral("Kopi susu"));
            QVERIFY(std::any_of(notices().cbegin(), notices().cend(), [](const AppNotification &n) {
                return n.title == QStringLiteral("Anggaran Melampaui Batas (100%!)");
            }));
            // The count is read again after the outstanding work has ended, because a second push
            // of the same row would arrive after the first wait was already satisfied.
            m_run->settle();
            QCOMPARE(serverTransactions(60000).size(), 1);
        }
        {
            JourneyStep step(j, "sentence answered without JSON", m_w->window(), m_server.get());
            m_mimo->clearRequests();
            // A successful reply with the wrong content: the status and the envelope are fine, but
            // the text holds no JSON to read a transaction from. It tests the parsing, not the
            // connection.
            m_answer = [](const FakeHttpRequest &) {
                return FakeHttpResponse::json(mimoAnswer(QStringLiteral("Maaf, saya kurang paham maksudnya.")));
            };
            const int noticesBefore = int(notices().size());
            QVERIFY(openHub(0));
            QVERIFY(focusAndType("aiTextField", QStringLiteral("tolong catat yang tadi")));
            QVERIFY(tap("aiTextSendButton"));
            QTRY_VERIFY(!item("inputHubPage"));
            BackgroundTaskNotifier *tasks = app()->backgroundTaskProvider();
            // The empty test comes first because the task may not have been created yet when the
            // condition is first evaluated, and tasks()[0] needs an entry.
            QTRY_VERIFY_WITH_TIMEOUT(
                !tasks->tasks().isEmpty() && tasks->tasks()[0].status == BackgroundTaskStatus::failed, kServerWait);
            QCOMPARE(tasks->tasks()[0].message, QStringLiteral("Gagal memproses teks AI"));
            QCOMPARE(tasks->tasks()[0].error.value_or(QString()),
                     QStringLiteral("Gagal memproses teks. Silakan coba lagi."));
            QTRY_COMPARE(int(notices().size()), noticesBefore + 1);
            QCOMPARE(notices()[0].title, QStringLiteral("Gagal Mencatat AI"));
            QCOMPARE(notices()[0].body,
                     QStringLiteral("Catatan \"tolong catat yang tadi\" gagal diproses: Gagal memproses "
                                    "teks. Silakan coba lagi."));
            QVERIFY(noticeListed(notices()[0].title, notices()[0].body));
            // One answer, and no second model for an answer that came; the
            // card says the task failed.
            QCOMPARE(m_mimo->requests().size(), 1);
            QTRY_VERIFY(showsText(QStringLiteral("Gagal"), "dashboardBody"));
            QTRY_VERIFY(showsText(QStringLiteral("Coba Lagi"), "dashboardBody"));
            QVERIFY(!item("transactionConfirmationSheet"));
            QCOMPARE(app()->pendingTransactionProvider()->count(), 0);
            QCOMPARE(int(transactionRows().size()), storedBefore + 1);
            // Clears the failed task so that the next steps start with an empty task list.
            // Otherwise the wait for a failed task further down could be met by this old one.
            QVERIFY(tap("taskDismissButton", "dashboardBody"));
            QTRY_VERIFY(tasks->tasks().isEmpty());
        }
        // Created outside the steps because later steps check that the user's own file is still
        // there after a scan was cancelled and after another one failed.
        const QString receipt = userFile(QStringLiteral("struk_belanja.jpg"), true);
        {
            JourneyStep step(j, "gallery receipt to proposal", m_w->window(), m_server.get());
            m_mimo->clearRequests();
            // The fake decodes the picture before it answers and refuses one it cannot read. A
            // proposal therefore proves that a readable image made the whole way from the file
            // into the request.
            m_answer = [](const FakeHttpRequest &r) {
                if (QImage::fromData(imageOf(r)).isNull())
                    return FakeHttpResponse(400, R"({"error":{"message":"invalid image"}})");
                return FakeHttpResponse::json(
                    mimoAnswer(R"({"amount":42000,"isExpense":true,"category":"Belanja","note":"Indomaret"})"));
            };
            // The answer has to be queued before the tap, since the picker takes it when the
            // button calls it.
            m_picker.answers << FakeImagePicker::Answer::file(receipt);
            QVERIFY(openHub(1));
            QVERIFY(tap("scanGalleryButton"));
            QTRY_VERIFY(!item("inputHubPage"));
            QCOMPARE(m_picker.calls.size(), 1);
            QCOMPARE(m_picker.calls[0].source, ImageSource::gallery);
            QTRY_VERIFY_WITH_TIMEOUT(sheetShown(), kServerWait);
            QTest::qWait(400);
            QCOMPARE(m_mimo->requests().size(), 1);
            QVERIFY(!QImage::fromData(imageOf(m_mimo->requests()[0])).isNull());
            QCOMPARE(textOf("confirmAmountRowValue"), QStringLiteral("Rp 42.000"));
            QCOMPARE(textOf("confirmCategoryRowValue"), QStringLiteral("Belanja"));
            QCOMPARE(notices().value(0).title, QStringLiteral("Struk Perlu Konfirmasi"));
        }
        {
            JourneyStep step(j, "Batal keeps the proposal", m_w->window(), m_server.get());
            QVERIFY(tap("confirmCancelButton"));
            QTRY_VERIFY(!item("transactionConfirmationSheet"));
            // The cancelled proposal is still pending, so the sheet could be brought up again. The
            // pause and the second check show that it stays closed.
            QTest::qWait(300);
            QVERIFY(!item("transactionConfirmationSheet"));
            QCOMPARE(app()->pendingTransactionProvider()->count(), 1);
            QCOMPARE(app()->pendingTransactionProvider()->pending()[0].transaction.amount, qint64(42000));
            QCOMPARE(int(transactionRows().size()), storedBefore + 1);
            QVERIFY(serverTransactions(42000).isEmpty());
            QVERIFY(QFile::exists(receipt));
        }
        {
            // Leaves the previous step's answer in place. That handler responds with status 400 to
            // a request without a decodable image, so the text file cannot produce a proposal
            // there either.
            JourneyStep step(j, "receipt file that is no picture", m_w->window(), m_server.get());
            const QString notPicture = userFile(QStringLiteral("catatan_belanja.jpg"), false);
            m_mimo->clearRequests();
            m_picker.answers << FakeImagePicker::Answer::file(notPicture);
            QVERIFY(openHub(1));
            QVERIFY(tap("scanGalleryButton"));
            QTRY_VERIFY(!item("inputHubPage"));
            BackgroundTaskNotifier *tasks = app()->backgroundTaskProvider();
            QTRY_VERIFY_WITH_TIMEOUT(
                !tasks->tasks().isEmpty() && tasks->tasks()[0].status == BackgroundTaskStatus::failed, kServerWait);
            // The message the user ends up with is the one from local OCR, which says that it
            // works on Android and iOS only. On the desktop this is the expected end of a scan
            // that the model did not solve.
            const QString reader = QStringLiteral(
                "Scan struk luring (local OCR) saat ini hanya didukung di perangkat Android & iOS. Silakan gunakan "
                "emulator/perangkat mobile atau input manual.");
            QCOMPARE(tasks->tasks()[0].message, QStringLiteral("Gagal memproses struk"));
            QCOMPARE(tasks->tasks()[0].error.value_or(QString()), reader);
            QCOMPARE(notices()[0].title, QStringLiteral("Gagal Membaca Struk"));
            QCOMPARE(notices()[0].body, QStringLiteral("Analisis struk gagal: ") + reader);
            QVERIFY(noticeListed(notices()[0].title, notices()[0].body));
            QTRY_VERIFY(showsText(QStringLiteral("Coba Lagi"), "dashboardBody"));
            // Nothing stored, nothing queued beyond the kept proposal, both files kept.
            QVERIFY(!item("transactionConfirmationSheet"));
            QCOMPARE(app()->pendingTransactionProvider()->count(), 1);
            QCOMPARE(int(transactionRows().size()), storedBefore + 1);
            QVERIFY(QFile::exists(notPicture));
            QVERIFY(QFile::exists(receipt));
            QVERIFY(tap("taskDismissButton", "dashboardBody"));
            QTRY_VERIFY(tasks->tasks().isEmpty());
            QVERIFY(QFile::exists(notPicture));
            m_run->settle();
            // Counts all of the user's transactions on the server: the two of journey 2 and the
            // saved proposal, 3 in total. The queued 42,000 must not be among them.
            QCOMPARE(serverRecords(QStringLiteral("transactions_sync")).size(), storedBefore + 1);
        }
    }

    // The chat answers a question from the fake model and records the
    // transaction of a sentence at once, here and on the server.
    void journey4_chat()
    {
        QVERIFY2(signedIn(), "needs the account of journey 1");
        const char *j = "4 chat";
        const int storedBefore = int(transactionRows().size());
        const auto chatRows = [&] {
            return rows(QStringLiteral("SELECT text, is_user FROM chat_messages WHERE user_id = ? ORDER BY id"),
                        {m_userId});
        };
        // The chat may already hold messages, so the checks count from here: a question and its
        // answer add 2 rows, and the second exchange brings it to 4.
        const int chatBefore = int(chatRows().size());
        // One handler serves both steps. The transaction sentence is tested first so that it wins
        // even if the second prompt also carries the earlier question. A prompt with neither text
        // gets an error.
        m_answer = [](const FakeHttpRequest &r) {
            const QString prompt = promptOf(r);
            if (prompt.contains(QStringLiteral("naik ojek 20rb")))
                return FakeHttpResponse::json(mimoAnswer(
                    R"({"type":"transaction","amount":20000,"isExpense":true,"category":"Transportasi","note":"Naik ojek"})"));
            if (prompt.contains(QStringLiteral("berapa pengeluaranku bulan ini")))
                return FakeHttpResponse::json(mimoAnswer(
                    R"({"type":"question","answer":"Bulan ini pengeluaranmu Rp 170.000, paling banyak untuk Makanan."})"));
            return FakeHttpResponse(500, "unexpected", "text/plain");
        };
        {
            JourneyStep step(j, "question", m_w->window(), m_server.get());
            QVERIFY(tap("sideBarChatToggle"));
            QTRY_VERIFY(shown("desktopChatPanel") && shown("chatField", "desktopChatPanel"));
            QTest::qWait(400);
            QVERIFY(focusAndType("chatField", QStringLiteral("berapa pengeluaranku bulan ini"), "desktopChatPanel"));
            QVERIFY(tap("chatActionButton", "desktopChatPanel"));
            QTRY_VERIFY_WITH_TIMEOUT(
                showsTextContaining(QStringLiteral("paling banyak untuk Makanan"), "desktopChatPanel"), kServerWait);
            // The answer can be on screen before both messages are stored, so the row count is
            // waited for. The question then sits at index chatBefore with is_user 1, and the
            // answer right after it with is_user 0.
            QTRY_COMPARE(int(chatRows().size()), chatBefore + 2);
            const QList<SqlRow> chat = chatRows();
            QCOMPARE(chat[chatBefore].value(QStringLiteral("text")).toString(),
                     QStringLiteral("berapa pengeluaranku bulan ini"));
            QCOMPARE(chat[chatBefore].value(QStringLiteral("is_user")).toLongLong(), 1);
            QCOMPARE(chat[chatBefore + 1].value(QStringLiteral("text")).toString(),
                     QStringLiteral("Bulan ini pengeluaranmu Rp 170.000, paling banyak untuk Makanan."));
            QCOMPARE(chat[chatBefore + 1].value(QStringLiteral("is_user")).toLongLong(), 0);
            // The model was given the month's figures with the question.
            QVERIFY(promptOf(m_mimo->requests().constLast()).contains(QStringLiteral("170")));
            QCOMPARE(int(transactionRows().size()), storedBefore);
        }
        {
            JourneyStep step(j, "transaction sentence", m_w->window(), m_server.get());
            QVERIFY(focusAndType("chatField", QStringLiteral("naik ojek 20rb"), "desktopChatPanel"));
            QVERIFY(tap("chatActionButton", "desktopChatPanel"));
            QTRY_VERIFY_WITH_TIMEOUT(
                showsTextContaining(QStringLiteral("Transaksi berhasil dicatat"), "desktopChatPanel"), kServerWait);
            // In the chat a sentence is recorded directly, with no confirmation sheet, unlike the
            // sentence field of the input hub in journey 3.
            QTRY_COMPARE(int(transactionRows().size()), storedBefore + 1);
            // A copy, not a reference: transactionRows() returns a temporary list, and a reference
            // into it would be left dangling after this statement.
            const SqlRow row = transactionRows().constLast();
            QCOMPARE(row.value(QStringLiteral("amount")).toLongLong(), 20000);
            QCOMPARE(row.value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
            QCOMPARE(row.value(QStringLiteral("note")).toString(), QStringLiteral("Naik ojek"));
            QCOMPARE(row.value(QStringLiteral("is_expense")).toLongLong(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(20000).size(), 1, kServerWait);
            QCOMPARE(serverTransactions(20000)[0].value(QStringLiteral("category")).toString(),
                     QStringLiteral("Transportasi"));
            QTRY_COMPARE(int(chatRows().size()), chatBefore + 4);
            QVERIFY(tap("chatCloseButton", "desktopChatPanel"));
            // Tests visibility and not absence, so the check also holds when the panel is merely
            // hidden and stays in the item tree.
            QTRY_VERIFY(!shown("desktopChatPanel"));
            m_run->settle();
            QCOMPARE(serverTransactions(20000).size(), 1);
        }
    }

    // An income, a goal created and saved into: the goal raised, one
    // "Investasi" expense, the cash balance lower by the amount once.
    void journey5_goal()
    {
        QVERIFY2(signedIn(), "needs the account of journey 1");
        const char *j = "5 goal";
        // 25,000 + 85,000 + 60,000 + 20,000 spent so far.
        const qint64 spent = 190000;
        {
            JourneyStep step(j, "income", m_w->window(), m_server.get());
            ToastController::instance()->dismiss();
            QVERIFY(openHub());
            // The type is switched before the category is chosen, because "Gaji" belongs to the
            // income categories.
            QVERIFY(tap("typeIncome"));
            QVERIFY(pickCategory("manualCategoryChip", QStringLiteral("Gaji")));
            QVERIFY(numpad({"1", "000", "000"}));
            QCOMPARE(textOf("manualAmount"), QStringLiteral("Rp 1.000.000"));
            QVERIFY(tap("numpadSave"));
            QTRY_VERIFY(!item("inputHubPage"));
            QTRY_COMPARE(toast(), QStringLiteral("Berhasil Disimpan"));
            // 1,000,000 - 190,000 leaves 810,000. The provider's value and the text on the
            // dashboard are checked separately, so a stale display would be noticed even with a
            // correct sum.
            QTRY_COMPARE(app()->totalBalanceProvider(), 1000000 - spent);
            QTRY_COMPARE(textOf("balanceAmount"), CurrencyFormat::full(1000000 - spent));
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(1000000).size(), 1, kServerWait);
            QCOMPARE(serverTransactions(1000000)[0].value(QStringLiteral("is_expense")).toBool(), false);
        }
        {
            JourneyStep step(j, "create goal", m_w->window(), m_server.get());
            ToastController::instance()->dismiss();
            QVERIFY(tap("goalsCreateButton"));
            QTRY_VERIFY(shown("savingsGoalsPage"));
            QTest::qWait(450);
            QVERIFY(tap("goalsAddButton"));
            QTRY_VERIFY(shown("goalForm"));
            QTest::qWait(700);
            QVERIFY(focusAndType("goalNameInput", QStringLiteral("Laptop Baru")));
            QVERIFY(focusAndType("goalAmountInput", QStringLiteral("5000000")));
            QCOMPARE(textOf("goalAmountInput"), QStringLiteral("5.000.000"));
            QVERIFY(tap("goalSaveButton"));
            QTRY_VERIFY(!item("goalForm"));
            QTRY_COMPARE(toast(), QStringLiteral("Target menabung berhasil dibuat!"));
            const QList<SqlRow> goals =
                rows(QStringLiteral("SELECT * FROM goals WHERE user_id = ? AND is_deleted = 0"), {m_userId});
            QCOMPARE(goals.size(), 1);
            QCOMPARE(goals[0].value(QStringLiteral("name")).toString(), QStringLiteral("Laptop Baru"));
            QCOMPARE(goals[0].value(QStringLiteral("target_amount")).toLongLong(), 5000000);
            // A new goal starts empty, which is why the next step expects the full 5,000,000 as
            // the amount still missing.
            QCOMPARE(goals[0].value(QStringLiteral("current_amount")).toLongLong(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(serverRecords(QStringLiteral("goals")).size(), 1, kServerWait);
            QTRY_VERIFY(showsText(QStringLiteral("Laptop Baru"), "savingsGoalsPage"));
        }
        {
            JourneyStep step(j, "save into the goal", m_w->window(), m_server.get());
            ToastController::instance()->dismiss();
            QVERIFY(tap("goalsPageSaveButton"));
            QTRY_VERIFY(shown("allocateForm"));
            QTest::qWait(700);
            // The form offers the cash balance of 810,000 as the money available. It must agree
            // with the dashboard, as both are compared with the same formula.
            QCOMPARE(textOf("allocateCash"), CurrencyFormat::full(1000000 - spent));
            QCOMPARE(textOf("allocateRemaining"), QStringLiteral("Rp 5.000.000"));
            QVERIFY(focusAndType("allocateAmountInput", QStringLiteral("200000")));
            QVERIFY(tap("allocateConfirmButton"));
            QTRY_VERIFY(!item("allocateForm"));
            QTRY_COMPARE(toast(), QStringLiteral("Berhasil menabung Rp 200.000 untuk Laptop Baru! \U0001F389"));
            // The query runs again at each try until the goal shows the new amount. value(0) gives
            // an empty row when nothing is found, so a try with no result counts as 0 and the wait
            // continues.
            QTRY_COMPARE(rows(QStringLiteral("SELECT current_amount FROM goals WHERE user_id = ?"), {m_userId})
                             .value(0)
                             .value(QStringLiteral("current_amount"))
                             .toLongLong(),
                         200000);
            // A lambda, because the same query is needed twice: right after saving and again when
            // all work has ended. The fixed category and the expense flag single out the entry
            // that a saving creates.
            const auto savings = [&] {
                return rows(QStringLiteral("SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 0 AND "
                                           "is_expense = 1 AND category = 'Investasi'"),
                            {m_userId});
            };
            QCOMPARE(savings().size(), 1);
            QCOMPARE(savings()[0].value(QStringLiteral("amount")).toLongLong(), 200000);
            QCOMPARE(savings()[0].value(QStringLiteral("note")).toString(),
                     QStringLiteral("Menabung target: Laptop Baru"));
            // Money put aside leaves the cash balance as an expense: 810,000 - 200,000 = 610,000.
            // If the goal's amount were subtracted in addition to the expense, the balance would
            // be 410,000.
            QTRY_COMPARE(app()->totalBalanceProvider(), 1000000 - spent - 200000);
            QTRY_COMPARE_WITH_TIMEOUT(
                serverRecords(QStringLiteral("goals")).value(0).value(QStringLiteral("current_amount")).toDouble(),
                200000.0, kServerWait);
            QTRY_COMPARE_WITH_TIMEOUT(serverTransactions(200000).size(), 1, kServerWait);
            QCOMPARE(serverTransactions(200000)[0].value(QStringLiteral("category")).toString(),
                     QStringLiteral("Investasi"));

            // Once: after every push has ended and back on the dashboard.
            m_run->settle();
            QVERIFY(tap("pageBackButton", "savingsGoalsPage"));
            QTRY_VERIFY(!item("savingsGoalsPage"));
            QTRY_COMPARE(textOf("balanceAmount"), CurrencyFormat::full(1000000 - spent - 200000));
            QCOMPARE(app()->totalBalanceProvider(), 1000000 - spent - 200000);
            QCOMPARE(savings().size(), 1);
            QCOMPARE(serverTransactions(200000).size(), 1);
            QTRY_VERIFY(showsText(QStringLiteral("Laptop Baru"), "savingsGoalsCard"));
        }
    }

    // The summary's figures of the month; an insight from the model, then
    // with the model failing the rule-based text.
    void journey6_summaryAndInsight()
    {
        QVERIFY2(signedIn(), "needs the account of journey 1");
        const char *j = "6 summary and insight";
        // The stored insight has a key of its own for each user, built from the user's id.
        const QString insightKey = QStringLiteral("ai_insight_text_") + m_userId;
        {
            JourneyStep step(j, "figures", m_w->window(), m_server.get());
            QVERIFY(goToTab(1));
            QTRY_VERIFY(shown("cashflowCard"));
            QTest::qWait(600); // the cards' entrance
            // The expenses are the 190,000 spent plus the 200,000 saved into the goal, and
            // 1,000,000 - 390,000 gives the net 610,000, shown with its plus sign. The figures are
            // right only if all earlier journeys passed and their dates lie in the current month.
            QCOMPARE(textOf("cashflowIncome"), QStringLiteral("Rp 1.000.000"));
            QCOMPARE(textOf("cashflowExpense"), QStringLiteral("Rp 390.000"));
            QCOMPARE(textOf("cashflowNet"), QStringLiteral("+Rp 610.000"));
            QCOMPARE(textOf("trendTotal").isEmpty(), false);
        }
        {
            JourneyStep step(j, "insight from the model", m_w->window(), m_server.get());
            const QString insight =
                QStringLiteral("Pengeluaranmu bulan ini terkendali. Sisihkan 10% gaji untuk tabungan.");
            m_mimo->clearRequests();
            // An insight is free text, so this reply holds no JSON inside the message. The lambda
            // copies the text because the handler stays installed after this block has ended.
            m_answer = [insight](const FakeHttpRequest &) { return FakeHttpResponse::json(mimoAnswer(insight)); };
            QVERIFY(tap("aiInsightRefresh"));
            QTRY_COMPARE_WITH_TIMEOUT(textOf("aiInsightText"), insight, kServerWait);
            QCOMPARE(m_mimo->requests().size(), 1);
            // The text is also kept in the preferences, and the next step checks that the fallback
            // text replaces it there.
            QCOMPARE(m_run->services->preferences->text(insightKey).value_or(QString()), insight);
        }
        {
            JourneyStep step(j, "model failing", m_w->window(), m_server.get());
            m_mimo->clearRequests();
            m_answer = [](const FakeHttpRequest &) { return FakeHttpResponse(503, "busy", "text/plain"); };
            // The fallback is built from the user's own figures, with 390,000 shortened to "Rp
            // 390K". Its text differs from the model's insight, so the wait below cannot be met by
            // the old text still on display.
            const QString rule = QStringLiteral(
                "Pengeluaran bulan ini mencapai Rp 390K. Polamu cukup sehat sejauh ini. Lanjutkan menabung!");
            QVERIFY(tap("aiInsightRefresh"));
            QTRY_COMPARE_WITH_TIMEOUT(textOf("aiInsightText"), rule, kServerWait);
            // Asks for at least one request and not for an exact number, so the test allows the
            // service to be tried again before the rule takes over. It does prove that the
            // fallback came after an attempt.
            QVERIFY(!m_mimo->requests().isEmpty());
            // The user must not see an error when a fallback text is available.
            QVERIFY(!shown("aiInsightError"));
            QCOMPARE(m_run->services->preferences->text(insightKey).value_or(QString()), rule);
        }
    }
};

int main(int argc, char **argv)
{
    // The application object is created before the test object and so outlives it. Objects on the
    // stack are destroyed in reverse order, and the window and its items need the application
    // while they exist.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestJourneysDaily journeys;
    // The result is 0 when everything passed, and it becomes the process's exit code, which tells
    // the test runner whether the run succeeded.
    return QTest::qExec(&journeys, argc, argv);
}
#include "test_journeys_daily.moc"
