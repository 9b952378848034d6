/*
 * Tests how values change form between the backend's JSON records and the local database rows:
 * times, texts, integers, flags, amounts and ids. Most cases call one conversion directly with a
 * data row and compare the result. The amount cases go the whole way instead: a record becomes a
 * row map, the map is written to a fresh database by realtime, pull or restore, and the stored row
 * is read back. Three helpers choose the statement, the config and the realtime builder by table
 * name, so one test body serves several tables. The replaced clock is the state shared between
 * tests, and cleanup resets it after each data row.
 */
#include "data/services/sync/sync_values.h"

#include "core/clock.h"
#include "core/utils/amount_limit.h"
#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/realtime_rows.h"
#include "data/services/sync/sync_store.h"
#include "test_main_support.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
// Both ids are fifteen characters long. They fill the two placeholders of the insert statements
// below, the owner first and the record id second.
const QString owner = QStringLiteral("user00000000001");
const QString recordPb = QStringLiteral("rec000000000001");

// What each kind's row holds besides its amounts: the text field a record
// changes, and the statement that stores a synchronised row of 5000.
struct Kind
{
    QString textColumn;
    QString insertSql;
};

// A name other than goals or budgets falls through to the transactions statement. The goal row
// stores 5000 in both of its amounts, so a test can aim at either one and expect the same
// untouched value.
Kind kindOf(const QString &table)
{
    if (table == "goals")
        return {"name", "INSERT INTO goals (user_id, name, target_amount, current_amount, deadline, color_value, "
                        "pb_id) VALUES (?, 'Motor', 5000, 5000, '2026-01-01T00:00:00.000', 1, ?)"};
    if (table == "budgets")
        return {"category", "INSERT INTO budgets (user_id, category, amount, pb_id) VALUES (?, 'Makanan', 5000, ?)"};
    return {"category", "INSERT INTO transactions (user_id, amount, is_expense, category, date, pb_id) VALUES "
                        "(?, 5000, 1, 'Makanan', '2025-03-05T07:30:00.000', ?)"};
}

// Knows three tables and gives the transaction config for any other name. Categories are not among
// them, so a test that needs their config has to build it itself.
std::unique_ptr<EntitySyncConfigBase> configOf(const QString &table)
{
    if (table == "goals")
        return std::make_unique<GoalSyncConfig>();
    if (table == "budgets")
        return std::make_unique<BudgetSyncConfig>();
    return std::make_unique<TransactionSyncConfig>();
}

// Picks the builder by the same table names as configOf, so one data row can be sent through
// realtime or through a pull without other changes.
SqlRow realtimeRow(const QString &table, const QJsonObject &record)
{
    if (table == "goals")
        return RealtimeRows::goalRow(record, owner);
    if (table == "budgets")
        return RealtimeRows::budgetRow(record, owner);
    return RealtimeRows::transactionRow(record, owner);
}
} // namespace

class TestSyncValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Runs after each data row, also after a failed one, so the fixed time set by
    // transactionRowDate does not reach the tests that follow.
    void cleanup() { Clock::setNowForTesting({}); }

    void backendTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        // Tests run in Asia/Jakarta (UTC+7).
        QTest::addRow("local to utc") << QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime)
                                      << "2025-03-05T07:30:00.000Z";
        // 03:00 local less seven hours is 20:00 of the day before, so day, month and year all
        // change: 1 January 2025 becomes 31 December 2024. The 7 ms must come out padded to three
        // digits, as .007.
        QTest::addRow("crosses midnight")
            << QDateTime(QDate(2025, 1, 1), QTime(3, 0, 0, 7), Qt::LocalTime) << "2024-12-31T20:00:00.007Z";
        // A time already in UTC must not be shifted a second time: 14:30:01.250 keeps its hour and
        // just gains the Z.
        QTest::addRow("utc stays") << QDateTime(QDate(2025, 3, 5), QTime(14, 30, 1, 250), Qt::UTC)
                                   << "2025-03-05T14:30:01.250Z";
    }
    void backendTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(SyncValues::toBackendTime(time), expected);
    }

    void transactionRowDate_data()
    {
        QTest::addColumn<QString>("downloaded");
        QTest::addColumn<QString>("expected");
        QTest::addRow("backend form with blank") << "2025-03-05 07:30:00.000Z"
                                                 << "2025-03-05T07:30:00.000Z";
        // 14:30 at +07:00 is 07:30 UTC. The result ends in Z, so the offset is worked into the
        // time and not kept beside it.
        QTest::addRow("offset to utc") << "2025-03-05T14:30:00+07:00"
                                       << "2025-03-05T07:30:00.000Z";
        // A negative offset is added: 02:30 at -0500 gives 07:30 UTC. The single digit .5 means
        // half a second and is written out as .500, not .005.
        QTest::addRow("offset without colon") << "2025-03-05T02:30:00.5-0500"
                                              << "2025-03-05T07:30:00.500Z";
        // Without a zone the text is taken as local time already: the hour stays 14 and no Z is
        // added, since a Z would move the moment by seven hours.
        QTest::addRow("no zone stays local") << "2025-03-05T14:30:00.123"
                                             << "2025-03-05T14:30:00.123";
        // A missing time of day becomes local midnight, again without a Z.
        QTest::addRow("date alone") << "2025-03-05"
                                    << "2025-03-05T00:00:00.000";
        // This row and the next two expect the fixed clock's 09:15, written as local time. Text
        // that cannot be read as a date therefore still yields a usable row date.
        QTest::addRow("empty gives now") << ""
                                         << "2025-06-01T09:15:00.000";
        QTest::addRow("garbage gives now") << "kemarin"
                                           << "2025-06-01T09:15:00.000";
        // The form is right but 30 February does not exist. It must count as unreadable and not
        // roll over into March.
        QTest::addRow("invalid day gives now") << "2025-02-30T10:00:00Z"
                                               << "2025-06-01T09:15:00.000";
    }
    void transactionRowDate()
    {
        QFETCH(QString, downloaded);
        QFETCH(QString, expected);
        // The clock has to be fixed before the conversion runs. With the real time the three
        // fallback rows would have no constant to compare with.
        Clock::setNowForTesting([] { return QDateTime(QDate(2025, 6, 1), QTime(9, 15), Qt::LocalTime); });
        QCOMPARE(SyncValues::transactionRowDate(downloaded), expected);
    }

    // Each row gives one JSON value and what the text, integer and flag readers must make of it. A
    // missing field and a null one read alike: empty text, 0 and false.
    void readers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<qint64>("asInteger");
        QTest::addColumn<bool>("asFlag");
        QTest::addRow("missing") << QByteArray("{}") << "" << qint64(0) << false;
        QTest::addRow("null") << QByteArray(R"({"v":null})") << "" << qint64(0) << false;
        QTest::addRow("text") << QByteArray(R"({"v":"kopi"})") << "kopi" << qint64(0) << false;
        // Digits held in a string count as an integer, but not as a flag: "42" reads as 42 and
        // still as false.
        QTest::addRow("number as text") << QByteArray(R"({"v":"42"})") << "42" << qint64(42) << false;
        // 4288585374 is above 2147483647, so it would not fit a signed 32-bit integer. The text
        // must show all ten digits without an exponent, and a number other than zero reads as
        // true.
        QTest::addRow("colour") << QByteArray(R"({"v":4288585374})") << "4288585374" << qint64(4288585374) << true;
        QTest::addRow("flag") << QByteArray(R"({"v":true})") << "true" << qint64(1) << true;
    }
    void readers()
    {
        QFETCH(QByteArray, json);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        // QTEST fetches the expected value from the named column of the current data row, so the
        // three result columns need no QFETCH.
        QTEST(SyncValues::text(o, "v"), "asText");
        QTEST(SyncValues::integer(o, "v"), "asInteger");
        QTEST(SyncValues::flag(o, "v"), "asFlag");
    }

    // A server amount that is no whole number within the bound (a fraction,
    // a number the backend's reals rounded) is one bad field, by realtime as
    // by a pull: the row keeps its own amount, a new row takes 0, and the
    // record's other fields still apply.
    void badServerAmount_data()
    {
        QTest::addColumn<QString>("via"); // "realtime", "pull" or "restore"
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("known"); // the row is stored, synchronised, with 5000
        QTest::addColumn<qint64>("stored");
        // The rows with max + 1 need that sum to differ from max as a double, which holds while
        // the bound stays below 2^53. A bound beyond that would turn them into copies of the
        // accepted case.
        const double max = double(AmountLimit::max);
        QTest::addRow("realtime: a fractional budget amount") << "realtime"
                                                              << "budgets"
                                                              << "amount" << 12.5 << true << qint64(5000);
        // Near 1e18 neighbouring doubles lie 128 apart, so eighteen nines round to exactly 1e18.
        // That is a whole number, hence the bound must reject it and not the check for fractions.
        QTest::addRow("realtime: 999.999.999.999.999.999 as the backend holds it")
            << "realtime"
            << "budgets"
            << "amount" << 1e18 << true << qint64(5000);
        QTest::addRow("realtime: a goal's saved amount past the bound")
            << "realtime"
            << "goals"
            << "current_amount" << max + 1 << true << qint64(5000);
        // With no stored row there is no earlier amount to keep, so the new row takes 0 where a
        // known one would stay at 5000.
        QTest::addRow("realtime: a new record with a fractional amount") << "realtime"
                                                                         << "transactions"
                                                                         << "amount" << 12.5 << false << qint64(0);
        // The bound itself is still a valid amount: it replaces the 5000, and no warning is
        // expected.
        QTest::addRow("realtime: the bound") << "realtime"
                                             << "budgets"
                                             << "amount" << max << true << AmountLimit::max;
        QTest::addRow("pull: a fractional amount") << "pull"
                                                   << "transactions"
                                                   << "amount" << 12.5 << true << qint64(5000);
        QTest::addRow("pull: 999.999.999.999.999.999 as the backend holds it")
            << "pull"
            << "budgets"
            << "amount" << 1e18 << true << qint64(5000);
        QTest::addRow("pull: a goal's target past the bound") << "pull"
                                                              << "goals"
                                                              << "target_amount" << max + 1 << true << qint64(5000);
        QTest::addRow("pull: a new record with an amount past the bound") << "pull"
                                                                          << "budgets"
                                                                          << "amount" << 1e18 << false << qint64(0);
        // The bound holds on both sides of zero, so -max is stored as it is.
        QTest::addRow("pull: the bound, negative") << "pull"
                                                   << "transactions"
                                                   << "amount" << -max << true << -AmountLimit::max;
        QTest::addRow("restore: a new record with a fractional target") << "restore"
                                                                        << "goals"
                                                                        << "target_amount" << 2.5 << false << qint64(0);
    }
    void badServerAmount()
    {
        QFETCH(QString, via);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(bool, known);
        QFETCH(qint64, stored);
        // Each data row works in its own folder and database, so no row sees another's records.
        // The folder is declared before the database and is therefore destroyed after it, when the
        // database object is gone.
        QTemporaryDir dir;
        LocalDbService db(dir.filePath(QStringLiteral("t.db")));
        TestSupport::wait(db.init());
        const Kind kind = kindOf(table);
        // The stored row starts with the text 'Motor' or 'Makanan' and the amount 5000. Both start
        // values matter at the end, where the text must have changed and a refused amount must
        // not.
        if (known)
            TestSupport::wait(db.execute(kind.insertSql, {owner, recordPb}));
        // One record serves all three tables: it carries both date fields, although a table uses
        // at most one of them. The amount under test is the one amount it sends.
        const QJsonObject record{{"id", recordPb},
                                 {"user", owner},
                                 {kind.textColumn, "Belanja"},
                                 {"date", "2025-03-05 07:30:00.000Z"},
                                 {"deadline", "2026-02-01 00:00:00.000Z"},
                                 {field, value}};
        // Restates the rule under test apart from the code that applies it. 12.5 differs from its
        // floor 12 and is bad, 1e18 is whole but too large, and max equals the bound and passes.
        const bool bad = std::floor(value) != value || std::abs(value) > double(AmountLimit::max);
        // Has to be registered before the write. QtTest fails the test if the announced message
        // never comes, so this also proves that a bad amount is reported under its field name.
        if (bad)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("%1.*holds no amount").arg(field)));

        if (via == "realtime") {
            SqlRow built;
            try {
                built = realtimeRow(table, record);
            } catch (const std::exception &e) {
                QFAIL(e.what()); // the whole event would fail
            }
            // The lambda holds copies of the table, the record and the built row, so it does not
            // depend on how long these locals live.
            auto apply = [table, record, built](DbConnection &c) {
                return RealtimeRows::apply(c, table, QStringLiteral("update"), record, built, owner, "devicea");
            };
            // A true result is needed in the bad cases too: one refused amount must not stop the
            // rest of the event from being applied.
            QVERIFY(TestSupport::wait(db.run(std::move(apply))));
        } else {
            // The shared pointer takes over configOf's unique one and can be captured by copy, so
            // the config lives as long as the lambda that uses it.
            const std::shared_ptr<const EntitySyncConfigBase> config = configOf(table);
            const QList<SqlRow> maps{config->recordToDownloadMap(record)};
            // Pull and restore start from the same download map and part only here. Both must
            // report one written row, even when the amount in it was refused.
            auto write = [config, maps, via](DbConnection &c) {
                return via == "pull" ? SyncStore::merge(c, *config, owner, maps, false, {}).written
                                     : SyncStore::restore(c, *config, owner, maps);
            };
            QCOMPARE(TestSupport::wait(db.run(std::move(write))), 1);
        }

        const QList<SqlRow> rows =
            TestSupport::wait(db.query(QStringLiteral("SELECT * FROM %1 WHERE pb_id = ?").arg(table), {recordPb}));
        // Exactly one row proves that a known record was updated in place and not inserted a
        // second time under the same id.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(field).toLongLong(), stored);
        // The new text shows that the record was really applied. Without this check an ignored
        // record would also leave the amount at 5000 and pass.
        QCOMPARE(rows.first().value(kind.textColumn).toString(), QStringLiteral("Belanja"));
    }

    // Each row after the first changes one of the four parts against the base id, and the last one
    // moves text from one part to another.
    void ownRecordId_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("localId");
        QTest::addColumn<bool>("same");
        QTest::addRow("same row") << "devicea"
                                  << "useraaaaaaaaaaa"
                                  << "transactions" << qint64(5) << true;
        QTest::addRow("device differs") << "deviceb"
                                        << "useraaaaaaaaaaa"
                                        << "transactions" << qint64(5) << false;
        QTest::addRow("user differs") << "devicea"
                                      << "userbbbbbbbbbbb"
                                      << "transactions" << qint64(5) << false;
        QTest::addRow("table differs") << "devicea"
                                       << "useraaaaaaaaaaa"
                                       << "budgets" << qint64(5) << false;
        QTest::addRow("row differs") << "devicea"
                                     << "useraaaaaaaaaaa"
                                     << "transactions" << qint64(6) << false;
        // The parts are kept apart: moving text between them gives another id.
        QTest::addRow("parts shifted") << "deviceauser"
                                       << "aaaaaaaaaaa"
                                       << "transactions" << qint64(5) << false;
    }
    void ownRecordId()
    {
        QFETCH(QString, device);
        QFETCH(QString, user);
        QFETCH(QString, table);
        QFETCH(qint64, localId);
        QFETCH(bool, same);
        // The base uses the parts of the "same row" case. Joined without a mark between them,
        // these parts and the shifted ones would both start with deviceauseraaaaaaaaaaa, and the
        // two ids would be equal.
        const QString base = SyncValues::ownRecordId("devicea", "useraaaaaaaaaaa", "transactions", 5);
        const QString id = SyncValues::ownRecordId(device, user, table, localId);
        // The id must also have the form of a record id, whatever the lengths of the parts it is
        // made from.
        QVERIFY(SyncValues::isRecordId(id));
        QCOMPARE(id == base, same);
    }

    // A download asks the server only for the fields its map reads: a map
    // built from those alone is the map of the whole record.
    void downloadFieldsHoldWhatTheMapReads_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("record"); // as the server sends it, every field
        // Fields common to the four records, among them some that the maps may not need, such as
        // collectionId and created. They give the whole record more than the reduced one has.
        const QJsonObject server{{"collectionId", "pbc_0123456789"},
                                 {"created", "2025-03-05 07:30:00.000Z"},
                                 {"updated", "2025-03-06 08:00:00.123Z"},
                                 {"id", "abcdefghijklmno"},
                                 {"user", "useraaaaaaaaaaa"},
                                 {"local_id", 12}};
        // Works on a copy, so the records do not affect each other. The kind's own fields go in
        // last and would replace a common field of the same name.
        const auto with = [&server](const QString &collection, const QJsonObject &fields) {
            QJsonObject r = server;
            r.insert("collectionName", collection);
            for (auto it = fields.begin(); it != fields.end(); ++it)
                r.insert(it.key(), it.value());
            return r;
        };
        // The local table is called transactions while the server's collection is
        // transactions_sync, so the kind and the collection name are given apart.
        QTest::addRow("transaction") << "transactions"
                                     << with("transactions_sync", {{"amount", 25000},
                                                                   {"is_expense", false},
                                                                   {"category", "Gaji"},
                                                                   {"date", "2025-03-05 07:30:00.000Z"},
                                                                   {"note", "bonus"}});
        QTest::addRow("budget")
            << "budgets"
            << with("budgets",
                    {{"category", "Makanan"}, {"amount", 900000}, {"period", "weekly"}, {"warning_threshold", 0.75}});
        // The colour is above the signed 32-bit range and is therefore written as a double, the
        // type in which JSON numbers are commonly held.
        QTest::addRow("goal") << "goals"
                              << with("goals", {{"name", "Motor"},
                                                {"target_amount", 5000000},
                                                {"current_amount", 1250000},
                                                {"deadline", "2026-01-01 00:00:00.000Z"},
                                                {"icon_name", "motorcycle"},
                                                {"color_value", 4283215696.0}});
        QTest::addRow("category")
            << "categories"
            << with("categories",
                    {{"name", "Kopi"}, {"is_expense", true}, {"icon_name", "coffee"}, {"color_value", 4280391411.0}});
    }
    void downloadFieldsHoldWhatTheMapReads()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonObject, record);
        std::unique_ptr<EntitySyncConfigBase> config;
        // configOf would answer "categories" with the transaction config, so this kind is built
        // here.
        if (kind == "categories")
            config = std::make_unique<CategorySyncConfig>();
        else
            config = configOf(kind);
        // Guards against testing the wrong config: configOf gives one for an unknown name too, and
        // the comparison below could still pass with it.
        QCOMPARE(config->tableName(), kind);
        QJsonObject asked;
        // Mimics the server's answer to a field list: the names are split at the commas, and of
        // the record just the named fields are kept. A name with a blank beside its comma would
        // find nothing.
        for (const QString &field : config->downloadFields().split(u','))
            if (record.contains(field))
                asked.insert(field, record.value(field));
        // These two checks keep the test meaningful. The update time must be asked for, and at
        // least one field must really be left out, or both maps would come from the same record.
        QVERIFY(asked.contains("updated"));
        QVERIFY(!asked.contains("collectionName"));
        const SqlRow whole = config->recordToDownloadMap(record);
        const SqlRow read = config->recordToDownloadMap(asked);
        // Columns and values are compared apart, in order. A field that the map reads but the list
        // lacks shows up here as a different column or value.
        QCOMPARE(read.columns(), whole.columns());
        QCOMPARE(read.values(), whole.values());
    }

    // The id has a fixed length of 32 characters, and a second call must give another one, so a
    // caller has to store the id to keep it.
    void newDeviceId()
    {
        const QString a = SyncValues::newDeviceId();
        QCOMPARE(a.size(), 32);
        QVERIFY(a != SyncValues::newDeviceId());
    }
};

QTEST_GUILESS_MAIN(TestSyncValues)
#include "test_sync_values.moc"
