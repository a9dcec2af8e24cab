#include "services/theme_mode_controller.h"
#include "theme/text_contrast.h"
#include "theme/zentrovia_brand.h"
#include "theme/zentrovia_theme.h"
#include "ui_support/qml_host_file.h"
#include "ui_support/qml_view.h"

#include <QColor>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A dialog with the client's button row: a flat "Annuler" written on the dialog itself and a filled
// confirmation, as the create-server dialog and the share dialog have them.
const char *kHost = R"(
import QtQuick
import QtQuick.Controls
import Zentrovia.Widgets

Item {
    readonly property alias dialog: dialog

    Dialog {
        id: dialog
        objectName: "dialog"
        anchors.centerIn: parent
        width: 400
        title: "Créer un serveur"
        footer: DialogButtons {
            Button {
                objectName: "cancel"
                text: "Annuler"
                flat: true
            }
            Button {
                objectName: "confirm"
                text: "Créer"
                highlighted: true
            }
        }
    }
}
)";

QColor colourOf(QObject *item) {
    return item ? item->property("color").value<QColor>() : QColor();
}

// The colours Material gives the buttons' texts and what lies behind them, read from the live
// controls in each theme: the flat button's text on the dialog's panel, the filled one's on its fill.
TEST(DialogButtons, BothButtonsReadInBothThemes) {
    QTemporaryDir dir;
    const QString url = writeQmlHost(dir, kHost);
    ASSERT_FALSE(url.isEmpty());
    QmlView view(url, QSize(900, 600));
    ASSERT_NE(view.root(), nullptr);
    auto *dialog = view.root()->property("dialog").value<QObject *>();
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(QmlView::waitFor([&] { return dialog->property("opened").toBool(); }));

    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeModeController::instance().setMode(dark ? ThemeModeController::Mode::Dark
                                                     : ThemeModeController::Mode::Light);
        const BrandTheme target = dark ? ZentroviaBrand::dark() : ZentroviaBrand::light();
        // The theme animates to the new colours, and the dialog's panel follows the window's Material
        // theme (whatever shade Material picks for it).
        ASSERT_TRUE(QmlView::waitFor([&] {
            const QColor panel = colourOf(dialog->property("background").value<QObject *>());
            return ZentroviaTheme::instance().current() == target &&
                   (TextContrast::relativeLuminance(panel) < 0.5) == dark;
        }));

        QQuickItem *cancel = view.find(QStringLiteral("cancel"));
        QQuickItem *confirm = view.find(QStringLiteral("confirm"));
        ASSERT_TRUE(cancel && confirm);
        const QColor panel = colourOf(dialog->property("background").value<QObject *>());
        const QColor cancelText = colourOf(cancel->property("contentItem").value<QObject *>());
        const QColor confirmText = colourOf(confirm->property("contentItem").value<QObject *>());
        const QColor confirmFill = colourOf(confirm->property("background").value<QObject *>());
        EXPECT_GE(TextContrast::ratio(cancelText, panel), TextContrast::kMinimumRatio)
            << cancelText.name().toStdString() << " on " << panel.name().toStdString();
        EXPECT_GE(TextContrast::ratio(confirmText, confirmFill), TextContrast::kMinimumRatio)
            << confirmText.name().toStdString() << " on " << confirmFill.name().toStdString();
    }
}

} // namespace
