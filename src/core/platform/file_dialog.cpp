/*
 * Runs one file dialog as an awaitable step: it is opened without a nested event loop, and the
 * coroutine resumes on its finished signal. The dialog is tracked by QPointer throughout, since it
 * can be destroyed during the wait.
 */
#include "core/platform/file_dialog.h"

#include "core/errors.h"

#include <QApplication>
#include <QWindow>

#include <qcoro/qcorosignal.h>

namespace FileDialog {

bool raiseOpen(const QPointer<QFileDialog> &dialog)
{
    if (!dialog)
        return false;
    dialog->raise();
    dialog->activateWindow();
    return true;
}

void requireWidgets(const QString &what)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(what + QStringLiteral(" needs a widget application"));
}

QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    // Above the application's window, which is a Qt Quick window, not a widget.
    if (QWindow *owner = QGuiApplication::focusWindow()) {
        // Forces the native window into being; before that windowHandle() can be null and no
        // transient parent could be set.
        dialog->winId();
        if (QWindow *own = dialog->windowHandle())
            own->setTransientParent(owner);
    }
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

void discard(const QPointer<QFileDialog> &dialog)
{
    if (dialog) {
        // Rejecting emits finished, which lets a waiting run() end with no file.
        dialog->reject();
        dialog->deleteLater();
    }
}

} // namespace FileDialog
