#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "domain/entities/chat_message.h"
#include "domain/entities/date_text.h"
#include "domain/entities/goal.h"
#include "domain/entities/text_limits.h"
#include "domain/entities/transaction.h"

#include "test_main_support.h"

#include <QtTest>

namespace {

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

SqlRow transactionRow()
{
    return SqlRow{{"id", qint64(7)},         {"user_id", "u1"},       {"amount", qint64(50000)},
                  {"is_expense", qint64(1)}, {"category", "Makanan"}, {"date", "2025-03-05T14:30:00.000"},
                  {"note", "kopi"},          {"pb_id", "pb7"},        {"is_synced", qint64(1)},
                  {"is_deleted", qint64(0)}};
}

enum class Kind { Transaction, Budget, Goal, ChatMessage, Category };

void readRow(Kind kind, const SqlRow &row)
{
    switch (kind) {
    case Kind::Transaction:
        Transaction::fromSqliteMap(row);
        break;
    case Kind::Budget:
        Budget::fromSqliteMap(row);
        break;
    case Kind::Goal:
        Goal::fromSqliteMap(row);
        break;
    case Kind::ChatMessage:
        ChatMessage::fromSqliteMap(row);
        break;
    case Kind::Category:
        Category::fromSqliteMap(row);
        break;
    }
}

SqlRow validRow(Kind kind)
{
    switch (kind) {
    case Kind::Transaction:
        return transactionRow();
    case Kind::Budget:
        return SqlRow{{"id", qint64(1)},       {"user_id", "u1"},        {"category", "Makanan"},
                      {"amount", qint64(100)}, {"period", "monthly"},    {"warning_threshold", 0.8},
                      {"pb_id", QVariant()},   {"is_synced", qint64(0)}, {"is_deleted", qint64(0)}};
    case Kind::Goal:
        return SqlRow{{"id", qint64(1)},
                      {"user_id", "u1"},
                      {"name", "Laptop"},
                      {"target_amount", qint64(1000)},
                      {"current_amount", qint64(10)},
                      {"deadline", "2025-12-31T00:00:00.000"},
                      {"icon_name", "laptop"},
                      {"color_value", qint64(0xFF2196F3)},
                      {"pb_id", QVariant()},
                      {"is_synced", qint64(0)},
                      {"is_deleted", qint64(0)}};
    case Kind::ChatMessage:
        return SqlRow{{"id", qint64(1)},
                      {"user_id", "u1"},
                      {"text", "halo"},
                      {"is_user", qint64(1)},
                      {"timestamp", "2025-03-05T14:30:00.000"},
                      {"image_path", QVariant()}};
    case Kind::Category:
        return SqlRow{{"id", qint64(1)},         {"user_id", "u1"},       {"name", "Makanan"},
                      {"is_expense", qint64(1)}, {"icon_name", "coffee"}, {"color_value", qint64(0xFF2196F3)}};
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestEntities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("local, no zone mark") << local(2025, 3, 5, 14, 30) << "2025-03-05T14:30:00.000";
        QTest::addRow("utc ends in Z") << utc(2025, 3, 5, 14, 30) << "2025-03-05T14:30:00.000Z";
        QTest::addRow("milliseconds") << local(2025, 1, 2, 3, 4, 5, 67) << "2025-01-02T03:04:05.067";
        QTest::addRow("offset converted to utc")
            << QDateTime(QDate(2025, 3, 5), QTime(14, 30), QTimeZone(7 * 3600)) << "2025-03-05T07:30:00.000Z";
        QTest::addRow("small year padded") << utc(33, 1, 1) << "0033-01-01T00:00:00.000Z";
        QTest::addRow("year above 9999") << utc(10000, 1, 1) << "+010000-01-01T00:00:00.000Z";
        QTest::addRow("year 1 BCE is ISO year 0") << utc(-1, 6, 1) << "0000-06-01T00:00:00.000Z";
        QTest::addRow("negative ISO year") << utc(-3, 6, 1) << "-000002-06-01T00:00:00.000Z";
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(DateText::format(value), text);
        const QDateTime back = DateText::parse(text);
        QCOMPARE(back.toMSecsSinceEpoch(), value.toMSecsSinceEpoch());
        QCOMPARE(back.timeSpec() == Qt::LocalTime, value.timeSpec() == Qt::LocalTime);
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::addRow("date only is local midnight") << "2025-03-05" << local(2025, 3, 5);
        QTest::addRow("blank separator") << "2025-03-05 14:30:00" << local(2025, 3, 5, 14, 30);
        QTest::addRow("no seconds") << "2025-03-05T14:30" << local(2025, 3, 5, 14, 30);
        QTest::addRow("long fraction cut to ms") << "2025-03-05T14:30:00.123456" << local(2025, 3, 5, 14, 30, 0, 123);
        QTest::addRow("short fraction") << "2025-03-05T14:30:00.5" << local(2025, 3, 5, 14, 30, 0, 500);
        QTest::addRow("Z gives utc") << "2025-03-05T14:30:00.000Z" << utc(2025, 3, 5, 14, 30);
        QTest::addRow("backend form, blank and Z") << "2025-03-05 07:30:00.000Z" << utc(2025, 3, 5, 7, 30);
        QTest::addRow("positive offset") << "2025-03-05T14:30:00+07:00" << utc(2025, 3, 5, 7, 30);
        QTest::addRow("negative offset, no colon") << "2025-03-05T14:30:00-0130" << utc(2025, 3, 5, 16, 0);
        QTest::addRow("six-digit year") << "+010000-01-01T00:00:00.000Z" << utc(10000, 1, 1);
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime got = DateText::parse(text);
        QCOMPARE(got, expected);
        QCOMPARE(got.timeSpec(), expected.timeSpec());
    }

    void parseDateRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << "";
        QTest::addRow("words") << "kemarin";
        QTest::addRow("month 13") << "2025-13-01";
        QTest::addRow("day 30 of February") << "2025-02-30";
        QTest::addRow("trailing junk") << "2025-03-05T14:30:00.000Zx";
        QTest::addRow("bad separator") << "2025-03-05X14:30";
        QTest::addRow("five-digit year") << "20250-03-05";
        QTest::addRow("hour 25") << "2025-03-05T25:00";
    }
    void parseDateRejects()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(DateFormatError, DateText::parse(text));
        QVERIFY(!DateText::tryParse(text).isValid());
    }

    void transactionFromRow()
    {
        const Transaction t = Transaction::fromSqliteMap(transactionRow());
        QCOMPARE(t.id, std::optional<qint64>(7));
        QCOMPARE(t.userId, std::optional<QString>("u1"));
        QCOMPARE(t.amount, 50000);
        QVERIFY(t.isExpense);
        QCOMPARE(t.category, "Makanan");
        QCOMPARE(t.date, local(2025, 3, 5, 14, 30));
        QCOMPARE(t.note, std::optional<QString>("kopi"));
        QCOMPARE(t.pbId, std::optional<QString>("pb7"));
        QVERIFY(t.isSynced);
        QVERIFY(!t.isDeleted);
    }

    void flagsTrueOnlyForOne_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("expected");
        for (const char *c : {"is_expense", "is_synced", "is_deleted"}) {
            QTest::addRow("%s 1", c) << c << qint64(1) << true;
            QTest::addRow("%s 0", c) << c << qint64(0) << false;
            QTest::addRow("%s 2", c) << c << qint64(2) << false;
            QTest::addRow("%s -1", c) << c << qint64(-1) << false;
        }
    }
    void flagsTrueOnlyForOne()
    {
        QFETCH(QString, column);
        QFETCH(qint64, value);
        QFETCH(bool, expected);
        SqlRow row = transactionRow();
        row.insert(column, value);
        const Transaction t = Transaction::fromSqliteMap(row);
        const bool got = column == "is_expense" ? t.isExpense : column == "is_synced" ? t.isSynced : t.isDeleted;
        QCOMPARE(got, expected);

        SqlRow message = validRow(Kind::ChatMessage);
        message.insert("is_user", value);
        QCOMPARE(ChatMessage::fromSqliteMap(message).isUser, value == 1);
        SqlRow category = validRow(Kind::Category);
        category.insert("is_expense", value);
        QCOMPARE(Category::fromSqliteMap(category).isExpense, value == 1);
    }

    void optionalColumnsAbsent()
    {
        SqlRow row = transactionRow();
        row.remove("id");
        row.insert("user_id", QVariant());
        row.insert("note", QVariant());
        row.remove("pb_id");
        const Transaction t = Transaction::fromSqliteMap(row);
        QVERIFY(!t.id);
        QVERIFY(!t.userId);
        QVERIFY(!t.note);
        QVERIFY(!t.pbId);
    }

    // Required columns that are null, missing or of another kind make the
    // whole read fail, for every record.
    void badRowsRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value"); // invalid = remove the column
        QTest::addColumn<bool>("formatError");
        const QVariant none;
        QTest::addRow("transaction amount null")
            << Kind::Transaction << "amount" << QVariant(QMetaType(QMetaType::QString)) << false;
        QTest::addRow("transaction amount missing") << Kind::Transaction << "amount" << none << false;
        QTest::addRow("transaction amount text") << Kind::Transaction << "amount" << QVariant("50000") << false;
        QTest::addRow("transaction amount real") << Kind::Transaction << "amount" << QVariant(1.5) << false;
        QTest::addRow("transaction category number") << Kind::Transaction << "category" << QVariant(qint64(3)) << false;
        QTest::addRow("transaction date missing") << Kind::Transaction << "date" << none << false;
        QTest::addRow("transaction date unreadable") << Kind::Transaction << "date" << QVariant("kemarin") << true;
        QTest::addRow("transaction is_synced missing") << Kind::Transaction << "is_synced" << none << false;
        QTest::addRow("transaction note number") << Kind::Transaction << "note" << QVariant(qint64(1)) << false;
        QTest::addRow("budget category missing") << Kind::Budget << "category" << none << false;
        QTest::addRow("budget amount text") << Kind::Budget << "amount" << QVariant("1") << false;
        QTest::addRow("budget threshold text") << Kind::Budget << "warning_threshold" << QVariant("0.8") << false;
        QTest::addRow("goal name missing") << Kind::Goal << "name" << none << false;
        QTest::addRow("goal deadline unreadable") << Kind::Goal << "deadline" << QVariant("31/12/2025") << true;
        QTest::addRow("goal color missing") << Kind::Goal << "color_value" << none << false;
        QTest::addRow("chat user missing") << Kind::ChatMessage << "user_id" << none << false;
        QTest::addRow("chat timestamp missing") << Kind::ChatMessage << "timestamp" << none << false;
        QTest::addRow("category icon missing") << Kind::Category << "icon_name" << none << false;
        QTest::addRow("category color text") << Kind::Category << "color_value" << QVariant("red") << false;
    }
    void badRowsRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, formatError);
        SqlRow row = validRow(kind);
        readRow(kind, row); // the valid row reads
        if (value.isValid())
            row.insert(column, value);
        else
            row.remove(column);
        if (formatError)
            QVERIFY_THROWS_EXCEPTION(DateFormatError, readRow(kind, row));
        else
            QVERIFY_THROWS_EXCEPTION(RowTypeError, readRow(kind, row));
    }

    void toRowColumns_data()
    {
        QTest::addColumn<SqlRow>("row");
        QTest::addColumn<QStringList>("columns");
        const QStringList t{"user_id", "amount", "is_expense", "category",  "date",
                            "note",    "pb_id",  "is_synced",  "is_deleted"};
        const Transaction tx{
            .userId = "u1", .amount = 1, .isExpense = true, .category = "A", .date = local(2025, 1, 1)};
        Transaction withId = tx;
        withId.id = 4;
        QTest::addRow("transaction without id") << tx.toSqliteMap() << t;
        QTest::addRow("transaction with id") << withId.toSqliteMap() << (QStringList{"id"} + t);
        const QStringList b{"user_id",           "category", "amount",    "period",
                            "warning_threshold", "pb_id",    "is_synced", "is_deleted"};
        QTest::addRow("budget") << Budget{.userId = "u1", .category = "A", .amount = 5}.toSqliteMap() << b;
        const QStringList g{"user_id",   "name",        "target_amount", "current_amount", "deadline",
                            "icon_name", "color_value", "pb_id",         "is_synced",      "is_deleted"};
        QTest::addRow("goal with id")
            << Goal{.id = 2, .userId = "u1", .name = "G", .targetAmount = 9, .deadline = local(2025, 1, 1)}
                   .toSqliteMap()
            << (QStringList{"id"} + g);
        QTest::addRow("chat message")
            << ChatMessage{.userId = "u1", .text = "x", .timestamp = local(2025, 1, 1)}.toSqliteMap()
            << QStringList{"user_id", "text", "is_user", "timestamp", "image_path"};
    }
    void toRowColumns()
    {
        QFETCH(SqlRow, row);
        QFETCH(QStringList, columns);
        QCOMPARE(row.columns(), columns);
    }

    void transactionToRowValues()
    {
        Transaction t{.id = 3,
                      .userId = "u1",
                      .amount = 9'000'000'000'000,
                      .isExpense = false,
                      .isSynced = true,
                      .category = "Gaji",
                      .date = local(2025, 3, 5, 14, 30),
                      .note = std::nullopt,
                      .pbId = ""};
        SqlRow row = t.toSqliteMap();
        QCOMPARE(row.value(u"id"), QVariant(qint64(3)));
        QCOMPARE(row.value(u"amount"), QVariant(qint64(9'000'000'000'000)));
        QCOMPARE(row.value(u"is_expense"), QVariant(qint64(0)));
        QCOMPARE(row.value(u"date"), QVariant("2025-03-05T14:30:00.000"));
        QVERIFY(SqlRead::isNull(row.value(u"note")));
        // An empty backend id is written as no value (the column is UNIQUE).
        QVERIFY(SqlRead::isNull(row.value(u"pb_id")));
        QCOMPARE(row.value(u"is_synced"), QVariant(qint64(1)));
        QCOMPARE(row.value(u"is_deleted"), QVariant(qint64(0)));

        t.date = utc(2025, 3, 5, 7, 30);
        QCOMPARE(t.toSqliteMap().value(u"date"), QVariant("2025-03-05T07:30:00.000Z"));
    }

    void roundTrips()
    {
        const Transaction t{.id = 1,
                            .userId = "u",
                            .amount = -5,
                            .isExpense = true,
                            .isSynced = true,
                            .isDeleted = true,
                            .category = "C",
                            .date = utc(2024, 2, 29, 23, 59, 59, 999),
                            .note = "n",
                            .pbId = "p"};
        const Transaction t2 = Transaction::fromSqliteMap(t.toSqliteMap());
        QCOMPARE(t2.toSqliteMap(), t.toSqliteMap());
        QCOMPARE(t2.date.timeSpec(), Qt::UTC);

        const Budget b{.id = 2,
                       .userId = "u",
                       .category = "C",
                       .amount = 7,
                       .period = "monthly",
                       .warningThreshold = 0.65,
                       .pbId = "q"};
        const Budget b2 = Budget::fromSqliteMap(b.toSqliteMap());
        QCOMPARE(b2.toSqliteMap(), b.toSqliteMap());
        QCOMPARE(b2.warningThreshold, 0.65);

        const Goal g{.userId = "u",
                     .name = "N",
                     .targetAmount = 10,
                     .currentAmount = 3,
                     .deadline = local(2026, 1, 1),
                     .iconName = "piggyBank",
                     .colorValue = 0xFF9E9E9E};
        QCOMPARE(Goal::fromSqliteMap(g.toSqliteMap()).toSqliteMap(), g.toSqliteMap());
        QCOMPARE(g.toSqliteMap().value(u"color_value"), QVariant(qint64(4288585374)));

        const ChatMessage m{.id = 5,
                            .userId = "u",
                            .text = "t",
                            .isUser = false,
                            .timestamp = local(2025, 1, 1, 8),
                            .imagePath = "/tmp/a.jpg"};
        QCOMPARE(ChatMessage::fromSqliteMap(m.toSqliteMap()).toSqliteMap(), m.toSqliteMap());
    }

    void recordDefaults()
    {
        const Budget b{.category = "A", .amount = 1};
        QCOMPARE(b.period, "monthly");
        QCOMPARE(b.warningThreshold, 0.8);
        QVERIFY(!b.isSynced);
        const Goal g{.name = "G", .targetAmount = 1};
        QCOMPARE(g.currentAmount, 0);
        QCOMPARE(g.iconName, "target");
    }

    void budgetColumnDefaults_data()
    {
        QTest::addColumn<QVariant>("period");
        QTest::addColumn<QVariant>("threshold");
        QTest::addColumn<QString>("expectedPeriod");
        QTest::addColumn<double>("expectedThreshold");
        QTest::addRow("no values") << QVariant() << QVariant() << "monthly" << 0.8;
        QTest::addRow("integer threshold") << QVariant("monthly") << QVariant(qint64(1)) << "monthly" << 1.0;
        QTest::addRow("empty period kept") << QVariant("") << QVariant(0.5) << "" << 0.5;
    }
    void budgetColumnDefaults()
    {
        QFETCH(QVariant, period);
        QFETCH(QVariant, threshold);
        QFETCH(QString, expectedPeriod);
        QFETCH(double, expectedThreshold);
        SqlRow row = validRow(Kind::Budget);
        row.insert("period", period);
        row.insert("warning_threshold", threshold);
        const Budget b = Budget::fromSqliteMap(row);
        QCOMPARE(b.period, expectedPeriod);
        QCOMPARE(b.warningThreshold, expectedThreshold);
    }

    void goalColumnDefaults()
    {
        SqlRow row = validRow(Kind::Goal);
        row.insert("current_amount", QVariant());
        row.remove("icon_name");
        const Goal g = Goal::fromSqliteMap(row);
        QCOMPARE(g.currentAmount, 0);
        QCOMPARE(g.iconName, "target");
    }

    void newestFirst_data()
    {
        QTest::addColumn<QDateTime>("aDate");
        QTest::addColumn<qint64>("aId"); // 0 = no id
        QTest::addColumn<QDateTime>("bDate");
        QTest::addColumn<qint64>("bId");
        QTest::addColumn<int>("sign");
        const QDateTime d = local(2025, 3, 5, 14, 30);
        QTest::addRow("later first") << d.addSecs(1) << qint64(1) << d << qint64(9) << -1;
        QTest::addRow("earlier after") << d << qint64(9) << d.addMSecs(1) << qint64(1) << 1;
        QTest::addRow("same instant, higher id first") << d << qint64(5) << d << qint64(4) << -1;
        QTest::addRow("no id after id 1") << d << qint64(0) << d << qint64(1) << 1;
        QTest::addRow("equal") << d << qint64(3) << d << qint64(3) << 0;
        // 14:30 in Jakarta is 07:30 UTC: 08:00 UTC is the later instant
        // although its text sorts lower.
        QTest::addRow("utc against local by instant") << utc(2025, 3, 5, 8) << qint64(1) << d << qint64(2) << -1;
        QTest::addRow("same instant in two forms") << utc(2025, 3, 5, 7, 30) << qint64(1) << d << qint64(2) << 1;
    }
    void newestFirst()
    {
        QFETCH(QDateTime, aDate);
        QFETCH(qint64, aId);
        QFETCH(QDateTime, bDate);
        QFETCH(qint64, bId);
        QFETCH(int, sign);
        Transaction a{.category = "A", .date = aDate};
        Transaction b{.category = "B", .date = bDate};
        if (aId)
            a.id = aId;
        if (bId)
            b.id = bId;
        const int r = Transaction::compareNewestFirst(a, b);
        QCOMPARE((r > 0) - (r < 0), sign);
        const int back = Transaction::compareNewestFirst(b, a);
        QCOMPARE((back > 0) - (back < 0), -sign);
    }

    // An editor past its limit drops the surplus in front of the caret
    // (what was just typed or pasted); a cut from code keeps the start.
    // Neither leaves half of a surrogate pair.
    void textOverflow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("cut");
        const QString smile = QStringLiteral("\U0001F600");
        QTest::addRow("fits") << "abc" << 1 << 3 << "abc"
                              << "abc";
        QTest::addRow("typed at the end") << "abcd" << 4 << 3 << "abc"
                                          << "abc";
        QTest::addRow("pasted in the middle") << "ab12cd" << 4 << 4 << "abcd"
                                              << "ab12";
        QTest::addRow("caret before the surplus") << "abcdef" << 1 << 4 << "abcd"
                                                  << "abcd";
        QTest::addRow("caret beyond the text") << "abcd" << 99 << 3 << "abc"
                                               << "abc";
        QTest::addRow("pair before the caret") << "a" + smile + "b" << 4 << 2 << "a"
                                               << "a";
        QTest::addRow("cut falls inside a pair") << "ab" + smile << 4 << 3 << "ab"
                                                 << "ab";
        QTest::addRow("caret inside a pair") << "ab" + smile << 3 << 3 << "ab"
                                             << "ab";
    }
    void textOverflow()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, limit);
        QFETCH(QString, edited);
        QFETCH(QString, cut);
        const TextLimits::Range r = TextLimits::overflow(text, cursor, limit);
        QCOMPARE(QString(text).remove(r.start, r.end - r.start), edited);
        QCOMPARE(TextLimits::cut(text, limit), cut);
    }

    void categoryColor()
    {
        const Category c{.name = "X", .colorValue = 0xFF2196F3};
        QCOMPARE(c.color().alpha(), 255);
        QCOMPARE(c.color().red(), 0x21);
        QCOMPARE(c.color().green(), 0x96);
        QCOMPARE(c.color().blue(), 0xF3);
        const Category half{.name = "Y", .colorValue = 0x80102030};
        QCOMPARE(half.color().alpha(), 0x80);
        QCOMPARE(half.color().red(), 0x10);
    }

    void syncableCategoryFromRow()
    {
        SqlRow row = validRow(Kind::Category);
        row.insert("id", qint64(12));
        row.insert("pb_id", "abc");
        SyncableCategory s = SyncableCategory::fromSqliteMap(row);
        QCOMPARE(s.localId, 12);
        QCOMPARE(s.pbId, std::optional<QString>("abc"));
        QCOMPARE(s.category.name, "Makanan");
        row.insert("pb_id", "");
        QVERIFY(!SyncableCategory::fromSqliteMap(row).pbId);
    }
};

QTEST_GUILESS_MAIN(TestEntities)
#include "test_entities.moc"
