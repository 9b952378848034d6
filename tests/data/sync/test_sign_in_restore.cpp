// The sign-in restore's edge cases, over a fake backend that serves fixed
// records: which rows it writes under which ids, what it keeps and skips,
// and the lines it logs.
#include "coro_wait.h"
#include "core/clock.h"
#include "data/repositories/goal_repository.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/sign_in_restore.h"
#include "domain/entities/transaction.h"
#include "sync_stack.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The backend's login, the records' owner, the kept row and the argument of restoreAll() all use
// this one id, so no case here is about a foreign user.
const QString userId = QStringLiteral("user00000000001");
// Stands in a table row for the id this device gives the kept row 5.
const QString ownOfKept = QStringLiteral("<own record of row 5>");

// Every record of a collection in one page.
class RecordsBackend : public SyncBackend
{
    Q_OBJECT
public:
    // Keyed by the backend's collection name, not the local table name. A collection nobody filled
    // is served as one empty page.
    QHash<QString, QList<QJsonObject>> records;

    bool isLoginValid() const override { return true; }
    QString loginUserId() const override { return userId; }
    // The filter, sort and field arguments are ignored, so every record comes back whole and in
    // the order it was added. perPage is only echoed and does not cut the list.
    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString, QString, QString) override
    {
        RecordPage answer;
        answer.page = page;
        answer.perPage = perPage;
        const QList<QJsonObject> all = records.value(collection);
        answer.totalItems = int(all.size());
        answer.totalPages = 1;
        // A caller that asks past page 1 gets no items instead of the same records a second time.
        if (page == 1)
            answer.items = all;
        co_return answer;
    }
    // The writes succeed but leave the served records as they are, so nothing written through here
    // shows up in a later listing.
    QCoro::Task<QJsonObject> createRecord(QString, QJsonObject body) override { co_return body; }
    QCoro::Task<QJsonObject> updateRecord(QString, QString, QJsonObject body) override { co_return body; }
    QCoro::Task<> deleteRecord(QString, QString) override { co_return; }
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override { co_return; }
};

// The cases give records different amounts so that the expected rows show which record landed
// under which id.
QJsonObject tx(const QString &id, int localId, int amount)
{
    return QJsonObject{{"id", id},           {"user", userId},        {"amount", amount},
                       {"is_expense", true}, {"category", "Makanan"}, {"date", "2025-03-05 07:30:00.000Z"},
                       {"note", ""},         {"local_id", localId}};
}

// The deadline goes in as given, so an empty string makes a goal without one. The target amount of
// 100 is the third number of the expected row.
QJsonObject goal(const QString &id, int localId, const QString &deadline)
{
    return QJsonObject{{"id", id},
                       {"user", userId},
                       {"name", "Liburan"},
                       {"target_amount", 100},
                       {"current_amount", 0},
                       {"deadline", deadline},
                       {"icon_name", "plane"},
                       {"color_value", 5},
                       {"local_id", localId}};
}

} // namespace

// Each data row gets its own directory, database and backend; the test clock is the only state set
// here that outlives a row.
class TestSignInRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Qt Test runs this after each data row, even when a failed comparison has left the test
    // function early, so the fixed time cannot leak into the next row.
    void cleanup() { Clock::setNowForTesting({}); }

    void restoreEdgeCases_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<bool>("keepsRow5");   // a pending row at id 5 before the restore
        QTest::addColumn<QStringList>("rows"); // "id pb_id amount", ordered by id; "-" for no backend id
        QTest::addColumn<int>("restored");     // -1: the step fails

        // The first record takes its local_id 5; the second finds 5 in use and gets 6. Both count
        // as restored.
        QTest::addRow("two records with one local_id")
            << "transactions" << QJsonArray{tx("aaaaaaaaaaaaaa1", 5, 1), tx("aaaaaaaaaaaaaa2", 5, 2)} << false
            << QStringList{"5 aaaaaaaaaaaaaa1 1", "6 aaaaaaaaaaaaaa2 2"} << 2;
        QTest::addRow("a local_id held by a kept row") << "transactions" << QJsonArray{tx("aaaaaaaaaaaaaa1", 5, 1)}
                                                       << true << QStringList{"5 - 99", "6 aaaaaaaaaaaaaa1 1"} << 1;
        // The record's id marks it as row 5's own, so it is not written as a second row. Row 5
        // keeps its amount of 99 and stays unlinked, and the count is 0.
        QTest::addRow("the kept row's own record, its create answer lost")
            << "transactions" << QJsonArray{tx(ownOfKept, 5, 1)} << true << QStringList{"5 - 99"} << 0;
        // The record without an id is skipped and not counted: two are served, one is restored.
        QTest::addRow("an empty pb_id") << "transactions" << QJsonArray{tx("", 3, 1), tx("aaaaaaaaaaaaaa1", 4, 2)}
                                        << false << QStringList{"4 aaaaaaaaaaaaaa1 2"} << 1;
        // A local_id of 0 counts as none, so the record gets the next free id, 6 after the kept
        // row 5.
        QTest::addRow("a record without local_id") << "transactions" << QJsonArray{tx("aaaaaaaaaaaaaa1", 0, 1)} << true
                                                   << QStringList{"5 - 99", "6 aaaaaaaaaaaaaa1 1"} << 1;
        QTest::addRow("a goal without deadline") << "goals" << QJsonArray{goal("ggggggggggggggg", 2, "")} << false
                                                 << QStringList{"2 ggggggggggggggg 100"} << 1;
        // The empty row list is never compared, because this case returns before the table is
        // read.
        QTest::addRow("a closed database")
            << "transactions" << QJsonArray{tx("aaaaaaaaaaaaaa1", 5, 1)} << false << QStringList{} << -1;
    }

    void restoreEdgeCases()
    {
        QFETCH(QString, table);
        QFETCH(QJsonArray, records);
        QFETCH(bool, keepsRow5);
        QFETCH(QStringList, rows);
        QFETCH(int, restored);
        const bool closed = restored < 0;
        const QDateTime now(QDate(2025, 7, 1), QTime(10, 15), Qt::LocalTime);
        Clock::setNowForTesting([now] { return now; });

        // Declared before the database and the stack, so it is destroyed after them and the file's
        // directory outlives its users.
        QTemporaryDir dir;
        LocalDbService db(dir.filePath(QStringLiteral("device.db")));
        if (!closed)
            TestSupport::wait(db.init());
        using Stack = SyncStack<RecordsBackend>;
        Stack stack(&db, std::make_unique<RecordsBackend>(), Stack::WithoutRealtime);
        if (keepsRow5) {
            // A row of this device not yet synchronised: its push may have
            // made its record, with its answer lost.
            SqlRow row{{"id", qint64(5)}};
            const SqlRow values =
                Transaction{.userId = userId, .amount = 99, .category = "Lainnya", .date = now}.toSqliteMap();
            // The map's own id column is left out, since it would compete with the fixed id 5 set
            // above.
            for (qsizetype i = 0; i < values.size(); ++i)
                if (values.columns().at(i) != u"id")
                    row.insert(values.columns().at(i), values.values().at(i));
            auto job = [row](DbConnection &c) { c.insert("transactions", row); };
            TestSupport::wait(db.run(std::move(job)));
        }
        // Transactions have different names locally and on the backend; goals use the same name
        // for both.
        const QString collection = table == "goals" ? "goals" : "transactions_sync";
        for (const QJsonValue &v : std::as_const(records)) {
            QJsonObject r = v.toObject();
            // This id depends on the device, so the data table can only hold a placeholder,
            // replaced once the database is open. The closed case has no placeholder and never
            // asks for the id.
            if (r.value("id").toString() == ownOfKept)
                r.insert("id", TestSupport::wait(stack.engine->ownRecordId(userId, "transactions", 5)));
            stack.backend->records[collection].append(r);
        }

        const QString word = table;
        // Expected messages must be registered before the restore runs. Qt Test fails the row if
        // one never arrives, so these lines are checks too.
        if (closed) {
            const QString notOpen = QStringLiteral("Database not initialized. Call init() first.");
            // Both warnings are expected: a failed clearing does not keep the restore step from
            // being tried, and neither failure reaches the caller as an exception.
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Failed to clear SQLite user cache: " + notOpen));
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("Failed to restore " + word + " from cloud on login: " + notOpen));
        } else {
            // Also expected when row 5 is kept, so the clearing reports success although it spares
            // a pending row.
            QTest::ignoreMessage(QtInfoMsg, qPrintable("SQLite cache for user " + userId + " cleared successfully"));
            QTest::ignoreMessage(
                QtInfoMsg, qPrintable(QStringLiteral("Restored %1 %2 from cloud into SQLite").arg(restored).arg(word)));
        }
        SignInRestore restore(&db, stack.sync.get());
        TestSupport::wait(restore.restoreAll(userId));
        // A database that was never opened cannot be queried; the two warnings are the whole check
        // here.
        if (closed)
            return;

        QStringList got;
        // A table name cannot be a bound parameter, so it is joined into the query; it comes only
        // from the data table above. The order by id makes the list comparable.
        auto job = [table](DbConnection &c) { return c.query("SELECT * FROM " + table + " ORDER BY id"); };
        for (const SqlRow &r : TestSupport::wait(db.run(std::move(job)))) {
            // A null pb_id reads as an empty string, so both print as "-".
            const QString pb = r.value(u"pb_id").toString();
            const QVariant amount = r.value(table == "goals" ? u"target_amount" : u"amount");
            got.append(QStringLiteral("%1 %2 %3")
                           .arg(r.value(u"id").toLongLong())
                           .arg(pb.isEmpty() ? "-" : pb)
                           .arg(amount.toLongLong()));
        }
        QCOMPARE(got, rows);
        if (table == "goals") {
            // The whole list stays readable; the missing deadline reads as
            // the time of the restore.
            GoalRepository goals(db);
            const QList<Goal> list = TestSupport::wait(goals.getAllGoals(userId));
            QCOMPARE(list.size(), 1);
            // Exact equality holds only because the clock stands still from before the restore
            // until cleanup().
            QCOMPARE(list.first().deadline, now);
        }
    }
};

QTEST_GUILESS_MAIN(TestSignInRestore)
#include "test_sign_in_restore.moc"
