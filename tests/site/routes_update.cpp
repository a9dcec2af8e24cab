/*
 * Serves an update manifest and the installer it points to, both read from the site's
 * UpdateSiteState at each request. The manifest is a 404 until one is set, for example by
 * offerUpdate, while the installer is in place from registration. Two download paths deliver the
 * same bytes, one plain and one in chunked encoding.
 */
#include "routes_update.h"

#include "site_routes.h"

#include <QJsonValue>

namespace {

constexpr qsizetype kChunkSize = 16 * 1024;

// Each piece is its size in hex, a line break, the data and another line break. A body of 20000
// bytes gives pieces headed 4000 and e20, then the zero-size piece that marks the end. An empty
// body gives only that end mark.
QByteArray chunked(const QByteArray &body) {
    QByteArray out;
    for (qsizetype pos = 0; pos < body.size(); pos += kChunkSize) {
        const QByteArray chunk = body.mid(pos, kChunkSize);
        out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    out += "0\r\n\r\n";
    return out;
}

// Builds a copy so the stored manifest keeps its placeholder for the next request. Only top-level
// strings are filled in; other values pass through unchanged.
QJsonObject withOrigin(const QJsonObject &manifest, const QString &origin) {
    QJsonObject result;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        QJsonValue value = it.value();
        if (value.isString())
            value = value.toString().replace(QStringLiteral("{origin}"), origin);
        result.insert(it.key(), value);
    }
    return result;
}

SiteReply installerReply(const UpdateSiteState &state, const QString &name, bool withLength) {
    const auto it = state.installers.constFind(name);
    if (it == state.installers.constEnd())
        return SiteReply::text("Fichier introuvable.", "text/plain; charset=utf-8", 404);
    SiteReply reply = withLength
                          ? SiteReply::text(*it, "application/vnd.microsoft.portable-executable")
                          : SiteReply::text(chunked(*it), "application/vnd.microsoft.portable-executable")
                                .withHeader("Transfer-Encoding", "chunked");
    reply.paceMs = state.installerPaceMs;
    return reply;
}

} // namespace

// The content is predictable, so a download can be compared byte for byte: after MZ, position i
// holds the letter i % 26, and size 5 gives "MZCDE". The final cut matters for sizes below 2.
QByteArray demoInstallerBytes(qsizetype size) {
    QByteArray bytes("MZ");
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += static_cast<char>('A' + bytes.size() % 26);
    return bytes.left(size);
}

// Replaces the whole manifest. The file name in setup_url must equal the installer key set in
// registerUpdateRoutes, or the download answers 404.
void UpdateSiteState::offerUpdate() {
    manifest = QJsonObject{
        {QStringLiteral("version"), QStringLiteral("1.1.0")},
        {QStringLiteral("build"), 2},
        {QStringLiteral("setup_url"),
         QStringLiteral("{origin}/downloads/ZentroviaMessenger-Setup-v1.1.0.exe")},
        {QStringLiteral("notes"),
         QStringLiteral("Nouveau thème sombre, appels vocaux plus stables et corrections "
                        "dans la messagerie privée.")},
        {QStringLiteral("force"), false},
    };
}

void registerUpdateRoutes(StandInSite &site) {
    UpdateSiteState &state = site.store<UpdateSiteState>();
    state.installers.insert(QStringLiteral("ZentroviaMessenger-Setup-v1.1.0.exe"),
                            demoInstallerBytes(512 * 1024));

    site.route("GET", QStringLiteral("/wp-content/uploads/zentrovia-messenger/update\\.json"),
               [&site](const SiteRequest &request) {
                   const UpdateSiteState &current = site.store<UpdateSiteState>();
                   if (current.manifest.isEmpty())
                       return SiteReply::text("Fichier introuvable.", "text/plain; charset=utf-8", 404);
                   // Taken from the request's own host header, so the download link leads back to
                   // the address the client used.
                   const QString origin =
                       QStringLiteral("http://") + QString::fromLatin1(request.header("host"));
                   return SiteReply::json(withOrigin(current.manifest, origin));
               });
    site.route("GET", QStringLiteral("/downloads/([^/]+)"), [&site](const SiteRequest &request) {
        return installerReply(site.store<UpdateSiteState>(), request.captures.value(0), true);
    });
    site.route("GET", QStringLiteral("/downloads/flux/([^/]+)"), [&site](const SiteRequest &request) {
        return installerReply(site.store<UpdateSiteState>(), request.captures.value(0), false);
    });
}
