// The scene graph the start-up chooses from the machine's graphics device,
// the OpenGL renderer's name and the user's environment.
#include "presentation/app/app_startup.h"

#include <QtTest>

using SceneGraph = AppStartup::SceneGraph;

class TestSceneGraphChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<SceneGraph>("expected");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::addRow("llvmpipe") << true << llvmpipe << QString() << QString() << SceneGraph::Software;
        QTest::addRow("softpipe") << true << QStringLiteral("softpipe") << QString() << QString()
                                  << SceneGraph::Software;
        QTest::addRow("swrast, any case")
            << true << QStringLiteral("Mesa SWRAST") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("classic software rasterizer")
            << true << QStringLiteral("Software Rasterizer") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("a graphics processor") << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                              << QString() << QString() << SceneGraph::Default;
        QTest::addRow("another graphics processor") << true << QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2")
                                                    << QString() << QString() << SceneGraph::Default;
        QTest::addRow("no OpenGL") << true << QString() << QString() << QString() << SceneGraph::Default;
        // Without a graphics device OpenGL can only be drawn by the processor.
        QTest::addRow("no graphics device") << false << QString() << QString() << QString() << SceneGraph::Software;
        // The user's own choice stands, whatever the machine.
        QTest::addRow("no graphics device, QT_QUICK_BACKEND=rhi")
            << false << QString() << QStringLiteral("rhi") << QString() << SceneGraph::Default;
        QTest::addRow("llvmpipe, QT_QUICK_BACKEND=rhi")
            << true << llvmpipe << QStringLiteral("rhi") << QString() << SceneGraph::Default;
        QTest::addRow("llvmpipe, QSG_RHI_BACKEND=opengl")
            << true << llvmpipe << QString() << QStringLiteral("opengl") << SceneGraph::Default;
        QTest::addRow("llvmpipe, QT_QUICK_BACKEND=software")
            << true << llvmpipe << QStringLiteral("software") << QString() << SceneGraph::Default;
    }
    void choice()
    {
        QFETCH(bool, device);
        QFETCH(QString, renderer);
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(SceneGraph, expected);
        QCOMPARE(AppStartup::sceneGraphFor(device, renderer, quickBackend, rhiBackend), expected);
    }
};

QTEST_GUILESS_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
