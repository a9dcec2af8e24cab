#pragma once

#include "platform/colour_scheme.h"

/// The platform's colour scheme: on Windows the personalisation setting AppsUseLightTheme; elsewhere
/// the lightness of the system palette's window colour, which desktop themes set.
class QtColourScheme final : public PlatformColourScheme {
    Q_OBJECT
public:
    explicit QtColourScheme(QObject *parent = nullptr);
    bool prefersDark() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
