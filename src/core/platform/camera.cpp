/*
 * Supplies the process-wide camera layer and a desktop version whose listing and controller tasks
 * fail with CameraUnavailable. Creating a controller still succeeds, so a caller that skips the
 * listing meets the refusal when it awaits the controller.
 */
#include "core/platform/camera.h"

namespace {
Camera *s_override = nullptr;

// A controller that refuses everything: there is no camera behind it.
class UnavailableCameraController : public CameraController
{
public:
    QCoro::Task<> initialize() override
    {
        throw CameraUnavailable();
        // Never reached, but it makes the function a coroutine: the exception is kept in the task
        // and surfaces at the co_await.
        co_return;
    }
    bool isInitialized() const override { return false; }
    QCoro::Task<QString> takePicture(QString) override
    {
        throw CameraUnavailable();
        co_return QString();
    }
    QCoro::Task<> setFlashMode(CameraFlashMode) override
    {
        throw CameraUnavailable();
        co_return;
    }
};
} // namespace

Camera *Camera::instance()
{
    static DesktopCamera desktop;
    return s_override ? s_override : &desktop;
}

void Camera::setInstance(Camera *camera)
{
    s_override = camera;
}

QCoro::Task<QList<CameraDescription>> DesktopCamera::availableCameras()
{
    throw CameraUnavailable();
    co_return {};
}

std::unique_ptr<CameraController> DesktopCamera::createController(const CameraDescription &, CameraSettings)
{
    return std::make_unique<UnavailableCameraController>();
}
