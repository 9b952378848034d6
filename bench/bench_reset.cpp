// Resetting every transaction of a user with 100,000 stored rows: the
// holder's bulk reset from the call to the published empty list (the local
// part; the push it starts runs against a backend with no login and is left
// out), beside one plain DELETE of the same rows in the same run. The list
// must be published once; the local part must stay under 3 s.
#include "core/clock.h"
#include "coro_wait.h"
#include "large_fixture.h"
#include "offline_backend.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int rows = 100000;
constexpr int rounds = 3;

void settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(LocalDbService &db, const QString &user)
{
    auto job = [user](DbConnection &c) {
        c.execute(QStringLiteral("DELETE FROM transactions"));
        TestSupport::LargeFixture::TransactionShape shape;
        shape.count = rows;
        shape.users = {user};
        shape.newest = QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::LocalTime);
        TestSupport::LargeFixture::insertTransactions(c, shape);
    };
    TestSupport::wait(db.transaction(std::move(job)));
}
} // namespace

int main(int argc, char **argv)
{
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString user = QStringLiteral("bench-user");

    QTemporaryDir dir;
    LocalDbService db(dir.filePath(QStringLiteral("bench.db")));
    TestSupport::wait(db.init());
    OfflineBackend backend;
    SyncEngine engine(&db, &backend);
    SyncService sync(&engine);
    NotificationNotifier notifications;

    QList<double> reset, plain;
    int updates = 0;
    for (int r = 0; r < rounds; ++r) {
        fill(db, user);
        {
            TransactionNotifier holder(&db, &sync, nullptr, &notifications, user);
            while (!holder.state().isData())
                settle(10);
            settle(200);
            int published = 0;
            QObject::connect(&holder, &TransactionNotifier::stateChanged, [&] { ++published; });
            QElapsedTimer t;
            t.start();
            TestSupport::wait(holder.resetAllTransactions());
            reset.append(t.nsecsElapsed() / 1e6);
            updates = std::max(updates, published);
            if (!holder.state().items.isEmpty()) {
                std::printf("reset left %lld rows in the list\n", qint64(holder.state().items.size()));
                return 1;
            }
            settle(300); // the push it started gives up (no login)
        }
        fill(db, user);
        QElapsedTimer t;
        t.start();
        auto job = [user](DbConnection &c) {
            c.execute(QStringLiteral("DELETE FROM transactions WHERE user_id = ?"), {user});
        };
        TestSupport::wait(db.transaction(std::move(job)));
        plain.append(t.nsecsElapsed() / 1e6);
    }

    const double resetMs = median(reset);
    const double plainMs = median(plain);
    std::printf("rows %d\n", rows);
    std::printf("bulk reset, local part ms %.2f (limit 3000)\n", resetMs);
    std::printf("list updates during the reset %d (aim 1)\n", updates);
    std::printf("plain delete of the same rows ms %.2f\n", plainMs);
    std::printf("ratio %.2f\n", resetMs / plainMs);
    return resetMs < 3000 && updates == 1 ? 0 : 1;
}
