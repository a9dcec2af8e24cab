#pragma once

#include <QObject>

/// The platform's light or dark preference for applications. Qt 6.4 has no query for it, so each
/// platform reads it its own way (the Qt layer installs the reader); without one the platform counts
/// as light.
class PlatformColourScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlatformColourScheme() override = default;

    /// True when the platform asks applications for a dark appearance.
    virtual bool prefersDark() const = 0;

    static PlatformColourScheme *instance();
    /// Installs the reader (not owned); nullptr removes it.
    static void setInstance(PlatformColourScheme *scheme);
    /// The installed reader's answer, false without one.
    static bool platformPrefersDark();

signals:
    void changed();
};

/// A scheme whose answer is set by hand (tests, screenshots).
class FixedColourScheme final : public PlatformColourScheme {
    Q_OBJECT
public:
    explicit FixedColourScheme(bool dark = false, QObject *parent = nullptr)
        : PlatformColourScheme(parent), m_dark(dark) {}
    bool prefersDark() const override { return m_dark; }
    void setDark(bool dark) {
        if (dark == m_dark)
            return;
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark = false;
};
