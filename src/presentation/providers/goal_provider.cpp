/*
 * Keeps one user's goals in a state mirrored into a QML model, and writes changes to SQLite and
 * then to the cloud. A load goes from loadGoals() to followChanges(), which hands the follower the
 * readers and the ways to show what they return; whole lists are shown through setState(). Adding,
 * updating and deleting only describe their steps and leave the order to HolderWrite::run().
 * allocateSavings() runs its own sequence, because it changes a goal and records an expense
 * through another holder.
 */
#include "presentation/providers/goal_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/safe_sum.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/text_limits.h"
#include "core/platform/haptics.h"
#include "presentation/providers/transaction_provider.h"

#include <memory>

namespace {
// The editors stop at the backend's lengths; whatever else comes in longer
// is cut here, before it is shown or stored, so its push is never refused.
void fitTexts(Goal &goal)
{
    if (const std::optional<QString> cut = TextLimits::fit(goal))
        qCWarning(lcApp).noquote() << "GoalNotifier: " + *cut;
}
} // namespace

// `db` is dereferenced here and must not be null. The two services and the transaction holder are
// kept as QPointers, which turn null when their objects are destroyed, so they are tested before
// use.
GoalNotifier::GoalNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                           TransactionNotifier *transactions, std::optional<QString> userId, QObject *parent)
    : QObject(parent),
      m_repository(*db),
      m_sync(sync),
      m_realtime(realtime),
      m_transactions(transactions),
      m_userId(std::move(userId)),
      m_follower(db->watchRows(QStringLiteral("goals")))
{
    // A QCoro task starts at once, so a signed-out holder already has its empty list when the
    // constructor returns.
    Async::detach(loadGoals(), lcApp(), QStringLiteral("GoalNotifier: load:"));
    if (m_userId && m_realtime) {
        // The callback is stored in the service and may be called after this holder is gone, hence
        // the guarded pointer and not a bare `this`.
        QPointer self(this);
        m_realtime->onGoalsChanged = [self] {
            if (!self)
                return;
            qCInfo(lcRealtime).noquote() << "GoalNotifier: Reload dipicu oleh event realtime dari cloud";
            Async::detach(self->loadGoals());
        };
    }
}

GoalNotifier::~GoalNotifier()
{
    dispose();
}

void GoalNotifier::dispose()
{
    // The destructor calls this again after an explicit dispose(). Without the flag that second
    // call would clear a callback which a newer holder has set in the meantime. For the same
    // reason the old holder must be disposed before the new one is made.
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_realtime && m_userId)
        m_realtime->onGoalsChanged = nullptr;
}

void GoalNotifier::setState(ListState<Goal> state)
{
    m_state = std::move(state);
    // A loading or failed state has no list that single row changes could be applied to.
    if (!m_state.isData())
        m_follower.forget();
    // The places and the model are brought in line before the signal, so its listeners find them
    // agreeing with m_state.
    m_places.rebuild(m_state.items);
    m_model.setItems(m_state.items);
    Q_EMIT stateChanged();
}

QCoro::Task<> GoalNotifier::loadGoals()
{
    if (!m_userId) {
        setState(ListState<Goal>::data({}));
        co_return;
    }
    // Lives in the coroutine's frame, so it can still be tested after the wait when the holder has
    // been destroyed.
    QPointer self(this);
    try {
        co_await followChanges();
    } catch (const std::exception &e) {
        if (self)
            setState(ListState<Goal>::failed(Errors::displayText(e)));
    }
}

QCoro::Task<> GoalNotifier::followChanges()
{
    // The user id and the repository are copied into the readers, so a read does not reach through
    // the holder for them.
    const QString uid = *m_userId;
    const GoalRepository repository = m_repository;
    RowReconcile::FollowTarget<Goal> target = RowReconcile::tableTarget<Goal, GoalRows>(
        this, m_state, m_model, m_places,
        [this](QList<Goal> list) { setState(ListState<Goal>::data(std::move(list))); },
        [this] { Q_EMIT stateChanged(); });
    target.readAll = [repository, uid] { return repository.getAllGoals(uid); };
    target.readIds = [repository, uid](QList<qint64> ids) { return repository.getGoalsById(uid, ids); };
    QCoro::Task<> looking = m_follower.follow(std::move(target));
    co_await std::move(looking);
}

HolderWrite::Target<Goal> GoalNotifier::writeTarget()
{
    // The state is copied, so a write works on the list as it was when the write began.
    return {this,
            m_userId.has_value(),
            m_state,
            [this](QList<Goal> list) { setState(ListState<Goal>::data(std::move(list))); },
            [this] { return loadGoals(); },
            [this] {
        // After a failure the list may show a change that SQLite never got, and no written row
        // would point to it. Only reading everything again removes it.
        m_follower.markMany();
        return loadGoals();
            }};
}

QCoro::Task<> GoalNotifier::addGoal(QString name, qint64 targetAmount, QDateTime deadline, QString iconName,
                                    qint64 colorValue)
{
    // Shared by the steps, so the row id gained on saving also reaches the list and the push.
    auto goal = std::make_shared<Goal>(Goal{.userId = m_userId,
                                            .name = name,
                                            .targetAmount = targetAmount,
                                            .currentAmount = 0,
                                            .deadline = deadline,
                                            .iconName = iconName,
                                            .colorValue = colorValue});
    fitTexts(*goal);
    // Added to three goals, the new one sits at index 3 under key -4 until it is stored. `stored`
    // can rely on last() because run() keeps its own list between the steps.
    HolderWrite::Steps<Goal> steps{
        .failureLine = QStringLiteral("GoalNotifier: Gagal menyimpan target menabung: "),
        .change = [goal](QList<Goal> &list) { list.append(*goal); },
        .store = [this, goal] { return m_repository.saveGoal(*goal); },
        .stored = [goal](QList<Goal> &list) { list.last() = *goal; },
        .push = [this, goal]() -> QCoro::Task<> {
            if (m_sync)
                co_await m_sync->syncGoal(*goal);
        },
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}

QCoro::Task<> GoalNotifier::updateGoal(Goal goal)
{
    // Cut before the steps copy the goal, so the list, SQLite and the push get the same texts.
    fitTexts(goal);
    Goal changed = goal;
    // The stored and pushed copy is marked unsynced; the list shows the caller's flag until the
    // reload.
    changed.isSynced = false;
    HolderWrite::Steps<Goal> steps{
        .failureLine = QStringLiteral("GoalNotifier: Gagal memperbarui target menabung: "),
        .change = [goal](QList<Goal> &list) { HolderWrite::replaceById(list, goal); },
        .store = [this, changed] { return m_repository.updateGoal(changed); },
        .push = [this, changed]() -> QCoro::Task<> {
            if (m_sync)
                co_await m_sync->syncGoal(changed);
        },
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}

QCoro::Task<> GoalNotifier::deleteGoal(qint64 id)
{
    HolderWrite::Steps<Goal> steps{
        .failureLine = QStringLiteral("GoalNotifier: Gagal menghapus target menabung: "),
        .change = [id](QList<Goal> &list) { HolderWrite::removeById(list, id); },
        .store = [this, id] { return m_repository.deleteGoal(id); },
        .push = [this, id]() -> QCoro::Task<> {
            // Detached, so the delete does not wait for the network and a remote failure does not
            // enter the write's failure path.
            if (m_sync)
                Async::detach(m_sync->deleteGoalFromCloud(id), lcSync(),
                              QStringLiteral("GoalNotifier: remote delete:"));
            co_return;
        },
        .reload = false,
    };
    return HolderWrite::run(writeTarget(), std::move(steps));
}

QCoro::Task<> GoalNotifier::allocateSavings(Goal goal, qint64 amount)
{
    // Signed out, the call ends quietly, even for an amount that would be refused below.
    if (!m_userId)
        co_return;
    if (amount < 1)
        throw UserException(QStringLiteral("Nominal tabungan harus lebih dari 0"));
    // Refuse before anything changes when the expense could not be recorded.
    if (!m_transactions)
        throw AppException(QStringLiteral("GoalNotifier: no transaction holder"));
    if (m_transactions->isSaving())
        throw UserException(TransactionNotifier::lockMessage);
    // Raises the load error of a failed list, still before anything is changed.
    QList<Goal> list = m_state.writableList();
    QPointer self(this);
    const Goal original = goal;
    goal.currentAmount = SafeSum::add(goal.currentAmount, amount);
    goal.isSynced = false;
    HolderWrite::replaceById(list, goal);
    setState(ListState<Goal>::data(list));

    // These flags choose the recovery. Only the goal written: its old amount goes back. Neither:
    // SQLite has nothing to undo. Both, as when the sync fails: the saving stays, though the
    // failure is still raised.
    bool goalWritten = false;
    bool expenseRecorded = false;
    std::exception_ptr failure;
    try {
        co_await m_repository.updateGoal(goal);
        if (!self)
            co_return;
        goalWritten = true;
        Transaction expense{.userId = m_userId,
                            .amount = amount,
                            .isExpense = true,
                            .category = savingsCategory,
                            .date = Clock::now(),
                            .note = QStringLiteral("Menabung target: ") + goal.name};
        // Tested again because the holder may have gone during the wait; throwing here leads to
        // the restore below.
        if (!m_transactions)
            throw AppException(QStringLiteral("GoalNotifier: no transaction holder"));
        try {
            co_await m_transactions->addTransaction(expense);
        } catch (const TransactionStoredError &) {
            // The expense is stored; only the transaction list failed to
            // reload. The saving stands.
            expenseRecorded = true;
            throw;
        }
        if (!self)
            co_return;
        expenseRecorded = true;
        Haptics::impact(Haptics::Impact::medium);
        if (m_sync)
            co_await m_sync->syncGoal(goal);
        if (!self)
            co_return;
        co_await loadGoals();
        co_return;
    } catch (const std::exception &e) {
        // Kept for later, since co_await is not allowed inside a catch block.
        failure = std::current_exception();
        qCWarning(lcApp).noquote() << "GoalNotifier: Gagal mengalokasikan tabungan: " + Errors::displayText(e);
    }
    if (!self)
        std::rethrow_exception(failure);
    // No expense, no saving: put the goal's amount back as it was.
    if (goalWritten && !expenseRecorded) {
        // With 50000 saved and 20000 added, the row held 70000 and gets 50000 back. If this write
        // fails too, that is only logged, so the caller sees the first failure.
        Goal restore = original;
        restore.isSynced = false;
        try {
            co_await m_repository.updateGoal(restore);
        } catch (const std::exception &e) {
            qCWarning(lcApp).noquote() << "GoalNotifier: Gagal mengembalikan target menabung: " +
                                              Errors::displayText(e);
        }
        if (!self)
            std::rethrow_exception(failure);
    }
    // The list shows the raise, which SQLite may not hold: read it whole.
    m_follower.markMany();
    // loadGoals() turns a read failure into the error state, so the original failure is the one
    // raised next.
    co_await loadGoals();
    std::rethrow_exception(failure);
}
