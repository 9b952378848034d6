/*
 * Holds the insight text shown to the user together with its state: data, loading or error. The
 * text comes from the user's entry in the preferences, or from a refresh that asks the AI service
 * and falls back to a text computed here from the transactions. Changing the user cancels a
 * running refresh and loads the other user's entry. Nothing is really aborted: m_generation is
 * raised, and a coroutine that wakes with an older number drops its result. m_loadGeneration does
 * the same for loads.
 */
#include "presentation/providers/ai_insight_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/preferences.h"
#include "core/utils/safe_sum.h"
#include "data/services/ai/gemini_service_provider.h"
#include "domain/entities/date_text.h"
#include "presentation/app/app.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <exception>
#include <memory>

namespace {
// A sum in thousands, rounded to the nearest with halves up.
QString thousands(qint64 amount)
{
    // Adding 500 and then rounding down gives halves up: 1500 becomes 2000 and prints 2, while
    // -1500 becomes -1000 and prints -1.
    const qint64 shifted = SafeSum::add(amount, 500);
    qint64 q = shifted / 1000;
    // Integer division cuts toward zero, so a negative remainder needs one step down: -1700
    // becomes -1200, is cut to -1 and corrected to -2.
    if (shifted % 1000 != 0 && shifted < 0)
        --q; // floor for negative sums
    return QString::number(q);
}

// Whether the lower-case form of `name` holds "makanan". A name in plain
// ASCII (nearly all are) is read in place, without a lowered copy; any other
// takes Unicode's lower case.
bool mentionsFood(const QString &name)
{
    static constexpr char word[] = "makanan";
    constexpr qsizetype length = sizeof(word) - 1;
    const QChar *chars = name.constData();
    const qsizetype size = name.size();
    // One character outside ASCII sends the whole name to the slower path, so the loop below sees
    // ASCII only.
    for (qsizetype i = 0; i < size; ++i)
        if (chars[i].unicode() >= 0x80)
            return name.toLower().contains(QLatin1String(word));
    // Every letter of the word has its 0x20 bit set: c | 0x20 matches it
    // only for that letter and its capital.
    for (qsizetype i = 0; i + length <= size; ++i) {
        qsizetype k = 0;
        while (k < length && (chars[i + k].unicode() | 0x20) == word[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}
} // namespace

AiInsightNotifier::AiInsightNotifier(const QString &userId, Preferences *prefs, GeminiServiceProvider *ai,
                                     QObject *parent)
    : QObject(parent),
      m_userId(userId),
      m_prefs(prefs),
      m_ai(ai)
{
    // Runs in the constructor, so the object begins with a text: the stored one or the
    // placeholder.
    loadCachedInsight();
}

AiInsightNotifier::~AiInsightNotifier()
{
    disposeGeneration();
}

QString AiInsightNotifier::status() const
{
    switch (m_status) {
    case Status::Loading:
        return QStringLiteral("loading");
    case Status::Error:
        return QStringLiteral("error");
    case Status::Data:
        break;
    }
    return QStringLiteral("data");
}

// The same id returns at once, so setting it again neither cancels a refresh nor reloads the text.
void AiInsightNotifier::setUserId(const QString &userId)
{
    if (userId == m_userId)
        return;
    m_userId = userId;
    // A generation belongs to the user it began with.
    if (m_isGenerating)
        disposeGeneration();
    // Has to follow the cancelling: loadCachedInsight leaves early while m_isGenerating is set,
    // and the new user would then keep seeing the old text or the loading state.
    loadCachedInsight();
}

// Raising the number is what cancels; the suspended coroutine finds the mismatch when it resumes.
// The flag is cleared here because that coroutine will no longer do it.
void AiInsightNotifier::disposeGeneration()
{
    ++m_generation;
    setGenerating(false);
}

void AiInsightNotifier::refresh()
{
    Async::detach(refreshFromUser(), lcAi(), QStringLiteral("AI insight refresh:"));
}

void AiInsightNotifier::removeLegacyEntries()
{
    if (!m_prefs)
        return;
    // Nothing tells whose spending the shared cache describes: never shown, never moved.
    try {
        // Removes only what is there, so later loads write nothing. A failure is logged and
        // loading goes on, and the next load tries again.
        if (m_prefs->contains(legacyTextKey))
            m_prefs->remove(legacyTextKey);
        if (m_prefs->contains(legacyTimestampKey))
            m_prefs->remove(legacyTimestampKey);
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << QStringLiteral("AiInsight: could not remove the shared cache: ") +
                                         Errors::displayText(e);
    }
}

void AiInsightNotifier::loadCachedInsight()
{
    const quint64 load = ++m_loadGeneration;
    removeLegacyEntries();
    // Stops if a newer load or a refresh began while the old entries were being removed, so this
    // one cannot overwrite its state.
    if (load != m_loadGeneration || m_isGenerating)
        return;
    std::optional<QString> stored;
    if (m_prefs && !m_userId.isEmpty())
        stored = m_prefs->text(textKeyPrefix + m_userId);
    // A missing entry, an empty one, missing preferences and no signed-in user all show the
    // placeholder.
    setData(stored && !stored->isEmpty() ? *stored : placeholderText);
}

QCoro::Task<> AiInsightNotifier::refreshFromUser()
{
    // One refresh at a time: a request during a running one is ignored, not queued.
    if (m_isGenerating || m_status == Status::Loading)
        co_return;
    ++m_loadGeneration; // a load still under way drops its result
    const quint64 generation = ++m_generation;
    setGenerating(true);
    setLoading();
    QPointer<AiInsightNotifier> self(this);
    // The user id is passed by value, so the result is stored under the user the refresh began
    // with.
    QCoro::Task<> run = generateAndCache(generation, m_userId);
    co_await std::move(run);
    if (!self)
        co_return;
    // If the number has moved on, the flag may already belong to a newer refresh and must be left
    // alone.
    if (m_generation == generation)
        setGenerating(false);
}

QCoro::Task<> AiInsightNotifier::generateAndCache(quint64 generation, QString userId)
{
    QPointer<AiInsightNotifier> self(this);
    App *app = App::instance();
    TransactionNotifier *holder = app ? app->transactionProvider() : nullptr;
    const QList<Transaction> transactions = holder ? holder->state().valueOrEmpty() : QList<Transaction>{};
    // The signals emitted before this call can run slots that cancel the refresh, so the number is
    // compared even before the first wait.
    if (m_generation != generation)
        co_return;
    // Without transactions the service is not asked and nothing is stored; a text already in the
    // preferences stays there.
    if (transactions.isEmpty()) {
        setData(noTransactionsText);
        co_return;
    }
    BudgetNotifier *budgetHolder = app ? app->budgetProvider() : nullptr;
    GoalNotifier *goalHolder = app ? app->goalProvider() : nullptr;
    const QList<Budget> budgets = budgetHolder ? budgetHolder->state().valueOrEmpty() : QList<Budget>{};
    const QList<Goal> goals = goalHolder ? goalHolder->state().valueOrEmpty() : QList<Goal>{};
    // The shared pointer keeps the service alive across the wait, even if the provider replaces it
    // meanwhile.
    const std::shared_ptr<const AiService> service = m_ai ? m_ai->service() : nullptr;

    QString answer;
    std::exception_ptr failure;
    try {
        if (!service)
            throw AppException(QStringLiteral("AI service unavailable"));
        QCoro::Task<QString> ask = service->generateMonthlyInsight(transactions, budgets, goals);
        answer = co_await std::move(ask);
        // An answer of nothing but white space counts as a failure and leads to the local text.
        if (answer.trimmed().isEmpty())
            throw AppException(QStringLiteral("empty insight"));
    } catch (...) {
        // Kept for later instead of handled here, so that the cancellation test comes first for
        // failures as well as for answers.
        failure = std::current_exception();
    }
    // The order matters: m_generation may be read only once `self` has shown that the object still
    // exists.
    if (!self || m_generation != generation)
        co_return; // cancelled: the answer is dropped
    if (!failure) {
        try {
            // Stored before it is shown. If storing raises, the answer is given up and the local
            // insight takes its turn.
            store(userId, answer);
            setData(answer);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Async::logFailure(lcAi(), QStringLiteral("AiInsight: using the local insight:"), failure);
    const QString local = localInsight(transactions, Clock::now());
    try {
        // A second failure to store, for instance with no preferences at all, ends in the error
        // state instead of showing the local text.
        store(userId, local);
        setData(local);
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << QStringLiteral("AiInsight: could not store the insight: ") +
                                         Errors::displayText(e);
        setError(Errors::displayText(e));
    }
}

void AiInsightNotifier::store(const QString &userId, const QString &text)
{
    if (userId.isEmpty())
        return; // nobody signed in: nothing is kept
    // Raises rather than skipping, so the caller can tell this case from that of no signed-in
    // user, where the text is still shown but not kept.
    if (!m_prefs)
        throw AppException(QStringLiteral("Preferences unavailable"));
    // The text goes first: if writing it raises, the old timestamp stays with the old text.
    m_prefs->setText(textKeyPrefix + userId, text);
    m_prefs->setInteger(timestampKeyPrefix + userId, Clock::nowMs());
}

// Adds up this month's expenses and, within them, those whose category mentions food, then picks
// one of three sentences. It depends only on its arguments, so a given `now` yields a repeatable
// text.
QString AiInsightNotifier::localInsight(const QList<Transaction> &transactions, const QDateTime &now)
{
    const QDate today = now.date();
    qint64 month = 0;
    qint64 food = 0;
    for (const Transaction &t : transactions) {
        if (!t.isExpense)
            continue;
        const QDate d = DateText::localDay(t.date);
        // Both year and month are compared, so the same month of another year does not count; a
        // date that cannot be read is left out.
        if (!d.isValid() || d.year() != today.year() || d.month() != today.month())
            continue;
        month = SafeSum::add(month, t.amount);
        if (mentionsFood(t.category))
            food = SafeSum::add(food, t.amount);
    }
    const QString opening =
        QStringLiteral("Pengeluaran bulan ini mencapai Rp ") + thousands(month) + QStringLiteral("K. ");
    // The limit is exclusive: exactly 500000 still gets the friendly text. With 1200000 spent,
    // 650000 of it on food, the text names Rp 1200K and Rp 650K.
    if (food > 500000)
        return opening + QStringLiteral("Hati-hati, kamu cukup boros di Makanan (Rp ") + thousands(food) +
               QStringLiteral("K). Kurangi jajan di luar ya!");
    if (month != 0)
        return opening + QStringLiteral("Polamu cukup sehat sejauh ini. Lanjutkan menabung!");
    return QStringLiteral("Keuangan bulan ini belum ada pengeluaran. Pertahankan!");
}

void AiInsightNotifier::setData(const QString &text)
{
    m_status = Status::Data;
    m_text = text;
    m_error.clear();
    Q_EMIT stateChanged();
}

// The previous text stays in m_text while loading, as it does in setError; only setData replaces
// it and clears the error.
void AiInsightNotifier::setLoading()
{
    m_status = Status::Loading;
    Q_EMIT stateChanged();
}

void AiInsightNotifier::setError(const QString &error)
{
    m_status = Status::Error;
    m_error = error;
    Q_EMIT stateChanged();
}

void AiInsightNotifier::setGenerating(bool generating)
{
    if (m_isGenerating == generating)
        return;
    m_isGenerating = generating;
    Q_EMIT generatingChanged();
}
