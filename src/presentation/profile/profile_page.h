#pragma once

#include "core/platform/image_picker.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The profile tab's logic: the avatar change (pick, prepare, upload), the
// daily-reminder switch's call and the sign-out. The tab lives with the
// main layout; the controller goes with it.
class ProfileController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isUploadingAvatar READ isUploadingAvatar NOTIFY uploadingChanged)
public:
    static constexpr int avatarMaxSize = 512;
    static constexpr int avatarQuality = 85;

    explicit ProfileController(QObject *parent = nullptr);

    bool isUploadingAvatar() const { return m_uploading; }

    /// More than 720 logical pixels of tab body: two columns.
    Q_INVOKABLE static bool isTwoColumn(double width) { return width > 720; }

    /// A row of the avatar sheet: picks from the camera or the gallery and uploads.
    Q_INVOKABLE void changeAvatar(bool fromCamera);
    /// The same, awaitable (tests). Never raises: failures become the error toast.
    QCoro::Task<> pickAndUploadAvatar(ImageSource source);

    /// The reminder prompt said "Aktifkan", or the switch went off.
    Q_INVOKABLE void setDailyReminder(bool enabled);
    QCoro::Task<> runDailyReminder(bool enabled);

    /// The logout confirmation said "Keluar": signs out without waiting.
    Q_INVOKABLE void logout();

    /// Reads `source` as an image, decoded scaled within avatarMaxSize on both
    /// sides, and writes it as a JPEG of avatarQuality into `folder`: a new
    /// file without the original's metadata. Gives its path; raises
    /// AppException when `source` is no readable image or the file cannot
    /// be written. `source` is only read. Safe on any thread.
    static QString prepareAvatar(const QString &source, const QString &folder);
    /// The application's own folder for prepared avatars (this user's cache).
    static QString avatarFolder();

Q_SIGNALS:
    void uploadingChanged();

private:
    void setUploading(bool uploading);

    bool m_uploading = false;
    bool m_preparing = false; ///< a chosen picture is being read, before the busy look
};
