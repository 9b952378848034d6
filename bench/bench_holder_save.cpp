// One saved expense through the transaction holder, as the save button
// makes it, on a device that holds 10,000 and 100,000 transactions, with a
// counting proxy between it and the real backend: from the call to the
// push's first request, and from the call to its record on the server (the
// holder's list showing the row synchronised under its backend id), beside
// one create of the official JavaScript SDK through the same proxy.
// Then the edit of that expense, as the edit page awaits it, to its return.
// Each prints a `... ratio` line: the first request against its bound of
// 20 ms, the save and the edit against the SDK's create (bound 10). The last line is
// `ratio <value>`: the largest of them over its bound, so a value up to 1
// means every bound is met.
#include "bench_server.h"
#include "large_fixture.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
using BenchServer::spin;
constexpr int rounds = 5;
const QString password = QStringLiteral("rahasia-123456");

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

struct Figures
{
    int rows = 0;
    double firstRequestMs = 0;
    double recordMs = 0;
    double sdkCreateMs = 0;
    double editMs = 0;
    double pendingReadsMs = 0;
};

bool measure(PbTestServer &server, FaultProxy &proxy, const QString &peerDir, int rows, Figures &f)
{
    f.rows = rows;
    const QString email = QStringLiteral("holder-save%1@example.com").arg(rows);
    if (server.createUser(email, password).isEmpty()) {
        std::fprintf(stderr, "could not create the user\n");
        return false;
    }
    SyncTestDevice device(proxy.baseUrl());
    device.signIn(email, password);
    // The history, synchronised: nothing of it is pending.
    auto fill = [user = device.userId, rows](DbConnection &c) {
        TestSupport::LargeFixture::TransactionShape shape;
        shape.count = rows;
        shape.users = {user};
        shape.newest = QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::LocalTime);
        TestSupport::LargeFixture::insertTransactions(c, shape);
    };
    TestSupport::wait(device.db->transaction(std::move(fill)));

    NotificationNotifier notifications;
    notifications.setCurrentUser(device.userId);
    TransactionNotifier holder(device.db.get(), device.sync.get(), nullptr, &notifications, device.userId);
    while (!holder.state().isData())
        spin(10);
    spin(1000);

    std::optional<double> firstRequest;
    QElapsedTimer timer;
    QObject::connect(&proxy, &FaultProxy::forwarded, &holder, [&](const QByteArray &) {
        if (!firstRequest && timer.isValid())
            firstRequest = double(timer.nsecsElapsed()) / 1e6;
    });
    QList<double> firsts, records, edits;
    for (int round = 0; round < rounds; ++round) {
        const qint64 amount = 25000 + round;
        Transaction tx{.amount = amount,
                       .isExpense = true,
                       .category = QStringLiteral("Makanan"),
                       .date = QDateTime::currentDateTime()};
        firstRequest.reset();
        std::optional<double> recorded;
        const auto check = [&] {
            const QList<Transaction> &items = holder.state().items;
            if (!recorded && !items.isEmpty() && items.first().amount == amount && items.first().isSynced &&
                items.first().pbId)
                recorded = double(timer.nsecsElapsed()) / 1e6;
        };
        const auto conn = QObject::connect(&holder, &TransactionNotifier::stateChanged, check);
        timer.start();
        auto adding = holder.addTransaction(tx);
        QElapsedTimer limit;
        limit.start();
        while (!recorded && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QObject::disconnect(conn);
        TestSupport::wait(std::move(adding));
        timer.invalidate();
        if (!recorded || !firstRequest) {
            std::fprintf(stderr, "%d: the save did not reach the server\n", rows);
            return false;
        }
        firsts.append(*firstRequest);
        records.append(*recorded);
        spin(300);

        // The edit of that expense, as the edit page awaits it: the push's
        // answer, then the row as stored.
        Transaction edited = holder.state().items.first();
        edited.amount += 1000;
        timer.start();
        TestSupport::wait(holder.updateTransaction(edited));
        edits.append(double(timer.nsecsElapsed()) / 1e6);
        timer.invalidate();
        spin(300);
    }
    // What the push reads before its first request, the same statements
    // as its own: the rows marked deleted and the rows not synchronised.
    QList<double> pendingReads;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        device.query(QStringLiteral("SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 1"),
                     {device.userId});
        device.query(QStringLiteral("SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 0 AND "
                                    "(is_synced = 0 OR pb_id IS NULL)"),
                     {device.userId});
        pendingReads.append(double(t.nsecsElapsed()) / 1e6);
    }
    f.pendingReadsMs = median(pendingReads);
    f.firstRequestMs = median(firsts);
    f.recordMs = median(records);
    f.editMs = median(edits);

    const QJsonObject created = BenchServer::runPeer(
        peerDir, {QStringLiteral("create.js"), proxy.baseUrl(), email, password, QStringLiteral("5")}, 120000);
    f.sdkCreateMs = created.value(QStringLiteral("ms")).toDouble(-1);
    if (f.sdkCreateMs <= 0) {
        std::fprintf(stderr, "peer create failed\n");
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PbTestServer server;
    const std::unique_ptr<FaultProxy> proxy = BenchServer::startBehindProxy(server, QStringLiteral(BENCH_PEER_DIR));
    if (!proxy)
        return 1;
    double worst = 0;
    for (const int rows : {10000, 100000}) {
        Figures f;
        if (!measure(server, *proxy, QStringLiteral(BENCH_PEER_DIR), rows, f))
            return 1;
        const double firstRatio = f.firstRequestMs / 20.0;
        const double saveRatio = f.recordMs / f.sdkCreateMs;
        std::printf("%d: save to the push's first request ms %.2f (bound 20), of which the push's own reads of "
                    "the pending rows ms %.2f; first request ratio %.3f\n",
                    f.rows, f.firstRequestMs, f.pendingReadsMs, firstRatio);
        std::printf("%d: save to its record on the server ms %.2f, SDK create ms %.2f (bound 10 times); save ratio "
                    "%.2f\n",
                    f.rows, f.recordMs, f.sdkCreateMs, saveRatio);
        std::printf("%d: edit to its return (the push answered, the row read again) ms %.2f; edit ratio %.2f\n", f.rows,
                    f.editMs, f.editMs / f.sdkCreateMs);
        std::fflush(stdout);
        worst = std::max({worst, firstRatio, saveRatio / 10, f.editMs / f.sdkCreateMs / 10});
    }
    std::printf("ratio %.3f\n", worst);
    return 0;
}
