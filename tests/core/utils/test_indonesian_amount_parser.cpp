/*
 * Checks the search for a rupiah amount in an Indonesian sentence, and the reading of single
 * number tokens. The rows for findBest() show a ranking by confidence: 0.95 for a number with a
 * unit word, 0.88 for a grouped number after a prefix, 0.75 for plain digits. The highest
 * confidence wins, and the amount must be above zero and below 10^12. The last test holds random
 * sentences to the same limits.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "core/utils/indonesian_amount_parser.h"

class TestIndonesianAmountParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findBest_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<int>("start"); // -1: not checked

        // The values after false only fill the columns, since findBest() returns before comparing
        // them.
        auto none = [](const char *name, const QString &s) {
            QTest::addRow("%s", name) << s << false << qint64(0) << 0.0 << -1;
        };
        auto row = [](const char *name, const QString &s, qint64 amount, double conf, int start = -1) {
            QTest::addRow("%s", name) << s << true << amount << conf << start;
        };

        // The last value is the index where the match begins: "beli kopi " is 10 characters long.
        // With a prefix the match begins there, so "bayar Rp 52.500" gives 6.
        row("number with unit", "beli kopi 50rb", 50000, 0.95, 10);
        row("bare unit", "50rb", 50000, 0.95, 0);
        row("decimal point milliard", "2.5 miliar", 2500000000, 0.95);
        row("decimal comma stuck", "1,5jt", 1500000, 0.95);
        row("decimal comma with blank", "1,5 jt", 1500000, 0.95);
        row("decimal point million", "1.5 juta", 1500000, 0.95);
        row("two decimals", "1.25 jt", 1250000, 0.95);
        // Five digits follow the point, which is no group of three, so it is a decimal point:
        // 2.50001 times 1000000 is 2500010.
        row("point then four digits is decimal", "2.50001 jt", 2500010, 0.95);
        row("prefix with point", "Rp. 50.000", 50000, 0.88, 0);
        row("prefix and grouping", "Rp 25.000", 25000, 0.88, 0);
        row("two digit first group", "bayar Rp 52.500", 52500, 0.88, 6);
        row("grouped before unit", "1.500.000 rb", 1500000000, 0.95);
        row("points and comma", "rp 1.234,5 rb", 1234500, 0.95, 0);
        // With a unit behind it the comma groups thousands: 1500 times 1000. The same "1,500"
        // without a unit gives no result further down.
        row("comma grouping before unit", "1,500 rb", 1500000, 0.95);
        row("plain digits", "rp50000", 50000, 0.75, 0);
        row("largest plain amount", "999999999999", 999999999999, 0.75);
        row("k unit", "500k", 500000, 0.95);
        row("rebu", "makan 25rebu", 25000, 0.95);
        row("juta word", "gajian 5 juta", 5000000, 0.95);
        row("stuck juta", "jual hp 2juta", 2000000, 0.95);
        row("mio", "2 mio", 2000000, 0.95);
        row("bio", "3 bio", 3000000000, 0.95);
        row("upper case", "BELI KOPI 50RB", 50000, 0.95);
        // Both mentions score 0.95, so the later one is taken; "15rb" begins at index 24.
        row("later equal mention wins", "beli kopi 20rb dan roti 15rb", 15000, 0.95, 24);
        row("unit beats grouping", "beli kopi 50rb rp 20.000", 50000, 0.95);
        row("grouping beats plain digits", "rp 20.000 atau 150000", 20000, 0.88);
        // Here the later mention does not win: next to a milliard word, 500rb is rejected as too
        // small.
        row("milliard word rejects small", "1 miliar 500rb", 1000000000, 0.95);
        row("k inside a word is no unit", "transfer 15000 ke kakak", 15000, 0.75);
        row("kg is no unit", "beli 2 kg beras 60rb", 60000, 0.95);
        row("unreadable token gives no candidate", "bayar 1.50.000 dan 20rb", 20000, 0.95);
        // Three blanks stand in front, yet the index is 10 and not 13: it counts from the first
        // character that is not blank.
        row("trailing blanks", "   beli kopi 50rb   ", 50000, 0.95, 10);
        // The amount stands at the front of an overlong sentence and is still found. The closing x
        // keeps the blanks from counting as trailing ones.
        row("amount before the length limit", QStringLiteral("50rb") + QString(2000, QLatin1Char(' ')) + "x", 50000,
            0.95);

        none("three plain digits", "harga 100");
        // The "bio" in "biola" counts as a milliard word, so 500rb is rejected here too.
        none("biola contains bio", "beli biola 500rb");
        // The upper limit is exclusive: 999999999999 passes above, one more does not.
        none("not below 10^12", "1000000000000");
        none("grouped 10^12", "1.000.000.000.000");
        none("zero", "0rb");
        none("km", "5km");
        none("words only", "dua ratus ribu");
        none("comma grouping without unit", "harga 1,500");
        none("empty", "");
        none("blanks", "   ");
        none("amount beyond the length limit", QString(2000, QLatin1Char('x')) + QStringLiteral(" 50rb"));
    }
    void findBest()
    {
        QFETCH(QString, sentence);
        QFETCH(bool, found);
        QFETCH(qint64, amount);
        QFETCH(double, confidence);
        QFETCH(int, start);
        const auto r = IndonesianAmountParser::findBest(sentence);
        QCOMPARE(r.has_value(), found);
        if (!found)
            return;
        QCOMPARE(r->amount, amount);
        QCOMPARE(r->confidence, confidence);
        if (start >= 0)
            QCOMPARE(r->start, qsizetype(start));
    }

    void parseNumericToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::addRow("digits") << "50" << false << true << 50.0;
        QTest::addRow("decimal point") << "2.5" << false << true << 2.5;
        QTest::addRow("two decimals") << "1.25" << false << true << 1.25;
        QTest::addRow("thousands") << "50.000" << false << true << 50000.0;
        QTest::addRow("millions") << "1.500.000" << false << true << 1500000.0;
        // A first group of more than three digits is accepted when three follow the point. Four
        // digits after it, as in the next row, make it a decimal point.
        QTest::addRow("long first group") << "1234.567" << false << true << 1234567.0;
        QTest::addRow("four decimals") << "2.5000" << false << true << 2.5;
        QTest::addRow("mixed") << "1.500,5" << false << true << 1500.5;
        QTest::addRow("decimal comma") << "1,5" << false << true << 1.5;
        // Exactly three digits after the comma make it a grouping mark, so this is 1500, while
        // "1,5" above is 1.5.
        QTest::addRow("comma grouping") << "1,500" << false << true << 1500.0;
        QTest::addRow("comma millions") << "1,500,000" << false << true << 1500000.0;
        QTest::addRow("forced") << "52.500" << true << true << 52500.0;
        // The middle group has two digits, so the whole token is refused and not read in part.
        QTest::addRow("uneven groups") << "1.50.000" << false << false << 0.0;
        QTest::addRow("empty") << "  " << false << false << 0.0;
    }
    void parseNumericToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, force);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto r = IndonesianAmountParser::parseNumericToken(token, force);
        QCOMPARE(r.has_value(), valid);
        if (valid)
            QCOMPARE(*r, value);
    }

    // Random sentences built from the pieces the patterns react to: the
    // search must always end and only ever give amounts inside the rules.
    void randomSentences()
    {
        // Among the pieces are a newline, an accented letter, a digit outside ASCII and a run of
        // ten zeros. A 1 before two such runs is 10^20, too large for a qint64.
        static const QStringList pieces{"1",    "0",    "5",  "99",   "123",    ".",   ",",         " ",
                                        "rb",   "k",    "jt", "juta", "miliar", "bio", "rp",        "rp.",
                                        "ribu", "beli", "x",  "\n",   "é",      "٣",   "0000000000"};
        // The fixed seed gives the same sentences on each run, so a failure can be repeated.
        QRandomGenerator rng(20240601);
        const QList<double> confidences{0.95, 0.90, 0.88, 0.75};
        for (int i = 0; i < 20000; ++i) {
            QString s;
            const int n = rng.bounded(1, 40);
            for (int j = 0; j < n; ++j)
                s += pieces.at(rng.bounded(pieces.size()));
            const auto r = IndonesianAmountParser::findBest(s);
            if (!r)
                continue;
            QVERIFY2(r->amount > 0 && r->amount < 1000000000000LL, qPrintable(s));
            // contains() compares doubles exactly, so a value merely close to one of these would
            // fail.
            QVERIFY2(confidences.contains(r->confidence), qPrintable(s));
            QVERIFY2(r->start >= 0 && r->start < s.size(), qPrintable(s));
        }
    }
};

QTEST_GUILESS_MAIN(TestIndonesianAmountParser)
#include "test_indonesian_amount_parser.moc"
