#pragma once

#include <QImage>
#include <QString>

class QQuickWindow;

// Pictures of the screens for a person to look at, written only when
// FENVARO_SHOTS_DIR names a folder; no test reads them back.
namespace Screenshots {

/// The folder FENVARO_SHOTS_DIR names (made when missing), or an empty text when no pictures are asked for.
QString folder();
/// Writes `image` as `<folder>/<name>.png`; true when no pictures are asked for, false when the image is
/// empty or the file could not be written.
bool save(const QImage &image, const QString &name);
/// The window as drawn once the pointer has left it: the hover highlight and
/// tooltip a test's last click left behind are gone from the picture.
QImage grabAtRest(QQuickWindow *window);
/// Rows "<mode> phone" and "<mode> desktop" for the light and dark modes, in the columns "mode" (QString)
/// and "width" (int: 390 or 1280).
void addModeAndWidthRows();

} // namespace Screenshots
