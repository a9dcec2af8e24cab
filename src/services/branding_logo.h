#pragma once

#include <QObject>
#include <QString>

/// The logo address that the site publishes, fetched at most once per run: the first logo title that
/// is built starts the request and every later one shares its result, also after a failure (which
/// counts as no address, so the logo asset is shown).
class BrandingLogo : public QObject {
    Q_OBJECT
    /// The remapped logo URL; empty while pending, after a failure and when the site has none.
    Q_PROPERTY(QString url READ url NOTIFY changed)
    /// True once the one request has completed (successfully or not).
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
public:
    static BrandingLogo &instance();

    QString url() const { return m_url; }
    bool settled() const { return m_settled; }
    /// Starts the one request of the run unless it was started already.
    Q_INVOKABLE void ensureRequested();
    /// Tests: forgets the request, as at process start.
    static void resetForTesting();

signals:
    void changed();

private:
    BrandingLogo() = default;
    void fetch();

    bool m_requested = false;
    bool m_settled = false;
    QString m_url;
};
