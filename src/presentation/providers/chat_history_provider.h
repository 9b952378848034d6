#pragma once

#include "presentation/providers/entity_models.h"

#include <QObject>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class LocalDbService;

// `chatHistoryProvider`: the signed-in user's conversation with the
// assistant, oldest first, kept only in SQLite on this device. The state is
// a plain list (empty while loading or after a failed load); only a failed
// clear raises.
class ChatHistoryNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.chatHistoryProvider")
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
public:
    /// The history of `userId` (none or empty: nobody signed in); starts the load.
    ChatHistoryNotifier(LocalDbService *db, std::optional<QString> userId, QObject *parent = nullptr);

    /// Appends and stores a message stamped now; gives it with its id once
    /// stored. Without a user it is neither shown nor stored.
    QCoro::Task<ChatMessage> addMessage(QString text, bool isUser, std::optional<QString> imagePath = std::nullopt);
    /// Empties the list and deletes the user's rows, then the chat's own
    /// receipt copies. When the rows cannot be deleted the list is read again,
    /// the copies stay, and the failure (AppException) passes on.
    QCoro::Task<> clearHistory();
    /// The folder of the chat's receipt copies ("chat_receipts" under documents).
    static QString chatReceiptsFolder();

    const QList<ChatMessage> &messages() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    ChatMessageListModel *model() { return &m_model; }

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> loadMessages();
    void setMessages(QList<ChatMessage> list);
    bool hasUser() const { return m_userId && !m_userId->isEmpty(); }

    LocalDbService *m_db;
    std::optional<QString> m_userId;
    QList<ChatMessage> m_messages;
    ChatMessageListModel m_model;
};
