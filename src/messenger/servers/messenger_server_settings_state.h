#pragma once

#include "models/messenger_server.h"
#include "services/wp_api_service.h"
#include "utils/json_utils.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// The server settings page's state: the name field, the icon and banner addresses, the directory
/// switch and the three busy flags. Pictures reach the site as soon as they are picked or removed,
/// the switch as soon as it is flipped, the name only with the save, which closes the page with the
/// saved server (`saved`). While any call runs the page is busy: every operation that would start
/// another call does nothing (the view disables its controls). Results that arrive after the state
/// is gone are dropped.
class MessengerServerSettingsState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// A JS number in QML: Qt 6.4's tools know no 64-bit property type.
    Q_PROPERTY(double serverId READ serverIdNumber WRITE setServerIdNumber NOTIFY serverChanged)
    /// The hub's record of the server; read once, at the start.
    Q_PROPERTY(MessengerServerSettings server READ server WRITE setServer NOTIFY serverChanged)
    /// The member's role on the server, handed to the members page ("member" when the hub knows none).
    Q_PROPERTY(QString myRole MEMBER m_myRole NOTIFY myRoleChanged)
    /// The page's role line: "Rôle : " and the role in French ("propriétaire", "administrateur",
    /// "membre"), a role the client does not know as the site sent it.
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY myRoleChanged)
    /// The name field's text.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    /// The icon preview's letter: the trimmed name's first character in capitals, "?" when blank.
    Q_PROPERTY(QString iconInitial READ iconInitial NOTIFY nameChanged)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY mediaChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY mediaChanged)
    /// The directory switch.
    Q_PROPERTY(bool isPublic READ isPublic NOTIFY publicChanged)
    /// A save, a switch change or a removal runs.
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool uploadingIcon READ uploadingIcon NOTIFY busyChanged)
    Q_PROPERTY(bool uploadingBanner READ uploadingBanner NOTIFY busyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit MessengerServerSettingsState(QObject *parent = nullptr);

    qint64 serverId() const { return m_serverId; }
    void setServerId(qint64 serverId);
    double serverIdNumber() const { return double(m_serverId); }
    void setServerIdNumber(double serverId) { setServerId(Json::truncatedInt(serverId)); }
    MessengerServerSettings server() const { return m_server; }
    void setServer(const MessengerServerSettings &server);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString iconInitial() const;
    QString roleLine() const;
    QString iconUrl() const { return m_iconUrl; }
    QString bannerUrl() const { return m_bannerUrl; }
    bool isPublic() const { return m_isPublic; }
    bool saving() const { return m_saving; }
    bool uploadingIcon() const { return m_uploadingIcon; }
    bool uploadingBanner() const { return m_uploadingBanner; }
    bool busy() const { return m_saving || m_uploadingIcon || m_uploadingBanner; }

    /// Picks a picture ("icon": 512 × 512 at most, "banner": 1920 × 1080, quality 88) and uploads it.
    Q_INVOKABLE void pickAndUpload(const QString &kind);
    QCoro::Task<> pickAndUploadAndWait(QString kind);
    /// Removes the icon or the banner, without confirmation.
    Q_INVOKABLE void clearMedia(const QString &kind);
    QCoro::Task<> clearMediaAndWait(QString kind);
    /// The switch flipped: shows the new value at once, then stores it on the site.
    Q_INVOKABLE void setListed(bool value);
    QCoro::Task<> setListedAndWait(bool value);
    /// Saves the name and the listing; on success emits `saved` with the server's record.
    Q_INVOKABLE void save();
    QCoro::Task<> saveAndWait();
    /// The invitation dialog, for the server under its current name.
    Q_INVOKABLE void createInvite();
    /// The name the invitation dialog shows: the field's trimmed text, else the record's name, else
    /// "Serveur".
    QString inviteServerName() const;
    /// The members panel as a page of its own, to manage roles.
    Q_INVOKABLE void manageRoles();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void serverChanged();
    void myRoleChanged();
    void nameChanged();
    void mediaChanged();
    void publicChanged();
    void busyChanged();
    /// The save succeeded: the page closes with this record.
    void saved(const MessengerServerSettings &record);

private:
    /// Fills the fields from the hub's record.
    void fillFromServer();
    void setBusy(bool saving, bool uploadingIcon, bool uploadingBanner);
    void setMedia(const QString &iconUrl, const QString &bannerUrl);
    void setPublicValue(bool value);

    WpApiService m_api;
    qint64 m_serverId = 0;
    MessengerServerSettings m_server;
    QString m_name;
    QString m_iconUrl;
    QString m_bannerUrl;
    bool m_isPublic = false;
    bool m_saving = false;
    bool m_uploadingIcon = false;
    bool m_uploadingBanner = false;
    QString m_myRole = QStringLiteral("member");
};
