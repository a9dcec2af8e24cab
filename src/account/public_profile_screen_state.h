#pragma once

#include "account/public_profile_lists.h"
#include "models/public_profile_record.h"
#include "services/member_facts.h"
#include "widgets/load_state.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

/// What the follow and friend buttons of another member's profile show and do, from the profile's
/// relation flags.
struct ProfileRelationButtons {
    enum class FriendPress { None, Accept, Send };

    QString followLabel;
    QString followIcon;
    QString friendLabel;
    QString friendIcon;
    FriendPress friendPress = FriendPress::None;

    static ProfileRelationButtons of(const PublicProfileRecord::Relation &relation);
    bool operator==(const ProfileRelationButtons &) const = default;
};

/// The state of a member's public profile page: the loads (only the newest one shows), the header's
/// values, the relation actions, the conversation, and the member's own post box. It holds the
/// site's record; its properties come in groups that change together, each with one signal emitted
/// only when a value of the group changes, and the lists are models updated by difference, so that a
/// reload that brings the same profile changes nothing shown.
class PublicProfileScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The member asked for (0 or below: none); site ids fit an int.
    Q_PROPERTY(int userId READ userIdValue WRITE setUserId NOTIFY requestChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY requestChanged)
    Q_PROPERTY(LoadState::Value status READ status NOTIFY loadChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY loadChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY identityChanged)
    Q_PROPERTY(QString handle READ handle NOTIFY identityChanged)
    Q_PROPERTY(QString about READ about NOTIFY identityChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY identityChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY identityChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY identityChanged)
    Q_PROPERTY(QString profileLinkText READ profileLinkText NOTIFY identityChanged)
    Q_PROPERTY(int followers READ followers NOTIFY statsChanged)
    Q_PROPERTY(int following READ following NOTIFY statsChanged)
    Q_PROPERTY(int friends READ friends NOTIFY statsChanged)
    Q_PROPERTY(bool isSelf READ isSelf NOTIFY relationChanged)
    Q_PROPERTY(QString followLabel READ followLabel NOTIFY relationChanged)
    Q_PROPERTY(QString followIcon READ followIcon NOTIFY relationChanged)
    Q_PROPERTY(QString friendLabel READ friendLabel NOTIFY relationChanged)
    Q_PROPERTY(QString friendIcon READ friendIcon NOTIFY relationChanged)
    Q_PROPERTY(QStringList socialChips READ socialChips NOTIFY handlesChanged)
    Q_PROPERTY(QStringList gamingChips READ gamingChips NOTIFY handlesChanged)
    Q_PROPERTY(ProfilePostListModel *posts READ posts CONSTANT)
    Q_PROPERTY(ProfileGameListModel *collectionGames READ collectionGames CONSTANT)
    Q_PROPERTY(ProfileGameListModel *hypeGames READ hypeGames CONSTANT)
    Q_PROPERTY(bool relationBusy READ relationBusy NOTIFY busyChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString pickedImageUrl READ pickedImageUrl NOTIFY draftChanged)
    Q_PROPERTY(bool publishing READ publishing NOTIFY busyChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
public:
    explicit PublicProfileScreenState(QObject *parent = nullptr);

    qint64 userId() const { return m_userId; }
    int userIdValue() const { return int(m_userId); }
    void setUserId(qint64 userId);
    QString username() const { return m_username; }
    void setUsername(const QString &username);

    LoadState::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    const PublicProfileRecord &record() const { return m_record; }

    QString displayName() const;
    QString handle() const;
    QString about() const;
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString initials() const;
    /// "Voir sur <site host>" when the profile has a page on the site; empty otherwise.
    QString profileLinkText() const;
    int followers() const { return int(m_stats.followers); }
    int following() const { return int(m_stats.following); }
    int friends() const { return int(m_stats.friends); }
    bool isSelf() const { return m_record.isSelf(); }
    QString followLabel() const { return m_buttons.followLabel; }
    QString followIcon() const { return m_buttons.followIcon; }
    QString friendLabel() const { return m_buttons.friendLabel; }
    QString friendIcon() const { return m_buttons.friendIcon; }
    QStringList socialChips() const;
    QStringList gamingChips() const;
    ProfilePostListModel *posts() { return &m_posts; }
    ProfileGameListModel *collectionGames() { return &m_collectionGames; }
    ProfileGameListModel *hypeGames() { return &m_hypeGames; }
    bool relationBusy() const { return m_relationBusy; }
    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    QString pickedImageUrl() const { return m_pickedImageUrl; }
    bool publishing() const { return m_publishing; }
    bool uploading() const { return m_uploads > 0; }

    /// Loads the profile again (the spinner first); "Réessayer" and pull-to-refresh.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void pressFriend();
    /// "Message privé": the conversation with this member.
    Q_INVOKABLE void openMessages();
    /// "Voir sur …": the profile's page in the browser, when it is a web address.
    Q_INVOKABLE void openProfileLink();
    /// "Modifier": the edit-profile form, then a reload.
    Q_INVOKABLE void editProfile();
    /// A post's video preview: the video's page in the browser.
    Q_INVOKABLE void openVideo(const QString &videoId);
    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void publish();

    /// The site's id of `profile`.`id`, 0 for none.
    qint64 memberId() const { return m_record.id; }
    /// The waiting part of the newest load (tests).
    QCoro::Task<> refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void requestChanged();
    void loadChanged();
    /// Names, handle, self-description, pictures and the link to the site.
    void identityChanged();
    void statsChanged();
    /// Whose profile it is and what the follow and friend buttons say.
    void relationChanged();
    void handlesChanged();
    void busyChanged();
    void draftChanged();

private:
    /// Shows a loaded profile: each group of properties that changes says so, each list is updated.
    void show(const PublicProfileRecord &record);
    /// The counts shown: MemberFacts' when it knows the member, else the record's.
    void updateStats();
    /// Hands the reply's counts and presence to MemberFacts.
    static void noteFacts(const PublicProfileRecord &record);
    void setLoad(LoadState::Value status, const QString &errorText);
    QCoro::Task<> loadQuietly();
    QCoro::Task<> runRelationAction(int kind);
    QCoro::Task<> pickImageTask();
    QCoro::Task<> publishTask();
    QCoro::Task<> editProfileTask();
    void setRelationBusy(bool busy);

    qint64 m_userId = 0;
    QString m_username;
    LoadState::Value m_status = LoadState::Loading;
    QString m_errorText;
    int m_loads = 0;
    PublicProfileRecord m_record;
    ProfileRelationButtons m_buttons;
    FollowCounts m_stats;
    ProfilePostListModel m_posts;
    ProfileGameListModel m_collectionGames;
    ProfileGameListModel m_hypeGames;
    bool m_started = false;
    bool m_relationBusy = false;
    bool m_publishing = false;
    int m_uploads = 0;
    int m_picks = 0;
    QString m_draft;
    QString m_pickedImageUrl;
};
