#pragma once

#include "data/services/receipt/local_ocr_service.h"
#include "domain/entities/transaction.h"
#include "presentation/providers/list_model.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class GeminiServiceProvider;
class NotificationNotifier;
class PendingTransactionNotifier;

enum class BackgroundTaskType { ocr, aiText };
enum class BackgroundTaskStatus { running, success, failed };

// One background task: a receipt to read or a sentence to interpret.
struct BackgroundTask
{
    QString id;
    BackgroundTaskType type = BackgroundTaskType::aiText;
    BackgroundTaskStatus status = BackgroundTaskStatus::running;
    QString message;              ///< the status text of the card
    std::optional<QString> error; ///< the last failure's text
    QString payload;              ///< the image path or the sentence
    QDateTime createdAt;
    std::optional<QString> ownerId; ///< the user signed in when it started

    /// The same task with a new message and status; `error` replaces the old one when given.
    BackgroundTask copyWith(QString newMessage, BackgroundTaskStatus newStatus,
                            std::optional<QString> newError = std::nullopt) const;
};

// Roles: taskId, type ("ocr", "aiText"), status ("running", "success",
// "failed"), message, error, colorRole.
struct BackgroundTaskRows
{
    enum Role { TaskId = Qt::UserRole + 1, Type, Status, Message, Error, ColorRole };
    static qint64 key(const BackgroundTask &t, int) { return qint64(qHash(t.id)); }
    static bool same(const BackgroundTask &a, const BackgroundTask &b);
    static QHash<int, QByteArray> roles();
    static QVariant data(const BackgroundTask &t, int role);
};
using BackgroundTaskListModel = EntityListModel<BackgroundTask, BackgroundTaskRows>;

// What the tasks need of the model services and the receipt reader; the
// application uses ProviderTaskServices, tests a fake.
class BackgroundTaskServices
{
public:
    virtual ~BackgroundTaskServices() = default;
    virtual QCoro::Task<Transaction> parseReceiptImage(QString path) = 0;
    virtual QCoro::Task<Transaction> parseReceiptText(QString text) = 0;
    virtual QCoro::Task<Transaction> parseTextToTransaction(QString text) = 0;
    virtual QCoro::Task<ReceiptScanResult> scanReceipt(QString path) = 0;
    virtual Transaction buildTransactionFromParse(const ReceiptParse &parse) = 0;
};

// The services over `geminiServiceProvider` and `ocrServiceProvider`.
class ProviderTaskServices : public BackgroundTaskServices
{
public:
    explicit ProviderTaskServices(GeminiServiceProvider *ai);
    QCoro::Task<Transaction> parseReceiptImage(QString path) override;
    QCoro::Task<Transaction> parseReceiptText(QString text) override;
    QCoro::Task<Transaction> parseTextToTransaction(QString text) override;
    QCoro::Task<ReceiptScanResult> scanReceipt(QString path) override;
    Transaction buildTransactionFromParse(const ReceiptParse &parse) override;

private:
    QPointer<GeminiServiceProvider> m_ai;
};

// `backgroundTaskProvider`: the receipt and sentence tasks, newest first,
// in memory for the life of the process. A success queues the proposal and
// goes 5 s later; a failure stays until retried or dismissed. Only the
// current user's tasks are shown.
class BackgroundTaskNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.backgroundTaskProvider")
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
public:
    using Completion = std::function<void(const BackgroundTask &)>;
    static constexpr int successRemovalMs = 5000;

    /// Tasks over `services` (owned); proposals go to `pending`, notices to `notifications`.
    BackgroundTaskNotifier(std::unique_ptr<BackgroundTaskServices> services, PendingTransactionNotifier *pending,
                           NotificationNotifier *notifications, QObject *parent = nullptr);
    ~BackgroundTaskNotifier() override;

    /// Starts reading a receipt image; gives the task id at once. `onComplete`
    /// hears the end of this first run only.
    QCoro::Task<QString> startOcrTask(QString imagePath, Completion onComplete = {});
    /// Starts interpreting a sentence (trimmed, not empty).
    QCoro::Task<> startAiTextTask(QString text);
    /// Runs a failed task again under its id.
    QCoro::Task<> retryTask(QString id);
    /// Removes a task (and its image, when the application made it).
    void dismissTask(const QString &id);

    /// From QML: the same operations without waiting.
    Q_INVOKABLE void startAiText(const QString &text);
    Q_INVOKABLE void startOcr(const QString &imagePath);
    Q_INVOKABLE void retry(const QString &id);
    Q_INVOKABLE void dismiss(const QString &id);

    /// Whose tasks are shown and own new tasks; set on every change of user.
    void setCurrentUser(const std::optional<QString> &userId);

    /// The shown tasks, newest first.
    const QList<BackgroundTask> &tasks() const { return m_visible; }
    int count() const { return int(m_visible.size()); }
    BackgroundTaskListModel *model() { return &m_model; }

    /// The application's own image folder in this user's cache location,
    /// made 0700 on first use; empty when it is a link or another user's.
    /// Captures and picker copies go here; nothing outside it is ever deleted.
    static QString appTempFolder();
    /// Whether a path is an image the application made: directly in
    /// appTempFolder() and named "image_picker…" or "cap_…" (any case).
    static bool isOwnTemporaryImage(const QString &path);
    /// Deletes own temporary images older than 10 whole minutes; `now` for tests.
    static void cleanupOrphanedOcrImages(const QDateTime &now);

Q_SIGNALS:
    void stateChanged();

private:
    QString generateId() const;
    QCoro::Task<> runOcrTask(QString id, QString imagePath, Completion onComplete);
    QCoro::Task<> runAiTextTask(QString id, QString text);
    QCoro::Task<Transaction> readReceipt(QString imagePath);
    void succeed(const QString &id, const Transaction &transaction, const Completion &onComplete);
    void fail(const QString &id, const QString &errorText, const Completion &onComplete);
    // Hands the task as it now stands to its opener's callback, if any; a
    // throwing callback is only logged.
    void tellCompletion(const QString &id, const Completion &onComplete) const;
    void replaceTask(const QString &id, const std::function<BackgroundTask(const BackgroundTask &)> &change);
    std::optional<BackgroundTask> find(const QString &id) const;
    void publish(QList<BackgroundTask> all);
    static void deleteFile(const QString &path);

    std::unique_ptr<BackgroundTaskServices> m_services;
    QPointer<PendingTransactionNotifier> m_pending;
    QPointer<NotificationNotifier> m_notifications;
    QList<BackgroundTask> m_all;
    QList<BackgroundTask> m_visible;
    std::optional<QString> m_currentUser;
    BackgroundTaskListModel m_model;
};
