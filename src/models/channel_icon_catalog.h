#pragma once

#include <QList>
#include <QString>

/// A glyph of the Material Design icon font: its name and style.
struct ChannelIconGlyph {
    QString name;             ///< e.g. "forum", "chat_bubble_outline"
    bool outlined = false;    ///< the outlined style of the set; otherwise the regular (filled) style
    bool mirrorInRtl = false; ///< mirrored in right-to-left text

    bool operator==(const ChannelIconGlyph &other) const = default;
};

/// One icon a channel may carry: the key the site stores with the channel and its French label.
struct ChannelIcon {
    ChannelIconGlyph icon;
    QString key;
    QString label; ///< shown as tooltip in the channel editor
};

/// The channel icons by key, as drawn wherever a channel is shown.
class ChannelIconCatalog {
public:
    ChannelIconCatalog() = delete;

    /// The 54 icons, in the order the editor offers them.
    static const QList<ChannelIcon> &entries();
    /// The glyph of the trimmed key (case matters); a blank or unknown key gives the loudspeaker for a
    /// voice channel and the hash sign otherwise.
    static ChannelIconGlyph resolve(const QString &key, bool voice);
};
