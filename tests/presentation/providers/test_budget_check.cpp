/*
 * Feeds the budget check a table of earlier spending, new amount, limit and warning share, and
 * compares the verdict with the expected one. A row reports a line only when the new amount
 * carries the total from below it to it or past it. The limit takes precedence over the warning,
 * and rows without a crossing expect no result at all.
 */
#include "presentation/providers/budget_check.h"
#include "test_main_support.h"

#include <QtTest>

#include <limits>

class TestBudgetCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void budgetRule_data()
    {
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("crossed");
        QTest::addColumn<qint64>("resultSpent");
        QTest::addColumn<double>("resultThreshold");
        QTest::addColumn<QString>("title");

        QTest::addRow("reaches warning") << 70LL << 15LL << 100LL << 0.8 << true << 85LL << 0.8
                                         << "Anggaran Hampir Habis (80%!)";
        // 70 + 10 is 80, exactly the line, and reaching it counts; 79 in the next row does not.
        QTest::addRow("exactly at warning")
            << 70LL << 10LL << 100LL << 0.8 << true << 80LL << 0.8 << "Anggaran Hampir Habis (80%!)";
        QTest::addRow("just below warning") << 70LL << 9LL << 100LL << 0.8 << false << 0LL << 0.0 << "";
        // 85 was already past 80, so the warning is not repeated on the way to 90.
        QTest::addRow("already past warning") << 85LL << 5LL << 100LL << 0.8 << false << 0LL << 0.0 << "";
        QTest::addRow("reaches limit") << 85LL << 20LL << 100LL << 0.8 << true << 105LL << 1.0
                                       << "Anggaran Melampaui Batas (100%!)";
        QTest::addRow("exactly at limit")
            << 85LL << 15LL << 100LL << 0.8 << true << 100LL << 1.0 << "Anggaran Melampaui Batas (100%!)";
        QTest::addRow("past limit already") << 105LL << 20LL << 100LL << 0.8 << false << 0LL << 0.0 << "";
        // The total goes from 10 to 210, past both 80 and 100, yet gives one message.
        QTest::addRow("jumps over both: limit only")
            << 10LL << 200LL << 100LL << 0.8 << true << 210LL << 1.0 << "Anggaran Melampaui Batas (100%!)";
        // Without a positive limit there is no line to cross.
        QTest::addRow("zero limit") << 0LL << 50LL << 0LL << 0.8 << false << 0LL << 0.0 << "";
        // 100 x 0.29 is 28.999... in doubles; the percentage is exact.
        QTest::addRow("exact percentage")
            << 0LL << 29LL << 100LL << 0.29 << true << 29LL << 0.29 << "Anggaran Hampir Habis (29%!)";
        // The line is 2900, so 2899 stays below it; 28.99 % is not rounded up to 29.
        QTest::addRow("line on a fraction") << 0LL << 2899LL << 10000LL << 0.29 << false << 0LL << 0.0 << "";
        // The plain sum would overflow qint64. It is held at the maximum, which is also the limit,
        // so the limit is reached.
        QTest::addRow("huge sums stop at the limit")
            << std::numeric_limits<qint64>::max() - 5 << 100LL << std::numeric_limits<qint64>::max() << 0.8 << true
            << std::numeric_limits<qint64>::max() << 1.0 << "Anggaran Melampaui Batas (100%!)";
    }
    void budgetRule()
    {
        QFETCH(qint64, spent);
        QFETCH(qint64, amount);
        QFETCH(qint64, limit);
        QFETCH(double, threshold);
        QFETCH(bool, crossed);
        const Budget budget{.category = QStringLiteral("Makanan"), .amount = limit, .warningThreshold = threshold};
        const auto r = BudgetCheck::evaluate(spent, amount, budget, QStringLiteral("Makanan"));
        QCOMPARE(r.has_value(), crossed);
        // The result columns of these rows are fillers and there is no result to read.
        if (!crossed)
            return;
        QTEST(r->result.spent, "resultSpent");
        QCOMPARE(r->result.limit, limit);
        QTEST(r->result.threshold, "resultThreshold");
        QTEST(r->title, "title");
    }
};

QTEST_GUILESS_MAIN(TestBudgetCheck)
#include "test_budget_check.moc"
