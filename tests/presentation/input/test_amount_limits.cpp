// Every path by which the user or a model enters an amount takes no more
// than the backend stores exactly: what was typed is what the record holds.
#include "core/utils/amount_limit.h"
#include "data/services/ai/parsers/response_parser.h"
#include "presentation/budget/budget_page.h"
#include "presentation/chat/chat_page.h"
#include "presentation/input/widgets/custom_numpad.h"
#include "presentation/input/widgets/transaction_confirmation_sheet.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "presentation/widgets/thousands_separator_formatter.h"
#include "test_main_support.h"

#include <QJsonDocument>
#include <QtTest>

#include <limits>
#include <optional>

namespace {
// Marks the rows whose path gives no amount, because a qint64 column cannot hold an empty
// optional. entryPaths() folds nullopt into it with value_or, so one comparison serves both
// outcomes. The amounts that the table expects to be taken are positive and cannot be mistaken for
// it.
constexpr qint64 refused = -1;
// Passed for both numeric arguments of allocationError. With the largest possible number in each
// place, 100.000.000.000.000 exceeds neither of them, so the refusal in that row has to come from
// the bound on amounts.
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// The amount `path` takes from `input`, or none when it refuses it.
std::optional<qint64> takenBy(const QString &path, const QString &input)
{
    // The three form paths validate first and parse second, and the text is parsed only when the
    // validator gave no message. A form row therefore needs both halves to agree:
    // "99.999.999.999.999" must get an empty error and also parse to 99999999999999.
    const auto valid = [](const QString &error, const QString &text) -> std::optional<qint64> {
        if (!error.isEmpty())
            return std::nullopt;
        return BudgetRules::parseAmount(text);
    };
    if (path == "numpad") {
        // The keys, separated by blanks, from the tab's "0".
        QString text = QStringLiteral("0");
        // Every tap works on the text the previous one left, so a refused key shows up as
        // unchanged text. In the table's row eleven nines and "000" make 14 characters, and the
        // second "000" and the last 9 must change nothing.
        for (const QString &key : input.split(u' '))
            text = AmountEntry::tap(text, key);
        // AmountEntry::value gives a plain number with no error channel and yields 0 for text it
        // cannot read, so zero counts as refused here.
        const qint64 v = AmountEntry::value(text);
        return v > 0 ? std::optional<qint64>(v) : std::nullopt;
    }
    if (path == "edit page") {
        // The page starts from the stored amount and saves what it reads.
        const qint64 v = AmountEntry::value(input);
        // The row with 1000000000000000000 still fits a qint64, whose maximum is about 9.2e18. Its
        // refusal therefore shows the bound at work and not a failed conversion.
        return v > 0 ? std::optional<qint64>(v) : std::nullopt;
    }
    if (path == "amount field") {
        // Typed digit by digit at the end of the budget, goal and saving forms' field.
        TextEditValue shown;
        // The formatter gets the old value and the edited one with the caret behind the new digit,
        // as in real typing. Its result, separators included, is the text that the next digit is
        // appended to, so the digits cannot be handed over in one go.
        for (const QChar c : input) {
            const QString edited = shown.text + c;
            shown = ThousandsSeparatorInputFormatter::formatEditUpdate(
                shown, TextEditValue::caret(edited, int(edited.size())));
        }
        return BudgetRules::parseAmount(shown.text);
    }
    if (path == "budget form")
        return valid(BudgetRules::amountError(input), input);
    if (path == "goal form")
        return valid(GoalRules::amountError(input), input);
    if (path == "allocation")
        return valid(GoalRules::allocationError(input, kInt64Max, kInt64Max), input);
    if (path == "confirmation amount" || path == "confirmation field") {
        // Pasted whole into the empty field, or typed key by key at its end.
        QString shown;
        // A paste is one format() call from the empty field with the whole input. Typing makes one
        // call per character with the last shown text as the old value. The table expects
        // different ends: a paste past the bound leaves nothing, while typing keeps the first 14
        // digits.
        if (path == "confirmation amount")
            shown = EditAmountFormatter::format(shown, input).text;
        else
            for (const QChar c : input)
                shown = EditAmountFormatter::format(shown, shown + c).text;
        const QString digits = EditAmountFormatter::digits(shown);
        // toLongLong() turns an empty string into 0, which would look like an amount that was
        // taken, so emptiness is tested first.
        return digits.isEmpty() ? std::nullopt : std::optional<qint64>(digits.toLongLong());
    }
    if (path == "sentence answer" || path == "receipt answer") {
        // The input goes in without quotes and reaches the parser as a JSON number, not as a
        // string.
        const QString answer = QStringLiteral(R"({"amount": %1})").arg(input);
        // These two parsers report a refusal by throwing, which is turned into nullopt to match
        // the other paths.
        try {
            return path == "sentence answer"
                       ? AiResponseParser::parseTransactionResponse(answer, QStringLiteral("beli sesuatu")).amount
                       : AiResponseParser::parseReceiptResponse(answer).amount;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    if (path == "chat answer") {
        const QVariantMap r = AiResponseParser::parseUnifiedResponse(
            QStringLiteral(R"({"type": "transaction", "amount": %1})").arg(input));
        // The unified parser signals a refusal through the type of its answer, so the type has to
        // be checked before the amount is read. An amount in an answer of another type is not a
        // taken transaction.
        if (r.value(QStringLiteral("type")) != QStringLiteral("transaction"))
            return std::nullopt;
        return r.value(QStringLiteral("amount")).toLongLong();
    }
    if (path == "chat record") {
        try {
            // The amount is handed over as a double. 100000000000000 lies below 2^53 and converts
            // exactly, so rounding plays no part in this row.
            return ChatPageController::recordOf({{QStringLiteral("amount"), input.toDouble()}}).amount;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    // A misspelt path name ends the run here. Returning nullopt instead would let a row that
    // expects a refusal pass without testing anything.
    qFatal("no such path");
}
} // namespace

// Checks the bound itself first and then drives one table through takenBy(), which imitates each
// way of entering an amount and reduces its outcome to an optional. A new way of entry needs a
// branch in takenBy() and rows in entryPaths_data(), best one at the bound and one just past it.
class TestAmountLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void boundIsStoredExactly()
    {
        // A double represents integers exactly up to 2^53, which is 9007199254740992. The bound of
        // 99999999999999 is roughly ninety times smaller.
        QVERIFY(AmountLimit::max < (qint64(1) << 53));
        // The round trip through double is the property that matters: a bound that came back
        // changed could not be stored exactly as a floating-point number.
        QCOMPARE(qint64(double(AmountLimit::max)), AmountLimit::max);
        QCOMPARE(AmountLimit::max, Q_INT64_C(99999999999999)); // the keypad's 14 digits
    }

    void entryPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("taken"); // refused: the path takes none

        QTest::addRow("numpad: 14 digits at most") << "numpad"
                                                   << "9 9 9 9 9 9 9 9 9 9 9 000 000 9" << Q_INT64_C(99999999999000);
        QTest::addRow("edit page: a stored amount beyond the bound") << "edit page"
                                                                     << "1000000000000000000" << refused;
        QTest::addRow("edit page: the bound") << "edit page"
                                              << "99999999999999" << AmountLimit::max;
        QTest::addRow("amount field: a 15th digit is refused") << "amount field"
                                                               << "9999999999999999999" << AmountLimit::max;
        QTest::addRow("budget form: 999.999.999.999.999.999") << "budget form"
                                                              << "999.999.999.999.999.999" << refused;
        QTest::addRow("budget form: one past the bound") << "budget form"
                                                         << "100.000.000.000.000" << refused;
        QTest::addRow("budget form: the bound") << "budget form"
                                                << "99.999.999.999.999" << AmountLimit::max;
        QTest::addRow("goal form: one past the bound") << "goal form"
                                                       << "100.000.000.000.000" << refused;
        QTest::addRow("goal form: the bound") << "goal form"
                                              << "99.999.999.999.999" << AmountLimit::max;
        QTest::addRow("allocation: one past the bound") << "allocation"
                                                        << "100.000.000.000.000" << refused;
        QTest::addRow("allocation: the bound") << "allocation"
                                               << "99.999.999.999.999" << AmountLimit::max;
        QTest::addRow("confirmation amount: one past the bound") << "confirmation amount"
                                                                 << "100.000.000.000.000" << refused;
        QTest::addRow("confirmation amount: the bound") << "confirmation amount"
                                                        << "99.999.999.999.999" << AmountLimit::max;
        // Typed input is cut, not rejected: after 14 digits the 15th is dropped and 12345678901234
        // stays.
        QTest::addRow("confirmation field: a 15th digit is refused") << "confirmation field"
                                                                     << "123456789012345" << Q_INT64_C(12345678901234);
        QTest::addRow("confirmation field: 20 digits keep the first 14")
            << "confirmation field"
            << "12345678901234567890" << Q_INT64_C(12345678901234);
        QTest::addRow("sentence answer: one past the bound") << "sentence answer"
                                                             << "100000000000000" << refused;
        QTest::addRow("receipt answer: one past the bound") << "receipt answer"
                                                            << "100000000000000" << refused;
        QTest::addRow("chat answer: one past the bound") << "chat answer"
                                                         << "100000000000000" << refused;
        QTest::addRow("chat record: one past the bound") << "chat record"
                                                         << "100000000000000" << refused;
    }
    void entryPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, input);
        QFETCH(qint64, taken);
        const std::optional<qint64> got = takenBy(path, input);
        QCOMPARE(got.value_or(refused), taken);
        // Holds for whatever was taken, apart from the row's own number, so a row with a wrong
        // expectation above the bound fails as well.
        if (got)
            QVERIFY(*got <= AmountLimit::max);
    }
};

QTEST_MAIN(TestAmountLimits)
#include "test_amount_limits.moc"
