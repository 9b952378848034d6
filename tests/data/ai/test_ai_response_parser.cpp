/*
 * Feeds fixed and random model answers to AiResponseParser and compares the resulting
 * transactions, chat maps and errors with expected values. The tests are mostly table-driven: a
 * slot ending in _data declares columns and adds rows, and Qt Test runs the slot of the same name
 * once per row, where QFETCH reads the columns back by name and type. The sentence and receipt
 * parsers report a bad answer by raising AiAnswerException with a message and a refusal flag,
 * while the chat parser turns it into a question map. The clock is pinned to kNow around every
 * run, since parsed dates are taken from it or judged against it.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "core/clock.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/parsers/response_parser.h"

namespace {
const QString kRefusal = QStringLiteral("Kalimat tersebut bukan merupakan transaksi keuangan.");
const QString kFormat = QStringLiteral("Format respons AI tidak dikenali: ");
const QString kNoAmount = QStringLiteral("Maaf, saya tidak bisa mendeteksi nominal transaksi.");
const QString kTooLarge = QStringLiteral("Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999.");
// The date rows of receipt_data() are counted from this day, so moving it means moving the rows
// for tomorrow and for two days ahead as well.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 30));
}

class TestAiResponseParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row, not once per class, so each row starts with the
    // pinned clock.
    void init()
    {
        Clock::setNowForTesting([] { return kNow; });
    }
    // Runs after every row, even one that ended early in a failed check, so the override does not
    // depend on the test body reaching its end.
    void cleanup() { Clock::setNowForTesting({}); }

    // A sentence amount replaces the model's only when the two differ by strictly more than a
    // factor of 100. "50rb" reads as 50000: 499 * 100 = 49900 is below it, so 499 is corrected,
    // while 500 * 100 hits it exactly and 500 stays. Upwards the edge is 50000 * 100 = 5000000,
    // which stays too.
    void reconcile_data()
    {
        QTest::addColumn<qint64>("model");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<qint64>("result");
        QTest::addRow("hundred times too small") << qint64(50) << "beli kopi 50rb" << qint64(50000);
        QTest::addRow("exactly a hundredth stays") << qint64(500) << "beli kopi 50rb" << qint64(500);
        QTest::addRow("just below a hundredth") << qint64(499) << "beli kopi 50rb" << qint64(50000);
        QTest::addRow("hundred times too large") << qint64(50000000) << "beli kopi 50rb" << qint64(50000);
        QTest::addRow("exactly a hundred times stays") << qint64(5000000) << "beli kopi 50rb" << qint64(5000000);
        // An amount known only by its grouping dots is weaker evidence than one with a unit such
        // as "rb". It may raise a model amount that is too small, but the next row shows that it
        // never lowers one.
        QTest::addRow("grouping corrects too small") << qint64(50) << "Rp 50.000" << qint64(50000);
        QTest::addRow("grouping never corrects too large") << qint64(50000000) << "Rp 50.000" << qint64(50000000);
        // The sentence says 50000 and the model 5, a factor of 10000, yet the model wins because
        // digits without grouping or unit are not used for corrections.
        QTest::addRow("plain digits never overrule") << qint64(5) << "bayar 50000" << qint64(5);
        QTest::addRow("no amount in sentence") << qint64(12) << "makan siang" << qint64(12);
        QTest::addRow("equal") << qint64(50000) << "beli kopi 50rb" << qint64(50000);
    }
    void reconcile()
    {
        QFETCH(qint64, model);
        QFETCH(QString, sentence);
        QFETCH(qint64, result);
        QCOMPARE(AiResponseParser::reconcileAmountWithText(model, sentence), result);
    }

    // The error column selects the branch that transaction() expects: an empty one means the
    // parser must return a transaction, any other text is the exact message it must raise.
    void transaction_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("error"); // empty: success
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("note");

        // Values must be streamed in the order in which the columns were declared, with matching
        // types. The name goes through "%s" because addRow() takes a printf-style format, so a
        // percent sign in a name stays harmless.
        auto ok = [](const char *name, const QString &answer, const QString &sentence, qint64 amount, bool expense,
                     const QString &category, const QString &note) {
            QTest::addRow("%s", name) << answer << sentence << QString() << false << amount << expense << category
                                      << note;
        };
        // Every column of a row needs a value, so the result columns get placeholders here.
        // transaction() does not look at them once the parser has raised.
        auto fail =
            [](const char *name, const QString &answer, const QString &sentence, const QString &error, bool refusal) {
            QTest::addRow("%s", name) << answer << sentence << error << refusal << qint64(0) << false << QString()
                                      << QString();
        };
        const QString s = QStringLiteral("beli kopi 50rb");

        ok("plain object",
           R"({"amount": 50000, "isExpense": true, "category": "Makanan", "note": "Kopi", "invalid": false})", s, 50000,
           true, "Makanan", "Kopi");
        // 50 is a thousandth of the 50000 in the sentence, so the sentence wins.
        ok("reconciled up", R"({"amount": 50, "isExpense": true, "category": "Makanan", "note": "Kopi"})", s, 50000,
           true, "Makanan", "Kopi");
        // Also covers a missing direction, which counts as an expense.
        ok("reconciled down", R"({"amount": 50000000, "category": "Makanan", "note": "Kopi"})", s, 50000, true,
           "Makanan", "Kopi");
        // Same model amount as the row above, but the sentence now carries only grouping, so
        // nothing is lowered. The missing category becomes "Lainnya".
        ok("grouped sentence keeps large model amount", R"({"amount": 50000000, "note": "x"})", "bayar Rp 50.000",
           50000000, true, "Lainnya", "x");
        // The sentence holds no amount, so the 12 can only come from cutting 12.5.
        ok("fraction cut before reconciling", R"({"amount": 12.5, "note": "x"})", "beli sesuatu", 12, true, "Lainnya",
           "x");
        // The object has to be found inside a code fence with prose on both sides. It has no note,
        // so the whole sentence serves as the note.
        ok("fenced with words around",
           "Berikut hasilnya:\n```json\n{\"amount\": 50000, \"isExpense\": false, \"category\": \"Gaji\"}\n```\nSemoga "
           "membantu",
           "gajian 50rb", 50000, false, "Gaji", "gajian 50rb");
        ok("snake case direction", R"({"amount": 20000, "is_expense": false})", "jual buku 20rb", 20000, false,
           "Lainnya", "jual buku 20rb");
        // A string where a bool belongs is treated like a missing direction. This is more lenient
        // than for the category, where a value of another type fails the whole answer.
        ok("direction of another type counts as expense", R"({"amount": 20000, "isExpense": "no"})", "x 20rb", 20000,
           true, "Lainnya", "x 20rb");
        // Defaults replace missing fields only. An empty string that is present is kept, unlike in
        // the receipt parser, which replaces it.
        ok("empty category and note stay empty", R"({"amount": 20000, "category": "", "note": ""})", "x 20rb", 20000,
           true, "", "");
        // Only the first entry counts; the second one with amount 1 leaves no trace in the result.
        ok("first of a transactions list", R"({"transactions": [{"amount": 15000, "note": "Roti"}, {"amount": 1}]})",
           "roti 15rb", 15000, true, "Lainnya", "Roti");
        // 999999999999 is 10^12 - 1, the last amount that may be recorded; the row with 10^12
        // further down fails.
        ok("largest amount", R"({"amount": 999999999999})", "beli rumah", 999999999999, true, "Lainnya", "beli rumah");
        // 1e20 does not fit a qint64, whose maximum is about 9.2e18. The sentence must therefore
        // get its chance to correct the amount before the limit is applied: 1e20 is far more than
        // 100 * 50000, so the result is 50000. Applying the limit first would fail this row.
        ok("beyond the range, corrected by the sentence", R"({"amount": 1e20, "note": "Kopi"})", s, 50000, true,
           "Lainnya", "Kopi");

        fail("empty answer", "", s, "Respons AI kosong", false);
        // The refusal flag is what AiService acts on: a refusal ends the operation, any other
        // failure lets the next service try. The two kinds must therefore not be mixed up, even
        // where the messages look alike.
        fail("empty list refuses", R"({"transactions": []})", s, kRefusal, true);
        fail("invalid without error", R"({"invalid": true})", s, kRefusal, true);
        fail("invalid with the refusal sentence",
             R"({"invalid": true, "error": "Kalimat tersebut bukan merupakan transaksi keuangan."})", s, kRefusal,
             true);
        // An invalid answer is a refusal only when it has no error text or the known refusal
        // sentence. Another error text gives the format message followed by the answer itself.
        fail("invalid with another error", R"({"invalid": true, "error": "Pesan error."})", s,
             kFormat + R"({"invalid": true, "error": "Pesan error."})", false);
        // Missing, null and zero all mean that the model found no amount, which is a refusal. An
        // amount that is present but unusable, as text, negative or below one, is a format error
        // instead.
        fail("missing amount refuses", R"({"note": "x"})", s, kRefusal, true);
        fail("null amount refuses", R"({"amount": null})", s, kRefusal, true);
        fail("zero amount refuses", R"({"amount": 0})", s, kRefusal, true);
        fail("text amount", R"({"amount": "50000"})", s, kFormat + R"({"amount": "50000"})", false);
        fail("negative amount", R"({"amount": -5})", s, kFormat + R"({"amount": -5})", false);
        // Cutting 0.5 would give 0, but the row expects a format error and not the refusal that a
        // plain zero gets.
        fail("fraction below one", R"({"amount": 0.5})", s, kFormat + R"({"amount": 0.5})", false);
        // Too large to record: said so, and no refusal (another service may read otherwise).
        fail("huge amount", R"({"amount": 1e20})", "beli rumah", kTooLarge, false);
        fail("amount of 10^12", R"({"amount": 1000000000000})", "beli rumah", kTooLarge, false);
        fail("9 triliun", R"({"amount": 9000000000000, "isExpense": false, "category": "Gaji"})", "gaji 9 triliun",
             kTooLarge, false);
        // The model amount is 10^8 times the 50000 in the sentence. Grouping may not lower it, so
        // the limit applies to the uncorrected value.
        fail("a grouping does not correct a large amount", R"({"amount": 5000000000000})", "bayar Rp 50.000", kTooLarge,
             false);
        fail("category of another type", R"({"amount": 5, "category": 3})", s,
             kFormat + R"({"amount": 5, "category": 3})", false);
        fail("no json", "Maaf, saya tidak mengerti.", s, kFormat + "Maaf, saya tidak mengerti.", false);
        // The flag comes from the wording of the answer here, although the message is the ordinary
        // format error. Code that compares the message with kRefusal would miss this case.
        fail("prose with the refusal words refuses", "Ini bukan merupakan transaksi keuangan, maaf.", s,
             kFormat + "Ini bukan merupakan transaksi keuangan, maaf.", true);
        fail("malformed json", R"({"amount": 5,})", s, kFormat + R"({"amount": 5,})", false);
        // The closing brace comes before the opening one, so a search for the outermost pair must
        // cope with an end that lies before its start.
        fail("braces reversed", "} tidak {", s, kFormat + "} tidak {", false);
        // Braces alone do not make an object: the text between them is not JSON, so the page ends
        // as a format error.
        fail("html error page", "<html><body>{502 Bad Gateway}</body></html>", s,
             kFormat + "<html><body>{502 Bad Gateway}</body></html>", false);
    }
    // A row passes through exactly one of two ways: the parser returns and error is empty, or it
    // raises and error holds the message. Both branches check this first, so a row that takes the
    // wrong way cannot pass.
    void transaction()
    {
        QFETCH(QString, answer);
        QFETCH(QString, sentence);
        QFETCH(QString, error);
        QFETCH(bool, refusal);
        try {
            const Transaction t = AiResponseParser::parseTransactionResponse(answer, sentence);
            QVERIFY2(error.isEmpty(), "expected a failure");
            QFETCH(qint64, amount);
            QFETCH(bool, isExpense);
            QFETCH(QString, category);
            QFETCH(QString, note);
            QCOMPARE(t.amount, amount);
            QCOMPARE(t.isExpense, isExpense);
            QCOMPARE(t.category, category);
            // The placeholder tells an unset note from an empty one. Without it, the row that
            // expects an empty note would also pass with no note at all.
            QCOMPARE(t.note.value_or(QStringLiteral("<none>")), note);
            QCOMPARE(t.date, kNow);
            // A parsed transaction is new: it has no ids yet and is neither synced nor deleted.
            QVERIFY(!t.id && !t.userId && !t.pbId && !t.isSynced && !t.isDeleted);
        } catch (const AiAnswerException &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.message(), error);
            QCOMPARE(e.isRefusal(), refusal);
        }
    }

    // Works like transaction_data(), with a date column added. There is no sentence column,
    // because the receipt parser gets nothing but the answer.
    void receipt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QDateTime>("date");

        auto ok = [](const char *name, const QString &answer, qint64 amount, const QString &category,
                     const QString &note, const QDateTime &date) {
            QTest::addRow("%s", name) << answer << QString() << false << amount << category << note << date;
        };
        auto fail = [](const char *name, const QString &answer, const QString &error, bool refusal) {
            QTest::addRow("%s", name) << answer << error << refusal << qint64(0) << QString() << QString()
                                      << QDateTime();
        };
        // Shared by refusals and by failures that let the next service try, so for these rows only
        // the flag tells the two apart.
        const QString unreadable = QStringLiteral("Struk tidak valid: nominal total tidak terbaca.");

        // A date without a time becomes the start of that day in local time.
        ok("full answer",
           R"({"amount": 52500, "isExpense": true, "category": "Makanan", "note": "Kopi Kenangan • Es Kopi", "date": "2019-07-01", "invalid": false})",
           52500, "Makanan", "Kopi Kenangan • Es Kopi", QDate(2019, 7, 1).startOfDay());
        ok("defaults", R"({"amount": 52500})", 52500, "Belanja", "Scan Struk", kNow);
        ok("empty category and note take defaults", R"({"amount": 52500, "category": "", "note": "", "date": ""})",
           52500, "Belanja", "Scan Struk", kNow);
        // An amount of 5 stays 5, as there is no text to compare it with.
        ok("no reconciliation", R"({"amount": 5})", 5, "Belanja", "Scan Struk", kNow);
        ok("largest total", R"({"amount": 999999999999})", 999999999999, "Belanja", "Scan Struk", kNow);
        ok("date time", R"({"amount": 1000, "date": "2024-06-14T18:45:00"})", 1000, "Belanja", "Scan Struk",
           QDateTime(QDate(2024, 6, 14), QTime(18, 45)));
        // With the clock at 15 June, the 16th is still accepted while the 17th in the next row is
        // replaced by the current time.
        ok("tomorrow is allowed", R"({"amount": 1000, "date": "2024-06-16"})", 1000, "Belanja", "Scan Struk",
           QDate(2024, 6, 16).startOfDay());
        ok("two days ahead is now", R"({"amount": 1000, "date": "2024-06-17"})", 1000, "Belanja", "Scan Struk", kNow);
        // A well-formed date can also be too old to believe; it is replaced by the current time
        // and does not fail the answer.
        ok("year 2000 is now", R"({"amount": 1000, "date": "2000-12-31"})", 1000, "Belanja", "Scan Struk", kNow);
        ok("unreadable date is now", R"({"amount": 1000, "date": "kemarin"})", 1000, "Belanja", "Scan Struk", kNow);

        fail("blank answer", "  \n ", "Respons AI kosong", false);
        fail("invalid refuses", R"({"invalid": true})", "Struk tidak valid: tidak ada total yang terdeteksi.", true);
        fail("missing total refuses", R"({"note": "x"})", unreadable, true);
        fail("zero total refuses", R"({"amount": 0})", unreadable, true);
        // "52.500" is a string and not a number. It is not converted, but it shows that a total
        // was seen, so this is no refusal.
        fail("text total tries the next service", R"({"amount": "52.500"})", unreadable, false);
        fail("negative total tries the next service", R"({"amount": -1})", unreadable, false);
        fail("huge total tries the next service", R"({"amount": 1e20})", kTooLarge, false);
        fail("total of 10^12 tries the next service", R"({"amount": 1000000000000})", kTooLarge, false);
        fail("no json", "Tidak ada struk", "Tidak ditemukan JSON dalam respons", false);
    }
    void receipt()
    {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(bool, refusal);
        try {
            const Transaction t = AiResponseParser::parseReceiptResponse(answer);
            QVERIFY2(error.isEmpty(), "expected a failure");
            QFETCH(qint64, amount);
            QFETCH(QString, category);
            QFETCH(QString, note);
            QFETCH(QDateTime, date);
            QCOMPARE(t.amount, amount);
            // No column is needed for the direction, since every receipt in the table must come
            // out as an expense.
            QVERIFY(t.isExpense);
            QCOMPARE(t.category, category);
            QCOMPARE(t.note.value_or(QString()), note);
            QCOMPARE(t.date, date);
        } catch (const AiAnswerException &e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.message(), error);
            QCOMPARE(e.isRefusal(), refusal);
        }
    }

    // Only the exception type matters here; a JSON syntax error must not surface as some other
    // type.
    void receiptMalformedJsonFails()
    {
        QVERIFY_THROWS_EXCEPTION(AiAnswerException, AiResponseParser::parseReceiptResponse("{\"amount\": }"));
    }

    // Every row expects a map, since this parser answers the user even when the model output is
    // unusable. The helper q builds the question map that serves for plain replies and for error
    // texts alike.
    void unified_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QVariantMap>("result");
        const auto q = [](const QString &a) { return QVariantMap{{"type", "question"}, {"answer", a}}; };
        QTest::addRow("prose") << "Menabung itu penting." << q("Menabung itu penting.");
        QTest::addRow("empty") << "  " << q("Maaf, terjadi kesalahan.");
        // Once the fence is removed nothing is left, so this ends like the blank answer above.
        QTest::addRow("fence only") << "```json\n```" << q("Maaf, terjadi kesalahan.");
        QTest::addRow("question") << "```json\n{\"type\":\"question\",\"answer\":\"Coba reksadana.\"}\n```"
                                  << q("Coba reksadana.");
        QTest::addRow("missing type is a question") << R"({"answer":"Halo"})" << q("Halo");
        QTest::addRow("question without answer gives the object")
            << R"({"type":"question"})" << q(R"({"type":"question"})");
        // The text returned runs from the first opening to the last closing brace, so "Jawab:" and
        // "ok" are dropped even though the object does not parse.
        QTest::addRow("broken object gives its text")
            << R"(Jawab: {"type": "question", "answer": } ok)" << q(R"({"type": "question", "answer": })");
        QTest::addRow("zero amount") << R"({"type":"transaction","amount":0})" << q(kNoAmount);
        // A transaction without an amount turns into a question. Its own answer text is preferred,
        // and kNoAmount is used where it has none, as in the row above.
        QTest::addRow("missing amount uses the answer")
            << R"({"type":"transaction","answer":"Berapa?"})" << q("Berapa?");
        QTest::addRow("text amount") << R"({"type":"transaction","amount":"50000"})" << q(kNoAmount);
        QTest::addRow("negative amount") << R"({"type":"transaction","amount":-3})" << q(kNoAmount);
        QTest::addRow("huge amount") << R"({"type":"transaction","amount":1e20})" << q(kTooLarge);
        QTest::addRow("amount of 10^12") << R"({"type":"transaction","amount":1000000000000})" << q(kTooLarge);
        // The expected map has no isExpense and no note: fields missing from the answer stay
        // missing, while the category gets its default.
        QTest::addRow("largest amount") << R"({"type":"transaction","amount":999999999999})"
                                        << QVariantMap{{"type", "transaction"},
                                                       {"amount", qint64(999999999999)},
                                                       {"category", "Lainnya"}};
        // Stricter than the sentence parser, which takes a direction of the wrong type as an
        // expense.
        QTest::addRow("direction of another type")
            << R"({"type":"transaction","amount":5,"isExpense":"ya"})" << q(kNoAmount);
        QTest::addRow("transaction")
            << R"({"type":"transaction","amount":50000,"isExpense":true,"category":"Makanan","note":"Kopi"})"
            << QVariantMap{{"type", "transaction"},
                           {"amount", qint64(50000)},
                           {"isExpense", true},
                           {"category", "Makanan"},
                           {"note", "Kopi"}};
        // Several rules at once: 12.9 is cut to 12, the category "Tagihan" is replaced by
        // "Lainnya", and the line break and the control character vanish from the note without
        // leaving a space.
        QTest::addRow("transaction cleaned")
            << "{\"type\":\"transaction\",\"amount\":12.9,\"category\":\"Tagihan\",\"note\":\"Kopi\\n\\u0007Susu\"}"
            << QVariantMap{
                   {"type", "transaction"}, {"amount", qint64(12)}, {"category", "Lainnya"}, {"note", "KopiSusu"}};
        QTest::addRow("note of another type dropped")
            << R"({"type":"transaction","amount":7,"category":"Gaji","isExpense":false,"note":5})"
            << QVariantMap{{"type", "transaction"}, {"amount", qint64(7)}, {"category", "Gaji"}, {"isExpense", false}};
    }
    void unified()
    {
        QFETCH(QString, answer);
        QFETCH(QVariantMap, result);
        const QVariantMap got = AiResponseParser::parseUnifiedResponse(answer);
        // Comparing the key lists first catches surplus keys, which the loop over the expected
        // entries would not see. QVariantMap keeps its keys sorted, so insertion order has no
        // effect.
        QCOMPARE(got.keys(), result.keys());
        // Values are compared as text, so 5 and "5" would count as equal; a change of value type
        // goes unnoticed here.
        for (auto it = result.cbegin(); it != result.cend(); ++it)
            QCOMPARE(got.value(it.key()).toString(), it.value().toString());
    }

    // The note is 25 times longer than the 200 characters allowed, and the answer must still count
    // as a transaction.
    void unifiedNoteIsCut()
    {
        const QString note(5000, QLatin1Char('a'));
        const QVariantMap got = AiResponseParser::parseUnifiedResponse(
            QStringLiteral(R"({"type":"transaction","amount":5,"note":"%1"})").arg(note));
        QCOMPARE(got.value("type").toString(), QStringLiteral("transaction"));
        QVERIFY(got.value("note").toString().size() <= 200);
    }

    // Random answers built from JSON-ish pieces: every parser must end, the
    // chat parser must never raise, and the others raise only their own type.
    void randomAnswers()
    {
        // The pieces are chosen to collide: unbalanced brackets and quotes, fences, a number
        // beyond the range of a double (1e400), the refusal words, an amount with a unit and a
        // non-ASCII letter.
        static const QStringList pieces{"{",
                                        "}",
                                        "[",
                                        "]",
                                        "\"",
                                        ":",
                                        ",",
                                        "amount",
                                        "\"amount\"",
                                        "1",
                                        "0",
                                        "-",
                                        "1e400",
                                        "true",
                                        "null",
                                        "\"type\"",
                                        "\"transaction\"",
                                        "invalid",
                                        "```json",
                                        "```",
                                        " ",
                                        "\\",
                                        "bukan merupakan transaksi keuangan",
                                        "50rb",
                                        "é"};
        // The fixed seed gives the same strings on every run, so a failure can be repeated.
        QRandomGenerator rng(777);
        for (int i = 0; i < 5000; ++i) {
            QString s;
            // The upper bound is exclusive, so a string has 1 to 29 pieces.
            const int n = rng.bounded(1, 30);
            for (int j = 0; j < n; ++j)
                s += pieces.at(rng.bounded(pieces.size()));
            try {
                // The same text serves as answer and sentence, so the amount correction meets
                // random input as well.
                const Transaction t = AiResponseParser::parseTransactionResponse(s, s);
                QVERIFY2(t.amount > 0 && t.amount < 1000000000000LL, qPrintable(s));
            } catch (const AiAnswerException &) {}
            // A separate try block, so that an exception from the first parser does not keep this
            // one from running on the same string.
            try {
                const Transaction t = AiResponseParser::parseReceiptResponse(s);
                QVERIFY2(t.amount > 0 && t.amount < 1000000000000LL, qPrintable(s));
            } catch (const AiAnswerException &) {}
            // Deliberately outside any try block: an exception from the chat parser fails the
            // test.
            const QVariantMap chat = AiResponseParser::parseUnifiedResponse(s);
            QVERIFY(chat.contains("type"));
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAiResponseParser)
#include "test_ai_response_parser.moc"
