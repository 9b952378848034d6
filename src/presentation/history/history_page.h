#pragma once

#include "presentation/providers/entity_models.h"

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"
#include "presentation/history/history_filter.h"
#include "presentation/providers/list_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class CategoryNotifier;
class TransactionNotifier;

// The history's rows: the transactions that pass the filters, in the
// holder's order, each with what its card shows. A filter change resets the
// model once; a change of the holder's list reaches views row by row.
// Roles: those of the holder's list (localId, amount, isExpense, category,
// date, note, ...) and title, dateText, noteText, amountText, glyph,
// glyphColor, colorRole.
class HistoryListModel : public ListModelBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history page")
public:
    // The holder's list roles come first (TransactionRows), then the card's own.
    enum Role {
        Title = TransactionRows::IsSynced + 1,
        DateText,
        NoteText,
        AmountText,
        GlyphRole,
        GlyphColor,
        ColorRole
    };
    using ListModelBase::ListModelBase;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Holds the rows of `source` at `kept` (ascending) after one reset.
    void resetTo(QList<Transaction> source, const QList<int> &kept);
    /// The same, telling views which rows came, went or changed.
    void diffTo(QList<Transaction> source, const QList<int> &kept);
    /// The categories the cards take their looks from.
    void setCategories(QList<Category> categories);

private:
    // The shown rows point into the list they were taken from, which the
    // model shares (never copies, never changes): a filter change builds a
    // list of pointers, whatever the rows hold.
    using Rows = QList<const Transaction *>;
    static Rows rowsOf(const QList<Transaction> &source, const QList<int> &kept);

    QList<Transaction> m_source;
    Rows m_rows;
    QList<Category> m_categories;
};

// The history tab's state and rules: the search text, the type and category
// filters, the pill row and the filtered list, read from the transaction and
// category holders in force (followed when the session replaces them). The
// page writes nothing but the delete that a card asks for.
class HistoryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY filtersChanged)
    Q_PROPERTY(int typeFilter READ typeFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString categoryFilter READ categoryFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool hasCategoryFilter READ hasCategoryFilter NOTIFY filtersChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList pills READ pills NOTIFY pillsChanged)
    Q_PROPERTY(HistoryListModel *model READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY holderStateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY holderStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY holderStateChanged)
public:
    explicit HistoryController(QObject *parent = nullptr);

    QString searchQuery() const { return m_criteria.query; }
    void setSearchQuery(const QString &query);
    int typeFilter() const { return m_criteria.type; }
    QString categoryFilter() const { return m_criteria.category.value_or(QString()); }
    bool hasCategoryFilter() const { return m_criteria.category.has_value(); }
    bool filterActive() const { return m_criteria.active(); }
    const HistoryFilter::Criteria &criteria() const { return m_criteria; }

    /// The pills after "Semua": name, glyph and color of each.
    QVariantList pills() const { return m_pills; }
    HistoryListModel *model() { return &m_model; }
    int count() const { return m_model.rowCount(); }
    QString countText() const;
    bool loading() const;
    bool hasError() const;
    QString errorText() const;

    /// A type chip: that type, and no category.
    Q_INVOKABLE void selectType(int type);
    /// The "Semua" pill: no category.
    Q_INVOKABLE void clearCategory();
    /// A category pill: chosen, or cleared when it was the chosen one.
    Q_INVOKABLE void tapCategory(const QString &name);
    /// "Reset filter" and "Hapus semua filter": every filter off, the query empty.
    Q_INVOKABLE void resetFilters();
    /// A card's confirmed swipe: deletes through the holder, then the toast.
    /// Runs on when the page goes (the holder has already dropped the row).
    Q_INVOKABLE void deleteTransaction(qint64 id);
    /// The delete, awaitable (tests). Never raises.
    static QCoro::Task<> runDelete(QPointer<TransactionNotifier> holder, qint64 id);

Q_SIGNALS:
    void filtersChanged();
    void pillsChanged();
    void countChanged();
    void holderStateChanged();

private:
    void follow();
    void sourceChanged();
    void categoriesChanged();
    void refilter();
    void refreshPills();

    QPointer<TransactionNotifier> m_holder;
    QPointer<CategoryNotifier> m_categoryHolder;
    QList<Transaction> m_source;
    HistoryFilter::SearchTexts m_texts;
    // What the last filter over m_source kept, and for which criteria: a
    // narrower filter looks at those rows only.
    QList<int> m_kept;
    HistoryFilter::Criteria m_keptFor;
    QList<Category> m_categories;
    HistoryFilter::Criteria m_criteria;
    QVariantList m_pills;
    HistoryListModel m_model;
};
