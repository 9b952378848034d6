#include "core/platform/share_sheet.h"

#include "core/errors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWindow>

#include <qcoro/qcorosignal.h>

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
    if (m_dialog) {
        m_dialog->reject();
        m_dialog->deleteLater();
    }
}

void DesktopShareSheet::copyReplacing(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw AppException(source.errorString());
    // Written whole or not at all: a failed copy leaves the old file there.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw AppException(target.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw AppException(source.errorString());
        if (target.write(chunk) != chunk.size())
            throw AppException(target.errorString());
    }
    if (!target.commit())
        throw AppException(target.errorString());
}

QCoro::Task<> DesktopShareSheet::shareFile(QString path, QString subject, QString text)
{
    Q_UNUSED(text);
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        co_return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("The save dialog needs a widget application"));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A new account may have no documents folder yet: the dialog would open elsewhere.
    QDir().mkpath(documents);
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, subject);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(documents);
    dialog->selectFile(QFileInfo(path).fileName());
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QWindow *owner = QGuiApplication::focusWindow()) {
        dialog->winId();
        if (QWindow *own = dialog->windowHandle())
            own->setTransientParent(owner);
    }
    m_dialog = dialog;
    dialog->open();
    // Nothing of `this` is touched after the wait: the sheet may be gone.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return;
    if (QFileInfo(files.first()).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        co_return;
    copyReplacing(path, files.first());
}
