/*
 * Checks the figures computed from a list of transactions and a given "now": the rows of the
 * month, the expenses of the last seven days and the totals. Each test builds its list in memory
 * and passes the time in, so no clock or database is involved. The UTC rows rest on a local zone
 * of UTC+7, where 17:00Z is the next local midnight.
 */
#include "domain/entities/date_text.h"
#include "presentation/providers/transaction_figures.h"
#include "date_form_rows.h"
#include "test_main_support.h"

#include <QtTest>

#include <limits>

namespace {
QDateTime local(int y, int mo, int d, int h = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, 0));
}
} // namespace

class TestTransactionFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void monthlyReadsEveryDateForm_data() { DateFormRows::addMarch2026(); }
    void monthlyReadsEveryDateForm()
    {
        // Both columns come from the shared rows; counts says whether the date falls in March 2026
        // local time, the month of the "now" below.
        QFETCH(QString, date);
        QFETCH(bool, counts);
        const QList<Transaction> list{Transaction{.amount = 40, .isExpense = true, .date = DateText::parse(date)}};
        const auto figures = TransactionFigures::compute(list, local(2026, 3, 15, 12));
        QCOMPARE(figures.monthly.size(), counts ? 1 : 0);
    }

    void sevenDaysStartAtLocalMidnight_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("counts");
        // Today is 2026-03-07; the seven days begin 2026-03-01 00:00 local.
        QTest::addRow("start instant itself") << "2026-03-01T00:00:00.000" << true;
        QTest::addRow("just before start") << "2026-02-28T23:59:59.999" << false;
        // 17:00Z is 00:00 on 1 March at UTC+7, the first instant that counts; one millisecond
        // less, in the next row, is still February.
        QTest::addRow("utc start instant") << "2026-02-28T17:00:00.000Z" << true;
        QTest::addRow("utc before start") << "2026-02-28T16:59:59.999Z" << false;
        // A space instead of the T must parse too; 02:00Z is 09:00 local on 3 March.
        QTest::addRow("backend form inside") << "2026-03-03 02:00:00.000Z" << true;
        QTest::addRow("tomorrow (no upper end)") << "2026-03-08T09:00:00.000" << true;
    }
    void sevenDaysStartAtLocalMidnight()
    {
        QFETCH(QString, date);
        QFETCH(bool, counts);
        // An expense and an income share the date, so a size of 1 also proves that the income is
        // left out.
        const QList<Transaction> list{Transaction{.amount = 40, .isExpense = true, .date = DateText::parse(date)},
                                      Transaction{.amount = 40, .isExpense = false, .date = DateText::parse(date)}};
        const auto figures = TransactionFigures::compute(list, local(2026, 3, 7, 10));
        QCOMPARE(figures.last7DaysExpenses.size(), counts ? 1 : 0);
    }

    void totalsStopAtTheLimit()
    {
        // Adding anything to this value would overflow, so the sums have to stop at it: max + max
        // and max + 10 both give max.
        const qint64 max = std::numeric_limits<qint64>::max();
        const QList<Transaction> list{Transaction{.amount = max, .isExpense = false, .date = local(2026, 3, 1)},
                                      Transaction{.amount = max, .isExpense = false, .date = local(2026, 3, 1)},
                                      Transaction{.amount = max, .isExpense = true, .date = local(2026, 3, 1)},
                                      Transaction{.amount = 10, .isExpense = true, .date = local(2026, 3, 1)}};
        const auto figures = TransactionFigures::compute(list, local(2026, 3, 7));
        QCOMPARE(figures.totalIncome, max);
        QCOMPARE(figures.totalExpense, max);
        // The balance is taken from the limited totals: max - max = 0. A running balance over the
        // rows would end at -10 instead.
        QCOMPARE(figures.totalBalance, 0);
        const QList<Transaction> spentOnly{Transaction{.amount = max, .isExpense = true, .date = local(2026, 3, 1)},
                                           Transaction{.amount = max, .isExpense = true, .date = local(2026, 3, 1)}};
        // 0 - max gives -max, which is one above the smallest qint64.
        QCOMPARE(TransactionFigures::compute(spentOnly, local(2026, 3, 7)).totalBalance, -max);
    }
};

QTEST_GUILESS_MAIN(TestTransactionFigures)
#include "test_transaction_figures.moc"
