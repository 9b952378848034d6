#pragma once

#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "domain/entities/chat_message.h"
#include "domain/entities/goal.h"
#include "domain/entities/transaction.h"
#include "presentation/providers/list_model.h"

// Row identity of records that have a local id; a record not stored yet
// gets a key of its position that no stored row can have.
inline qint64 rowKey(const std::optional<qint64> &id, int index)
{
    return id ? *id : -1 - qint64(index);
}

// Field-by-field equality of the records (they carry no operator==).
bool sameTransaction(const Transaction &a, const Transaction &b);
bool sameBudget(const Budget &a, const Budget &b);
bool sameGoal(const Goal &a, const Goal &b);
bool sameCategory(const Category &a, const Category &b);
bool sameChatMessage(const ChatMessage &a, const ChatMessage &b);

// Roles: localId, userId, amount, isExpense, category, date, note, pbId, isSynced.
struct TransactionRows
{
    enum Role { LocalId = Qt::UserRole + 1, UserId, Amount, IsExpense, CategoryName, Date, Note, PbId, IsSynced };
    static qint64 key(const Transaction &t, int i) { return rowKey(t.id, i); }
    static bool same(const Transaction &a, const Transaction &b) { return sameTransaction(a, b); }
    static QHash<int, QByteArray> roles();
    static QVariant data(const Transaction &t, int role);
};
// Roles: localId, category, amount, period, warningThreshold, pbId, isSynced.
struct BudgetRows
{
    enum Role { LocalId = Qt::UserRole + 1, CategoryName, Amount, Period, WarningThreshold, PbId, IsSynced };
    static qint64 key(const Budget &b, int i) { return rowKey(b.id, i); }
    static bool same(const Budget &a, const Budget &b) { return sameBudget(a, b); }
    static QHash<int, QByteArray> roles();
    static QVariant data(const Budget &b, int role);
};
// Roles: localId, name, targetAmount, currentAmount, deadline, iconName, colorValue, color, pbId, isSynced.
struct GoalRows
{
    enum Role {
        LocalId = Qt::UserRole + 1,
        Name,
        TargetAmount,
        CurrentAmount,
        Deadline,
        IconName,
        ColorValue,
        Color,
        PbId,
        IsSynced
    };
    static qint64 key(const Goal &g, int i) { return rowKey(g.id, i); }
    static bool same(const Goal &a, const Goal &b) { return sameGoal(a, b); }
    static QHash<int, QByteArray> roles();
    static QVariant data(const Goal &g, int role);
};
// Roles: localId, name, isExpense, iconName, iconGlyph, colorValue, color.
struct CategoryRows
{
    enum Role { LocalId = Qt::UserRole + 1, Name, IsExpense, IconName, IconGlyph, ColorValue, Color };
    static qint64 key(const Category &c, int i) { return rowKey(c.id, i); }
    static bool same(const Category &a, const Category &b) { return sameCategory(a, b); }
    static QHash<int, QByteArray> roles();
    static QVariant data(const Category &c, int role);
};
// Roles: localId, text, isUser, timestamp, imagePath.
struct ChatMessageRows
{
    enum Role { LocalId = Qt::UserRole + 1, Text, IsUser, Timestamp, ImagePath };
    static qint64 key(const ChatMessage &m, int i) { return rowKey(m.id, i); }
    static bool same(const ChatMessage &a, const ChatMessage &b) { return sameChatMessage(a, b); }
    static QHash<int, QByteArray> roles();
    static QVariant data(const ChatMessage &m, int role);
};

using TransactionListModel = EntityListModel<Transaction, TransactionRows>;
using BudgetListModel = EntityListModel<Budget, BudgetRows>;
using GoalListModel = EntityListModel<Goal, GoalRows>;
using CategoryListModel = EntityListModel<Category, CategoryRows>;
using ChatMessageListModel = EntityListModel<ChatMessage, ChatMessageRows>;
