/*
 * Holds the state of manual transaction entry and stores the result. Keypad input edits a digit
 * text that is parsed only for display and saving. Every change of type or category ends in
 * refreshChip, which derives the chip's look from the category holder's list and emits the signal
 * shared by those properties. Saving is a coroutine that can outlive the controller, so it works
 * on local copies and checks a guarded pointer before touching members.
 */
#include "manual_input_tab.h"

#include "budget_warning_toast.h"
#include "custom_numpad.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/currency_formatter.h"
#include "domain/entities/category.h"
#include "presentation/app/app.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/providers/transaction_save.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

namespace CategoryLookup {

// The kind is part of the match, so an expense and an income category may share a name without
// being confused.
std::optional<Category> find(const QString &name, bool isExpense)
{
    App *app = App::instance();
    CategoryNotifier *holder = app ? app->categoryProvider() : nullptr;
    if (!holder || !holder->state().isData())
        return std::nullopt;
    for (const Category &c : holder->state().items) {
        if (c.name == name && c.isExpense == isExpense)
            return c;
    }
    return std::nullopt;
}

} // namespace CategoryLookup

ManualInputController::ManualInputController(QObject *parent) : QObject(parent)
{
    // The list may still be loading when the hub opens: the chip follows it.
    App *app = App::instance();
    if (CategoryNotifier *holder = app ? app->categoryProvider() : nullptr)
        connect(holder, &CategoryNotifier::stateChanged, this, &ManualInputController::refreshChip);
    setCategory(categoryForHour(Clock::now().time().hour()));
}

QString ManualInputController::categoryForHour(int hour)
{
    if (hour == 7 || hour == 8)
        return QStringLiteral("Transportasi");
    if ((hour >= 11 && hour <= 13) || (hour >= 17 && hour <= 19))
        return QStringLiteral("Makanan");
    return QStringLiteral("Lainnya");
}

QString ManualInputController::amountDisplay() const
{
    // Leading zeros vanish here: "0" followed by the keys "000" and "5" is stored as "00005" but
    // shown as the amount 5.
    return CurrencyFormat::full(AmountEntry::value(m_amount));
}

int ManualInputController::amountFontSize() const
{
    // Sized by the formatted text, separators and any prefix included, not by the digits typed; 12
    // displayed characters give 30.
    return AmountEntry::fontSizeFor(amountDisplay().size());
}

QString ManualInputController::chipLabel() const
{
    return m_category == QStringLiteral("Lainnya") ? QStringLiteral("Pilih Kategori") : m_category;
}

void ManualInputController::tapKey(const QString &key)
{
    // A full text comes back from tap unchanged, so the key is dropped without a signal.
    const QString next = AmountEntry::tap(m_amount, key);
    if (next == m_amount)
        return;
    m_amount = next;
    Q_EMIT amountChanged();
}

void ManualInputController::deleteKey()
{
    const QString next = AmountEntry::deleteLast(m_amount);
    if (next == m_amount)
        return;
    m_amount = next;
    Q_EMIT amountChanged();
}

void ManualInputController::selectType(bool expense)
{
    // Set before setCategory, because refreshChip looks the category up by this flag and its
    // signal also announces the new type. Tapping the segment already selected replaces a picked
    // category with the default.
    m_isExpense = expense;
    setCategory(expense ? categoryForHour(Clock::now().time().hour()) : QStringLiteral("Gaji"));
}

void ManualInputController::pickCategory(const QString &name)
{
    setCategory(name);
}

void ManualInputController::setCategory(const QString &name)
{
    m_category = name;
    refreshChip();
}

void ManualInputController::refreshChip()
{
    // Fallback look for a name the list does not hold, or while the list is unavailable: a plain
    // circle in the colour role of the type.
    m_chipGlyph = int(Glyph::circle);
    m_chipColor = QColor();
    m_chipRole = m_isExpense ? QStringLiteral("expense") : QStringLiteral("income");
    if (const std::optional<Category> c = CategoryLookup::find(m_category, m_isExpense)) {
        m_chipGlyph = int(CategoryIcons::codePoint(c->iconName));
        // A category with an id brings its own colour, and the emptied role tells the view to use
        // it; one without an id keeps its glyph but takes a theme role.
        if (c->id) {
            m_chipColor = c->color();
            m_chipRole.clear();
        } else {
            m_chipRole = QStringLiteral("textSecondary");
        }
    }
    Q_EMIT categoryChanged();
}

void ManualInputController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void ManualInputController::save()
{
    Async::detach(runSave(), lcUi(), QStringLiteral("ManualInputTab: "));
}

QCoro::Task<> ManualInputController::runSave()
{
    // Refuses a second press while a save is running. The flag is set before the first suspension,
    // so no press can slip in between.
    if (m_saving)
        co_return;
    const qint64 amount = AmountEntry::value(m_amount);
    if (amount <= 0)
        co_return;
    QPointer self(this);
    setSaving(true);
    // Copied so that the stored transaction, the notification and the toast agree even if the user
    // changes the selection during the wait.
    const bool isExpense = m_isExpense;
    const QString category = m_category;
    App *app = App::instance();
    // Guarded pointers, since the holders can be replaced with the session while the save is
    // suspended.
    QPointer<TransactionNotifier> holder = app ? app->transactionProvider() : nullptr;
    QPointer<NotificationNotifier> notifications = app ? app->notificationProvider() : nullptr;

    Transaction t{.amount = amount, .isExpense = isExpense, .category = category, .date = Clock::now()};
    QCoro::Task<TransactionSave::Outcome> saving =
        TransactionSave::add(holder, std::move(t), QStringLiteral("ManualInputTab: "));
    const TransactionSave::Outcome outcome = co_await std::move(saving);
    if (outcome.failure) {
        if (self) {
            // Clearing the flag lets the user try again; the amount and category are still in
            // place.
            setSaving(false);
            ToastController::instance()->error(QStringLiteral("Gagal menyimpan: ") + *outcome.failure);
        }
        co_return;
    }

    // Posted also when the tab is gone by now: the transaction exists.
    TransactionSave::announce(notifications, isExpense, amount, category, QStringLiteral("ManualInputTab: "));
    if (!self)
        co_return;
    // The flag stays set: the hub is closing, and a press that still reaches
    // the tab through its exit must not store the amount a second time.
    Q_EMIT saved();
    // Uses only locals from here on, as a handler of saved may already have discarded the tab.
    if (outcome.overspending)
        BudgetWarningToast::show(category, *outcome.overspending);
    else
        ToastController::instance()->success(QStringLiteral("Berhasil Disimpan"));
}
