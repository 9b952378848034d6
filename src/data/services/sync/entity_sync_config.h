#pragma once

#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "domain/entities/goal.h"
#include "domain/entities/sql_row.h"
#include "domain/entities/transaction.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Record bodies sent to the backend on create and update, one per kind.
namespace SyncBodies {
/// Body of "transactions_sync": user, amount, is_expense, category, date (UTC), note, local_id.
QJsonObject transaction(const Transaction &t);
/// Body of "budgets": user, category, amount, period, warning_threshold, local_id.
QJsonObject budget(const Budget &b);
/// Body of "goals": user, name, target_amount, current_amount, deadline (UTC), icon_name, color_value, local_id.
QJsonObject goal(const Goal &g);
/// Body of "categories", with `userId` as its "user".
QJsonObject category(const SyncableCategory &c, const QString &userId);
} // namespace SyncBodies

// The part of a kind's description that the engine uses without knowing the
// entity type: tables, collections, bodies built from rows, download maps and
// the rows a download becomes. Holds no state.
class EntitySyncConfigBase
{
public:
    virtual ~EntitySyncConfigBase() = default;

    /// The local table.
    virtual QString tableName() const = 0;
    /// The backend collection.
    virtual QString collectionName() const = 0;
    /// The plain map a downloaded record becomes: the kind's fields, then
    /// "local_id" and "pb_id".
    virtual SqlRow recordToDownloadMap(const QJsonObject &record) const = 0;
    /// The SQLite row a download map becomes, owned by `userId`, marked
    /// synchronised and not deleted; never holds "id".
    virtual SqlRow buildInsertRow(const SqlRow &downloadMap, const QString &userId) const = 0;
    /// The record body of the row's entity; raises when the row cannot be read.
    virtual QJsonObject bodyFromRow(const SqlRow &row) const = 0;
    /// Raises, as bodyFromRow does, when the row cannot be read as the
    /// kind's entity; builds no body.
    virtual void readRow(const SqlRow &row) const { bodyFromRow(row); }
    /// The row's values as the table stores them, for comparing what was sent
    /// with what is stored after a push.
    virtual QStringList valueColumns() const = 0;
    /// The fields of a record that a download asks for: those its map reads
    /// (the value columns carry the record's field names, beside
    /// "local_id" and "id") and the version's "updated"; the server's own
    /// (the collection's names, "created", "user") are left out.
    QString downloadFields() const;
    /// Whether a pull links same-named local rows to records (categories).
    virtual bool linksByName() const { return false; }
    /// A copy of its own, for a database job that may outlive the owner of
    /// this description.
    virtual std::shared_ptr<const EntitySyncConfigBase> clone() const = 0;
};

// A kind's full description, generic over its entity type.
template <typename T> class EntitySyncConfig : public EntitySyncConfigBase
{
public:
    /// The entity's record body.
    virtual QJsonObject toPocketBaseMap(const T &entity) const = 0;
    /// Stores the backend id in the entity.
    virtual void setPbId(T &entity, const QString &pbId) const = 0;
    /// Stores the synchronised flag in the entity (categories have none).
    virtual void setSynced(T &entity, bool synced) const = 0;
    /// The entity of a table row.
    virtual T fromRow(const SqlRow &row) const = 0;
    /// The entity as a row of its table (the compared value columns at least).
    virtual SqlRow toRow(const T &entity) const = 0;
    /// The entity's backend id.
    virtual std::optional<QString> pbIdOf(const T &entity) const = 0;
    /// The entity's local row id.
    virtual qint64 localIdOf(const T &entity) const = 0;

    QJsonObject bodyFromRow(const SqlRow &row) const override { return toPocketBaseMap(fromRow(row)); }
    void readRow(const SqlRow &row) const override { fromRow(row); }
};

class TransactionSyncConfig : public EntitySyncConfig<Transaction>
{
public:
    std::shared_ptr<const EntitySyncConfigBase> clone() const override
    {
        return std::make_shared<TransactionSyncConfig>(*this);
    }
    QString tableName() const override { return QStringLiteral("transactions"); }
    QString collectionName() const override { return QStringLiteral("transactions_sync"); }
    SqlRow recordToDownloadMap(const QJsonObject &record) const override;
    SqlRow buildInsertRow(const SqlRow &downloadMap, const QString &userId) const override;
    QStringList valueColumns() const override;
    QJsonObject toPocketBaseMap(const Transaction &t) const override { return SyncBodies::transaction(t); }
    void setPbId(Transaction &t, const QString &pbId) const override { t.pbId = pbId; }
    void setSynced(Transaction &t, bool synced) const override { t.isSynced = synced; }
    Transaction fromRow(const SqlRow &row) const override { return Transaction::fromSqliteMap(row); }
    SqlRow toRow(const Transaction &t) const override { return t.toSqliteMap(); }
    std::optional<QString> pbIdOf(const Transaction &t) const override { return t.pbId; }
    qint64 localIdOf(const Transaction &t) const override { return t.id.value_or(0); }
};

class BudgetSyncConfig : public EntitySyncConfig<Budget>
{
public:
    std::shared_ptr<const EntitySyncConfigBase> clone() const override
    {
        return std::make_shared<BudgetSyncConfig>(*this);
    }
    QString tableName() const override { return QStringLiteral("budgets"); }
    QString collectionName() const override { return QStringLiteral("budgets"); }
    SqlRow recordToDownloadMap(const QJsonObject &record) const override;
    SqlRow buildInsertRow(const SqlRow &downloadMap, const QString &userId) const override;
    QStringList valueColumns() const override;
    QJsonObject toPocketBaseMap(const Budget &b) const override { return SyncBodies::budget(b); }
    void setPbId(Budget &b, const QString &pbId) const override { b.pbId = pbId; }
    void setSynced(Budget &b, bool synced) const override { b.isSynced = synced; }
    Budget fromRow(const SqlRow &row) const override { return Budget::fromSqliteMap(row); }
    SqlRow toRow(const Budget &b) const override { return b.toSqliteMap(); }
    std::optional<QString> pbIdOf(const Budget &b) const override { return b.pbId; }
    qint64 localIdOf(const Budget &b) const override { return b.id.value_or(0); }
};

class GoalSyncConfig : public EntitySyncConfig<Goal>
{
public:
    std::shared_ptr<const EntitySyncConfigBase> clone() const override
    {
        return std::make_shared<GoalSyncConfig>(*this);
    }
    QString tableName() const override { return QStringLiteral("goals"); }
    QString collectionName() const override { return QStringLiteral("goals"); }
    SqlRow recordToDownloadMap(const QJsonObject &record) const override;
    SqlRow buildInsertRow(const SqlRow &downloadMap, const QString &userId) const override;
    QStringList valueColumns() const override;
    QJsonObject toPocketBaseMap(const Goal &g) const override { return SyncBodies::goal(g); }
    void setPbId(Goal &g, const QString &pbId) const override { g.pbId = pbId; }
    void setSynced(Goal &g, bool synced) const override { g.isSynced = synced; }
    Goal fromRow(const SqlRow &row) const override { return Goal::fromSqliteMap(row); }
    SqlRow toRow(const Goal &g) const override { return g.toSqliteMap(); }
    std::optional<QString> pbIdOf(const Goal &g) const override { return g.pbId; }
    qint64 localIdOf(const Goal &g) const override { return g.id.value_or(0); }
};

class CategorySyncConfig : public EntitySyncConfig<SyncableCategory>
{
public:
    std::shared_ptr<const EntitySyncConfigBase> clone() const override
    {
        return std::make_shared<CategorySyncConfig>(*this);
    }
    QString tableName() const override { return QStringLiteral("categories"); }
    QString collectionName() const override { return QStringLiteral("categories"); }
    SqlRow recordToDownloadMap(const QJsonObject &record) const override;
    SqlRow buildInsertRow(const SqlRow &downloadMap, const QString &userId) const override;
    QStringList valueColumns() const override;
    bool linksByName() const override { return true; }
    QJsonObject toPocketBaseMap(const SyncableCategory &c) const override
    {
        return SyncBodies::category(c, c.category.userId);
    }
    void setPbId(SyncableCategory &c, const QString &pbId) const override { c.pbId = pbId; }
    void setSynced(SyncableCategory &, bool) const override {}
    SyncableCategory fromRow(const SqlRow &row) const override { return SyncableCategory::fromSqliteMap(row); }
    SqlRow toRow(const SyncableCategory &c) const override;
    std::optional<QString> pbIdOf(const SyncableCategory &c) const override { return c.pbId; }
    qint64 localIdOf(const SyncableCategory &c) const override { return c.localId; }
};
