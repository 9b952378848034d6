/*
 * Checks the icon name table against the font it draws from, and the category icons against fixed
 * expectations. The Icons properties are walked through the Qt meta-object, so a newly added int
 * property is tested without editing this code. Category lookups go through both CategoryIcons and
 * the Icons wrappers, which must agree. The slots share no state and can run in any order.
 */
#include <QtTest>

#include "presentation/widgets/icons.h"
#include "test_main_support.h"

#include <QFile>
#include <QMetaProperty>
#include <QRawFont>

class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // A wrong digit in the name table draws another glyph or none; every name must be a glyph of the
    // shipped font, and no two names may share one.
    void everyNamedGlyphIsInTheShippedFont()
    {
        // The font comes from the compiled-in resources, so an installed system font cannot hide a
        // missing glyph.
        QFile file(QStringLiteral(":/fonts/lucide.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 20);
        QVERIFY(font.isValid());

        Icons icons;
        const QMetaObject *meta = icons.metaObject();
        QHash<int, QString> seen;
        // Starting at propertyOffset leaves out properties inherited from QObject, such as
        // objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            if (prop.metaType().id() != QMetaType::Int)
                continue;
            // A constant property cannot change at run time, so one read from one instance is
            // enough.
            QVERIFY2(prop.isConstant(), prop.name());
            const int cp = prop.read(&icons).toInt();
            QVERIFY2(font.supportsCharacter(char32_t(cp)), prop.name());
            QVERIFY2(!seen.contains(cp), qPrintable(QStringLiteral("%1 and %2").arg(seen.value(cp), prop.name())));
            seen.insert(cp, QString::fromLatin1(prop.name()));
        }
        // Guards against a loop that matched few or no properties and so passed without testing
        // much.
        QVERIFY(seen.size() > 80);
        QCOMPARE(seen.value(0xF1C0), QStringLiteral("bot"));
        QCOMPARE(seen.value(0xF3B4), QStringLiteral("mail"));
        QCOMPARE(seen.value(0xF1F1), QStringLiteral("checkCircle2"));
        // A category code point must also belong to a named Icons property, which ties the two
        // tables together.
        for (const auto &e : CategoryIcons::entries())
            QVERIFY2(seen.contains(int(e.codePoint)), qPrintable(e.key));
    }

    void iconTable()
    {
        const QStringList keys{"coffee",     "car",      "shoppingBag", "gamepad2", "receipt",  "wallet",
                               "trendingUp", "gift",     "circle",      "home",     "utensils", "bus",
                               "plane",      "bookOpen", "heartPulse",  "tv",       "dumbbell", "scissors",
                               "dog",        "baby",     "piggyBank",   "percent"};
        QStringList got;
        for (const auto &e : CategoryIcons::entries())
            got.append(e.key);
        // List equality also fixes the order, so reordering the entries fails here just as
        // removing one does.
        QCOMPARE(got, keys);
        QCOMPARE(Icons::categoryKeys(), keys);
        QCOMPARE(CategoryIcons::codePoint(u"coffee"), char32_t(0xF243));
        QCOMPARE(CategoryIcons::codePoint(u"percent"), char32_t(0xF43E));
    }

    void categoryIconFallback_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("codePoint");
        QTest::addRow("known") << "wallet" << 0xF588u;
        QTest::addRow("unknown") << "spaceship" << 0xF20Bu;
        QTest::addRow("empty") << "" << 0xF20Bu;
        // Lookup is case sensitive: "Coffee" misses "coffee" and gets 0xF20B, the same fallback as
        // an unknown or empty key.
        QTest::addRow("case differs") << "Coffee" << 0xF20Bu;
    }
    void categoryIconFallback()
    {
        QFETCH(QString, key);
        QFETCH(uint, codePoint);
        QCOMPARE(uint(CategoryIcons::codePoint(key)), codePoint);
        QCOMPARE(uint(Icons::categoryCodePoint(key)), codePoint);
        // fromUcs4 takes a pointer, so the value needs a char32_t variable of its own.
        const char32_t cp = codePoint;
        QCOMPARE(CategoryIcons::glyph(key), QString::fromUcs4(&cp, 1));
        QCOMPARE(Icons::categoryGlyph(key), QString::fromUcs4(&cp, 1));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
