/*
 * Lets the user pick a receipt picture from the gallery and passes its path to the background OCR
 * task. The controller's coroutine awaits ReceiptGallery::pick, then calls startTask, and emits
 * handedOver only if that succeeds. Failures to pick end as a log entry and a toast inside pick,
 * so the caller sees just an empty result.
 */
#include "scan_receipt_tab.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

namespace ReceiptGallery {

ImagePickOptions options()
{
    ImagePickOptions o;
    o.maxWidth = 2400;
    o.maxHeight = 3200;
    o.imageQuality = 95;
    return o;
}

// The prefix is taken by value so that it lives in the coroutine's frame and is still valid for
// the log after the wait.
QCoro::Task<std::optional<QString>> pick(QString who)
{
    ImagePicker *picker = ImagePicker::instance();
    // Without a picker the result is empty and no toast appears.
    if (!picker)
        co_return std::nullopt;
    try {
        QCoro::Task<std::optional<QString>> picking = picker->pickImage(ImageSource::gallery, options());
        std::optional<QString> path = co_await std::move(picking);
        co_return path;
    } catch (const std::exception &e) {
        const QString text = Errors::displayText(e);
        qCWarning(lcUi).noquote() << who + QStringLiteral("Gagal memilih gambar: ") + text;
        ToastController::instance()->error(text);
    }
    co_return std::nullopt;
}

bool startTask(const QString &path)
{
    App *app = App::instance();
    BackgroundTaskNotifier *tasks = app ? app->backgroundTaskProvider() : nullptr;
    if (!tasks) {
        qCWarning(lcUi).noquote() << "Receipt: no background-task holder, picture not handed over";
        return false;
    }
    tasks->startOcr(path);
    return true;
}

} // namespace ReceiptGallery

void ScanReceiptController::pickFromGallery()
{
    Async::detach(runPickFromGallery(), lcUi(), QStringLiteral("ScanReceiptTab: "));
}

QCoro::Task<> ScanReceiptController::runPickFromGallery()
{
    QPointer self(this);
    QCoro::Task<std::optional<QString>> picking = ReceiptGallery::pick(QStringLiteral("ScanReceiptTab: "));
    const std::optional<QString> path = co_await std::move(picking);
    // A tab discarded meanwhile (the hub closed under the dialog) starts nothing.
    if (!self || !path || path->isEmpty())
        co_return;
    // Without a task holder startTask returns false and handedOver is not emitted.
    if (ReceiptGallery::startTask(*path))
        Q_EMIT handedOver();
}
