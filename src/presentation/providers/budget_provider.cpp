#include "presentation/providers/budget_provider.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"

BudgetNotifier::BudgetNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                               std::optional<QString> userId, QObject *parent)
    : QObject(parent), m_repository(*db), m_sync(sync), m_realtime(realtime), m_userId(std::move(userId))
{
    Async::detach(loadBudgets(), lcApp(), QStringLiteral("BudgetNotifier: load:"));
    if (m_userId && m_realtime) {
        QPointer self(this);
        m_realtime->onBudgetsChanged = [self] {
            if (!self)
                return;
            qCInfo(lcRealtime).noquote() << "BudgetNotifier: Reload dipicu oleh event realtime dari cloud";
            Async::detach(self->loadBudgets());
        };
    }
}

BudgetNotifier::~BudgetNotifier()
{
    dispose();
}

void BudgetNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_realtime && m_userId)
        m_realtime->onBudgetsChanged = nullptr;
}

void BudgetNotifier::setState(ListState<Budget> state)
{
    m_state = std::move(state);
    m_model.setItems(m_state.items);
    Q_EMIT stateChanged();
}

QCoro::Task<> BudgetNotifier::loadBudgets()
{
    if (!m_userId) {
        setState(ListState<Budget>::data({}));
        co_return;
    }
    QPointer self(this);
    try {
        QList<Budget> list = co_await m_repository.getAllBudgets(*m_userId);
        if (!self)
            co_return;
        setState(ListState<Budget>::data(std::move(list)));
    } catch (const std::exception &e) {
        if (self)
            setState(ListState<Budget>::failed(Errors::displayText(e)));
    }
}

// Each write: on failure it logs its line, reloads so the list matches
// SQLite again, and raises the failure.
QCoro::Task<> BudgetNotifier::addBudget(QString category, qint64 amount, QString period, double warningThreshold)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    QList<Budget> list = m_state.writableList();
    std::exception_ptr failure;
    try {
        Budget budget{.userId = m_userId, .category = category, .amount = amount, .period = period,
                      .warningThreshold = warningThreshold};
        list.append(budget);
        setState(ListState<Budget>::data(list));
        co_await m_repository.saveBudget(budget);
        if (!self)
            co_return;
        list.last() = budget;
        setState(ListState<Budget>::data(list));
        if (m_sync)
            co_await m_sync->syncBudget(budget);
        if (!self)
            co_return;
        co_await loadBudgets();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Async::logFailure(lcApp(), QStringLiteral("BudgetNotifier: Gagal menyimpan anggaran: "), failure);
    if (self)
        co_await loadBudgets();
    std::rethrow_exception(failure);
}

QCoro::Task<> BudgetNotifier::updateBudget(Budget budget)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    QList<Budget> list = m_state.writableList();
    std::exception_ptr failure;
    try {
        for (Budget &b : list) {
            if (b.id == budget.id)
                b = budget;
        }
        setState(ListState<Budget>::data(list));
        budget.isSynced = false;
        co_await m_repository.updateBudget(budget);
        if (!self)
            co_return;
        if (m_sync)
            co_await m_sync->syncBudget(budget);
        if (!self)
            co_return;
        co_await loadBudgets();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Async::logFailure(lcApp(), QStringLiteral("BudgetNotifier: Gagal memperbarui anggaran: "), failure);
    if (self)
        co_await loadBudgets();
    std::rethrow_exception(failure);
}

QCoro::Task<> BudgetNotifier::deleteBudget(qint64 id)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    QList<Budget> list = m_state.writableList();
    std::exception_ptr failure;
    try {
        list.removeIf([id](const Budget &b) { return b.id == id; });
        setState(ListState<Budget>::data(list));
        co_await m_repository.deleteBudget(id);
        if (!self)
            co_return;
        if (m_sync)
            co_await m_sync->deleteBudgetFromCloud(id);
        if (!self)
            co_return;
        co_await loadBudgets();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Async::logFailure(lcApp(), QStringLiteral("BudgetNotifier: Gagal menghapus anggaran: "), failure);
    if (self)
        co_await loadBudgets();
    std::rethrow_exception(failure);
}
