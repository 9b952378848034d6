// The history's rules without QML: the filters, the pill lists, the card's
// look and the shortened note.
#include "presentation/history/history_filter.h"
#include "presentation/history/widgets/transaction_item_card.h"
#include "presentation/widgets/icons.h"
#include "test_main_support.h"

#include <QtTest>

namespace {
// The amount follows from the id, so row 1 has 1000, the figure the filter test searches for in
// vain. Without the last argument the note is absent, which is not the same as an empty one.
Transaction tx(qint64 id, bool expense, const QString &category, const std::optional<QString> &note = {})
{
    Transaction t;
    t.id = id;
    t.amount = 1000 * id;
    t.isExpense = expense;
    t.category = category;
    t.date = QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::LocalTime);
    t.note = note;
    return t;
}
// The colour goes from quint32 straight to qint64, so a value with full alpha such as 0xFFF97316
// stays the positive 4294538006.
Category cat(qint64 id, const QString &name, bool expense, const QString &icon, quint32 color)
{
    return Category{.id = id,
                    .userId = QStringLiteral("u1"),
                    .name = name,
                    .isExpense = expense,
                    .iconName = icon,
                    .colorValue = qint64(color)};
}
// Each row is there for a case: 1 and 5 differ in the case of the category, 3 and 4 share a name
// across expense and income, 4 has a double space in its note, 3 has no note and 6 an empty one.
QList<Transaction> sample()
{
    return {tx(1, true, QStringLiteral("Makanan"), QStringLiteral("Nasi goreng di warung")),
            tx(2, false, QStringLiteral("Gaji"), QStringLiteral("gaji maret")),
            tx(3, true, QStringLiteral("Lainnya")),
            tx(4, false, QStringLiteral("Lainnya"), QStringLiteral("hadiah  ulang tahun")),
            tx(5, true, QStringLiteral("makanan"), QStringLiteral("KOPI")),
            tx(6, true, QStringLiteral("Transportasi"), QStringLiteral(""))};
}
} // namespace

// Table-driven tests of the plain functions behind the page. The data rows state the expected
// result, and the tests build their own lists, so neither a database nor a scene is involved.
class TestHistoryRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void filter_data()
    {
        // Type 0 lets both kinds through, 1 expenses, 2 incomes. An invalid QVariant means that no
        // category is chosen, and "kept" lists ids in the order of the sample.
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("kept");
        QTest::addRow("nothing") << 0 << QVariant() << QString() << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::addRow("expenses") << 1 << QVariant() << QString() << QList<int>{1, 3, 5, 6};
        QTest::addRow("incomes") << 2 << QVariant() << QString() << QList<int>{2, 4};
        // A chosen category is compared exactly, so "makanan" of row 5 is left out, whereas the
        // query "makan" further down finds both.
        QTest::addRow("exact category") << 0 << QVariant(QStringLiteral("Makanan")) << QString() << QList<int>{1};
        QTest::addRow("both Lainnya") << 0 << QVariant(QStringLiteral("Lainnya")) << QString() << QList<int>{3, 4};
        QTest::addRow("query in capitals") << 0 << QVariant() << QStringLiteral("NASI") << QList<int>{1};
        QTest::addRow("query in small letters") << 0 << QVariant() << QStringLiteral("kopi") << QList<int>{5};
        // Row 3 has no note at all and is still found by its category.
        QTest::addRow("query on category, no note") << 0 << QVariant() << QStringLiteral("lain") << QList<int>{3, 4};
        QTest::addRow("query on both case-free") << 0 << QVariant() << QStringLiteral("makan") << QList<int>{1, 5};
        // The query is not trimmed: one space finds the notes that contain a space, and two find
        // only the note with a double one.
        QTest::addRow("one space") << 0 << QVariant() << QStringLiteral(" ") << QList<int>{1, 2, 4};
        QTest::addRow("two spaces") << 0 << QVariant() << QStringLiteral("  ") << QList<int>{4};
        // Row 1 has exactly this amount, so an empty result shows that only texts are searched.
        QTest::addRow("amount not searched") << 0 << QVariant() << QStringLiteral("1000") << QList<int>{};
        QTest::addRow("income Lainnya with query")
            << 2 << QVariant(QStringLiteral("Lainnya")) << QStringLiteral("hadiah") << QList<int>{4};
        // The note with "hadiah" belongs to the income of that name; type, category and query must
        // all match.
        QTest::addRow("expense Lainnya with query")
            << 1 << QVariant(QStringLiteral("Lainnya")) << QStringLiteral("hadiah") << QList<int>{};
    }
    void filter()
    {
        QFETCH(int, type);
        QFETCH(QVariant, category);
        QFETCH(QString, query);
        QFETCH(QList<int>, kept);
        const QList<Transaction> list = sample();
        HistoryFilter::Criteria c;
        c.type = type;
        // Left unset for an invalid QVariant, since a category that is set restricts the list.
        if (category.isValid())
            c.category = category.toString();
        c.query = query;
        QList<int> ids;
        // The filter returns positions in the list, not ids, so they are translated before
        // comparing.
        for (int i : HistoryFilter::filter(list, HistoryFilter::SearchTexts(list), c))
            ids.append(int(*list.at(i).id));
        QCOMPARE(ids, kept);
        // Any single criterion makes the filter active, a query of one space included.
        QCOMPARE(c.active(), type != 0 || category.isValid() || !query.isEmpty());
    }

    // Typing on narrows: the rows kept before are the only candidates, and
    // filtering those alone keeps what filtering every row keeps.
    void narrowing_data()
    {
        QTest::addColumn<int>("fromType");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("toType");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("narrows");
        QTest::addRow("first letter") << 0 << QString() << 0 << QStringLiteral("m") << true;
        QTest::addRow("one more letter") << 0 << QStringLiteral("ma") << 0 << QStringLiteral("mak") << true;
        QTest::addRow("in capitals") << 0 << QStringLiteral("ma") << 0 << QStringLiteral("MAKAN") << true;
        // A query matches anywhere in a text, so a letter put in front narrows as well: whatever
        // contains "ang" also contains "ng".
        QTest::addRow("letter in front") << 0 << QStringLiteral("ng") << 0 << QStringLiteral("ang") << true;
        QTest::addRow("letter taken away") << 0 << QStringLiteral("kopi") << 0 << QStringLiteral("kop") << false;
        QTest::addRow("other word") << 0 << QStringLiteral("kopi") << 0 << QStringLiteral("gaji") << false;
        // Going from expenses to all kinds lets rows in that were dropped before, although the
        // query is the same.
        QTest::addRow("type changed") << 1 << QStringLiteral("a") << 0 << QStringLiteral("a") << false;
    }
    void narrowing()
    {
        QFETCH(int, fromType);
        QFETCH(QString, from);
        QFETCH(int, toType);
        QFETCH(QString, to);
        QFETCH(bool, narrows);
        const QList<Transaction> list = sample();
        // Built once and used for both ways of filtering, so that they differ only in the
        // candidates.
        const HistoryFilter::SearchTexts texts(list);
        HistoryFilter::Criteria before, after;
        before.type = fromType;
        before.query = from;
        after.type = toType;
        after.query = to;
        QCOMPARE(HistoryFilter::narrows(before, after), narrows);
        // The shortcut is compared only where it applies. From "ma", which keeps rows 1, 2 and 5,
        // to "mak" it gives 1 and 5, as a full pass does. From "kopi" to "gaji" it would look at
        // row 5 alone and miss row 2.
        if (narrows)
            QCOMPARE(HistoryFilter::filterWithin(list, texts, after, HistoryFilter::filter(list, texts, before)),
                     HistoryFilter::filter(list, texts, after));
    }

    void pills_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("icons");
        // Over both types a name appears once, and the first category with it wins: Lainnya has
        // the expense's circle and not the income's gift.
        QTest::addRow("all: first of a name") << 0 << QStringList{"Makanan", "Lainnya", "Gaji", "Tagihan"}
                                              << QStringList{"utensils", "circle", "wallet", "zap"};
        // Within one type the list is passed on as it is, so the two categories named Tagihan both
        // appear.
        QTest::addRow("expenses, no de-duplication") << 1 << QStringList{"Makanan", "Lainnya", "Tagihan", "Tagihan"}
                                                     << QStringList{"utensils", "circle", "zap", "zap"};
        QTest::addRow("incomes") << 2 << QStringList{"Gaji", "Lainnya"} << QStringList{"wallet", "gift"};
    }
    void pills()
    {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        QFETCH(QStringList, icons);
        const QList<Category> cats{cat(1, "Makanan", true, "utensils", 1), cat(2, "Lainnya", true, "circle", 2),
                                   cat(3, "Gaji", false, "wallet", 3),     cat(4, "Lainnya", false, "gift", 4),
                                   cat(5, "Tagihan", true, "zap", 5),      cat(6, "Tagihan", true, "zap", 6)};
        QStringList gotNames, gotIcons;
        // The order is checked too: the pills keep that of the category list.
        for (const Category &c : HistoryFilter::pills(cats, type)) {
            gotNames << c.name;
            gotIcons << c.iconName;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotIcons, icons);
        QVERIFY(HistoryFilter::pills({}, type).isEmpty());
    }

    void truncateNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("shown");
        // Up to three words the note comes back untouched, with its odd spacing.
        QTest::addRow("three words, odd spacing") << " beli  kopi   susu "
                                                  << " beli  kopi   susu ";
        // From four words on, the first three are joined by single spaces and followed by an
        // ellipsis, so the double space is lost here.
        QTest::addRow("five words") << "makan siang  bersama tim kantor"
                                    << "makan siang bersama...";
        // Tabs and line feeds separate words just as spaces do.
        QTest::addRow("four words with a tab and line feed") << "a\tb\nc d"
                                                             << "a b c...";
        QTest::addRow("one word") << "kopi"
                                  << "kopi";
        // No words at all counts as short enough, so the spaces stay.
        QTest::addRow("only spaces") << "   "
                                     << "   ";
    }
    void truncateNote()
    {
        QFETCH(QString, note);
        QFETCH(QString, shown);
        QCOMPARE(TransactionCard::truncateNote(note), shown);
    }

    void look_data()
    {
        // A row with an empty role expects the colour of the category; a row with a role expects
        // no colour.
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QString>("role");
        QTest::addRow("expense category") << true << "Makanan" << int(Glyph::utensils) << 0xFFF97316u << "";
        // Name and type are matched together: the income gets the gift although an expense of the
        // same name comes first in the list.
        QTest::addRow("income named like an expense category")
            << false << "Lainnya" << int(Glyph::gift) << 0xFF8B5CF6u << "";
        QTest::addRow("expense Lainnya") << true << "Lainnya" << int(Glyph::circle) << 0xFF64748Bu << "";
        // The category is found and only its icon name is unknown, so its own colour is kept.
        QTest::addRow("unknown icon name: the circle") << true << "Aneh" << int(Glyph::circle) << 0xFF112233u << "";
        QTest::addRow("deleted expense category") << true << "Hilang" << 61799 << 0u << "expense";
        QTest::addRow("deleted income category") << false << "Hilang" << 61771 << 0u << "income";
        // Compared exactly, so "makanan" is treated like a category that no longer exists.
        QTest::addRow("case matters") << true << "makanan" << 61799 << 0u << "expense";
    }
    void look()
    {
        QFETCH(bool, expense);
        QFETCH(QString, category);
        QFETCH(int, glyph);
        QFETCH(quint32, color);
        QFETCH(QString, role);
        const QList<Category> cats{
            cat(1, "Makanan", true, "utensils", 0xFFF97316), cat(2, "Lainnya", true, "circle", 0xFF64748B),
            cat(3, "Lainnya", false, "gift", 0xFF8B5CF6), cat(4, "Aneh", true, "no-such-icon", 0xFF112233)};
        const TransactionCard::Look l = TransactionCard::look(tx(1, expense, category), cats);
        QCOMPARE(l.glyph, glyph);
        QCOMPARE(l.colorRole, role);
        // The look carries either a colour or the name of a role, never both, and an invalid
        // QColor stands for none.
        if (role.isEmpty())
            QCOMPARE(l.color.rgba(), QRgb(color));
        else
            QVERIFY(!l.color.isValid());
    }

    void texts()
    {
        // An empty category gives the general title instead of a blank line.
        Transaction t = tx(1, true, QString());
        t.amount = 1234567;
        QCOMPARE(TransactionCard::title(t), QStringLiteral("Transaksi"));
        QCOMPARE(TransactionCard::amountText(t), QStringLiteral("-Rp 1.234.567"));
        // The amount itself stays positive; the sign in the text comes from isExpense alone.
        t.isExpense = false;
        t.category = QStringLiteral("Gaji");
        QCOMPARE(TransactionCard::title(t), QStringLiteral("Gaji"));
        QCOMPARE(TransactionCard::amountText(t), QStringLiteral("+Rp 1.234.567"));
    }
};

// Starts without a GUI application, so these tests also run where there is no display; nothing
// tested here may come to need a window.
QTEST_GUILESS_MAIN(TestHistoryRules)
#include "test_history_rules.moc"
