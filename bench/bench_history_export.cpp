// The history's filter keystroke and the CSV export over 100,000
// transactions. A keystroke is the filter over the cached lower-cased texts
// plus the list model's one reset (aim: one 16 ms frame); its reference is
// one plain pass over the rows. The export is the CSV text and its private
// atomic write (aim: under 1 s and at most 64 MB more memory); its reference
// is writing a buffer of the same size. Prints the details and, as its last
// line, "ratio <keystroke/plain pass>".

#include "bench_figures.h"

#include "core/large_blocks.h"
#include "presentation/history/history_filter.h"
#include "presentation/history/history_page.h"
#include "presentation/profile/export_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr int totalRows = 100000;
constexpr int rounds = 15;

long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QList<Transaction> makeRows()
{
    QRandomGenerator rng(7);
    const QStringList categories{"Makanan", "Transportasi", "Belanja", "Tagihan", "Gaji", "Hiburan, Hobi"};
    const QStringList words{"nasi", "kopi", "ojek", "listrik", "bonus", "=SUM(A1)", "makan siang", "parkir"};
    const QDateTime now = BenchFigures::now();
    QList<Transaction> list;
    list.reserve(totalRows);
    for (int i = 0; i < totalRows; ++i) {
        Transaction t;
        t.id = totalRows - i;
        t.amount = rng.bounded(1000, 5000000);
        t.isExpense = i % 5 != 0;
        t.category = categories.at(int(rng.bounded(categories.size())));
        t.date = now.addSecs(-qint64(i) * 900);
        if (i % 10 == 0)
            t.date = t.date.toUTC();
        t.note = words.at(int(rng.bounded(words.size()))) + QStringLiteral(" ke-%1, catatan").arg(i);
        list.append(t);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator set up as the application's start-up does it.
    LargeBlocks::configure();
    QCoreApplication app(argc, argv);
    const QList<Transaction> rows = makeRows();
    const HistoryFilter::SearchTexts texts(rows);
    HistoryListModel model;
    QList<int> all(rows.size());
    std::iota(all.begin(), all.end(), 0);
    model.resetTo(rows, all);

    // Keystrokes typing "kopi ke-1" one letter at a time, over and over.
    const QString typed = QStringLiteral("kopi ke-1");
    QList<qint64> keyTimes, plainTimes;
    qint64 check = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        for (int n = 1; n <= typed.size(); ++n) {
            HistoryFilter::Criteria c;
            c.query = typed.left(n);
            timer.start();
            model.resetTo(rows, HistoryFilter::filter(rows, texts, c));
            keyTimes.append(timer.nsecsElapsed());
            check += model.rowCount();
        }
        timer.start();
        qint64 sum = 0;
        for (const Transaction &t : rows)
            sum += t.isExpense ? t.amount : -t.amount;
        plainTimes.append(timer.nsecsElapsed());
        check += sum & 1;
    }
    const double keyMs = BenchFigures::medianMs(keyTimes);
    const double plainMs = BenchFigures::medianMs(plainTimes);

    QTemporaryDir dir;
    const long rssBefore = maxRssKb();
    timer.start();
    const QByteArray csv = ExportFiles::csv(rows);
    const QString path =
        ExportFiles::write(dir.filePath("exports"), ExportFiles::fileName("CSV", QDate(2025, 3, 22)), csv);
    const double exportMs = timer.nsecsElapsed() / 1e6;
    const long rssAfter = maxRssKb();

    const QByteArray buffer(csv.size(), 'x');
    timer.start();
    {
        QFile f(dir.filePath("plain.bin"));
        f.open(QIODevice::WriteOnly);
        f.write(buffer);
    }
    const double bufferMs = timer.nsecsElapsed() / 1e6;

    std::printf("rows %d, check %lld\n", totalRows, static_cast<long long>(check));
    std::printf("keystroke (filter + model reset) median %.3f ms (aim 16 ms)\n", keyMs);
    std::printf("plain pass median %.3f ms\n", plainMs);
    std::printf("csv export %.1f ms for %lld bytes at %s (aim 1000 ms)\n", exportMs, static_cast<long long>(csv.size()),
                qPrintable(QFileInfo(path).fileName()));
    std::printf("csv export peak memory growth %.1f MB (aim 64 MB)\n", (rssAfter - rssBefore) / 1024.0);
    std::printf("buffer write %.1f ms, export ratio %.2f\n", bufferMs, exportMs / std::max(bufferMs, 0.001));
    std::printf("ratio %.2f\n", keyMs / std::max(plainMs, 0.001));
    return 0;
}
