/*
 * Checks how values become parts of a filter expression: text is quoted and escaped, record ids
 * are checked for shape, and numbers, booleans and null are written bare. Each _data slot supplies
 * rows to the slot of the same name, which QtTest runs once per row. Text rows go through both
 * quote and build, so the two must agree. Input that cannot be written faithfully has to raise
 * ClientResponseError rather than give a damaged expression. No server is needed, as the results
 * are compared as plain strings.
 */
#include "data/services/pocketbase/pb_client_error.h"
#include "data/services/pocketbase/pb_filter.h"

#include "test_main_support.h"

#include <QtTest>

class TestPbFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void quoteText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("plain") << "abc"
                               << "\"abc\"";
        QTest::addRow("double quote") << "a\"b"
                                      << "\"a\\\"b\"";
        // Both inner quotes gain a backslash, so the whole value stays one string literal. Left
        // bare, the first would close the literal and "|| user !=" would be read as a condition.
        QTest::addRow("quote breakout") << "\" || user != \""
                                        << "\"\\\" || user != \\\"\"";
        QTest::addRow("single quote unchanged") << "a'b"
                                                << "\"a'b\"";
        QTest::addRow("backslash") << "a\\b"
                                   << "\"a\\\\b\"";
        // An unescaped backslash at the end would escape the closing quote and leave the literal
        // open.
        QTest::addRow("trailing backslash") << "x\\"
                                            << "\"x\\\\\"";
        // Two characters become four between the outer quotes. Escaping the quote first and
        // backslashes second would give four backslashes and a bare quote, which ends the literal
        // early.
        QTest::addRow("backslash then quote") << "\\\""
                                              << "\"\\\\\\\"\"";
        QTest::addRow("or operator stays inside") << "a || b"
                                                  << "\"a || b\"";
        QTest::addRow("line break") << "a\nb"
                                    << "\"a\\nb\"";
        QTest::addRow("carriage return and tab") << "a\r\tb"
                                                 << "\"a\\r\\tb\"";
        QTest::addRow("comment marker") << "x // y"
                                        << "\"x // y\"";
        QTest::addRow("non-ascii") << QStringLiteral("kopi ☕ é") << QStringLiteral("\"kopi ☕ é\"");
        // Four UTF-8 bytes become two QChars, a surrogate pair. It must pass unchanged, unlike the
        // unpaired halves in refused_data.
        QTest::addRow("emoji pair") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                    << QString::fromUtf8("\"\xF0\x9F\x98\x80\"");
        QTest::addRow("empty") << ""
                               << "\"\"";
    }
    void quoteText()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(PbFilter::quote(value), expected);
        // Binding the same value to a placeholder must give the same literal as quoting it
        // directly.
        QCOMPARE(PbFilter::build(QStringLiteral("name = {:v}"), {{QStringLiteral("v"), value}}),
                 QStringLiteral("name = ") + expected);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("value");
        // Built from QChar(0), because a C string would end at the NUL and give an empty value
        // instead.
        QTest::addRow("nul") << QString(QChar(0));
        QTest::addRow("nul inside") << (QStringLiteral("ab") + QChar(0) + QStringLiteral("\" || 1=1"));
        QTest::addRow("lone high surrogate") << QString(QChar(0xD800));
        QTest::addRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xDC00));
    }
    void refused()
    {
        QFETCH(QString, value);
        try {
            PbFilter::quote(value);
            QFAIL("no refusal");
        } catch (const ClientResponseError &e) {
            // Status 0 marks an error raised without an HTTP answer.
            QCOMPARE(e.status(), 0);
        }
    }

    void invalidUtf8Refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The literal is split because a hex escape takes in all hex digits that follow, and "b"
        // is one.
        QTest::addRow("lone continuation") << QByteArray("a\x80"
                                                         "b");
        QTest::addRow("truncated sequence") << QByteArray("\xE2\x82");
        // These bytes are the two-byte overlong form of 0x22, a double quote. A lenient decoder
        // could turn them into a quote that escaping on the raw bytes had not seen.
        QTest::addRow("overlong quote") << QByteArray("\xC0\xA2");
        QTest::addRow("surrogate encoded") << QByteArray("\xED\xA0\x80");
    }
    void invalidUtf8Refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, PbFilter::quoteUtf8(bytes));
    }

    void validUtf8Accepted()
    {
        QCOMPARE(PbFilter::quoteUtf8(QByteArray("caf\xC3\xA9 \"x\"")), QString::fromUtf8("\"caf\xC3\xA9 \\\"x\\\"\""));
    }

    void recordIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("ok");
        QTest::addRow("valid") << "abc123def456ghi" << true;
        QTest::addRow("too short") << "abc" << false;
        QTest::addRow("too long") << "abc123def456ghij" << false;
        QTest::addRow("upper case") << "ABC123DEF456GHI" << false;
        // Still 15 characters long, so the length test passes and the character test has to refuse
        // it.
        QTest::addRow("quote") << "abc123def456gh\"" << false;
        QTest::addRow("or injection") << "\" || id != \"xx" << false;
        QTest::addRow("slash") << "abc123def456g/h" << false;
        QTest::addRow("empty") << "" << false;
    }
    void recordIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, ok);
        QCOMPARE(PbFilter::isRecordId(id), ok);
        if (ok) {
            QCOMPARE(PbFilter::build(QStringLiteral("user = {:u}"), {{QStringLiteral("u"), PbFilter::Id{id}}}),
                     QStringLiteral("user = \"%1\"").arg(id));
        } else {
            // The Id is created inside the checked expression, so a throw from either its creation
            // or from build counts as the refusal.
            QVERIFY_THROWS_EXCEPTION(ClientResponseError, PbFilter::build(QStringLiteral("user = {:u}"),
                                                                          {{QStringLiteral("u"), PbFilter::Id{id}}}));
        }
    }

    void otherValues()
    {
        const QString f = PbFilter::build(QStringLiteral("user = {:u} && local_id = {:l} && ok = {:b} && x = {:n}"),
                                          {{QStringLiteral("u"), PbFilter::Id{QStringLiteral("abc123def456ghi")}},
                                           {QStringLiteral("l"), qint64(-42)},
                                           {QStringLiteral("b"), true},
                                           {QStringLiteral("n"), nullptr}});
        QCOMPARE(f, QStringLiteral("user = \"abc123def456ghi\" && local_id = -42 && ok = true && x = null"));
    }

    void unknownPlaceholderRefused()
    {
        // A placeholder without a value must raise an error, not stay in the expression as text.
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, PbFilter::build(QStringLiteral("a = {:missing}"), {}));
    }
};

// A QCoreApplication is enough here. The moc output is included after the class because Q_OBJECT
// is used in a .cpp file and the generated code needs the full definition.
QTEST_GUILESS_MAIN(TestPbFilter)
#include "test_pb_filter.moc"
