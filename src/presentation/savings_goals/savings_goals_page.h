#pragma once

#include "domain/entities/goal.h"
#include "presentation/widgets/holder_page.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

class GoalNotifier;

// The rules of the goals page, the goal form and the saving sheet.
namespace GoalRules {

/// What the goal still needs: target - saved within 0 ... max(target, 0),
/// without overflow for any stored values.
qint64 remaining(qint64 target, qint64 saved);
/// The goal form's messages, or the empty text when the field is valid.
QString nameError(const QString &name);
QString amountError(const QString &text);
/// The saving sheet's message for `text` against the cash balance and the
/// goal's remaining amount, first failing rule first; empty when accepted.
QString allocationError(const QString &text, qint64 cashBalance, qint64 remaining);
/// The deadline as the form shows it: "dd MMMM yyyy" with Indonesian month names.
QString deadlineText(const QDateTime &deadline);
/// The colours the form offers, the first being a new goal's.
const QList<quint32> &goalColors();

} // namespace GoalRules

// The goals page: the summing-up card, every goal's row with its status,
// the cash balance, and the create, change, delete and saving actions with
// their toasts. Goes with the page: an outcome arriving after the page
// closed shows nothing.
class SavingsGoalsPageController : public HolderPageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalSavedText READ totalSavedText NOTIFY changed)
    Q_PROPERTY(QString collectedText READ collectedText NOTIFY changed)
    Q_PROPERTY(QString totalTargetText READ totalTargetText NOTIFY changed)
    Q_PROPERTY(double summaryBar READ summaryBar NOTIFY changed)
    Q_PROPERTY(bool summaryReached READ summaryReached NOTIFY changed)
    // Digit text: QML numbers round above 2^53.
    Q_PROPERTY(QString cashBalance READ cashBalanceText NOTIFY changed)
public:
    explicit SavingsGoalsPageController(QObject *parent = nullptr);

    QString totalSavedText() const;
    QString collectedText() const;
    QString totalTargetText() const;
    double summaryBar() const;
    bool summaryReached() const { return m_totalTarget >= 1 && m_totalSaved >= m_totalTarget; }
    /// Income minus expense over all transactions (a saving is one of the
    /// expenses, so it counts once); 0 while the list loads or failed.
    qint64 cashBalance() const;
    QString cashBalanceText() const { return QString::number(cashBalance()); }
    /// The summing-up percent: 100 x saved / target truncated, not capped; 0 without a target.
    qint64 summaryPercent() const;

    /// One goal's row on `today`: the card's fields plus localId, savedText
    /// with the percent, and canSave (saved below target).
    static QVariantMap row(const Goal &goal, const QDate &today);

    /// The form's save: a new goal without `localId` (< 1), else the goal with
    /// that id as the holder holds it now. `amount` is digit text, `deadline` ISO text.
    Q_INVOKABLE void saveGoal(qint64 localId, const QString &name, const QString &amount, const QString &deadline,
                              const QString &iconName, double colorValue);
    Q_INVOKABLE void deleteGoal(qint64 localId);
    /// The saving sheet's confirmation: `amount` (digit text) into the goal with that id.
    Q_INVOKABLE void allocate(qint64 localId, const QString &amount);
    /// The same, awaitable (tests). Never raise: failures become the error toast.
    QCoro::Task<> runSave(qint64 localId, QString name, qint64 amount, QDateTime deadline, QString iconName,
                          qint64 colorValue);
    QCoro::Task<> runDelete(qint64 localId);
    QCoro::Task<> runAllocate(qint64 localId, qint64 amount);

private:
    void follow();
    void recompute();

    QPointer<GoalNotifier> m_goals;
    qint64 m_totalSaved = 0;
    qint64 m_totalTarget = 0;
};

// The goal form's state: the goal it started from, the deadline, icon and
// colour chosen, and the two fields' messages, checked only on save.
class GoalFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 goalId READ goalId WRITE setGoalId NOTIFY loaded)
    Q_PROPERTY(bool isNew READ isNew NOTIFY loaded)
    Q_PROPERTY(QString initialName READ initialName NOTIFY loaded)
    Q_PROPERTY(QString initialAmount READ initialAmount NOTIFY loaded)
    Q_PROPERTY(QString deadlineText READ deadlineText NOTIFY deadlineChanged)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY iconChanged)
    Q_PROPERTY(double colorValue READ colorValueNumber WRITE setColorValueNumber NOTIFY colorChanged)
    Q_PROPERTY(QVariantList icons READ icons CONSTANT)
    Q_PROPERTY(QVariantList colors READ colors CONSTANT)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY errorsChanged)
public:
    explicit GoalFormController(QObject *parent = nullptr);

    qint64 goalId() const { return m_goal && m_goal->id ? *m_goal->id : 0; }
    /// Starts from the holder's goal with that id (< 1: a new goal).
    void setGoalId(qint64 id);
    /// Starts from `goal` (tests and C++ callers).
    void setGoal(const std::optional<Goal> &goal);
    bool isNew() const { return !m_goal; }
    QString initialName() const { return m_goal ? m_goal->name : QString(); }
    QString initialAmount() const;
    QDateTime deadline() const { return m_deadline; }
    QString deadlineText() const { return GoalRules::deadlineText(m_deadline); }
    QString iconName() const { return m_iconName; }
    void setIconName(const QString &key);
    qint64 colorValue() const { return m_colorValue; }
    double colorValueNumber() const { return double(m_colorValue); }
    void setColorValueNumber(double value);
    QVariantList icons() const;
    QVariantList colors() const;
    QString nameError() const { return m_nameError; }
    QString amountError() const { return m_amountError; }

    /// The date picker's days, as "yyyy-MM-dd" texts: firstDate (yesterday),
    /// lastDate (now + 3650 days) and initialDate (the deadline, today when it
    /// has passed, the last day when it lies beyond).
    Q_INVOKABLE QVariantMap pickerArgs() const;
    /// A day chosen in the picker ("yyyy-MM-dd"): the deadline becomes its
    /// local midnight.
    Q_INVOKABLE void pickDate(const QString &day);
    /// The save button's checks; the values to hand over (goalId, name trimmed,
    /// amount as digit text, deadline as ISO text, iconName, colorValue) or an empty map.
    Q_INVOKABLE QVariantMap validate(const QString &name, const QString &amountText);

Q_SIGNALS:
    void loaded();
    void deadlineChanged();
    void iconChanged();
    void colorChanged();
    void errorsChanged();

private:
    std::optional<Goal> m_goal;
    QDateTime m_deadline;
    QString m_iconName = QStringLiteral("target");
    qint64 m_colorValue = 0;
    QString m_nameError;
    QString m_amountError;
};

// The saving sheet: the goal's remaining amount and the cash balance handed
// over when it opened, and the amount's message, checked only on confirm.
class AllocateSavingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 goalId READ goalId WRITE setGoalId NOTIFY loaded)
    Q_PROPERTY(QString cashBalance READ cashBalanceText WRITE setCashBalanceText NOTIFY loaded)
    Q_PROPERTY(bool reached READ reached NOTIFY loaded)
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString reachedText READ reachedText NOTIFY loaded)
    Q_PROPERTY(QString cashText READ cashText NOTIFY loaded)
    Q_PROPERTY(bool cashNegative READ cashNegative NOTIFY loaded)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY loaded)
    Q_PROPERTY(QString amountError READ amountError NOTIFY amountErrorChanged)
public:
    explicit AllocateSavingsController(QObject *parent = nullptr);

    qint64 goalId() const { return m_goal.id.value_or(0); }
    void setGoalId(qint64 id);
    void setGoal(const Goal &goal);
    QString cashBalanceText() const { return QString::number(m_cash); }
    void setCashBalanceText(const QString &digits);
    void setCashBalance(qint64 cash);
    qint64 remaining() const { return GoalRules::remaining(m_goal.targetAmount, m_goal.currentAmount); }
    bool reached() const { return remaining() < 1; }
    QString title() const;
    QString reachedText() const;
    QString cashText() const;
    bool cashNegative() const { return m_cash < 0; }
    QString remainingText() const;
    QString amountError() const { return m_amountError; }

    /// The confirm button's check: the amount as digit text, or the empty text (its message shows).
    Q_INVOKABLE QString validate(const QString &amountText);

Q_SIGNALS:
    void loaded();
    void amountErrorChanged();

private:
    Goal m_goal;
    qint64 m_cash = 0;
    QString m_amountError;
};
