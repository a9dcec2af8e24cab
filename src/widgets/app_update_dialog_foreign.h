#pragma once

#include "services/app_update_dialog_state.h"

#include <QQmlEngine>

/// The update service's dialog state as a QML type, for typed bindings and its enums.
struct AppUpdateDialogStateForeign {
    Q_GADGET
    QML_FOREIGN(AppUpdateDialogState)
    QML_NAMED_ELEMENT(AppUpdateDialogState)
    QML_UNCREATABLE("Made by AppUpdateService")
};
