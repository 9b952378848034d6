/*
 * Pins the texts meant for the AI: the prompts for transactions, receipts, chat and monthly
 * insights, and the summary of a user's finances from AiService::buildFinancialContext(). Prompts
 * are split at line breaks and checked by position, so a line added to or removed from a prompt
 * shifts the numbers used here. The summary is compared as a whole or by fragments. The current
 * time is handed in as an argument, which keeps the results independent of the day on which the
 * tests run.
 */
#include <QtTest>

#include "core/clock.h"
#include "data/services/ai/ai_service.h"
#include "data/services/ai/prompts/insight_prompt.h"
#include "data/services/ai/prompts/receipt_prompt.h"
#include "data/services/ai/prompts/transaction_prompt.h"
#include "data/services/ai/prompts/unified_chat_prompt.h"

#include <limits>

namespace {
// Lies in the middle of a month, so that transactions dated one or two days earlier still belong
// to June.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 30));

// Fills just the fields that matter for the summary; the others keep their defaults.
Transaction tx(qint64 amount, bool expense, const QString &category, const QDateTime &date)
{
    Transaction t;
    t.amount = amount;
    t.isExpense = expense;
    t.category = category;
    t.date = date;
    return t;
}
} // namespace

class TestAiPrompts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transactionPrompt()
    {
        const QString sentence = QStringLiteral("beli \"kopi\" 50rb");
        const QString p = buildTransactionExtractionPrompt(sentence);
        const QStringList lines = p.split(QLatin1Char('\n'));
        // 53 fixed lines, then the last fixed line with the sentence, then the final line break.
        QCOMPARE(lines.size(), 55);
        QCOMPARE(lines.first(), QStringLiteral("Anda adalah AI pencatat keuangan Fenvaro. Tugas: ekstrak SATU "
                                               "transaksi keuangan dari kalimat bahasa Indonesia."));
        QCOMPARE(lines.at(2), QStringLiteral("═══ ATURAN NOMINAL (amount = integer Rupiah penuh) ═══"));
        QVERIFY(lines.contains(QStringLiteral(
            "{\"invalid\": true, \"error\": \"Kalimat tersebut bukan merupakan transaksi keuangan.\"}")));
        // The quotes inside the sentence are copied as they are, without escaping, into the quoted
        // line.
        QCOMPARE(lines.at(53), QStringLiteral("Kalimat: \"beli \"kopi\" 50rb\""));
        QCOMPARE(lines.at(54), QString());
    }

    void receiptPrompt()
    {
        const QString text = QStringLiteral("INDOMARET\nTOTAL 52.500");
        const QStringList lines = buildReceiptExtractionPrompt(text).split(QLatin1Char('\n'));
        // 39 lines come before the receipt text, which has two lines itself. Then follow the
        // closing quotes and the empty string behind the last line break: 43 entries, numbered 0
        // to 42.
        QCOMPARE(lines.size(), 39 + 2 + 1 + 1);
        QCOMPARE(lines.at(5), QStringLiteral("- Jika ada \"Tunai\" dan \"Kembali\", maka total = Tunai − Kembali. "
                                             "Tapi utamakan baris TOTAL bila ada."));
        QCOMPARE(lines.at(37), QStringLiteral("TEKS STRUK OCR:"));
        QCOMPARE(lines.at(38), QStringLiteral("\"\"\""));
        QCOMPARE(lines.at(39), QStringLiteral("INDOMARET"));
        QCOMPARE(lines.at(41), QStringLiteral("\"\"\""));
        QCOMPARE(lines.at(42), QString());
    }

    void receiptImagePromptDiffersInOneLine()
    {
        // The receipt text must be a single line here, so that it takes up as much room as the
        // sentence that replaces it in the image prompt.
        const QStringList text = buildReceiptExtractionPrompt(QStringLiteral("X")).split(QLatin1Char('\n'));
        const QStringList image = buildReceiptImageExtractionPrompt().split(QLatin1Char('\n'));
        QCOMPARE(image.size(), text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Position 39 is where the receipt text begins, right after the opening quotes.
            if (i == 39)
                QCOMPARE(image.at(i),
                         QStringLiteral("[GAMBAR STRUK DIKIRIM LANGSUNG — BACA DARI GAMBAR, BUKAN TEKS INI]"));
            else
                QCOMPARE(image.at(i), text.at(i));
        }
    }

    void unifiedChatPrompt()
    {
        const QString context = QStringLiteral("Data keuangan bulan ini:\n");
        const QStringList lines = buildUnifiedChatPrompt(QStringLiteral("halo"), context).split(QLatin1Char('\n'));
        QCOMPARE(lines.at(28), QStringLiteral("  • Gunakan **bold** untuk highlight angka/poin penting"));
        QCOMPARE(lines.at(36), QStringLiteral("═══ DATA KEUANGAN USER ═══"));
        QCOMPARE(lines.at(37), QStringLiteral("Data keuangan bulan ini:"));
        // Compares everything from position 38 to the end, which also fixes the total at 45 lines.
        // The context ends with a line break of its own, so two empty entries precede the next
        // heading.
        QCOMPARE(lines.mid(38),
                 (QStringList{"", "", "═══ PESAN USER ═══", "\"halo\"", "", "Balas HANYA JSON valid:", ""}));
    }

    void insightPrompt()
    {
        const QStringList lines = buildMonthlyInsightPrompt(QStringLiteral("CTX\n")).split(QLatin1Char('\n'));
        // Five fixed lines, one line of context, three more lines and the empty string behind the
        // last break make ten entries, so position 8 is the last one with text.
        QCOMPARE(lines.size(), 5 + 1 + 3 + 1);
        QCOMPARE(lines.at(4), QString());
        QCOMPARE(lines.at(5), QStringLiteral("CTX"));
        QCOMPARE(lines.at(8), QStringLiteral("Balas langsung dengan 3 kalimat wawasan (tanpa numbering, tanpa "
                                             "markdown, tanpa penjelasan tambahan):"));
    }

    void contextWithoutBudgetsAndGoals()
    {
        const QList<Transaction> txs{
            tx(50000, false, "Gaji", kNow.addDays(-2)), tx(50000, true, "Makanan", kNow.addDays(-1)),
            tx(999, true, "Makanan", QDateTime(QDate(2024, 5, 31), QTime(12, 0))), // last month
        };
        // Income and expense cancel out to a balance of 0, and the 999 from May is left out. Only
        // expenses appear per category, so "Gaji" is missing. Without budgets and goals their
        // headings disappear, while the line breaks remain.
        QCOMPARE(AiService::buildFinancialContext(txs, {}, {}, kNow),
                 QStringLiteral("Data keuangan bulan ini:\n- Pemasukan: Rp 50000\n- Pengeluaran: Rp 50000\n"
                                "- Saldo: Rp 0\n- Per Kategori: {Makanan: 50000}\n\n\n"));
    }

    void contextMonthUsesLocalCalendar()
    {
        // 30 June 18:00 UTC is 1 July 01:00 in Jakarta: not in June.
        const QDateTime now(QDate(2024, 6, 30), QTime(12, 0));
        // Both dates are stored in UTC but sorted into months by local time, which reverses what
        // their UTC dates suggest. The test needs a local zone at least six hours ahead of UTC, as
        // only then does 18:00 UTC fall on the next day.
        const QList<Transaction> txs{
            tx(1000, true, "Makanan", QDateTime(QDate(2024, 6, 30), QTime(18, 0), Qt::UTC)),
            tx(2000, true, "Belanja", QDateTime(QDate(2024, 5, 31), QTime(18, 0), Qt::UTC)), // 1 June local
        };
        const QString ctx = AiService::buildFinancialContext(txs, {}, {}, now);
        QVERIFY2(ctx.contains(QStringLiteral("- Pengeluaran: Rp 2000\n")), qPrintable(ctx));
        QVERIFY(ctx.contains(QStringLiteral("{Belanja: 2000}")));
    }

    // Amounts of up to 19 digits: the month's sums stop at the 64-bit limit
    // instead of wrapping to a negative figure.
    void contextSumsStopAtTheLimit_data()
    {
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QStringList>("lines");
        const QString max = QString::number(std::numeric_limits<qint64>::max());
        QTest::addRow("incomes") << false
                                 << QStringList{"- Pemasukan: Rp " + max + "\n", "- Pengeluaran: Rp 0\n",
                                                "- Saldo: Rp " + max + "\n", "- Per Kategori: {}\n"};
        // The balance is 0 minus the limit, which still fits, because the 64-bit range reaches one
        // further below zero than above. The last fragment ends at the bracket and so leaves the
        // percentage open.
        QTest::addRow("expenses of one category")
            << true
            << QStringList{"- Pemasukan: Rp 0\n", "- Pengeluaran: Rp " + max + "\n", "- Saldo: Rp -" + max + "\n",
                           "- Per Kategori: {Makanan: " + max + "}\n",
                           "- Makanan: Anggaran Rp 1000, Terpakai Rp " + max + " ("};
    }
    void contextSumsStopAtTheLimit()
    {
        QFETCH(bool, expense);
        QFETCH(QStringList, lines);
        // One such amount still fits below the limit of about 9.22e18, but the sum of two, 18e18,
        // does not. Two transactions are therefore enough to reach the limit.
        const qint64 big = 9000000000000000000; // 19 digits
        const QList<Transaction> txs{tx(big, expense, "Makanan", kNow), tx(big, expense, "Makanan", kNow.addDays(-1))};
        Budget food;
        food.category = "Makanan";
        food.amount = 1000;
        const QString ctx = AiService::buildFinancialContext(txs, {food}, {}, kNow);
        for (const QString &line : lines)
            QVERIFY2(ctx.contains(line), qPrintable(ctx));
    }

    void contextBudgetsAndGoals()
    {
        // Expenses are 30000 + 20000 + 3333 = 53333, which leaves 100000 - 53333 = 46667.
        // "Makanan" comes to 33333 of its budget of 100000, printed as 33%.
        const QList<Transaction> txs{
            tx(30000, true, "Makanan", kNow),
            tx(20000, true, "Transportasi", kNow),
            tx(3333, true, "Makanan", kNow),
            tx(100000, false, "Gaji", kNow),
        };
        Budget food;
        food.category = "Makanan";
        food.amount = 100000;
        Budget zero;
        zero.category = "Transportasi";
        // A budget of zero must not lead to a division by zero; its share is printed as 0%.
        zero.amount = 0;
        Budget unused;
        unused.category = "Hiburan";
        // A budget without any spending is still listed, with 0 used.
        unused.amount = 7;
        Goal tomorrow;
        tomorrow.name = "Liburan";
        tomorrow.targetAmount = 500000;
        tomorrow.currentAmount = 100000;
        // Midnight is 13.5 hours after kNow and counts as 1 day, so a part of a day is rounded up.
        tomorrow.deadline = QDate(2024, 6, 16).startOfDay();
        Goal today;
        today.name = "HP";
        today.targetAmount = 100;
        // More has been saved than the target asks for. The remainder is printed as -200 and not
        // cut off at 0.
        today.currentAmount = 300;
        // Two and a half hours before kNow, yet on the same day: rounding up gives 0 days, not -1.
        today.deadline = QDateTime(QDate(2024, 6, 15), QTime(8, 0));
        Goal passed;
        passed.name = "Lama";
        passed.targetAmount = 10;
        // Lies 2 days and 22.5 hours back. Rounding up moves towards zero and gives -2, whereas
        // the difference between the calendar dates would be -3.
        passed.deadline = QDateTime(QDate(2024, 6, 12), QTime(12, 0));

        const QString ctx =
            AiService::buildFinancialContext(txs, {food, zero, unused}, {tomorrow, today, passed}, kNow);
        QCOMPARE(ctx, QStringLiteral("Data keuangan bulan ini:\n"
                                     "- Pemasukan: Rp 100000\n"
                                     "- Pengeluaran: Rp 53333\n"
                                     "- Saldo: Rp 46667\n"
                                     "- Per Kategori: {Makanan: 33333, Transportasi: 20000}\n"
                                     "- Anggaran:\n"
                                     "- Makanan: Anggaran Rp 100000, Terpakai Rp 33333 (33%)\n"
                                     "- Transportasi: Anggaran Rp 0, Terpakai Rp 20000 (0%)\n"
                                     "- Hiburan: Anggaran Rp 7, Terpakai Rp 0 (0%)\n"
                                     "- Target Menabung:\n"
                                     "- \"Liburan\": Target Rp 500000, Terkumpul Rp 100000, Sisa Rp 400000 (1 hari)\n"
                                     "- \"HP\": Target Rp 100, Terkumpul Rp 300, Sisa Rp -200 (0 hari)\n"
                                     "- \"Lama\": Target Rp 10, Terkumpul Rp 0, Sisa Rp 10 (-2 hari)\n"));
    }
};

QTEST_GUILESS_MAIN(TestAiPrompts)
#include "test_ai_prompts.moc"
