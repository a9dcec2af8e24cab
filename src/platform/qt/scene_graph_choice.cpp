#include "platform/qt/scene_graph_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace SceneGraphChoice {

bool isSoftwareRasteriser(QByteArrayView renderer) {
    // Mesa names them in the renderer string: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe",
    // "Software Rasterizer" (swrast, the classic one).
    const QByteArray name = renderer.toByteArray().toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("swrast") ||
           name.contains("software rasterizer");
}

bool chosenByEnvironment() {
    return !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
           !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
}

bool hasGpuDevice(const QString &devices) {
    const QDir dri(devices + QStringLiteral("/dri"));
    const QStringList nodes = dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files);
    for (const QString &node : nodes) {
        const QFileInfo info(dri.filePath(node));
        if (info.isReadable() && info.isWritable())
            return true;
    }
    return QFileInfo::exists(devices + QStringLiteral("/nvidiactl"));
}

QByteArray openGlRenderer() {
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = context.functions()->glGetString(GL_RENDERER);
    QByteArray renderer = name ? QByteArray(reinterpret_cast<const char *>(name)) : QByteArray();
    context.doneCurrent();
    return renderer;
}

bool apply() {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    // Qt Quick draws through Direct3D or Metal there, not OpenGL.
    return false;
#else
    if (chosenByEnvironment())
        return false;
    // A context is made only where a device may draw: with one, its libraries are the window's anyway.
    if (hasGpuDevice() && !isSoftwareRasteriser(openGlRenderer()))
        return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
#endif
}

} // namespace SceneGraphChoice
