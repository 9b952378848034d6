// A pull whose download succeeds but comes back incomplete (a page lost,
// records repeated across pages because the server's order shifted, a total
// that is larger than what arrived or changes between pages) must still
// merge what it read, and must remove no row: the records it missed can
// still be on the server. A fake backend serves the records in small pages
// and rewrites their answers. The same backend holds a download's merge
// back while the sync stack is torn down.
#include "core/async.h"
#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/sign_in_restore.h"
#include "domain/entities/transaction.h"
#include "sync_stack.h"
#include "test_main_support.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString userId = QStringLiteral("user00000000001");
const QString collection = QStringLiteral("transactions_sync");

QString recordId(int n)
{
    return QStringLiteral("rec%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The records of one user, listed in id order in pages of `perPage`.
class FakeBackend : public SyncBackend
{
    Q_OBJECT
public:
    int perPage = 2;
    QList<QJsonObject> records;
    /// Changes one page answer before it reaches the engine.
    std::function<void(RecordPage &)> rewrite;
    /// Runs once, after the first page has been read on the server and
    /// before its answer arrives.
    std::function<QCoro::Task<>()> beforeFirstAnswer;

    bool isLoginValid() const override { return true; }
    QString loginUserId() const override { return userId; }

    QCoro::Task<RecordPage> listPage(QString, int page, int, QString, QString, QString) override
    {
        std::sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value("id").toString() < b.value("id").toString();
        });
        RecordPage answer;
        answer.page = page;
        answer.perPage = perPage;
        answer.totalItems = int(records.size());
        answer.totalPages = int((records.size() + perPage - 1) / perPage);
        answer.items = records.mid((page - 1) * perPage, perPage);
        if (rewrite)
            rewrite(answer);
        if (beforeFirstAnswer) {
            // Taken out first: the hook's own listings must not run it again.
            const auto hook = std::exchange(beforeFirstAnswer, {});
            co_await hook();
        }
        co_return answer;
    }
    /// Runs once, after a create has been stored and before its answer
    /// arrives.
    std::function<QCoro::Task<>()> afterFirstCreate;

    QCoro::Task<QJsonObject> createRecord(QString, QJsonObject body) override
    {
        records.append(body);
        if (afterFirstCreate) {
            const auto hook = std::exchange(afterFirstCreate, {});
            co_await hook();
        }
        co_return body;
    }
    QCoro::Task<QJsonObject> updateRecord(QString, QString id, QJsonObject body) override
    {
        for (QJsonObject &r : records) {
            if (r.value("id").toString() == id) {
                for (auto it = body.begin(); it != body.end(); ++it)
                    r.insert(it.key(), it.value());
                co_return r;
            }
        }
        co_return QJsonObject{};
    }
    QCoro::Task<> deleteRecord(QString, QString) override { co_return; }
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override { co_return; }
};

QJsonObject record(int n, qint64 amount)
{
    return QJsonObject{{"id", recordId(n)},  {"user", userId},        {"amount", double(amount)},
                       {"is_expense", true}, {"category", "Makanan"}, {"date", "2025-03-05 07:30:00.000Z"},
                       {"note", ""},         {"local_id", double(n)}};
}

struct Device : SyncStack<FakeBackend>
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDbService> db;
    TransactionSyncConfig config;

    Device()
    {
        db = std::make_unique<LocalDbService>(dir.filePath(QStringLiteral("device.db")));
        TestSupport::wait(db->init());
        buildSync(db.get(), std::make_unique<FakeBackend>(), WithoutRealtime);
    }
    ~Device()
    {
        tearDownSync();
        db.reset();
    }

    qint64 insert(qint64 amount, std::optional<QString> pbId)
    {
        Transaction t{.userId = userId,
                      .amount = amount,
                      .isExpense = true,
                      .isSynced = bool(pbId),
                      .category = "Makanan",
                      .date = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime),
                      .pbId = pbId};
        const SqlRow row = t.toSqliteMap();
        auto job = [row](DbConnection &c) { return c.insert("transactions", row).lastInsertId; };
        return TestSupport::wait(db->run(std::move(job)));
    }
    QList<SqlRow> rows()
    {
        auto job = [](DbConnection &c) { return c.query("SELECT * FROM transactions ORDER BY id"); };
        return TestSupport::wait(db->run(std::move(job)));
    }
    // Backend id to amount of every row; rows without backend id under "".
    QMap<QString, qint64> amounts()
    {
        QMap<QString, qint64> map;
        for (const SqlRow &r : rows())
            map.insert(r.value(u"pb_id").toString(), r.value(u"amount").toLongLong());
        return map;
    }
};

} // namespace

class TestSyncIncompletePull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void incompleteDownloadMergesButRemovesNothing_data()
    {
        // The server holds records 1..6 (amount 10 * n), served in the pages
        // [1 2] [3 4] [5 6]. This device has synchronised rows of records
        // 1..5 with an old amount and one of a record no longer on the
        // server.
        QTest::addColumn<QString>("rewrite");
        QTest::addColumn<QList<int>>("unread");
        QTest::addColumn<bool>("removes");

        QTest::addRow("complete download") << "" << QList<int>{} << true;
        QTest::addRow("a page comes back empty") << "page2-empty" << QList<int>{3, 4} << false;
        QTest::addRow("a record dropped from a page") << "page1-drop-first" << QList<int>{1} << false;
        QTest::addRow("the last page dropped") << "page3-empty" << QList<int>{5, 6} << false;
        QTest::addRow("order shifted: a record repeated, one skipped") << "page2-repeats-2" << QList<int>{4} << false;
        QTest::addRow("a larger total reported") << "total-plus-one" << QList<int>{} << false;
        QTest::addRow("total changes between pages") << "page3-total-changes" << QList<int>{} << false;
        QTest::addRow("no total reported") << "no-total" << QList<int>{} << false;
    }

    void incompleteDownloadMergesButRemovesNothing()
    {
        QFETCH(QString, rewrite);
        QFETCH(QList<int>, unread);
        QFETCH(bool, removes);

        Device d;
        for (int n = 1; n <= 6; ++n)
            d.backend->records.append(record(n, 10 * n));
        for (int n = 1; n <= 5; ++n)
            d.insert(1, recordId(n));
        const QString vanished = QStringLiteral("vanished0000001");
        d.insert(7, vanished);
        const qint64 pending = d.insert(8, std::nullopt);

        d.backend->rewrite = [rewrite](RecordPage &p) {
            if (rewrite == "page2-empty" && p.page == 2)
                p.items.clear();
            else if (rewrite == "page1-drop-first" && p.page == 1)
                p.items.removeFirst();
            else if (rewrite == "page3-empty" && p.page == 3)
                p.items.clear();
            else if (rewrite == "page2-repeats-2" && p.page == 2)
                p.items = {record(2, 20), record(3, 30)};
            else if (rewrite == "total-plus-one")
                p.totalItems += 1;
            else if (rewrite == "page3-total-changes" && p.page == 3)
                p.totalItems += 1;
            else if (rewrite == "no-total")
                p.totalItems = -1;
        };

        TestSupport::wait(d.engine->pullAndMerge(userId, d.config));

        const QMap<QString, qint64> amounts = d.amounts();
        // What was read is merged: the server's values win over the
        // synchronised rows, a new record gets its row.
        for (int n = 1; n <= 6; ++n) {
            if (unread.contains(n))
                continue;
            QVERIFY2(amounts.contains(recordId(n)), qPrintable(recordId(n)));
            QCOMPARE(amounts.value(recordId(n)), qint64(10 * n));
        }
        // What was missed keeps its row as it was (record 6 has none here).
        for (int n : unread) {
            if (n <= 5) {
                QVERIFY2(amounts.contains(recordId(n)), qPrintable(recordId(n)));
                QCOMPARE(amounts.value(recordId(n)), qint64(1));
            } else {
                QVERIFY(!amounts.contains(recordId(n)));
            }
        }
        // The row whose record is gone leaves only after a complete download.
        QCOMPARE(amounts.contains(vanished), !removes);
        // A pending row is never touched by a pull.
        const QList<SqlRow> all = d.rows();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [pending](const SqlRow &r) { return r.value(u"id").toLongLong() == pending; });
        QVERIFY(it != all.end());
        QCOMPARE(it->value(u"amount").toLongLong(), 8);
        QCOMPARE(it->value(u"is_synced").toLongLong(), 0);
    }

    // A row that a push links to its new record while the download runs is
    // not in that download; even a complete download must not remove it.
    void rowLinkedByPushDuringDownloadIsSpared_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::addRow("complete download") << true;
        QTest::addRow("incomplete download") << false;
    }

    void rowLinkedByPushDuringDownloadIsSpared()
    {
        QFETCH(bool, complete);
        Device d;
        for (int n = 1; n <= 3; ++n)
            d.backend->records.append(record(n, 10 * n));
        for (int n = 1; n <= 3; ++n)
            d.insert(10 * n, recordId(n));
        const QString vanished = QStringLiteral("vanished0000001");
        d.insert(7, vanished);
        const qint64 fresh = d.insert(55, std::nullopt);
        // One page, answered before the push: a later page would report the
        // pushed record in a larger total and make the download incomplete.
        d.backend->perPage = 10;
        if (!complete)
            d.backend->rewrite = [](RecordPage &p) { p.totalItems += 1; };

        // A second engine over the same database stands for the push of the
        // sync service, which the pull does not wait for.
        SyncEngine pusher(d.db.get(), d.backend.get());
        bool pushed = false;
        d.backend->beforeFirstAnswer = [&]() -> QCoro::Task<> {
            co_await pusher.syncPending(userId, d.config);
            pushed = true;
        };
        TestSupport::wait(d.engine->pullAndMerge(userId, d.config));
        QVERIFY(pushed);

        const QList<SqlRow> all = d.rows();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [fresh](const SqlRow &r) { return r.value(u"id").toLongLong() == fresh; });
        QVERIFY2(it != all.end(), "the row pushed during the download was removed");
        QCOMPARE(it->value(u"is_synced").toLongLong(), 1);
        QVERIFY(!it->value(u"pb_id").toString().isEmpty());
        // The removal step did run after the complete download.
        QCOMPARE(d.amounts().contains(vanished), !complete);
        QCOMPARE(d.amounts().value(recordId(2)), 20);
    }

    // A pull that runs while a push's create is answered (pulls take no
    // lock) downloads the new record before the push has linked its row:
    // the pull must leave it to the push, not add it as a second row, which
    // would make the link fail on the unique backend id.
    void pullBetweenCreateAndLinkAddsNoRow()
    {
        Device d;
        d.backend->records.append(record(1, 10));
        d.insert(10, recordId(1));
        const qint64 fresh = d.insert(55, std::nullopt);
        d.backend->perPage = 10;
        SyncEngine pusher(d.db.get(), d.backend.get());
        bool pulled = false;
        d.backend->afterFirstCreate = [&]() -> QCoro::Task<> {
            co_await d.engine->pullAndMerge(userId, d.config);
            pulled = true;
        };
        TestSupport::wait(pusher.syncPending(userId, d.config));
        QVERIFY(pulled);

        const QString own = TestSupport::wait(pusher.ownRecordId(userId, "transactions", fresh));
        const QList<SqlRow> all = d.rows();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.last().value(u"id").toLongLong(), fresh);
        QCOMPARE(all.last().value(u"pb_id").toString(), own);
        QCOMPARE(all.last().value(u"is_synced").toLongLong(), 1);
    }
    // The stack torn down (as at exit) while a pull's merge, or the write of
    // a sign-in restore, still waits on the database thread: the database,
    // destroyed last, runs the job when it drains its queue, and the job
    // must neither read the gone sync service nor lose the rows.
    void teardownWhileMergeIsQueued_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addRow("pull") << false;
        QTest::addRow("sign-in restore") << true;
    }

    void teardownWhileMergeIsQueued()
    {
        QFETCH(bool, restore);
        Device d;
        for (int n = 1; n <= 3; ++n)
            d.backend->records.append(record(n, 10 * n));
        d.backend->perPage = 10;

        // The download's answer first holds the database thread, so the
        // merge queues behind the hold.
        QSemaphore gate;
        bool held = false;
        d.backend->beforeFirstAnswer = [&]() -> QCoro::Task<> {
            auto hold = [&gate](DbConnection &) { gate.acquire(); };
            Async::detach(d.db->run(std::move(hold)));
            held = true;
            co_return;
        };
        SignInRestore restorer(d.db.get(), d.sync.get());
        QCoro::Task<> running = restore ? restorer.restoreTransactions(userId) : d.sync->pullTransactions(userId);
        QTRY_VERIFY(held);

        d.tearDownSync();
        gate.release();
        d.db.reset();
        TestSupport::wait(std::move(running));

        LocalDbService reopened(d.dir.filePath(QStringLiteral("device.db")));
        TestSupport::wait(reopened.init());
        auto readRows = [](DbConnection &c) {
            return c.query("SELECT pb_id, amount FROM transactions ORDER BY pb_id");
        };
        const QList<SqlRow> rows = TestSupport::wait(reopened.run(std::move(readRows)));
        QCOMPARE(rows.size(), 3);
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(rows.at(n - 1).value(u"pb_id").toString(), recordId(n));
            QCOMPARE(rows.at(n - 1).value(u"amount").toLongLong(), 10 * n);
        }
    }
};

QTEST_GUILESS_MAIN(TestSyncIncompletePull)
#include "test_sync_incomplete_pull.moc"
