#pragma once

#include "core/platform/image_picker.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

// How a receipt picture is chosen from the gallery, for the scan tab and the
// camera page alike.
namespace ReceiptGallery {
/// At most 2400 by 3200, JPEG quality 95.
ImagePickOptions options();
/// The picked file's path; none when the user cancelled or the picker
/// failed (logged under `who`, and shown as an error toast of its message).
QCoro::Task<std::optional<QString>> pick(QString who);
/// Starts the receipt task for `path` on the current background-task
/// holder; false when there is none.
bool startTask(const QString &path);
} // namespace ReceiptGallery

// The "Scan Struk" tab's logic: the gallery pick and its hand-off. The
// camera button is the QML's own (it pushes the camera page).
class ScanReceiptController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    /// "Pilih dari Galeri"; never raises.
    Q_INVOKABLE void pickFromGallery();
    /// The same, awaitable (tests).
    QCoro::Task<> runPickFromGallery();

Q_SIGNALS:
    /// A picture went to the receipt task: close the hub that holds the tab.
    void handedOver();
};
