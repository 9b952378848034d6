/*
 * Converts chat messages to and from table rows, with the timestamp stored as text through
 * DateText. Values are written by position, in the order of chatMessageColumns(), with id and its
 * column left out together.
 */
#include "domain/entities/chat_message.h"

#include "domain/entities/date_text.h"
#include "domain/entities/entity_columns.h"

using namespace SqlRead;

ChatMessage ChatMessage::fromSqliteMap(const SqlRow &row)
{
    ChatMessage m;
    m.id = optionalInt(row, u"id");
    m.userId = requireText(row, u"user_id");
    m.text = requireText(row, u"text");
    m.isUser = requireFlag(row, u"is_user");
    // The throwing parser is used, so unreadable text stops the read instead of leaving an invalid
    // timestamp.
    m.timestamp = DateText::parse(requireText(row, u"timestamp"));
    m.imagePath = optionalText(row, u"image_path");
    return m;
}

SqlRow ChatMessage::toSqliteMap() const
{
    using namespace EntityColumns;
    QVariantList values;
    values.reserve(6);
    if (id)
        values.append(*id);
    values.append(userId);
    values.append(text);
    values.append(flagValue(isUser));
    values.append(DateText::format(timestamp));
    values.append(optionalValue(imagePath));
    return SqlRow(id ? chatMessageColumns() : withoutId(chatMessageColumns()), std::move(values));
}
