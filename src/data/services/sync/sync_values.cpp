/*
 * Turns loosely typed JSON record fields into the strict values rows hold, formats times for
 * either side, and makes ids. The readers switch on the JSON type that arrived and fall back to a
 * neutral value instead of failing; only amounts can also report a bad field, by giving none. Such
 * a column is left out of the row, and an insert fills it with 0 afterwards while an update leaves
 * it absent. Date work is passed to DateText, so both use one grammar.
 */
#include "data/services/sync/sync_values.h"

#include "core/clock.h"
#include "core/logging.h"
#include "core/utils/amount_limit.h"
#include "domain/entities/date_text.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace SyncValues {

QString text(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers lose their decimal point, so 42.0 becomes "42". The bound stays just under
        // 2^53, up to which a double holds every integer exactly.
        if (std::floor(d) == d && std::abs(d) < 9.0e15)
            return QString::number(qint64(d));
        // 17 significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

qint64 integer(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    switch (v.type()) {
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound lies below the qint64 limit of about 9.22e18; converting a double outside that
        // range is undefined behaviour. Within it the fraction is cut off towards zero, so 2.7
        // gives 2 and -2.7 gives -2.
        if (!std::isfinite(d) || std::abs(d) > 9.0e18)
            return 0;
        return qint64(d);
    }
    case QJsonValue::String: {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

bool isAmount(double value)
{
    return std::isfinite(value) && std::floor(value) == value && std::abs(value) <= double(AmountLimit::max);
}

std::optional<qint64> amount(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    // Absence counts as a valid 0 and must be tested first; further down it would be logged as a
    // bad field and give none.
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isDouble() && isAmount(v.toDouble()))
        return qint64(v.toDouble());
    // The text must be a whole number: " 1500 " gives 1500, while "12.5" fails the conversion and
    // falls through to the warning.
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok && AmountLimit::holds(n))
            return n;
    }
    qCWarning(lcSync).noquote() << QStringLiteral(
                                       "SyncEngine: Record %1: field \"%2\" holds no amount (%3); the field is skipped")
                                       .arg(text(record, QStringLiteral("id")), key, text(record, key));
    return std::nullopt;
}

const QStringList &amountColumns(const QString &table)
{
    // Callers get references to these lists, so they are static and outlive the call.
    static const QStringList one{QStringLiteral("amount")};
    static const QStringList goal{QStringLiteral("target_amount"), QStringLiteral("current_amount")};
    static const QStringList none;
    if (table == QStringLiteral("goals"))
        return goal;
    if (table == QStringLiteral("transactions") || table == QStringLiteral("budgets"))
        return one;
    return none;
}

SqlRow withAmounts(const QString &table, SqlRow row, const QJsonObject &record, AmountReader read)
{
    for (const QString &column : amountColumns(table)) {
        // The else branch removes the column because `row` may arrive with a value already in it,
        // which would otherwise be written as if the record had sent it.
        if (const std::optional<qint64> v = read(record, column))
            row.insert(column, *v);
        else
            row.remove(column);
    }
    return row;
}

SqlRow withLeftOutAmounts(const QString &table, SqlRow row)
{
    for (const QString &column : amountColumns(table)) {
        // Only absent columns are filled; an amount that was read, even 0, stays as it is.
        if (!row.contains(column))
            row.insert(column, qint64(0));
    }
    return row;
}

bool flag(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0;
    case QJsonValue::String:
        // Text is compared exactly, without trimming or case folding: "TRUE" or " 1" reads as
        // false.
        return v.toString() == QStringLiteral("true") || v.toString() == QStringLiteral("1");
    default:
        return false;
    }
}

double real(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

QString toBackendTime(const QDateTime &time)
{
    return DateText::formatUtc(time);
}

QString toRowDateText(const QDateTime &time)
{
    return DateText::format(time);
}

QDateTime parseDateText(const QString &input)
{
    return DateText::tryParse(input);
}

QString transactionRowDate(const QString &downloaded)
{
    // Parsing and formatting again normalises the text: "2024-05-01 10:00:00+07:00" is stored as
    // "2024-05-01T03:00:00.000Z", and "2024-05-01" as "2024-05-01T00:00:00.000".
    const QDateTime t = parseDateText(downloaded);
    if (!t.isValid())
        return toRowDateText(Clock::now().toLocalTime());
    return toRowDateText(t);
}

QString rowDateOrNow(const QString &downloaded)
{
    // Only emptiness is tested; other text passes through unparsed, even when it is no date.
    if (downloaded.isEmpty())
        return toRowDateText(Clock::now().toLocalTime());
    return downloaded;
}

// Hashes the four parts and maps the first 15 bytes of the digest to letters and digits. Nothing
// is stored, so the separator, the order of the parts and the alphabet must stay as they are: a
// change would give existing rows different ids.
QString ownRecordId(const QString &deviceId, const QString &userId, const QString &table, qint64 localId)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // The user is part of it: after a sign-out the local ids start again
    // from 1, and the next user's rows on this device must not meet the
    // records of the one before.
    const QByteArray seed =
        deviceId.toUtf8() + '\n' + userId.toUtf8() + '\n' + table.toUtf8() + '\n' + QByteArray::number(localId);
    const QByteArray hash = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    QString id;
    id.reserve(15);
    // The cast to quint8 keeps the index from going negative where char is signed. A byte of 200
    // gives 200 % 36 = 20, the letter "u". SHA-256 yields 32 bytes, so 15 are there.
    for (int i = 0; i < 15; ++i)
        id.append(QLatin1Char(alphabet[quint8(hash.at(i)) % 36]));
    return id;
}

QString newDeviceId()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 32; ++i)
        id.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]));
    return id;
}

bool isRecordId(const QString &id)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]{15}$"));
    return re.match(id).hasMatch();
}

} // namespace SyncValues
