/*
 * Runs receipt scans and free-text notes as background tasks, each shown as a row with the newest
 * first. Starting one publishes a running row and detaches a coroutine that awaits the readers and
 * ends in succeed or fail; both look the row up by id again, since it may have been dismissed
 * meanwhile. m_all holds the tasks of all owners and changes only through publish, which derives
 * the visible rows, the model and the signal from it. A result is not booked here but handed to
 * the pending list for confirmation. A scan's temporary image goes on success or dismissal and
 * stays after a failure, so that a retry can read it.
 */
#include "presentation/providers/background_task_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/private_folder.h"
#include "core/utils/currency_formatter.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/gemini_service_provider.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/list_state.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The switch has no default branch, so a compiler can warn when a status is added without a word
// for it; the empty return covers values outside the enumeration.
QString statusName(BackgroundTaskStatus s)
{
    switch (s) {
    case BackgroundTaskStatus::running:
        return QStringLiteral("running");
    case BackgroundTaskStatus::success:
        return QStringLiteral("success");
    case BackgroundTaskStatus::failed:
        return QStringLiteral("failed");
    }
    return {};
}

// The failure's text as the card and the notices show it.
QString taskErrorText(const std::exception &e)
{
    // what() serves any exception; an AppException replaces it with its own message.
    QString text = QString::fromUtf8(e.what());
    if (auto *app = dynamic_cast<const AppException *>(&e))
        text = app->message();
    // Removes every occurrence, so text wrapped twice, as in "Exception: Exception: x", is shown
    // as "x".
    return text.remove(QStringLiteral("Exception: "));
}

// Half of the test for files this class may delete, the folder being the other half. Case is
// ignored: "CAP_12.jpg" passes, "receipt.jpg" does not.
bool hasOwnImagePrefix(const QString &fileName)
{
    const QString lower = fileName.toLower();
    return lower.startsWith(QStringLiteral("image_picker")) || lower.startsWith(QStringLiteral("cap_"));
}

// Asked for on each call, so a parse uses the service the provider holds at that moment. The
// shared pointer keeps that service alive while the caller awaits it. Without a provider the
// exception counts as a failed parse, and a scan then moves on to the local reader.
std::shared_ptr<const AiService> currentService(const QPointer<GeminiServiceProvider> &ai)
{
    if (!ai)
        throw AppException(QStringLiteral("AI service unavailable"));
    return ai->service();
}

} // namespace

// Leaves id, type, payload, owner and creation time as they are. An absent newError keeps the
// earlier text, so the status, not the error, tells whether a task has failed.
BackgroundTask BackgroundTask::copyWith(QString newMessage, BackgroundTaskStatus newStatus,
                                        std::optional<QString> newError) const
{
    BackgroundTask t = *this;
    t.message = std::move(newMessage);
    t.status = newStatus;
    if (newError)
        t.error = std::move(newError);
    return t;
}

// Compares the id and the fields that copyWith can change; the type shown in a row is fixed at the
// start. A new changeable field that data() shows has to be compared here as well.
bool BackgroundTaskRows::same(const BackgroundTask &a, const BackgroundTask &b)
{
    return a.id == b.id && a.status == b.status && a.message == b.message && a.error == b.error;
}

// The byte strings are the names by which QML delegates read the values of data(), so renaming one
// breaks the delegates that use it.
QHash<int, QByteArray> BackgroundTaskRows::roles()
{
    return {{TaskId, "taskId"},   {Type, "type"},   {Status, "status"},
            {Message, "message"}, {Error, "error"}, {ColorRole, "colorRole"}};
}

QVariant BackgroundTaskRows::data(const BackgroundTask &t, int role)
{
    switch (role) {
    case TaskId:
        return t.id;
    case Type:
        return t.type == BackgroundTaskType::ocr ? QStringLiteral("ocr") : QStringLiteral("aiText");
    case Status:
        return statusName(t.status);
    case Message:
        return t.message;
    case Error:
        // Without an error the value is an invalid QVariant, which QML can tell apart from an
        // empty text.
        return t.error ? QVariant(*t.error) : QVariant();
    // Gives the name of a colour role instead of a colour, which leaves the actual shade to the
    // interface.
    case ColorRole:
        switch (t.status) {
        case BackgroundTaskStatus::running:
            return QStringLiteral("primary");
        case BackgroundTaskStatus::success:
            return QStringLiteral("income");
        case BackgroundTaskStatus::failed:
            return QStringLiteral("expense");
        }
    }
    return {};
}

ProviderTaskServices::ProviderTaskServices(GeminiServiceProvider *ai) : m_ai(ai) {}

QCoro::Task<Transaction> ProviderTaskServices::parseReceiptImage(QString path)
{
    auto service = currentService(m_ai);
    co_return co_await service->parseReceiptImage(path);
}

QCoro::Task<Transaction> ProviderTaskServices::parseReceiptText(QString text)
{
    auto service = currentService(m_ai);
    co_return co_await service->parseReceiptText(text);
}

QCoro::Task<Transaction> ProviderTaskServices::parseTextToTransaction(QString text)
{
    auto service = currentService(m_ai);
    co_return co_await service->parseTextToTransaction(text);
}

// The one reading step here that does not need the model provider, so it still works when that is
// null.
QCoro::Task<ReceiptScanResult> ProviderTaskServices::scanReceipt(QString path)
{
    co_return co_await ocrServiceProvider().scanReceipt(path);
}

Transaction ProviderTaskServices::buildTransactionFromParse(const ReceiptParse &parse)
{
    return LocalOcrService::buildTransactionFromParse(parse);
}

BackgroundTaskNotifier::BackgroundTaskNotifier(std::unique_ptr<BackgroundTaskServices> services,
                                               PendingTransactionNotifier *pending, NotificationNotifier *notifications,
                                               QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_pending(pending),
      m_notifications(notifications)
{
    // Deferred to the event loop so that walking the folder does not hold up construction. With
    // `this` as context, the sweep is dropped if the notifier is deleted first.
    QTimer::singleShot(0, this, [] { cleanupOrphanedOcrImages(Clock::now()); });
}

BackgroundTaskNotifier::~BackgroundTaskNotifier() = default;

// Returns "" when the folder is refused; the callers here then delete nothing.
QString BackgroundTaskNotifier::appTempFolder()
{
    // In this user's own cache folder of the application, not in the
    // system's temporary folder that every user shares: nobody else can
    // plant a file or a link there for us to delete.
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
    QString error;
    const QString folder = PrivateFolder::ensureOwn(path, &error);
    if (folder.isEmpty())
        qCWarning(lcApp).noquote() << "BackgroundTaskNotifier: image folder " + path + " refused: " + error;
    return folder;
}

// True only for a file directly inside the folder whose name has a known prefix. "cap_1.jpg" in a
// subfolder fails, because its parent path differs, and so does a picture the user chose from
// elsewhere. cleanPath resolves "..", so a path cannot merely look as if it were inside.
bool BackgroundTaskNotifier::isOwnTemporaryImage(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = appTempFolder();
    if (folder.isEmpty())
        return false;
    const QFileInfo info(path);
    return QDir::cleanPath(info.absolutePath()) == folder && hasOwnImagePrefix(info.fileName());
}

// Can be called with any task's image path: one that is not ours is ignored without a message, and
// a file already gone is no error. The second matters because a successful scan deletes its image
// and the later dismissal tries again.
void BackgroundTaskNotifier::deleteFile(const QString &path)
{
    if (!isOwnTemporaryImage(path))
        return;
    QFile file(path);
    if (!file.exists())
        return;
    if (file.remove())
        qCInfo(lcApp).noquote() << "BackgroundTaskNotifier: Deleted temporary OCR image at " + path;
    else
        qCWarning(lcApp).noquote() << "BackgroundTaskNotifier: Failed to delete temporary file " + path + ": " +
                                          file.errorString();
}

// Removes images left by earlier runs of the application, whose tasks are gone because tasks are
// held in memory only.
void BackgroundTaskNotifier::cleanupOrphanedOcrImages(const QDateTime &now)
{
    const QString folder = appTempFolder();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Links are never ours: a capture or a picker copy is a plain file.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &info : entries) {
        if (!hasOwnImagePrefix(info.fileName()))
            continue;
        // Whole minutes, rounded down: 659 s give 10 and the file stays, 660 s give 11 and it
        // goes. The margin spares a picture just taken, and a modification time in the future
        // gives a negative or zero age and is kept.
        const qint64 minutes = info.lastModified().secsTo(now) / 60;
        if (minutes > 10) {
            if (!QFile::remove(info.absoluteFilePath())) {
                qCWarning(lcApp).noquote()
                    << "BackgroundTaskNotifier: Error cleaning up temporary OCR files: " + info.absoluteFilePath();
                // One failure ends the sweep; the remaining files wait for the next start.
                return;
            }
            qCInfo(lcApp).noquote() << "BackgroundTaskNotifier: Cleaned up orphaned temporary file at " +
                                           info.absoluteFilePath();
        }
    }
}

// Milliseconds plus a random number from 1000 to 9999, the upper bound being exclusive, as in
// "5000_4821". The random part tells apart tasks started within the same millisecond.
QString BackgroundTaskNotifier::generateId() const
{
    return QString::number(Clock::nowMs()) + QLatin1Char('_') +
           QString::number(QRandomGenerator::global()->bounded(1000, 10000));
}

// Changes only which rows are visible. Tasks of the previous user stay in m_all, keep running and
// deliver to their own owner. An unset id and an empty one count as different.
void BackgroundTaskNotifier::setCurrentUser(const std::optional<QString> &userId)
{
    if (userId == m_currentUser)
        return;
    m_currentUser = userId;
    publish(m_all);
}

// The single way to change the list. The visible rows and the model are renewed before the signal,
// so a receiver that reads them finds the new state.
void BackgroundTaskNotifier::publish(QList<BackgroundTask> all)
{
    m_all = std::move(all);
    m_visible = OwnedList::of(m_all, m_currentUser);
    m_model.setItems(m_visible);
    Q_EMIT stateChanged();
}

// Returns a copy, because publish can replace the list while the caller still uses the result. It
// searches all owners' tasks, so a run can finish after the user has changed.
std::optional<BackgroundTask> BackgroundTaskNotifier::find(const QString &id) const
{
    for (const BackgroundTask &t : m_all) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

// Works on a copy and publishes it once, keeping the row's position. An id that is not found
// publishes the same rows again.
void BackgroundTaskNotifier::replaceTask(const QString &id,
                                         const std::function<BackgroundTask(const BackgroundTask &)> &change)
{
    QList<BackgroundTask> next = m_all;
    for (BackgroundTask &t : next) {
        if (t.id == id)
            t = change(t);
    }
    publish(std::move(next));
}

QCoro::Task<QString> BackgroundTaskNotifier::startOcrTask(QString imagePath, Completion onComplete)
{
    const QString id = generateId();
    QList<BackgroundTask> next{BackgroundTask{id, BackgroundTaskType::ocr, BackgroundTaskStatus::running,
                                              QStringLiteral("Menganalisis struk belanja..."), std::nullopt, imagePath,
                                              Clock::now(), m_currentUser}};
    next.append(m_all);
    // Has to come before the run: the coroutine starts executing within the call, and if it ended
    // before its row existed, succeed or fail would find no task and drop the result.
    publish(std::move(next));
    Async::detach(runOcrTask(id, imagePath, std::move(onComplete)), lcAi(), QStringLiteral("BackgroundTaskNotifier:"));
    co_return id;
}

// Same order as startOcrTask, without a completion callback. The text is stored as the task's
// payload, from which a retry takes it.
QCoro::Task<> BackgroundTaskNotifier::startAiTextTask(QString text)
{
    const QString id = generateId();
    QList<BackgroundTask> next{BackgroundTask{id, BackgroundTaskType::aiText, BackgroundTaskStatus::running,
                                              QStringLiteral("Memproses teks AI..."), std::nullopt, text, Clock::now(),
                                              m_currentUser}};
    next.append(m_all);
    publish(std::move(next));
    Async::detach(runAiTextTask(id, text), lcAi(), QStringLiteral("BackgroundTaskNotifier:"));
    co_return;
}

void BackgroundTaskNotifier::startAiText(const QString &text)
{
    Async::detach(startAiTextTask(text.trimmed()));
}

void BackgroundTaskNotifier::startOcr(const QString &imagePath)
{
    // The wrapper drops the id that startOcrTask returns, as QML has no use for it here. The
    // pointer and the path are parameters so that they live in the coroutine's own frame.
    auto start = [](QPointer<BackgroundTaskNotifier> self, QString path) -> QCoro::Task<> {
        if (self)
            co_await self->startOcrTask(path);
    };
    Async::detach(start(this, imagePath));
}

void BackgroundTaskNotifier::retry(const QString &id)
{
    Async::detach(retryTask(id));
}

void BackgroundTaskNotifier::dismiss(const QString &id)
{
    dismissTask(id);
}

// Tries three readings, from best to last resort: the model on the picture, the model on locally
// recognised text, then the local parser's own guess. The first that works is used; when all fail,
// the exception carries the sentence for the user.
QCoro::Task<Transaction> BackgroundTaskNotifier::readReceipt(QString imagePath)
{
    BackgroundTaskServices *services = m_services.get();
    Transaction transaction;
    bool fromImage = false;
    // A model read a total too large to record: when nothing else reads
    // one, that is what the user is told.
    bool tooLarge = false;
    try {
        transaction = co_await services->parseReceiptImage(imagePath);
        fromImage = true;
        qCInfo(lcAi).noquote() << "OCR: Vision AI berhasil membaca struk langsung dari gambar.";
    } catch (const std::exception &e) {
        // Only remembered for now, since a later step may still read a usable total.
        tooLarge = dynamic_cast<const AiAmountTooLargeException *>(&e) != nullptr;
        qCInfo(lcAi).noquote() << "Vision AI gagal (" + taskErrorText(e) + "), fallback ke OCR lokal + AI text...";
    }
    if (!fromImage) {
        // A failure of the local reader ends the run with its own message,
        // unless the picture's total was read and is too large.
        ReceiptScanResult scan;
        try {
            scan = co_await services->scanReceipt(imagePath);
        } catch (const std::exception &) {
            if (tooLarge)
                throw AiAmountTooLargeException();
            throw;
        }
        bool parsed = false;
        std::optional<QString> textError;
        // Under eight characters the text model is not asked: "TOTAL 5" has seven and goes
        // straight to the local parser's result.
        if (scan.rawText.trimmed().size() < 8) {
            textError = QStringLiteral("Teks struk tidak terbaca.");
        } else {
            try {
                transaction = co_await services->parseReceiptText(scan.rawText);
                parsed = true;
            } catch (const std::exception &e) {
                // Joined with the earlier finding, so a later failure of another kind does not
                // erase it.
                tooLarge = tooLarge || dynamic_cast<const AiAmountTooLargeException *>(&e) != nullptr;
                textError = taskErrorText(e);
            }
        }
        if (!parsed) {
            qCInfo(lcAi).noquote() << "AI text parse gagal (" + textError.value_or(QString()) +
                                          "), fallback parser lokal...";
            // The local guess needs a positive amount and a confidence of at least 0.45; with 0.44
            // it is rejected even if the amount is right. The branches after it go from the most
            // specific explanation to the least: total too large, text without a usable total, no
            // text at all.
            if (scan.parse.amount > 0 && scan.parse.confidence >= 0.45) {
                transaction = services->buildTransactionFromParse(scan.parse);
            } else if (tooLarge) {
                throw AiAmountTooLargeException();
            } else if (!scan.rawText.trimmed().isEmpty()) {
                throw AppException(
                    QStringLiteral("Tidak dapat mendeteksi total. Pastikan bagian TOTAL terlihat jelas."));
            } else {
                throw AppException(
                    QStringLiteral("Tidak ada teks terbaca dari struk. Pastikan foto jelas dan tidak buram."));
            }
        }
    }
    // Also covers the models, which can answer without an exception and still give no amount; such
    // a result must not reach the pending list.
    if (transaction.amount == 0)
        throw AppException(QStringLiteral("Tidak dapat mendeteksi nominal. Pastikan foto struk terlihat jelas."));
    co_return transaction;
}

// Turns the outcome of readReceipt into a row. The notifier may be deleted during the wait, so
// `self` is tested before the row is touched.
QCoro::Task<> BackgroundTaskNotifier::runOcrTask(QString id, QString imagePath, Completion onComplete)
{
    QPointer self(this);
    std::optional<Transaction> transaction;
    QString errorText;
    try {
        transaction = co_await readReceipt(imagePath);
    } catch (const std::exception &e) {
        errorText = taskErrorText(e);
    }
    if (!self)
        co_return;
    // Outside the try block, so an error while reporting a success is not mistaken for a failed
    // reading.
    if (transaction)
        succeed(id, *transaction, onComplete);
    else
        fail(id, errorText, onComplete);
}

// One model call with no local fallback, unlike a scan: if it fails, so does the task.
QCoro::Task<> BackgroundTaskNotifier::runAiTextTask(QString id, QString text)
{
    QPointer self(this);
    BackgroundTaskServices *services = m_services.get();
    std::optional<Transaction> transaction;
    QString errorText;
    try {
        transaction = co_await services->parseTextToTransaction(text);
    } catch (const std::exception &e) {
        errorText = taskErrorText(e);
    }
    if (!self)
        co_return;
    if (transaction)
        succeed(id, *transaction, {});
    else
        fail(id, errorText, {});
}

// Looks the task up again so that the callback gets its final status and message, and does nothing
// if the row is gone. A callback that throws is only logged, because the notice, the deletion and
// the removal timer still have to follow.
void BackgroundTaskNotifier::tellCompletion(const QString &id, const Completion &onComplete) const
{
    if (!onComplete)
        return;
    try {
        if (auto now = find(id))
            onComplete(*now);
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << "BackgroundTaskNotifier: completion callback failed: " + taskErrorText(e);
    }
}

void BackgroundTaskNotifier::succeed(const QString &id, const Transaction &transaction, const Completion &onComplete)
{
    const std::optional<BackgroundTask> found = find(id);
    if (!found)
        return; // dismissed while it ran
    // Owner and payload come from this copy throughout, since the callback below could dismiss the
    // row before they are needed.
    const BackgroundTask task = *found;
    // Filed under the task's owner, not the current user: if the account changed during the run,
    // the result still belongs to whoever started it. It comes before the status change, so the
    // entry exists by the time the row says it awaits confirmation.
    if (m_pending) {
        m_pending->add(
            PendingTransaction{QString::number(Clock::nowMs()) + QLatin1Char('_') + id, transaction, task.ownerId});
    }
    const QString amount = CurrencyFormat::full(transaction.amount);
    const bool ocr = task.type == BackgroundTaskType::ocr;
    const QString finished = ocr ? QStringLiteral("Struk di-scan: ") + amount + QStringLiteral(" • ") +
                                       transaction.category + QStringLiteral(" — menunggu konfirmasi")
                                 : QStringLiteral("AI mengekstrak: ") + transaction.category + QLatin1Char(' ') +
                                       amount + QStringLiteral(" — menunggu konfirmasi");
    replaceTask(id, [&](const BackgroundTask &t) { return t.copyWith(finished, BackgroundTaskStatus::success); });
    // Text tasks are started without a callback, so only scans report here.
    if (ocr)
        tellCompletion(id, onComplete);
    if (m_notifications) {
        if (ocr) {
            // A receipt's notice shows a minus in any case, whereas a text note can also describe
            // income and takes its sign from the transaction.
            m_notifications->addFor(task.ownerId, QStringLiteral("Struk Perlu Konfirmasi"),
                                    QStringLiteral("-") + amount + QStringLiteral(" • ") + transaction.category,
                                    NotificationType::info);
        } else {
            QString body = (transaction.isExpense ? QStringLiteral("-") : QStringLiteral("+")) + amount +
                           QStringLiteral(" • ") + transaction.category;
            if (transaction.note && !transaction.note->isEmpty())
                body += QStringLiteral(" (") + *transaction.note + QLatin1Char(')');
            m_notifications->addFor(task.ownerId, QStringLiteral("Transaksi Perlu Konfirmasi"), body,
                                    NotificationType::info);
        }
    }
    // Placed after the callback, which may still want to open the image.
    if (ocr)
        deleteFile(task.payload);
    // The finished row stays visible for a while and then removes itself. If the user dismisses it
    // sooner, dismissTask finds no such id and returns.
    QTimer::singleShot(successRemovalMs, this, [this, id] { dismissTask(id); });
}

// Counterpart of succeed, with two differences: no timer removes the row and the image is not
// deleted, so the user can read the error and retry with the same payload.
void BackgroundTaskNotifier::fail(const QString &id, const QString &errorText, const Completion &onComplete)
{
    const std::optional<BackgroundTask> found = find(id);
    if (!found)
        return;
    const BackgroundTask task = *found;
    const bool ocr = task.type == BackgroundTaskType::ocr;
    replaceTask(id, [&](const BackgroundTask &t) {
        return t.copyWith(ocr ? QStringLiteral("Gagal memproses struk") : QStringLiteral("Gagal memproses teks AI"),
                          BackgroundTaskStatus::failed, errorText);
    });
    // Called after replaceTask, so the callback receives the failed status together with the error
    // text.
    if (ocr)
        tellCompletion(id, onComplete);
    if (m_notifications) {
        if (ocr) {
            m_notifications->addFor(task.ownerId, QStringLiteral("Gagal Membaca Struk"),
                                    QStringLiteral("Analisis struk gagal: ") + errorText, NotificationType::warning);
        } else {
            m_notifications->addFor(task.ownerId, QStringLiteral("Gagal Mencatat AI"),
                                    QStringLiteral("Catatan \"") + task.payload +
                                        QStringLiteral("\" gagal diproses: ") + errorText,
                                    NotificationType::warning);
        }
    }
}

// Runs the same row again under its old id. It searches the visible rows only, so a task of
// another account cannot be restarted.
QCoro::Task<> BackgroundTaskNotifier::retryTask(QString id)
{
    std::optional<BackgroundTask> task;
    for (const BackgroundTask &t : std::as_const(m_visible)) {
        if (t.id == id)
            task = t;
    }
    // Refusing a running task prevents two runs from reporting to one row.
    if (!task || task->status == BackgroundTaskStatus::running)
        co_return;
    const bool ocr = task->type == BackgroundTaskType::ocr;
    const QString message = ocr ? QStringLiteral("Menganalisis ulang struk belanja...")
                                : QStringLiteral("Memproses ulang teks AI: \"") + task->payload + QLatin1Char('"');
    replaceTask(id, [&](const BackgroundTask &t) { return t.copyWith(message, BackgroundTaskStatus::running); });
    // The payload is the image path for a scan and the note itself for text. The first run's
    // callback is not stored with the task, so a retry reports through the row and the notices
    // alone.
    if (ocr)
        Async::detach(runOcrTask(id, task->payload, {}), lcAi(), QStringLiteral("BackgroundTaskNotifier:"));
    else
        Async::detach(runAiTextTask(id, task->payload), lcAi(), QStringLiteral("BackgroundTaskNotifier:"));
}

// Also the way to abandon a running task: its coroutine is not stopped, but its result finds no
// row and is dropped. The search covers all owners, because the timer of a finished task can fire
// after another user has signed in.
void BackgroundTaskNotifier::dismissTask(const QString &id)
{
    const std::optional<BackgroundTask> task = find(id);
    if (!task)
        return;
    if (task->type == BackgroundTaskType::ocr)
        deleteFile(task->payload);
    QList<BackgroundTask> next = m_all;
    next.removeIf([&](const BackgroundTask &t) { return t.id == id; });
    publish(std::move(next));
}
