// The profile tab's two server paths: the avatar (a large photo uploaded at
// 512 pixels at most, the user's own file untouched) and the reset of every
// transaction (local rows and backend records gone, budgets and goals kept).
#include "app_run.h"
#include "coro_wait.h"
#include "fake_image_picker.h"
#include "no_task_services.h"
#include "pb_test_server.h"
#include "sync_test_device.h"
#include "test_main_support.h"
#include "core/config/env_config.h"
#include "core/platform/preferences.h"
#include "data/services/pocketbase/secure_store.h"
#include "data/services/sync/sync_service.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/profile/privacy_security_page.h"
#include "presentation/profile/profile_page.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QNetworkReply>
#include <QtTest>

namespace {
// Used both to create the accounts and to sign in to them.
const QString kPassword = QStringLiteral("rahasia-123456");

// SHA-256 over the file's whole content. Equal digests before and after the upload show that the
// picked photo was not scaled or rewritten in place.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A hidden toast reads as an empty string, so one comparison with the expected message checks both
// that the toast is showing and what it says.
QString toast()
{
    return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
}
} // namespace

class TestProfileServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // One backend for both tests. They use different addresses, so each has an account of its own.
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<Preferences> m_prefs;

    // Lists the collection across all users, up to 500 records on one page. The checks for exactly
    // 3 and for none therefore rely on the avatar test adding no transactions to the shared
    // server.
    QList<QJsonObject> records(const QString &collection)
    {
        QList<QJsonObject> all;
        // The superuser token gets past the per-user access rules, so the answer shows what is
        // stored and not what the signed-in user may see.
        const QJsonObject answer =
            m_server->request("GET", QStringLiteral("/api/collections/%1/records?perPage=500").arg(collection), {},
                              m_server->superuserToken());
        for (const QJsonValue &v : answer.value(QStringLiteral("items")).toArray())
            all.append(v.toObject());
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_prefs = TestSupport::installThemeHolders(m_dir.filePath(QStringLiteral("theme.ini")), this);
        // The server has to be up before its address goes into the configuration. AppRun is handed
        // no address by the first test, while the second passes baseUrl() to its device directly.
        m_server = std::make_unique<PbTestServer>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + m_server->baseUrl());
    }
    void cleanupTestCase()
    {
        m_server.reset();
        EnvConfig::resetForTesting();
    }

    // Runs the whole way of a photo: sign in, pick through the fake picker, upload, then fetch the
    // stored picture back from the avatar URL and measure it.
    void largePhotoIsUploadedSmall()
    {
        const QString email = QStringLiteral("avatar.besar@example.com");
        QVERIFY(!m_server->createUser(email, kPassword, QStringLiteral("Ayu")).isEmpty());
        // Credentials stay in memory and both files lie in the temporary folder, so the run starts
        // signed out and leaves nothing behind.
        auto run = std::make_unique<TestSupport::AppRun>(std::make_shared<MemorySecureStore>(),
                                                         m_dir.filePath(QStringLiteral("avatar.db")),
                                                         m_dir.filePath(QStringLiteral("avatar.ini")));
        AuthNotifier *auth = run->auth();
        TestSupport::wait(auth->login(email, kPassword));
        QVERIFY(auth->user());

        const QString photo = m_dir.filePath(QStringLiteral("liburan.png"));
        QImage big(3000, 2000, QImage::Format_RGB32);
        big.fill(QColor(200, 120, 40));
        QVERIFY(big.save(photo));
        // Taken before the picker hands the path out; a later digest would have nothing to compare
        // with.
        const QByteArray before = digest(photo);
        FakeImagePicker picker;
        picker.answers.append(FakeImagePicker::Answer::file(photo));
        ImagePicker::setInstance(&picker);
        ProfileController ctl;
        // Connected before the upload starts, or the first change would be missed.
        QSignalSpy busy(&ctl, &ProfileController::uploadingChanged);
        TestSupport::wait(ctl.pickAndUploadAvatar(ImageSource::gallery));
        // Cleared before the first check: a failing QCOMPARE returns from the test at once, and
        // the global instance would then point at a picker that no longer exists.
        ImagePicker::setInstance(nullptr);
        QCOMPARE(toast(), QStringLiteral("Foto profil berhasil diperbarui"));
        // One change when the upload starts and one when it ends; the next check confirms that it
        // ended in the idle state.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!ctl.isUploadingAvatar());
        QCOMPARE(digest(photo), before);
        // Our own copy is gone again.
        QVERIFY(QDir(ProfileController::avatarFolder()).entryList(QDir::Files).isEmpty());

        const QString avatarUrl = auth->user()->avatarUrl();
        QVERIFY(!avatarUrl.isEmpty());
        QNetworkAccessManager nam;
        QNetworkRequest request{QUrl(avatarUrl)};
        // Declared after nam, so it is deleted first. The manager is the reply's parent and would
        // otherwise delete it before this pointer does.
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const QImage uploaded = QImage::fromData(reply->readAll());
        // The longer side shrinks to 512 and the ratio is kept: 2000 * 512 / 3000 = 341.33, which
        // gives 341.
        QCOMPARE(uploaded.size(), QSize(512, 341));

        TestSupport::wait(auth->logout());
        run.reset();
    }

    // The transactions are first brought to the server, so that the reset has remote records to
    // delete, and a budget and a goal are added that must survive it.
    void resetDeletesLocallyAndOnTheServer()
    {
        const QString email = QStringLiteral("reset.semua@example.com");
        QVERIFY(!m_server->createUser(email, kPassword, QStringLiteral("Rina")).isEmpty());
        SyncTestDevice d(m_server->baseUrl());
        d.signIn(email, kPassword);
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{d.db.get(), d.sync.get(), d.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        sessions.setUser(d.userId);
        // The controller further down takes no arguments, so the sessions are registered with the
        // app before it is used.
        app.setUserSessions(&sessions);
        TransactionNotifier *holder = sessions.transactions();
        // The first load has to be over before anything is added, so that the additions do not mix
        // with it.
        QTRY_VERIFY_WITH_TIMEOUT(holder->state().isData(), 10000);
        // Gives 10000, 10001 and 10002 on 5, 6 and 7 March, three distinct transactions.
        for (int i = 0; i < 3; ++i)
            TestSupport::wait(holder->addTransaction(
                Transaction{.amount = 10000 + i,
                            .isExpense = true,
                            .category = QStringLiteral("Makanan"),
                            .date = QDateTime(QDate(2025, 3, 5 + i), QTime(12, 0), Qt::LocalTime)}));
        // Without this wait the reset could run before the pushes, and an empty collection
        // afterwards would prove nothing about remote deletion.
        QTRY_VERIFY_WITH_TIMEOUT(records(QStringLiteral("transactions_sync")).size() == 3, 20000);
        // Written straight into the local table as unsynced, without going through a holder.
        d.insert(QStringLiteral("budgets"), {{QStringLiteral("user_id"), d.userId},
                                             {QStringLiteral("category"), QStringLiteral("Makanan")},
                                             {QStringLiteral("amount"), qint64(100000)},
                                             {QStringLiteral("period"), QStringLiteral("monthly")},
                                             {QStringLiteral("warning_threshold"), 0.8},
                                             {QStringLiteral("is_synced"), qint64(0)},
                                             {QStringLiteral("is_deleted"), qint64(0)}});
        // The colour 0xFF3366CC is 4281558732, above the signed 32-bit range, hence qint64.
        d.insert(QStringLiteral("goals"), {{QStringLiteral("user_id"), d.userId},
                                           {QStringLiteral("name"), QStringLiteral("Laptop")},
                                           {QStringLiteral("target_amount"), qint64(9000000)},
                                           {QStringLiteral("current_amount"), qint64(0)},
                                           {QStringLiteral("deadline"), QStringLiteral("2025-12-31T00:00:00.000")},
                                           {QStringLiteral("icon_name"), QStringLiteral("laptop")},
                                           {QStringLiteral("color_value"), qint64(0xFF3366CC)},
                                           {QStringLiteral("is_synced"), qint64(0)},
                                           {QStringLiteral("is_deleted"), qint64(0)}});

        PrivacySecurityController ctl;
        TestSupport::wait(ctl.runResetTransactions());
        QCOMPARE(toast(), QStringLiteral("Semua data transaksi telah direset"));
        // The list must be empty as soon as the reset returns, while the server and the table are
        // polled for up to 20 s each.
        QVERIFY(holder->state().items.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(records(QStringLiteral("transactions_sync")).isEmpty(), 20000);
        // Binds the user's id to the single placeholder and reads the column named n, so each
        // statement needs both.
        auto count = [&](const QString &sql) {
            return TestSupport::wait(d.db->query(sql, {d.userId}))[0].value(u"n").toLongLong();
        };
        // Has no is_deleted condition: a row merely marked as deleted would still count, so the
        // rows must really be gone.
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("SELECT COUNT(*) AS n FROM transactions WHERE user_id = ?")), 0,
                                  20000);
        // Here the condition matters the other way round: the budget must be present and not
        // marked as deleted. The goal is checked likewise.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM budgets WHERE user_id = ? AND is_deleted = 0")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM goals WHERE user_id = ? AND is_deleted = 0")), 1);
        // sessions is declared after app and so destroyed before it; the app must let go of the
        // pointer first.
        app.setUserSessions(nullptr);
    }
};

QTEST_MAIN(TestProfileServer)
#include "test_profile_server.moc"
