// Every screen the signed-in application can show, walked item by item
// (ScreenAudit) in the real QML offscreen over real holders: each tab of the
// main layout, each page, sheet and dialog in the module that the navigator
// opens, and each hover text the pointer brings up on them. The screens are
// found, not listed: the tabs from the layout's tab body, the rest from the
// module's files. Each part runs one window form (a phone width, a desktop
// width, or a desktop width with the chat panel open) over one data set (no
// data, everyday amounts, or the amount bound), light and dark, built at
// that width and built at 1280 then resized to it; the two must make the
// same layout choices.
#include "core/utils/amount_limit.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "qml_test_support.h"
#include "screen_audit.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_parts.h"

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using QmlTestSupport::QmlScene;
using ScreenAudit::Fault;

namespace {
const QString kUser = QStringLiteral("u1");
// Saturday 22 March 2025, 10:00 in Jakarta.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    MainLayoutPage { anchors.fill: parent }
    function openScreen(kind, address, props) {
        var entry = kind === "form" ? AppFormSheet.show("", address, props)
                  : kind === "sheet" ? Navigator.openSheet(address, props)
                  : kind === "dialog" ? Navigator.openDialog(address, props)
                  : Navigator.push(address, props)
        return entry ? entry.content : null
    }
}
)";

// A part, "<width>[chat]-<data set>": the window's width, whether the
// desktop chat panel is open, and the data set.
struct Form
{
    int width = 0;
    bool chat = false;
    QString data;
};

Form formOf(const QString &part)
{
    const QString form = part.section(QLatin1Char('-'), 0, 0);
    const bool chat = form.endsWith(QLatin1String("chat"));
    return {(chat ? form.chopped(4) : form).toInt(), chat, part.section(QLatin1Char('-'), 1)};
}

// One user's holders over a temporary database, filled as the data set says.
struct Account : ScreenFixture::SignedInHolders
{
    void transaction(qint64 amount, bool expense, const QString &category, const QString &date,
                     const QString &note = {})
    {
        const qint64 id = f.insertTransaction(kUser, amount, expense, category, date);
        if (!note.isEmpty())
            TestSupport::wait(
                f.db->execute(QStringLiteral("UPDATE transactions SET note = ? WHERE id = ?"), {note, id}));
    }
    void fill(const QString &data)
    {
        if (data == QStringLiteral("everyday")) {
            // What people have: a salary, a month's shopping, long category
            // names and notes, figures from a few thousand to a few million.
            f.insertEverydayCategories(kUser);
            f.insertCategory(kUser, QStringLiteral("Belanja Bulanan"), true, QStringLiteral("shopping"), 0xFF8B5CF6);
            f.insertCategory(kUser, QStringLiteral("Kesehatan Keluarga"), true, QStringLiteral("heart"), 0xFFEC4899);
            transaction(18'500'000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
            transaction(3'339'000, true, QStringLiteral("Belanja Bulanan"), QStringLiteral("2025-03-22T08:00:00.000"),
                        QStringLiteral("Belanja bulanan di pasar dekat rumah bersama keluarga"));
            transaction(43'000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T12:30:00.000"),
                        QStringLiteral("Nasi padang"));
            transaction(1'250'000, true, QStringLiteral("Kesehatan Keluarga"),
                        QStringLiteral("2025-03-20T10:00:00.000"));
            transaction(7'500, true, QStringLiteral("Transportasi"), QStringLiteral("2025-03-19T07:15:00.000"));
            transaction(250'000, true, QStringLiteral("Lainnya"), QStringLiteral("2025-03-17T19:00:00.000"));
            f.insertBudget(kUser, QStringLiteral("Makanan"), 2'000'000, 0.8);
            f.insertBudget(kUser, QStringLiteral("Belanja Bulanan"), 3'000'000, 0.8);
            f.insertGoal(kUser, QStringLiteral("Dana Darurat Keluarga"), 25'000'000, 4'500'000,
                         QStringLiteral("2025-12-31T00:00:00.000"), QStringLiteral("home"), 0xFF3B82F6);
        } else if (data == QStringLiteral("bound")) {
            // The largest figures every amount field takes, and sums above.
            const qint64 bound = AmountLimit::max;
            f.insertEverydayCategories(kUser);
            transaction(bound, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
            transaction(bound, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-02T09:00:00.000"));
            transaction(bound, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-22T08:00:00.000"));
            transaction(1'538'990, true, QStringLiteral("Transportasi"), QStringLiteral("2025-03-21T08:00:00.000"));
            f.insertBudget(kUser, QStringLiteral("Makanan"), bound, 0.8);
            f.insertGoal(kUser, QStringLiteral("Rumah"), bound, 99'000'000'000'000,
                         QStringLiteral("2025-04-30T00:00:00.000"), QStringLiteral("home"), 0xFF3B82F6);
        }
        signIn(kUser);
        QVERIFY(QTest::qWaitFor([&] { return allLoaded(); }, 5000));
    }
};

// A screen the navigator opens: a file of the module named for what it is.
struct Entry
{
    QString kind; // "page", "sheet", "dialog" or "form"
    QString address;
    QString type;
};

QString sourceOf(const Entry &e)
{
    QFile file(e.address.mid(3));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString rootType(const Entry &e)
{
    static const QRegularExpression root(QStringLiteral("(^|\\n)([A-Z]\\w*) \\{"));
    return root.match(sourceOf(e)).captured(2);
}

// The module's pages, sheets and dialogs, by their files.
QList<Entry> moduleEntries()
{
    QList<Entry> out;
    QDirIterator files(QStringLiteral(":/Fenvaro/presentation"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    static const QRegularExpression named(QStringLiteral("(Page|Sheet|Dialog)\\.qml$"));
    while (files.hasNext()) {
        const QString file = files.next();
        const auto m = named.match(file);
        if (!m.hasMatch())
            continue;
        Entry e{m.captured(1).toLower(), QStringLiteral("qrc") + file, QFileInfo(file).completeBaseName()};
        const QString root = rootType(e);
        // A file whose root is no item opens others (a helper of the
        // navigator), and is no screen of its own; one whose root is a
        // layout is a form, shown in the form sheet as every form is.
        if (root == QStringLiteral("QtObject"))
            continue;
        if (root.endsWith(QLatin1String("Layout")))
            e.kind = QStringLiteral("form");
        out.append(e);
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.address < b.address; });
    return out;
}

// What a screen is given when it declares it: the newest transaction for a
// screen that shows one.
QVariantMap inputsFor(const Entry &e, Account &a)
{
    const QString source = sourceOf(e);
    QVariantMap props;
    static const QRegularExpression transaction(QStringLiteral("\\n    property var transaction\\b"));
    if (source.contains(transaction) && a.transactions()->model()->rowCount() > 0)
        props.insert(QStringLiteral("transaction"), a.transactions()->model()->get(0));
    return props;
}

// The type names the window shows now (what is already on screen is
// audited as that, not opened again).
void typesShown(QQuickItem *from, QSet<QString> &out)
{
    static const QRegularExpression generated(QStringLiteral("_QML(TYPE)?_\\d+$"));
    out.insert(QString::fromLatin1(from->metaObject()->className()).remove(generated));
    for (QQuickItem *child : from->childItems())
        typesShown(child, out);
}

bool hasEntry(QQuickItem *from)
{
    if (from->property("isNavEntry").toBool())
        return true;
    for (QQuickItem *child : from->childItems())
        if (hasEntry(child))
            return true;
    return false;
}

struct Totals
{
    QSet<QString> screens;
    QSet<QString> widths;
    int items = 0;
    int faults = 0;
};
Totals g_totals;
} // namespace

class TestScreenAudit : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // One window of the layout at `form` (built at `builtAt`, then resized).
    std::unique_ptr<QmlScene> openLayout(const Form &form, int builtAt)
    {
        auto s = ScreenFixture::openScene(kScene, builtAt);
        if (!s->isValid())
            return s;
        QmlTestSupport::waitUntilStill(s->window(), 3000);
        if (builtAt != form.width) {
            s->window()->resize(ScreenFixture::sizeFor(form.width));
            QmlScene::wait(50);
        }
        return s;
    }
    static QObject *controller(QmlScene &s)
    {
        return ScreenFixture::findObject(s.window()->contentItem(), QStringLiteral("mainLayoutController"));
    }
    static void goToTab(QObject *c, int tab) { QMetaObject::invokeMethod(c, "goToTab", Q_ARG(int, tab)); }
    static int tabCount(QmlScene &s)
    {
        QQuickItem *body = ScreenFixture::item(s, QStringLiteral("mainTabBody"));
        return body ? int(body->childItems().size()) : 0;
    }
    static void settle(QmlScene &s)
    {
        ScreenFixture::settleEntries(s, 0);
        QmlTestSupport::waitUntilStill(s.window(), 3000);
        ScreenAudit::waitUntilTextsStill(s.window());
    }
    static bool anyEntry(QmlScene &s) { return hasEntry(s.window()->contentItem()); }

    // Walks what `s` shows as `screen` in both modes, then with every hover
    // text it brings up; counts the items and adds the faults.
    // With FENVARO_SHOTS_DIR set, a picture of each screen in each mode is
    // saved as "audit-<part>-<data>-<screen>-<mode>".
    void auditShown(QmlScene &s, const QString &screen, QList<Fault> &faults, bool hovers)
    {
        for (const QString mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ScreenFixture::showMode(mode);
            QmlScene::wait(20);
            g_totals.items += ScreenAudit::audit(s.window(), screen + QLatin1Char(' ') + mode, faults);
            if (hovers && !Screenshots::folder().isEmpty())
                QVERIFY(Screenshots::save(Screenshots::grabAtRest(s.window()),
                                          QStringLiteral("audit-%1-%2-%3")
                                              .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'),
                                                   QString(screen).replace(' ', '-'), mode)));
        }
        ScreenFixture::showMode(QStringLiteral("light"));
        if (hovers)
            auditHovers(s, screen, faults);
    }

    // Rests the pointer on every item with a tooltip or a hover handler: on
    // a tooltip's item until it shows, across a hover handler's item in
    // steps of 10 pixels; walks the window at every new hover text.
    void auditHovers(QmlScene &s, const QString &screen, QList<Fault> &faults)
    {
        const QSet<const QQuickItem *> before = ScreenAudit::shownTexts(s.window());
        QSet<QString> seen;
        auto walkIfNew = [&](const QString &on) {
            if ((ScreenAudit::shownTexts(s.window()) - before).isEmpty())
                return false;
            // What the hover set moving (a highlight, a slide) ends first.
            QmlTestSupport::waitUntilStill(s.window(), 2000);
            const QSet<const QQuickItem *> added = ScreenAudit::shownTexts(s.window()) - before;
            if (added.isEmpty())
                return false;
            QStringList key;
            for (const QQuickItem *t : std::as_const(added))
                key.append(t->property("text").toString());
            key.sort();
            if (seen.contains(key.join(QLatin1Char('|'))))
                return true;
            seen.insert(key.join(QLatin1Char('|')));
            g_totals.items += ScreenAudit::audit(s.window(), screen + QStringLiteral(" hovering ") + on, faults, added);
            return true;
        };
        // A hover may rebuild what it rests on.
        QList<QPointer<QQuickItem>> targets;
        for (QQuickItem *target : ScreenAudit::hoverTargets(s.window()))
            targets.append(target);
        for (const QPointer<QQuickItem> &target : std::as_const(targets)) {
            if (!target || !target->isVisible())
                continue;
            const QString on = target->objectName().isEmpty()
                                   ? QString::fromLatin1(target->metaObject()->className()).section('_', 0, 0)
                                   : target->objectName();
            if (ScreenAudit::hasToolTip(target)) {
                QTest::mouseMove(s.window(), target->mapToScene(target->boundingRect().center()).toPoint());
                QmlScene::wait(20);
                // A tip whose texts another item showed already brings
                // nothing new, and is not waited for longer.
                if (target && ScreenAudit::toolTipAsked(target))
                    static_cast<void>(QTest::qWaitFor([&] { return walkIfNew(on); }, 1000));
            } else {
                const QRectF r = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())) &
                                 QRectF(0, 0, s.window()->width() - 1, s.window()->height() - 1);
                for (double y = r.top() + 2; y < r.bottom(); y += 10)
                    for (double x = r.left() + 2; x < r.right(); x += 10) {
                        QTest::mouseMove(s.window(), QPoint(int(x), int(y)));
                        walkIfNew(on);
                    }
            }
            QTest::mouseMove(s.window(), QPoint(-1, -1));
            QmlScene::wait(20);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath(QStringLiteral("prefs.ini")), this);
        ScreenFixture::showMode(QStringLiteral("light"));
        ScreenFixture::pinClock(kNow);
    }
    void cleanupTestCase()
    {
        ScreenFixture::pinClock({});
        std::printf("%s\n", qPrintable(ScreenAudit::summaryLine(int(g_totals.screens.size()), g_totals.items,
                                                                int(g_totals.widths.size()), g_totals.faults)));
        std::fflush(stdout);
    }

    // Every screen of the layout at the part's form and the data set: no
    // fault, and the same layout built there as resized there from 1280.
    void screensPassTheAudit_data()
    {
        QTest::addColumn<QString>("part");
        for (const QString &part : TestParts::running())
            QTest::addRow("%s", qPrintable(part)) << part;
    }
    void screensPassTheAudit()
    {
        QFETCH(QString, part);
        const Form form = formOf(part);
        QVERIFY(form.width > 0);
        QVERIFY(QStringList({QStringLiteral("empty"), QStringLiteral("everyday"), QStringLiteral("bound")})
                    .contains(form.data));
        Account account;
        account.fill(form.data);
        if (QTest::currentTestFailed())
            return;
        account.app.desktopChatPanelProvider()->setOpen(form.chat);
        g_totals.widths.insert(part.section(QLatin1Char('-'), 0, 0));

        QList<Fault> faults;
        QMap<QString, QStringList> layouts;
        // The same walk over both windows: first the one built at the width,
        // then the one resized to it, whose layouts must match the first's.
        for (const int builtAt : {form.width, 1280}) {
            const bool resized = builtAt != form.width;
            if (resized && form.width == 1280)
                break;
            auto s = openLayout(form, builtAt);
            QVERIFY(s->isValid());
            QObject *c = controller(*s);
            QVERIFY(c);
            auto look = [&](const QString &screen) {
                settle(*s);
                g_totals.screens.insert(screen);
                if (!resized) {
                    layouts.insert(screen, ScreenAudit::stillLayoutOf(s->window()));
                    auditShown(*s, screen, faults, true);
                } else {
                    ScreenAudit::compareLayouts(screen, layouts.value(screen), ScreenAudit::stillLayoutOf(s->window()),
                                                faults);
                    auditShown(*s, screen + QStringLiteral(" (resized)"), faults, false);
                }
            };
            const int tabs = tabCount(*s);
            QVERIFY(tabs > 0);
            for (int tab = 0; tab < tabs; ++tab) {
                goToTab(c, tab);
                look(QStringLiteral("tab %1").arg(tab));
            }
            goToTab(c, 0);
            settle(*s);
            QSet<QString> onScreen;
            typesShown(s->window()->contentItem(), onScreen);
            for (const Entry &e : moduleEntries()) {
                if (onScreen.contains(e.type))
                    continue;
                QVariant content;
                QMetaObject::invokeMethod(s->root(), "openScreen", Q_RETURN_ARG(QVariant, content),
                                          Q_ARG(QVariant, e.kind), Q_ARG(QVariant, e.address),
                                          Q_ARG(QVariant, inputsFor(e, account)));
                QVERIFY2(qobject_cast<QQuickItem *>(content.value<QObject *>()), qPrintable(e.address));
                look(e.type);
                QMetaObject::invokeMethod(s->root(), "closeAll");
                QVERIFY(QTest::qWaitFor([&] { return !anyEntry(*s); }, 3000));
            }
        }
        g_totals.faults += int(faults.size());
        for (const Fault &f : std::as_const(faults))
            qInfo().noquote() << f.toString();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
    }
};

QTEST_MAIN(TestScreenAudit)
#include "test_screen_audit.moc"
