// The desktop share layer: a save dialog titled with the subject, opening
// on the documents folder with the file's name; saving copies the file
// there, cancelling is no failure, and a failed copy raises.
#include "core/errors.h"
#include "core/platform/share_sheet.h"
#include "coro_wait.h"
#include "test_main_support.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A failed QVERIFY returns from this helper only, so the calling test runs on, though it is marked
// as failed. The file is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
// A file that cannot be opened reads as empty, so a missing target fails the comparison instead of
// stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestShareSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void saveDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addRow("saved") << true;
        QTest::addRow("cancelled") << false;
    }
    void saveDialog()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString source = dir.filePath("fenvaro_ekspor_20250305.csv");
        writeFile(source, "Tanggal,Tipe\n");
        const QString target = dir.filePath("chosen.csv");
        // The old content has 29 bytes and the new 13, so a copy that overwrote without truncating
        // would leave a visible tail.
        writeFile(target, "older content that is longer\n");

        DesktopShareSheet sheet;
        auto share = sheet.shareFile(source, QStringLiteral("Ekspor Data Fenvaro (CSV)"), QStringLiteral("teks"));
        // The share stays suspended until the dialog is answered, which is why the test can
        // inspect the dialog here.
        QVERIFY(!share.isReady());
        QFileDialog *dialog = sheet.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ekspor Data Fenvaro (CSV)"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Both sides go through QDir so that differences in spelling, such as a trailing slash, do
        // not count.
        QCOMPARE(QDir(dialog->directory()).absolutePath(),
                 QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
        if (accept) {
            dialog->setOption(QFileDialog::DontConfirmOverwrite); // no question box in a test
            dialog->setDirectory(dir.path());
            dialog->selectFile(target);
            // QFileDialog declares accept as protected, so the slot is invoked by name; reject is
            // public and can be called directly.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        TestSupport::wait(std::move(share)); // no failure either way
        // After a cancel the target must still hold its old content.
        QCOMPARE(readFile(target),
                 accept ? QByteArray("Tanggal,Tipe\n") : QByteArray("older content that is longer\n"));
    }

    // A failed copy raises with Indonesian words; the system's reason is logged.
    void failedCopyRaises_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Nothing creates "missing", so reading fails. In the other row "blocker" is a regular
        // file, so no path below it can be opened for writing.
        QTest::addRow("no source") << "missing"
                                   << "t"
                                   << "Berkas tidak dapat dibaca";
        QTest::addRow("no folder for the target") << "s"
                                                  << "blocker/t"
                                                  << "Berkas tidak dapat disimpan di lokasi itu";
    }
    void failedCopyRaises()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("s"), "x");
        writeFile(dir.filePath("blocker"), "x");
        // Only AppException is caught; another exception type would escape and fail the test.
        try {
            DesktopShareSheet::copyReplacing(dir.filePath(from), dir.filePath(to));
            QFAIL("copied");
        } catch (const AppException &e) {
            QCOMPARE(e.message(), message);
        }
    }
};

// The dialog is a widget and needs a full application object, so the guiless main would not do.
QTEST_MAIN(TestShareSheet)
#include "test_share_sheet.moc"
