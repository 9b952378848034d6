#include "core/platform/image_picker.h"

#include "core/errors.h"
#include "core/platform/camera.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QWindow>

#include <qcoro/qcorosignal.h>

namespace {
ImagePicker *s_override = nullptr;
}

ImagePicker *ImagePicker::instance()
{
    // Never destroyed: a dialog still open at exit goes with the application.
    static DesktopImagePicker *desktop = new DesktopImagePicker();
    return s_override ? s_override : desktop;
}

void ImagePicker::setInstance(ImagePicker *picker)
{
    s_override = picker;
}

DesktopImagePicker::~DesktopImagePicker()
{
    // The pick resumes from a queued signal, so the dialog must outlive this.
    if (m_dialog) {
        m_dialog->reject();
        m_dialog->deleteLater();
    }
}

QString DesktopImagePicker::nameFilter()
{
    // Both cases: name filters match case-sensitively on this desktop.
    return QStringLiteral("Gambar (*.jpg *.jpeg *.png *.webp *.JPG *.JPEG *.PNG *.WEBP)");
}

QCoro::Task<std::optional<QString>> DesktopImagePicker::pickImage(ImageSource source, ImagePickOptions options)
{
    Q_UNUSED(options); // the user's own file is answered as it is
    if (source == ImageSource::camera)
        throw CameraUnavailable();
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        co_return std::nullopt;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("The open-file dialog needs a widget application"));

    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QStringLiteral("Pilih Gambar"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter());
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setWindowModality(Qt::ApplicationModal);
    // Above the application's window, which is a Qt Quick window, not a widget.
    if (QWindow *owner = QGuiApplication::focusWindow()) {
        dialog->winId();
        if (QWindow *own = dialog->windowHandle())
            own->setTransientParent(owner);
    }
    m_dialog = dialog;
    dialog->open();
    // Nothing of `this` is touched after the wait: the picker may be gone.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
