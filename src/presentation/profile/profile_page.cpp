/*
 * Runs the avatar change from picking to upload, and passes the reminder switch and the logout on
 * to their notifiers. A picked picture is re-encoded on a worker thread into a temporary JPEG,
 * uploaded by the auth notifier and then deleted. Two flags cover the work: m_preparing while the
 * worker runs and m_uploading, which the interface can see, during the upload. Failures of the
 * avatar steps meet in one handler that removes the temporary file and shows the toast. The
 * coroutines test a QPointer after their waits, since the controller can go while they are
 * suspended.
 */
#include "presentation/profile/profile_page.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/private_folder.h"
#include "presentation/app/app.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
// The display text of the exception is appended, so the texts thrown in this file are written as
// the second half of a sentence.
const QString avatarFailPrefix = QStringLiteral("Gagal memperbarui foto profil: ");
const QString reminderRefused = QStringLiteral("Izin notifikasi ditolak. Aktifkan di pengaturan HP.");

// What the preparing thread hands back: the file, or the failure's text.
struct PreparedAvatar
{
    // Empty when `failure` is set; otherwise the receiver owns the file and has to delete it.
    QString path;
    std::optional<QString> failure;
};
} // namespace

ProfileController::ProfileController(QObject *parent) : QObject(parent) {}

// Emits only on a real change, so calling it with false on a path that never began an upload is
// harmless.
void ProfileController::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    Q_EMIT uploadingChanged();
}

QString ProfileController::avatarFolder()
{
    const QString path =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("avatar"));
    QString error;
    // An empty result means the folder was refused. The path and the reason go to the log, while
    // the user gets the short text thrown below.
    const QString folder = PrivateFolder::ensureOwn(path, &error);
    if (folder.isEmpty()) {
        qCWarning(lcUi).noquote() << "ProfileController: avatar folder " + path + " refused: " + error;
        throw AppException(QStringLiteral("folder sementara tidak tersedia"));
    }
    return folder;
}

QString ProfileController::prepareAvatar(const QString &source, const QString &folder)
{
    QImageReader reader(source);
    // The picture as the camera held it; the orientation tag itself is not kept.
    reader.setAutoTransform(true);
    // Decoded at the size it is wanted: a phone photo of 48 MP would not fit
    // the reader's memory limit at full size.
    const QSize stored = reader.size();
    // Scales down only: 4000x3000 is decoded as 512x384, and 300x200 stays as it is. For a very
    // flat picture such as 8000x6 the integer arithmetic gives 512x0, which expandedTo lifts to
    // 512x1.
    if (stored.isValid() && (stored.width() > avatarMaxSize || stored.height() > avatarMaxSize))
        reader.setScaledSize(stored.scaled(avatarMaxSize, avatarMaxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcUi).noquote() << "ProfileController: " + source + " not read: " + reader.errorString();
        throw AppException(QStringLiteral("berkas bukan gambar yang dapat dibaca"));
    }
    // Catches pictures whose size the reader could not tell before decoding; they arrive here at
    // full size.
    if (image.width() > avatarMaxSize || image.height() > avatarMaxSize)
        image = image.scaled(avatarMaxSize, avatarMaxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Drawn anew onto white: a JPEG has no transparency, and the new image
    // carries none of the original's text keys (the JPEG writer would keep
    // them as comments, a location among them).
    QImage clean(image.size(), QImage::Format_RGB32);
    clean.fill(Qt::white);
    {
        // The inner block ends the painter before the writer reads the image.
        QPainter painter(&clean);
        painter.drawImage(0, 0, image);
    }
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("avatar_XXXXXX.jpg")));
    // The file has to outlive this object, since its path is the result. From here on each failure
    // must remove it by hand, as the write branch below does.
    file.setAutoRemove(false);
    if (!file.open()) {
        qCWarning(lcUi).noquote() << "ProfileController: avatar file not made: " + file.errorString();
        throw AppException(QStringLiteral("berkas sementara tidak dapat dibuat"));
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(avatarQuality);
    if (!writer.write(clean)) {
        qCWarning(lcUi).noquote() << "ProfileController: avatar not written: " + writer.errorString();
        file.close();
        file.remove();
        throw AppException(QStringLiteral("foto tidak dapat disimpan"));
    }
    file.close();
    return file.fileName();
}

void ProfileController::changeAvatar(bool fromCamera)
{
    // The preparing flag is tested too because m_uploading turns true only once the prepared file
    // is ready; without it a second change could start while the first picture is being decoded.
    if (m_uploading || m_preparing)
        return;
    Async::detach(pickAndUploadAvatar(fromCamera ? ImageSource::camera : ImageSource::gallery), lcUi(),
                  QStringLiteral("ProfileController: avatar:"));
}

QCoro::Task<> ProfileController::pickAndUploadAvatar(ImageSource source)
{
    QPointer self(this);
    QString prepared;
    try {
        ImagePickOptions options;
        options.maxWidth = avatarMaxSize;
        options.maxHeight = avatarMaxSize;
        options.imageQuality = avatarQuality;
        ImagePicker *picker = ImagePicker::instance();
        const std::optional<QString> picked = co_await picker->pickImage(source, options);
        if (!self)
            co_return;
        // Nothing picked means the user backed out, which is no error and shows no toast.
        if (!picked) {
            setUploading(false);
            co_return;
        }
        // A picker that answers the user's own file leaves it as it is: the
        // upload is a scaled copy of ours, without the original's metadata.
        // Decoding and encoding a large photo takes a while: off the interface thread.
        auto prepare = [file = *picked, folder = avatarFolder()]() -> PreparedAvatar {
            // Exceptions are turned into text inside the worker, so the failure crosses the
            // threads as part of an ordinary result.
            try {
                return {prepareAvatar(file, folder), std::nullopt};
            } catch (const std::exception &e) {
                return {QString(), Errors::displayText(e)};
            }
        };
        QFuture<PreparedAvatar> preparing = QtConcurrent::run(std::move(prepare));
        m_preparing = true;
        const PreparedAvatar result = co_await std::move(preparing);
        // Reset before the failure is looked at: a throw that came first would leave the flag set,
        // and changeAvatar would refuse every later attempt.
        if (self)
            m_preparing = false;
        if (result.failure)
            throw AppException(*result.failure);
        // From this assignment on the handler knows of the file and removes it if a later step
        // throws.
        prepared = result.path;
        // With the page gone nothing is uploaded, so the prepared file is deleted here instead of
        // being left in the cache.
        if (!self) {
            QFile::remove(prepared);
            co_return;
        }
        AuthNotifier *auth = App::instance() ? App::instance()->authProvider() : nullptr;
        if (!auth)
            throw AppException(QStringLiteral("tidak ada sesi masuk"));
        setUploading(true);
        co_await auth->updateAvatar(prepared);
        QFile::remove(prepared);
        // An empty path tells the handler that the file is already gone.
        prepared.clear();
        if (!self)
            co_return;
        ToastController::instance()->success(QStringLiteral("Foto profil berhasil diperbarui"));
    } catch (const std::exception &e) {
        // Reached with a path when there is no session or the upload failed; earlier failures come
        // with an empty one.
        if (!prepared.isEmpty())
            QFile::remove(prepared);
        const QString text = Errors::displayText(e);
        qCWarning(lcUi).noquote() << "Error picking/uploading avatar: " + text;
        if (self)
            ToastController::instance()->error(avatarFailPrefix + text);
    }
    // Success and failure both come through here, so the busy state ends in either case.
    if (self)
        setUploading(false);
}

void ProfileController::setDailyReminder(bool enabled)
{
    Async::detach(runDailyReminder(enabled), lcUi(), QStringLiteral("ProfileController: reminder:"));
}

QCoro::Task<> ProfileController::runDailyReminder(bool enabled)
{
    QPointer self(this);
    // Stays false when the call raises, so a refusal and an exception lead to the same test below.
    bool ok = false;
    try {
        NotificationSettingsNotifier *settings = NotificationSettingsNotifier::instance();
        ok = co_await settings->toggleDailyReminder(enabled);
    } catch (const std::exception &e) {
        qCWarning(lcUi).noquote() << "ProfileController: reminder: " + Errors::displayText(e);
    }
    // Only a failed switching on is told to the user; switching off stays silent whatever the
    // result.
    if (self && enabled && !ok)
        ToastController::instance()->error(reminderRefused);
}

void ProfileController::logout()
{
    AuthNotifier *auth = App::instance() ? App::instance()->authProvider() : nullptr;
    // The task belongs to the auth notifier and does not refer to this controller, so the page may
    // disappear while the logout runs.
    if (auth)
        Async::detach(auth->logout(), lcAuth(), QStringLiteral("ProfileController: logout:"));
}
