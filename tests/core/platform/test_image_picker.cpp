/*
 * Checks the two image pickers: the desktop one, which refuses the camera and answers gallery
 * picks through a non-blocking QFileDialog, and the fake, which plays back a list of answers. A
 * pick is a task that starts when called and is finished by wait(), so the tests can work on the
 * open dialog in between. A cancelled pick is an empty optional, while a refused one throws.
 */
#include <QtTest>

#include "core/platform/camera.h"
#include "core/platform/image_picker.h"
#include "coro_wait.h"
#include "fake_image_picker.h"
#include "test_main_support.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <memory>

using TestSupport::failureOf;
using TestSupport::wait;

namespace {
// The height limit of 3200 is looked for again in the fake's recorded calls, to show that options
// reach the picker unchanged.
ImagePickOptions receiptOptions()
{
    ImagePickOptions options;
    options.imageQuality = 95;
    options.maxWidth = 2400;
    options.maxHeight = 3200;
    return options;
}
} // namespace

class TestImagePicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void desktopRefusesTheCamera()
    {
        DesktopImagePicker picker;
        try {
            wait(picker.pickImage(ImageSource::camera, receiptOptions()));
            QFAIL("the camera source was accepted");
        } catch (const CameraUnavailable &e) {
            QCOMPARE(e.message(), QStringLiteral("Kamera tidak tersedia pada versi desktop."));
        }
        // The refusal comes without a dialog ever being left open.
        QVERIFY(!picker.openDialog());
    }

    void desktopGalleryAnswersTheChosenFile_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addRow("chosen") << true;
        QTest::addRow("cancelled") << false;
    }
    void desktopGalleryAnswersTheChosenFile()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("struk belanja.JPG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These 17 bytes are no image, so the pick succeeds only if the picker does not decode the
        // file; the size check further down shows that it was not rewritten either, whatever
        // quality and limits were asked for.
        file.write("not really a jpeg");
        file.close();

        DesktopImagePicker picker;
        auto pick = picker.pickImage(ImageSource::gallery, receiptOptions());
        QVERIFY(!pick.isReady()); // the dialog does not block
        QFileDialog *dialog = picker.openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // The file's suffix is in capitals, and name filters can be case-sensitive, so the filter
        // has to list that spelling too.
        QVERIFY(dialog->nameFilters().first().contains(QStringLiteral("*.JPG")));
        dialog->setDirectory(dir.path());
        if (accept) {
            dialog->selectFile(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object; reject() is public.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        const std::optional<QString> picked = wait(std::move(pick));
        if (accept)
            QCOMPARE(picked, std::optional<QString>(path)); // the user's own file, untouched
        else
            QCOMPARE(picked, std::nullopt);
        QCOMPARE(QFileInfo(path).size(), qint64(17));
        // Retried because the dialog may need further turns of the event loop to go away after the
        // pick has been answered.
        QTRY_VERIFY(!picker.openDialog()); // the dialog is gone
    }

    void desktopGalleryWhileTheDialogIsOpen()
    {
        // Held by pointer so that the picker can be destroyed while its first pick is still
        // pending.
        auto picker = std::make_unique<DesktopImagePicker>();
        auto first = picker->pickImage(ImageSource::gallery, receiptOptions());
        QFileDialog *dialog = picker->openDialog();
        QVERIFY(dialog);
        // A second pick gets nothing and leaves the open dialog to the first.
        QCOMPARE(wait(picker->pickImage(ImageSource::gallery, receiptOptions())), std::nullopt);
        QCOMPARE(picker->openDialog(), dialog);
        QVERIFY(!first.isReady());
        // The picker going away cancels the open pick.
        picker.reset();
        // The task outlives its picker and still finishes, as a cancel, instead of waiting
        // forever.
        QCOMPARE(wait(std::move(first)), std::nullopt);
    }

    void fakeAnswersItsScriptAndHoldsOnDemand()
    {
        FakeImagePicker fake;
        ImagePicker::setInstance(&fake);
        // Used up in order, one per pick: a file, a cancel, a failure. The fourth pick finds the
        // list empty and gets nothing, and all four are counted in calls.
        fake.answers = {FakeImagePicker::Answer::file(QStringLiteral("/data/a.jpg")),
                        FakeImagePicker::Answer::cancelled(),
                        FakeImagePicker::Answer::failing(QStringLiteral("Kamera tidak tersedia pada versi desktop."))};
        ImagePicker *picker = ImagePicker::instance();
        QCOMPARE(wait(picker->pickImage(ImageSource::gallery, receiptOptions())),
                 std::optional<QString>(QStringLiteral("/data/a.jpg")));
        QCOMPARE(wait(picker->pickImage(ImageSource::gallery, {})), std::nullopt);
        QCOMPARE(failureOf(picker->pickImage(ImageSource::camera, {})),
                 QStringLiteral("Kamera tidak tersedia pada versi desktop."));
        QCOMPARE(wait(picker->pickImage(ImageSource::gallery, {})), std::nullopt); // script used up
        QCOMPARE(fake.calls.size(), 4);
        QCOMPARE(fake.calls[0].options.maxHeight, std::optional<int>(3200));
        QCOMPARE(fake.calls[2].source, ImageSource::camera);

        // With hold set, a pick stays pending and counts in waiting until release() lets it take
        // its answer.
        fake.hold = true;
        fake.answers = {FakeImagePicker::Answer::file(QStringLiteral("/data/b.png"))};
        auto held = picker->pickImage(ImageSource::gallery, {});
        QVERIFY(!held.isReady());
        QCOMPARE(fake.waiting, 1);
        fake.release();
        QCOMPARE(wait(std::move(held)), std::optional<QString>(QStringLiteral("/data/b.png")));
        // Clearing the instance before the local fake ends its life also brings the desktop picker
        // back, as the last check shows.
        ImagePicker::setInstance(nullptr);
        QVERIFY(dynamic_cast<DesktopImagePicker *>(ImagePicker::instance()));
    }
};

// QFileDialog is a widget and needs a QApplication, which the guiless main would not create.
QTEST_MAIN(TestImagePicker)
#include "test_image_picker.moc"
