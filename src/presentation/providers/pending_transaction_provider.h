#pragma once

#include "domain/entities/transaction.h"
#include "presentation/providers/list_model.h"

#include <QObject>
#include <QtQmlIntegration>

#include <optional>

// A proposed transaction waiting for the user's confirmation.
struct PendingTransaction
{
    QString id;                     ///< epoch ms, "_", and the id of the task that made it
    Transaction transaction;        ///< the proposal, not stored yet
    std::optional<QString> ownerId; ///< the user signed in when the task started
};

// Roles: pendingId, amount, isExpense, category, date, note.
struct PendingTransactionRows
{
    enum Role { PendingId = Qt::UserRole + 1, Amount, IsExpense, CategoryName, Date, Note };
    static qint64 key(const PendingTransaction &p, int) { return qint64(qHash(p.id)); }
    static bool same(const PendingTransaction &a, const PendingTransaction &b);
    static QHash<int, QByteArray> roles();
    static QVariant data(const PendingTransaction &p, int role);
};
using PendingTransactionListModel = EntityListModel<PendingTransaction, PendingTransactionRows>;

// `pendingTransactionProvider`: the queue of proposals, newest first, in
// memory for the life of the process. Only the current user's proposals
// are shown, so another account never confirms them.
class PendingTransactionNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.pendingTransactionProvider")
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
public:
    explicit PendingTransactionNotifier(QObject *parent = nullptr);

    /// Puts an entry at the front (no test for duplicates).
    void add(const PendingTransaction &pending);
    /// Removes every entry with this id.
    Q_INVOKABLE void remove(const QString &id);
    /// Whose proposals are shown; the session sets it on every change of user.
    void setCurrentUser(const std::optional<QString> &userId);

    /// The shown queue, newest first.
    const QList<PendingTransaction> &pending() const { return m_visible; }
    /// The newest shown entry, if any.
    std::optional<PendingTransaction> newest() const;
    int count() const { return int(m_visible.size()); }
    PendingTransactionListModel *model() { return &m_model; }

Q_SIGNALS:
    void stateChanged();
    /// The shown queue grew (the main layout opens the confirmation sheet).
    void grew();

private:
    void publish(QList<PendingTransaction> all);

    QList<PendingTransaction> m_all;
    QList<PendingTransaction> m_visible;
    std::optional<QString> m_currentUser;
    PendingTransactionListModel m_model;
};
