#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The about page's logic: the version and build (read once per opening,
// "–" until then), the legal links and the licences of what we ship.
class AboutController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY versionChanged)
    Q_PROPERTY(QVariantList features READ features CONSTANT)
    Q_PROPERTY(QVariantList licences READ licences CONSTANT)
public:
    explicit AboutController(QObject *parent = nullptr);

    QString version() const { return m_version; }
    QString buildNumber() const { return m_buildNumber; }
    QVariantList features() const;
    /// The libraries and fonts we ship: name, licence and the licence's text.
    QVariantList licences() const;

    /// Reads the package information after the page has first drawn.
    Q_INVOKABLE void loadVersion();
    /// "Kebijakan Privasi" and "Syarat & Ketentuan": the site with `path`.
    Q_INVOKABLE void launchUrl(const QString &path);
    /// The same, awaitable (tests). Never raises; a failure shows its toast
    /// unless the page has gone meanwhile.
    QCoro::Task<> runLaunchUrl(QString path);

Q_SIGNALS:
    void versionChanged();

private:
    QString m_version = QStringLiteral("–");
    QString m_buildNumber;
};
