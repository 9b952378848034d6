#pragma once

#include "domain/entities/goal.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

class GoalNotifier;

// The goals card: the two goals whose deadlines come first (by calendar
// days left, overdue first, ties in the holder's order) with their status
// lines. Recomputed from the goal holder whenever its list changes and
// again on a new day, when the days left and the status lines move.
class SavingsGoalsCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int moreCount READ moreCount NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
public:
    static constexpr int shownRows = 2;

    explicit SavingsGoalsCardController(QObject *parent = nullptr);

    /// "loading", "error", "empty" (no goal) or "data".
    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantList rows() const { return m_rows; }
    int moreCount() const { return m_moreCount; }
    QString moreText() const;

    /// One goal's row on the local day `today`: name, codePoint, goalColor,
    /// percentText, accentColor, reached, bar, statusText, statusRole,
    /// statusColor, statusOpacity, statusBold, savedText, targetText.
    static QVariantMap row(const Goal &goal, const QDate &today);
    /// The rows of the card, in its order.
    static QVariantList cardRows(const QList<Goal> &goals, const QDate &today);

Q_SIGNALS:
    void changed();

private:
    void follow();
    void recompute();

    QPointer<GoalNotifier> m_goals;
    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    QVariantList m_rows;
    int m_moreCount = 0;
};
