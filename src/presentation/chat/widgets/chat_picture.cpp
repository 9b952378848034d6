/*
 * Decodes a picture file when its path changes and paints it to fill the item, cropped and with
 * rounded corners. setPath updates the image, the implicit size and the failed flag before it
 * signals the change. Painting works from the kept image and does not read the file again.
 */
#include "presentation/chat/widgets/chat_picture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int maxDecodedWidth = 1200;
}

ChatPicture::ChatPicture(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ChatPicture::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling is set before the read, so the full-size picture need not be kept: 4000 by 3000
    // becomes 1200 by 900. qMax stops a very flat one, such as 5000 by 2, from rounding to height
    // 0.
    if (size.width() > maxDecodedWidth)
        reader.setScaledSize(QSize(maxDecodedWidth, qMax(1, size.height() * maxDecodedWidth / size.width())));
    m_image = path.isEmpty() ? QImage() : reader.read();
    m_failed = !path.isEmpty() && m_image.isNull();
    setImplicitSize(m_image.width(), m_image.height());
    Q_EMIT pathChanged();
    update();
}

void ChatPicture::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ChatPicture::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    // Cover: the part of the picture with the box's proportions, centred.
    const double scale = qMax(box.width() / m_image.width(), box.height() / m_image.height());
    // A 1200 by 900 picture in a 200 by 200 box has scale 2/9, so the part is 900 by 900 and
    // starts at x 150.
    const QSizeF part(box.width() / scale, box.height() / scale);
    const QRectF source((m_image.width() - part.width()) / 2, (m_image.height() - part.height()) / 2, part.width(),
                        part.height());
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(box, m_image, source);
}
