#pragma once

#include <QString>

// Folders that only this system user may read or write: the local database's
// folder and the application's own image folder.
namespace PrivateFolder {

// Creates `path` and any missing folder above it, each new one with the
// permissions 0700. True when `path` is a folder afterwards.
bool create(const QString &path);

// `path` as a folder of this user alone: created 0700 when missing; an
// existing one must be a real folder (a link is never followed) owned by
// this user, and is narrowed to 0700. Gives the clean path, or an empty
// text (with the reason in `error`) when that cannot be had.
QString ensureOwn(const QString &path, QString *error = nullptr);

} // namespace PrivateFolder
