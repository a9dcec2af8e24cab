/*
 * Offers the channel icon catalogue to QML as a list of plain maps, through one shared object that
 * C++ keeps owning. Each read of the list builds it anew, in the catalogue's order.
 */
#include "widgets/channel_icons_info.h"

ChannelIconsInfo *ChannelIconsInfo::create(QQmlEngine *, QJSEngine *) {
    static ChannelIconsInfo *info = new ChannelIconsInfo;
    QJSEngine::setObjectOwnership(info, QJSEngine::CppOwnership);
    return info;
}

QVariantList ChannelIconsInfo::entries() const {
    QVariantList list;
    for (const ChannelIcon &entry : ChannelIconCatalog::entries()) {
        list.append(QVariantMap{{QStringLiteral("key"), entry.key},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("glyph"), entry.icon.name}});
    }
    return list;
}
