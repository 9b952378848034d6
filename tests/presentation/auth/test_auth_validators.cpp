// The shared field rules and the keyword rules that word a failure.

#include "presentation/auth/auth_validators.h"

#include <QtTest>

// Checks which Indonesian text comes back for a form field and for a failed sign-in, sign-up or
// reset, and that the login wording tells an unverified address apart. Each slot runs once per row
// of the data slot that shares its name plus _data, so a new case is a new row and not new code.
// For the field rules an empty message means the text is accepted. The class holds no fields, so
// rows can be added or reordered without touching one another.
class TestAuthValidators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void email_data()
    {
        // Columns are declared before the rows, and each row streams its values in this order and
        // with these types.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("Format email tidak valid");
        QTest::addRow("empty") << QString() << QStringLiteral("Email tidak boleh kosong");
        // Three blanks get the message for an empty field and not the one for a bad format, so the
        // rule has to drop outer blanks before it tests for emptiness.
        QTest::addRow("blanks") << QStringLiteral("   ") << QStringLiteral("Email tidak boleh kosong");
        QTest::addRow("plain") << QStringLiteral("budi@email.com") << QString();
        QTest::addRow("spaces around") << QStringLiteral("  budi@email.com ") << QString();
        QTest::addRow("dots, hyphen, underscore") << QStringLiteral("b.u-d_i@mail-x.co.id") << QString();
        // This row and the next three fence in the length of the last part: 2 letters (id) and 4
        // letters (info) pass, 1 (c) and 5 (email) fail.
        QTest::addRow("last part 2") << QStringLiteral("a@b.id") << QString();
        QTest::addRow("last part 4") << QStringLiteral("a@b.info") << QString();
        QTest::addRow("last part 1") << QStringLiteral("a@b.c") << bad;
        QTest::addRow("last part 5") << QStringLiteral("a@b.email") << bad;
        // A plus sign is refused although the dot, hyphen and underscore of the earlier row pass,
        // so widening the accepted characters breaks this row.
        QTest::addRow("plus sign") << QStringLiteral("budi+x@email.com") << bad;
        QTest::addRow("no domain dot") << QStringLiteral("budi@email") << bad;
        QTest::addRow("no at") << QStringLiteral("budi.email.com") << bad;
        QTest::addRow("two ats") << QStringLiteral("a@b@c.com") << bad;
        // é is a letter to a Unicode-aware test, so this row fails as soon as the rule asks for
        // letters in general rather than a to z.
        QTest::addRow("non-ascii letter") << QStringLiteral("bédi@email.com") << bad;
        QTest::addRow("inner space") << QStringLiteral("bu di@email.com") << bad;
        QTest::addRow("upper case") << QStringLiteral("Budi@Email.COM") << QString();
        QTest::addRow("empty label") << QStringLiteral("a@.com") << bad;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // QString() in a row equals any empty string here, because Qt compares a null and an empty
        // QString as equal.
        QCOMPARE(AuthValidators::email(text), message);
    }

    void otherFields_data()
    {
        // which picks the rule and other is the password to compare with; other stays empty for
        // the rules that take one text.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("message");
        QTest::addRow("password empty") << "password"
                                        << ""
                                        << ""
                                        << "Kata sandi tidak boleh kosong";
        QTest::addRow("password 5") << "password"
                                    << "12345"
                                    << ""
                                    << "Kata sandi minimal 6 karakter";
        // Six blanks pass as a password: its length is counted untrimmed, unlike a name's.
        QTest::addRow("password six blanks") << "password"
                                             << "      "
                                             << ""
                                             << "";
        QTest::addRow("name blanks") << "name"
                                     << "   "
                                     << ""
                                     << "Nama tidak boleh kosong";
        // Six characters long, but 2 once the blanks are dropped, so the minimum of 3 is counted
        // after trimming; the next row has 3 and passes.
        QTest::addRow("name 2 in blanks") << "name"
                                          << "  Ab  "
                                          << ""
                                          << "Nama minimal 3 karakter";
        QTest::addRow("name 3 in blanks") << "name"
                                          << "  Abc  "
                                          << ""
                                          << "";
        QTest::addRow("confirm empty") << "confirm"
                                       << ""
                                       << "rahasia"
                                       << "Konfirmasi kata sandi tidak boleh kosong";
        // The extra blank makes 8 characters against 7, and the two must count as different:
        // trimming before the comparison would accept a confirmation that differs from the
        // password.
        QTest::addRow("confirm trailing blank") << "confirm"
                                                << "rahasia "
                                                << "rahasia"
                                                << "Kata sandi tidak cocok";
        QTest::addRow("confirm equal") << "confirm"
                                       << "rahasia"
                                       << "rahasia"
                                       << "";
    }
    void otherFields()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(QString, message);
        const QString got = which == QStringLiteral("password") ? AuthValidators::password(text)
                            : which == QStringLiteral("name")   ? AuthValidators::name(text)
                                                                : AuthValidators::confirmation(text, other);
        QCOMPARE(got, message);
    }

    void wording_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        const QString conn = QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet Anda.");
        const QString many = QStringLiteral("Terlalu banyak percobaan. Coba lagi nanti.");
        // An empty message in a login row stands for the unverified case; wording() derives the
        // expected flag from it.
        QTest::addRow("login unverified") << "login"
                                          << "Email belum diverifikasi. Silakan cek"
                                          << "";
        QTest::addRow("login socket") << "login"
                                      << "SocketException: refused" << conn;
        // Both keywords are present here, so the row pins the order of the tests: timeout is
        // looked for before too many.
        QTest::addRow("login timeout wins over too many") << "login"
                                                          << "Timeout: too many" << conn;
        QTest::addRow("login too many") << "login"
                                        << "ClientResponseError 429: Too Many Requests." << many;
        QTest::addRow("login other") << "login"
                                     << "ClientResponseError 400: Failed to authenticate."
                                     << "Email atau kata sandi salah";
        QTest::addRow("google cancelled") << "google"
                                          << "Login Google dibatalkan"
                                          << "Login dibatalkan";
        QTest::addRow("google canceled") << "google"
                                         << "operation canceled"
                                         << "Login dibatalkan";
        QTest::addRow("google connection") << "google"
                                           << "connection refused" << conn;
        QTest::addRow("google network") << "google"
                                        << "Network unreachable"
                                        << "Periksa koneksi internet Anda";
        QTest::addRow("google other") << "google"
                                      << "boom"
                                      << "Gagal masuk dengan Google";
        QTest::addRow("register connection") << "register"
                                             << "connection failed" << conn;
        QTest::addRow("register duplicate") << "register"
                                            << "email: validation_not_unique"
                                            << "Email sudah terdaftar. Gunakan email lain atau masuk.";
        // The same code on another field must not claim that the address is taken: the duplicate
        // wording needs the word email beside it.
        QTest::addRow("register unique without email") << "register"
                                                       << "name: validation_not_unique"
                                                       << "Pendaftaran gagal. Coba lagi.";
        QTest::addRow("register too many") << "register"
                                           << "Too many requests" << many;
        QTest::addRow("reset timeout") << "reset"
                                       << "timeout" << conn;
        // Capitals here and small letters in other rows give one wording, so keywords are matched
        // without regard to case.
        QTest::addRow("reset too many") << "reset"
                                        << "TOO MANY" << many;
        QTest::addRow("reset other") << "reset"
                                     << "400"
                                     << "Gagal mengirim email reset. Coba lagi.";
    }
    void wording()
    {
        QFETCH(QString, screen);
        QFETCH(QString, error);
        QFETCH(QString, message);
        if (screen == QStringLiteral("login")) {
            bool unverified = false;
            QCOMPARE(AuthValidators::loginErrorMessage(error, &unverified), message);
            // The flag starts as false and must turn true just in the row whose message is empty;
            // the other login rows prove that it is left false.
            QCOMPARE(unverified, message.isEmpty());
        } else if (screen == QStringLiteral("google")) {
            QCOMPARE(AuthValidators::googleErrorMessage(error), message);
        } else if (screen == QStringLiteral("register")) {
            QCOMPARE(AuthValidators::registerErrorMessage(error), message);
        } else {
            QCOMPARE(AuthValidators::resetErrorMessage(error), message);
        }
    }
};

QTEST_MAIN(TestAuthValidators)
#include "test_auth_validators.moc"
