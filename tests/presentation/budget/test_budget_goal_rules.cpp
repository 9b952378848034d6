// The budget and goal pages' rules without QML: the row status against the
// warning line, the forms' amount and name messages, the saving sheet's
// rules in their order, and the remaining amount for any stored values.
#include "core/utils/currency_formatter.h"
#include "presentation/budget/budget_page.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "test_main_support.h"

#include <QtTest>

#include <limits>

namespace {
// kMin lies one further from zero than kMax, so kMax minus kMin cannot be held in a qint64. The
// remaining table uses that pair to show that the subtraction is guarded.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
} // namespace

// Qt Test runs a slot whose name ends in _data first, then calls the slot of the same name without
// the suffix once for each row; deadlineText has no table and runs once. The checks call the
// BudgetRules and GoalRules functions directly and keep no state in the class, so rows can be
// added, removed or reordered freely.
class TestBudgetGoalRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first table, so the shared environment is in place before
    // any rule runs.
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // The value streamed into a row must have exactly the column's type. That is why the figures
    // are wrapped in qint64: a bare 60 is an int and would abort the test.
    void rowStatus_data()
    {
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        // 60 of 100 is 0.6, above the 0.5 line but short of the whole limit, hence near.
        QTest::addRow("0.6 of a 0.5 line") << qint64(60) << qint64(100) << 0.5 << "near"
                                           << "Mendekati Limit";
        // 80000 of 100000 is exactly 0.8: reaching the line already warns, so the comparison
        // includes it.
        QTest::addRow("exactly the line") << qint64(80000) << qint64(100000) << 0.8 << "near"
                                          << "Mendekati Limit";
        // One unit below the same line. Together with the row above it pins the boundary to a
        // single unit.
        QTest::addRow("just below the line") << qint64(79999) << qint64(100000) << 0.8 << "safe"
                                             << "Aman";
        // Spending the whole limit counts as over, not as near, although nothing has been spent
        // beyond it.
        QTest::addRow("exactly 100 %") << qint64(100000) << qint64(100000) << 0.8 << "over"
                                       << "Melebihi Limit!";
        // 0.57 is 0.56999... in binary: read in millionths it is 57 %, exactly reached.
        QTest::addRow("57 of 100 at 0.57") << qint64(57) << qint64(100) << 0.57 << "near"
                                           << "Mendekati Limit";
        // A limit of 0 has no share to compute. The answer is safe even with 5000 spent, and
        // nothing may divide by the limit.
        QTest::addRow("limit 0") << qint64(5000) << qint64(0) << 0.8 << "safe"
                                 << "Aman";
        // Equal figures are 100 %, so the answer is over. Multiplying kMax by any scale in 64 bits
        // would overflow, and a wrapped product could land on another status.
        QTest::addRow("huge figures") << kMax << kMax << 0.95 << "over"
                                      << "Melebihi Limit!";
    }
    void rowStatus()
    {
        QFETCH(qint64, spent);
        QFETCH(qint64, limit);
        QFETCH(double, threshold);
        QFETCH(QString, status);
        QFETCH(QString, text);
        const BudgetRules::Status s = BudgetRules::status(spent, limit, threshold);
        QCOMPARE(BudgetRules::statusKey(s), status);
        QCOMPARE(BudgetRules::statusText(s), text);
    }

    // The form's label reads the threshold as the warning does: 0.57 is 57, not 56.
    void thresholdLabelAndStops_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("snapped");
        QTest::addRow("lowest stop") << 0.5 << "50%" << 0.5;
        QTest::addRow("highest stop") << 0.95 << "95%" << 0.95;
        // Label and stop are separate readings of one value: the text keeps 57 while the slider
        // takes 0.55. As a double 0.57 * 100 falls just under 57, so plain truncation would print
        // 56.
        QTest::addRow("stored 0.57") << 0.57 << "57%" << 0.55;
        // Below the lowest stop the snapped value is held at 0.5, while the label still tells the
        // stored 29.
        QTest::addRow("stored 0.29") << 0.29 << "29%" << 0.5;
        QTest::addRow("new budget") << 0.8 << "80%" << 0.8;
        QTest::addRow("beyond the slider") << 0.99 << "99%" << 0.95;
    }
    void thresholdLabelAndStops()
    {
        QFETCH(double, value);
        QFETCH(QString, label);
        QFETCH(double, snapped);
        QCOMPARE(BudgetRules::thresholdText(value), label);
        // QCOMPARE compares doubles with a relative tolerance, so a last-digit difference from the
        // snapping does not fail the row.
        QCOMPARE(BudgetRules::snapThreshold(value), snapped);
    }

    // An empty error column means the text is accepted. Blank text asks for an amount; any other
    // refused text gets the one message for an invalid figure.
    void budgetAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("Masukkan nominal anggaran");
        const QString invalid = QStringLiteral("Nominal harus berupa angka valid > 0");
        QTest::addRow("empty") << "" << empty;
        QTest::addRow("blanks") << "   " << empty;
        QTest::addRow("zero") << "0" << invalid;
        // Without its grouping dots this is 0000, so it fails as zero and not as unreadable text.
        QTest::addRow("grouped zeros") << "0.000" << invalid;
        QTest::addRow("letters") << "abc" << invalid;
        // Digits are not picked out of surrounding text: the 25.000 inside is ignored and the
        // whole entry is refused.
        QTest::addRow("pasted text") << "Rp 25.000,-" << invalid;
        QTest::addRow("a sign") << "+500" << invalid;
        QTest::addRow("negative") << "-500" << invalid;
        // This is 2^63, one more than kMax, so it must be refused and not wrap to a negative
        // amount.
        QTest::addRow("too many digits") << "9.223.372.036.854.775.808" << invalid;
        QTest::addRow("grouped") << "1.500.000"
                                 << "";
        // Dots are taken as grouping and their places are not checked, so one without digits
        // before it passes.
        QTest::addRow("a leading dot") << ".500"
                                       << "";
        QTest::addRow("largest") << "99.999.999.999.999"
                                 << "";
    }
    void budgetAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(BudgetRules::amountError(text), error);
    }

    void goalFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("amountError");
        const QString noName = QStringLiteral("Masukkan nama target menabung");
        const QString noAmount = QStringLiteral("Masukkan nominal target");
        const QString invalid = QStringLiteral("Nominal harus berupa angka > 0");
        // Each field reports its own message, so two faulty fields give two messages at once.
        QTest::addRow("both wrong") << ""
                                    << "" << noName << noAmount;
        QTest::addRow("a name of spaces") << "   "
                                          << "5.000" << noName << "";
        // Spaces around a real name are no error; a name made of nothing but spaces is, as the row
        // above shows.
        QTest::addRow("a padded name") << "  Laptop  "
                                       << "5.000"
                                       << ""
                                       << "";
        QTest::addRow("zero") << "Laptop"
                              << "0"
                              << "" << invalid;
        QTest::addRow("too many digits") << "Laptop"
                                         << "99999999999999999999"
                                         << "" << invalid;
    }
    void goalFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, nameError);
        QFETCH(QString, amountError);
        QCOMPARE(GoalRules::nameError(name), nameError);
        QCOMPARE(GoalRules::amountError(amount), amountError);
    }

    // One text is checked against two ceilings, the cash at hand and the amount the goal still
    // lacks. An empty error means the saving may go ahead.
    void allocation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cash");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QString>("error");
        // Far above the amounts in the rows that use it, so the cash ceiling cannot be the reason
        // for their messages.
        const qint64 plenty = 1000000;
        QTest::addRow("empty") << "" << plenty << qint64(600) << "Masukkan nominal tabungan";
        QTest::addRow("blanks") << "  " << plenty << qint64(600) << "Masukkan nominal tabungan";
        QTest::addRow("zero") << "0" << plenty << qint64(600) << "Nominal harus > 0";
        QTest::addRow("letters") << "abc" << plenty << qint64(600) << "Nominal harus > 0";
        // Twenty digits do not fit in a qint64; the entry gets the same message as zero and
        // letters.
        QTest::addRow("too many digits") << "99999999999999999999" << plenty << qint64(600) << "Nominal harus > 0";
        QTest::addRow("601 of 600") << "601" << plenty << qint64(600) << "Maksimal Rp 600 (sisa target)";
        // Filling the goal exactly is allowed: 600 of 600 passes where 601 fails.
        QTest::addRow("600 of 600") << "600" << plenty << qint64(600) << "";
        // 300 would fit the 600 still lacking, but there is cash for 200, so the message names the
        // cash.
        QTest::addRow("cash first") << "300" << qint64(200) << qint64(600) << "Nominal melebihi saldo kas (Rp 200)";
        QTest::addRow("exactly the cash") << "200" << qint64(200) << qint64(600) << "";
        // With a negative balance even 1 is too much. The expected text takes its figure from
        // CurrencyFormat::full, so this row does not fix how a negative amount is written.
        QTest::addRow("negative cash") << "1" << qint64(-5000) << qint64(600)
                                       << QStringLiteral("Nominal melebihi saldo kas (") +
                                              CurrencyFormat::full(qint64(-5000)) + QLatin1Char(')');
        QTest::addRow("grouped") << "1.000.000" << qint64(1000000) << qint64(2000000) << "";
    }
    void allocation()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cash);
        QFETCH(qint64, remaining);
        QFETCH(QString, error);
        QCOMPARE(GoalRules::allocationError(text, cash, remaining), error);
    }

    // The rows agree on one reading: negative savings count as 0, and the result stays between 0
    // and the target, or is 0 for a negative target.
    void remaining_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<qint64>("remaining");
        QTest::addRow("400 of 1000") << qint64(1000) << qint64(400) << qint64(600);
        QTest::addRow("target 0") << qint64(0) << qint64(0) << qint64(0);
        QTest::addRow("target 0, saved negative") << qint64(0) << qint64(-50) << qint64(0);
        QTest::addRow("negative target") << qint64(-100) << qint64(0) << qint64(0);
        QTest::addRow("saved beyond target") << qint64(100) << qint64(150) << qint64(0);
        // Taken literally, 100 minus -50 would be 150, more than the goal itself; the result stops
        // at 100.
        QTest::addRow("negative saved") << qint64(100) << qint64(-50) << qint64(100);
        // kMax minus kMin overflows a signed 64-bit number. Counting the negative savings as 0
        // before subtracting gives kMax.
        QTest::addRow("no overflow") << kMax << kMin << kMax;
        // The opposite overflow: subtracting kMax from kMin would wrap to a positive number, but a
        // negative target leaves nothing to save.
        QTest::addRow("most negative target") << kMin << kMax << qint64(0);
    }
    void remaining()
    {
        QFETCH(qint64, target);
        QFETCH(qint64, saved);
        QFETCH(qint64, remaining);
        QCOMPARE(GoalRules::remaining(target, saved), remaining);
    }

    // The UTC case needs a local time zone at least one hour ahead of UTC: 23:00 on 31 August is
    // then already 1 September, which moves both day and month.
    void deadlineText()
    {
        QCOMPARE(GoalRules::deadlineText(QDateTime(QDate(2025, 3, 5), QTime(18, 0), Qt::LocalTime)),
                 QStringLiteral("05 Maret 2025"));
        // A deadline held in UTC shows its local day, as the goal's status line does.
        QCOMPARE(GoalRules::deadlineText(QDateTime(QDate(2025, 8, 31), QTime(23, 0), Qt::UTC)),
                 QStringLiteral("01 September 2025"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below the class.
QTEST_MAIN(TestBudgetGoalRules)
#include "test_budget_goal_rules.moc"
