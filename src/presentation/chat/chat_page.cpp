/*
 * Runs a chat in which a sentence can be answered, or recorded as a transaction, and a receipt
 * photo can be read in the background. Messages go to the chat history holder first; its
 * stateChanged signal makes watchHistory()'s handler sync the row model, and the typing animation
 * then refers to a row by its key. Sending stores the user's message, asks the model service,
 * perhaps stores a transaction, and stores the reply. The coroutines can outlive the page or the
 * signed-in user, so they hold guarded pointers and test them after a suspension before touching
 * either.
 */
#include "presentation/chat/chat_page.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/image_picker.h"
#include "core/utils/amount_limit.h"
#include "core/utils/currency_formatter.h"
#include "data/services/ai/gemini_service_provider.h"
#include "presentation/app/app.h"
#include "presentation/chat/widgets/markdown_rich_text.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// ---------------------------------------------------------------- shown messages

const ChatMessage &ChatShownMessages::welcomeMessage()
{
    // Built once, on first use, with a fixed time so that the greeting looks the same on every
    // start. Its id is the reserved welcomeKey, not that of a stored message.
    static const ChatMessage welcome = [] {
        ChatMessage m;
        m.id = welcomeKey;
        m.isUser = false;
        m.timestamp = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime);
        m.text = QStringLiteral("Halo! Saya Fenvaro AI. Ada yang bisa dibantu terkait keuanganmu?");
        return m;
    }();
    return welcome;
}

ChatShownMessages::Row ChatShownMessages::makeRow(qint64 key, const ChatMessage &m) const
{
    // The text is sanitized once, when the row is made, and data() serves that copy on each read.
    return Row{key, m, ChatText::sanitize(m.text)};
}

// Brings the rows to the given history with as few changes as possible, so that views keep their
// items and a running animation keeps its row. An empty history shows the welcome row alone. With
// rows A, B, C and a history of A, B, D, E, two rows are kept, C is removed, and D and E are
// inserted at 2 and 3.
void ChatShownMessages::sync(const QList<ChatMessage> &history)
{
    if (history.isEmpty()) {
        // Resetting an unchanged welcome row would make views rebuild it and restart what they
        // show.
        if (m_rows.size() == 1 && m_rows.first().key == welcomeKey)
            return;
        beginResetModel();
        m_rows = {makeRow(welcomeKey, welcomeMessage())};
        endResetModel();
        return;
    }
    if (!m_rows.isEmpty() && m_rows.first().key == welcomeKey) {
        beginRemoveRows({}, 0, 0);
        m_rows.clear();
        endRemoveRows();
    }
    // The rows that still stand for the same messages keep their place and key.
    const auto same = [](const ChatMessage &a, const ChatMessage &b) {
        // Ids decide when both sides have one. Otherwise sender, time and text are compared, so a
        // message first shown without an id still matches once it has been stored and given one.
        if (a.id && b.id)
            return *a.id == *b.id;
        return a.isUser == b.isUser && a.timestamp == b.timestamp && a.text == b.text;
    };
    qsizetype kept = 0;
    while (kept < m_rows.size() && kept < history.size() && same(m_rows[kept].message, history[kept]))
        ++kept;
    for (qsizetype i = 0; i < kept; ++i) {
        Row &row = m_rows[i];
        // A kept row takes over a late id or a changed image path. Without the new id, keyOfId()
        // could not find the row.
        if (row.message.id != history[i].id || row.message.imagePath != history[i].imagePath) {
            row.message = history[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (kept < m_rows.size()) {
        // Qt requires the begin call before the rows change, with an inclusive range. The tail is
        // removed before the insertion, so the new rows start at index kept.
        beginRemoveRows({}, int(kept), int(m_rows.size() - 1));
        m_rows.resize(kept);
        endRemoveRows();
    }
    if (kept < history.size()) {
        beginInsertRows({}, int(kept), int(history.size() - 1));
        // A new key is drawn for each inserted row, so a message that is removed and inserted
        // again counts as a different row.
        for (qsizetype i = kept; i < history.size(); ++i)
            m_rows.append(makeRow(m_nextKey++, history[i]));
        endInsertRows();
    }
}

std::optional<qint64> ChatShownMessages::keyOfId(qint64 id) const
{
    // Searched from the end because the wanted message is usually the newest. The welcome row is
    // skipped, since its id is a reserved value that must not answer for a stored message.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows[i].key != welcomeKey && m_rows[i].message.id == id)
            return m_rows[i].key;
    }
    return std::nullopt;
}

int ChatShownMessages::rowOfKey(qint64 key) const
{
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows[i].key == key)
            return int(i);
    }
    return -1;
}

void ChatShownMessages::setTypingKey(std::optional<qint64> key)
{
    if (key == m_typingKey)
        return;
    // The key is replaced before the signals, because views read the Typing role back while
    // handling them. Both the row that stops and the row that starts are announced; a key whose
    // row is gone is passed over.
    const std::optional<qint64> old = m_typingKey;
    m_typingKey = key;
    for (const std::optional<qint64> &k : {old, key}) {
        if (!k)
            continue;
        if (const int row = rowOfKey(*k); row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {Typing});
    }
}

int ChatShownMessages::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatShownMessages::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case MessageKey:
        return row.key;
    case Text:
        return row.cleanText;
    case IsUser:
        return row.message.isUser;
    case TimeText:
        // The C locale keeps the format and digits the same whatever the device's language is.
        return QLocale::c().toString(row.message.timestamp, QStringLiteral("HH:mm"));
    case ImagePath:
        return row.message.imagePath.value_or(QString());
    case Typing:
        // Typing is reported for replies alone, never for a row the user wrote.
        return !row.message.isUser && m_typingKey && *m_typingKey == row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatShownMessages::roleNames() const
{
    return {{MessageKey, "messageKey"}, {Text, "text"},           {IsUser, "isUser"},
            {TimeText, "timeText"},     {ImagePath, "imagePath"}, {Typing, "typing"}};
}

// ---------------------------------------------------------------- the page

namespace {
QString failureText(const std::exception &e)
{
    return Errors::displayText(e);
}

// The answer's value of `key` when it is of the wanted kind; raises when present but of another.
std::optional<QString> optionalText(const QVariantMap &answer, const QString &key)
{
    const auto it = answer.constFind(key);
    // A null value counts as absent, so the caller's default applies to both.
    if (it == answer.cend() || it->isNull())
        return std::nullopt;
    if (it->typeId() != QMetaType::QString)
        throw AppException(QStringLiteral("The answer's \"%1\" is no text").arg(key));
    return it->toString();
}

bool isNumber(const QVariant &v)
{
    // Looks at the stored type and not at what QVariant could convert: the text "5000" is refused.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

// Checks the model's answer before anything is stored, so a bad field raises while the send can
// still end in an error reply. A missing isExpense leaves the default of Record, and a missing
// category becomes "Lainnya".
ChatPageController::Record ChatPageController::recordOf(const QVariantMap &answer)
{
    Record t;
    const QVariant amount = answer.value(QStringLiteral("amount"));
    if (!isNumber(amount))
        throw AppException(QStringLiteral("The answer's amount is no number"));
    // Fractions are cut, not rounded: 25000.9 becomes 25000, and 0.9 becomes 0 and is refused.
    const double value = std::trunc(amount.toDouble());
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. The test must precede the cast, because converting a double beyond the range of qint64
    // is undefined.
    if (!(value >= 1 && value < AmountLimit::statedBelow))
        throw AppException(QStringLiteral("The answer's amount is out of range"));
    t.amount = qint64(value);
    const auto expense = answer.constFind(QStringLiteral("isExpense"));
    if (expense != answer.cend() && !expense->isNull()) {
        if (expense->typeId() != QMetaType::Bool)
            throw AppException(QStringLiteral("The answer's isExpense is no boolean"));
        t.isExpense = expense->toBool();
    }
    t.category = optionalText(answer, QStringLiteral("category")).value_or(QStringLiteral("Lainnya"));
    t.note = optionalText(answer, QStringLiteral("note"));
    return t;
}

namespace {
// A holder's loaded list; empty while it loads, after an error, or without a holder.
template <typename Holder> auto loadedList(const Holder *holder) -> decltype(holder->state().valueOrEmpty())
{
    using List = decltype(holder->state().valueOrEmpty());
    return holder ? holder->state().valueOrEmpty() : List{};
}
} // namespace

ChatPageController::ChatPageController(QObject *parent) : QObject(parent)
{
    if (App *app = App::instance())
        connect(app, &App::chatHistoryProviderChanged, this, &ChatPageController::watchHistory);
    watchHistory();
}

ChatPageController::~ChatPageController() = default;

void ChatPageController::watchHistory()
{
    // The old holder has to be disconnected first, or a replaced history could go on refreshing
    // this page.
    disconnect(m_historyConnection);
    App *app = App::instance();
    m_history = app ? app->chatHistoryProvider() : nullptr;
    const auto follow = [this] {
        m_shown.sync(m_history ? m_history->messages() : QList<ChatMessage>{});
        Q_EMIT historyChanged();
    };
    if (m_history)
        m_historyConnection = connect(m_history, &ChatHistoryNotifier::stateChanged, this, follow);
    // Called once directly, since the new holder may already hold messages and need not signal
    // again.
    follow();
}

bool ChatPageController::historyEmpty() const
{
    return !m_history || m_history->messages().isEmpty();
}

void ChatPageController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    // suggestionsChanged goes out as well, so that readers of the suggestions look again when just
    // the busy state has changed.
    Q_EMIT busyChanged();
    Q_EMIT suggestionsChanged();
}

void ChatPageController::setTyping(std::optional<qint64> key)
{
    if (key == m_typingKey)
        return;
    m_typingKey = key;
    // The controller and the row model each keep the key; setting it here alone keeps the two in
    // step.
    m_shown.setTypingKey(key);
    Q_EMIT busyChanged();
    Q_EMIT suggestionsChanged();
}

void ChatPageController::setSuggestions(QStringList list)
{
    if (list == m_suggestions)
        return;
    m_suggestions = std::move(list);
    Q_EMIT suggestionsChanged();
}

void ChatPageController::pageShown()
{
    // The greeting is typed out only while there is no history and no other message is being
    // typed.
    if (historyEmpty() && !m_typingKey)
        setTyping(ChatShownMessages::welcomeKey);
    Q_EMIT scrollRequested(true);
}

void ChatPageController::sendComposer(const QString &text)
{
    // Blank text returns before the composer is cleared, so nothing is sent and the field stays as
    // it is.
    if (text.trimmed().isEmpty())
        return;
    Q_EMIT clearComposer();
    Async::detach(runSend(text), lcAi(), QStringLiteral("Chat send error: "));
}

void ChatPageController::sendSuggestion(const QString &text)
{
    // The composer is not cleared here, so a draft survives a tap on a suggestion.
    Async::detach(runSend(text), lcAi(), QStringLiteral("Chat send error: "));
}

void ChatPageController::typingDone(qint64 key)
{
    // A late signal from an earlier message carries another key and must not stop the one being
    // typed now.
    if (m_typingKey && *m_typingKey == key)
        setTyping(std::nullopt);
}

// Gives the model up to ten messages before the last one. The last is left out because runSend()
// has just stored it and passes its text separately. With 15 messages the indexes run from 4 to
// 13, ten turns; with 3 they are 0 and 1.
QList<ChatTurn> ChatPageController::conversationHistory(const QList<ChatMessage> &history)
{
    const qsizetype n = history.size();
    QList<ChatTurn> turns;
    if (n <= 1)
        return turns;
    for (qsizetype i = qMax<qsizetype>(0, n - 11); i <= n - 2; ++i) {
        const ChatMessage &m = history[i];
        turns.append(ChatTurn{m.isUser ? QStringLiteral("user") : QStringLiteral("assistant"), m.text});
    }
    return turns;
}

QStringList ChatPageController::keywordSuggestions(const QString &text)
{
    const QString lower = text.toLower();
    const auto hasAny = [&](std::initializer_list<const char *> words) {
        for (const char *w : words) {
            if (lower.contains(QLatin1String(w)))
                return true;
        }
        return false;
    };
    // Groups are tried in order and the first match wins, so a text naming both "saham" and
    // "budget" gets the investment set. Words match inside longer ones: "tabung" also finds
    // "menabung".
    if (hasAny({"investasi", "saham", "reksadana"}))
        return {QStringLiteral("Jelaskan lebih detail"), QStringLiteral("Risiko apa saja?"),
                QStringLiteral("Rekomendasi lain")};
    if (hasAny({"anggaran", "budget"}))
        return {QStringLiteral("Tips hemat bulan ini"), QStringLiteral("Rekomendasi anggaran")};
    if (hasAny({"tabung", "target"}))
        return {QStringLiteral("Percepat pencapaian target"), QStringLiteral("Saran investasi untuk target ini")};
    return {QStringLiteral("Jelaskan lebih detail"), QStringLiteral("Tips keuangan bulan ini")};
}

QString ChatPageController::confirmationReply(bool isExpense, qint64 amount, const QString &category,
                                              const std::optional<QString> &note)
{
    QString text = QStringLiteral("✅ Transaksi berhasil dicatat!\n\n");
    text += QStringLiteral("• Tipe: **") + (isExpense ? QStringLiteral("Pengeluaran") : QStringLiteral("Pemasukan")) +
            QStringLiteral("**\n");
    text += QStringLiteral("• Nominal: **") + CurrencyFormat::full(amount) + QStringLiteral("**\n");
    text += QStringLiteral("• Kategori: **") + category + QStringLiteral("**\n");
    // An absent and an empty note are treated alike: the line is left out.
    if (note && !note->isEmpty())
        text += QStringLiteral("• Catatan: ") + *note + QStringLiteral("\n");
    return text;
}

QString ChatPageController::scanResultText(const BackgroundTask &task)
{
    if (task.status == BackgroundTaskStatus::success)
        return QStringLiteral("✅ Struk berhasil dipindai!\n\n") + task.message +
               QStringLiteral("\n\nSilakan cek & konfirmasi draf transaksi yang muncul.");
    // A failure without a text falls back to a hint about the photo, so the reply never ends after
    // its heading.
    const QString detail = task.error && !task.error->isEmpty()
                               ? *task.error
                               : QStringLiteral("Pastikan foto struk jelas dan bagian TOTAL terlihat.");
    return QStringLiteral("⚠️ Maaf, struk gagal dipindai.\n\n") + detail;
}

// Keeps a suffix of one to eight ASCII letters or digits and otherwise answers ".jpg". "foto.JPG"
// gives ".JPG", "a.tar.gz" gives ".gz", and "foto" or "foto." gives ".jpg".
QString ChatPageController::copyExtension(const QString &fileName)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString suffix = fileName.mid(dot + 1);
        if (allowed.match(suffix).hasMatch())
            return QLatin1Char('.') + suffix;
    }
    return QStringLiteral(".jpg");
}

// Copies the photo into the chat's receipts folder under a name made from the current
// milliseconds. When the folder cannot be made or the copy fails, the original path is returned,
// so the message still has an image to point to.
QString ChatPageController::persistImage(const QString &path)
{
    const QString folder = ChatHistoryNotifier::chatReceiptsFolder();
    if (!QDir().mkpath(folder))
        return path;
    const QString name = QStringLiteral("receipt_") + QString::number(Clock::now().toMSecsSinceEpoch()) +
                         copyExtension(QFileInfo(path).fileName());
    const QString target = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so a name already in use counts as a failure and leaves the
    // earlier file untouched.
    if (!QFile::copy(path, target))
        return path;
    return target;
}

bool ChatImageFiles::exists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QUrl ChatImageFiles::url(const QString &path)
{
    // fromLocalFile treats the path as plain text, so a "#" or "%" in a file name does not change
    // the meaning of the URL.
    return QUrl::fromLocalFile(path);
}

QCoro::Task<> ChatPageController::addAiReply(QString text)
{
    // The page may be destroyed while the message is being stored. The reply is kept in the
    // history anyway; what follows concerns the page alone.
    QPointer self(this);
    QPointer<ChatHistoryNotifier> history = App::instance() ? App::instance()->chatHistoryProvider() : nullptr;
    if (!history)
        co_return;
    const ChatMessage stored = co_await history->addMessage(text, false);
    if (!self)
        co_return;
    // A message that was not stored has no id and is never typed out.
    setTyping(stored.id ? m_shown.keyOfId(*stored.id) : std::nullopt);
    // Comes after setTyping(), so a reply that is to be typed out leaves no gap between the end of
    // loading and the start of typing.
    setLoading(false);
    Q_EMIT scrollRequested(true);
}

QCoro::Task<> ChatPageController::runSend(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QPointer self(this);
    setLoading(true);
    setSuggestions({});
    // These two flags carry the outcome out of the try block. C++ forbids co_await inside a catch
    // handler, so the error reply has to be sent after it, and recorded decides whether it may be
    // sent at all.
    bool recorded = false;
    bool failed = false;
    try {
        App *app = App::instance();
        QPointer<ChatHistoryNotifier> history = app ? app->chatHistoryProvider() : nullptr;
        GeminiServiceProvider *ai = app ? app->aiServiceProvider() : nullptr;
        if (!history || !ai)
            throw AppException(QStringLiteral("The chat has no history or model service"));
        // The user's message is stored before the model is asked, so it stays in the chat when the
        // request fails, and conversationHistory() can count on it being last.
        co_await history->addMessage(trimmed, true);
        if (!self || !history)
            co_return;
        Q_EMIT scrollRequested(true);

        // Holding the shared pointer keeps this service alive until its answer arrives, even if
        // the provider drops it meanwhile.
        const std::shared_ptr<const AiService> service = ai->service();
        const QList<Transaction> transactions = loadedList(app->transactionProvider());
        const QList<Budget> budgets = loadedList(app->budgetProvider());
        const QList<Goal> goals = loadedList(app->goalProvider());
        const QList<ChatTurn> turns = conversationHistory(history->messages());
        const QVariantMap answer = co_await service->handleUnifiedChat(trimmed, transactions, budgets, goals, turns);
        if (!self)
            co_return;

        // A missing type counts as a question, and so does any text other than "transaction". A
        // type that is no text raises and ends in the error reply.
        const QString type = optionalText(answer, QStringLiteral("type")).value_or(QStringLiteral("question"));
        if (type == QStringLiteral("transaction")) {
            const Record t = recordOf(answer);
            QPointer<TransactionNotifier> holder = App::instance()->transactionProvider();
            if (!holder)
                throw AppException(QStringLiteral("No transaction holder"));
            Transaction record;
            record.amount = t.amount;
            record.isExpense = t.isExpense;
            record.category = t.category;
            record.note = t.note;
            record.date = Clock::now();
            try {
                QCoro::Task<std::optional<OverspendingResult>> adding = holder->addTransaction(record);
                co_await std::move(adding);
            } catch (const TransactionStoredError &e) {
                // The row is stored; only a later step failed. An error reply
                // would invite the same sentence again, so this counts as done.
                qCWarning(lcAi).noquote() << QStringLiteral("Chat: stored, but a later step failed: ") + failureText(e);
            }
            // From here on a failure, such as one while storing the confirmation, no longer leads
            // to an error reply.
            recorded = true;
            if (!self)
                co_return;
            const QString reply = confirmationReply(t.isExpense, t.amount, t.category, t.note);
            co_await addAiReply(reply);
            if (!self)
                co_return;
            setSuggestions(
                {QStringLiteral("Lihat ringkasan bulan ini"), QStringLiteral("Cek sisa anggaran ") + t.category});
        } else {
            const QString reply =
                optionalText(answer, QStringLiteral("answer")).value_or(QStringLiteral("Maaf, terjadi kesalahan."));
            // addAiReply() ends the loading state itself, so the suggestions set afterwards belong
            // to the finished reply.
            co_await addAiReply(reply);
            if (!self)
                co_return;
            // Chosen from the user's sentence, not from the model's answer.
            setSuggestions(keywordSuggestions(trimmed));
        }
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << QStringLiteral("Chat send error: ") + failureText(e);
        failed = true;
    }
    if (!failed || !self)
        co_return;
    if (recorded) {
        // The row is stored: an error reply would invite a second entry.
        setLoading(false);
        co_return;
    }
    setSuggestions({});
    const QString reply = errorReply();
    co_await addAiReply(reply);
}

void ChatPageController::pickReceipt(const QString &source)
{
    // Any source other than "camera" opens the gallery.
    Async::detach(runPickReceipt(source == QStringLiteral("camera")), lcUi(), QStringLiteral("Chat receipt: "));
}

void ChatPageController::postScanResult(QPointer<ChatPageController> page, QPointer<ChatHistoryNotifier> history,
                                        BackgroundTask task)
{
    // The lambda captures nothing and takes its pointers and the task as parameters, which are
    // copied into the coroutine's frame. Captures would be lost with the closure once this
    // function returns.
    auto post = [](QPointer<ChatPageController> page, QPointer<ChatHistoryNotifier> history,
                   BackgroundTask task) -> QCoro::Task<> {
        // Stored whether or not the page is still open, but only in the
        // history of the user who attached the photo: once that user has
        // signed out (their holder replaced), the result goes nowhere.
        App *app = App::instance();
        const bool current = history && app && app->chatHistoryProvider() == history;
        // Noted even when the result is dropped, because runPickReceipt() may still be waiting for
        // the task's id and must learn that the task is already over.
        if (page)
            page->m_finishedScans.insert(task.id);
        if (!current) {
            qCInfo(lcUi).noquote() << QStringLiteral("Chat receipt result dropped: its user is no longer signed in");
            // A dropped result ends the loading state only if the page is waiting for this very
            // scan.
            if (page && page->m_scanTaskId == task.id) {
                page->m_scanTaskId.reset();
                page->setLoading(false);
                Q_EMIT page->busyChanged();
            }
            co_return;
        }
        const QString text = scanResultText(task);
        const ChatMessage stored = co_await history->addMessage(text, false);
        if (!page)
            co_return;
        page->setTyping(stored.id ? page->m_shown.keyOfId(*stored.id) : std::nullopt);
        page->m_scanTaskId.reset();
        page->setLoading(false);
        // Emitted in addition to setLoading(), which stays silent when loading was already false,
        // although the scan id has changed.
        Q_EMIT page->busyChanged();
        Q_EMIT page->scrollRequested(true);
    };
    Async::detach(post(std::move(page), std::move(history), std::move(task)), lcUi(),
                  QStringLiteral("Chat receipt result: "));
}

QCoro::Task<> ChatPageController::runPickReceipt(bool camera)
{
    QPointer self(this);
    ImagePicker *picker = ImagePicker::instance();
    std::optional<QString> picked;
    try {
        ImagePickOptions options;
        options.maxWidth = 2400;
        options.maxHeight = 3200;
        options.imageQuality = 95;
        picked = co_await picker->pickImage(camera ? ImageSource::camera : ImageSource::gallery, options);
    } catch (const std::exception &e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Chat image pick failed: ") + failureText(e);
        co_return;
    }
    // An empty result means that no image was picked, and the chat stays as it was.
    if (!picked || !self)
        co_return;
    // The message refers to this copy, while the reading below uses the picked file itself.
    const QString copy = persistImage(*picked);
    App *app = App::instance();
    QPointer<ChatHistoryNotifier> history = app ? app->chatHistoryProvider() : nullptr;
    QPointer<BackgroundTaskNotifier> tasks = app ? app->backgroundTaskProvider() : nullptr;
    if (!history || !tasks)
        co_return;
    co_await history->addMessage(receiptRequestText(), true, copy);
    // A user who signed out meanwhile starts no reading.
    if (!self || !tasks || !history || App::instance() != app || app->chatHistoryProvider() != history)
        co_return;
    Q_EMIT scrollRequested(true);
    // The callback holds guarded pointers, never the page itself; the result
    // belongs to the history that holds the request.
    BackgroundTaskNotifier::Completion onComplete =
        [guard = QPointer<ChatPageController>(this), history](const BackgroundTask &task) {
        postScanResult(guard, history, task);
    };
    // The task can finish, and its callback run, before this await hands over the id.
    const QString taskId = co_await tasks->startOcrTask(*picked, std::move(onComplete));
    if (!self)
        co_return;
    // remove() answers true when postScanResult() has already noted this id. Setting the loading
    // state then would leave it on, as no further result would come to end it.
    if (m_finishedScans.remove(taskId))
        co_return; // its result came first
    m_scanTaskId = taskId;
    // Set directly and announced in any case, because the scan id has changed too and setLoading()
    // would emit nothing if the page was already loading.
    m_loading = true;
    Q_EMIT busyChanged();
    Q_EMIT suggestionsChanged();
    Q_EMIT scrollRequested(true);
}

void ChatPageController::clearHistory()
{
    Async::detach(runClear(), lcUi(), QStringLiteral("Chat clear: "));
}

QCoro::Task<> ChatPageController::runClear()
{
    // The rows are not touched here: once the holder signals its emptied history, sync() puts the
    // welcome row back. If the page has closed by then, no toast appears.
    QPointer self(this);
    QPointer<ChatHistoryNotifier> history = App::instance() ? App::instance()->chatHistoryProvider() : nullptr;
    if (!history)
        co_return;
    // The holder answers its failure's text; it never raises.
    const std::optional<QString> failure = co_await history->clearHistory();
    if (!self)
        co_return;
    if (failure)
        ToastController::instance()->error(QStringLiteral("Gagal menghapus: ") + *failure);
    else
        ToastController::instance()->success(QStringLiteral("Riwayat chat telah dihapus"));
}
