#include "presentation/providers/chat_history_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/chat_receipts.h"
#include "data/services/local_db_service/db_connection.h"
#include "data/services/local_db_service/local_db_service.h"

#include <QPointer>

namespace {
// Statement texts live outside the coroutines (GCC 12 cannot take a
// QStringLiteral inside a co_await expression).
const QString selectSql = QStringLiteral("SELECT * FROM chat_messages WHERE user_id = ? ORDER BY timestamp ASC");
const QString tableName = QStringLiteral("chat_messages");
QCoro::Task<qint64> insertRow(LocalDbService *db, SqlRow row)
{
    auto job = [row](DbConnection &c) { return c.insert(tableName, row).lastInsertId; };
    co_return co_await db->run(std::move(job));
}
} // namespace

ChatHistoryNotifier::ChatHistoryNotifier(LocalDbService *db, std::optional<QString> userId, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_userId(std::move(userId))
{
    Async::detach(loadMessages(), lcApp(), QStringLiteral("ChatHistoryNotifier: load:"));
}

QString ChatHistoryNotifier::chatReceiptsFolder()
{
    return ChatReceipts::folder();
}

void ChatHistoryNotifier::setMessages(QList<ChatMessage> list)
{
    m_messages = std::move(list);
    m_model.setItems(m_messages);
    Q_EMIT stateChanged();
}

QCoro::Task<> ChatHistoryNotifier::loadMessages()
{
    if (!hasUser()) {
        setMessages({});
        co_return;
    }
    QPointer self(this);
    try {
        const QList<SqlRow> rows = co_await m_db->query(selectSql, QVariantList() << *m_userId);
        QList<ChatMessage> list;
        list.reserve(rows.size());
        for (const SqlRow &row : rows)
            list.append(ChatMessage::fromSqliteMap(row));
        if (!self)
            co_return;
        // Messages added while the history was loading follow it.
        for (const ChatMessage &m : std::as_const(m_messages)) {
            if (!m.id)
                list.append(m);
        }
        setMessages(std::move(list));
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "Failed to load chat history from SQLite: " + Errors::displayText(e);
        if (self)
            setMessages({});
    }
}

QCoro::Task<ChatMessage> ChatHistoryNotifier::addMessage(QString text, bool isUser, std::optional<QString> imagePath)
{
    ChatMessage message;
    message.userId = m_userId.value_or(QString());
    message.text = text;
    message.isUser = isUser;
    message.timestamp = Clock::now();
    message.imagePath = imagePath;
    if (!hasUser())
        co_return message;
    QPointer self(this);
    {
        QList<ChatMessage> next = m_messages;
        next.append(message);
        setMessages(std::move(next));
    }
    const int position = int(m_messages.size()) - 1;
    try {
        const qint64 id = co_await insertRow(m_db, message.toSqliteMap());
        message.id = id;
        if (!self)
            co_return message;
        QList<ChatMessage> next = m_messages;
        // Find our message again: a clear may have emptied the list meanwhile.
        for (int i = qMin(position, int(next.size()) - 1); i >= 0; --i) {
            if (!next[i].id && next[i].timestamp == message.timestamp && next[i].text == message.text) {
                next[i].id = id;
                break;
            }
        }
        setMessages(std::move(next));
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "Failed to save chat message to SQLite: " + Errors::displayText(e);
    }
    co_return message;
}

QCoro::Task<std::optional<QString>> ChatHistoryNotifier::clearHistory()
{
    QPointer self(this);
    // The pictures of the stored rows come from the rows themselves, so a
    // list still loading, or one whose load failed, loses no copy.
    QStringList pictures;
    if (hasUser()) {
        // The rows go first: when they cannot, the list and the pictures stay
        // as they are, and the caller says so.
        try {
            const QString userId = *m_userId;
            auto deleteRows = [userId](DbConnection &db) {
                return ChatReceipts::deleteRows(db, QStringLiteral("user_id = ?"), QVariantList{userId});
            };
            pictures = co_await m_db->transaction(std::move(deleteRows));
        } catch (const std::exception &e) {
            const QString text = Errors::displayText(e);
            qCWarning(lcApp).noquote() << "Failed to clear chat history from SQLite: " + text;
            co_return text;
        }
        if (!self) {
            ChatReceipts::removeCopies(pictures);
            co_return std::nullopt;
        }
    }
    for (const ChatMessage &m : std::as_const(m_messages)) {
        if (m.imagePath && !m.imagePath->isEmpty())
            pictures.append(*m.imagePath);
    }
    // Only the chat's own copies; a picture the user chose stays.
    ChatReceipts::removeCopies(pictures);
    setMessages({});
    co_return std::nullopt;
}
