/*
 * Checks how an amount field rewrites its text after an edit and how a whole number is written
 * with a dot between groups of three digits. The edit rows each hold the value before the edit,
 * the raw value after it and the value the field must end up with, caret included, so a right text
 * with a misplaced caret still fails. The formatter is called through static functions and keeps
 * nothing between rows, which lets every row stand alone.
 */
#include <QtTest>

#include "presentation/widgets/thousands_separator_formatter.h"

#include <limits>

// QTest keeps table cells as QVariant, so the type has to be known to the meta-type system before
// the first addColumn or QFETCH below uses it.
Q_DECLARE_METATYPE(TextEditValue)

namespace QTest {
// Makes a failed comparison print text and selection instead of nothing useful. QTest frees the
// result with delete[], so it must come from qstrdup and not point into a temporary.
template <> inline char *toString(const TextEditValue &v)
{
    return qstrdup(qPrintable(QStringLiteral("\"%1\" [%2, %3]").arg(v.text).arg(v.selectionStart).arg(v.selectionEnd)));
}
} // namespace QTest

namespace {
TextEditValue at(const QString &text, int caret)
{
    return TextEditValue::caret(text, caret);
}
TextEditValue atEnd(const QString &text)
{
    return TextEditValue::caret(text, int(text.size()));
}
} // namespace

class TestThousandsSeparatorFormatter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatEditUpdate_data()
    {
        QTest::addColumn<TextEditValue>("oldValue");
        QTest::addColumn<TextEditValue>("newValue");
        QTest::addColumn<TextEditValue>("result");
        QTest::addRow("first digit") << at("", 0) << at("1", 1) << at("1", 1);
        QTest::addRow("15") << at("1", 1) << at("15", 2) << at("15", 2);
        QTest::addRow("150") << at("15", 2) << at("150", 3) << at("150", 3);
        // The caret counts digits, not characters: four digits lie before it, and the new dot
        // moves it from 4 to 5.
        QTest::addRow("1.500") << at("150", 3) << at("1500", 4) << at("1.500", 5);
        QTest::addRow("a new group at the end") << atEnd("999.999") << atEnd("999.9999") << atEnd("9.999.999");
        // The digits 2, 5, 0, 0, 0 are joined across everything between them; the comma does not
        // start a decimal part.
        QTest::addRow("paste with letters, blanks, dots and a comma")
            << at("", 0) << atEnd("Rp 2a5. 0,0 0x") << at("25.000", 6);
        QTest::addRow("typing in the middle moves past the digit")
            << at("1.500", 1) << at("12.500", 2) << at("12.500", 2);
        QTest::addRow("a second digit in the middle follows the first")
            << at("12.500", 2) << at("123.500", 3) << at("123.500", 3);
        // Two digits, 9 and 1, lie before the caret. In "9.199" the place after the second digit
        // is offset 3.
        QTest::addRow("a new group ahead of the caret") << at("999", 1) << at("9199", 2) << at("9.199", 3);
        QTest::addRow("deleting in the middle leaves the caret there")
            << at("12.500", 2) << at("1.500", 1) << at("1.500", 1);
        // The number is unchanged, so the dot comes back. One digit lies before the caret, which
        // therefore rests at 1, ahead of the restored dot.
        QTest::addRow("deleting the separator") << at("1.000", 2) << at("1000", 1) << at("1.000", 1);
        // With the caret at 0 the edit is returned untouched, so the stray dots stay and nothing
        // is regrouped yet.
        QTest::addRow("deleting a digit merges groups") << at("1.000.000", 1) << at(".000.000", 0) << at(".000.000", 0);
        QTest::addRow("deleting the first digit at offset 0 is left alone")
            << at("1.500", 1) << at(".500", 0) << at(".500", 0);
        QTest::addRow("cleared") << atEnd("1.500") << at("", 0) << at("", 0);
        QTest::addRow("only non-digits left") << at("", 0) << atEnd("abc") << at("", 0);
        QTest::addRow("a lone zero") << at("", 0) << at("0", 1) << at("0", 1);
        // The text is written anew from its number, so "05" becomes "5" and the caret follows its
        // digit back to 1.
        QTest::addRow("a leading zero goes") << at("0", 1) << at("05", 2) << at("5", 1);
        QTest::addRow("zeros typed after zeros") << at("0", 1) << at("00", 2) << at("0", 1);
        // A caret beyond the text is pulled back to its end, here from 40 to 2.
        QTest::addRow("caret past the end") << at("1", 1) << at("12", 40) << at("12", 2);
        // The backend's reals would round 9007199254740993 to ...992: the
        // field takes no more than the largest amount, fourteen nines.
        QTest::addRow("the largest amount")
            << atEnd("9.999.999.999.999") << atEnd("9.999.999.999.9999") << atEnd("99.999.999.999.999");
        QTest::addRow("a 15th digit is refused")
            << atEnd("99.999.999.999.999") << atEnd("99.999.999.999.9999") << atEnd("99.999.999.999.999");
        // The old value already has fifteen digits and still comes back whole: only the new text
        // is held to the limit.
        QTest::addRow("2^53 + 1 is refused")
            << atEnd("900.719.925.474.099") << atEnd("900.719.925.474.0993") << atEnd("900.719.925.474.099");
        // Refusing returns the old value with its caret at 3, not the caret of the edit.
        QTest::addRow("beyond int64 max is refused")
            << at("9.223.372.036.854.775.807", 3) << at("9.2223.372.036.854.775.807", 4)
            << at("9.223.372.036.854.775.807", 3);
        QTest::addRow("one past int64 max is refused")
            << atEnd("922.337.203.685.477.580") << atEnd("922.337.203.685.477.5808")
            << atEnd("922.337.203.685.477.580");
        // The limit applies to the number, not to the count of typed characters.
        QTest::addRow("leading zeros do not make it overflow")
            << at("", 0) << atEnd("0000000000000000000000012") << at("12", 2);
    }
    void formatEditUpdate()
    {
        QFETCH(TextEditValue, oldValue);
        QFETCH(TextEditValue, newValue);
        QTEST(ThousandsSeparatorInputFormatter::formatEditUpdate(oldValue, newValue), "result");
    }

    void selectionAtZeroIsKept()
    {
        // A selection from 0 (the field's own select-all, or a deletion that
        // ends at the start) passes through as it is, unfiltered.
        const TextEditValue edited{QStringLiteral("x1.5"), 0, 2};
        // The "x" and the odd grouping must survive. Had the edit been filtered or refused, the
        // text would be "15" or "1.500".
        QCOMPARE(ThousandsSeparatorInputFormatter::formatEditUpdate(at("1.500", 5), edited), edited);
    }

    void group_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "0";
        QTest::addRow("three digits") << qint64(999) << "999";
        QTest::addRow("first group") << qint64(1000) << "1.000";
        QTest::addRow("a limit") << qint64(1500000) << "1.500.000";
        QTest::addRow("negative") << qint64(-2500) << "-2.500";
        QTest::addRow("int64 max") << std::numeric_limits<qint64>::max() << "9.223.372.036.854.775.807";
        // The smallest qint64 has no positive counterpart, so its digits cannot be had by simply
        // negating it.
        QTest::addRow("int64 min") << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
    }
    void group()
    {
        QFETCH(qint64, amount);
        QTEST(ThousandsSeparatorInputFormatter::group(amount), "text");
    }
};

QTEST_GUILESS_MAIN(TestThousandsSeparatorFormatter)
#include "test_thousands_separator_formatter.moc"
