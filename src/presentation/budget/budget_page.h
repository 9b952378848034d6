#pragma once

#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "presentation/dashboard/budget_figures.h"
#include "presentation/widgets/holder_page.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

class BudgetNotifier;
class CategoryNotifier;
class TransactionNotifier;

// The rules of the budget page and its form, kept apart from the holders.
namespace BudgetRules {

// A row's status against its own warning line.
enum class Status { safe, near, over };

/// over at a ratio of at least 1, near at the warning threshold (read in whole
/// millionths, as the budget check reads it; equal counts), else safe.
Status status(qint64 spent, qint64 limit, double threshold);
QString statusKey(Status status);
QString statusText(Status status);

/// The digits of an amount field ("1.500.000") as a whole number: trimmed,
/// every "." removed, then only digits (a leading "-" allowed); none otherwise
/// or beyond AmountLimit::max on either side of 0.
std::optional<qint64> parseAmount(const QString &text);
/// The budget form's amount message, or the empty text when the amount is valid.
QString amountError(const QString &text);
/// The threshold's percent label ("80%"), cut from whole millionths.
QString thresholdText(double threshold);
/// A threshold snapped to the slider's ten stops 0.50 ... 0.95.
double snapThreshold(double value);

} // namespace BudgetRules

// The budget page: this month's use of all budgets, every budget's row with
// its status, and the add, change and delete actions with their toasts. The
// figures are computed once per change of the budgets, this month's
// transactions, the expense categories or the day. Goes with the page: an
// outcome arriving after the page closed shows nothing.
class BudgetPageController : public HolderPageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor usageColor READ usageColor NOTIFY changed)
    Q_PROPERTY(double usageBar READ usageBar NOTIFY changed)
    Q_PROPERTY(QString dailySafeText READ dailySafeText NOTIFY changed)
    Q_PROPERTY(QString daysLeftText READ daysLeftText NOTIFY changed)
    Q_PROPERTY(QString spentText READ spentText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString limitText READ limitText NOTIFY changed)
public:
    explicit BudgetPageController(QObject *parent = nullptr);

    QColor usageColor() const { return m_summary.total.color; }
    double usageBar() const { return qBound(0.0, m_summary.total.ratio, 1.0); }
    QString dailySafeText() const;
    QString daysLeftText() const;
    QString spentText() const;
    QString percentText() const;
    QString limitText() const;

    /// One budget's row: localId, category, glyph, status, statusText, statusBold,
    /// bar, spentText, spentBold, limitText, outlineWidth.
    static QVariantMap row(const Budget &budget, const BudgetFigures::BudgetUse &use,
                           const QList<Category> &expenseCategories);

    /// The form's save: a new budget without `localId` (< 1), else the budget
    /// with that local id as the holder holds it now. `amount` is digit text.
    Q_INVOKABLE void saveBudget(qint64 localId, const QString &category, const QString &amount, double threshold,
                                const QString &period);
    /// Deletes the budget with that local id (after the confirmation).
    Q_INVOKABLE void deleteBudget(qint64 localId);
    /// The same, awaitable (tests). Never raise: failures become the error toast.
    QCoro::Task<> runSave(qint64 localId, QString category, qint64 amount, double threshold, QString period);
    QCoro::Task<> runDelete(qint64 localId);

private:
    void follow();
    void recompute();

    QPointer<BudgetNotifier> m_budgets;
    QPointer<TransactionNotifier> m_transactions;
    QPointer<CategoryNotifier> m_categories;
    BudgetFigures::Summary m_summary;
};

// The budget form's state: the chosen category and its icon, the threshold,
// the period and the amount's message. It checks only when asked to save.
class BudgetFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 budgetId READ budgetId WRITE setBudgetId NOTIFY loaded)
    Q_PROPERTY(bool isNew READ isNew NOTIFY loaded)
    Q_PROPERTY(QString initialAmount READ initialAmount NOTIFY loaded)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY categoryChanged)
    Q_PROPERTY(int categoryGlyph READ categoryGlyph NOTIFY categoryChanged)
    Q_PROPERTY(double warningThreshold READ warningThreshold WRITE setWarningThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(QString thresholdText READ thresholdText NOTIFY thresholdChanged)
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(QVariantList periodItems READ periodItems CONSTANT)
    Q_PROPERTY(QString amountError READ amountError NOTIFY amountErrorChanged)
public:
    explicit BudgetFormController(QObject *parent = nullptr);

    qint64 budgetId() const { return m_budgetId; }
    /// Starts from the holder's budget with that local id (< 1: a new budget).
    void setBudgetId(qint64 id);
    /// Starts from `budget` (tests and C++ callers).
    void setBudget(const std::optional<Budget> &budget);
    bool isNew() const { return !m_budget; }
    QString initialAmount() const;
    QString selectedCategory() const { return m_category; }
    /// The chosen category's glyph; 0 while none is known (the placeholder shows).
    int categoryGlyph() const { return m_glyph; }
    double warningThreshold() const { return m_threshold; }
    void setWarningThreshold(double value);
    QString thresholdText() const { return BudgetRules::thresholdText(m_threshold); }
    QString period() const { return m_period; }
    void setPeriod(const QString &period);
    QVariantList periodItems() const;
    QString amountError() const { return m_amountError; }

    /// The icon of the chosen name from the expense categories (after the first frame).
    Q_INVOKABLE void lookupCategoryInfo();
    /// The slider moved: the threshold becomes the nearest of its ten stops.
    Q_INVOKABLE void moveThreshold(double value) { setWarningThreshold(BudgetRules::snapThreshold(value)); }
    /// The picker's choice.
    Q_INVOKABLE void pickCategory(const QString &name, int glyph);
    /// The save button's checks in order: the category (a toast, nothing
    /// else), then the amount (its message). The values to hand over
    /// (category, amount as digit text, threshold, period), or an empty map.
    Q_INVOKABLE QVariantMap validate(const QString &amountText);

Q_SIGNALS:
    void loaded();
    void categoryChanged();
    void thresholdChanged();
    void periodChanged();
    void amountErrorChanged();

private:
    void setAmountError(const QString &error);

    qint64 m_budgetId = 0;
    std::optional<Budget> m_budget;
    QString m_category;
    int m_glyph = 0;
    double m_threshold = 0.8;
    QString m_period = QStringLiteral("monthly");
    QString m_amountError;
};
