/*
 * Keeps an editable copy of one transaction beside the stored original. setTransaction or
 * setStored fills both; the numpad, the type switch, the category choice and the note then change
 * only the copy. refreshCategory derives the glyph and the colours from category and type and runs
 * after each change of either. runSave joins the edited values with the stored identity and passes
 * the result to the transaction holder, with m_saving barring a second save.
 */
#include "edit_transaction_page.h"

#include "widgets/custom_numpad.h"
#include "widgets/manual_input_tab.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/currency_formatter.h"
#include "domain/entities/category.h"
#include "presentation/app/app.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

namespace {
// A missing or null entry becomes no value, which keeps it apart from an entry that holds a text.
std::optional<QString> optText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}
} // namespace

EditTransactionController::EditTransactionController(QObject *parent) : QObject(parent)
{
    // Gives the glyph and colour properties usable values before a transaction is set.
    refreshCategory();
}

void EditTransactionController::setTransaction(const QVariantMap &map)
{
    m_map = map;
    Transaction t;
    // "id" is used only when the key "localId" is absent: {id: 7} gives 7, but a null localId
    // beside id 7 gives no id, and the map's own values are then edited.
    const QVariant localId = map.value(QStringLiteral("localId"), map.value(QStringLiteral("id")));
    if (localId.isValid() && !localId.isNull())
        t.id = localId.toLongLong();
    // The holder's own row keeps the stored date exactly (a date passed
    // through QML comes back in local time, whatever its stored form).
    App *app = App::instance();
    TransactionNotifier *holder = app ? app->transactionProvider() : nullptr;
    bool found = false;
    if (holder && t.id) {
        for (const Transaction &s : holder->state().valueOrEmpty()) {
            if (s.id == t.id) {
                // The holder's row replaces the whole transaction, so the map's other entries are
                // ignored once the id is found.
                t = s;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        t.userId = optText(map.value(QStringLiteral("userId")));
        t.amount = map.value(QStringLiteral("amount")).toLongLong();
        // A map without a type counts as an expense, the same default as m_isExpense.
        t.isExpense = map.value(QStringLiteral("isExpense"), true).toBool();
        t.category = map.value(QStringLiteral("category")).toString();
        t.date = map.value(QStringLiteral("date")).toDateTime();
        t.note = optText(map.value(QStringLiteral("note")));
        t.pbId = optText(map.value(QStringLiteral("pbId")));
        t.isSynced = map.value(QStringLiteral("isSynced")).toBool();
    }
    setStored(t);
    // Emitted last, so a listener already reads the new amount, category and note.
    Q_EMIT loaded();
}

void EditTransactionController::setStored(const Transaction &t)
{
    // Replaces unsaved edits as well: each edited field is set again from t.
    m_stored = t;
    // The amount is edited as text because the numpad adds and removes single keys;
    // AmountEntry::value turns it back into a number.
    m_amount = QString::number(t.amount);
    m_isExpense = t.isExpense;
    m_category = t.category;
    m_note = t.note.value_or(QString());
    Q_EMIT amountChanged();
    Q_EMIT noteChanged();
    refreshCategory();
}

QString EditTransactionController::amountDisplay() const
{
    return CurrencyFormat::full(AmountEntry::value(m_amount));
}

void EditTransactionController::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

void EditTransactionController::tapKey(const QString &key)
{
    m_amount = AmountEntry::tap(m_amount, key);
    Q_EMIT amountChanged();
}

void EditTransactionController::deleteKey()
{
    m_amount = AmountEntry::deleteLast(m_amount);
    Q_EMIT amountChanged();
}

void EditTransactionController::selectType(bool expense)
{
    m_isExpense = expense;
    // Categories are looked up by name and type together, so the old name may not exist under the
    // new type. A tap on the type already chosen resets the category too.
    m_category = QStringLiteral("Lainnya");
    refreshCategory();
}

void EditTransactionController::pickCategory(const QString &name)
{
    m_category = name;
    refreshCategory();
}

void EditTransactionController::refreshCategory()
{
    const QString typeRole = m_isExpense ? QStringLiteral("expense") : QStringLiteral("income");
    const std::optional<Category> c = CategoryLookup::find(m_category, m_isExpense);
    // There are three cases. A category with an id supplies its own colours; one without an id
    // keeps its glyph and circle colour but draws the icon in the secondary text role; no match
    // gives a plain circle in the type's role. A filled role takes precedence over the colour, so
    // the role is cleared whenever the colour should count.
    if (c && c->id) {
        m_glyph = int(CategoryIcons::codePoint(c->iconName));
        m_color = c->color();
        m_colorRole.clear();
        m_circle = c->color();
        m_circleRole.clear();
    } else {
        // The stand-in of a name the list lacks: the circle in the secondary
        // text colour on the type's colour.
        m_glyph = c ? int(CategoryIcons::codePoint(c->iconName)) : int(Glyph::circle);
        m_color = QColor();
        m_colorRole = QStringLiteral("textSecondary");
        m_circle = c ? c->color() : QColor();
        m_circleRole = c ? QString() : typeRole;
    }
    Q_EMIT categoryChanged();
}

void EditTransactionController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void EditTransactionController::save()
{
    Async::detach(runSave(), lcUi(), QStringLiteral("EditTransactionPage: "));
}

QCoro::Task<> EditTransactionController::runSave()
{
    if (m_saving) {
        qCInfo(lcUi) << "EditTransactionPage: _saveChanges diabaikan \u2014 sudah dalam proses simpan";
        co_return;
    }
    const qint64 amount = AmountEntry::value(m_amount);
    // Rejected before m_saving is set, so the user can correct the amount and save again.
    if (amount <= 0) {
        ToastController::instance()->error(QStringLiteral("Nominal harus lebih dari 0"));
        co_return;
    }
    QPointer self(this);
    // Set before the first wait, so a second tap meets the check at the top.
    setSaving(true);
    Transaction t;
    // Identity, owner, sync state and date come from the stored row; amount, type, category and
    // note come from the edits.
    t.id = m_stored.id;
    t.userId = m_stored.userId;
    t.pbId = m_stored.pbId;
    t.isSynced = m_stored.isSynced;
    t.amount = amount;
    t.isExpense = m_isExpense;
    t.category = m_category;
    t.date = m_stored.date;
    const QString note = m_note.trimmed();
    // A blank note is stored as no note: " makan " becomes "makan", and three spaces become no
    // value.
    t.note = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    t.isDeleted = false;

    App *app = App::instance();
    QPointer<TransactionNotifier> holder = app ? app->transactionProvider() : nullptr;
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing session takes the same path to the error toast
        // as a failed update.
        if (!holder)
            throw UserException(QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        co_await holder->updateTransaction(std::move(t));
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    // Closing the page does not cancel the update here; it only drops the signal and the toast.
    if (!self)
        co_return;
    if (failure) {
        setSaving(false);
        ToastController::instance()->error(QStringLiteral("Gagal menyimpan: ") + *failure);
        co_return;
    }
    // The flag stays set while the page closes: the change is written once.
    Q_EMIT saved();
    // No member is used after the signal, since a listener may already have closed the page.
    ToastController::instance()->success(QStringLiteral("Transaksi berhasil diperbarui"));
}
