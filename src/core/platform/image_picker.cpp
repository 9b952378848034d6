#include "core/platform/image_picker.h"

#include "core/errors.h"
#include "core/platform/camera.h"
#include "core/platform/file_dialog.h"

#include <QFileDialog>
#include <QStandardPaths>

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
    FileDialog::discard(m_dialog);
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
    if (FileDialog::raiseOpen(m_dialog))
        co_return std::nullopt;
    FileDialog::requireWidgets(QStringLiteral("The open-file dialog"));

    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QStringLiteral("Pilih Gambar"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter());
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    m_dialog = dialog;
    // Nothing of `this` is touched after the wait: the picker may be gone.
    QCoro::Task<std::optional<QString>> picking = FileDialog::run(dialog);
    co_return co_await std::move(picking);
}
