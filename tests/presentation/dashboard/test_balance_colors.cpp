/*
 * Checks which text colours go on a coloured card and which card a balance gets. Each test takes
 * its rows from the function of the same name ending in _data, which QtTest runs first. The
 * expected card colours come from the palette itself, so a palette can change without edits here
 * as long as its cards still call for the same text colour.
 */
#include <QtTest>

#include "core/theme/app_palette.h"
#include "presentation/dashboard/balance_colors.h"

#include <limits>

class TestBalanceColors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // White text on every light palette's cards, the dark grey on every dark one's.
    void shippedPalettes_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<bool>("dark");
        for (int p = 0; p < AppPalettes::count; ++p) {
            for (bool dark : {false, true}) {
                QTest::addRow("%s %s", qPrintable(AppPalettes::name(AppPalette(p))), dark ? "dark" : "light")
                    << p << dark;
            }
        }
    }
    void shippedPalettes()
    {
        QFETCH(int, palette);
        QFETCH(bool, dark);
        const AppColorsExtension colors = AppColorsExtension::forPalette(AppPalette(palette), dark);
        const QRgb main = dark ? BalanceColors::darkText : QRgb(0xFFFFFFFF);
        const double secondaryAlpha = dark ? 0.65 : 0.70;
        for (const QColor &card : {colors.income, colors.expense}) {
            const BalanceColors::TextColors text = BalanceColors::textOn(card);
            QCOMPARE(text.main.rgba(), main);
            // rgb() leaves out the alpha, so this compares the colour alone; the opacity is
            // checked on the next line.
            QCOMPARE(text.secondary.rgb(), QColor::fromRgba(main).rgb());
            // A colour stores its alpha in whole steps, so 0.65 may not come back exactly.
            // Rounding to whole percents compares 65 with 65.
            QCOMPARE(qRound(text.secondary.alphaF() * 100), qRound(secondaryAlpha * 100));
        }
    }

    // The limit 0.4 lies between the greys 169 (0.397) and 170 (0.402); equal is not above.
    void luminanceLimit_data()
    {
        QTest::addColumn<QColor>("card");
        QTest::addColumn<bool>("darkText");
        QTest::addRow("grey 169") << QColor(169, 169, 169) << false;
        QTest::addRow("grey 170") << QColor(170, 170, 170) << true;
        QTest::addRow("black") << QColor(Qt::black) << false;
        QTest::addRow("white") << QColor(Qt::white) << true;
        // Green and blue each have one channel at 255, yet by relative luminance green gives about
        // 0.72 and blue about 0.07, on either side of 0.4. A plain average of the channels would
        // not tell them apart.
        QTest::addRow("pure green is light") << QColor(0, 255, 0) << true;
        QTest::addRow("pure blue is dark") << QColor(0, 0, 255) << false;
    }
    void luminanceLimit()
    {
        QFETCH(QColor, card);
        QFETCH(bool, darkText);
        QCOMPARE(BalanceColors::textOn(card).main.rgba(), darkText ? BalanceColors::darkText : QRgb(0xFFFFFFFF));
    }

    void cardByBalance_data()
    {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<bool>("surplus");
        QTest::addRow("zero is a surplus") << qint64(0) << true;
        QTest::addRow("positive") << qint64(1500) << true;
        QTest::addRow("minus one") << qint64(-1) << false;
        // The negation of this value does not fit in qint64, so the row guards against choosing
        // the card through an absolute value.
        QTest::addRow("int64 min") << std::numeric_limits<qint64>::min() << false;
        QTest::addRow("int64 max") << std::numeric_limits<qint64>::max() << true;
    }
    void cardByBalance()
    {
        QFETCH(qint64, balance);
        QFETCH(bool, surplus);
        const AppColorsExtension colors = AppColorsExtension::forPalette(AppPalette::theme03, false);
        const BalanceColors::Card card = BalanceColors::forBalance(balance, colors);
        QCOMPARE(card.surplus, surplus);
        QCOMPARE(card.role, surplus ? QStringLiteral("income") : QStringLiteral("expense"));
        QCOMPARE(card.color, surplus ? colors.income : colors.expense);
        // The card's text must follow from the colour it was given, so both ways of getting it
        // have to agree.
        QCOMPARE(card.text.main, BalanceColors::textOn(card.color).main);
    }
};

// Colours and palettes need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBalanceColors)
#include "test_balance_colors.moc"
