#pragma once

#include "presentation/providers/entity_models.h"
#include "presentation/providers/list_state.h"
#include "presentation/providers/row_reconcile.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class LocalDbService;
class SyncService;

// `categoryProvider`: the signed-in user's live categories in the table's
// order, with the expense and income lists the pickers read. Made once for
// the process; a change of user only reloads it. The list changes only
// through the reload after a SQLite write.
class CategoryNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.categoryProvider")
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(ListModelBase *expenseCategories READ expenseModel CONSTANT)
    Q_PROPERTY(ListModelBase *incomeCategories READ incomeModel CONSTANT)
public:
    CategoryNotifier(LocalDbService *db, SyncService *sync, QObject *parent = nullptr);

    /// The signed-in user changed (any new value): reloads for `userId`,
    /// or shows an empty list for none.
    void setUser(const std::optional<QString> &userId);
    /// Reads the user's live categories. Never raises.
    QCoro::Task<> loadCategories(QString userId);
    /// Inserts a category of the user, reloads, starts its push. Raises storage failures.
    QCoro::Task<> addCategory(QString name, bool isExpense, QString iconName, QColor color);
    /// Marks a category deleted, reloads, starts the remote delete. Raises storage failures.
    QCoro::Task<> deleteCategory(qint64 id);

    const ListState<Category> &state() const { return m_state; }
    /// `expenseCategoriesProvider` and `incomeCategoriesProvider`.
    QList<Category> expenseCategories() const;
    QList<Category> incomeCategories() const;
    bool isLoading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.isError(); }
    QString errorText() const { return m_state.error; }
    CategoryListModel *model() { return &m_model; }
    CategoryListModel *expenseModel() { return &m_expense; }
    CategoryListModel *incomeModel() { return &m_income; }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ListState<Category> state);
    // Brings the list in line with `userId`'s rows written since the last look.
    QCoro::Task<> followChanges(QString userId);

    LocalDbService *m_db;
    QPointer<SyncService> m_sync;
    std::optional<QString> m_userId;
    quint64 m_generation = 0;
    RowReconcile::ListFollower m_follower;
    ListState<Category> m_state;
    RowReconcile::Places<Category, RowReconcile::TableOrder<Category>> m_places;
    CategoryListModel m_model;
    CategoryListModel m_expense;
    CategoryListModel m_income;
};
