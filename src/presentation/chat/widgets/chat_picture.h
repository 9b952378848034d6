#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration>

// A chat bubble's picture: the file at `path`, scaled to cover the item and
// cropped, its corners rounded by `radius`. Its implicit size is the
// picture's own, at most 1200 wide; `failed` says that the file could not
// be read as a picture.
class ChatPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY pathChanged)
public:
    explicit ChatPicture(QQuickItem *parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString &path);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool failed() const { return m_failed; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pathChanged();
    void radiusChanged();

private:
    QString m_path;
    QImage m_image;
    double m_radius = 0;
    bool m_failed = false;
};
