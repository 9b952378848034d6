/*
 * Holds one proposed transaction as an editable copy and stores it once the user confirms.
 * setTransaction reads the QML map into a record, setProposal spreads it over the members, and the
 * toggle and apply methods change those members and emit changed. runSave turns the members back
 * into a record, awaits the store and then reports by signal, toast and budget notice. The free
 * functions hold the rules for category, date and amount text and touch no controller state.
 * m_saving keeps a second save out, and m_closed silences a save whose sheet is gone.
 */
#include "transaction_confirmation_sheet.h"

#include "budget_warning_toast.h"
#include "manual_input_tab.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/amount_limit.h"
#include "core/utils/currency_formatter.h"
#include "data/services/notification/local_notification_service.h"
#include "domain/entities/category.h"
#include "presentation/app/app.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_save.h"
#include "presentation/widgets/date_selection.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"

#include <QLocale>
#include <QPointer>

#include <limits>

namespace ConfirmationRules {

// The two directions differ: an expense refuses only "Gaji", while an income accepts only the
// three names listed below. The former category is not remembered, so "Makan" toggled to income
// becomes "Gaji", and toggled back it becomes "Lainnya".
QString categoryAfterToggle(const QString &category, bool nowExpense)
{
    if (nowExpense)
        return category == QStringLiteral("Gaji") ? QStringLiteral("Lainnya") : category;
    static const QStringList incomeNames{QStringLiteral("Gaji"), QStringLiteral("Investasi"),
                                         QStringLiteral("Lainnya")};
    return incomeNames.contains(category) ? category : QStringLiteral("Gaji");
}

QDateTime mergeDay(const QDateTime &previous, QDate day)
{
    const QTime time = previous.isValid() ? previous.time() : QTime(0, 0);
    // Rebuilding the time from hour and minute drops the seconds: 14:37:52 becomes 14:37:00.
    const QTime minute(time.hour(), time.minute());
    const QDateTime at(day, minute, Qt::LocalTime);
    if (at.isValid())
        return at;
    // A time the day skips (a daylight-saving change, which can even skip
    // midnight) is read as the clock before the change would have shown
    // it: as far past the gap as it lay inside it.
    const int offsetBefore = day.addDays(-1).startOfDay().offsetFromUtc();
    // Where the clock jumps from 02:00 at UTC+1 to 03:00 at UTC+2, a time of 02:30 is read at +1
    // as 01:30 UTC and comes out as 03:30. The offset is taken at the start of the day before, so
    // it predates the change even when the change falls at midnight.
    return QDateTime(day, minute, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

QDate firstPickableDay()
{
    return QDate(2020, 1, 1);
}

QDate lastPickableDay(const QDateTime &now)
{
    // This adds elapsed time, not a calendar day. At 15:00 on 10 March it gives 11 March, so
    // tomorrow can be picked.
    return now.addSecs(24 * 3600).date();
}

QDate initialPickerDay(const QDateTime &date, const QDateTime &now)
{
    const QDate first = firstPickableDay();
    const QDate last = lastPickableDay(now);
    const QDate day = date.isValid() ? date.date() : now.date();
    // A day outside the span moves to its nearer end: 31 December 2019 gives 1 January 2020.
    return day < first ? first : (day > last ? last : day);
}

QString dateText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // The locale is fixed, so the month names do not follow the device's language.
    return QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(date, QStringLiteral("dd MMM yyyy, HH:mm"));
}

QString saveFailureText(const QString &error)
{
    return QStringLiteral("Gagal menyimpan: ") + Errors::stripExceptionPrefix(error);
}

} // namespace ConfirmationRules

namespace EditAmountFormatter {

namespace {
// Keeps ASCII digits and drops everything else without an error, signs included: "-1.500" gives
// "1500".
QString digitsOnly(const QString &text)
{
    QString d;
    d.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d.append(c);
    }
    return d;
}

// The digits as an amount; none when they go beyond the largest one.
std::optional<qint64> value(const QString &digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Digits beyond 64 bits clear ok and yield 0, so ok has to be tested too; otherwise an
    // overflow would pass as an amount of 0.
    const qint64 v = digits.toLongLong(&ok);
    return ok && v <= AmountLimit::max ? std::optional<qint64>(v) : std::nullopt;
}
} // namespace

// Regroups the whole edited text, not just the new key: a 5 typed after "1.234" arrives as
// "1.2345", is read as 12345 and shown as "12.345".
TextEditValue format(const QString &before, const QString &edited)
{
    const QString d = digitsOnly(edited);
    // Deleting the last digit empties the field instead of leaving a 0 in it.
    if (d.isEmpty())
        return TextEditValue::caret(QString(), 0);
    // Past the largest amount the key is refused; reading the digits as 0,
    // or as what fits, would lose the number typed so far.
    const std::optional<qint64> v = value(d);
    const QString text = v ? ThousandsSeparatorInputFormatter::group(*v) : before;
    return TextEditValue::caret(text, int(text.size()));
}

QString validate(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Masukkan nominal");
    // Text without digits, such as "abc", and digits past the limit both yield none here and share
    // the message for 0.
    const std::optional<qint64> v = value(digitsOnly(text));
    if (!v || *v < 1)
        return QStringLiteral("Nominal harus > 0");
    return QString();
}

QString digits(const QString &text)
{
    if (!validate(text).isEmpty())
        return QString();
    // validate has just accepted the text, so value is sure to hold an amount and may be
    // dereferenced.
    return QString::number(*value(digitsOnly(text)));
}

} // namespace EditAmountFormatter

QString EditAmountForm::initialText(const QString &amountDigits) const
{
    bool ok = false;
    const qint64 v = amountDigits.toLongLong(&ok);
    return ok ? ThousandsSeparatorInputFormatter::group(v) : QString();
}

namespace {
// The system notice and the toast after a save that crossed a budget line.
// Runs after the sheet closed, so it touches no sheet.
QCoro::Task<> announceBudget(QString category, OverspendingResult result)
{
    // The parameters are copies kept in the coroutine's frame, because runSave detaches this task
    // and ends without waiting for it.
    try {
        LocalNotificationService *service = LocalNotificationService::instance();
        if (!service)
            throw AppException(QStringLiteral("no local notification service"));
        // A threshold of exactly 1.0 already passes true; 0.8 passes false.
        QCoro::Task<> showing = service->showBudgetWarning(category, result.threshold >= 1.0);
        co_await std::move(showing);
    } catch (const std::exception &e) {
        qCWarning(lcNotify).noquote() << QStringLiteral("Failed to show budget warning local notification: ") +
                                             Errors::displayText(e);
    }
    // Stands after the try block, so the toast appears even when the system notice failed.
    BudgetWarningToast::show(category, result);
}
} // namespace

TransactionConfirmationController::TransactionConfirmationController(QObject *parent) : QObject(parent) {}

// The map is kept as it came, and the transaction property goes on answering it; later edits reach
// only the working members.
void TransactionConfirmationController::setTransaction(const QVariantMap &map)
{
    m_source = map;
    Transaction t;
    // Digit text first: a QML number rounds above 2^53.
    bool ok = false;
    // For example, "9007199254740993" stays exact here, while as a double it would become
    // 9007199254740992. Missing or unreadable text falls back to the plain amount.
    const qint64 fromText = map.value(QStringLiteral("amountText")).toString().toLongLong(&ok);
    t.amount = ok ? fromText : map.value(QStringLiteral("amount")).toLongLong();
    t.isExpense = map.value(QStringLiteral("isExpense"), true).toBool();
    t.category = map.value(QStringLiteral("category")).toString();
    const QVariant date = map.value(QStringLiteral("date"));
    // A bare day gets the start of that day as its time. A missing date stays invalid, which
    // dateText shows as an empty text.
    t.date = date.typeId() == QMetaType::QDate ? date.toDate().startOfDay() : date.toDateTime();
    const QVariant note = map.value(QStringLiteral("note"));
    if (note.isValid() && !note.isNull())
        t.note = note.toString();
    setProposal(t);
    Q_EMIT transactionChanged();
}

// Takes the record unchecked: an amount below 1 is accepted here and stopped only in runSave. The
// saving and closed flags keep their values.
void TransactionConfirmationController::setProposal(const Transaction &t)
{
    m_isExpense = t.isExpense;
    m_amount = t.amount;
    m_category = t.category;
    m_date = t.date;
    m_note = t.note.value_or(QString());
    Q_EMIT changed();
}

QString TransactionConfirmationController::amountDisplay() const
{
    return CurrencyFormat::full(m_amount);
}

int TransactionConfirmationController::categoryGlyph() const
{
    // Read at each change, not watched: a list still loading shows the tag.
    if (const std::optional<Category> c = CategoryLookup::find(m_category, m_isExpense))
        return int(CategoryIcons::codePoint(c->iconName));
    return int(Glyph::tag);
}

QString TransactionConfirmationController::noteDisplay() const
{
    return m_note.isEmpty() ? QStringLiteral("(Tambah catatan)") : m_note;
}

void TransactionConfirmationController::toggleType()
{
    m_isExpense = !m_isExpense;
    // The flag has to be flipped first, since the rule expects the new type.
    m_category = ConfirmationRules::categoryAfterToggle(m_category, m_isExpense);
    Q_EMIT changed();
}

void TransactionConfirmationController::applyAmount(const QString &digits)
{
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    // The form answers "" for an invalid amount; that fails the conversion, and the former amount
    // stays.
    if (!ok || v < 1)
        return;
    m_amount = v;
    Q_EMIT changed();
}

void TransactionConfirmationController::applyNote(const QString &text)
{
    m_note = text.trimmed();
    Q_EMIT changed();
}

void TransactionConfirmationController::applyCategory(const QString &name)
{
    m_category = name;
    Q_EMIT changed();
}

void TransactionConfirmationController::applyDay(const QString &picked)
{
    const QDate day = DateSelection::dayOf(picked);
    if (!day.isValid())
        return;
    m_date = ConfirmationRules::mergeDay(m_date, day);
    Q_EMIT changed();
}

QString TransactionConfirmationController::pickerFirstDay() const
{
    return DateSelection::dayText(ConfirmationRules::firstPickableDay());
}

QString TransactionConfirmationController::pickerLastDay() const
{
    return DateSelection::dayText(ConfirmationRules::lastPickableDay(Clock::now()));
}

QString TransactionConfirmationController::pickerInitialDay() const
{
    return DateSelection::dayText(ConfirmationRules::initialPickerDay(m_date, Clock::now()));
}

Transaction TransactionConfirmationController::buildTransaction() const
{
    Transaction t;
    t.amount = m_amount;
    t.isExpense = m_isExpense;
    t.category = m_category;
    t.date = m_date;
    // A blank note is stored as none, the reverse of what setProposal does when it reads one.
    if (!m_note.isEmpty())
        t.note = m_note;
    return t;
}

void TransactionConfirmationController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void TransactionConfirmationController::save()
{
    Async::detach(runSave(), lcUi(), QStringLiteral("TransactionConfirmationSheet: "));
}

QCoro::Task<> TransactionConfirmationController::runSave()
{
    // Stops a second tap while a save runs, and also any call after a successful one, because the
    // flag is then never cleared.
    if (m_saving)
        co_return;
    // The queue has several producers: a proposal of 0 or less is never stored.
    if (m_amount < 1) {
        ToastController::instance()->error(QStringLiteral("Nominal harus lebih dari 0"));
        co_return;
    }
    // The controller can be destroyed while the store is awaited, so members may be touched after
    // that only once self has been tested.
    QPointer self(this);
    setSaving(true);
    // The record and the three values are copied before the wait. Later edits cannot alter what is
    // announced, and the announcement needs no living controller.
    const Transaction transaction = buildTransaction();
    const QString category = m_category;
    const qint64 amount = m_amount;
    const bool isExpense = m_isExpense;
    App *app = App::instance();
    QPointer<TransactionNotifier> holder = app ? app->transactionProvider() : nullptr;
    QPointer<NotificationNotifier> notifications = app ? app->notificationProvider() : nullptr;

    QCoro::Task<TransactionSave::Outcome> saving =
        TransactionSave::add(holder, transaction, QStringLiteral("TransactionConfirmationSheet: "));
    const TransactionSave::Outcome outcome = co_await std::move(saving);
    if (outcome.failure) {
        if (self) {
            if (!m_closed)
                ToastController::instance()->error(ConfirmationRules::saveFailureText(*outcome.failure));
            // Clearing the flag after a failure lets the user try again. This happens for a closed
            // sheet too, which only goes without the toast.
            setSaving(false);
        }
        co_return;
    }

    // Stored: from here on a failure is only logged and the sheet answers true.
    TransactionSave::announce(notifications, isExpense, amount, category,
                              QStringLiteral("TransactionConfirmationSheet: "));
    // A sheet that is gone gets neither the signal nor a toast, although the transaction is stored
    // and announced.
    if (!self || m_closed)
        co_return;
    // The flag stays set while the sheet closes: it is stored, once.
    Q_EMIT saved();
    // Only locals are used after the signal, so its handler is free to tear the sheet down.
    if (outcome.overspending)
        Async::detach(announceBudget(category, *outcome.overspending), lcNotify(), QStringLiteral("Budget warning: "));
    else
        ToastController::instance()->success(QStringLiteral("Transaksi berhasil disimpan"));
}
