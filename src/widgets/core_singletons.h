/*
 * Exposes existing service objects to QML without adding QML macros to their classes. Each struct
 * is only a registration shell that is not meant to be instantiated: QML calls its static
 * create(), which marks the C++ instance as owned by C++ and returns it.
 */
#pragma once

// The process-wide services of zvr_core that views read, as QML singletons (the C++ instances
// themselves, so that C++ and QML see one object).

#include "services/app_activity.h"
#include "services/app_update_service.h"
#include "services/branding_logo.h"
#include "services/member_session.h"
#include "services/transient_notifications.h"

#include <QQmlEngine>

struct AppActivityForeign {
    // Gives the struct the meta-object that the QML macros below attach their information to. It
    // also leaves the access level private, hence the `public:` before create().
    Q_GADGET
    QML_FOREIGN(AppActivity)
    QML_NAMED_ELEMENT(AppActivity)
    QML_SINGLETON
public:
    static AppActivity *create(QQmlEngine *, QJSEngine *) {
        // Must happen before the object is handed over: an engine deletes the singletons it owns
        // when it shuts down, and C++ would be left with a dangling instance.
        QJSEngine::setObjectOwnership(&AppActivity::instance(), QJSEngine::CppOwnership);
        return &AppActivity::instance();
    }
};

struct TransientNotificationsForeign {
    Q_GADGET
    QML_FOREIGN(TransientNotifications)
    QML_NAMED_ELEMENT(TransientNotifications)
    QML_SINGLETON
public:
    static TransientNotifications *create(QQmlEngine *, QJSEngine *) {
        QJSEngine::setObjectOwnership(&TransientNotifications::instance(), QJSEngine::CppOwnership);
        return &TransientNotifications::instance();
    }
};

struct AppUpdateServiceForeign {
    Q_GADGET
    QML_FOREIGN(AppUpdateService)
    QML_NAMED_ELEMENT(AppUpdateService)
    QML_SINGLETON
public:
    static AppUpdateService *create(QQmlEngine *, QJSEngine *) {
        // instance() returns a pointer here, not a reference as in the other services, so no
        // address is taken.
        QJSEngine::setObjectOwnership(AppUpdateService::instance(), QJSEngine::CppOwnership);
        return AppUpdateService::instance();
    }
};

struct MemberSessionForeign {
    Q_GADGET
    QML_FOREIGN(MemberSession)
    QML_NAMED_ELEMENT(MemberSession)
    QML_SINGLETON
public:
    static MemberSession *create(QQmlEngine *, QJSEngine *) {
        QJSEngine::setObjectOwnership(&MemberSession::instance(), QJSEngine::CppOwnership);
        return &MemberSession::instance();
    }
};

struct BrandingLogoForeign {
    Q_GADGET
    QML_FOREIGN(BrandingLogo)
    QML_NAMED_ELEMENT(BrandingLogo)
    QML_SINGLETON
public:
    static BrandingLogo *create(QQmlEngine *, QJSEngine *) {
        // A second engine would receive this same object, so state set through one is seen by the
        // other.
        QJSEngine::setObjectOwnership(&BrandingLogo::instance(), QJSEngine::CppOwnership);
        return &BrandingLogo::instance();
    }
};
