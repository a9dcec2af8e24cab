/*
 * Hands QML the controller that C++ already uses, instead of a second one per engine.
 */
#pragma once

#include "services/theme_mode_controller.h"

#include <QQmlEngine>

/// ThemeModeController as a QML singleton (the process-wide controller itself).
struct ThemeModeControllerForeign {
    Q_GADGET
    QML_FOREIGN(ThemeModeController)
    QML_NAMED_ELEMENT(ThemeModeController)
    QML_SINGLETON
public:
    static ThemeModeController *create(QQmlEngine *, QJSEngine *) {
        ThemeModeController *controller = &ThemeModeController::instance();
        // Otherwise the engine would own the shared controller and delete it at teardown.
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
        return controller;
    }
};
