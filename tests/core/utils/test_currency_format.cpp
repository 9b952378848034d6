/*
 * Checks how rupiah amounts become text: in full, shortened to millions and milliards, for the
 * centre of a chart and for its axis. Each table pairs an input with its exact text, and the
 * function that shares its name makes one call per row. The last test asks for such texts from
 * QML, where numbers arrive as doubles. Two rules run through the tables: halves round away from
 * zero, and the unit is chosen before the rounding.
 */
#include <QtTest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "core/utils/currency_formatter.h"

#include <cmath>
#include <limits>

// Links the app's QML module in as a static plugin; qmlSingleton() needs it for its import.
Q_IMPORT_QML_PLUGIN(FenvaroPlugin)

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// The magnitude of kMin is one more than kMax, so negating it does not fit in a qint64. The rows
// with kMin cover that edge.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
}

class TestCurrencyFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void full_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        // Qt Test wants the exact column type, hence qint64(0) and not 0; a char literal is turned
        // into a QString by Qt Test itself.
        QTest::addRow("zero") << qint64(0) << "Rp 0";
        QTest::addRow("three digits") << qint64(999) << "Rp 999";
        QTest::addRow("first group") << qint64(1000) << "Rp 1.000";
        QTest::addRow("1500") << qint64(1500) << "Rp 1.500";
        QTest::addRow("million") << qint64(1500000) << "Rp 1.500.000";
        QTest::addRow("below a milliard") << qint64(999999999) << "Rp 999.999.999";
        QTest::addRow("minus one") << qint64(-1) << "-Rp 1";
        QTest::addRow("negative") << qint64(-1500) << "-Rp 1.500";
        QTest::addRow("int64 max") << kMax << "Rp 9.223.372.036.854.775.807";
        QTest::addRow("int64 min") << kMin << "-Rp 9.223.372.036.854.775.808";
    }
    void full()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::full(amount), text);
    }

    void fullReal_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("half up") << 1499.5 << "Rp 1.500";
        QTest::addRow("below half") << 1499.4 << "Rp 1.499";
        QTest::addRow("negative half") << -0.5 << "-Rp 1";
        // The sign is decided after rounding: -0.5 becomes -1 and keeps its minus, while -0.4
        // becomes 0 and must not read "-Rp 0".
        QTest::addRow("negative rounds to zero") << -0.4 << "Rp 0";
        // 1e20 is above kMax, about 9.2e18, so this amount cannot pass through a qint64 on its way
        // to text.
        QTest::addRow("beyond 64 bits") << 1e20 << "Rp 100.000.000.000.000.000.000";
        QTest::addRow("not a number") << std::nan("") << "Rp 0";
        QTest::addRow("infinite") << std::numeric_limits<double>::infinity() << "Rp 0";
    }
    void fullReal()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::full(amount), text);
    }

    void compact_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "Rp 0";
        QTest::addRow("1500") << qint64(1500) << "Rp 1.500";
        // Below a million the full form is used. From a million on, one decimal is kept, and
        // dropped again if it is zero.
        QTest::addRow("below a million") << qint64(999999) << "Rp 999.999";
        QTest::addRow("a million") << qint64(1000000) << "Rp 1 Juta";
        QTest::addRow("1250000 half up") << qint64(1250000) << "Rp 1,3 Juta";
        // As a double, 1.15 lies slightly below its written value and would round to 1.1; the
        // expected 1,2 needs the half judged exactly.
        QTest::addRow("1150000 half up exactly") << qint64(1150000) << "Rp 1,2 Juta";
        QTest::addRow("1500000") << qint64(1500000) << "Rp 1,5 Juta";
        QTest::addRow("12345678") << qint64(12345678) << "Rp 12,3 Juta";
        QTest::addRow("just below rounding to 1000") << qint64(999949999) << "Rp 999,9 Juta";
        // 999.95 million rounds to 1000, but the unit stays Juta because the amount itself is
        // below a milliard. The shortened number gets no grouping points.
        QTest::addRow("rounds to 1000 millions") << qint64(999950000) << "Rp 1000 Juta";
        QTest::addRow("a milliard") << qint64(1000000000) << "Rp 1 Miliar";
        QTest::addRow("two milliards") << qint64(2000000000) << "Rp 2 Miliar";
        QTest::addRow("2000 milliards") << qint64(2000000000000) << "Rp 2000 Miliar";
        QTest::addRow("minus 500 thousand keeps sign") << qint64(-500000) << "-Rp 500.000";
        // The minus is kept in the full form and left out once the amount is shortened.
        QTest::addRow("minus two million drops sign") << qint64(-2000000) << "Rp 2 Juta";
        QTest::addRow("int64 max") << kMax << "Rp 9223372036,9 Miliar";
        QTest::addRow("int64 min") << kMin << "Rp 9223372036,9 Miliar";
    }
    void compact()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::compact(amount), text);
    }

    void chartCenter_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << qint64(0) << "Rp 0";
        // Where compact() shortens from a million on, this text stays in full until a milliard.
        QTest::addRow("million stays full") << qint64(1500000) << "Rp 1.500.000";
        QTest::addRow("below a milliard") << qint64(999999999) << "Rp 999.999.999";
        QTest::addRow("negative below a milliard") << qint64(-999999999) << "-Rp 999.999.999";
        QTest::addRow("a milliard") << qint64(1000000000) << "Rp 1 Miliar";
        QTest::addRow("negative milliard") << qint64(-2500000000) << "Rp 2,5 Miliar";
        QTest::addRow("int64 min") << kMin << "Rp 9223372036,9 Miliar";
    }
    void chartCenter()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::chartCenter(amount), text);
    }

    void chartAxis_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << "0";
        QTest::addRow("negative zero") << -0.0 << "0";
        QTest::addRow("half") << 0.5 << "1";
        QTest::addRow("999") << 999.0 << "999";
        // Thousands are rounded to whole numbers: 1500 gives 2 and 2500 gives 3, so halves do not
        // go to the nearest even number. Millions and milliards keep one decimal.
        QTest::addRow("1500") << 1500.0 << "2rb";
        QTest::addRow("2500") << 2500.0 << "3rb";
        // Axis texts carry no minus, whatever the unit.
        QTest::addRow("minus three thousand") << -3000.0 << "3rb";
        QTest::addRow("thousands round to 999") << 999499.0 << "999rb";
        QTest::addRow("thousands round to 1000") << 999500.0 << "1000rb";
        QTest::addRow("fractional thousands") << 1234.5 << "1rb";
        QTest::addRow("a million") << 1000000.0 << "1jt";
        QTest::addRow("1250000") << 1250000.0 << "1,3jt";
        QTest::addRow("1500000") << 1500000.0 << "1,5jt";
        QTest::addRow("fractional million") << 1500000.5 << "1,5jt";
        QTest::addRow("12345678") << 12345678.0 << "12,3jt";
        QTest::addRow("two milliards") << 2e9 << "2M";
        QTest::addRow("minus int64 min") << double(kMin) << "9223372036,9M";
        QTest::addRow("beyond 64 bits") << 1e20 << "100000000000M";
        QTest::addRow("not a number") << std::nan("") << "0";
    }
    void chartAxis()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::chartAxis(value), text);
    }

    void decimalId_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::addRow("1.25 half up") << 1.25 << "1,3";
        // 9.95 is stored slightly below its written value, yet it must round up as written: 10,0,
        // shown as 10.
        QTest::addRow("9.95") << 9.95 << "10";
        QTest::addRow("9.94") << 9.94 << "9,9";
        QTest::addRow("2.0") << 2.0 << "2";
        QTest::addRow("tiny") << 0.04 << "0";
        QTest::addRow("1000") << 1000.0 << "1000";
    }
    void decimalId()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(CurrencyFormat::decimalId(x), text);
    }

    // The QML singleton rounds the reals QML hands it and gives the same texts.
    void qmlSingleton_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::addRow("full") << "CurrencyFormat.full(1500.4)"
                              << "Rp 1.500";
        QTest::addRow("full negative") << "CurrencyFormat.full(-52500)"
                                       << "-Rp 52.500";
        QTest::addRow("compact") << "CurrencyFormat.compact(12345678)"
                                 << "Rp 12,3 Juta";
        QTest::addRow("compact huge") << "CurrencyFormat.compact(1e20)"
                                      << "Rp 100000000000 Miliar";
        QTest::addRow("chartCenter") << "CurrencyFormat.chartCenter(1000000000)"
                                     << "Rp 1 Miliar";
        QTest::addRow("chartAxis") << "CurrencyFormat.chartAxis(-2500)"
                                   << "3rb";
    }
    void qmlSingleton()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        // Declared first and so destroyed last, after the component and the object that depend on
        // it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The expression is bound to a string property, so creating the object evaluates it and
        // property("t") reads the result.
        component.setData(
            QStringLiteral("import QtQuick\nimport Fenvaro\nItem { property string t: %1 }").arg(expression).toUtf8(),
            QUrl());
        std::unique_ptr<QObject> obj(component.create());
        // create() returns null if the document has errors, for instance an import that cannot be
        // resolved.
        QVERIFY2(obj, qPrintable(component.errorString()));
        QCOMPARE(obj->property("t").toString(), text);
    }
};

// QtQuick needs a GUI application, which the guiless main would not create.
QTEST_MAIN(TestCurrencyFormat)
#include "test_currency_format.moc"
