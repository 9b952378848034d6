// The pull, the download and the sign-in restore run only for the user whose
// login the client holds. With another account's login (a newer sign-in)
// they must neither bring that account's records into this user's tables
// nor remove this user's synchronised rows; a remote delete goes only under
// its row's user's login. A login the server no longer takes (its password
// changed on another device) sees no records, so nothing may be taken as
// deleted under it. Against the real server.
#include "sync_test_device.h"

#include "fake_http_server.h"
#include "fault_proxy.h"
#include "test_main_support.h"

#include <QRegularExpression>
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
    // token as a guest's, with 404 for every delete and update, 400 for
    // every create and empty listings. A push, a remote delete, the reset's
    // push and a pull ask the server about the login when an answer refuses
    // a write or misses a record, learn that it is refused, and change
    // nothing, here or on the server. Only a check made after an answer,
    // under the login that answer was given to, vouches for it: the reset
    // whose first batch met a record deleted elsewhere asks again when the
    // next one meets one; a listing served to a guest after the password
    // changed under way is not vouched for by an earlier check; a download
    // served to a guest is not vouched for by a check under the sign-in
    // made while it travelled. Many rows waiting end the push at its first
    // batches, not one batch per row. An account marked unverified keeps
    // its token, but the records' rules no longer serve it: its empty
    // listing removes nothing either, and a push that cannot have the login
    // confirmed ends at once, its rows pending. A refusal after a check that
    // accepted is not taken on faith: the password may have changed since.
    void refusedLoginTakesNothingAsDeleted_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("onServer");
        QTest::addColumn<int>("refusals");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("edited");     // for "create": synchronised rows edited offline
        QTest::addColumn<int>("added");      // for "create": rows recorded offline
        QTest::addColumn<int>("maxBatches"); // batch requests of the step at most; -1 for any
        QTest::addColumn<int>("maxChecks");  // checks of the login at most; -1 for any
        QTest::addColumn<int>("maxSingles"); // single creates and updates at most; -1 for any
        QTest::addColumn<int>("batchLimit");
        const QString refused = QStringLiteral("SyncEngine: The login was refused: the server no longer takes "
                                               "the login's token");
        const QString stopped = QStringLiteral("SyncEngine: Pending transactions sync stopped: the server no "
                                               "longer takes the login's token");
        QTest::addRow("remote delete") << "delete"
                                       << "password" << 3 << 3 << 3 << 1 << QStringList{refused} << 0 << 0 << -1 << -1
                                       << -1 << 10;
        QTest::addRow("reset") << "reset"
                               << "password" << 3 << 3 << 3 << 1 << QStringList{refused, stopped} << 0 << 0 << -1 << -1
                               << -1 << 10;
        QTest::addRow("pull") << "pull"
                              << "password" << 3 << 3 << 3 << 1
                              << QStringList{refused, QStringLiteral("SyncEngine: Pull transactions dropped: the "
                                                                     "server no longer takes the login's token")}
                              << 0 << 0 << -1 << -1 << -1 << 10;
        QTest::addRow("push of a new row")
            << "create"
            << "password" << 3 << 4 << 3 << 1 << QStringList{refused, stopped} << 0 << 1 << -1 << 1 << 1 << 10;
        QTest::addRow("push of an edit") << "update"
                                         << "password" << 3 << 3 << 3 << 1 << QStringList{refused, stopped} << 0 << 0
                                         << -1 << 1 << 1 << 10;
        // Recorded offline, in batches of 10: the first refused write of a
        // batch has the login confirmed, and its refusal ends the push, so
        // two batches at most travel (two go side by side), whatever the
        // number of rows.
        QTest::addRow("push of 45 new rows")
            << "create"
            << "password" << 3 << 48 << 3 << 1 << QStringList{refused, stopped} << 0 << 45 << 2 << 1 << 0 << 10;
        QTest::addRow("push of 20 edits and 25 new rows")
            << "create"
            << "password" << 20 << 45 << 20 << 1 << QStringList{refused, stopped} << 20 << 25 << 2 << 1 << 0 << 10;
        // 30 rows in batches of 10: the first batch, which meets a record
        // deleted elsewhere, goes whole; the password changes before the
        // second.
        QTest::addRow("reset, password changed after the first batch")
            << "reset"
            << "password after the first batch" << 30 << 20 << 20 << 1 << QStringList{refused, stopped} << 0 << 0 << -1
            << -1 << -1 << 10;
        // The first batch meets a record deleted elsewhere; the password
        // changes while the listing of the batch's other records travels,
        // so that the server lists them to a guest: none.
        QTest::addRow("reset, password changed while the listing travels")
            << "reset"
            << "password while the listing travels" << 30 << 30 << 29 << 1 << QStringList{refused, stopped} << 0 << 0
            << -1 << -1 << -1 << 10;
        // The password changed, the pull's download goes to the server as a
        // guest's and comes back empty after the same user signed in again
        // with the new password.
        QTest::addRow("pull, signed in again while the download travels")
            << "pull"
            << "signed in again while the download travels" << 3 << 3 << 3 << 0
            << QStringList{QStringLiteral("SyncEngine: Pull transactions dropped: the login changed")} << 0 << 0 << -1
            << -1 << -1 << 10;
        // After a pull read the records whole, the next reads only what
        // changed, beside a listing of ids: a guest's empty listing takes
        // nothing as deleted there either.
        QTest::addRow("pull of what changed")
            << "pull again"
            << "password" << 3 << 3 << 3 << 1
            << QStringList{refused, QStringLiteral("SyncEngine: Pull transactions dropped: the "
                                                   "server no longer takes the login's token")}
            << 0 << 0 << -1 << -1 << -1 << 10;
        QTest::addRow("pull of what changed, signed in again while the listing travels")
            << "pull again"
            << "signed in again while the download travels" << 3 << 3 << 3 << 0
            << QStringList{QStringLiteral("SyncEngine: Pull transactions dropped: the login changed")} << 0 << 0 << -1
            << -1 << -1 << 10;
        QTest::addRow("pull, account marked unverified")
            << "pull"
            << "unverified" << 3 << 3 << 3 << 0
            << QStringList{QStringLiteral("SyncEngine: The login could not be confirmed (the server takes the "
                                          "login, but its account is not verified); records missing from answers "
                                          "are kept")}
            << 0 << 0 << -1 << -1 << -1 << 10;
        // The account marked unverified while 60 rows wait: every create is
        // refused with nothing named, and the check does not accept. The
        // push ends at its first batches (two go side by side).
        QTest::addRow("push of 60 new rows, account marked unverified")
            << "create"
            << "unverified" << 3 << 63 << 3 << 0
            << QStringList{QStringLiteral("SyncEngine: Pending transactions sync stopped: the login could not be "
                                          "confirmed (the server takes the login, but its account is not verified)")}
            << 0 << 60 << 2 << 1 << 0 << 10;
        // The same on the other paths of a push: rows pushed one by one
        // (the first refusal's check ends the push), and the reset's
        // deletions (the first batch's listing is not vouched for).
        const QString unconfirmed = QStringLiteral("SyncEngine: Pending transactions sync stopped: the login could "
                                                   "not be confirmed (the server takes the login, but its account "
                                                   "is not verified)");
        QTest::addRow("push of 6 edits and 6 new rows one by one, account marked unverified")
            << "create"
            << "unverified" << 6 << 12 << 6 << 0 << QStringList{unconfirmed} << 6 << 6 << -1 << 1 << 6 << 0;
        QTest::addRow("reset, account marked unverified")
            << "reset"
            << "unverified" << 30 << 30 << 30 << 0 << QStringList{unconfirmed} << 0 << 0 << 1 << 1 << 0 << 10;
        // 30 edits in one batch, one of a record deleted elsewhere: the
        // check after the batch's first refusal accepts, and the password
        // changes right after it. The batch sent again is refused as a
        // guest's: one listing and one new check, which refuses.
        QTest::addRow("push of 30 edits, password changed after a check that accepted")
            << "create"
            << "password after an accepted check" << 30 << 30 << 29 << 1 << QStringList{refused, stopped} << 30 << 0
            << 3 << 2 << 0 << 250;
    }
    void refusedLoginTakesNothingAsDeleted()
    {
        QFETCH(QString, step);
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(int, kept);
        QFETCH(int, onServer);
        QFETCH(int, refusals);
        QFETCH(QStringList, logged);
        QFETCH(int, edited);
        QFETCH(int, added);
        QFETCH(int, maxBatches);
        QFETCH(int, maxChecks);
        QFETCH(int, maxSingles);
        QFETCH(int, batchLimit);
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        SyncTestDevice d(proxy.baseUrl());
        const QString email = m_server.newUser(password);
        d.signIn(email, password);
        d.backend->setBatchLimit(batchLimit);
        const QString user = d.userId;
        for (int i = 0; i < rows; ++i)
            d.insert(QStringLiteral("transactions"), txRow(user, 15000 + i, QStringLiteral("Makanan")));
        // Two rows or more: the reset's deletions travel as a batch.
        TestSupport::wait(d.sync->syncPendingTransactions(user));
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")), rows);
        if (step == QStringLiteral("pull again"))
            TestSupport::wait(d.sync->pullTransactions(user));
        const SqlRow firstRow = d.rows(QStringLiteral("transactions")).first();
        const qint64 first = firstRow.value(u"id").toLongLong();
        if (step == QStringLiteral("delete")) {
            d.exec(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?"), {first});
        } else if (step == QStringLiteral("reset")) {
            d.exec(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0"));
        } else if (step == QStringLiteral("create")) {
            d.exec(QStringLiteral("UPDATE transactions SET amount = amount + 1, is_synced = 0 WHERE id IN "
                                  "(SELECT id FROM transactions ORDER BY id LIMIT ?)"),
                   {edited});
            for (int i = 0; i < added; ++i)
                d.insert(QStringLiteral("transactions"), txRow(user, 64000 + i, QStringLiteral("Belanja")));
        } else if (step == QStringLiteral("update")) {
            d.exec(QStringLiteral("UPDATE transactions SET amount = 71000, is_synced = 0 WHERE id = ?"), {first});
        }
        const bool afterFirstBatch = change == QStringLiteral("password after the first batch");
        const bool whileListing = change == QStringLiteral("password while the listing travels");
        const bool afterCheck = change == QStringLiteral("password after an accepted check");
        const bool signedInAgain = change == QStringLiteral("signed in again while the download travels");
        if (afterFirstBatch || whileListing || afterCheck) {
            // Deleted on another device: the first batch meets it missing.
            int status = 0;
            m_server.request("DELETE",
                             QStringLiteral("/api/collections/transactions_sync/records/") +
                                 firstRow.value(u"pb_id").toString(),
                             {}, m_server.superuserToken(), &status);
            QCOMPARE(status, 204);
        }
        const QList<SqlRow> before = d.rows(QStringLiteral("transactions"));

        const QString newPassword = QStringLiteral("sandi-baru-98765");
        const auto changePassword = [&] { QVERIFY(m_server.setPassword(user, newPassword)); };
        if (change == QStringLiteral("password") || signedInAgain) {
            changePassword();
        } else if (change == QStringLiteral("unverified")) {
            int status = 0;
            m_server.request("PATCH", QStringLiteral("/api/collections/users/records/") + user,
                             QJsonObject{{"verified", false}}, m_server.superuserToken(), &status);
            QCOMPARE(status, 200);
        }
        for (const QString &line : std::as_const(logged))
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QSignalSpy refused(d.backend.get(), &SyncBackend::loginRefused);
        int batches = 0;
        int checks = 0;
        int singles = 0;
        connect(&proxy, &FaultProxy::forwarded, this, [&](const QByteArray &head) {
            batches += head.startsWith("POST /api/batch") ? 1 : 0;
            singles += head.startsWith("POST /api/collections/transactions_sync/records") ||
                               head.startsWith("PATCH /api/collections/transactions_sync/records/")
                           ? 1
                           : 0;
            if (head.startsWith("POST /api/collections/users/auth-refresh") && ++checks == 1 && afterCheck)
                proxy.holdNext("POST /api/batch"); // the batch sent again after the check
        });
        if (afterCheck) {
            QCoro::Task<> pass = d.sync->syncPendingTransactions(user);
            QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));
            changePassword();
            proxy.releaseHeld();
            TestSupport::wait(std::move(pass));
        } else if (whileListing || signedInAgain) {
            // The listing that follows the batch, or the pull's download, is
            // held on its way; meanwhile the login changes.
            proxy.holdNext("GET /api/collections/transactions_sync/records");
            QCoro::Task<> pass = whileListing ? d.sync->syncPendingTransactions(user) : d.sync->pullTransactions(user);
            QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));
            if (whileListing) {
                changePassword();
            } else {
                d.signIn(email, newPassword);
                QCOMPARE(d.userId, user);
            }
            proxy.releaseHeld();
            TestSupport::wait(std::move(pass));
        } else if (step == QStringLiteral("delete")) {
            TestSupport::wait(d.sync->deleteTransactionFromCloud(first));
        } else if (afterFirstBatch) {
            int pauses = 0;
            auto pause = [&]() -> QCoro::Task<> {
                if (++pauses == 1)
                    changePassword();
                co_return;
            };
            TestSupport::wait(d.engine->syncPending(user, d.sync->transactionConfig(), pause));
        } else if (step == QStringLiteral("pull") || step == QStringLiteral("pull again")) {
            TestSupport::wait(d.sync->pullTransactions(user));
        } else {
            TestSupport::wait(d.sync->syncPendingTransactions(user));
        }

        if (maxBatches >= 0)
            QVERIFY2(batches >= 1 && batches <= maxBatches, qPrintable(QString::number(batches) + " batches"));
        if (maxChecks >= 0)
            QVERIFY2(checks >= 1 && checks <= maxChecks, qPrintable(QString::number(checks) + " checks"));
        if (maxSingles >= 0)
            QVERIFY2(singles <= maxSingles, qPrintable(QString::number(singles) + " single writes"));
        QCOMPARE(d.count(QStringLiteral("transactions")), kept);
        QVERIFY(d.rows(QStringLiteral("transactions")) == before.mid(before.size() - kept));
        QCOMPARE(refused.count(), refusals);
        if (refusals > 0)
            QCOMPARE(refused.first().first().toString(), user);
        int records = 0;
        for (const QJsonObject &r : serverRecords(m_server, QStringLiteral("transactions_sync")))
            records += r.value(QStringLiteral("user")).toString() == user ? 1 : 0;
        QCOMPARE(records, onServer);
    }

    // A row whose content the server refuses (a note longer than it takes
    // answers 400 naming "note") is no sign of a refused login: it stays
    // pending without asking the server about the login, push after push,
    // and the rows beside it go through. The same write would meet the same
    // answer: from the second push on, the row costs no request at all.
    void contentRefusalAsksNothingOfTheLogin_data()
    {
        QTest::addColumn<int>("others");
        QTest::addRow("the row alone") << 0;
        QTest::addRow("the row in a batch") << 4;
    }
    void contentRefusalAsksNothingOfTheLogin()
    {
        QFETCH(int, others);
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        SyncTestDevice d(proxy.baseUrl());
        d.signIn(m_server.newUser(password), password);
        const QString user = d.userId;
        SqlRow bad = txRow(user, 5000, QStringLiteral("Makanan"));
        bad.insert(QStringLiteral("note"), QString(5001, u'a'));
        const qint64 badId = d.insert(QStringLiteral("transactions"), bad);
        for (int i = 0; i < others; ++i)
            d.insert(QStringLiteral("transactions"), txRow(user, 6000 + i, QStringLiteral("Belanja")));
        int checks = 0;
        int requests = 0;
        connect(&proxy, &FaultProxy::forwarded, this, [&](const QByteArray &head) {
            checks += head.startsWith("POST /api/collections/users/auth-refresh") ? 1 : 0;
            ++requests;
        });
        QSignalSpy refused(d.backend.get(), &SyncBackend::loginRefused);
        for (int push = 0; push < 3; ++push) {
            requests = 0;
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Sync transactions %1 failed").arg(badId)));
            if (others > 0 && push == 0) // then the row waits alone
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused in its batch")));
            TestSupport::wait(d.sync->syncPendingTransactions(user));
            if (push > 0)
                QCOMPARE(requests, 0);
        }
        QCOMPARE(checks, 0);
        QCOMPARE(refused.count(), 0);
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 0")), 1);
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("id = ? AND is_synced = 0"), {badId}), 1);
        QCOMPARE(d.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")), others);
    }

    // Only the server's own refusal counts, for the check and for the idle
    // session's question alike: a 401 or 403 of a proxy or a captive portal
    // between (a page of its own, or JSON that is not the server's error
    // object) says nothing of the login, nor does an outage.
    void refusalNotTheServersSaysNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addRow("the server's 401") << 401 << QByteArray("application/json")
                                          << QByteArray(R"({"status":401,"message":"The request requires valid )"
                                                        R"(record authorization token.","data":{}})")
                                          << true;
        QTest::addRow("a portal's 401 page") << 401 << QByteArray("text/html")
                                             << QByteArray("<html><body>Silakan masuk ke Wi-Fi</body></html>") << false;
        QTest::addRow("a proxy's 403 in JSON of its own")
            << 403 << QByteArray("application/json") << QByteArray(R"({"error":"forbidden","code":403})") << false;
        QTest::addRow("a 401 without a body") << 401 << QByteArray() << QByteArray() << false;
        QTest::addRow("the server's 503")
            << 503 << QByteArray("application/json")
            << QByteArray(R"({"status":503,"message":"Unavailable.","data":{}})") << false;
    }
    void refusalNotTheServersSaysNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        // The token is the server's own; the answers come from what stands
        // between.
        const QString email = m_server.newUser(password);
        const QString token = m_server.authToken(email, password);
        QVERIFY(!token.isEmpty());
        FakeHttpServer portal;
        QVERIFY(portal.listen());
        portal.setHandler([&](const FakeHttpRequest &) { return FakeHttpResponse(status, body, contentType); });
        SyncTestDevice d(portal.baseUrl());
        d.auth.save(token, QJsonObject{{"id", QStringLiteral("abcdefghijklmno")}, {"verified", true}});
        QVERIFY(d.backend->isLoginValid());

        // The check after a refused write, and the idle session's question.
        QSignalSpy refusals(d.backend.get(), &SyncBackend::loginRefused);
        const SyncBackend::LoginCheck check = TestSupport::wait(d.backend->checkLogin());
        QCOMPARE(check, refused ? SyncBackend::LoginCheck::Refused : SyncBackend::LoginCheck::Unknown);
        QCOMPARE(refusals.count(), refused ? 1 : 0);
        const SyncBackend::LoginCheck probe = TestSupport::wait(d.backend->probeLogin());
        QCOMPARE(probe, check);
        QCOMPARE(refusals.count(), refused ? 2 : 0);
        QCOMPARE(portal.requests().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSyncLoginGuard)
#include "test_sync_login_guard.moc"
