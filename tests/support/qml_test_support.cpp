#include "qml_test_support.h"

#include "core/platform/window_theme.h"
#include "core/theme/fonts.h"
#include "presentation/widgets/endless_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlError>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(FenvaroPlugin)

namespace QmlTestSupport {

void registerFonts()
{
    Fonts::registerAll();
}

namespace {
QMutex g_mutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
int g_recorders = 0;

void handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    const bool qmlMessage =
        ctx.category && (qstrncmp(ctx.category, "qml", 3) == 0 || qstrncmp(ctx.category, "js", 2) == 0);
    if (type == QtWarningMsg || type == QtCriticalMsg || (qmlMessage && type != QtDebugMsg && type != QtInfoMsg)) {
        // Only QML and JavaScript warnings count, the engine's own about
        // components and contexts included: other areas log on purpose.
        if (qmlMessage || msg.contains(QStringLiteral(".qml:")) || msg.startsWith(QStringLiteral("file:")) ||
            msg.startsWith(QStringLiteral("qrc:")) || msg.startsWith(QStringLiteral("QQml"))) {
            QMutexLocker lock(&g_mutex);
            g_warnings << msg;
        }
    }
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

WarningRecorder::WarningRecorder()
{
    QMutexLocker lock(&g_mutex);
    if (g_recorders++ == 0) {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(handler);
    }
}

WarningRecorder::~WarningRecorder()
{
    QMutexLocker lock(&g_mutex);
    if (--g_recorders == 0)
        qInstallMessageHandler(g_previous);
}

QStringList WarningRecorder::warnings() const
{
    QMutexLocker lock(&g_mutex);
    return g_warnings;
}

void WarningRecorder::clear()
{
    QMutexLocker lock(&g_mutex);
    g_warnings.clear();
}

QQuickItem *findItem(QQuickItem *from, const QString &objectName)
{
    if (!from || from->objectName() == objectName)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    return nullptr;
}

namespace {
// Whether an endless animation moves the item (a spinner, a pulse): its
// clock runs among its children.
bool movedByEndlessClock(const QQuickItem *item)
{
    for (const QQuickItem *child : item->childItems())
        if (const auto *clock = qobject_cast<const EndlessClock *>(child); clock && clock->isActive())
            return true;
    return false;
}

// Where every shown item stands: its window position, size, scale and
// opacity. What an endless animation moves never stands still; it is left out.
void sampleItems(QQuickItem *item, QList<qreal> &out)
{
    if (!item->isVisible() || movedByEndlessClock(item))
        return;
    const QPointF at = item->mapToScene(QPointF(0, 0));
    out << at.x() << at.y() << item->width() << item->height() << item->scale() << item->opacity();
    for (QQuickItem *child : item->childItems())
        sampleItems(child, out);
}

bool isQmlAnimation(const QObject *o)
{
    for (const QMetaObject *mo = o->metaObject(); mo; mo = mo->superClass())
        if (qstrcmp(mo->className(), "QQuickAbstractAnimation") == 0)
            return true;
    return false;
}

// A QML animation of the item or below it that runs and will end: a fade
// that still waits out its delay moves nothing yet but is not done. An
// endless one (a spinner) never counts.
bool animationRuns(QObject *o)
{
    if (isQmlAnimation(o) && o->property("running").toBool() && o->property("loops").toInt() != -1)
        return true;
    for (QObject *child : o->children())
        if (!qobject_cast<QQuickItem *>(child) && animationRuns(child))
            return true;
    if (auto *item = qobject_cast<QQuickItem *>(o))
        for (QQuickItem *child : item->childItems())
            if (animationRuns(child))
                return true;
    return false;
}
} // namespace

bool waitUntilStill(QQuickWindow *window, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QList<qreal> before;
    sampleItems(window->contentItem(), before);
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(100);
        QList<qreal> now;
        sampleItems(window->contentItem(), now);
        if (now == before && !animationRuns(window->contentItem()))
            return true;
        before = std::move(now);
    }
    return false;
}

QmlScene::QmlScene(const QByteArray &qml, QSize size)
    : m_engine(std::make_unique<QQmlEngine>()),
      m_window(std::make_unique<QQuickWindow>())
{
    registerFonts();
    // The window's title bar is coloured through this channel once the theme
    // runtime starts; as in the application, a window needs its receiving end.
    WindowThemeRunner::install();
    // The module's files live under qrc:/Fenvaro; without this path the
    // engine resolves its QML types against the wrong folder.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_window->resize(size);
    QQmlComponent component(m_engine.get());
    // A local-file address: type loading from the module stays synchronous.
    component.setData(qml, QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/fenvaro_test_scene.qml")));
    QObject *obj = component.beginCreate(m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(obj);
    if (!item) {
        for (const QQmlError &e : component.errors())
            m_error += e.toString() + QLatin1Char('\n');
        delete obj;
        return;
    }
    item->setParentItem(m_window->contentItem());
    item->setSize(size);
    component.completeCreate();
    m_root = item;
    QObject::connect(m_window.get(), &QWindow::widthChanged, item, [item, this] { item->setWidth(m_window->width()); });
    QObject::connect(m_window.get(), &QWindow::heightChanged, item,
                     [item, this] { item->setHeight(m_window->height()); });
    m_window->show();
    m_window->requestActivate();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        m_error += QStringLiteral("the scene's window was never exposed\n");
}

QmlScene::~QmlScene()
{
    delete m_root.data();
    m_window.reset();
    m_engine.reset();
}

QObject *QmlScene::find(const QString &objectName) const
{
    if (m_root && m_root->objectName() == objectName)
        return m_root;
    if (QObject *o = m_root ? m_root->findChild<QObject *>(objectName) : nullptr)
        return o;
    return m_window ? m_window->contentItem()->findChild<QObject *>(objectName) : nullptr;
}

void QmlScene::click(QQuickItem *item)
{
    if (!item)
        return;
    // A layout that changed since the last frame places its items only at its
    // next polish: let that happen now, so the press lands where the item is
    // about to be drawn and not where it stood a frame ago.
    QList<QQuickItem *> chain;
    for (QQuickItem *i = item; i; i = i->parentItem())
        chain.prepend(i);
    for (QQuickItem *i : chain)
        i->ensurePolished();
    click(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void QmlScene::click(QPointF pos)
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, pos.toPoint());
}

void QmlScene::wait(int ms)
{
    QTest::qWait(ms);
}

} // namespace QmlTestSupport
