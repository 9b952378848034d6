#pragma once

#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

// How a link is opened: with the platform's default handling (a "mailto"
// link goes to the mail application) or in an external application (the
// browser).
enum class LinkMode { platformDefault, externalApplication };

// Opens links outside the application.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    /// Whether something on this system can open `url`. Never raises.
    virtual QCoro::Task<bool> canOpen(const QUrl &url) = 0;
    /// Opens `url`; false when the platform refused it.
    virtual bool open(const QUrl &url, LinkMode mode) = 0;

    /// The process layer (the desktop one unless replaced).
    static LinkOpener *instance();
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(LinkOpener *opener);
};

// This desktop: QDesktopServices, for the two kinds of link the application
// hands out (https and mailto); anything else cannot be opened. Starting the
// system's opener says nothing of whether it found an application, so a
// link counts as openable only when the desktop names a default handler for
// its scheme. That question runs on a worker thread: a helper that hangs
// must not freeze the interface.
class DesktopLinkOpener : public LinkOpener
{
public:
    /// The command that names the default handler of a MIME type (the type is
    /// appended as its last argument): xdg-mime's query.
    static QStringList defaultHandlerQuery();

    explicit DesktopLinkOpener(QStringList handlerQuery = defaultHandlerQuery());

    QCoro::Task<bool> canOpen(const QUrl &url) override;
    bool open(const QUrl &url, LinkMode mode) override;

private:
    QStringList m_handlerQuery;
};
