#pragma once

#include "domain/entities/sql_row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One movement of money. Built with designated initialisers:
// Transaction{.userId = u, .amount = 50000, .isExpense = true,
//             .category = "Makanan", .date = now}.
struct Transaction
{
    std::optional<qint64> id;      ///< local row id; none before the first insert
    std::optional<QString> userId; ///< owner's backend user id
    qint64 amount = 0;             ///< whole rupiah
    // The three flags sit side by side (one word, not three): a large
    // account holds every row in memory.
    bool isExpense = true;       ///< false for an income
    bool isSynced = false;       ///< the backend holds the row's current values
    bool isDeleted = false;      ///< deleted here, waiting for the remote delete
    QString category;            ///< the category's name
    QDateTime date;              ///< when the money moved (local time on this device)
    std::optional<QString> note; ///< free note
    std::optional<QString> pbId; ///< backend record id; none until first pushed

    // Reads a row of "transactions"; raises RowTypeError or DateFormatError.
    static Transaction fromSqliteMap(const SqlRow &row);
    // The row for insert and update; "id" only when set, first.
    SqlRow toSqliteMap() const;
    // Negative when `a` sorts before `b` newest first (later instant, then higher id).
    static int compareNewestFirst(const Transaction &a, const Transaction &b);
};
// Rows move in memory as plain bytes when a list of them grows (each member
// is a Qt value type or an optional of one).
Q_DECLARE_TYPEINFO(Transaction, Q_RELOCATABLE_TYPE);
