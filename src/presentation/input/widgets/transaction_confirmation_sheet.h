#pragma once

#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/thousands_separator_formatter.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

// The confirmation sheet's rules, apart from its holders.
namespace ConfirmationRules {
/// The category after a type toggle to `nowExpense`.
QString categoryAfterToggle(const QString &category, bool nowExpense);
/// `day` at the hour and minute of `previous`, seconds 0, local time.
QDateTime mergeDay(const QDateTime &previous, QDate day);
/// The date picker's span: 1 January 2020 to the day of `now` + 24 hours.
QDate firstPickableDay();
QDate lastPickableDay(const QDateTime &now);
/// `date`'s day clamped into that span.
QDate initialPickerDay(const QDateTime &date, const QDateTime &now);
/// "dd MMM yyyy, HH:mm" with Indonesian month abbreviations.
QString dateText(const QDateTime &date);
/// "Gagal menyimpan: " and the failure's text without any "Exception: ".
QString saveFailureText(const QString &error);
} // namespace ConfirmationRules

// The amount form's formatter: digits only, grouped by "." in threes, the
// caret always at the end. An edit whose digits go beyond AmountLimit::max is
// refused, as in every other amount field: the field keeps what it showed.
namespace EditAmountFormatter {
/// The field after the edit from `before` (the text it showed) to `edited`.
TextEditValue format(const QString &before, const QString &edited);
/// The form's validator: "Masukkan nominal", "Nominal harus > 0" or empty when valid.
QString validate(const QString &text);
/// The field's digits as the form answers them ("" when not a valid amount).
QString digits(const QString &text);
} // namespace EditAmountFormatter

// The amount and note forms' logic for QML (they close their sheets themselves).
class EditAmountForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    /// The field's text after the edit from `before` to `text` (caret at its end).
    Q_INVOKABLE QString format(const QString &before, const QString &text) const
    {
        return EditAmountFormatter::format(before, text).text;
    }
    /// The initial text for an amount given as digit text.
    Q_INVOKABLE QString initialText(const QString &amountDigits) const;
    Q_INVOKABLE QString validate(const QString &text) const { return EditAmountFormatter::validate(text); }
    /// The digit text "Simpan" answers.
    Q_INVOKABLE QString digits(const QString &text) const { return EditAmountFormatter::digits(text); }
};

// The confirmation sheet's working copy of one proposal and its save. The
// sheet creates it with the proposal's map; nothing is stored before save().
class TransactionConfirmationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap transaction READ transaction WRITE setTransaction NOTIFY transactionChanged)
    Q_PROPERTY(bool isExpense READ isExpense NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    Q_PROPERTY(QString amountDisplay READ amountDisplay NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(int categoryGlyph READ categoryGlyph NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString noteDisplay READ noteDisplay NOTIFY changed)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
public:
    explicit TransactionConfirmationController(QObject *parent = nullptr);

    QVariantMap transaction() const { return m_source; }
    /// Fills the working copy from a proposal map (amount, or amountText as
    /// digit text, isExpense, category, date, note).
    void setTransaction(const QVariantMap &map);
    /// The same from a record (tests).
    void setProposal(const Transaction &t);

    bool isExpense() const { return m_isExpense; }
    qint64 amount() const { return m_amount; }
    QString amountText() const { return QString::number(m_amount); }
    QString amountDisplay() const;
    QString category() const { return m_category; }
    int categoryGlyph() const;
    QDateTime date() const { return m_date; }
    QString dateText() const { return ConfirmationRules::dateText(m_date); }
    QString note() const { return m_note; }
    QString noteDisplay() const;
    bool isSaving() const { return m_saving; }

    Q_INVOKABLE void toggleType();
    /// The amount form's digit text; only an amount above 0 replaces it.
    Q_INVOKABLE void applyAmount(const QString &digits);
    /// The note form's text, trimmed; blank removes the note.
    Q_INVOKABLE void applyNote(const QString &text);
    Q_INVOKABLE void applyCategory(const QString &name);
    /// A day picked in the date picker (a Date or a day).
    /// A day from the date picker ("yyyy-MM-dd"): the date takes it, keeping
    /// its hour and minute.
    Q_INVOKABLE void applyDay(const QString &picked);
    /// The picker's days as "yyyy-MM-dd" texts.
    Q_INVOKABLE QString pickerFirstDay() const;
    Q_INVOKABLE QString pickerLastDay() const;
    Q_INVOKABLE QString pickerInitialDay() const;

    /// The sheet was closed (dismissed); a running save then closes nothing.
    Q_INVOKABLE void markClosed() { m_closed = true; }
    /// "Simpan"; never raises.
    Q_INVOKABLE void save();
    /// The save, awaitable (tests). Never raises.
    QCoro::Task<> runSave();

    /// The record the save stores.
    Transaction buildTransaction() const;

Q_SIGNALS:
    void transactionChanged();
    void changed();
    void savingChanged();
    /// Close the sheet with true: the transaction is stored.
    void saved();

private:
    void setSaving(bool saving);

    QVariantMap m_source;
    bool m_isExpense = true;
    qint64 m_amount = 0;
    QString m_category;
    QDateTime m_date;
    QString m_note;
    bool m_saving = false;
    bool m_closed = false;
};
