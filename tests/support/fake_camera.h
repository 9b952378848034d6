#pragma once

#include "core/errors.h"
#include "core/platform/camera.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <optional>

// A camera layer that lists the cameras the test gives (one back camera by
// default) and writes a picture file on every capture: a copy of
// `pictureFile`, or a small JPEG made here. Listing, opening, captures and
// the flash fail on demand. With `holdCaptures` set a capture waits for
// releaseCaptures() before it writes its picture, as a shutter still busy;
// with `holdListing` set the listing of the cameras waits for releaseListing().
class FakeCamera : public QObject, public Camera
{
    Q_OBJECT
public:
    QList<CameraDescription> cameras{
        {QStringLiteral("0"), QStringLiteral("Back camera"), CameraDescription::Lens::back, 90}};
    std::optional<QString> listError;       // listing throws with this message
    std::optional<QString> initializeError; // opening throws with this message
    QString pictureFile;                    // copied into every capture; empty: a made JPEG
    int failNextCaptures = 0;               // that many captures throw captureError
    QString captureError = QStringLiteral("capture refused");
    bool failFlash = false;
    bool holdCaptures = false;
    bool holdListing = false;
    int heldCaptures = 0; // captures waiting now

    int listings = 0;
    QList<CameraSettings> created; // the settings of every controller made
    QStringList captures;          // the path of every written picture
    QList<CameraFlashMode> flashModes;
    int liveControllers = 0;

    QCoro::Task<QList<CameraDescription>> availableCameras() override
    {
        ++listings;
        if (holdListing)
            co_await qCoro(this, &FakeCamera::listingReleased);
        if (listError)
            throw AppException(*listError);
        co_return cameras;
    }
    std::unique_ptr<CameraController> createController(const CameraDescription &, CameraSettings settings) override
    {
        created.append(settings);
        return std::make_unique<Controller>(this);
    }

    void releaseCaptures() { Q_EMIT capturesReleased(); }
    void releaseListing() { Q_EMIT listingReleased(); }

Q_SIGNALS:
    void capturesReleased();
    void listingReleased();

private:
    class Controller : public CameraController
    {
    public:
        explicit Controller(FakeCamera *camera) : m_camera(camera) { ++m_camera->liveControllers; }
        ~Controller() override { --m_camera->liveControllers; }

        QCoro::Task<> initialize() override
        {
            if (m_camera->initializeError)
                throw AppException(*m_camera->initializeError);
            m_initialized = true;
            co_return;
        }
        bool isInitialized() const override { return m_initialized; }
        QCoro::Task<QString> takePicture(QString filePath) override
        {
            if (!m_initialized)
                throw AppException(QStringLiteral("camera not initialised"));
            if (m_camera->holdCaptures) {
                QPointer<FakeCamera> camera(m_camera);
                ++m_camera->heldCaptures;
                co_await qCoro(m_camera, &FakeCamera::capturesReleased);
                if (!camera)
                    throw AppException(QStringLiteral("camera gone"));
                --m_camera->heldCaptures;
            }
            if (m_camera->failNextCaptures > 0) {
                --m_camera->failNextCaptures;
                throw AppException(m_camera->captureError);
            }
            QFile::remove(filePath);
            bool written = false;
            if (m_camera->pictureFile.isEmpty()) {
                QImage image(32, 48, QImage::Format_RGB32);
                image.fill(QColor(240, 240, 240));
                written = image.save(filePath, "JPEG");
            } else {
                written = QFile::copy(m_camera->pictureFile, filePath);
            }
            if (!written)
                throw AppException(QStringLiteral("picture not written: ") + filePath);
            m_camera->captures.append(filePath);
            co_return filePath;
        }
        QCoro::Task<> setFlashMode(CameraFlashMode mode) override
        {
            if (m_camera->failFlash)
                throw AppException(QStringLiteral("flash refused"));
            m_camera->flashModes.append(mode);
            co_return;
        }

    private:
        FakeCamera *m_camera;
        bool m_initialized = false;
    };
};
