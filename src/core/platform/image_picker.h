#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

enum class ImageSource { gallery, camera };

// What the caller wants of the picked image. A platform that copies the
// picture scales it within the maximum size and re-encodes it as JPEG of
// that quality; one that answers the chosen file itself leaves both alone.
struct ImagePickOptions
{
    std::optional<int> maxWidth;  ///< logical pixels; none: no limit
    std::optional<int> maxHeight; ///< logical pixels; none: no limit
    int imageQuality = 100;       ///< JPEG quality, 0 to 100
};

// Picks one image from the gallery or takes one with the camera.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    /// The picked image's file path, or none when the user cancelled.
    /// Throws AppException (a UserException carries the sentence to show)
    /// when the source cannot be used.
    virtual QCoro::Task<std::optional<QString>> pickImage(ImageSource source, ImagePickOptions options) = 0;

    /// The process layer (the desktop one unless replaced).
    static ImagePicker *instance();
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(ImagePicker *picker);
};

// This desktop: the gallery is the system's open-file dialog for images,
// modal to the application without blocking the event loop, and the answer
// is the chosen file itself (the user's own file: the options do not apply
// and nothing may delete it). A pick while the dialog is open raises that
// dialog and answers none. The camera source is refused with
// CameraUnavailable.
class DesktopImagePicker : public ImagePicker
{
public:
    DesktopImagePicker() = default;
    /// Cancels an open dialog (its pick answers none).
    ~DesktopImagePicker() override;
    QCoro::Task<std::optional<QString>> pickImage(ImageSource source, ImagePickOptions options) override;

    /// The file types the dialog offers.
    static QString nameFilter();
    /// The open dialog, or null (tests answer it).
    QFileDialog *openDialog() const { return m_dialog; }

private:
    QPointer<QFileDialog> m_dialog;
};
