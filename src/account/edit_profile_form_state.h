#pragma once

#include "models/member_profile_record.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

/// The edit-profile form: it reads the member's profile when it opens, holds what the member changes
/// and writes the whole form back in one request. It can be saved only once the profile has been read:
/// a form whose load failed shows the failure and a retry, never empty fields whose save would blank
/// the profile.
class EditProfileFormState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY statusChanged)
    /// The load's failure in its printed form; empty unless the status is Failed.
    Q_PROPERTY(QString loadError READ loadError NOTIFY statusChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY savingChanged)
    /// The text fields' contents by form field (`display_name`, `email`, `about_description`,
    /// `social_x`…); changed by setText, renewed (with `formLoaded`) by each load.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY formLoaded)
    Q_PROPERTY(QString profileVisibility READ profileVisibility WRITE setProfileVisibility NOTIFY formChanged)
    /// The visibility choices, {value, label}: "Profil public", "Profil privé", then a stored value
    /// that is neither, shown as its text.
    Q_PROPERTY(QVariantList visibilityOptions READ visibilityOptions NOTIFY formLoaded)
    Q_PROPERTY(int visibilityIndex READ visibilityIndex NOTIFY formChanged)
    Q_PROPERTY(bool showSocials READ showSocials WRITE setShowSocials NOTIFY formChanged)
    Q_PROPERTY(bool profileIndexing READ profileIndexing WRITE setProfileIndexing NOTIFY formChanged)
    Q_PROPERTY(bool communityMentions READ communityMentions WRITE setCommunityMentions NOTIFY formChanged)
    /// One row per console of the form, {key, label, checked}, in the form's order.
    Q_PROPERTY(QVariantList consoleRows READ consoleRows NOTIFY formChanged)
    /// The owned console keys in the order they were added (keys the form does not list included).
    Q_PROPERTY(QStringList ownedConsoles READ ownedConsoles NOTIFY formChanged)
public:
    explicit EditProfileFormState(QObject *parent = nullptr);

    LoadState::Value status() const { return m_status; }
    QString loadError() const { return m_loadError; }
    bool saving() const { return m_saving; }
    bool canSave() const { return m_status == LoadState::Ready && !m_saving; }
    QVariantMap texts() const { return m_texts; }
    QString profileVisibility() const { return m_visibility; }
    void setProfileVisibility(const QString &value);
    QVariantList visibilityOptions() const;
    int visibilityIndex() const;
    bool showSocials() const { return m_showSocials; }
    void setShowSocials(bool on);
    bool profileIndexing() const { return m_profileIndexing; }
    void setProfileIndexing(bool on);
    bool communityMentions() const { return m_communityMentions; }
    void setCommunityMentions(bool on);
    QVariantList consoleRows() const;
    QStringList ownedConsoles() const { return m_consoles; }

    /// The consoles of the form, in order: key and label.
    static const QList<std::pair<QString, QString>> &consoles();

    /// One text field's content by its form field name.
    Q_INVOKABLE QString textOf(const QString &field) const { return m_texts.value(field).toString(); }
    /// Sets one text field by its form field name.
    Q_INVOKABLE void setText(const QString &field, const QString &value);
    /// Ticking adds the key at the end; unticking removes it.
    Q_INVOKABLE void setConsole(const QString &key, bool owned);
    /// Reads the profile (again, after a failure).
    Q_INVOKABLE void load();
    /// Writes the form: "Profil mis à jour." and `saved` on success, "Erreur: " and the failure
    /// otherwise, the form unchanged.
    Q_INVOKABLE void save();
    QCoro::Task<> runLoad();
    QCoro::Task<> runSave();
    /// What the form sends, in the site's order.
    MemberProfileUpdate update() const;

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void statusChanged();
    void savingChanged();
    void formLoaded();
    void formChanged();
    /// The save succeeded: the page closes.
    void saved();

private:
    void fill(const MemberProfileRecord &profile);
    void setStatus(LoadState::Value status, const QString &error = {});
    void setSaving(bool saving);

    LoadState::Value m_status = LoadState::Loading;
    QString m_loadError;
    bool m_saving = false;
    quint64 m_loadGeneration = 0;
    QVariantMap m_texts;
    QString m_visibility = QStringLiteral("private");
    QString m_storedVisibility; ///< the value read from the profile
    bool m_showSocials = false;
    bool m_profileIndexing = false;
    bool m_communityMentions = false;
    QStringList m_consoles;
};
