/*
 * Finds a receipt through the camera and hands one picture of it to the receipt task. After
 * initCamera a repeating timer runs preScan, which photographs, reads the text and deletes its
 * picture; two hits with no miss between them start the automatic capture. That capture, the
 * manual one and the gallery pick meet in processImage, which either emits handedOver or goes
 * through showError back to scanning. m_preScanning keeps checks from overlapping and m_processing
 * keeps the final captures apart. The page can close during a wait, so the coroutines test a
 * QPointer before they touch members again.
 */
#include "camera_scanner_page.h"

#include "presentation/input/widgets/scan_receipt_tab.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/haptics.h"
#include "core/platform/text_recognition.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

namespace ReceiptPreScan {

namespace {
// Case-insensitive, and without Unicode properties: \b and \d stay ASCII.
const QRegularExpression &totalPattern()
{
    // The word boundaries keep "subtotal" from matching, which is also why "grandtotal" needs its
    // own alternative. The pattern nett?o? accepts net, nett, neto and netto.
    static const QRegularExpression re(QStringLiteral("\\b(?:total|grand\\s*total|jumlah|nett?o?|amount)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
const QRegularExpression &amountPattern()
{
    // The "rp" prefix is optional; what decides is a run of at least four digits, dots or commas.
    // "50.000" has six such characters and matches, "500" has three and does not.
    static const QRegularExpression re(QStringLiteral("(?:rp\\.?\\s*)?[\\d.,]{4,}"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

bool hasTotalWord(const QString &text)
{
    return totalPattern().match(text).hasMatch();
}

bool hasAmount(const QString &text)
{
    return amountPattern().match(text).hasMatch();
}

bool isHit(const QString &text)
{
    // The length test comes first, so a nearly empty reading skips both pattern searches.
    return text.size() > 30 && hasTotalWord(text) && hasAmount(text);
}

} // namespace ReceiptPreScan

CameraScannerController::CameraScannerController(QObject *parent) : QObject(parent)
{
    // Only the interval is set here. The ticks begin in startAutoDetect, once the camera is
    // initialized, because preScan has nothing to photograph before that.
    m_timer.setInterval(preScanIntervalMs);
    // The timer does not wait for a running check; preScan itself drops a tick that comes too
    // early.
    connect(&m_timer, &QTimer::timeout, this,
            [this] { Async::detach(preScan(), lcUi(), QStringLiteral("Pre-scan error: ")); });
}

CameraScannerController::~CameraScannerController()
{
    m_timer.stop();
}

QString CameraScannerController::newCapturePath()
{
    const QString folder = BackgroundTaskNotifier::appTempFolder();
    // An empty folder would turn the name into a path relative to the working directory. The
    // callers build the path inside their try blocks, so this ends in a log line or a toast.
    if (folder.isEmpty())
        throw AppException(QStringLiteral("Folder gambar aplikasi tidak tersedia"));
    // The counter separates two captures made within the same millisecond; the time separates the
    // names of different runs, as the counter starts again at 1 with each process.
    static int counter = 0;
    return QDir(folder).filePath(
        QStringLiteral("cap_%1_%2.jpg").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter));
}

void CameraScannerController::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT stateChanged();
}

void CameraScannerController::setDetected(bool detected)
{
    if (m_detected == detected)
        return;
    m_detected = detected;
    Q_EMIT stateChanged();
}

void CameraScannerController::start()
{
    Async::detach(initCamera(), lcUi(), QStringLiteral("CameraScanner: "));
}

// Lists the cameras, opens the first one and starts the pre-scan. On failure the reason goes into
// m_error and the timer is not started.
QCoro::Task<> CameraScannerController::initCamera()
{
    QPointer self(this);
    Camera *camera = Camera::instance();
    try {
        // Thrown inside the try so that a missing camera backend reaches the page as an error text
        // like other set-up failures.
        if (!camera)
            throw CameraUnavailable();
        QCoro::Task<QList<CameraDescription>> listing = camera->availableCameras();
        const QList<CameraDescription> cameras = co_await std::move(listing);
        if (!self)
            co_return;
        if (cameras.isEmpty()) {
            m_error = QStringLiteral("Kamera tidak ditemukan pada perangkat Anda.");
            Q_EMIT stateChanged();
            co_return;
        }
        std::shared_ptr<CameraController> controller = camera->createController(cameras.constFirst(), {});
        // Stored before initialize() has finished, so a non-null m_controller does not mean a
        // usable camera; the captures that can be started meanwhile also ask isInitialized().
        m_controller = controller;
        co_await controller->initialize();
        if (!self)
            co_return;
        m_initialized = true;
        Q_EMIT stateChanged();
        startAutoDetect();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_error = QStringLiteral("Gagal mengakses kamera: ") + Errors::displayText(e);
        Q_EMIT stateChanged();
    }
}

void CameraScannerController::startAutoDetect()
{
    m_timer.start();
    Q_EMIT stateChanged();
}

void CameraScannerController::stopAutoDetect()
{
    m_timer.stop();
    Q_EMIT stateChanged();
}

QCoro::Task<> CameraScannerController::preScan()
{
    // A tick is dropped, not queued, while an earlier check or a final capture runs or the camera
    // is not ready.
    if (m_preScanning || m_processing || !m_controller || !m_controller->isInitialized())
        co_return;
    QPointer self(this);
    m_preScanning = true;
    // The local copy keeps the camera controller alive through the wait even if this object is
    // destroyed meanwhile.
    std::shared_ptr<CameraController> controller = m_controller;
    try {
        QCoro::Task<QString> taking = controller->takePicture(newCapturePath());
        const QString path = co_await std::move(taking);
        if (!self) {
            QFile::remove(path); // the page closed mid-shot: nobody checks it
            co_return;
        }
        QString text;
        // A recognition error is held back until the picture is deleted and the page is known to
        // be open; only then does it go on to the outer catch.
        std::exception_ptr failure;
        try {
            TextRecognizer *recognizer = TextRecognizer::instance();
            if (!recognizer)
                throw AppException(QStringLiteral("Pengenal teks tidak tersedia"));
            QCoro::Task<QString> reading = recognizer->recognizeText(path);
            text = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        // The check's own picture never outlives it.
        QFile::remove(path);
        if (!self)
            co_return;
        if (failure)
            std::rethrow_exception(failure);
        // Hits must follow each other without a miss: hit, miss, hit counts 1, 0, 1 and captures
        // nothing, while hit, hit reaches 2 and starts the capture.
        if (ReceiptPreScan::isHit(text)) {
            ++m_hits;
            setDetected(true);
            setStatus(QStringLiteral("Struk terdeteksi! Memindai..."));
            if (m_hits >= 2) {
                stopAutoDetect();
                // Cleared before the wait, because this branch returns past the reset at the end
                // and the controller may be gone afterwards.
                m_preScanning = false;
                co_await autoCaptureAndProcess();
                co_return;
            }
        } else {
            m_hits = 0;
            if (m_detected) {
                setDetected(false);
                setStatus(idleStatus());
            }
        }
    } catch (const std::exception &e) {
        // A failed check is only logged and leaves the hit count as it was; the next tick tries
        // again.
        qCWarning(lcUi).noquote() << QStringLiteral("Pre-scan error: ") + Errors::displayText(e);
    }
    if (self)
        m_preScanning = false;
}

QCoro::Task<> CameraScannerController::autoCaptureAndProcess()
{
    // A manual capture or a gallery pick may have begun while the pre-scan was still reading its
    // text; that one wins.
    if (m_processing)
        co_return;
    QPointer self(this);
    m_processing = true;
    setStatus(QStringLiteral("Mengambil foto resolusi tinggi..."));
    Q_EMIT stateChanged();
    Haptics::impact(Haptics::Impact::medium);
    std::shared_ptr<CameraController> controller = m_controller;
    try {
        if (!controller)
            throw CameraUnavailable();
        QCoro::Task<QString> taking = controller->takePicture(newCapturePath());
        const QString path = co_await std::move(taking);
        if (!self) {
            QFile::remove(path); // nobody took it over
            co_return;
        }
        processImage(path);
    } catch (const std::exception &e) {
        if (self)
            showError(QStringLiteral("Gagal auto-capture: ") + Errors::displayText(e));
    }
}

void CameraScannerController::captureManually()
{
    Async::detach(runCaptureManually(), lcUi(), QStringLiteral("CameraScanner: "));
}

QCoro::Task<> CameraScannerController::runCaptureManually()
{
    if (!m_controller || !m_controller->isInitialized() || m_processing)
        co_return;
    QPointer self(this);
    // This stops further ticks only. A pre-scan already waiting runs on, and if it reaches its
    // second hit, autoCaptureAndProcess returns because m_processing is set.
    stopAutoDetect();
    m_processing = true;
    setStatus(QStringLiteral("Mengambil gambar..."));
    Q_EMIT stateChanged();
    std::shared_ptr<CameraController> controller = m_controller;
    try {
        QCoro::Task<QString> taking = controller->takePicture(newCapturePath());
        const QString path = co_await std::move(taking);
        if (!self) {
            QFile::remove(path);
            co_return;
        }
        processImage(path);
    } catch (const std::exception &e) {
        if (self)
            showError(QStringLiteral("Gagal mengambil gambar: ") + Errors::displayText(e));
    }
}

void CameraScannerController::pickFromGallery()
{
    Async::detach(runPickFromGallery(), lcUi(), QStringLiteral("CameraScanner: "));
}

QCoro::Task<> CameraScannerController::runPickFromGallery()
{
    if (m_processing)
        co_return;
    QPointer self(this);
    // A failing picker is shown and the scanning goes on.
    QCoro::Task<std::optional<QString>> picking = ReceiptGallery::pick(QStringLiteral("CameraScanner: "));
    const std::optional<QString> path = co_await std::move(picking);
    // m_processing is tested again because scanning continues behind the open picker and may have
    // started its own capture. A cancelled pick changes nothing.
    if (!self || !path || path->isEmpty() || m_processing)
        co_return;
    stopAutoDetect();
    m_processing = true;
    setStatus(QStringLiteral("Membaca gambar..."));
    Q_EMIT stateChanged();
    processImage(*path);
}

void CameraScannerController::processImage(const QString &path)
{
    // After a successful hand-over m_processing stays set, so no other capture starts while the
    // page closes; on a refusal showError clears it.
    if (ReceiptGallery::startTask(path))
        Q_EMIT handedOver();
    else
        showError(QStringLiteral("Gagal memproses gambar"));
}

void CameraScannerController::showError(const QString &message)
{
    // Clearing the flag comes before the timer restarts, since preScan drops its ticks while it is
    // set. The status is assigned directly so that one signal announces both changes.
    m_processing = false;
    m_status = idleStatus();
    Q_EMIT stateChanged();
    startAutoDetect();
    ToastController::instance()->error(message);
}

void CameraScannerController::toggleFlash()
{
    Async::detach(runToggleFlash(), lcUi(), QStringLiteral("CameraScanner: "));
}

QCoro::Task<> CameraScannerController::runToggleFlash()
{
    if (!m_controller)
        co_return;
    QPointer self(this);
    const bool wanted = !m_torch;
    std::shared_ptr<CameraController> controller = m_controller;
    try {
        co_await controller->setFlashMode(wanted ? CameraFlashMode::torch : CameraFlashMode::off);
    } catch (const std::exception &e) {
        // The flag shows the light as it is: a refused request changes nothing.
        qCWarning(lcUi).noquote() << QStringLiteral("CameraScanner: torch request refused: ") + Errors::displayText(e);
        co_return;
    }
    if (!self)
        co_return;
    // Updated only after the request has succeeded, so the next toggle starts from the last
    // accepted state.
    m_torch = wanted;
    Q_EMIT stateChanged();
}
