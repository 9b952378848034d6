/*
 * Generates a repeatable data set from fixed tables, row numbers and seeded random generators, and
 * writes it as SQL rows. build replaces the file, opens it and calls fill, which runs
 * insertTransactions and then insertRest in one database job. insertTransactions also sums up what
 * it writes, so the returned Facts match the rows without a query. savedLogin stands apart from
 * the database but uses the same userId, which ties the login to the rows.
 */
#include "large_fixture.h"

#include "coro_wait.h"
#include "mock_network_access_manager.h"

#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/secure_store.h"
#include "domain/entities/date_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace TestSupport::LargeFixture {

namespace {
// One category as it goes into the table; argb holds alpha in the top byte, then red, green and
// blue.
struct CategoryLook
{
    const char *name;
    const char *icon;
    quint32 argb;
};

// The order matters: it fixes the backend ids of the categories, and budgets, goals and random
// picks address the entries by position.
const CategoryLook expenseLooks[] = {
    {"Makanan", "utensils", 0xFFEF4444},  {"Transportasi", "car", 0xFF3B82F6},   {"Belanja", "receipt", 0xFFF59E0B},
    {"Hiburan", "tv", 0xFF8B5CF6},        {"Tagihan", "home", 0xFF14B8A6},       {"Kopi", "coffee", 0xFF92400E},
    {"Bus", "bus", 0xFF0EA5E9},           {"Liburan", "plane", 0xFF06B6D4},      {"Olahraga", "dumbbell", 0xFF22C55E},
    {"Salon", "scissors", 0xFFEC4899},    {"Peliharaan", "dog", 0xFFA16207},     {"Anak", "baby", 0xFFF472B6},
    {"Investasi", "percent", 0xFF6366F1}, {"Hadiah Keluar", "gift", 0xFFE11D48}, {"Lainnya", "circle", 0xFF64748B},
};
const CategoryLook incomeLooks[] = {
    {"Gaji", "wallet", 0xFF10B981},   {"Bonus", "gift", 0xFF84CC16},           {"Penjualan", "receipt", 0xFF0D9488},
    {"Bunga", "percent", 0xFF059669}, {"Lainnya Masuk", "circle", 0xFF475569},
};
// Facts and checks may rely on categoryCount, so the tables (15 + 5 = 20) cannot drift from it
// unnoticed.
static_assert(std::size(expenseLooks) + std::size(incomeLooks) == categoryCount);

const char *const noteWords[] = {"nasi goreng", "kopi susu",   "ojek kantor", "token listrik", "bonus proyek",
                                 "parkir mal",  "makan siang", "bensin",      "pulsa",         "belanja bulanan"};

// Three years, in seconds.
constexpr qint64 spanSecs = 3LL * 365 * 24 * 3600;

// The placeholders are filled by position, so the value lists passed to execute must keep the
// column order given here.
const QString insertTransactionSql =
    QStringLiteral("INSERT INTO transactions (user_id, amount, is_expense, category, date, note, pb_id, is_synced, "
                   "is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
const QString insertCategorySql =
    QStringLiteral("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, pb_id, is_synced, "
                   "is_deleted) VALUES (?, ?, ?, ?, ?, ?, 1, 0)");
const QString insertBudgetSql =
    QStringLiteral("INSERT INTO budgets (user_id, category, amount, period, warning_threshold, pb_id, is_synced, "
                   "is_deleted) VALUES (?, ?, ?, ?, ?, ?, 1, 0)");
const QString insertGoalSql =
    QStringLiteral("INSERT INTO goals (user_id, name, target_amount, current_amount, deadline, icon_name, color_value, "
                   "pb_id, is_synced, is_deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0)");

// Backend ids are 15 characters of [a-z0-9].
QString backendId(char kind, int n)
{
    // One letter and 14 zero-padded digits make the 15: ('t', 42) gives t00000000000042. The
    // letter keeps ids of different tables apart.
    return QLatin1Char(kind) + QStringLiteral("%1").arg(n, 14, 10, QLatin1Char('0'));
}

void insertRest(DbConnection &c, const QString &user, const QDateTime &newest)
{
    // Runs on through both category loops, so expense categories get 1 to 15 and income ones 16 to
    // 20.
    int n = 0;
    for (const CategoryLook &look : expenseLooks)
        c.execute(insertCategorySql, {user, QString::fromUtf8(look.name), qint64(1), QString::fromLatin1(look.icon),
                                      qint64(look.argb), backendId('c', ++n)});
    for (const CategoryLook &look : incomeLooks)
        c.execute(insertCategorySql, {user, QString::fromUtf8(look.name), qint64(0), QString::fromLatin1(look.icon),
                                      qint64(look.argb), backendId('c', ++n)});

    const QString periods[] = {QStringLiteral("monthly"), QStringLiteral("weekly"), QStringLiteral("daily")};
    const QStringList expense = expenseCategories();
    // The category changes with each row and the period after each 15: rows 0 to 14 are monthly,
    // 15 to 29 weekly, 30 to 44 daily. Rows 45 to 49 are monthly again, for the first five
    // categories. Amounts run from 500,000 to 3,250,000 and thresholds from 0.5 to 0.9.
    for (int i = 0; i < budgetCount; ++i)
        c.execute(insertBudgetSql, {user, expense.at(i % expense.size()), qint64(500000 + 250000 * (i % 12)),
                                    periods[(i / expense.size()) % 3], 0.5 + 0.1 * (i % 5), backendId('b', i + 1)});

    // A generator of its own, so the goals stay the same whatever the seed or count of the
    // transactions.
    QRandomGenerator rng(7);
    for (int i = 0; i < goalCount; ++i) {
        // Targets go from 5,000,000 (i = 0) to 62,000,000 (i = 19). The saved amount is a random
        // multiple of 1,000 up to the target itself, as the + 1 offsets the excluded upper bound.
        // Deadlines start 60 days before newest and step by 37, so the first two lie before it and
        // the third 14 days after.
        const qint64 target = 1000000LL * (5 + i * 3);
        c.execute(insertGoalSql, {user, QStringLiteral("Target %1").arg(i + 1), target,
                                  qint64(rng.bounded(0, int(target / 1000) + 1)) * 1000,
                                  DateText::format(newest.addDays(qint64(i) * 37 - 60)),
                                  QString::fromLatin1(expenseLooks[i % 15].icon), qint64(expenseLooks[i % 15].argb),
                                  backendId('g', i + 1)});
    }
}
} // namespace

QString userId()
{
    // A backend record id: 15 characters of [a-z0-9].
    return QStringLiteral("sarilestari0001");
}

QStringList expenseCategories()
{
    QStringList out;
    for (const CategoryLook &look : expenseLooks)
        out << QString::fromUtf8(look.name);
    return out;
}

QStringList incomeCategories()
{
    QStringList out;
    for (const CategoryLook &look : incomeLooks)
        out << QString::fromUtf8(look.name);
    return out;
}

// Derives each row from its index and the seeded generator, so the same shape gives the same rows.
// The users list must not be empty when count is above 0, as the owner is picked by a remainder of
// its size. A count of 0 writes nothing and leaves both dates null.
Facts insertTransactions(DbConnection &c, const TransactionShape &shape)
{
    QRandomGenerator rng(shape.seed);
    const QStringList expense = expenseCategories();
    const QStringList income = incomeCategories();
    Facts facts;
    facts.transactions = shape.count;
    // Multiplying before dividing keeps the spacing even: at 100,000 rows the step is about 946
    // seconds. The product reaches about 9.5 million million, hence the 64-bit arithmetic.
    for (int i = 0; i < shape.count; ++i) {
        // Newest first, evenly back over three years.
        QDateTime date = shape.newest.addSecs(-(qint64(i) * spanSecs / qMax(1, shape.count)));
        // The moment stays the same; only its representation changes, so readers meet both kinds
        // of date.
        if (shape.someInUtc && i % 10 == 0)
            date = date.toUTC();
        // Rows 0, 6, 12 and so on are income: 16,667 of 100,000.
        const bool isExpense = i % 6 != 0;
        // The upper bounds are excluded: expenses run from 5,000 to 499,000 and incomes from
        // 1,000,000 to 14,990,000. Amount and category are drawn in this order for each row, so an
        // added or moved draw changes all the rows after it.
        const qint64 amount = isExpense ? qint64(rng.bounded(5, 500)) * 1000 : qint64(rng.bounded(100, 1500)) * 10000;
        const QString category =
            isExpense ? expense.at(int(rng.bounded(expense.size()))) : income.at(int(rng.bounded(income.size())));
        // i / 3 counts the rows with notes, so the words are used in turn: row 33 gives 11 % 10 =
        // 1, "kopi susu ke-33". Other rows pass a null QVariant, which is stored as NULL.
        const QVariant note = shape.notes && i % 3 == 0
                                  ? QVariant(QString::fromUtf8(noteWords[(i / 3) % std::size(noteWords)]) +
                                             QStringLiteral(" ke-%1").arg(i))
                                  : QVariant();
        const QVariant pbId = shape.synced ? QVariant(backendId('t', i + 1)) : QVariant();
        c.execute(insertTransactionSql, {shape.users.at(i % shape.users.size()), amount, qint64(isExpense ? 1 : 0),
                                         category, DateText::format(date), note, pbId, qint64(shape.synced ? 1 : 0)});
        (isExpense ? facts.expense : facts.income) += amount;
        if (i == 0)
            facts.newest = date;
        // Overwritten on each pass; since dates only go back, the last row's date remains.
        facts.oldest = date;
    }
    return facts;
}

Facts fill(LocalDbService &db, const QDateTime &newest)
{
    // The job captures newest by value, so it does not depend on the caller's reference when it
    // runs. The default shape gives all rows to userId(), the owner insertRest uses too.
    auto job = [newest](DbConnection &c) {
        TransactionShape shape;
        shape.newest = newest;
        const Facts facts = insertTransactions(c, shape);
        insertRest(c, userId(), newest);
        return facts;
    };
    // Blocks until the job has written its 100,090 rows.
    return wait(db.transaction(std::move(job)), std::chrono::minutes(5));
}

Facts build(const QString &path, const QDateTime &newest)
{
    // Comes before the database is opened, so no old rows mix with the new ones. The result is
    // ignored, since a file that is not there is fine.
    QFile::remove(path);
    LocalDbService db(path);
    // Must finish before fill, whose inserts need the tables.
    wait(db.init());
    return fill(db, newest);
}

std::shared_ptr<MemorySecureStore> savedLogin()
{
    auto store = std::make_shared<MemorySecureStore>();
    // The id here and the one in the token both come from userId(), so they agree with the user_id
    // of the inserted rows.
    const QJsonObject model{{QStringLiteral("id"), userId()},
                            {QStringLiteral("collectionId"), QStringLiteral("_pb_users_auth_")},
                            {QStringLiteral("collectionName"), QStringLiteral("users")},
                            {QStringLiteral("email"), QStringLiteral("sari@example.com")},
                            {QStringLiteral("name"), QStringLiteral("Sari Lestari")},
                            {QStringLiteral("avatar"), QString()},
                            {QStringLiteral("verified"), true}};
    // Valid until 2100; the client does not check the signature.
    const QJsonObject saved{{QStringLiteral("token"), makeTestToken(4102444800, userId())},
                            {QStringLiteral("model"), model}};
    // The memory store finishes at once; only a store that suspends needs
    // the event loop (and with it an application object).
    QCoro::Task<> writing =
        store->write(PbCore::kAuthKey, QString::fromUtf8(QJsonDocument(saved).toJson(QJsonDocument::Compact)));
    // A task that has already finished needs no wait, which lets this run before an application
    // object exists.
    if (!writing.isReady())
        wait(std::move(writing));
    return store;
}

} // namespace TestSupport::LargeFixture
