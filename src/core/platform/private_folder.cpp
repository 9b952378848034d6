/*
 * Makes folders closed to other users. The creating half finds the deepest ancestor that exists
 * and makes the missing folders from there down. The stricter half builds on it, then checks owner
 * and mode through one open descriptor. Outside Unix only the creation takes place.
 */
#include "core/platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PrivateFolder {

bool create(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
#ifdef Q_OS_UNIX
    // The missing folders, from the deepest one that exists downwards.
    QStringList missing;
    // With only /a present, the path /a/b/c gives the list /a/b, /a/b/c: prepending puts parents
    // first, the order mkdir needs.
    QString at = clean;
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(folder);
        // EEXIST passes because another process may have made the folder meanwhile; if something
        // else holds the final name, the isDir check below answers false.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
#else
    return QDir().mkpath(clean);
#endif
}

QString ensureOwn(const QString &path, QString *error)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const auto refuse = [&](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    if (!create(clean))
        return refuse(QStringLiteral("cannot create the folder"));
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(clean);
    // Opened without following a link, so the checks and the narrowing
    // apply to the folder itself and to nothing a link points at.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, since the QFileInfo call may overwrite errno.
        const int code = errno;
        if (QFileInfo(clean).isSymLink())
            return refuse(QStringLiteral("the folder is a link"));
        return refuse(QString::fromLocal8Bit(std::strerror(code)));
    }
    struct stat st
    {};
    QString reason;
    // The mask 07777 covers setuid, setgid and sticky too, so 02700 is also reset to 0700.
    if (::fstat(fd, &st) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (st.st_uid != ::geteuid())
        reason = QStringLiteral("the folder belongs to another user");
    else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!reason.isEmpty())
        return refuse(reason);
#endif
    return clean;
}

} // namespace PrivateFolder
