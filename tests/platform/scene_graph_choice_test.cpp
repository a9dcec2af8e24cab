/*
 * Checks how the program judges whether there is a GPU to draw with: by the renderer's name, by
 * the device files present, and by a backend already named in the environment. The first two run
 * through tables of inputs and answers. The last one touches the environment and the graphics API
 * setting, both shared by the whole process.
 */
#include "platform/qt/scene_graph_choice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SceneGraphChoice, OnlyMesasSoftwareRasterisersCountAsNoGpu) {
    // The AMD name contains "LLVM 15.0.6" just as the llvmpipe one does, and "Mesa" appears on
    // both sides, so neither word can decide the answer.
    const struct {
        const char *renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"virgl (ANGLE)", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SceneGraphChoice::isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST(SceneGraphChoice, AGraphicsDeviceIsARenderNodeTheProcessMayOpenOrNvidias) {
    // Opening for writing creates the empty file but not the dri folder above it, hence the mkpath
    // first.
    const auto devicesWith = [](const QDir &root, const QStringList &files) {
        for (const QString &file : files) {
            root.mkpath(QFileInfo(root.filePath(file)).path());
            QFile(root.filePath(file)).open(QIODevice::WriteOnly);
        }
    };
    const struct {
        const char *name;
        QStringList files;
        bool gpu;
    } cases[] = {
        {"no device", {}, false},
        {"only the primary node (display, not drawing)", {"dri/card0"}, false},
        {"a render node", {"dri/card0", "dri/renderD128"}, true},
        {"NVIDIA's driver", {"nvidiactl", "nvidia0"}, true},
    };
    for (const auto &c : cases) {
        // A new directory for each case, so no case sees the files of the one before.
        QTemporaryDir devices;
        devicesWith(QDir(devices.path()), c.files);
        EXPECT_EQ(SceneGraphChoice::hasGpuDevice(devices.path()), c.gpu) << c.name;
    }
}

TEST(SceneGraphChoice, ABackendNamedInTheEnvironmentHolds) {
    const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
    // Each variable is set alone, so either must be enough by itself to hold apply() back.
    for (const char *variable : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        qputenv(variable, "opengl");
        EXPECT_TRUE(SceneGraphChoice::chosenByEnvironment()) << variable;
        EXPECT_FALSE(SceneGraphChoice::apply()) << variable;
        EXPECT_EQ(QQuickWindow::graphicsApi(), before) << variable;
        qunsetenv(variable);
    }
    EXPECT_FALSE(SceneGraphChoice::chosenByEnvironment());
}

} // namespace
