// Push and pull against the real server, with two devices (two databases and
// two clients) of one user, and two users one after the other on one device.
#include "sync_test_device.h"

#include "core/async.h"
#include "data/repositories/transaction_repository.h"
#include "data/services/sync/sync_values.h"
#include "fault_proxy.h"
#include "forwarding_backend.h"
#include "test_main_support.h"

#include <QJsonArray>

namespace {
const QString password = QStringLiteral("rahasia-123456");

SqlRow txRow(const QString &user, qint64 amount, const QString &category, const QDateTime &date,
             std::optional<QString> note = std::nullopt)
{
    Transaction t{
        .userId = user, .amount = amount, .isExpense = true, .category = category, .date = date, .note = note};
    return t.toSqliteMap();
}

QJsonObject byId(const QList<QJsonObject> &records, const QString &id)
{
    for (const QJsonObject &r : records)
        if (r.value("id").toString() == id)
            return r;
    return {};
}
// The real backend, counting the records that listings of their fields
// downloaded (listings of ids alone, or beside their stamps, not counted).
class CountingBackend : public ForwardingBackend
{
public:
    using ForwardingBackend::ForwardingBackend;
    int wholeRecords = 0;
    QSet<QString> wholeIds;

    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                     QString fields) override
    {
        co_return count(co_await ForwardingBackend::listPage(collection, page, perPage, filter, sort, fields), fields);
    }
    QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields) override
    {
        co_return count(co_await ForwardingBackend::listKeyPage(collection, perPage, filter, fields), fields);
    }
    // No realtime here: the tests drive every push and pull themselves.
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override { co_return; }

private:
    RecordPage count(RecordPage page, const QString &fields)
    {
        if (fields.isEmpty() || fields.count(u',') >= 2) {
            wholeRecords += int(page.items.size());
            for (const QJsonObject &r : std::as_const(page.items))
                wholeIds.insert(r.value("id").toString());
        }
        return page;
    }
};

// The server's time `seconds` from now, in the form it stamps records.
QString serverTime(int seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u'Z';
}

// Another device's edit of a record's amount, made as the superuser.
void editAmount(PbTestServer &server, const QString &id, qint64 amount)
{
    int status = 0;
    server.request("PATCH", "/api/collections/transactions_sync/records/" + id, {{"amount", double(amount)}},
                   server.superuserToken(), &status);
    QCOMPARE(status, 200);
}

// The next listing of transactions after the one the proxy passes now (the
// second page of a read by key) waits in the proxy until releaseHeld.
void holdSecondPage(FaultProxy &proxy)
{
    auto armed = std::make_shared<bool>(false);
    QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&proxy, armed](const QByteArray &head) {
        if (*armed || !head.startsWith("GET /api/collections/transactions_sync/records?"))
            return;
        *armed = true;
        proxy.holdNext("GET /api/collections/transactions_sync/records?");
    });
}

// Device `a` of a new user with seven records, and device `b` of that user
// behind a proxy, listing three records a page; `ids` are the records' in
// the order the pages list them.
struct ReadingDevices
{
    SyncTestDevice a;
    FaultProxy proxy;
    SyncTestDevice b;
    QStringList ids;

    explicit ReadingDevices(PbTestServer &server)
        : a(server.baseUrl()),
          proxy(quint16(QUrl(server.baseUrl()).port())),
          b(listening(proxy))
    {
        const QString email = server.newUser(password);
        a.signIn(email, password);
        b.signIn(email, password);
        b.engine->setListPageSize(3);
        for (int i = 0; i < 7; ++i)
            a.insert("transactions", txRow(a.userId, 100 + i, "Makanan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        for (const SqlRow &r : a.rows("transactions"))
            ids << r.value(u"pb_id").toString();
        std::sort(ids.begin(), ids.end());
    }
    static QString listening(FaultProxy &proxy) { return proxy.listen() ? proxy.baseUrl() : QString(); }
};
} // namespace

class TestSyncPushPull : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    // A new user whose `records` expenses (amounts 1 to `records`) a device
    // pushed; empty when some stayed pending.
    // Records whose ids count up after `prefix` (as one device's do), the
    // first of them in place of `strays` (ids made elsewhere).
    bool seedInSequence(const QString &email, const QString &userId, const QString &prefix, int records,
                        const QStringList &strays = {})
    {
        const QString token = m_server.authToken(email, password);
        for (int i = 0; i < records; ++i) {
            int status = 0;
            const QString id =
                i < strays.size()
                    ? strays.at(i)
                    : prefix + QString::number(i + 1 - strays.size()).rightJustified(15 - prefix.size(), '0');
            const QJsonObject answer = m_server.request("POST", "/api/collections/transactions_sync/records",
                                                        QJsonObject{{"id", id},
                                                                    {"user", userId},
                                                                    {"amount", i + 1},
                                                                    {"is_expense", true},
                                                                    {"category", "Makanan"},
                                                                    {"date", "2025-01-01 01:00:00.000Z"},
                                                                    {"local_id", i + 1}},
                                                        token, &status);
            if (status != 200) {
                qWarning().noquote() << QJsonDocument(answer).toJson();
                return false;
            }
        }
        return true;
    }

    QString userWithPushed(int records)
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        for (int i = 0; i < records; ++i)
            a.insert("transactions", txRow(a.userId, i + 1, "Makanan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        return a.count("transactions", "is_synced = 1") == records ? email : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void pushReachesServerAndSecondDevicePulls()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);

        const QDateTime when(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime);
        const qint64 txId = a.insert("transactions", txRow(a.userId, 50000, "Makanan", when));
        Budget budget{.userId = a.userId, .category = "Makanan", .amount = 1000000, .warningThreshold = 0.9};
        const qint64 budgetId = a.insert("budgets", budget.toSqliteMap());
        Goal goal{.userId = a.userId,
                  .name = "Liburan",
                  .targetAmount = 5000000,
                  .currentAmount = 250000,
                  .deadline = QDateTime(QDate(2025, 12, 31), QTime(0, 0), Qt::LocalTime),
                  .iconName = "plane",
                  .colorValue = 0xFF9E9E9E};
        const qint64 goalId = a.insert("goals", goal.toSqliteMap());
        a.exec("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, is_synced, is_deleted) "
               "VALUES (?, 'Kopi', 1, 'coffee', ?, 0, 0)",
               {a.userId, qint64(0xFF2196F3)});

        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        TestSupport::wait(a.sync->syncPendingBudgets(a.userId));
        TestSupport::wait(a.sync->syncPendingGoals(a.userId));
        TestSupport::wait(a.sync->syncPendingCategories(a.userId));

        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 1);
        const QString txPb = a.rows("transactions").first().value(u"pb_id").toString();
        const QJsonObject tx = byId(serverRecords(m_server, "transactions_sync"), txPb);
        QCOMPARE(tx.value("user").toString(), a.userId);
        QCOMPARE(tx.value("amount").toDouble(), 50000.0);
        QCOMPARE(tx.value("is_expense").toBool(), true);
        QCOMPARE(tx.value("category").toString(), QString("Makanan"));
        QCOMPARE(tx.value("note").toString(), QString(""));
        QCOMPARE(tx.value("local_id").toDouble(), double(txId));
        // Jakarta is UTC+7; the server writes its own form with a blank.
        QCOMPARE(tx.value("date").toString(), QString("2025-03-05 07:30:00.000Z"));

        const QJsonObject goalRecord = serverRecords(m_server, "goals").first();
        QCOMPARE(goalRecord.value("color_value").toDouble(), 4288585374.0);
        QCOMPARE(goalRecord.value("local_id").toDouble(), double(goalId));
        QCOMPARE(goalRecord.value("deadline").toString(), QString("2025-12-30 17:00:00.000Z"));
        const QJsonObject budgetRecord = serverRecords(m_server, "budgets").first();
        QCOMPARE(budgetRecord.value("warning_threshold").toDouble(), 0.9);
        QCOMPARE(budgetRecord.value("local_id").toDouble(), double(budgetId));
        const QJsonObject categoryRecord = serverRecords(m_server, "categories").first();
        QCOMPARE(categoryRecord.value("user").toString(), a.userId);
        QCOMPARE(categoryRecord.value("color_value").toDouble(), double(0xFF2196F3));

        TestSupport::wait(b.sync->pullTransactions(b.userId));
        TestSupport::wait(b.sync->pullBudgets(b.userId));
        TestSupport::wait(b.sync->pullGoals(b.userId));
        TestSupport::wait(b.sync->pullCategories(b.userId));
        const Transaction pulled = Transaction::fromSqliteMap(b.rows("transactions").first());
        QCOMPARE(pulled.amount, 50000);
        QCOMPARE(pulled.note.value_or("x"), QString(""));
        QCOMPARE(pulled.date.toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
        QCOMPARE(pulled.pbId.value_or(QString()), txPb);
        QVERIFY(pulled.isSynced);
        QCOMPARE(Budget::fromSqliteMap(b.rows("budgets").first()).warningThreshold, 0.9);
        const Goal pulledGoal = Goal::fromSqliteMap(b.rows("goals").first());
        QCOMPARE(pulledGoal.colorValue, 4288585374LL);
        QCOMPARE(pulledGoal.name, QString("Liburan"));
        QCOMPARE(b.count("categories", "name = 'Kopi' AND is_synced = 1"), 1);

        // A deletion leaves only once the server has deleted the record, and
        // the other device's pull then removes its copy.
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?", {txId});
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
        QVERIFY(byId(serverRecords(m_server, "transactions_sync"), txPb).isEmpty());
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions"), 0);
    }

    // Two devices number their rows on their own: equal local ids never
    // touch each other's records.
    void equalLocalIdsOfTwoDevicesStayApart()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        const QDateTime now = QDateTime::currentDateTime();
        const qint64 idA = a.insert("transactions", txRow(a.userId, 100, "Makanan", now));
        const qint64 idB = b.insert("transactions", txRow(b.userId, 200, "Belanja", now));
        QCOMPARE(idA, idB);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        TestSupport::wait(b.sync->syncPendingTransactions(b.userId));
        const auto records = serverRecords(m_server, "transactions_sync");
        int mine = 0;
        for (const auto &r : records)
            mine += r.value("user").toString() == a.userId;
        QCOMPARE(mine, 2);
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 2);
        QCOMPARE(a.count("transactions", "amount = 100 AND id = ?", {idA}), 1);
    }

    // One device, two users one after the other: the local clear at the
    // sign-out frees the row ids of the first user's synchronised rows, and
    // the second user's rows can hold them again (a pull or restore places a
    // row at the id its record names; a rebuilt table numbers from 1 again).
    // Those rows must get records of their own and leave the first user's
    // records alone.
    void nextUserOnSameDeviceGetsOwnRecords()
    {
        const QString emailA = m_server.newUser(password);
        const QString emailB = m_server.newUser(password);
        SyncTestDevice device(m_server.baseUrl());
        const QDateTime when(QDate(2025, 4, 1), QTime(9, 0), Qt::LocalTime);
        struct Kind
        {
            QString table;
            QString collection;
        };
        const QList<Kind> kinds{{"transactions", "transactions_sync"},
                                {"budgets", "budgets"},
                                {"goals", "goals"},
                                {"categories", "categories"}};
        // One pending row of every kind, at the ids of `at` when given;
        // `amount` tells the users' rows apart.
        auto addRows = [&](qint64 amount, const QHash<QString, qint64> &at) {
            const QString user = device.userId;
            auto placed = [&](const QString &table, const SqlRow &row) {
                SqlRow r;
                if (at.contains(table))
                    r.insert("id", at.value(table));
                for (qsizetype i = 0; i < row.size(); ++i)
                    r.insert(row.columns().at(i), row.values().at(i));
                return device.insert(table, r);
            };
            QHash<QString, qint64> ids;
            ids.insert("transactions", placed("transactions", txRow(user, amount, "Makanan", when)));
            ids.insert(
                "budgets",
                placed("budgets", Budget{.userId = user, .category = "Makanan", .amount = amount}.toSqliteMap()));
            ids.insert("goals", placed("goals", Goal{.userId = user,
                                                     .name = "Liburan",
                                                     .targetAmount = amount,
                                                     .deadline = when,
                                                     .iconName = "plane",
                                                     .colorValue = 0xFF9E9E9E}
                                                    .toSqliteMap()));
            const SqlRow category{{"user_id", user},
                                  {"name", QString("Kopi %1").arg(amount)},
                                  {"is_expense", qint64(1)},
                                  {"icon_name", QString("coffee")},
                                  {"color_value", qint64(0xFF2196F3)},
                                  {"is_synced", qint64(0)},
                                  {"is_deleted", qint64(0)}};
            ids.insert("categories", placed("categories", category));
            return ids;
        };
        auto pushAll = [&] {
            TestSupport::wait(device.sync->syncPendingTransactions(device.userId));
            TestSupport::wait(device.sync->syncPendingBudgets(device.userId));
            TestSupport::wait(device.sync->syncPendingGoals(device.userId));
            TestSupport::wait(device.sync->syncPendingCategories(device.userId));
        };
        // The value that tells the users' records apart, as the server holds it.
        auto mark = [](const QString &table, const QJsonObject &r) {
            if (table == "goals")
                return r.value("target_amount").toDouble();
            if (table == "categories")
                return r.value("name").toString().mid(5).toDouble();
            return r.value("amount").toDouble();
        };

        device.signIn(emailA, password);
        const QString userA = device.userId;
        const QHash<QString, qint64> idsA = addRows(100, {});
        pushAll();
        QHash<QString, QString> recordsA;
        for (const Kind &k : kinds) {
            const QList<SqlRow> linked = device.rows(k.table, "id = ? AND is_synced = 1", {idsA.value(k.table)});
            QVERIFY2(linked.size() == 1, qPrintable(k.table));
            recordsA.insert(k.table, linked.first().value(u"pb_id").toString());
        }

        TestSupport::wait(device.db->clearAll());
        for (const Kind &k : kinds)
            QCOMPARE(device.count(k.table), 0);
        device.auth.clear();
        device.signIn(emailB, password);
        const QString userB = device.userId;
        QVERIFY(userB != userA);
        const QHash<QString, qint64> idsB = addRows(200, idsA);
        QCOMPARE(idsB, idsA);
        pushAll();

        for (const Kind &k : kinds) {
            const QList<SqlRow> linked =
                device.rows(k.table, "id = ? AND is_synced = 1 AND pb_id IS NOT NULL", {idsB.value(k.table)});
            QVERIFY2(linked.size() == 1, qPrintable(k.table + " of the second user was not pushed"));
            const QString pbB = linked.first().value(u"pb_id").toString();
            QVERIFY(pbB != recordsA.value(k.table));
            const QList<QJsonObject> records = serverRecords(m_server, k.collection);
            const QJsonObject recordB = byId(records, pbB);
            QCOMPARE(recordB.value("user").toString(), userB);
            QCOMPARE(mark(k.table, recordB), 200.0);
            QCOMPARE(recordB.value("local_id").toDouble(), double(idsB.value(k.table)));
            const QJsonObject recordA = byId(records, recordsA.value(k.table));
            QCOMPARE(recordA.value("user").toString(), userA);
            QCOMPARE(mark(k.table, recordA), 100.0);
        }
    }

    void deletionThatFailsStaysMarked()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        const qint64 id = a.insert("transactions", txRow(a.userId, 700, "Hiburan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?", {id});
        proxy.setRefusing(true);
        proxy.cutAll();
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QVERIFY(proxy.refusedConnections() >= 1);
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 1);
        // A pull that cannot reach the server neither removes nor revives it.
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 1);
        proxy.setRefusing(false);
        // Even a successful pull leaves a row marked deleted alone.
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
    }

    // A row marked deleted that cannot be read fails the push before any
    // deletion goes out, as a failed selection does; the rows stay marked.
    void unreadableDeletionFailsThePush()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.insert("transactions", txRow(a.userId, 700, "Hiburan", QDateTime::currentDateTime()));
        const qint64 bad = a.insert("transactions", txRow(a.userId, 800, "Hiburan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1"), 2);
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");
        a.exec("UPDATE transactions SET amount = 'banyak' WHERE id = ?", {bad});
        QVERIFY_THROWS_EXCEPTION(std::exception, TestSupport::wait(a.sync->syncPendingTransactions(a.userId)));
        QCOMPARE(a.count("transactions", "is_deleted = 1"), 2);
        qsizetype records = 0;
        for (const QJsonObject &r : serverRecords(m_server, "transactions_sync"))
            records += r.value("user").toString() == a.userId;
        QCOMPARE(records, 2);
    }

    void pullReadsEveryPage()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        const QDateTime now = QDateTime::currentDateTime();
        auto job = [user = a.userId, now](DbConnection &c) {
            c.transaction([&] {
                for (int i = 0; i < 1105; ++i)
                    c.insert(
                        "transactions",
                        Transaction{.userId = user, .amount = i + 1, .category = "Makanan", .date = now}.toSqliteMap());
            });
        };
        TestSupport::wait(a.db->run(std::move(job)));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 1105);
        // A second push upserts every record under its own id and makes
        // none twice.
        a.exec("UPDATE transactions SET pb_id = NULL, is_synced = 0");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 1105);

        const auto maps = TestSupport::wait(b.sync->downloadFromCloud());
        QCOMPARE(maps.size(), 1105);
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions"), 1105);
        QCOMPARE(b.query("SELECT SUM(amount) FROM transactions").first().values().first().toLongLong(),
                 1105LL * 1106 / 2);
    }

    // A listing goes page by key: each page starts after the last id of the
    // one before, and the listing ends with a short page, so a history that
    // fills its last page exactly takes one more, empty page. Read whole,
    // it lets the pull remove a row whose record is gone.
    void keyPagesReadEveryRecord_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        QTest::addRow("none") << 0 << 1;
        QTest::addRow("less than a page") << 2 << 1;
        QTest::addRow("one full page") << 3 << 2;
        QTest::addRow("two full pages") << 6 << 3;
        QTest::addRow("a record past two pages") << 7 << 3;
    }
    void keyPagesReadEveryRecord()
    {
        QFETCH(int, records);
        QFETCH(int, pages);
        const QString email = userWithPushed(records);
        QVERIFY(!email.isEmpty());

        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice b(proxy.baseUrl());
        b.signIn(email, password);
        b.engine->setListPageSize(3);
        int listings = 0;
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &head) {
            if (head.startsWith("GET /api/collections/transactions_sync/records?"))
                ++listings;
        });
        const DownloadResult download = TestSupport::wait(b.engine->downloadAll(b.sync->transactionConfig()));
        QVERIFY(download.ok);
        QVERIFY(download.complete);
        QCOMPARE(listings, pages);
        QSet<qint64> amounts;
        for (const SqlRow &map : download.maps)
            amounts.insert(map.value(u"amount").toLongLong());
        QCOMPARE(amounts.size(), records);

        // A synchronised row of a record that is gone.
        SqlRow gone = txRow(b.userId, 5, "Makanan", QDateTime::currentDateTime());
        gone.insert("pb_id", QString("gonegonegone001"));
        gone.insert("is_synced", qint64(1));
        b.insert("transactions", gone);
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions"), records);
        QCOMPARE(b.count("transactions", "pb_id = 'gonegonegone001'"), 0);
    }

    // A listing whose first page comes back full reads the rest in ranges
    // of ids side by side, each page by key: every record once, in id
    // order, read whole, whether the ids are random (as the server and the
    // push make them) or follow one another. An answer of one range lost
    // fails the whole download, and the pull then removes nothing.
    void rangesReadEveryRecordOnce_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("inSequence");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("strays");
        QTest::addRow("a few pages") << 20 << false << false << 3 << QStringList();
        QTest::addRow("more pages than ranges") << 60 << false << false << 3 << QStringList();
        QTest::addRow("ids in sequence") << 40 << true << false << 3 << QStringList();
        QTest::addRow("an answer of a range lost") << 40 << false << true << 3 << QStringList();
        // Made elsewhere, at random: two come before the ids in sequence.
        QTest::addRow("ids in sequence after a few made elsewhere")
            << 60 << true << false << 10 << QStringList{"0h3kq8z1m2p4r7a", "5t9w2x6c8v1b3n0", "zq7m2k9x4c1v8b6"};
    }
    void rangesReadEveryRecordOnce()
    {
        QFETCH(int, records);
        QFETCH(bool, inSequence);
        QFETCH(bool, lost);
        QFETCH(int, pageSize);
        QFETCH(QStringList, strays);
        const QString email = inSequence ? m_server.newUser(password) : userWithPushed(records);
        QVERIFY(!email.isEmpty());

        // Before the proxy, whose forwarding reads them until it is gone.
        const QByteArray listing = "GET /api/collections/transactions_sync/records?";
        int ranged = 0;
        int listings = 0;
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice b(proxy.baseUrl());
        b.signIn(email, password);
        if (inSequence)
            QVERIFY(seedInSequence(email, b.userId, strays.isEmpty() ? "seq" : "str", records, strays));
        b.engine->setListPageSize(pageSize);
        b.engine->setListSplitFrom(1);
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &head) {
            if (!head.startsWith(listing))
                return;
            const QString target = QUrl::fromPercentEncoding(head.mid(4, head.indexOf(' ', 4) - 4));
            if (target.contains("id >= "))
                ++ranged;
            // The first page is in: the next listing is a range's.
            if (lost && ++listings == 1)
                proxy.dropNextAnswer(listing);
        });

        const DownloadResult download = TestSupport::wait(b.engine->downloadAll(b.sync->transactionConfig()));
        QVERIFY(ranged > 0);
        if (lost) {
            QVERIFY(!download.ok);
            QCOMPARE(proxy.droppedAnswers(), 1);
        } else {
            QVERIFY(download.ok);
            QVERIFY(download.complete);
            QStringList ids;
            for (const SqlRow &map : download.maps)
                ids.append(map.value(u"pb_id").toString());
            QStringList sorted = ids;
            sorted.sort();
            QCOMPARE(ids, sorted);
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), records);
            QCOMPARE(ids.size(), records);
        }

        // A synchronised row of a record that is gone: removed only after a
        // listing read whole.
        SqlRow gone = txRow(b.userId, 5, "Makanan", QDateTime::currentDateTime());
        gone.insert("pb_id", QString("gonegonegone001"));
        gone.insert("is_synced", qint64(1));
        b.insert("transactions", gone);
        listings = 0;
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions", "pb_id = 'gonegonegone001'"), lost ? 1 : 0);
        QCOMPARE(b.count("transactions"), lost ? 1 : records);
    }

    // A pull into a table that holds no record writes each part of the
    // download while the rest travels: what arrived stays when a later part
    // is lost, and nothing more is written once the login the download
    // began under is gone. The next pull brings the rest.
    void pullIntoEmptyTableWritesWhatArrived_data()
    {
        QTest::addColumn<bool>("signInMeanwhile");
        QTest::addRow("a range's answer lost") << false;
        QTest::addRow("a sign-in while a range travels") << true;
    }
    void pullIntoEmptyTableWritesWhatArrived()
    {
        QFETCH(bool, signInMeanwhile);
        const int records = 24;
        const QString email = m_server.newUser(password);
        const QByteArray listing = "GET /api/collections/transactions_sync/records?";
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice b(proxy.baseUrl());
        b.signIn(email, password);
        // Ids that count up: every range handed out first holds records.
        QVERIFY(seedInSequence(email, b.userId, signInMeanwhile ? "arh" : "arl", records));
        b.engine->setListPageSize(3);
        b.engine->setListSplitFrom(1);
        int listings = 0;
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &head) {
            // The first page is in: the next listing is a range's.
            if (head.startsWith(listing) && ++listings == 1) {
                if (signInMeanwhile)
                    proxy.holdNext(listing);
                else
                    proxy.dropNextAnswer(listing);
            }
        });
        QCoro::Task<> pull = b.sync->pullTransactions(b.userId);
        if (signInMeanwhile) {
            QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));
            // The other ranges arrive and are written first.
            qint64 beforeSignIn = -1;
            QVERIFY(QTest::qWaitFor(
                [&] {
                const qint64 now = b.count("transactions");
                const bool still = now > 0 && now == beforeSignIn;
                beforeSignIn = now;
                QTest::qWait(500);
                return still;
                },
                20000));
            QVERIFY(beforeSignIn > 0);
            QVERIFY(beforeSignIn < records);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("SyncEngine: Pull transactions dropped: .*"));
            b.signIn(email, password);
            proxy.releaseHeld();
            TestSupport::wait(std::move(pull));
            QCOMPARE(b.count("transactions"), beforeSignIn);
        } else {
            TestSupport::wait(std::move(pull));
            QCOMPARE(proxy.droppedAnswers(), 1);
            QVERIFY(b.count("transactions") > 0);
            QVERIFY(b.count("transactions") < records);
        }
        // Each row written holds its version's stamp: the next pull
        // downloads the rest, and none of them twice.
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions"), records);
        QCOMPARE(b.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), records);
    }

    // Once rows hold records, a pull downloads only the records changed
    // since (and a record that no row here holds), and removes the rows of
    // deleted records by the listing of ids and stamps alone.
    void pullDownloadsWhatChanged()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        // One by one, so that their update times mostly differ.
        a.backend->setBatchLimit(0);
        QList<qint64> ids;
        for (int i = 0; i < 8; ++i)
            ids << a.insert("transactions", txRow(a.userId, 100 + i, "Makanan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));

        CountingBackend counting(b.backend.get());
        SyncEngine engine(b.db.get(), &counting);
        const EntitySyncConfigBase &config = b.sync->transactionConfig();
        TestSupport::wait(engine.pullAndMerge(b.userId, config));
        QCOMPARE(counting.wholeRecords, 8);

        // On the other device: an edit, a deletion and a new expense; here,
        // a row lost.
        a.exec("UPDATE transactions SET amount = 5555, is_synced = 0 WHERE id = ?", {ids.at(1)});
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?", {ids.at(2)});
        a.insert("transactions", txRow(a.userId, 9999, "Tagihan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        b.exec("DELETE FROM transactions WHERE amount = 103");
        const auto pbOf = [&a](const char *where) {
            return a.rows("transactions", where).first().value(u"pb_id").toString();
        };
        // The edit, the new expense and the lost row's record; nothing else.
        const QSet<QString> expected{pbOf("amount = 5555"), pbOf("amount = 9999"), pbOf("amount = 103")};

        counting.wholeRecords = 0;
        counting.wholeIds.clear();
        TestSupport::wait(engine.pullAndMerge(b.userId, config));
        QCOMPARE(counting.wholeIds, expected);
        QCOMPARE(counting.wholeRecords, int(expected.size()));

        QCOMPARE(b.count("transactions"), 8);
        QCOMPARE(b.count("transactions", "amount = 5555"), 1);
        QCOMPARE(b.count("transactions", "amount = 102"), 0);
        QCOMPARE(b.count("transactions", "amount = 9999"), 1);
        QCOMPARE(b.count("transactions", "amount = 103"), 1);
    }

    // The sign-in's restore reads the records whole: the first pull after
    // it downloads none of them again, also when they were all written
    // within one second.
    void restoreThenPullDownloadsNothingAgain()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        a.backend->setBatchLimit(0);
        for (int i = 0; i < 6; ++i)
            a.insert("transactions", txRow(a.userId, 100 + i, "Makanan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));

        CountingBackend counting(b.backend.get());
        SyncEngine engine(b.db.get(), &counting);
        SyncService service(&engine);
        SignInRestore restore(b.db.get(), &service);
        TestSupport::wait(restore.restoreAll(b.userId));
        QCOMPARE(counting.wholeRecords, 6);
        QCOMPARE(b.count("transactions"), 6);

        counting.wholeRecords = 0;
        counting.wholeIds.clear();
        TestSupport::wait(service.pullTransactions(b.userId));
        QCOMPARE(counting.wholeIds, QSet<QString>());
        QCOMPARE(counting.wholeRecords, 0);
        QCOMPARE(b.count("transactions"), 6);
    }

    // A whole read (the first pull, the sign-in's restore) pages through
    // the records for a while. An edit made elsewhere of a record on a page
    // already read, and a minute later one of a record on a page not read
    // yet, reach the rows at the next pull; an edit here afterwards sends
    // the fields the server holds, not the old ones.
    void editDuringWholeReadReachesTheRow_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addRow("first pull") << false;
        QTest::addRow("sign-in restore") << true;
    }
    void editDuringWholeReadReachesTheRow()
    {
        QFETCH(bool, restore);
        ReadingDevices devices(m_server);
        FaultProxy &proxy = devices.proxy;
        SyncTestDevice &b = devices.b;
        const QStringList &ids = devices.ids;
        holdSecondPage(proxy);
        SignInRestore restorer(b.db.get(), b.sync.get());
        QCoro::Task<> read = restore ? restorer.restoreTransactions(b.userId) : b.sync->pullTransactions(b.userId);
        QTRY_COMPARE(proxy.heldRequests(), 1);
        editAmount(m_server, ids.first(), 7777);
        editAmount(m_server, ids.last(), 8888);
        QVERIFY(m_server.stampRecord("transactions_sync", ids.last(), serverTime(60)));
        proxy.releaseHeld();
        TestSupport::wait(std::move(read));
        QCOMPARE(b.count("transactions"), 7);

        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = 7777", {ids.first()}), 1);
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = 8888", {ids.last()}), 1);
        b.exec("UPDATE transactions SET category = 'Belanja', is_synced = 0 WHERE pb_id = ?", {ids.first()});
        TestSupport::wait(b.sync->syncPendingTransactions(b.userId));
        const QJsonObject stored = byId(serverRecords(m_server, "transactions_sync"), ids.first());
        QCOMPARE(qint64(stored.value("amount").toDouble()), qint64(7777));
        QCOMPARE(stored.value("category").toString(), QStringLiteral("Belanja"));
    }

    // A realtime event that arrives while a whole read runs brings a newer
    // version of a record already read: the read, merged after it, does not
    // put the older one back, and the next pull downloads nothing.
    void realtimeEventDuringReadSurvivesIt()
    {
        ReadingDevices devices(m_server);
        FaultProxy &proxy = devices.proxy;
        SyncTestDevice &b = devices.b;
        const QStringList &ids = devices.ids;
        TestSupport::wait(b.realtime->subscribe(b.userId));
        QVERIFY(b.realtime->isLive());
        holdSecondPage(proxy);
        QCoro::Task<> read = b.sync->pullTransactions(b.userId);
        QTRY_COMPARE(proxy.heldRequests(), 1);
        editAmount(m_server, ids.first(), 6666);
        QTRY_COMPARE_WITH_TIMEOUT(b.count("transactions", "pb_id = ? AND amount = 6666", {ids.first()}), 1, 10000);
        proxy.releaseHeld();
        TestSupport::wait(std::move(read));
        QCOMPARE(b.count("transactions"), 7);
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = 6666", {ids.first()}), 1);

        CountingBackend counting(b.backend.get());
        SyncEngine engine(b.db.get(), &counting);
        TestSupport::wait(engine.pullAndMerge(b.userId, b.sync->transactionConfig()));
        QCOMPARE(counting.wholeRecords, 0);
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = 6666", {ids.first()}), 1);
        TestSupport::wait(b.realtime->unsubscribe());
    }

    // A server whose clock stepped back stamps a new edit below the
    // versions already read; one restored from a backup serves an older
    // version of a record again. Either reaches the row at the next pull.
    void olderStampReachesTheRow_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addRow("clock stepped back: a new edit") << qint64(4242);
        QTest::addRow("restored from a backup: the version before") << qint64(100);
    }
    void olderStampReachesTheRow()
    {
        QFETCH(qint64, amount);
        ReadingDevices devices(m_server);
        SyncTestDevice &b = devices.b;
        const QStringList &ids = devices.ids;
        editAmount(m_server, ids.first(), 5555);
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = 5555", {ids.first()}), 1);

        QVERIFY(m_server.stampRecord("transactions_sync", ids.first(), serverTime(-3600), {{"amount", amount}}));
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions", "pb_id = ? AND amount = ?", {ids.first(), amount}), 1);
        QCOMPARE(b.count("transactions"), 7);
    }

    void removalStepOnlyAfterCompleteDownload()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        // Synchronised rows whose records are not on the server, and a
        // pending row.
        for (const char *pb : {"aaaaaaaaaaaaaa1", "aaaaaaaaaaaaaa2"}) {
            SqlRow row = txRow(a.userId, 10, "Makanan", QDateTime::currentDateTime());
            row.insert("pb_id", QString::fromLatin1(pb));
            row.insert("is_synced", qint64(1));
            a.insert("transactions", row);
        }
        a.insert("transactions", txRow(a.userId, 99, "Tagihan", QDateTime::currentDateTime()));
        SqlRow otherUser = txRow("zzzzzzzzzzzzzzz", 5, "Makanan", QDateTime::currentDateTime());
        otherUser.insert("pb_id", QString("bbbbbbbbbbbbbb1"));
        otherUser.insert("is_synced", qint64(1));
        a.insert("transactions", otherUser);

        proxy.setRefusing(true);
        proxy.cutAll();
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QVERIFY(proxy.refusedConnections() >= 1);
        QCOMPARE(a.count("transactions"), 4);

        proxy.setRefusing(false);
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        // The empty download removed the user's synchronised rows only.
        QCOMPARE(a.count("transactions"), 2);
        QCOMPARE(a.count("transactions", "amount = 99 AND is_synced = 0"), 1);
        QCOMPARE(a.count("transactions", "user_id = 'zzzzzzzzzzzzzzz'"), 1);
    }

    void pendingRowsAreNotOverwrittenByPull()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        const qint64 id = a.insert("transactions", txRow(a.userId, 100, "Makanan", QDateTime::currentDateTime()));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        // B edits its copy and has not pushed yet; A's newer push reaches
        // the server meanwhile.
        b.exec("UPDATE transactions SET amount = 222, is_synced = 0");
        a.exec("UPDATE transactions SET amount = 111, is_synced = 0 WHERE id = ?", {id});
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        QCOMPARE(b.count("transactions", "amount = 222 AND is_synced = 0"), 1);
        TestSupport::wait(b.sync->syncPendingTransactions(b.userId));
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QCOMPARE(a.count("transactions", "amount = 222 AND is_synced = 1"), 1);
    }

    void editDuringPushStaysPending()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        const qint64 id = a.insert("transactions", txRow(a.userId, 100, "Makanan", QDateTime::currentDateTime()));
        bool edited = false;
        // The user edits the row while its create is on the way.
        QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&](const QByteArray &data) {
            if (!edited && data.startsWith("POST /api/collections/transactions_sync/records")) {
                edited = true;
                Async::detach(a.execAsync("UPDATE transactions SET amount = 150, is_synced = 0 WHERE id = ?", {id}));
            }
        });
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QVERIFY(edited);
        // Linked to its record, but still pending with the newer amount.
        QCOMPARE(a.count("transactions", "amount = 150 AND is_synced = 0 AND pb_id IS NOT NULL"), 1);
        const QString pb = a.rows("transactions").first().value(u"pb_id").toString();
        QCOMPARE(byId(serverRecords(m_server, "transactions_sync"), pb).value("amount").toDouble(), 100.0);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(byId(serverRecords(m_server, "transactions_sync"), pb).value("amount").toDouble(), 150.0);
        QCOMPARE(a.count("transactions", "is_synced = 1"), 1);
    }

    // The proxy tells requests apart on a kept-alive connection also when
    // the one before ended in a JSON body (no line feed): the answer it was
    // asked to drop is the next listing's, not a later request's.
    void proxyDropsTheAnswerOfTheRequestItWasAsked()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password); // a POST whose body ends in "}"
        proxy.dropNextAnswer("GET /api/collections/transactions_sync/records");
        const DownloadResult result = TestSupport::wait(a.engine->downloadAll(a.sync->transactionConfig()));
        QCOMPARE(proxy.droppedAnswers(), 1);
        QCOMPARE(proxy.waitingFaults(), 0);
        QVERIFY(!result.ok);
    }

    void droppedAnswerMakesNoSecondRecord()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        a.insert("transactions", txRow(a.userId, 4200, "Makanan", QDateTime::currentDateTime()));
        proxy.dropAnswers("POST /api/");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        proxy.keepAnswers();
        QVERIFY(proxy.droppedAnswers() >= 1);
        QCOMPARE(a.count("transactions", "is_synced = 0 AND pb_id IS NULL"), 1);
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 1);
        int mine = 0;
        for (const auto &r : serverRecords(m_server, "transactions_sync"))
            mine += r.value("user").toString() == a.userId;
        QCOMPARE(mine, 1);
    }

    // A create that reaches the server but whose answer is lost leaves the
    // row pending without backend id, while the server holds its record
    // under the id this device gives the row. Neither a pull nor the restore
    // of a new sign-in on that device may add the record as a second row:
    // the next push links the row to it.
    void lostCreateAnswerMakesNoSecondRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("collection");
        QTest::addRow("transactions") << "transactions"
                                      << "transactions_sync";
        QTest::addRow("budgets") << "budgets"
                                 << "budgets";
        QTest::addRow("goals") << "goals"
                               << "goals";
        QTest::addRow("categories") << "categories"
                                    << "categories";
    }
    void lostCreateAnswerMakesNoSecondRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, collection);
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        auto a = std::make_unique<SyncTestDevice>(proxy.baseUrl());
        a->signIn(email, password);
        const QString user = a->userId;
        const QDateTime when(QDate(2025, 6, 1), QTime(8, 0), Qt::LocalTime);
        SqlRow row;
        if (table == "transactions")
            row = txRow(user, 4300, "Makanan", when);
        else if (table == "budgets")
            row = Budget{.userId = user, .category = "Makanan", .amount = 4300}.toSqliteMap();
        else if (table == "goals")
            row = Goal{.userId = user,
                       .name = "Sepeda",
                       .targetAmount = 4300,
                       .deadline = when,
                       .iconName = "bike",
                       .colorValue = 0xFF9E9E9E}
                      .toSqliteMap();
        else
            row = SqlRow{{"user_id", user},          {"name", QString("Kopi")},
                         {"is_expense", qint64(1)},  {"icon_name", QString("coffee")},
                         {"color_value", qint64(1)}, {"is_synced", qint64(0)},
                         {"is_deleted", qint64(0)}};
        const qint64 id = a->insert(table, row);
        auto push = [&](SyncTestDevice &d) {
            if (table == "transactions")
                TestSupport::wait(d.sync->syncPendingTransactions(d.userId));
            else if (table == "budgets")
                TestSupport::wait(d.sync->syncPendingBudgets(d.userId));
            else if (table == "goals")
                TestSupport::wait(d.sync->syncPendingGoals(d.userId));
            else
                TestSupport::wait(d.sync->syncPendingCategories(d.userId));
        };
        auto pull = [&](SyncTestDevice &d) {
            if (table == "transactions")
                TestSupport::wait(d.sync->pullTransactions(d.userId));
            else if (table == "budgets")
                TestSupport::wait(d.sync->pullBudgets(d.userId));
            else if (table == "goals")
                TestSupport::wait(d.sync->pullGoals(d.userId));
            else
                TestSupport::wait(d.sync->pullCategories(d.userId));
        };
        auto mine = [&] {
            int n = 0;
            for (const auto &r : serverRecords(m_server, collection))
                n += r.value("user").toString() == user;
            return n;
        };

        proxy.dropAnswers("POST /api/");
        push(*a);
        proxy.keepAnswers();
        QVERIFY(proxy.droppedAnswers() >= 1);
        QCOMPARE(a->count(table, "id = ? AND is_synced = 0 AND pb_id IS NULL", {id}), 1);
        const QString own = TestSupport::wait(a->engine->ownRecordId(user, table, id));
        QCOMPARE(byId(serverRecords(m_server, collection), own).value("local_id").toDouble(), double(id));

        pull(*a);
        QCOMPARE(a->count(table), 1);
        QCOMPARE(a->count(table, "id = ?", {id}), 1);

        // The application starts again on that device and the user signs in:
        // the clearing keeps the pending row, the restore adds nothing.
        const QString dbFile = a->dbPath;
        a.reset();
        SyncTestDevice again(proxy.baseUrl(), dbFile);
        again.signIn(email, password);
        SignInRestore restore(again.db.get(), again.sync.get());
        TestSupport::wait(restore.restoreAll(user));
        QCOMPARE(again.count(table), 1);
        QCOMPARE(again.count(table, "id = ?", {id}), 1);

        push(again);
        QCOMPARE(again.count(table), 1);
        QCOMPARE(again.count(table, "id = ? AND pb_id = ? AND is_synced = 1", {id, own}), 1);
        QCOMPARE(mine(), 1);
        pull(again);
        QCOMPARE(again.count(table), 1);
        QCOMPARE(again.count(table, "id = ? AND pb_id = ? AND is_synced = 1", {id, own}), 1);
    }

    // The row of a lost create answer is deleted before any push linked it:
    // the deletion must reach the record the server holds, or the next pull
    // brings the item back.
    void deleteAfterLostCreateAnswerStaysDeleted()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        const qint64 id = a.insert("transactions", txRow(a.userId, 4400, "Hiburan", QDateTime::currentDateTime()));
        proxy.dropAnswers("POST /api/");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        proxy.keepAnswers();
        QVERIFY(proxy.droppedAnswers() >= 1);
        QCOMPARE(a.count("transactions", "pb_id IS NULL"), 1);
        auto mine = [&] {
            int n = 0;
            for (const auto &r : serverRecords(m_server, "transactions_sync"))
                n += r.value("user").toString() == a.userId;
            return n;
        };
        QCOMPARE(mine(), 1);

        TransactionRepository repository(*a.db);
        TestSupport::wait(repository.deleteTransaction(id));
        QVERIFY(TestSupport::wait(repository.getAllTransactions(a.userId)).isEmpty());
        // A pull before the push neither shows it again nor adds it anew.
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QVERIFY(TestSupport::wait(repository.getAllTransactions(a.userId)).isEmpty());

        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
        QCOMPARE(mine(), 0);
        TestSupport::wait(a.sync->pullTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
        // A second deletion of a row whose record never existed is done at
        // the first push too (the server's "not found" counts as deleted).
        const qint64 never = a.insert("transactions", txRow(a.userId, 1, "Hiburan", QDateTime::currentDateTime()));
        TestSupport::wait(repository.deleteTransaction(never));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions"), 0);
    }

    void serverKilledDuringPushLosesAndDuplicatesNothing()
    {
        PbTestServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(!server.createUser("kill@example.com", password).isEmpty());
        FaultProxy proxy(QUrl(server.baseUrl()).port());
        QVERIFY(proxy.listen());
        SyncTestDevice a(proxy.baseUrl());
        a.signIn("kill@example.com", password);
        // Small batches, so that the server goes down halfway through.
        a.backend->setBatchLimit(4);
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 300; ++i)
            a.insert("transactions", txRow(a.userId, i + 1, "Makanan", now));

        int requests = 0;
        QObject::connect(&a.nam, &QNetworkAccessManager::finished, &a.nam, [&](QNetworkReply *) {
            if (++requests == 60)
                server.stop();
        });
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QVERIFY(a.count("transactions", "is_synced = 0") > 0);

        QVERIFY2(server.start(), qPrintable(server.errorString()));
        proxy.setUpstreamPort(QUrl(server.baseUrl()).port());
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QCOMPARE(a.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 300);
        const auto records = serverRecords(server, "transactions_sync");
        QCOMPARE(records.size(), 300);
        QSet<qint64> amounts;
        for (const auto &r : records)
            amounts.insert(qint64(r.value("amount").toDouble()));
        QCOMPARE(amounts.size(), 300);
    }
};

QTEST_GUILESS_MAIN(TestSyncPushPull)
#include "test_sync_push_pull.moc"
