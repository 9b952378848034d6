/*
 * Turns the goal holder's list into the texts, colours and bar lengths of at most two card rows.
 * follow() ties the controller to the goal holder in force, and recompute() rebuilds the state,
 * the rows and the count of goals left out, then emits changed() once for all of them. row() and
 * cardRows() get the day as an argument and read nothing the controller holds.
 */
#include "presentation/dashboard/widgets/savings_goals_card_controller.h"

#include "core/clock.h"
#include "core/day_change.h"
#include "core/utils/currency_formatter.h"
#include "presentation/dashboard/goal_status.h"
#include "presentation/app/app.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_follow.h"

SavingsGoalsCardController::SavingsGoalsCardController(QObject *parent) : QObject(parent)
{
    if (App *app = App::instance())
        connect(app, &App::goalProviderChanged, this, &SavingsGoalsCardController::follow);
    connect(DayChange::instance(), &DayChange::dayChanged, this, &SavingsGoalsCardController::recompute);
    // The connections only report later changes, so a holder already in force is picked up here.
    follow();
}

QString SavingsGoalsCardController::moreText() const
{
    return QStringLiteral("Lihat %1 Target Lainnya").arg(m_moreCount);
}

QVariantMap SavingsGoalsCardController::row(const Goal &goal, const QDate &today)
{
    const GoalStatus::StatusLine line = GoalStatus::statusLine(goal, today);
    const bool reached = GoalStatus::reached(goal);
    // The bar is held to 0..1 and the percent text is not bounded here: a progress of 1.3 fills
    // the bar and no more.
    return {
        {QStringLiteral("name"), goal.name},
        {QStringLiteral("codePoint"), int(GoalStatus::iconCodePoint(goal.iconName))},
        {QStringLiteral("goalColor"), GoalStatus::color(goal)},
        {QStringLiteral("percentText"), QString::number(GoalStatus::percent(goal)) + QLatin1Char('%')},
        {QStringLiteral("accentColor"), GoalStatus::accentColor(goal)},
        {QStringLiteral("reached"), reached},
        {QStringLiteral("bar"), qBound(0.0, GoalStatus::progress(goal), 1.0)},
        {QStringLiteral("statusText"), line.text},
        {QStringLiteral("statusRole"), line.color.role},
        {QStringLiteral("statusColor"), line.color.fixed},
        {QStringLiteral("statusOpacity"), line.color.opacity},
        {QStringLiteral("statusBold"), line.bold},
        {QStringLiteral("savedText"), CurrencyFormat::full(goal.currentAmount)},
        {QStringLiteral("targetText"), QStringLiteral("Target: ") + CurrencyFormat::full(goal.targetAmount)},
    };
}

QVariantList SavingsGoalsCardController::cardRows(const QList<Goal> &goals, const QDate &today)
{
    QVariantList rows;
    // The order holds positions in `goals`, not goals, hence the double lookup below.
    const QList<qsizetype> order = GoalStatus::cardOrder(goals, today);
    for (qsizetype i = 0; i < order.size() && i < shownRows; ++i)
        rows.append(row(goals.at(order.at(i)), today));
    return rows;
}

void SavingsGoalsCardController::follow()
{
    App *app = App::instance();
    GoalNotifier *goals = app ? app->goalProvider() : nullptr;
    HolderFollow::follow(m_goals, goals, this, &SavingsGoalsCardController::recompute);
    recompute();
}

void SavingsGoalsCardController::recompute()
{
    // Emptied first, so that a state other than "data" shows no rows or count from the last run.
    m_rows.clear();
    m_moreCount = 0;
    m_state = HolderFollow::screenState(m_goals, QStringLiteral("Gagal memuat target menabung: "), m_errorText, true);
    if (m_state == QLatin1String("data")) {
        const QList<Goal> &goals = m_goals->state().items;
        m_rows = cardRows(goals, Clock::today());
        // Five goals give 3; a single goal gives 1 - 2 = -1, which is raised to 0.
        m_moreCount = int(qMax<qsizetype>(0, goals.size() - shownRows));
    }
    Q_EMIT changed();
}
