/*
 * Keeps the proposals of all users in one list and shows the current user's part of it. Each
 * change passes the full list to publish, which filters it again, updates the model and emits
 * stateChanged; grew follows only when the shown part became longer.
 */
#include "presentation/providers/pending_transaction_provider.h"

#include "presentation/providers/entity_models.h"
#include "presentation/providers/list_state.h"

bool PendingTransactionRows::same(const PendingTransaction &a, const PendingTransaction &b)
{
    // The model's key is only a hash of the id, so the ids are compared here too: two proposals
    // whose hashes collide still count as different.
    return a.id == b.id && sameTransaction(a.transaction, b.transaction);
}

QHash<int, QByteArray> PendingTransactionRows::roles()
{
    return {{PendingId, "pendingId"},   {Amount, "amount"}, {IsExpense, "isExpense"},
            {CategoryName, "category"}, {Date, "date"},     {Note, "note"}};
}

QVariant PendingTransactionRows::data(const PendingTransaction &p, int role)
{
    switch (role) {
    case PendingId:
        return p.id;
    case Amount:
        return p.transaction.amount;
    case IsExpense:
        return p.transaction.isExpense;
    case CategoryName:
        return p.transaction.category;
    case Date:
        return p.transaction.date;
    case Note:
        return p.transaction.note ? QVariant(*p.transaction.note) : QVariant();
    }
    return {};
}

PendingTransactionNotifier::PendingTransactionNotifier(QObject *parent) : QObject(parent) {}

void PendingTransactionNotifier::add(const PendingTransaction &pending)
{
    QList<PendingTransaction> next;
    next.reserve(m_all.size() + 1);
    next.append(pending);
    next.append(m_all);
    const qsizetype before = m_visible.size();
    publish(std::move(next));
    // An entry owned by someone else lengthens m_all but not the shown queue, so grew stays quiet.
    if (m_visible.size() > before)
        Q_EMIT grew();
}

void PendingTransactionNotifier::remove(const QString &id)
{
    QList<PendingTransaction> next = m_all;
    // The owner test keeps another user's entry even if its id matches. An unknown id removes
    // nothing, yet publish still emits stateChanged.
    next.removeIf([&](const PendingTransaction &p) { return p.id == id && p.ownerId == m_currentUser; });
    publish(std::move(next));
}

void PendingTransactionNotifier::setCurrentUser(const std::optional<QString> &userId)
{
    if (userId == m_currentUser)
        return;
    m_currentUser = userId;
    const qsizetype before = m_visible.size();
    publish(m_all);
    // Going from 0 shown entries to 2 emits, from 2 to 1 does not.
    if (m_visible.size() > before)
        Q_EMIT grew();
}

std::optional<PendingTransaction> PendingTransactionNotifier::newest() const
{
    if (m_visible.isEmpty())
        return std::nullopt;
    return m_visible.first();
}

void PendingTransactionNotifier::publish(QList<PendingTransaction> all)
{
    m_all = std::move(all);
    m_visible = OwnedList::of(m_all, m_currentUser);
    m_model.setItems(m_visible);
    Q_EMIT stateChanged();
}
