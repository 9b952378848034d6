#pragma once

#include "domain/entities/sql_row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A savings goal.
struct Goal
{
    std::optional<qint64> id;                    ///< local row id
    std::optional<QString> userId;               ///< owner's backend user id
    QString name;                                ///< the goal's name
    qint64 targetAmount = 0;                     ///< amount to reach, whole rupiah
    qint64 currentAmount = 0;                    ///< amount saved so far, whole rupiah
    QDateTime deadline;                          ///< the day by which the goal should be reached
    QString iconName = QStringLiteral("target"); ///< key of the goal's icon
    qint64 colorValue = 0;                       ///< 32-bit ARGB
    std::optional<QString> pbId;                 ///< backend record id
    bool isSynced = false;                       ///< the backend holds the row's current values
    bool isDeleted = false;                      ///< deleted here, waiting for the remote delete

    // Reads a row of "goals"; raises RowTypeError or DateFormatError.
    static Goal fromSqliteMap(const SqlRow &row);
    // The row for insert and update; "id" only when set, first.
    SqlRow toSqliteMap() const;
};
