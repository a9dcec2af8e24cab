#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// The scene graph the windows draw with, chosen once before the first window. Where OpenGL is
/// drawn by the processor (Mesa's llvmpipe, softpipe, swrast: no GPU), Qt Quick's software scene
/// graph draws a frame in about half the time and without compiling shaders; the views draw the same
/// with both, as none of them relies on a shader effect.
namespace SceneGraphChoice {

/// Whether an OpenGL renderer's name (`GL_RENDERER`) is one of Mesa's software rasterisers.
bool isSoftwareRasteriser(QByteArrayView renderer);

/// Whether the environment names the scene graph already (`QT_QUICK_BACKEND`, `QSG_RHI_BACKEND`):
/// that choice holds.
bool chosenByEnvironment();

/// Whether the machine has a graphics device a process can draw with: a DRM render node under
/// `devices` (`dri/renderD*`, readable and writable) or NVIDIA's control device. Without one, Mesa's
/// OpenGL is a software rasteriser, known without making a context (which loads the driver and LLVM:
/// a second of a loaded machine).
bool hasGpuDevice(const QString &devices = QStringLiteral("/dev"));

/// The renderer of an offscreen OpenGL context of the default format; empty when none can be made.
QByteArray openGlRenderer();

/// Picks the software scene graph when OpenGL would be drawn by a software rasteriser (no graphics
/// device, or a context's renderer names one) and nothing else was asked for. Call after the application
/// object and before the first window; returns whether the software scene graph was picked.
bool apply();

} // namespace SceneGraphChoice
