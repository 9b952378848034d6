// The scene graph the start-up chooses from the OpenGL renderer's name and
// the user's environment.
#include "presentation/app/app_startup.h"

#include <QtTest>

using SceneGraph = AppStartup::SceneGraph;

class TestSceneGraphChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<SceneGraph>("expected");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::addRow("llvmpipe") << llvmpipe << QString() << QString() << SceneGraph::Software;
        QTest::addRow("softpipe") << QStringLiteral("softpipe") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("swrast, any case")
            << QStringLiteral("Mesa SWRAST") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("classic software rasterizer")
            << QStringLiteral("Software Rasterizer") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("a graphics processor") << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << QString()
                                              << QString() << SceneGraph::Default;
        QTest::addRow("another graphics processor")
            << QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2") << QString() << QString() << SceneGraph::Default;
        QTest::addRow("no OpenGL") << QString() << QString() << QString() << SceneGraph::Default;
        // The user's own choice stands, whatever the renderer.
        QTest::addRow("llvmpipe, QT_QUICK_BACKEND=rhi")
            << llvmpipe << QStringLiteral("rhi") << QString() << SceneGraph::Default;
        QTest::addRow("llvmpipe, QSG_RHI_BACKEND=opengl")
            << llvmpipe << QString() << QStringLiteral("opengl") << SceneGraph::Default;
        QTest::addRow("llvmpipe, QT_QUICK_BACKEND=software")
            << llvmpipe << QStringLiteral("software") << QString() << SceneGraph::Default;
    }
    void choice()
    {
        QFETCH(QString, renderer);
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(SceneGraph, expected);
        QCOMPARE(AppStartup::sceneGraphFor(renderer, quickBackend, rhiBackend), expected);
    }
};

QTEST_GUILESS_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
