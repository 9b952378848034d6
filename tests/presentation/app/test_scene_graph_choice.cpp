// The scene graph the start-up chooses from the machine's graphics device,
// its renderer's name and the user's environment, where it reads that name,
// and the line it logs.
#include "log_capture.h"
#include "presentation/app/app_startup.h"

#include <QtTest>

using SceneGraph = AppStartup::SceneGraph;

// Runs tables of inputs through the start-up's pure decisions, then makes the real choice once and
// reads the log. Three of the tests are data-driven: Qt Test calls the slot ending in _data first,
// then the test once for each row, so a new case is a new row. Machine and environment reach those
// functions as plain arguments, which lets one machine stand for all of them. Only
// choosingLogsOneLine() touches the process environment, and it clears what it set. The rows share
// no state, so their order does not matter.
class TestSceneGraphChoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        // Default means the start-up leaves the decision to Qt, not that a graphics processor was
        // found. An empty string in either backend column stands for a variable the user has not
        // set.
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<SceneGraph>("expected");
        // The name carries a version and a vector width, so it has to be recognised by a part of
        // it; comparing it whole with "llvmpipe" would fail this row.
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::addRow("llvmpipe") << true << llvmpipe << QString() << QString() << SceneGraph::Software;
        QTest::addRow("softpipe") << true << QStringLiteral("softpipe") << QString() << QString()
                                  << SceneGraph::Software;
        // Here the telling word is in capitals and not at the start, so neither a case-sensitive
        // match nor a match on the beginning with "swrast" would do.
        QTest::addRow("swrast, any case")
            << true << QStringLiteral("Mesa SWRAST") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("classic software rasterizer")
            << true << QStringLiteral("Software Rasterizer") << QString() << QString() << SceneGraph::Software;
        // Direct3D's WARP adapter and the OpenGL 1.1 of Windows.
        QTest::addRow("Windows: Microsoft Basic Render Driver")
            << true << QStringLiteral("Microsoft Basic Render Driver") << QString() << QString()
            << SceneGraph::Software;
        QTest::addRow("Windows: GDI Generic")
            << true << QStringLiteral("GDI Generic") << QString() << QString() << SceneGraph::Software;
        QTest::addRow("Windows: a graphics processor's adapter")
            << true << QStringLiteral("Intel(R) UHD Graphics 620") << QString() << QString() << SceneGraph::Default;
        // The same adapter without the variable gives Software a few rows above; naming a backend
        // is enough to turn that into Default.
        QTest::addRow("Windows: WARP, QSG_RHI_BACKEND=d3d11")
            << true << QStringLiteral("Microsoft Basic Render Driver") << QString() << QStringLiteral("d3d11")
            << SceneGraph::Default;
        QTest::addRow("a graphics processor") << true << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                              << QString() << QString() << SceneGraph::Default;
        QTest::addRow("another graphics processor") << true << QStringLiteral("NVIDIA GeForce RTX 3060/PCIe/SSE2")
                                                    << QString() << QString() << SceneGraph::Default;
        // A device without a renderer name is no sign of software drawing. Only the first column
        // differs from the next row, which expects Software.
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
        // Expects Default although the user asks for software: Qt Quick reads QT_QUICK_BACKEND
        // itself, so the start-up has nothing to force.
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

    // Only where Qt Quick draws with OpenGL is an OpenGL context made to
    // read the renderer: Windows names its Direct3D adapter, macOS nothing.
    void rendererProbe_data()
    {
        QTest::addColumn<QString>("kernelType");
        QTest::addColumn<AppStartup::RendererProbe>("expected");
        // The kernel names are spelled as QSysInfo::kernelType() returns them, so Windows is
        // "winnt" and macOS "darwin". The bare literals suit a QString column because QTestData
        // stores a const char * as a QString.
        QTest::addRow("Linux") << "linux" << AppStartup::RendererProbe::OpenGl;
        QTest::addRow("FreeBSD") << "freebsd" << AppStartup::RendererProbe::OpenGl;
        QTest::addRow("Windows") << "winnt" << AppStartup::RendererProbe::Direct3DAdapter;
        QTest::addRow("macOS") << "darwin" << AppStartup::RendererProbe::None;
    }
    void rendererProbe()
    {
        QFETCH(QString, kernelType);
        QFETCH(AppStartup::RendererProbe, expected);
        QCOMPARE(AppStartup::rendererProbeFor(kernelType), expected);
    }

    void logLine_data()
    {
        QTest::addColumn<SceneGraph>("choice");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("rhiBackend");
        QTest::addColumn<QString>("expected");
        // The inner quotes belong to the logged text and enclose the renderer's name exactly as it
        // was given.
        QTest::addRow("software rasteriser")
            << SceneGraph::Software << "llvmpipe (LLVM 15.0.6, 256 bits)" << QString() << QString()
            << "Scene graph: software (renderer \"llvmpipe (LLVM 15.0.6, 256 bits)\")";
        QTest::addRow("graphics processor")
            << SceneGraph::Default << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << QString() << QString()
            << "Scene graph: Qt's default (renderer \"NVIDIA GeForce RTX 3060/PCIe/SSE2\")";
        // This row and the next have no name to show and end alike; only the choice passed in
        // changes the words before the bracket.
        QTest::addRow("nothing asked") << SceneGraph::Default << QString() << QString() << QString()
                                       << "Scene graph: Qt's default (no renderer named)";
        QTest::addRow("no device") << SceneGraph::Software << QString() << QString() << QString()
                                   << "Scene graph: software (no renderer named)";
        // When a variable decided, the line gives that variable and its value in place of the
        // bracket about the renderer.
        QTest::addRow("the user's backend") << SceneGraph::Default << QString() << "software" << QString()
                                            << "Scene graph: Qt's default, as QT_QUICK_BACKEND=software asks";
        QTest::addRow("the user's RHI backend") << SceneGraph::Default << QString() << QString() << "vulkan"
                                                << "Scene graph: Qt's default, as QSG_RHI_BACKEND=vulkan asks";
    }
    void logLine()
    {
        QFETCH(SceneGraph, choice);
        QFETCH(QString, renderer);
        QFETCH(QString, quickBackend);
        QFETCH(QString, rhiBackend);
        QFETCH(QString, expected);
        // The whole line is compared, so a change of wording or punctuation in sceneGraphLogLine()
        // needs the same change in the rows.
        QCOMPARE(AppStartup::sceneGraphLogLine(choice, renderer, quickBackend, rhiBackend), expected);
    }

    // The choice is written once, when it is made.
    void choosingLogsOneLine()
    {
        // Set before the choice is made, this fixes the outcome as Default on whatever machine
        // runs the test, as in the rows of choice() that name a backend.
        qputenv("QT_QUICK_BACKEND", "software");
        // A failing QCOMPARE returns from the function at once; the guard removes the variable on
        // that path too, so it cannot leak into a later test.
        const auto restore = qScopeGuard([] { qunsetenv("QT_QUICK_BACKEND"); });
        // Has to exist before chooseSceneGraph() runs, since the line is written during that call.
        LogCapture log;
        QCOMPARE(AppStartup::chooseSceneGraph(), SceneGraph::Default);
        // Counting the bare prefix catches a second line whatever it says. With the full text also
        // counted once below, the single line must be the expected one.
        QCOMPARE(log.count(QStringLiteral("Scene graph: ")), 1);
        QCOMPARE(log.count(QStringLiteral("Scene graph: Qt's default, as QT_QUICK_BACKEND=software asks")), 1);
    }
};

// Runs under a QCoreApplication without a GUI application, so the tests, chooseSceneGraph()
// included, have to work with no window or screen.
QTEST_GUILESS_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
