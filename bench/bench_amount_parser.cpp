// Throughput of the Indonesian amount parser over 100,000 generated
// sentences, next to the floor: one pass of a plain regular expression that
// only finds the digit runs in the same sentences.
#include "core/utils/indonesian_amount_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

// Joins one random verb, thing, amount and tail per sentence. The fixed seed repeats the same
// draws on each run, so the hit counts and the sum printed at the end can be compared between
// runs.
QStringList makeSentences(int count)
{
    const QStringList verbs{"beli", "bayar", "jajan", "isi", "terima", "dapat", "transfer", "makan"};
    const QStringList things{"kopi",   "bensin",   "pulsa", "nasi goreng", "listrik",      "gaji",
                             "parkir", "sewa kos", "buku",  "obat",        "tiket kereta", "bonus"};
    // The spellings differ in how many digit runs they hold: "Rp25.000,00" has three, "50rb" one
    // and "seratus ribu" none. The floor's hit count is therefore not the number of sentences.
    const QStringList amounts{"50rb", "25 ribu", "Rp 15.000",    "1,5 jt", "2 juta",    "Rp25.000,00",
                              "300k", "12.500",  "seratus ribu", "7500",   "1.250.000", "45rb"};
    // A tail brings its own leading space, so the empty one leaves no blank at the end.
    const QStringList tails{"", " tadi pagi", " di indomaret", " buat minggu ini", " kemarin", " pakai gopay"};
    QRandomGenerator rng(20261215);
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out << verbs[rng.bounded(verbs.size())] + u' ' + things[rng.bounded(things.size())] + u' ' +
                   amounts[rng.bounded(amounts.size())] + tails[rng.bounded(tails.size())];
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList sentences = makeSentences(100000);

    // Warm up both paths once so neither pays for first-use set-up.
    IndonesianAmountParser::findBest(sentences.first());
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    static_cast<void>(digits.match(sentences.first()));

    QElapsedTimer timer;
    timer.start();
    qint64 floorHits = 0;
    for (const QString &s : sentences) {
        auto it = digits.globalMatch(s);
        // The matches are found as the iterator advances, so it has to be drained for the
        // expression to scan the whole sentence.
        while (it.hasNext()) {
            it.next();
            ++floorHits;
        }
    }
    const qint64 floorNs = timer.nsecsElapsed();

    timer.restart();
    qint64 found = 0;
    qint64 sum = 0;
    for (const QString &s : sentences) {
        // A sentence without a result adds to the time but not to the count. Printing the count
        // and sum keeps the parser's results in use.
        if (const auto r = IndonesianAmountParser::findBest(s)) {
            ++found;
            sum += r->amount;
        }
    }
    const qint64 parserNs = timer.nsecsElapsed();

    std::printf("sentences %lld\n", static_cast<long long>(sentences.size()));
    std::printf("regex floor: %.1f ms (%lld digit runs)\n", floorNs / 1e6, static_cast<long long>(floorHits));
    std::printf("parser: %.1f ms (%lld amounts, sum %lld)\n", parserNs / 1e6, static_cast<long long>(found),
                static_cast<long long>(sum));
    // Above 1 the parser is slower than the floor: 100 ms against 40 ms prints 2.500. A floor of
    // zero prints 0.000 instead of dividing by it.
    std::printf("ratio %.3f\n", floorNs > 0 ? double(parserNs) / double(floorNs) : 0.0);
    return 0;
}
