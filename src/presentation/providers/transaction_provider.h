#pragma once

#include "core/errors.h"
#include "data/repositories/budget_repository.h"
#include "data/repositories/transaction_repository.h"
#include "domain/entities/budget.h"
#include "domain/entities/transaction.h"
#include "presentation/providers/budget_check.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/list_state.h"
#include "presentation/providers/row_reconcile.h"
#include "presentation/providers/transaction_figures.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class LocalDbService;
class NotificationNotifier;
class RealtimeSyncService;
class SyncService;

// An add whose row was stored, but whose list could not be read again
// afterwards: the transaction exists, only the shown list may be stale.
// Anything else an add raises means that nothing was stored.
class TransactionStoredError : public AppException
{
public:
    using AppException::AppException;
};

// `transactionProvider`: the signed-in user's live transactions, newest
// first, and the only way to add, change or delete one. Writes go to SQLite
// first, then the pending rows are pushed and the list follows the rows that
// changed. One write at a time: a second add or update is refused, a delete
// waits.
class TransactionNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.transactionProvider")
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(ListModelBase *monthlyTransactions READ monthlyModel CONSTANT)
    Q_PROPERTY(ListModelBase *last7DaysExpenses READ last7DaysModel CONSTANT)
    Q_PROPERTY(qint64 totalIncome READ totalIncome NOTIFY figuresChanged)
    Q_PROPERTY(qint64 totalExpense READ totalExpense NOTIFY figuresChanged)
    Q_PROPERTY(qint64 totalBalance READ totalBalance NOTIFY figuresChanged)
public:
    static inline const QString lockMessage =
        QStringLiteral("Sedang menyimpan transaksi lain. Coba lagi dalam beberapa detik.");
    static constexpr int retryDelayMs = 3000;
    /// How many of the newest rows the first look holds at least.
    static constexpr int firstLookRows = 5;

    /// A holder of `userId`'s transactions (none: nobody signed in). Starts
    /// the load and, with a user, the realtime subscription. `realtime` and
    /// `notifications` may be null.
    TransactionNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                        NotificationNotifier *notifications, std::optional<QString> userId, QObject *parent = nullptr);
    ~TransactionNotifier() override;

    /// Brings the state in line with the live rows, then pushes pending rows.
    /// The first load, and one after many rows changed, reads them all; any
    /// other reads only the rows written since. Never raises.
    QCoro::Task<> loadTransactions();
    /// Stores a new transaction (budget check first for expenses); the
    /// crossing, if any. Raises the session and lock messages and storage
    /// failures; a failure after the row was stored is a TransactionStoredError.
    QCoro::Task<std::optional<OverspendingResult>> addTransaction(Transaction transaction);
    /// Replaces a stored transaction. Raises like addTransaction.
    QCoro::Task<> updateTransaction(Transaction transaction);
    /// Deletes a transaction; waits for a running save first (and gives up
    /// when the holder goes meanwhile). Raises storage failures.
    QCoro::Task<> deleteTransaction(qint64 id);
    /// Deletes every live transaction of the user at once: waits for a
    /// running save, marks all their rows deleted and unsynchronised in one
    /// SQLite transaction, publishes the empty list once and starts one push,
    /// which deletes the backend records. Covers the stored rows, whatever
    /// the list shows. Raises storage failures; nothing is deleted then.
    QCoro::Task<> resetAllTransactions();
    /// Ends the realtime subscription and clears the reload callback.
    void dispose();
    /// Recomputes the figures for a new local day (the process's day-change notice runs it).
    void refreshForNewDay();

    const ListState<Transaction> &state() const { return m_state; }
    /// Whether the first load shows its first look: the totals and the
    /// newest rows, read before the whole list (which replaces them).
    bool hasFirstLook() const { return m_firstLook.has_value(); }
    /// The list once loaded; while the first load runs, the first look's rows.
    const QList<Transaction> &newestRows() const;
    std::optional<QString> userId() const { return m_userId; }
    bool isLoading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.isError(); }
    QString errorText() const { return m_state.error; }
    bool isSaving() const { return m_isSaving; }
    TransactionListModel *model() { return &m_model; }

    /// The derived figures, current as of the last change or midnight.
    const TransactionFigures &figures();
    ListModelBase *monthlyModel();
    ListModelBase *last7DaysModel();
    qint64 totalIncome() { return figures().totalIncome; }
    qint64 totalExpense() { return figures().totalExpense; }
    qint64 totalBalance() { return figures().totalBalance; }

Q_SIGNALS:
    void stateChanged();
    void savingChanged();
    void figuresChanged();

private:
    void setState(ListState<Transaction> state);
    // The optimistic add: `transaction` in front of the current list.
    void publishPrepended(const Transaction &transaction);
    // A list read from SQLite becomes the state.
    void setReloaded(QList<Transaction> list);
    void setSaving(bool saving);
    QCoro::Task<> syncPending();
    // Reads again the rows written since the last look (and `also`) and puts
    // each where it belongs; reads the whole list when there are many or
    // the list was never read whole. While a save runs only the save's own
    // call (`bySave`) applies them. Raises the read's failure.
    QCoro::Task<> followChanges(QList<qint64> also, bool bySave);
    // The row with `id` becomes `now` (none: removed) in the list and the
    // figures; `at` is its index when known. Whether the list changed.
    bool applyRow(qint64 id, const std::optional<Transaction> &now, int at = -1);
    // The index of the optimistic row of the running add, or -1.
    int optimisticRow() const;
    // Keeps the current figures in step with one changed row.
    void followFigures(const RowReconcile::Step<Transaction> &step);
    // Reads the first look while the list is not loaded yet.
    QCoro::Task<> readFirstLook(QString userId);
    void dropFirstLook();
    // Waits until no save runs; false when the holder went meanwhile.
    QCoro::Task<bool> waitForSave();
    QCoro::Task<> reloadAfterFailure(QString firstError, QList<qint64> ids);
    // The tail of every failed write: logged as `line`, the list as SQLite
    // holds it (or the failure, when that read fails too), the save over.
    QCoro::Task<> endFailedWrite(QString line, std::exception_ptr failure, QList<qint64> ids);
    QCoro::Task<std::optional<BudgetCrossing>> checkBudget(const Transaction &transaction);
    void scheduleFigures();

    TransactionRepository m_repository;
    BudgetRepository m_budgets;
    QPointer<SyncService> m_sync;
    QPointer<RealtimeSyncService> m_realtime;
    QPointer<NotificationNotifier> m_notifications;
    std::optional<QString> m_userId;
    bool m_isSaving = false;
    bool m_disposed = false;
    RowReconcile::ListFollower m_follower;
    ListState<Transaction> m_state;
    RowReconcile::Places<Transaction, RowReconcile::NewestFirst> m_places;
    TransactionListModel m_model;
    TransactionListModel m_monthlyModel;
    TransactionListModel m_last7Model;
    TransactionFigures m_figures;
    std::optional<TransactionFigures> m_firstLook;
    QList<Transaction> m_firstLookRows;
    bool m_firstLookRead = false;
    bool m_figuresDirty = true;
    QDate m_figuresDay; ///< the local day the figures were computed for
    QTimer m_figuresTimer;
    QTimer m_retryTimer;
};
