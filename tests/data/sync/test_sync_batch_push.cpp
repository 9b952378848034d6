// The push in batches against the real server: many rows in few requests,
// a refused row taken out of its batch to go on its own, an edit while its batch
// travels, a batch whose answer is lost, and a server that takes no batches.
// Deletions (the bulk reset) travel in batches too: the same faults, the
// login changing between batches, and other pushes let in between them. A
// push with nothing to create or update lists no records, and a confirmed
// deletion removes only a row still marked deleted.
#include "sync_test_device.h"

#include "core/async.h"
#include "data/services/sync/realtime_rows.h"
#include "data/services/sync/sync_values.h"
#include "fault_proxy.h"
#include "forwarding_backend.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QScopeGuard>

namespace {
const QString password = QStringLiteral("rahasia-123456");

SqlRow txRow(const QString &user, qint64 amount, const QString &category = QStringLiteral("Makanan"))
{
    Transaction t{.userId = user,
                  .amount = amount,
                  .isExpense = true,
                  .category = category,
                  .date = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::LocalTime)};
    return t.toSqliteMap();
}

// The requests a device sent, as "<method> <path>".
struct RequestLog
{
    QStringList lines;
    /// The filters of the listings, in order.
    QStringList filters;
    explicit RequestLog(SyncTestDevice &device)
    {
        QObject::connect(&device.nam, &QNetworkAccessManager::finished, &device.nam, [this](QNetworkReply *reply) {
            QByteArray method = reply->request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
            if (method.isEmpty())
                method = reply->operation() == QNetworkAccessManager::PostOperation  ? "POST"
                         : reply->operation() == QNetworkAccessManager::GetOperation ? "GET"
                                                                                     : "OTHER";
            if (reply->operation() == QNetworkAccessManager::DeleteOperation)
                method = "DELETE";
            lines << QString::fromLatin1(method) + u' ' + reply->url().path();
            const QString filter = QUrlQuery(reply->url()).queryItemValue("filter", QUrl::FullyDecoded);
            if (!filter.isEmpty())
                filters << filter;
        });
    }
    int count(const QString &line) const { return int(lines.count(line)); }
    int starting(const QString &prefix) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }));
    }
};

// The real backend with faults of its own: a batch stored by the server
// whose answer never arrives, single writes failing. Counts the batches,
// the kinds of their writes, the single writes and the listings.
class LosingBackend : public ForwardingBackend
{
public:
    using ForwardingBackend::ForwardingBackend;
    bool loseBatchAnswers = false;
    bool refuseSingles = false;
    /// Listings read (pages).
    int listings = 0;
    /// A batch holding a write of this record fails on it with a refusal
    /// other than "not found"; the write alone goes through.
    QString refuseInBatch;
    int batches = 0;
    int singles = 0;
    int deletes = 0;
    QSet<RecordWrite::Kind> kinds;
    /// Runs once the server has deleted these records, before the answer
    /// reaches the engine.
    std::function<QCoro::Task<>(QStringList)> afterDelete;

    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                     QString fields) override
    {
        ++listings;
        co_return co_await ForwardingBackend::listPage(collection, page, perPage, filter, sort, fields);
    }
    QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields) override
    {
        ++listings;
        co_return co_await ForwardingBackend::listKeyPage(collection, perPage, filter, fields);
    }

    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override
    {
        ++singles;
        if (refuseSingles)
            throw ClientResponseError::unreachable(QStringLiteral("connection refused"));
        co_return co_await ForwardingBackend::createRecord(collection, body);
    }
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override
    {
        ++singles;
        if (refuseSingles)
            throw ClientResponseError::unreachable(QStringLiteral("connection refused"));
        co_return co_await ForwardingBackend::updateRecord(collection, id, body);
    }
    QCoro::Task<> deleteRecord(QString collection, QString id) override
    {
        ++deletes;
        co_await ForwardingBackend::deleteRecord(collection, id);
        if (afterDelete) {
            QStringList deleted;
            deleted.append(id);
            co_await afterDelete(std::move(deleted));
        }
    }
    QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes) override
    {
        ++batches;
        for (qsizetype i = 0; i < writes.size(); ++i) {
            kinds.insert(writes.at(i).kind);
            if (!refuseInBatch.isEmpty() && writes.at(i).recordId == refuseInBatch) {
                const QJsonObject answer{{"status", 400}, {"message", "Refused."}, {"data", QJsonObject{}}};
                const QJsonObject requests{{QString::number(i), QJsonObject{{"response", answer}}}};
                throw ClientResponseError(400, QJsonObject{{"data", QJsonObject{{"requests", requests}}}},
                                          QStringLiteral("Batch transaction failed."));
            }
        }
        QStringList deleted;
        for (const RecordWrite &w : writes)
            if (w.kind == RecordWrite::Kind::Delete)
                deleted << w.recordId;
        co_await ForwardingBackend::writeBatch(collection, std::move(writes));
        if (afterDelete && !deleted.isEmpty())
            co_await afterDelete(deleted);
        if (loseBatchAnswers)
            throw ClientResponseError::unreachable(QStringLiteral("connection closed by the server"));
    }
    // No realtime here: the tests drive every push and pull themselves.
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override { co_return; }
};

QList<QJsonObject> recordsOf(PbTestServer &server, const QString &userId)
{
    QList<QJsonObject> mine;
    for (const QJsonObject &r : serverRecords(server, QStringLiteral("transactions_sync")))
        if (r.value("user").toString() == userId)
            mine.append(r);
    return mine;
}
} // namespace

class TestSyncBatchPush : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    void fill(SyncTestDevice &device, int count, qint64 firstAmount)
    {
        auto job = [user = device.userId, count, firstAmount](DbConnection &c) {
            c.transaction([&] {
                for (int i = 0; i < count; ++i)
                    c.insert("transactions", txRow(user, firstAmount + i));
            });
        };
        TestSupport::wait(device.db->run(std::move(job)));
    }

    // The ids of every record on the server.
    QStringList serverIds()
    {
        QStringList ids;
        for (const QJsonObject &r : serverRecords(m_server, QStringLiteral("transactions_sync")))
            ids << r.value("id").toString();
        return ids;
    }

    // A record of another account, which no push of this one may touch.
    QString otherAccountsRecord()
    {
        SyncTestDevice b(m_server.baseUrl());
        b.signIn(m_server.newUser(password), password);
        b.insert("transactions", txRow(b.userId, 31337));
        TestSupport::wait(b.sync->syncPendingTransactions(b.userId));
        return b.rows("transactions").first().value(u"pb_id").toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // New rows are created and changed rows updated, a batch of rows per
    // request, each row under the id this device gives it.
    void manyRowsTravelInBatches()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        RequestLog log(a);
        fill(a, 1203, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));

        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 1203);
        const int perBatch = PbSyncBackend::defaultBatchLimit;
        QCOMPARE(log.count("POST /api/batch"), (1203 + perBatch - 1) / perBatch);
        QCOMPARE(log.count("POST /api/collections/transactions_sync/records"), 0);
        const QString device = TestSupport::wait(a.engine->deviceId());
        QHash<QString, QJsonObject> byId;
        for (const QJsonObject &r : recordsOf(m_server, a.userId))
            byId.insert(r.value("id").toString(), r);
        QCOMPARE(byId.size(), 1203);
        for (const SqlRow &row : a.rows("transactions")) {
            const qint64 id = row.value(u"id").toLongLong();
            const QString pb = row.value(u"pb_id").toString();
            QCOMPARE(pb, SyncValues::ownRecordId(device, a.userId, "transactions", id));
            QCOMPARE(qint64(byId.value(pb).value("amount").toDouble()), row.value(u"amount").toLongLong());
            QCOMPARE(qint64(byId.value(pb).value("local_id").toDouble()), id);
        }

        // Edited rows update their records; nothing is made twice.
        log.lines.clear();
        a.exec("UPDATE transactions SET amount = amount + 100000, is_synced = 0 WHERE id % 2 = 0");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 0"), 0);
        QCOMPARE(log.count("POST /api/batch"), (601 + perBatch - 1) / perBatch);
        const QList<QJsonObject> after = recordsOf(m_server, a.userId);
        QCOMPARE(after.size(), 1203);
        for (const QJsonObject &r : after) {
            const qint64 local = qint64(r.value("local_id").toDouble());
            QCOMPARE(qint64(r.value("amount").toDouble()), local + (local % 2 == 0 ? 100000 : 0));
        }
    }

    // The server applies a batch whole or not at all, and names the request
    // that failed it: the row it refused goes on its own and stays pending,
    // and the other rows of that batch are sent as a batch again. An edit of
    // a record deleted on another device stays pending too, push after push,
    // but costs no request per row: one listing of the batch's records,
    // vouched for by one check of the login made after it, finds every such
    // record at once, and those rows are not sent again, in a batch or on
    // their own. Rows pushed one by one find them the same way after the
    // first refusal. Each push below is counted: batch requests, listings
    // of the records, checks of the login and single writes. From the
    // second push on, the rows left cost no request until they change here.
    void refusedRowFallsBackAlone_data()
    {
        QTest::addColumn<int>("gone");          // edits of records deleted on the server
        QTest::addColumn<bool>("valueRefused"); // else a new row whose value the server refuses
        QTest::addColumn<int>("batchLimit");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("listings");
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("singles"); // at most, with the kind of write
        QTest::addColumn<QString>("single");
        const QString patch = QStringLiteral("PATCH");
        const QString post = QStringLiteral("POST");
        // Three batches, the failed one again without the refused row.
        QTest::addRow("record deleted on the server") << 1 << false << 10 << 4 << 1 << 1 << 0 << patch;
        QTest::addRow("20 records deleted on the server") << 20 << false << 250 << 2 << 1 << 1 << 0 << patch;
        // Six rows go side by side; the others are not sent.
        QTest::addRow("20 records deleted, rows one by one") << 20 << false << 0 << 0 << 1 << 1 << 6 << patch;
        // A refused value is the row's own fault and asks nothing.
        QTest::addRow("value refused by the server") << 0 << true << 10 << 4 << 0 << 0 << 1 << post;
    }
    void refusedRowFallsBackAlone()
    {
        QFETCH(int, gone);
        QFETCH(bool, valueRefused);
        QFETCH(int, batchLimit);
        QFETCH(int, batches);
        QFETCH(int, listings);
        QFETCH(int, checks);
        QFETCH(int, singles);
        QFETCH(QString, single);
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(batchLimit);
        RequestLog log(a);
        QList<qint64> bad;
        if (gone > 0) {
            for (int i = 0; i < gone; ++i)
                bad << a.insert("transactions", txRow(a.userId, 7 + i));
            TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
            for (const SqlRow &row : a.rows("transactions")) {
                int status = 0;
                m_server.request("DELETE",
                                 "/api/collections/transactions_sync/records/" + row.value(u"pb_id").toString(), {},
                                 m_server.superuserToken(), &status);
                QCOMPARE(status, 204);
            }
            a.exec("UPDATE transactions SET amount = amount + 1000, is_synced = 0");
            fill(a, 24, 100);
        } else {
            QVERIFY(valueRefused);
            fill(a, 12, 100);
            // Longer than the server's text limit.
            bad << a.insert("transactions", txRow(a.userId, 7, QString(6000, u'x')));
            fill(a, 12, 200);
        }
        const auto writes = [&](const QString &method) {
            return log.starting(method + " /api/collections/transactions_sync/records");
        };
        const QString listing = QStringLiteral("GET /api/collections/transactions_sync/records");
        const QString check = QStringLiteral("POST /api/collections/users/auth-refresh");
        for (int push = 0; push < 2; ++push) {
            log.lines.clear();
            TestSupport::wait(a.sync->syncPendingTransactions(a.userId));

            QCOMPARE(a.count("transactions", "is_synced = 0"), bad.size());
            for (const qint64 id : std::as_const(bad))
                QCOMPARE(a.count("transactions", "is_synced = 0 AND id = ?", {id}), 1);
            QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 24);
            QCOMPARE(recordsOf(m_server, a.userId).size(), 24);
            if (push == 0) {
                QCOMPARE(log.count("POST /api/batch"), batches);
                QCOMPARE(log.count(check), checks);
                QVERIFY2(writes(single) <= singles && (batchLimit > 0 || writes(single) >= 1),
                         qPrintable(QString::number(writes(single)) + " single writes"));
                QCOMPARE(writes(single == QStringLiteral("POST") ? QStringLiteral("PATCH") : QStringLiteral("POST")),
                         batchLimit > 0 ? 0 : 24);
                QCOMPARE(log.count(listing), listings);
            } else {
                // Only the refused rows are left: they would meet the same
                // answer, and are not sent again until they change here.
                QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(u',')));
            }
        }
        // Changed here, they go again.
        for (const qint64 id : std::as_const(bad))
            a.exec("UPDATE transactions SET amount = amount + 1 WHERE id = ?", {id});
        log.lines.clear();
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QVERIFY2(log.count("POST /api/batch") + writes(single) >= 1, qPrintable(log.lines.join(u',')));
        QCOMPARE(a.count("transactions", "is_synced = 0"), bad.size());
    }

    // A row edited while its batch travels is linked to its record but
    // stays pending with the newer value, which the next push sends.
    void editDuringBatchStaysPending()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        fill(a, 20, 1);
        const qint64 edited = 5;
        bool done = false;
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &data) {
            if (!done && data.startsWith("POST /api/batch")) {
                done = true;
                Async::detach(
                    a.execAsync("UPDATE transactions SET amount = 999, is_synced = 0 WHERE id = ?", {edited}));
            }
        });
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QVERIFY(done);
        QCOMPARE(a.count("transactions", "is_synced = 0 AND amount = 999 AND pb_id IS NOT NULL AND id = ?", {edited}),
                 1);
        QCOMPARE(a.count("transactions", "is_synced = 1"), 19);
        const QString pb = a.rows("transactions", "id = ?", {edited}).first().value(u"pb_id").toString();
        auto amountOnServer = [&] {
            for (const QJsonObject &r : recordsOf(m_server, a.userId))
                if (r.value("id").toString() == pb)
                    return qint64(r.value("amount").toDouble());
            return qint64(-1);
        };
        QCOMPARE(amountOnServer(), qint64(5));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(amountOnServer(), qint64(999));
        QCOMPARE(a.count("transactions", "is_synced = 1"), 20);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 20);
    }

    // A batch the server stored but whose answer was lost: sending its rows
    // again, at once or at the next push, makes no second record. New rows
    // go as creates when the listing of the records was read whole, and as
    // upserts when it failed; a create that meets a record the listing
    // missed fails its batch, and the rows on their own link to the records.
    void lostBatchAnswerMakesNoSecondRecord_data()
    {
        QTest::addColumn<bool>("singlesFail");
        QTest::addRow("rows sent again one by one at once") << false;
        QTest::addRow("next push upserts the records in one batch") << true;
    }
    void lostBatchAnswerMakesNoSecondRecord()
    {
        QFETCH(bool, singlesFail);
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        LosingBackend losing(a.backend.get());
        SyncEngine engine(a.db.get(), &losing);
        const EntitySyncConfigBase &config = a.sync->transactionConfig();
        fill(a, 30, 1);

        losing.loseBatchAnswers = true;
        losing.refuseSingles = singlesFail;
        TestSupport::wait(engine.syncPending(a.userId, config));
        QCOMPARE(losing.batches, 1);
        // Rows without a record upsert the record of their own id: nothing
        // is listed first.
        QCOMPARE(losing.kinds, QSet<RecordWrite::Kind>{RecordWrite::Kind::Upsert});
        QCOMPARE(losing.listings, 0);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 30);
        if (singlesFail) {
            QCOMPARE(a.count("transactions", "is_synced = 0 AND pb_id IS NULL"), 30);
            losing.loseBatchAnswers = false;
            losing.refuseSingles = false;
            losing.kinds.clear();
            losing.singles = 0;
            TestSupport::wait(engine.syncPending(a.userId, config));
            QCOMPARE(losing.batches, 2);
            // The upserts find the records the lost batch made.
            QCOMPARE(losing.kinds, QSet<RecordWrite::Kind>{RecordWrite::Kind::Upsert});
            QCOMPARE(losing.singles, 0);
            QCOMPARE(losing.listings, 0);
        }
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 30);
        const QList<QJsonObject> records = recordsOf(m_server, a.userId);
        QCOMPARE(records.size(), 30);
        QSet<QString> linked;
        for (const SqlRow &row : a.rows("transactions"))
            linked.insert(row.value(u"pb_id").toString());
        for (const QJsonObject &r : records)
            QVERIFY(linked.contains(r.value("id").toString()));
    }

    // The connection drops after the server answered the batch (and Qt may
    // send it again): still one record per row.
    void droppedBatchAnswerMakesNoSecondRecord()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        fill(a, 40, 1);
        proxy.dropNextAnswer("POST /api/batch");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(proxy.droppedAnswers(), 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 40);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 40);
    }

    // A server with batch requests switched off refuses every batch; the
    // rows then go one by one.
    void serverWithoutBatchesGetsSingleRequests()
    {
        const QString email = m_server.newUser(password);
        int status = 0;
        m_server.request("PATCH", "/api/settings", {{"batch", QJsonObject{{"enabled", false}}}},
                         m_server.superuserToken(), &status);
        QCOMPARE(status, 200);
        auto restore = qScopeGuard([&] {
            m_server.request("PATCH", "/api/settings", {{"batch", QJsonObject{{"enabled", true}}}},
                             m_server.superuserToken());
        });
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(10);
        RequestLog log(a);
        fill(a, 15, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 15);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 15);
        QCOMPARE(log.count("POST /api/batch"), 2);
        QCOMPARE(log.count("POST /api/collections/transactions_sync/records"), 15);
    }

    // The holder's reset of more rows than one batch: the deletions travel
    // in batches, and nothing is left locally or on the server, while
    // another account's record stays. A row never pushed goes without any
    // request; a row whose create answer was lost has its record deleted.
    void resetDeletesInBatches_data()
    {
        QTest::addColumn<int>("synced");
        QTest::addColumn<int>("neverPushed");
        QTest::addColumn<bool>("lostCreate");
        QTest::addColumn<int>("batches");
        QTest::addRow("more rows than one batch") << 35 << 0 << false << 4;
        QTest::addRow("rows never pushed need no request") << 35 << 6 << false << 4;
        QTest::addRow("an unlinked row whose record exists") << 35 << 0 << true << 4;
    }
    void resetDeletesInBatches()
    {
        QFETCH(int, synced);
        QFETCH(int, neverPushed);
        QFETCH(bool, lostCreate);
        QFETCH(int, batches);
        const QString other = otherAccountsRecord();
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(10);
        fill(a, synced, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        NotificationNotifier notifications;
        TransactionNotifier holder(a.db.get(), a.sync.get(), nullptr, &notifications, a.userId);
        QTRY_VERIFY(holder.state().isData());
        TestSupport::waitForSyncQuiet(a.sync->lock(), 30, 5, 10000);
        // Rows the holder's own push has not seen.
        fill(a, neverPushed, 500);
        if (lostCreate) {
            // The record of the row's own id, as a create whose answer was
            // lost leaves it.
            const qint64 id = a.insert("transactions", txRow(a.userId, 900));
            QJsonObject body = a.sync->transactionConfig().bodyFromRow(a.rows("transactions", "id = ?", {id}).first());
            body.insert("id", TestSupport::wait(a.engine->ownRecordId(a.userId, "transactions", id)));
            int status = 0;
            m_server.request("POST", "/api/collections/transactions_sync/records", body, m_server.superuserToken(),
                             &status);
            QCOMPARE(status, 200);
        }
        QCOMPARE(recordsOf(m_server, a.userId).size(), synced + (lostCreate ? 1 : 0));
        QCOMPARE(a.count("transactions", "pb_id IS NULL"), neverPushed + (lostCreate ? 1 : 0));

        RequestLog log(a);
        TestSupport::wait(holder.resetAllTransactions());
        TestSupport::waitForSyncQuiet(a.sync->lock(), 30, 5, 20000);

        QCOMPARE(a.count("transactions"), 0);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 0);
        QCOMPARE(log.count("POST /api/batch"), batches);
        QCOMPARE(log.starting("DELETE "), 0);
        QVERIFY(holder.state().items.isEmpty());
        QCOMPARE(serverIds().count(other), 1);
    }

    // A batch of deletions that fails still deletes every row once: a
    // failure that names no delete sends that batch's deletes one by one
    // (also when the server applied the batch and only its answer was lost);
    // a record already gone counts as deleted; a delete refused otherwise
    // goes on its own, and the rest as a batch again.
    void failedDeleteBatchFallsBack_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("batches");
        QTest::addColumn<int>("singles");
        QTest::addRow("answer lost on its way") << "lost" << 3 << 10;
        QTest::addRow("server takes no batches") << "disabled" << 3 << 30;
        // The first record found gone ends that batch; one listing tells
        // which of the rest are gone too, and the others go as a batch again.
        QTest::addRow("records already gone") << "gone" << 4 << 0;
        QTest::addRow("every record already gone") << "all gone" << 3 << 0;
        QTest::addRow("one delete refused") << "refused" << 4 << 1;
    }
    void failedDeleteBatchFallsBack()
    {
        QFETCH(QString, fault);
        QFETCH(int, batches);
        QFETCH(int, singles);
        const QString other = otherAccountsRecord();
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(10);
        LosingBackend losing(a.backend.get());
        SyncEngine engine(a.db.get(), &losing);
        SyncService service(&engine);
        fill(a, 30, 1);
        TestSupport::wait(service.syncPendingTransactions(a.userId));
        QCOMPARE(recordsOf(m_server, a.userId).size(), 30);
        const QList<SqlRow> first = a.rows("transactions");
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");

        auto restore = qScopeGuard([&] {
            m_server.request("PATCH", "/api/settings", {{"batch", QJsonObject{{"enabled", true}}}},
                             m_server.superuserToken());
        });
        if (fault == "lost") {
            proxy.dropNextAnswer("POST /api/batch");
        } else if (fault == "disabled") {
            int status = 0;
            m_server.request("PATCH", "/api/settings", {{"batch", QJsonObject{{"enabled", false}}}},
                             m_server.superuserToken(), &status);
            QCOMPARE(status, 200);
        } else if (fault == "gone" || fault == "all gone") {
            const QList<int> gone = fault == "gone" ? QList<int>{1, 6} : QList<int>{};
            for (int i = 0; i < first.size(); ++i) {
                if (!gone.isEmpty() && !gone.contains(i))
                    continue;
                int status = 0;
                m_server.request("DELETE",
                                 "/api/collections/transactions_sync/records/" + first.at(i).value(u"pb_id").toString(),
                                 {}, m_server.superuserToken(), &status);
                QCOMPARE(status, 204);
            }
        } else {
            losing.refuseInBatch = first.at(4).value(u"pb_id").toString();
        }
        losing.batches = 0;
        TestSupport::wait(service.syncPendingTransactions(a.userId));

        if (fault == "lost")
            QCOMPARE(proxy.droppedAnswers(), 1);
        QCOMPARE(a.count("transactions"), 0);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 0);
        QCOMPARE(losing.batches, batches);
        QCOMPARE(losing.deletes, singles);
        QCOMPARE(serverIds().count(other), 1);
    }

    // A push costs what it touches, not the history: a new row is created
    // under its own id, an edit updates the record its row holds, many rows
    // go as one batch, and deletions of linked rows delete them; none of
    // these lists the user's records. Rows marked deleted that were never
    // linked are looked up by their own ids alone.
    void pushListsNoHistory_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("listings");
        QTest::addColumn<int>("onServer");
        QTest::addRow("nothing pending") << "" << 0 << 0 << 25;
        QTest::addRow("only deletions") << "delete-all" << 3 << 0 << 0;
        QTest::addRow("a new row") << "add" << 1 << 0 << 26;
        QTest::addRow("an edited row") << "edit" << 1 << 0 << 25;
        QTest::addRow("new rows in a batch") << "add-three" << 1 << 0 << 28;
        // The listing misses them both: that counts once the server has
        // confirmed the login.
        QTest::addRow("deletions of rows never linked") << "delete-unlinked" << 2 << 1 << 25;
    }
    void pushListsNoHistory()
    {
        QFETCH(QString, change);
        QFETCH(int, requests);
        QFETCH(int, listings);
        QFETCH(int, onServer);
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(10);
        fill(a, 25, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1"), 25);
        QStringList unlinked;
        if (change == "delete-all")
            a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");
        else if (change == "add")
            a.insert("transactions", txRow(a.userId, 9000));
        else if (change == "add-three")
            for (int i = 0; i < 3; ++i)
                a.insert("transactions", txRow(a.userId, 9000 + i));
        else if (change == "edit")
            a.exec("UPDATE transactions SET amount = 777, is_synced = 0 WHERE id = (SELECT MIN(id) FROM transactions)");
        else if (change == "delete-unlinked")
            for (int i = 0; i < 2; ++i) {
                const qint64 id = a.insert("transactions", txRow(a.userId, 9000 + i));
                a.exec("UPDATE transactions SET is_deleted = 1 WHERE id = ?", {id});
                unlinked << TestSupport::wait(a.engine->ownRecordId(a.userId, "transactions", id));
            }

        RequestLog log(a);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(log.lines.size(), requests);
        QCOMPARE(log.count("GET /api/collections/transactions_sync/records"), listings);
        for (const QString &filter : log.filters)
            for (const QString &id : std::as_const(unlinked))
                QVERIFY2(filter.contains(id), qPrintable(filter));
        QCOMPARE(a.count("transactions", "is_synced = 0"), 0);
        QCOMPARE(recordsOf(m_server, a.userId).size(), onServer);
        if (change == "edit")
            QCOMPARE(a.count("transactions", "amount = 777 AND is_synced = 1"), 1);
    }

    // A confirmed deletion removes the row only while it is still marked: a
    // realtime event may have removed it before, and a new row taken its id.
    void confirmedDeletionSparesANewRowOfItsId_data()
    {
        QTest::addColumn<int>("batchLimit");
        QTest::addRow("in a batch") << 10;
        QTest::addRow("on its own") << 0;
    }
    void confirmedDeletionSparesANewRowOfItsId()
    {
        QFETCH(int, batchLimit);
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(batchLimit);
        LosingBackend losing(a.backend.get());
        SyncEngine engine(a.db.get(), &losing);
        SyncService service(&engine);
        fill(a, 3, 1);
        TestSupport::wait(service.syncPendingTransactions(a.userId));
        QHash<QString, qint64> localOf;
        for (const SqlRow &row : a.rows("transactions"))
            localOf.insert(row.value(u"pb_id").toString(), row.value(u"id").toLongLong());
        QCOMPARE(localOf.size(), 3);
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");

        qint64 taken = 0;
        losing.afterDelete = [&](QStringList ids) -> QCoro::Task<> {
            if (taken != 0)
                co_return;
            const QString pb = ids.first();
            taken = localOf.value(pb);
            auto job = [pb, taken, user = a.userId](DbConnection &c) {
                RealtimeRows::apply(c, "transactions", "delete", QJsonObject{{"id", pb}, {"user", user}}, {}, user,
                                    QString());
                SqlRow row = txRow(user, 4242);
                row.insert("id", taken);
                c.insert("transactions", row);
            };
            co_await a.db->run(std::move(job));
        };
        TestSupport::wait(service.syncPendingTransactions(a.userId));

        QVERIFY(taken != 0);
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 0);
        QCOMPARE(a.count("transactions", "id = ? AND amount = 4242", {taken}), 1);
        QCOMPARE(a.count("transactions"), 1);
    }

    // Signing out between two batches ends the reset there: what was not
    // deleted yet stays marked, with its record, for the user's next push.
    void stopBetweenBatchesLeavesTheRestMarked()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(10);
        fill(a, 30, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");
        int sent = 0;
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &head) {
            if (head.startsWith("POST /api/batch") && ++sent == 1)
                a.sync->stopPushes();
        });
        QTest::ignoreMessage(QtWarningMsg, "SyncEngine: Pending transactions sync stopped: the login changed");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(sent, 1);
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 20);
        QCOMPARE(a.count("transactions"), 20);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 20);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
        QCOMPARE(recordsOf(m_server, a.userId).size(), 0);
    }

    // An expense recorded while the reset runs reaches the server between
    // two of the reset's batches, not after all of them; the push let in
    // leaves the reset's deletions to the reset.
    void expenseDuringResetReachesTheServerBetweenBatches()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        a.backend->setBatchLimit(5);
        fill(a, 60, 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        NotificationNotifier notifications;
        TransactionNotifier holder(a.db.get(), a.sync.get(), nullptr, &notifications, a.userId);
        QTRY_VERIFY(holder.state().isData());
        TestSupport::waitForSyncQuiet(a.sync->lock(), 30, 5, 10000);

        RequestLog log(a);
        bool recorded = false;
        auto record = [&]() -> QCoro::Task<> {
            Transaction expense{.userId = a.userId,
                                .amount = 777000,
                                .isExpense = true,
                                .category = QStringLiteral("Makanan"),
                                .date = QDateTime::currentDateTime()};
            co_await holder.addTransaction(expense);
            recorded = true;
        };
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &head) {
            if (head.startsWith("POST /api/batch") && log.count("POST /api/batch") == 0)
                Async::detach(record());
        });
        TestSupport::wait(holder.resetAllTransactions());
        QTRY_VERIFY(recorded);
        TestSupport::waitForSyncQuiet(a.sync->lock(), 30, 5, 20000);

        const qsizetype created = log.lines.indexOf("POST /api/collections/transactions_sync/records");
        QVERIFY2(created >= 0, qPrintable(log.lines.join(", ")));
        QVERIFY2(created < log.lines.lastIndexOf("POST /api/batch"), qPrintable(log.lines.join(", ")));
        QCOMPARE(log.count("POST /api/batch"), 12);
        QCOMPARE(log.starting("DELETE "), 0);
        const QList<QJsonObject> records = recordsOf(m_server, a.userId);
        QCOMPARE(records.size(), 1);
        QCOMPARE(qint64(records.first().value("amount").toDouble()), qint64(777000));
        QCOMPARE(a.count("transactions"), 1);
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id = ?", {records.first().value("id").toString()}), 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncBatchPush)
#include "test_sync_batch_push.moc"
