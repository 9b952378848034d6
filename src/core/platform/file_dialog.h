#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The desktop's own file dialogs as the platform services open them: one at
// a time, application-modal above the Qt Quick window.
namespace FileDialog {

// A dialog already open comes to the front; true when there was one.
bool raiseOpen(const QPointer<QFileDialog> &dialog);
// Raises unless a widget application runs (`what` names the dialog).
void requireWidgets(const QString &what);
// Opens `dialog` application-modal above the focused window and waits for its
// end: the chosen file, or none when it was cancelled, closed or gone. The
// dialog is deleted later.
QCoro::Task<std::optional<QString>> run(QPointer<QFileDialog> dialog);
// The owner's end while `dialog` may still be open: it closes and goes later
// (its pick resumes from a queued signal, so it must outlive the owner).
void discard(const QPointer<QFileDialog> &dialog);

} // namespace FileDialog
