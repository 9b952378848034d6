/*
 * Selects transactions by the user's choices, renders them as CSV or JSON, and stores the bytes on
 * disk. The data runs from filter through csv or json to write, under a name made by fileName. A
 * transaction without a category gets its fallback name from one helper, used by the options, the
 * filter and both formats, so the name that is ticked is the name that is matched and written. The
 * functions keep no state between calls. A failed write throws, while a failed deletion in
 * clearFolder is only logged.
 */
#include "presentation/profile/export_files.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/private_folder.h"
#include "domain/entities/date_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ExportFiles {

namespace {
QString chosenName(const Transaction &t)
{
    return t.category.isEmpty() ? unnamedCategory : t.category;
}

QString oneLine(QString text)
{
    // The pair goes first: replaced singly, "\r\n" would become two spaces instead of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Adds the quotes itself, so callers pass raw text. Characters from 0x20 up, apart from the quote
// and backslash, are copied unchanged; non-ASCII text ends up as UTF-8.
void appendJsonString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}
} // namespace

bool passes(const Transaction &t, const Filter &f, const QDateTime &now)
{
    // The year is compared too, otherwise March of last year would count as this month. Both sides
    // are local days, so a transaction just after local midnight on the 1st belongs to the new
    // month.
    if (f.period == QStringLiteral("THIS_MONTH")) {
        const QDate day = DateText::localDay(t.date);
        const QDate today = now.toLocalTime().date();
        if (day.year() != today.year() || day.month() != today.month())
            return false;
    } else if (f.period == QStringLiteral("LAST_30_DAYS")) {
        // A rolling window to the second, not whole days: at 15:00 it begins at 15:00 thirty days
        // of 24 hours earlier, that moment included. Later dates have no upper limit.
        if (t.date < now.addSecs(-30 * 24 * 3600))
            return false;
    } else if (f.period == QStringLiteral("CUSTOM")) {
        // Local midnights: the range ends before 00:00 of the day after its last day.
        if (f.customStart && t.date < f.customStart->startOfDay(Qt::LocalTime))
            return false;
        // For the 1st to the 3rd, a transaction at 23:59 on the 3rd passes and one at 00:00 on the
        // 4th does not. A bound that is not set is not applied.
        if (f.customEnd && t.date >= f.customEnd->addDays(1).startOfDay(Qt::LocalTime))
            return false;
    }
    if (f.type == QStringLiteral("INCOME") && t.isExpense)
        return false;
    if (f.type == QStringLiteral("EXPENSE") && !t.isExpense)
        return false;
    // The name must be ticked exactly as categoryOptions offers it, case included. An empty set
    // lets nothing through.
    return f.categories.contains(chosenName(t));
}

QList<Transaction> filter(const QList<Transaction> &list, const Filter &f, const QDateTime &now)
{
    QList<Transaction> out;
    for (const Transaction &t : list)
        if (passes(t, f, now))
            out.append(t);
    return out;
}

QStringList categoryOptions(const QList<Category> &categories, const QList<Transaction> &transactions)
{
    QStringList names;
    // The set answers whether a name was met before, while the list keeps the order of first
    // appearance.
    QSet<QString> seen;
    for (const Category &c : categories) {
        if (!seen.contains(c.name)) {
            seen.insert(c.name);
            names.append(c.name);
        }
    }
    for (const Transaction &t : transactions) {
        const QString name = chosenName(t);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

QString csvCell(const QString &text)
{
    QString cell = oneLine(text);
    // The cell as it is written: a spreadsheet skips the blanks before a formula.
    bool formula = false;
    for (const QChar c : std::as_const(cell)) {
        // The tab is tested before blanks are skipped, because isSpace would otherwise pass over
        // it. In "  =A1" the loop skips two spaces and stops at "=", while in "a=1" it stops at
        // "a" and finds no formula.
        formula = c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
                  c == QLatin1Char('\t');
        if (formula || !c.isSpace())
            break;
    }
    // Comes before the quoting so that the apostrophe lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (formula)
        cell.prepend(QLatin1Char('\''));
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"'))) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too. The text a "b" becomes "a ""b""".
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

QByteArray csv(const QList<Transaction> &list)
{
    QString out = QStringLiteral("Tanggal,Tipe,Kategori,Nominal,Catatan\n");
    out.reserve(out.size() + list.size() * 64);
    for (const Transaction &t : list) {
        QString note = t.note.value_or(QString());
        // After this a note is quoted only for its double quotes, never for a comma: -5,3 becomes
        // -5;3 and leaves csvCell as '-5;3.
        note.replace(QLatin1Char(','), QLatin1Char(';'));
        // The file carries no zone mark: the local time the user saw.
        out += t.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        out += QLatin1Char(',');
        out += t.isExpense ? QStringLiteral("Pengeluaran") : QStringLiteral("Pemasukan");
        out += QLatin1Char(',');
        out += csvCell(chosenName(t)); // the name it was chosen under
        out += QLatin1Char(',');
        // QString::number adds no grouping separators, so the amount cannot split the column and
        // needs no csvCell.
        out += QString::number(t.amount);
        out += QLatin1Char(',');
        out += csvCell(note);
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray json(const QList<Transaction> &list)
{
    // By hand: QJsonDocument sorts the keys and indents by four.
    if (list.isEmpty())
        return QByteArrayLiteral("[]");
    QString out = QStringLiteral("[\n");
    // A size estimate to save reallocations; longer content still grows the string.
    out.reserve(list.size() * 160);
    for (int i = 0; i < list.size(); ++i) {
        const Transaction &t = list.at(i);
        out += QStringLiteral("  {\n    \"id\": ");
        // A transaction without an id is written as a bare null. A missing note, by contrast,
        // becomes an empty string.
        out += t.id ? QString::number(*t.id) : QStringLiteral("null");
        out += QStringLiteral(",\n    \"date\": ");
        appendJsonString(out, DateText::format(t.date));
        out += QStringLiteral(",\n    \"type\": ");
        out += t.isExpense ? QStringLiteral("\"expense\"") : QStringLiteral("\"income\"");
        out += QStringLiteral(",\n    \"category\": ");
        appendJsonString(out, chosenName(t));
        out += QStringLiteral(",\n    \"amount\": ");
        out += QString::number(t.amount);
        out += QStringLiteral(",\n    \"note\": ");
        appendJsonString(out, t.note.value_or(QString()));
        // JSON allows no comma after the last element, so the final object closes without one.
        out += i + 1 < list.size() ? QStringLiteral("\n  },\n") : QStringLiteral("\n  }\n");
    }
    out += QLatin1Char(']');
    return out.toUtf8();
}

// The name holds the day but no time, so a second export of the same format on the same day takes
// the same name.
QString fileName(const QString &format, const QDate &day)
{
    return QStringLiteral("fenvaro_ekspor_") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') +
           format.toLower();
}

QString defaultFolder()
{
    // Only builds the path; the folder itself is made ready in write.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("exports"));
}

void clearFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // A folder that is itself a link is left alone, so nothing is deleted wherever it points. A
    // missing folder is no error.
    if (info.isSymLink() || !info.isDir())
        return;
    // QDir leaves out hidden files and dangling links unless Hidden and System are given. The
    // listing does not descend into subfolders.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        QFile file(entry.filePath());
        // One failed deletion is logged and the loop goes on to the remaining files.
        if (!file.remove())
            qCWarning(lcUi).noquote() << "Export file " + entry.filePath() + " not deleted: " + file.errorString();
    }
}

QString write(const QString &folder, const QString &name, const QByteArray &content)
{
    // The user reads Indonesian words; the system's own reason goes to the log.
    const auto refuse = [](const QString &words, const QString &reason) {
        qCWarning(lcUi).noquote() << "ExportFiles: " + words + ": " + reason;
        return AppException(words);
    };
    QString why;
    const QString own = PrivateFolder::ensureOwn(folder, &why);
    if (own.isEmpty())
        throw refuse(QStringLiteral("Folder ekspor tidak dapat dipakai"),
                     folder + QStringLiteral(" (") + why + QLatin1Char(')'));
    const QString path = QDir(own).filePath(name);
    // QSaveFile writes to a temporary file and puts it in place on commit. A throw before that
    // discards the temporary file and leaves an earlier export of the same name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw refuse(QStringLiteral("Berkas ekspor tidak dapat dibuat"), file.errorString());
    // Narrowed before any byte is written: the data is the user's alone.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure too, so a truncated export is never committed.
    if (file.write(content) != content.size())
        throw refuse(QStringLiteral("Berkas ekspor tidak dapat ditulis"), file.errorString());
    // Buffered data may reach the disk only here, so a full disk can surface now even though write
    // reported success.
    if (!file.commit())
        throw refuse(QStringLiteral("Berkas ekspor tidak dapat disimpan"), file.errorString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace ExportFiles
