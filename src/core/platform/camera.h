#pragma once

#include "core/errors.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// The device has no camera this build can drive. The message is the
// sentence a screen shows.
class CameraUnavailable : public UserException
{
public:
    CameraUnavailable() : UserException(desktopMessage()) {}
    using UserException::UserException;
    /// The refusal of every camera request on this desktop.
    static QString desktopMessage() { return QStringLiteral("Kamera tidak tersedia pada versi desktop."); }
};

// One camera of the device.
struct CameraDescription
{
    enum class Lens { back, front, external };

    QString id;
    QString name;
    Lens lens = Lens::back;
    int sensorOrientation = 0; ///< degrees
};

// How a controller drives its camera.
struct CameraSettings
{
    enum class Resolution { low, medium, high, veryHigh, ultraHigh, max };
    enum class ImageFormat { jpeg };

    Resolution resolution = Resolution::high;
    bool enableAudio = false;
    ImageFormat imageFormat = ImageFormat::jpeg;
};

enum class CameraFlashMode { off, automatic, always, torch };

// One opened camera. Destroying the controller releases the camera.
class CameraController
{
public:
    virtual ~CameraController() = default;
    /// Opens the camera; throws when it cannot.
    virtual QCoro::Task<> initialize() = 0;
    /// Whether `initialize` succeeded.
    virtual bool isInitialized() const = 0;
    /// Takes a still picture into `filePath` (a new file) and answers that
    /// path; throws when the camera refuses.
    virtual QCoro::Task<QString> takePicture(QString filePath) = 0;
    /// Sets the flash; `torch` keeps the light on. Throws when refused.
    virtual QCoro::Task<> setFlashMode(CameraFlashMode mode) = 0;
};

// The device's cameras.
class Camera
{
public:
    virtual ~Camera() = default;
    /// The cameras of the device, the main back camera first; throws when
    /// they cannot be listed.
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    /// A controller of `camera`, not yet initialised.
    virtual std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                               CameraSettings settings) = 0;

    /// The process layer (the desktop one unless replaced).
    static Camera *instance();
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(Camera *camera);
};

// This desktop drives no camera: listing them fails with
// CameraUnavailable, and so does any controller's initialisation.
class DesktopCamera : public Camera
{
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription &camera,
                                                       CameraSettings settings) override;
};
