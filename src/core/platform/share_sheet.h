#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

// Hands a written file to the platform's share sheet with a subject and a
// text. The call returns when the sheet is done; a sheet the user closed
// without sharing also returns normally.
class ShareSheet
{
public:
    virtual ~ShareSheet() = default;
    /// Shares `path`. Throws AppException when the file cannot be shared.
    virtual QCoro::Task<> shareFile(QString path, QString subject, QString text) = 0;

    /// The process layer (the desktop one unless replaced).
    static ShareSheet *instance();
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(ShareSheet *sheet);
};

// This desktop has no share sheet: it offers a save dialog titled with the
// subject, opening on the documents folder with the file's name, and copies
// the file where the user chose (replacing a file there). Cancelling shares
// nothing and is no failure. The text has no place on this desktop.
class DesktopShareSheet : public ShareSheet
{
public:
    DesktopShareSheet() = default;
    /// Cancels an open dialog (its share ends as cancelled).
    ~DesktopShareSheet() override;
    QCoro::Task<> shareFile(QString path, QString subject, QString text) override;

    /// Copies `from` to `to`, replacing `to`. Throws AppException with the reason.
    static void copyReplacing(const QString &from, const QString &to);
    /// The open dialog, or null (tests answer it).
    QFileDialog *openDialog() const { return m_dialog; }

private:
    QPointer<QFileDialog> m_dialog;
};
