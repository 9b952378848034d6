// The pull, the download and the sign-in restore run only for the user whose
// login the client holds. With another account's login (a newer sign-in)
// they must neither bring that account's records into this user's tables
// nor remove this user's synchronised rows; a remote delete goes only under
// its row's user's login. A login the server no longer takes (its password
// changed on another device) sees no records, so nothing may be taken as
// deleted under it. Against the real server.
#include "sync_test_device.h"

#include "fault_proxy.h"
#include "test_main_support.h"

#include <QSignalSpy>

namespace {
const QString password = QStringLiteral("rahasia-123456");

SqlRow txRow(const QString &user, qint64 amount, const QString &category)
{
    Transaction t{.userId = user,
                  .amount = amount,
                  .isExpense = true,
                  .category = category,
                  .date = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::LocalTime)};
    return t.toSqliteMap();
}
} // namespace

class TestSyncLoginGuard : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY(!m_server.createUser(QStringLiteral("ani@example.com"), password, QStringLiteral("Ani")).isEmpty());
        QVERIFY(!m_server.createUser(QStringLiteral("budi@example.com"), password, QStringLiteral("Budi")).isEmpty());
        // Budi's record, made on a device of his own.
        SyncTestDevice budi(m_server.baseUrl());
        budi.signIn(QStringLiteral("budi@example.com"), password);
        budi.insert(QStringLiteral("transactions"), txRow(budi.userId, 99000, QStringLiteral("Hiburan")));
        TestSupport::wait(budi.sync->syncPendingTransactions(budi.userId));
        QCOMPARE(budi.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")), 1);
    }

    void otherAccountsLoginTouchesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addRow("pull") << "pull";
        QTest::addRow("download") << "download";
        QTest::addRow("sign-in restore") << "restore";
    }
    void otherAccountsLoginTouchesNothing()
    {
        QFETCH(QString, step);
        SyncTestDevice d(m_server.baseUrl());
        d.signIn(QStringLiteral("ani@example.com"), password);
        const QString ani = d.userId;
        d.insert(QStringLiteral("transactions"), txRow(ani, 25000, QStringLiteral("Makanan")));
        TestSupport::wait(d.sync->syncPendingTransactions(ani));
        d.insert(QStringLiteral("transactions"), txRow(ani, 12000, QStringLiteral("Transportasi"))); // pending
        const QList<SqlRow> before = d.rows(QStringLiteral("transactions"));
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1 AND pb_id IS NOT NULL")), 1);

        // A newer sign-in of another account on the same client.
        d.signIn(QStringLiteral("budi@example.com"), password);
        QVERIFY(d.userId != ani);

        if (step == QStringLiteral("pull")) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "SyncEngine: Pull transactions skipped: the login belongs to another user");
            TestSupport::wait(d.sync->pullTransactions(ani));
        } else if (step == QStringLiteral("download")) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "SyncEngine: Download transactions_sync skipped: the login belongs to another user");
            const DownloadResult result = TestSupport::wait(d.engine->downloadAll(d.sync->transactionConfig(), ani));
            QVERIFY(!result.ok);
            QVERIFY(result.maps.isEmpty());
        } else {
            for (const char *word : {"transactions", "budgets", "goals", "categories"})
                QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Restore of %1 skipped: the login "
                                                                             "belongs to another user")
                                                                  .arg(QLatin1String(word))));
            SignInRestore restore(d.db.get(), d.sync.get());
            TestSupport::wait(restore.restoreAll(ani));
        }
        QVERIFY(d.rows(QStringLiteral("transactions")) == before);
    }

    // Ani deletes a row while a push holds the sync lock, and Budi signs in
    // on the same client before that push ends: the delete, run after it,
    // must not go under Budi's login (which cannot see Ani's record and
    // answers 404). The row stays marked, and Ani's next push deletes it.
    void deleteWaitingForThePushGoesUnderItsUsersLogin()
    {
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        SyncTestDevice d(proxy.baseUrl());
        const QString aniEmail = m_server.newUser(password);
        const QString budiEmail = m_server.newUser(password);
        d.signIn(aniEmail, password);
        const QString ani = d.userId;
        const qint64 deleted = d.insert(QStringLiteral("transactions"), txRow(ani, 41000, QStringLiteral("Makanan")));
        TestSupport::wait(d.sync->syncPendingTransactions(ani));
        const QString record = d.rows(QStringLiteral("transactions")).first().value(u"pb_id").toString();
        QVERIFY(!record.isEmpty());

        d.insert(QStringLiteral("transactions"), txRow(ani, 7000, QStringLiteral("Transportasi")));
        proxy.holdNext("POST /api/collections/transactions_sync/records");
        QCoro::Task<> push = d.sync->syncPendingTransactions(ani);
        QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));
        d.exec(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?"), {deleted});
        QCoro::Task<> remove = d.sync->deleteTransactionFromCloud(deleted);
        d.signIn(budiEmail, password);
        proxy.releaseHeld();
        TestSupport::wait(std::move(push));
        TestSupport::wait(std::move(remove));
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("id = ? AND is_deleted = 1"), {deleted}), 1);
        QCOMPARE(m_server
                     .request("GET", QStringLiteral("/api/collections/transactions_sync/records/") + record, {},
                              m_server.superuserToken())
                     .value(QStringLiteral("id"))
                     .toString(),
                 record);

        d.signIn(aniEmail, password);
        TestSupport::wait(d.sync->syncPendingTransactions(ani));
        TestSupport::wait(d.sync->pullTransactions(ani));
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("id = ?"), {deleted}), 0);
        for (const QJsonObject &r : serverRecords(m_server, QStringLiteral("transactions_sync")))
            QVERIFY(r.value(QStringLiteral("id")).toString() != record);
    }

    // The password changed on another device: the server serves the old
    // token as a guest's, with 404 for every delete and empty listings. A
    // remote delete, the reset's push and a pull each ask the server about
    // the login once, learn that it is refused, and remove nothing.
    void refusedLoginTakesNothingAsDeleted_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addRow("remote delete") << "delete";
        QTest::addRow("reset") << "reset";
        QTest::addRow("pull") << "pull";
    }
    void refusedLoginTakesNothingAsDeleted()
    {
        QFETCH(QString, step);
        SyncTestDevice d(m_server.baseUrl());
        d.signIn(m_server.newUser(password), password);
        const QString user = d.userId;
        for (const qint64 amount : {15000, 22000, 9000})
            d.insert(QStringLiteral("transactions"), txRow(user, amount, QStringLiteral("Makanan")));
        // Two rows: the reset's deletions travel as a batch.
        TestSupport::wait(d.sync->syncPendingTransactions(user));
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")), 3);
        const qint64 first = d.rows(QStringLiteral("transactions")).first().value(u"id").toLongLong();
        if (step == QStringLiteral("delete"))
            d.exec(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?"), {first});
        else if (step == QStringLiteral("reset"))
            d.exec(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0"));
        const QList<SqlRow> before = d.rows(QStringLiteral("transactions"));

        int status = 0;
        const QJsonObject change{{"password", "sandi-baru-98765"}, {"passwordConfirm", "sandi-baru-98765"}};
        m_server.request("PATCH", QStringLiteral("/api/collections/users/records/") + user, change,
                         m_server.superuserToken(), &status);
        QCOMPARE(status, 200);
        QSignalSpy refused(d.backend.get(), &SyncBackend::loginRefused);
        if (step == QStringLiteral("delete"))
            TestSupport::wait(d.sync->deleteTransactionFromCloud(first));
        else if (step == QStringLiteral("reset"))
            TestSupport::wait(d.sync->syncPendingTransactions(user));
        else
            TestSupport::wait(d.sync->pullTransactions(user));

        QVERIFY(d.rows(QStringLiteral("transactions")) == before);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), user);
        int onServer = 0;
        for (const QJsonObject &r : serverRecords(m_server, QStringLiteral("transactions_sync")))
            onServer += r.value(QStringLiteral("user")).toString() == user ? 1 : 0;
        QCOMPARE(onServer, 3);
    }
};

QTEST_GUILESS_MAIN(TestSyncLoginGuard)
#include "test_sync_login_guard.moc"
