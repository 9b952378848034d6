#pragma once

#include "domain/entities/sql_row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One message of the assistant chat; kept on this device only.
struct ChatMessage
{
    std::optional<qint64> id;         ///< local row id; none until inserted
    QString userId;                   ///< owner's backend user id
    QString text;                     ///< the message text
    bool isUser = true;               ///< false for the assistant's answer
    QDateTime timestamp;              ///< when the message was made
    std::optional<QString> imagePath; ///< attached receipt image

    // Reads a row of "chat_messages"; raises RowTypeError or DateFormatError.
    static ChatMessage fromSqliteMap(const SqlRow &row);
    // The row for insert; "id" only when set, first.
    SqlRow toSqliteMap() const;
};
