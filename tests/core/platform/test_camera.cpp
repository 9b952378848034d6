/*
 * Drives the Camera interface twice: through the desktop camera, which refuses with one fixed
 * sentence, and through FakeCamera, which writes pictures and fails when told to. wait() runs an
 * operation to its result or throws, while failureOf() turns the expected failure into its
 * message. Camera::instance() is shared by the process, so the fake stands in it for a single
 * listing only.
 */
#include <QtTest>

#include "core/platform/camera.h"
#include "coro_wait.h"
#include "fake_camera.h"
#include "test_main_support.h"

#include <QImageReader>
#include <QTemporaryDir>

using TestSupport::failureOf;
using TestSupport::wait;

class TestCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void desktopRefusesEveryCameraRequest()
    {
        const QString refusal = QStringLiteral("Kamera tidak tersedia pada versi desktop.");
        QVERIFY(dynamic_cast<DesktopCamera *>(Camera::instance()));
        Camera *camera = Camera::instance();
        QCOMPARE(failureOf(camera->availableCameras()), refusal);
        // failureOf() compares the text alone; this catch also pins the type UserException. QFAIL
        // returns from the test instead of throwing, so it cannot land in the catch.
        try {
            wait(camera->availableCameras());
            QFAIL("listing succeeded");
        } catch (const UserException &e) {
            QCOMPARE(e.message(), refusal); // a sentence meant for the user
        }

        // A controller made anyway opens nothing.
        const auto controller = camera->createController(CameraDescription{}, CameraSettings{});
        QCOMPARE(failureOf(controller->initialize()), refusal);
        QVERIFY(!controller->isInitialized());
        QCOMPARE(failureOf(controller->takePicture(QStringLiteral("/tmp/never.jpg"))), refusal);
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/never.jpg")));
        QCOMPARE(failureOf(controller->setFlashMode(CameraFlashMode::torch)), refusal);
    }

    void fakeWritesPicturesAndFailsOnDemand()
    {
        QTemporaryDir dir;
        FakeCamera fake;
        Camera::setInstance(&fake);
        const QList<CameraDescription> cameras = wait(Camera::instance()->availableCameras());
        // Taken out before the comparison, which may return early, so that the shared pointer does
        // not outlive the local fake.
        Camera::setInstance(nullptr);
        QCOMPARE(cameras.size(), 1);

        {
            // The inner block bounds the controller's life: liveControllers is 1 in here and must
            // be back at 0 once the block ends.
            const auto controller = fake.createController(cameras.first(), CameraSettings{});
            QCOMPARE(fake.liveControllers, 1);
            const QString early = dir.filePath(QStringLiteral("early.jpg"));
            QCOMPARE(failureOf(controller->takePicture(early)), QStringLiteral("camera not initialised"));
            wait(controller->initialize());

            // Good for one capture: cap_1 is refused and leaves no file, then cap_2 succeeds
            // without the counter being touched again.
            fake.failNextCaptures = 1;
            const QString first = dir.filePath(QStringLiteral("cap_1.jpg"));
            QCOMPARE(failureOf(controller->takePicture(first)), QStringLiteral("capture refused"));
            QVERIFY(!QFile::exists(first));
            const QString second = dir.filePath(QStringLiteral("cap_2.jpg"));
            QCOMPARE(wait(controller->takePicture(second)), second);
            QCOMPARE(QImageReader(second).format(), QByteArray("jpeg"));
            QCOMPARE(fake.captures, QStringList{second});

            wait(controller->setFlashMode(CameraFlashMode::torch));
            fake.failFlash = true;
            QCOMPARE(failureOf(controller->setFlashMode(CameraFlashMode::off)), QStringLiteral("flash refused"));
            // The refused switch to off is not recorded, so the list still holds just the earlier
            // torch.
            QCOMPARE(fake.flashModes, QList<CameraFlashMode>{CameraFlashMode::torch});
        }
        QCOMPARE(fake.liveControllers, 0);

        fake.listError = QStringLiteral("no permission");
        QCOMPARE(failureOf(fake.availableCameras()), QStringLiteral("no permission"));
    }
};

QTEST_GUILESS_MAIN(TestCamera)
#include "test_camera.moc"
