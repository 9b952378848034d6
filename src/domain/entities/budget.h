#pragma once

#include "domain/entities/sql_row.h"

#include <QString>

#include <optional>

// A monthly spending limit for one expense category.
struct Budget
{
    std::optional<qint64> id;                   ///< local row id
    std::optional<QString> userId;              ///< owner's backend user id
    QString category;                           ///< name of the limited category
    qint64 amount = 0;                          ///< the limit in whole rupiah
    QString period = QStringLiteral("monthly"); ///< the only value written is "monthly"
    double warningThreshold = 0.8;              ///< fraction of the limit that raises a warning
    std::optional<QString> pbId;                ///< backend record id
    bool isSynced = false;                      ///< the backend holds the row's current values
    bool isDeleted = false;                     ///< deleted here, waiting for the remote delete

    // Reads a row of "budgets"; raises RowTypeError.
    static Budget fromSqliteMap(const SqlRow &row);
    // The row for insert and update; "id" only when set, first.
    SqlRow toSqliteMap() const;
};
