/*
 * Supplies the about page with the program's version, its feature texts and the licences of its
 * libraries, and opens pages of the website. The version arrives later through versionChanged once
 * loadVersion has been called, whereas the two lists are built anew on each call. Links run as a
 * detached coroutine, so QML does not wait for the browser.
 */
#include "presentation/profile/about_page.h"

#include "core/async.h"
#include "core/logging.h"
#include "core/platform/package_info.h"
#include "presentation/profile/help_support_page.h"

#include <QFile>
#include <QTimer>
#include <QVariantMap>

AboutController::AboutController(QObject *parent) : QObject(parent) {}

void AboutController::loadVersion()
{
    // The zero timer puts the reading off until control returns to the event loop. With this as
    // context, nothing runs if the controller is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        const PackageInfo info = PackageInfo::current();
        // Without a version both fields keep their former values and no signal is sent.
        if (info.version.isEmpty())
            return;
        m_version = info.version;
        m_buildNumber = info.buildNumber;
        Q_EMIT versionChanged();
    });
}

void AboutController::launchUrl(const QString &path)
{
    Async::detach(runLaunchUrl(path), lcUi(), QStringLiteral("AboutPage: "));
}

// The path is taken by value so that the coroutine owns it, as launchUrl returns before the launch
// has finished.
QCoro::Task<> AboutController::runLaunchUrl(QString path)
{
    QCoro::Task<> launching =
        ProfileLinks::launchOrTell(this, ProfileLinks::site(PackageInfo::websiteUrl(), path),
                                   LinkMode::externalApplication, QStringLiteral("Gagal membuka browser."));
    co_await std::move(launching);
}

QVariantList AboutController::features() const
{
    // Each tile becomes a map with the same three keys, so QML can treat the entries alike; the
    // order of the list below is the order it receives.
    auto tile = [](const QString &key, const QString &title, const QString &text) {
        return QVariantMap{
            {QStringLiteral("key"), key}, {QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
    };
    return {
        tile(QStringLiteral("numpad"), QStringLiteral("Quick Entry Numpad"),
             QStringLiteral("Numpad kustom di dalam aplikasi untuk mempercepat input nominal transaksi tanpa "
                            "memunculkan keyboard HP.")),
        tile(QStringLiteral("ocr"), QStringLiteral("AI OCR Scan Struk"),
             QStringLiteral("Ambil foto struk belanjaan Anda, dan kecerdasan buatan akan mendeteksi total harga, "
                            "toko, dan tanggal belanja otomatis.")),
        tile(QStringLiteral("nlp"), QStringLiteral("NLP Input Kalimat"),
             QStringLiteral("Catat keuangan cukup dengan mengetik kalimat santai seperti: \"Beli bakso tadi siang "
                            "20 ribu\".")),
        tile(QStringLiteral("ai"), QStringLiteral("Tanya Fenvaro AI"),
             QStringLiteral("Konsultasikan kondisi anggaran bulanan Anda bersama asisten keuangan pintar yang selalu "
                            "siap menjawab.")),
    };
}

QVariantList AboutController::licences() const
{
    struct Shipped
    {
        const char *name;
        const char *licence;
        // A bare file name, joined to the resource folder below. Several entries may share one
        // file, as the three Qt ones do, and it is then read once for each.
        const char *file;
    };
    // Qt as it is shipped: the modules the program links and the QML
    // modules its pages import, each under the LGPL v3 (no module that is
    // offered under the GPL only).
    static const Shipped shipped[] = {
        {"Qt 6 Base (Core, Gui, Widgets, Network, Concurrent, D-Bus)", "GNU LGPL v3", "qt.txt"},
        {"Qt 6 Declarative (QML, Quick, Quick Controls, Quick Layouts, Quick Shapes)", "GNU LGPL v3", "qt.txt"},
        {"Qt 6 Qt5Compat (Graphical Effects)", "GNU LGPL v3", "qt.txt"},
        {"QCoro", "MIT", "qcoro.txt"},
        {"QtKeychain", "BSD-3-Clause", "qtkeychain.txt"},
        {"SQLite", "Public domain", "sqlite.txt"},
        {"Plus Jakarta Sans", "SIL Open Font License 1.1", "plus-jakarta-sans.txt"},
        {"Lucide", "ISC", "lucide.txt"},
        {"Noto Emoji", "SIL Open Font License 1.1", "noto-emoji.txt"},
    };
    QVariantList out;
    for (const Shipped &s : shipped) {
        QFile file(QStringLiteral(":/Fenvaro/assets/licences/") + QLatin1String(s.file));
        // A file that cannot be opened gives an empty text, and the entry is still listed with its
        // name and licence. The text is decoded as UTF-8, but the names in the table as Latin-1,
        // so a name with characters beyond that would come out garbled.
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        out.append(QVariantMap{{QStringLiteral("name"), QString::fromLatin1(s.name)},
                               {QStringLiteral("licence"), QString::fromLatin1(s.licence)},
                               {QStringLiteral("text"), text}});
    }
    return out;
}
