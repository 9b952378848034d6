/*
 * Builds the mail and website links of the help page, opens them, and supplies the list of
 * questions and answers. A link goes from the settings through supportEmail or site into
 * launchOrTell, which awaits launch, and launch passes isAllowed before it asks the link opener
 * anything. Failure travels back as a plain false and turns into a toast only at the end of that
 * chain. The two invokable launch methods detach their awaitable twins, so the interface does not
 * wait for the outcome.
 */
#include "presentation/profile/help_support_page.h"

#include "core/async.h"
#include "core/logging.h"
#include "core/platform/package_info.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>
#include <QVariantMap>

namespace ProfileLinks {

// The address becomes the path of the link, so an empty one gives a link without "@", which
// isAllowed refuses.
QUrl supportEmail(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // The spaces in the subject are already percent-encoded here, so text put in their place has
    // to be encoded the same way.
    url.setQuery(QStringLiteral("subject=Bantuan%20Aplikasi%20Fenvaro"));
    return url;
}

// An invalid `site` comes back as an invalid link rather than raising, and isAllowed turns it away
// later. With an empty `path` the address keeps its own path, trailing slash included.
QUrl site(const QString &site, const QString &path)
{
    QUrl url(site, QUrl::StrictMode);
    if (!path.isEmpty() && url.isValid()) {
        QString base = url.path();
        // Trailing slashes go first because `path` brings its own leading one: "/id/" with
        // "/terms" gives "/id/terms", and a bare "/" gives "/terms" instead of "//terms".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        url.setPath(base + path);
    }
    return url;
}

// Works as an allow list: a scheme not named here, plain http included, falls through to false.
// QUrl keeps schemes in lower case, so comparing with lower-case literals is enough.
bool isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return !url.host().isEmpty();
    // Looks only for an "@" somewhere in the path, which catches a missing address but does not
    // check its form.
    if (url.scheme() == QStringLiteral("mailto"))
        return url.path().contains(QLatin1Char('@'));
    return false;
}

// The link is taken by value because the coroutine frame must own it across the wait; a reference
// could outlive the caller's object.
QCoro::Task<bool> launch(QUrl url, LinkMode mode)
{
    if (!isAllowed(url))
        co_return false;
    LinkOpener *opener = LinkOpener::instance();
    QCoro::Task<bool> asking = opener->canOpen(url);
    const bool openable = co_await std::move(asking);
    // The opener is asked to open only after it said it can, so false covers both a refusal and a
    // failed opening.
    co_return openable && opener->open(url, mode);
}

// The page is looked at only after the wait, and only for the toast: the link is still opened when
// the page has gone in the meantime. QPointer turns null when its object is destroyed, which makes
// the test valid at that point.
QCoro::Task<> launchOrTell(QPointer<QObject> page, QUrl url, LinkMode mode, QString failure)
{
    QCoro::Task<bool> launching = launch(std::move(url), mode);
    const bool opened = co_await std::move(launching);
    if (page && !opened)
        ToastController::instance()->error(failure);
}

} // namespace ProfileLinks

HelpSupportController::HelpSupportController(QObject *parent) : QObject(parent) {}

QString HelpSupportController::supportEmail() const
{
    return PackageInfo::supportEmail();
}

// Builds a fresh list on each call. The property is declared CONSTANT, so the content must not
// come to depend on anything that changes while the controller lives.
QVariantList HelpSupportController::faq() const
{
    // Each entry is a map with the keys "question" and "answer"; a renamed key has to be renamed
    // wherever the list is read.
    auto entry = [](const QString &q, const QString &a) {
        return QVariantMap{{QStringLiteral("question"), q}, {QStringLiteral("answer"), a}};
    };
    return {
        entry(QStringLiteral("Bagaimana cara mencatat transaksi dengan AI?"),
              QStringLiteral("Fenvaro punya beberapa cara cerdas:\n\n"
                             "1. Chat AI: Ketik kalimat santai seperti \"beli kopi 50rb\" dan asisten otomatis "
                             "mencatat tipe, nominal, serta kategorinya.\n"
                             "2. Scan Struk (Kamera): Arahkan kamera ke struk — sistem akan mendeteksi dan memindai "
                             "secara otomatis tanpa perlu menekan tombol.\n"
                             "3. Scan Struk (Galeri): Pilih foto struk dari galeri, lalu AI akan membaca isi struk "
                             "langsung dari gambar.\n\n"
                             "Semua hasil bisa diedit sebelum disimpan lewat pop-up konfirmasi.")),
        entry(QStringLiteral("Apakah data keuangan saya aman?"),
              QStringLiteral("Sangat aman. Data disimpan di penyimpanan lokal perangkat Anda dan disinkronkan ke "
                             "server Fenvaro melalui koneksi terenkripsi. Setiap akun terisolasi penuh — tidak ada "
                             "pengguna lain yang bisa mengakses data Anda. Fitur AI memproses data secara anonim dan "
                             "tidak menyimpan riwayat percakapan.")),
        entry(QStringLiteral("Bagaimana sinkronisasi antar perangkat bekerja?"),
              QStringLiteral("Transaksi, anggaran, target menabung, dan kategori kustom tersinkronisasi secara "
                             "otomatis setiap kali ada perubahan. Jika berganti perangkat, cukup login dengan akun "
                             "yang sama — semua data akan dipulihkan.")),
        entry(QStringLiteral("Bisa dipakai tanpa internet?"),
              QStringLiteral("Bisa! Pencatatan manual dan input numpad berfungsi penuh secara offline. Data "
                             "tersimpan di perangkat dan akan otomatis tersinkronisasi saat koneksi kembali tersedia. "
                             "Fitur AI (chat & scan struk) memerlukan koneksi internet.")),
    };
}

void HelpSupportController::launchEmail()
{
    Async::detach(runLaunchEmail(), lcUi(), QStringLiteral("HelpSupportPage: "));
}

void HelpSupportController::launchWebsite()
{
    Async::detach(runLaunchWebsite(), lcUi(), QStringLiteral("HelpSupportPage: "));
}

QCoro::Task<> HelpSupportController::runLaunchEmail()
{
    // Read once for both uses, so the address in the failure text is the one the link was built
    // from and the user can still write to it by hand.
    const QString address = PackageInfo::supportEmail();
    QCoro::Task<> launching =
        ProfileLinks::launchOrTell(this, ProfileLinks::supportEmail(address), LinkMode::platformDefault,
                                   QStringLiteral("Gagal membuka email. Kirim langsung ke: ") + address);
    co_await std::move(launching);
}

QCoro::Task<> HelpSupportController::runLaunchWebsite()
{
    // No path is given, so the configured address is opened with its own path. An invalid or
    // non-https address ends in the same toast as a failed opening.
    QCoro::Task<> launching =
        ProfileLinks::launchOrTell(this, ProfileLinks::site(PackageInfo::websiteUrl()), LinkMode::externalApplication,
                                   QStringLiteral("Gagal membuka website resmi."));
    co_await std::move(launching);
}
