/*
 * Runs a page's writes as coroutines and turns their outcome into a toast. failureOf converts an
 * exception into text, so both callers handle success and failure as one optional value. saveOnce
 * adds the saving flag as a guard against a second save, while runWrite lets writes overlap.
 */
#include "presentation/widgets/holder_page.h"

#include "core/errors.h"
#include "core/logging.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

#include <optional>

namespace {
// Runs `write`; the failure's text, or none.
QCoro::Task<std::optional<QString>> failureOf(const HolderPageController::Write &write)
{
    try {
        QCoro::Task<> writing = write();
        co_await std::move(writing);
    } catch (const std::exception &e) {
        co_return Errors::displayText(e);
    }
    co_return std::nullopt;
}
} // namespace

void HolderPageController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

QCoro::Task<> HolderPageController::saveOnce(QString page, QString done, Write write)
{
    if (m_saving) {
        qCInfo(lcUi).noquote() << page + QStringLiteral(": save ignored, one is running");
        co_return;
    }
    // The controller may be destroyed while the write is suspended, so members are touched after
    // the co_await only if this pointer still holds.
    QPointer self(this);
    setSaving(true);
    QCoro::Task<std::optional<QString>> writing = failureOf(write);
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self)
        co_return;
    // Cleared even when the page is closing and no toast follows.
    setSaving(false);
    if (m_shown)
        ToastController::instance()->outcome(failure, QStringLiteral("Gagal menyimpan: "), done);
}

QCoro::Task<> HolderPageController::runWrite(QString failurePrefix, QString done, Write write)
{
    QPointer self(this);
    QCoro::Task<std::optional<QString>> writing = failureOf(write);
    const std::optional<QString> failure = co_await std::move(writing);
    if (self && m_shown)
        ToastController::instance()->outcome(failure, failurePrefix, done);
}
