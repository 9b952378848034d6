#pragma once

#include "data/services/ai/ai_http_client.h"
#include "domain/entities/chat_message.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

class ChatHistoryNotifier;
struct BackgroundTask;

// The messages the chat shows: the history, or the welcome alone while it is
// empty. Each row has an in-memory key that stays with its message while the
// holder publishes its list again (an id arriving, a message appended), so a
// bubble keeps its typing state; the welcome's key is -1.
// Roles: messageKey, text (cleaned), isUser, timeText ("HH:mm"), imagePath, typing.
class ChatShownMessages : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { MessageKey = Qt::UserRole + 1, Text, IsUser, TimeText, ImagePath, Typing };
    static constexpr qint64 welcomeKey = -1;

    using QAbstractListModel::QAbstractListModel;

    /// Follows the holder's list: rows that still match keep their key.
    void sync(const QList<ChatMessage> &history);
    /// The key of the row whose message has `id`, or none.
    std::optional<qint64> keyOfId(qint64 id) const;
    /// The row marked as being typed out (none: no row).
    void setTypingKey(std::optional<qint64> key);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The constant welcome message (id -1, 1 January 2024 00:00).
    static const ChatMessage &welcomeMessage();

private:
    struct Row
    {
        qint64 key;
        ChatMessage message;
        QString cleanText;
    };
    int rowOfKey(qint64 key) const;
    Row makeRow(qint64 key, const ChatMessage &m) const;

    QList<Row> m_rows;
    qint64 m_nextKey = 1;
    std::optional<qint64> m_typingKey;
};

// A bubble's picture: whether its file exists now (asked at every build), and its URL.
class ChatImageFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static bool exists(const QString &path);
    Q_INVOKABLE static QUrl url(const QString &path);
};

// The assistant chat's logic: sending a sentence to the model service and
// posting its reply, recording a transaction the reply names, the receipt
// photo and its task, and clearing. Holders are read through App each time;
// a wait that ends after the page closed touches nothing of it.
class ChatPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY busyChanged)
    Q_PROPERTY(bool scanning READ isScanning NOTIFY busyChanged)
    Q_PROPERTY(bool typing READ isTyping NOTIFY busyChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool historyEmpty READ historyEmpty NOTIFY historyChanged)
public:
    explicit ChatPageController(QObject *parent = nullptr);
    ~ChatPageController() override;

    QAbstractListModel *messages() { return &m_shown; }
    bool isLoading() const { return m_loading; }
    bool isScanning() const { return m_loading && m_scanTaskId.has_value(); }
    bool isTyping() const { return m_typingKey.has_value(); }
    QStringList suggestions() const { return m_suggestions; }
    bool showSuggestions() const { return !m_suggestions.isEmpty() && !m_loading && !m_typingKey; }
    bool historyEmpty() const;
    std::optional<qint64> typingKey() const { return m_typingKey; }
    std::optional<QString> scanTaskId() const { return m_scanTaskId; }

    /// The page's first frame: an empty history types out the welcome.
    Q_INVOKABLE void pageShown();
    /// The composer's send: `text` is the field's text. Does nothing when it is blank;
    /// otherwise asks the view to clear the field and sends it.
    Q_INVOKABLE void sendComposer(const QString &text);
    /// A suggestion chip's text.
    Q_INVOKABLE void sendSuggestion(const QString &text);
    /// The bubble of `key` has typed out its text.
    Q_INVOKABLE void typingDone(qint64 key);
    /// Picks a receipt photo ("camera" or "gallery") and starts its task.
    Q_INVOKABLE void pickReceipt(const QString &source);
    /// The confirmed clear.
    Q_INVOKABLE void clearHistory();

    /// The flows, awaitable (tests). None raises.
    QCoro::Task<> runSend(QString text);
    QCoro::Task<> runPickReceipt(bool camera);
    QCoro::Task<> runClear();

    /// What a "transaction" answer records.
    struct Record
    {
        qint64 amount = 0;
        bool isExpense = true;
        QString category;
        std::optional<QString> note;
    };
    /// The answer's transaction, checked again before anything is stored:
    /// raises for an amount that is no number or outside 1 to below 10^12,
    /// an "isExpense" that is no boolean, or a category or note that is no text.
    static Record recordOf(const QVariantMap &answer);

    /// The history handed to the service once the new message is stored:
    /// the messages before the last, at most the ten just before it.
    static QList<ChatTurn> conversationHistory(const QList<ChatMessage> &history);
    /// The suggested replies of a question, by keyword.
    static QStringList keywordSuggestions(const QString &text);
    /// The reply to a recorded transaction.
    static QString confirmationReply(bool isExpense, qint64 amount, const QString &category,
                                     const std::optional<QString> &note);
    /// The result message of a finished receipt task.
    static QString scanResultText(const BackgroundTask &task);
    /// The extension a copy takes from `fileName`: "." and 1 to 8 letters or digits, else ".jpg".
    static QString copyExtension(const QString &fileName);
    /// Copies a picked photo into the chat's receipt folder; the picked path on failure.
    static QString persistImage(const QString &path);

    static QString errorReply()
    {
        return QStringLiteral("Maaf, terjadi kesalahan saat menghubungi AI. Coba lagi nanti.");
    }
    static QString receiptRequestText() { return QStringLiteral("Tolong scan struk ini ya 🧾"); }

Q_SIGNALS:
    void busyChanged();
    void suggestionsChanged();
    void historyChanged();
    /// The view empties the composer's field.
    void clearComposer();
    /// The view scrolls to the end (`force`) or follows the end when it is near.
    void scrollRequested(bool force);

private:
    QCoro::Task<> addAiReply(QString text);
    void watchHistory();
    void setLoading(bool loading);
    void setTyping(std::optional<qint64> key);
    void setSuggestions(QStringList list);
    static void postScanResult(QPointer<ChatPageController> page, QPointer<ChatHistoryNotifier> history,
                               BackgroundTask task);

    ChatShownMessages m_shown;
    QPointer<ChatHistoryNotifier> m_history;
    QMetaObject::Connection m_historyConnection;
    bool m_loading = false;
    std::optional<qint64> m_typingKey;
    std::optional<QString> m_scanTaskId;
    QSet<QString> m_finishedScans; // tasks that ended before their id came back
    QStringList m_suggestions;
};
