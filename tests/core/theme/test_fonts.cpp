#include <QtTest>

#include "core/theme/fonts.h"
#include "test_main_support.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

// The fixed texts that carry emoji draw every character from the fonts the
// program ships, in regular and bold text, whatever the machine has installed.
class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(Fonts::registerAll());
    }

    void emojiTextsDrawFromShippedFonts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("goal reached") << QStringLiteral("Target Tercapai! 🎉");
        QTest::newRow("listening") << QStringLiteral("🎙️ Bicara sekarang...");
        QTest::newRow("chat saved") << QStringLiteral("✅ Transaksi berhasil dicatat!");
        QTest::newRow("chat scan failed") << QStringLiteral("⚠️ Maaf, struk gagal dipindai.");
        QTest::newRow("receipt request") << QStringLiteral("Tolong scan struk ini ya 🧾");
        QTest::newRow("about footer") << QStringLiteral("Dibuat dengan ❤️ di Indonesia");
    }
    void emojiTextsDrawFromShippedFonts()
    {
        QFETCH(QString, text);
        const QStringList shipped = Fonts::shippedFamilies();
        QVERIFY(shipped.contains(Fonts::emojiFamily()));
        // The emoji font itself holds every pictograph of the text.
        const QFontMetrics emoji{QFont(Fonts::emojiFamily())};
        for (char32_t cp : text.toUcs4()) {
            if (cp > 0x2000 && cp != 0xFE0F)
                QVERIFY2(emoji.inFontUcs4(cp), qPrintable(QString::number(cp, 16)));
        }
        // And the text font's chain reaches it before any font of the machine.
        for (int weight : {QFont::Normal, QFont::Bold}) {
            QFont font(Fonts::textFamily());
            font.setPixelSize(14);
            font.setWeight(QFont::Weight(weight));
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun &run : layout.glyphRuns()) {
                const QString family = run.rawFont().familyName();
                QVERIFY2(shipped.contains(family), qPrintable(family));
                QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(family));
            }
        }
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
