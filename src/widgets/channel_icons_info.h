#pragma once

#include "models/channel_icon_catalog.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

/// ChannelIconCatalog for views, as the `ChannelIcons` singleton: a channel's glyph by its icon key,
/// and the whole catalogue for the channel editor.
class ChannelIconsInfo : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChannelIcons)
    QML_SINGLETON
    /// The 54 icons in catalogue order: {key, label, glyph} (glyph: the icon font's name).
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
public:
    static ChannelIconsInfo *create(QQmlEngine *, QJSEngine *);

    QVariantList entries() const;
    /// The icon font's name for a channel's icon key (ChannelIconCatalog::resolve).
    Q_INVOKABLE QString glyph(const QString &key, bool voice) const {
        return ChannelIconCatalog::resolve(key, voice).name;
    }

private:
    ChannelIconsInfo() = default;
};
