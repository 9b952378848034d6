#pragma once

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The data export's rules and files: which transactions the period, type and
// category choices keep, the CSV and JSON texts, the file's name and its
// private, atomic write.
namespace ExportFiles {

// The name an empty category name is chosen and exported under.
inline const QString unnamedCategory = QStringLiteral("Lainnya");

struct Filter
{
    QString period = QStringLiteral("ALL"); ///< ALL, THIS_MONTH, LAST_30_DAYS or CUSTOM
    std::optional<QDate> customStart;       ///< first local day of CUSTOM
    std::optional<QDate> customEnd;         ///< last local day of CUSTOM
    QString type = QStringLiteral("ALL");   ///< ALL, INCOME or EXPENSE
    QSet<QString> categories;               ///< the ticked names
};

/// Whether `t` passes `f` at the local time `now`.
bool passes(const Transaction &t, const Filter &f, const QDateTime &now);
/// The transactions of `list` that pass, in its order.
QList<Transaction> filter(const QList<Transaction> &list, const Filter &f, const QDateTime &now);

/// The chips: the user's category names (each once, in stored order), then
/// names found only in the transactions (an empty one as "Lainnya").
QStringList categoryOptions(const QList<Category> &categories, const QList<Transaction> &transactions);

/// One text cell of the CSV: line breaks as one space, quoted when it holds
/// a comma or a double quote, a leading `'` when its first character that is
/// not a blank is a formula's first sign.
QString csvCell(const QString &text);
/// Header and one line per transaction, every line ending in a line feed.
QByteArray csv(const QList<Transaction> &list);
/// A two-space indented list of objects in a fixed key order, no final line feed.
QByteArray json(const QList<Transaction> &list);

/// "fenvaro_ekspor_yyyyMMdd.csv" (or ".json") for the local day `day`.
QString fileName(const QString &format, const QDate &day);
/// The application's own export folder (0700), in this user's cache
/// location: a file lives there only until the share has taken it.
QString defaultFolder();
/// Deletes the files in `folder` (a link in it is deleted, never followed).
void clearFolder(const QString &folder = defaultFolder());
/// Writes `content` atomically as `folder/name` (folder made 0700, the file
/// 0600), replacing a file of that name. The path; throws AppException.
QString write(const QString &folder, const QString &name, const QByteArray &content);

} // namespace ExportFiles
