#include "core/platform/share_sheet.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/file_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
ShareSheet *s_override = nullptr;
}

ShareSheet *ShareSheet::instance()
{
    // Never destroyed: a dialog still open at exit goes with the application.
    static DesktopShareSheet *desktop = new DesktopShareSheet();
    return s_override ? s_override : desktop;
}

void ShareSheet::setInstance(ShareSheet *sheet)
{
    s_override = sheet;
}

DesktopShareSheet::~DesktopShareSheet()
{
    FileDialog::discard(m_dialog);
}

void DesktopShareSheet::copyReplacing(const QString &from, const QString &to)
{
    // The user reads Indonesian words; the system's own reason goes to the log.
    const auto refuse = [](const QString &words, const QString &path, const QString &reason) {
        qCWarning(lcUi).noquote() << "ShareSheet: " + words + ": " + path + ": " + reason;
        return AppException(words);
    };
    const QString unreadable = QStringLiteral("Berkas tidak dapat dibaca");
    const QString unsaved = QStringLiteral("Berkas tidak dapat disimpan di lokasi itu");
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw refuse(unreadable, from, source.errorString());
    // Written whole or not at all: a failed copy leaves the old file there.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw refuse(unsaved, to, target.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw refuse(unreadable, from, source.errorString());
        if (target.write(chunk) != chunk.size())
            throw refuse(unsaved, to, target.errorString());
    }
    if (!target.commit())
        throw refuse(unsaved, to, target.errorString());
}

QCoro::Task<> DesktopShareSheet::shareFile(QString path, QString subject, QString text)
{
    Q_UNUSED(text);
    if (FileDialog::raiseOpen(m_dialog))
        co_return;
    FileDialog::requireWidgets(QStringLiteral("The save dialog"));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A new account may have no documents folder yet: the dialog would open elsewhere.
    QDir().mkpath(documents);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, subject);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(documents);
    dialog->selectFile(QFileInfo(path).fileName());
    m_dialog = dialog;
    // Nothing of `this` is touched after the wait: the sheet may be gone.
    QCoro::Task<std::optional<QString>> choosing = FileDialog::run(dialog);
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen || QFileInfo(*chosen).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        co_return;
    copyReplacing(path, *chosen);
}
