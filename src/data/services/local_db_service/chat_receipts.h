#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// The chat's own copies of attached receipt photos: the "chat_receipts"
// folder under the documents folder. A message's picture is deleted with
// its row only when it is one of these copies; a file the user picked
// elsewhere is never touched.
namespace ChatReceipts {

/// The folder of the copies.
QString folder();
/// Whether `path` is a file directly inside folder().
bool isCopy(const QString &path);
/// The pictures of the chat rows that `where` selects ("" for every row),
/// then deletes those rows. Runs on the database thread, inside the
/// caller's transaction.
QStringList deleteRows(DbConnection &db, const QString &where = QString(), const QVariantList &args = {});
/// Deletes each path of `paths` that is a copy; the rest stay.
void removeCopies(const QStringList &paths);

} // namespace ChatReceipts
