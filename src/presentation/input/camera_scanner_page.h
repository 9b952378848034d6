#pragma once

#include "core/platform/camera.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <memory>

// Whether a text recognised in a still picture looks like a receipt: a
// total word, an amount, and more than 30 UTF-16 code units. The patterns
// are ASCII-only (\b and \d do not take other scripts' letters and digits).
namespace ReceiptPreScan {
bool hasTotalWord(const QString &text);
bool hasAmount(const QString &text);
bool isHit(const QString &text);
} // namespace ReceiptPreScan

// The camera scanner's logic: the camera set-up, the pre-scan every 1.5 s
// with its two-hits rule, the automatic and manual captures, the gallery
// and the torch. The page creates it and calls start(); every capture goes
// into the background tasks' own folder, named "cap_…".
class CameraScannerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(bool processing READ isProcessing NOTIFY stateChanged)
    Q_PROPERTY(bool torchOn READ isTorchOn NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool receiptDetected READ isReceiptDetected NOTIFY stateChanged)
    Q_PROPERTY(bool autoDetecting READ isAutoDetecting NOTIFY stateChanged)
public:
    static constexpr int preScanIntervalMs = 1500;

    explicit CameraScannerController(QObject *parent = nullptr);
    ~CameraScannerController() override;

    static QString idleStatus() { return QStringLiteral("Arahkan kamera ke struk..."); }

    bool isInitialized() const { return m_initialized; }
    QString errorMessage() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    bool isProcessing() const { return m_processing; }
    bool isTorchOn() const { return m_torch; }
    QString statusText() const { return m_status; }
    bool isReceiptDetected() const { return m_detected; }
    bool isAutoDetecting() const { return m_timer.isActive(); }
    int hitCount() const { return m_hits; }

    /// Sets the camera up (the page opened); never raises.
    Q_INVOKABLE void start();
    Q_INVOKABLE void captureManually();
    Q_INVOKABLE void pickFromGallery();
    Q_INVOKABLE void toggleFlash();

    /// The steps, awaitable (tests). None raises.
    QCoro::Task<> initCamera();
    QCoro::Task<> preScan();
    QCoro::Task<> runCaptureManually();
    QCoro::Task<> runPickFromGallery();
    QCoro::Task<> runToggleFlash();

    /// A new file name for a picture in the tasks' own folder.
    static QString newCapturePath();

Q_SIGNALS:
    void stateChanged();
    /// A picture went to the receipt task: close this page, then the hub.
    void handedOver();

private:
    void startAutoDetect();
    void stopAutoDetect();
    QCoro::Task<> autoCaptureAndProcess();
    void processImage(const QString &path);
    void showError(const QString &message);
    void setStatus(const QString &status);
    void setDetected(bool detected);

    // Shared with a running capture, so closing the page mid-capture frees nothing in use.
    std::shared_ptr<CameraController> m_controller;
    QTimer m_timer;
    bool m_initialized = false;
    bool m_processing = false;
    bool m_torch = false;
    bool m_detected = false;
    bool m_preScanning = false;
    int m_hits = 0;
    QString m_error;
    QString m_status = idleStatus();
};
