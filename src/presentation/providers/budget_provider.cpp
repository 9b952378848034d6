/*
 * Holds one user's budgets as a list state and a list model, and carries each edit to the local
 * database and the cloud. Loading runs through a follower of the budgets table, started by the
 * constructor and again by realtime events. Adding, updating and deleting describe their steps to
 * HolderWrite, which gets this object's list and reload functions from writeTarget. Whole-list
 * changes pass through setState, which keeps the state, the places and the model in step.
 */
#include "presentation/providers/budget_provider.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/text_limits.h"

#include <memory>

namespace {
// The editors stop at the backend's lengths; whatever else comes in longer
// is cut here, before it is shown or stored, so its push is never refused.
void fitTexts(Budget &budget)
{
    // The budget is shortened in place, and a text comes back only when something was cut. It goes
    // to the log alone, so the caller is not told.
    if (const std::optional<QString> cut = TextLimits::fit(budget))
        qCWarning(lcApp).noquote() << "BudgetNotifier: " + *cut;
}
} // namespace

BudgetNotifier::BudgetNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                               std::optional<QString> userId, QObject *parent)
    : QObject(parent),
      m_repository(*db),
      m_sync(sync),
      m_realtime(realtime),
      m_userId(std::move(userId)),
      m_follower(db->watchRows(QStringLiteral("budgets")))
{
    // Nobody awaits this first load; a standard exception in it becomes a failed state inside
    // loadBudgets.
    Async::detach(loadBudgets(), lcApp(), QStringLiteral("BudgetNotifier: load:"));
    if (m_userId && m_realtime) {
        // The realtime service holds this callback and may outlive the notifier, hence the guarded
        // pointer instead of a plain this.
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
    // An explicit call may be followed by the one from the destructor. The flag keeps that second
    // call from clearing a callback that another notifier has since set on the same service.
    if (m_disposed)
        return;
    m_disposed = true;
    // Same condition as in the constructor, so a notifier without a user, which registered
    // nothing, leaves the service's callback alone.
    if (m_realtime && m_userId)
        m_realtime->onBudgetsChanged = nullptr;
}

void BudgetNotifier::setState(ListState<Budget> state)
{
    m_state = std::move(state);
    if (!m_state.isData())
        m_follower.forget();
    // Places and model are rebuilt from the same items before the signal, so listeners never see
    // them disagree with the state.
    m_places.rebuild(m_state.items);
    m_model.setItems(m_state.items);
    Q_EMIT stateChanged();
}

QCoro::Task<> BudgetNotifier::loadBudgets()
{
    // Without a user the result is an empty list, not a failure, and the database is not read.
    if (!m_userId) {
        setState(ListState<Budget>::data({}));
        co_return;
    }
    // The notifier can be destroyed while the load is suspended, so the handler checks this
    // pointer before touching the state.
    QPointer self(this);
    try {
        co_await followChanges();
    } catch (const std::exception &e) {
        if (self)
            setState(ListState<Budget>::failed(Errors::displayText(e)));
    }
}

QCoro::Task<> BudgetNotifier::followChanges()
{
    // Needs a user; loadBudgets checks that first. The id and the repository are copied into the
    // read functions, so those do not reach through this object.
    const QString uid = *m_userId;
    const BudgetRepository repository = m_repository;
    // The first callback replaces the whole list through setState; the second only emits the
    // signal.
    RowReconcile::FollowTarget<Budget> target = RowReconcile::tableTarget<Budget, BudgetRows>(
        this, m_state, m_model, m_places,
        [this](QList<Budget> list) { setState(ListState<Budget>::data(std::move(list))); },
        [this] { Q_EMIT stateChanged(); });
    target.readAll = [repository, uid] { return repository.getAllBudgets(uid); };
    target.readIds = [repository, uid](QList<qint64> ids) { return repository.getBudgetsById(uid, ids); };
    QCoro::Task<> looking = m_follower.follow(std::move(target));
    co_await std::move(looking);
}

HolderWrite::Target<Budget> BudgetNotifier::writeTarget()
{
    return {this,
            m_userId.has_value(),
            m_state,
            [this](QList<Budget> list) { setState(ListState<Budget>::data(std::move(list))); },
            [this] { return loadBudgets(); },
            [this] {
        // Marked before the load starts, so the follow inside it already finds the mark.
        m_follower.markMany();
        return loadBudgets();
            }};
}

QCoro::Task<> BudgetNotifier::addBudget(QString category, qint64 amount, QString period, double warningThreshold)
{
    // The steps share this one object, so anything saving writes into it also reaches the list
    // entry and the push.
    auto budget = std::make_shared<Budget>(Budget{.userId = m_userId,
                                                  .category = category,
                                                  .amount = amount,
                                                  .period = period,
                                                  .warningThreshold = warningThreshold});
    fitTexts(*budget);
    HolderWrite::Steps<Budget> steps{
        .failureLine = QStringLiteral("BudgetNotifier: Gagal menyimpan anggaran: "),
        .change = [budget](QList<Budget> &list) { list.append(*budget); },
        .store = [this, budget] { return m_repository.saveBudget(*budget); },
        .stored = [budget](QList<Budget> &list) { list.last() = *budget; },
        .push = [this, budget]() -> QCoro::Task<> {
            // Without a sync service the push step does nothing, and the budget stays local.
            if (m_sync)
                co_await m_sync->syncBudget(*budget);
        },
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}

QCoro::Task<> BudgetNotifier::updateBudget(Budget budget)
{
    fitTexts(budget);
    // Copied after the texts are fitted, so the list and the database get the same wording. The
    // copy that is stored and pushed is marked unsynced, while the list shows the budget with the
    // flag the caller passed.
    Budget changed = budget;
    changed.isSynced = false;
    HolderWrite::Steps<Budget> steps{
        .failureLine = QStringLiteral("BudgetNotifier: Gagal memperbarui anggaran: "),
        .change = [budget](QList<Budget> &list) { HolderWrite::replaceById(list, budget); },
        .store = [this, changed] { return m_repository.updateBudget(changed); },
        .push = [this, changed]() -> QCoro::Task<> {
            if (m_sync)
                co_await m_sync->syncBudget(changed);
        },
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}

QCoro::Task<> BudgetNotifier::deleteBudget(qint64 id)
{
    // The id alone serves all three steps, so the push does not need the row that the store step
    // deletes.
    HolderWrite::Steps<Budget> steps{
        .failureLine = QStringLiteral("BudgetNotifier: Gagal menghapus anggaran: "),
        .change = [id](QList<Budget> &list) { HolderWrite::removeById(list, id); },
        .store = [this, id] { return m_repository.deleteBudget(id); },
        .push = [this, id]() -> QCoro::Task<> {
            if (m_sync)
                co_await m_sync->deleteBudgetFromCloud(id);
        },
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}
