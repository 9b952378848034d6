#pragma once

#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "presentation/dashboard/budget_figures.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

class BudgetNotifier;
class CategoryNotifier;
class TransactionNotifier;

// The budget card's figures: this month's use of all budgets, the daily
// safe amount, and the rows of the first two budgets. Recomputed from the
// budget holder, this month's transactions and today's date whenever one of
// them changes (a new day included); the expense categories give the row
// icons and are read, not followed, once they have loaded.
class BudgetProgressCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QColor usageColor READ usageColor NOTIFY changed)
    Q_PROPERTY(double usageBar READ usageBar NOTIFY changed)
    Q_PROPERTY(QString spentText READ spentText NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
    Q_PROPERTY(QString dailySafeText READ dailySafeText NOTIFY changed)
    Q_PROPERTY(int daysLeft READ daysLeft NOTIFY changed)
    Q_PROPERTY(QString daysLeftText READ daysLeftText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int moreCount READ moreCount NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
public:
    static constexpr int shownRows = 2;

    explicit BudgetProgressCardController(QObject *parent = nullptr);

    /// "loading", "error", "empty" (no budget) or "data".
    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QString percentText() const;
    QColor usageColor() const { return m_summary.total.color; }
    double usageBar() const { return qBound(0.0, m_summary.total.ratio, 1.0); }
    QString spentText() const;
    QString limitText() const;
    QString dailySafeText() const;
    int daysLeft() const { return m_summary.daysLeft; }
    QString daysLeftText() const;
    QVariantList rows() const { return m_rows; }
    int moreCount() const { return m_moreCount; }
    QString moreText() const;

    /// One budget's row: category, iconKey, iconColor (invalid: the theme's
    /// primary), percentText, color, bar, pulses, spentText, limitText.
    static QVariantMap row(const Budget &budget, const BudgetFigures::BudgetUse &use,
                           const QList<Category> &expenseCategories);

Q_SIGNALS:
    void changed();

private:
    void follow();
    void recompute();

    QPointer<BudgetNotifier> m_budgets;
    QPointer<TransactionNotifier> m_transactions;
    QPointer<CategoryNotifier> m_categories;
    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    BudgetFigures::Summary m_summary;
    QVariantList m_rows;
    int m_moreCount = 0;
};
