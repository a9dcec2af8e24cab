#pragma once

#include "models/messenger_server.h"

#include <QQmlEngine>

/// The server record as QML carries it, whole, from the hub to the settings page and back as the
/// page's result; QML reads none of its fields.
struct MessengerServerSettingsForeign {
    Q_GADGET
    QML_FOREIGN(MessengerServerSettings)
    QML_VALUE_TYPE(messengerServerSettings)
};
