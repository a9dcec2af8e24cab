#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <optional>

/// What the channel editor gives back: the chosen icon key, the trimmed name and the member limit
/// (0 to 8; 0: the voice room's maximum of 8). A text channel always gives 0.
struct ChannelEditorResult {
    QString icon;
    QString name;
    int userLimit = 0;

    static std::optional<ChannelEditorResult> fromVariant(const QVariant &value);
    QVariantMap toMap() const;
    bool operator==(const ChannelEditorResult &other) const = default;
};

/// The channel editor dialog's state: the name, the limit text and the selected icon key, from the
/// opener's initial values, and the confirmation rule.
class ChannelEditorForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "text" or "voice", as the opener gives it; set it before the initial values.
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY formChanged)
    Q_PROPERTY(bool voice READ voice NOTIFY formChanged)
    /// "# " before the name for a channel whose type is exactly "text", else "".
    Q_PROPERTY(QString namePrefix READ namePrefix NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString limitText READ limitText WRITE setLimitText NOTIFY formChanged)
    /// The selected key; kept also when the catalogue does not have it.
    Q_PROPERTY(QString selectedKey READ selectedKey WRITE setSelectedKey NOTIFY formChanged)
public:
    static constexpr int kNameLength = 100;
    static constexpr int kMaxUserLimit = 8;

    explicit ChannelEditorForm(QObject *parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString &type);
    bool voice() const { return m_type == QLatin1String("voice"); }
    QString namePrefix() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString limitText() const { return m_limitText; }
    void setLimitText(const QString &text);
    QString selectedKey() const { return m_selectedKey; }
    void setSelectedKey(const QString &key);

    /// The opener's initial values: blank ones give the defaults of the type.
    Q_INVOKABLE void start(const QString &initialName, const QString &initialIcon, int initialUserLimit);
    /// The result for the current values, or nothing (the dialog stays open) for a blank name.
    std::optional<ChannelEditorResult> result() const;
    /// result() for QML: the map, or undefined.
    Q_INVOKABLE QVariant confirm() const;

signals:
    void formChanged();

private:
    QString m_type = QStringLiteral("text");
    QString m_name;
    QString m_limitText;
    QString m_selectedKey;
};
