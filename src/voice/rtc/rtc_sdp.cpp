#include "voice/rtc/rtc_sdp.h"

#include <QStringList>

namespace RtcSdp {

namespace {

QStringList lines(const QString &sdp) {
    QStringList result;
    for (const QString &line : sdp.split(QLatin1Char('\n'))) {
        QString trimmed = line;
        if (trimmed.endsWith(QLatin1Char('\r')))
            trimmed.chop(1);
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

/// "msid:<stream> <track>" or "<stream> <track>" into the media's two ids (the first one seen wins).
void readMsid(Media &media, const QString &value) {
    if (!media.streamId.isEmpty())
        return;
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    media.streamId = parts.at(0);
    media.trackId = parts.value(1);
}

} // namespace

QList<Media> media(const QString &sdp) {
    QList<Media> result;
    for (const QString &line : lines(sdp)) {
        if (line.startsWith(QLatin1String("m="))) {
            Media next;
            next.kind = line.mid(2).section(QLatin1Char(' '), 0, 0);
            next.direction = QStringLiteral("sendrecv");
            result.append(next);
            continue;
        }
        if (result.isEmpty() || !line.startsWith(QLatin1String("a=")))
            continue;
        Media &current = result.last();
        const QString attribute = line.mid(2);
        if (attribute.startsWith(QLatin1String("mid:"))) {
            current.mid = attribute.mid(4).trimmed();
        } else if (attribute == QLatin1String("sendrecv") || attribute == QLatin1String("sendonly") ||
                   attribute == QLatin1String("recvonly") || attribute == QLatin1String("inactive")) {
            current.direction = attribute;
        } else if (attribute.startsWith(QLatin1String("msid:"))) {
            readMsid(current, attribute.mid(5));
        } else if (attribute.startsWith(QLatin1String("ssrc:"))) {
            const int msid = attribute.indexOf(QLatin1String(" msid:"));
            if (msid > 0)
                readMsid(current, attribute.mid(msid + 6));
        }
    }
    return result;
}

std::optional<QString> midAt(const QString &sdp, int index) {
    const QList<Media> lines = media(sdp);
    if (index < 0 || index >= lines.size() || lines.at(index).mid.isEmpty())
        return std::nullopt;
    return lines.at(index).mid;
}

std::optional<int> indexOfMid(const QString &sdp, const QString &mid) {
    if (mid.isEmpty())
        return std::nullopt;
    const QList<Media> lines = media(sdp);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).mid == mid)
            return i;
    }
    return std::nullopt;
}

QString sessionId(const QString &sdp) {
    for (const QString &line : lines(sdp)) {
        if (line.startsWith(QLatin1String("o=")))
            return line.mid(2).section(QLatin1Char(' '), 1, 1);
    }
    return {};
}

bool looksValid(const QString &sdp) {
    const QStringList all = lines(sdp);
    if (all.isEmpty() || all.first() != QLatin1String("v=0"))
        return false;
    for (const QString &line : all) {
        if (line.startsWith(QLatin1String("o=")))
            return line.mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() == 6;
    }
    return false;
}

} // namespace RtcSdp
