/*
 * Keeps one user's categories in memory in step with the SQLite table and passes local changes on
 * to the sync service. A change of user, an add and a delete all end in loadCategories, which has
 * followChanges hand the row follower the ways to read rows and apply them. The result lands in
 * the shared state, from which the expense and income lists are derived anew. Adding and deleting
 * write SQLite first, then reload, and only then start the remote work, whose end the caller does
 * not wait for.
 */
#include "presentation/providers/category_provider.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/text_limits.h"

namespace {
// Statement texts live outside the coroutines (GCC 12 cannot take a
// QStringLiteral inside a co_await expression).
const QString selectSql = QStringLiteral("SELECT * FROM categories WHERE user_id = ? AND is_deleted = 0");
// The row stays in the table, hidden from selectSql by is_deleted and marked as not synced.
const QString deleteSql = QStringLiteral("UPDATE categories SET is_deleted = 1, is_synced = 0 WHERE id = ?");
const QString tableName = QStringLiteral("categories");
// The insert, built outside the coroutine: GCC 12 mishandles an
// initializer-list row captured by a lambda inside a coroutine.
QCoro::Task<qint64> insertCategory(LocalDbService *db, const QString &uid, const QString &name, bool isExpense,
                                   const QString &iconName, qint64 argb)
{
    const SqlRow row{{QStringLiteral("user_id"), uid},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("is_expense"), qint64(isExpense ? 1 : 0)},
                     {QStringLiteral("icon_name"), iconName},
                     {QStringLiteral("color_value"), argb},
                     {QStringLiteral("is_synced"), qint64(0)},
                     {QStringLiteral("is_deleted"), qint64(0)}};
    // The row is copied into the job, so the reference parameters need to live only until this
    // call returns, not until the insert has run.
    return db->run([row](DbConnection &c) { return c.insert(tableName, row).lastInsertId; });
}
} // namespace

CategoryNotifier::CategoryNotifier(LocalDbService *db, SyncService *sync, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_sync(sync),
      m_follower(db->watchRows(tableName))
{}

void CategoryNotifier::setUser(const std::optional<QString> &userId)
{
    m_userId = userId;
    // Must change before the load starts, because the load notes the number at its start. A load
    // begun under 4 that wakes to find 5 drops its failure, and its look reports itself deferred.
    // Passing the same user again counts as a change too.
    ++m_generation;
    // Another user's list is read whole.
    m_follower.markMany();
    if (!userId) {
        setState(ListState<Category>::data({}));
        return;
    }
    Async::detach(loadCategories(*userId), lcApp(), QStringLiteral("CategoryNotifier: load:"));
}

void CategoryNotifier::setState(ListState<Category> state)
{
    m_state = std::move(state);
    if (!m_state.isData())
        m_follower.forget();
    // The places and the three models are built from m_state, so it has to be assigned first; the
    // signal goes last, when all of them agree.
    m_places.rebuild(m_state.items);
    m_model.setItems(m_state.items);
    m_expense.setItems(expenseCategories());
    m_income.setItems(incomeCategories());
    Q_EMIT stateChanged();
}

QList<Category> CategoryNotifier::expenseCategories() const
{
    QList<Category> out;
    for (const Category &c : m_state.items) {
        if (c.isExpense)
            out.append(c);
    }
    return out;
}

QList<Category> CategoryNotifier::incomeCategories() const
{
    QList<Category> out;
    for (const Category &c : m_state.items) {
        if (!c.isExpense)
            out.append(c);
    }
    return out;
}

QCoro::Task<> CategoryNotifier::loadCategories(QString userId)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    try {
        co_await followChanges(userId);
    } catch (const std::exception &e) {
        // A failure ends here as an error state, so callers awaiting this load carry on after a
        // failed read. It is shown only if the object still lives and the user has not changed
        // since.
        if (self && generation == m_generation)
            setState(ListState<Category>::failed(Errors::displayText(e)));
    }
}

QCoro::Task<> CategoryNotifier::followChanges(QString userId)
{
    const quint64 generation = m_generation;
    LocalDbService *db = m_db;
    RowReconcile::FollowTarget<Category> target = RowReconcile::tableTarget<Category, CategoryRows>(
        this, m_state, m_model, m_places,
        [this](QList<Category> list) { setState(ListState<Category>::data(std::move(list))); },
        [this] {
        // Runs instead of setState when the list was changed in place: tableTarget was given the
        // main model and the places, so only the two derived lists are refreshed here.
        m_expense.setItems(expenseCategories());
        m_income.setItems(incomeCategories());
        Q_EMIT stateChanged();
        });
    // A look begun for the previous user must not change this user's list.
    target.deferred = [this, generation] { return generation != m_generation; };
    // Captures live in the lambda object, not in the coroutine's frame; these are used only before
    // the wait.
    target.readAll = [db, userId]() -> QCoro::Task<QList<Category>> {
        const QList<SqlRow> rows = co_await db->query(selectSql, QVariantList() << userId);
        QList<Category> list;
        list.reserve(rows.size());
        for (const SqlRow &row : rows)
            list.append(Category::fromSqliteMap(row));
        co_return list;
    };
    target.readIds = [db, userId](QList<qint64> ids) {
        auto read = [ids, userId](DbConnection &c) {
            return RecordRows::storedRows<Category>(c, tableName, ids, userId, &Category::fromSqliteMap);
        };
        return db->run(std::move(read));
    };
    QCoro::Task<> looking = m_follower.follow(std::move(target));
    // No member is touched after this wait, so the check that the object still lives is left to
    // loadCategories.
    co_await std::move(looking);
}

QCoro::Task<> CategoryNotifier::addCategory(QString name, bool isExpense, QString iconName, QColor color)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    // A copy, as m_userId may change during the waits below.
    const QString uid = *m_userId;
    // Going through quint32 keeps the value positive: opaque red, 0xFFFF0000, is stored as
    // 4294901760, not as -65536.
    const qint64 argb = qint64(quint32(color.rgba()));
    {
        // The sheet stops at the backend's length; anything else is cut here.
        Category fitted{.name = name, .iconName = iconName};
        if (const std::optional<QString> cut = TextLimits::fit(fitted)) {
            qCWarning(lcApp).noquote() << "CategoryNotifier: " + *cut;
            // The parameters themselves are replaced, so the stored row and the pushed category
            // carry the same cut text.
            name = fitted.name;
            iconName = fitted.iconName;
        }
    }
    try {
        const qint64 id = co_await insertCategory(m_db, uid, name, isExpense, iconName, argb);
        if (!self)
            co_return;
        co_await loadCategories(uid);
        if (!self)
            co_return;
        // Built from the local values and the new id rather than looked up in the list, so the
        // push does not depend on the reload having succeeded.
        SyncableCategory wrapper{Category{.id = id,
                                          .userId = uid,
                                          .name = name,
                                          .isExpense = isExpense,
                                          .iconName = iconName,
                                          .colorValue = argb},
                                 std::nullopt, id};
        if (m_sync) {
            // The lambda captures nothing and takes its data as parameters, which are kept in the
            // coroutine's frame; the lambda itself is gone at the end of this block, while the
            // push may still be running.
            auto push = [](QPointer<SyncService> sync, SyncableCategory c) -> QCoro::Task<> {
                if (sync)
                    co_await sync->syncCategory(std::move(c));
            };
            Async::detach(push(m_sync, std::move(wrapper)), lcSync(), QStringLiteral("CategoryNotifier: push:"));
        }
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "Failed to add category: " + Errors::displayText(e);
        throw;
    }
}

QCoro::Task<> CategoryNotifier::deleteCategory(qint64 id)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    const QString uid = *m_userId;
    try {
        // If this write throws, neither the reload nor the remote delete starts.
        co_await m_db->execute(deleteSql, QVariantList() << id);
        if (!self)
            co_return;
        co_await loadCategories(uid);
        if (!self)
            co_return;
        if (m_sync)
            Async::detach(m_sync->deleteCategoryFromCloud(id), lcSync(),
                          QStringLiteral("CategoryNotifier: remote delete:"));
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "Failed to delete category: " + Errors::displayText(e);
        throw;
    }
}
