#pragma once

#include "presentation/summary/summary_figures.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <optional>

class CategoryNotifier;
class TransactionNotifier;

// The category charts card: this month's totals per category of the shown
// type, and the user's choices on the card (page, type, selected name),
// which stay across new data. Without a choice the largest entry is the
// selected one. A chosen name that no longer names an entry marks nothing,
// while the centre falls back to the largest entry.
class CategoryChartsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool showExpense READ showExpense WRITE setShowExpense NOTIFY changed)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY changed)
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY currentPageChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY currentPageChanged)
    /// Every entry: name, totalText, value (drawn, never below 0), hasCategory,
    /// color (invalid: none), iconKey, fallbackSlot, selected, shareText, share.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    /// The first four entries, with barLabel and barValue besides.
    Q_PROPERTY(QVariantList topEntries READ topEntries NOTIFY changed)
    Q_PROPERTY(double barMax READ barMax NOTIFY changed)
    Q_PROPERTY(QVariantMap centre READ centre NOTIFY changed)
public:
    static constexpr int pageCount = 2;

    explicit CategoryChartsController(QObject *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool showExpense() const { return m_showExpense; }
    /// A change of type clears the selection.
    void setShowExpense(bool expense);
    QString selectedKey() const { return m_selected.value_or(QString()); }
    /// The user picked `name` (a pie section or a chip).
    Q_INVOKABLE void select(const QString &name);
    /// Selects the entry at `index` when there is one; anything else keeps the selection.
    Q_INVOKABLE void selectIndex(int index);

    bool hasEntries() const { return !m_entries.isEmpty(); }
    QString emptyText() const;
    QString pageTitle() const;
    QString badgeText() const;
    QVariantList entries() const { return m_rows; }
    QVariantList topEntries() const { return m_rows.mid(0, SummaryFigures::topCount); }
    double barMax() const { return m_barMax; }
    QVariantMap centre() const { return m_centre; }

    /// Replaces the holders' data (tests and the benchmark).
    void setData(const QList<Transaction> &transactions, const QList<Category> &categories);

Q_SIGNALS:
    void changed();
    void currentPageChanged();

private:
    void follow();
    void reload();
    void rebuild();

    QPointer<TransactionNotifier> m_transactions;
    QPointer<CategoryNotifier> m_categories;
    // The month's totals of both types: a type switch needs no rows, and
    // the holder's list is not kept, so its next added row is not a copy.
    SummaryFigures::EntriesByType m_byType;
    QList<Category> m_categoryList;
    int m_currentPage = 0;
    bool m_showExpense = true;
    std::optional<QString> m_selected;
    QList<SummaryFigures::Entry> m_entries;
    QVariantList m_rows;
    QVariantMap m_centre;
    double m_barMax = SummaryFigures::emptyBarMax;
};
