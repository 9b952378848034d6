#pragma once

#include "core/platform/link_opener.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The links of the help and about pages, built from the maker's settings
// with QUrl (never pasted together) and opened through the link opener.
// Only https and mailto links open; anything else counts as cannot open.
namespace ProfileLinks {
/// The "mailto" link of `address` with the help subject.
QUrl supportEmail(const QString &address);
/// `site` as a link, with `path` ("/terms") appended to its path.
QUrl site(const QString &site, const QString &path = QString());
/// Whether the application hands this link to the opener at all.
bool isAllowed(const QUrl &url);
/// Asks the opener whether it can, then opens; false on any failure. Never raises.
QCoro::Task<bool> launch(QUrl url, LinkMode mode);
/// launch, and the error toast `failure` when it fails, unless `page` has
/// gone meanwhile. Never raises.
QCoro::Task<> launchOrTell(QPointer<QObject> page, QUrl url, LinkMode mode, QString failure);
} // namespace ProfileLinks

// The help page: its questions and the two ways to reach the maker.
class HelpSupportController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList faq READ faq CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    explicit HelpSupportController(QObject *parent = nullptr);

    QVariantList faq() const;
    QString supportEmail() const;

    /// "Kirim Email"; a failure shows the address in the error toast.
    Q_INVOKABLE void launchEmail();
    /// "Website Resmi".
    Q_INVOKABLE void launchWebsite();
    /// The same, awaitable (tests). Never raise; a failure shows its toast
    /// unless the page has gone meanwhile.
    QCoro::Task<> runLaunchEmail();
    QCoro::Task<> runLaunchWebsite();
};
