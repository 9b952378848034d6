/*
 * Deletes chat rows and their photo copies in two steps: deleteRows works in the database and
 * hands back the paths, removeCopies then works on the disk. A deleted file cannot be rolled back,
 * so the second step belongs after the commit.
 */
#include "data/services/local_db_service/chat_receipts.h"

#include "core/logging.h"
#include "data/services/local_db_service/db_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ChatReceipts {

QString folder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("chat_receipts"));
}

bool isCopy(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString own = QDir::cleanPath(QFileInfo(folder()).absoluteFilePath());
    // Only the direct parent counts, so a file in a subfolder is no copy. cleanPath resolves ".."
    // first: "chat_receipts/../a.jpg" has the documents folder as its parent.
    return QDir::cleanPath(info.absolutePath()) == own && !info.fileName().isEmpty();
}

QStringList deleteRows(DbConnection &db, const QString &where, const QVariantList &args)
{
    const QString condition = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    QStringList paths;
    // The paths must be read before the delete, under the same condition and arguments.
    for (const SqlRow &row : db.query(QStringLiteral("SELECT image_path FROM chat_messages") + condition, args)) {
        const QString path = row.value(QStringLiteral("image_path")).toString();
        if (!path.isEmpty())
            paths.append(path);
    }
    db.execute(QStringLiteral("DELETE FROM chat_messages") + condition, args);
    return paths;
}

void removeCopies(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!isCopy(path))
            continue;
        QFile file(path);
        // A file already gone is no failure, and one that stays does not stop the rest.
        if (file.exists() && !file.remove())
            qCWarning(lcApp).noquote() << "Chat receipt copy " + path + " not deleted: " + file.errorString();
    }
}

} // namespace ChatReceipts
