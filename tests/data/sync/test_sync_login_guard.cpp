// The pull, the download and the sign-in restore run only for the user whose
// login the client holds. With another account's login (a newer sign-in)
// they must neither bring that account's records into this user's tables
// nor remove this user's synchronised rows. Against the real server.
#include "sync_test_device.h"

#include "test_main_support.h"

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
};

QTEST_GUILESS_MAIN(TestSyncLoginGuard)
#include "test_sync_login_guard.moc"
