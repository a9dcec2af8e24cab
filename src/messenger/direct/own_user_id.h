#pragma once

#include <QCoroTask>
#include <QObject>

/// The signed-in member's user id as a private-message page knows it (for its call bar), 0 until
/// known. It comes from the member session (the profile's `id`, else `user_id`); while the session
/// knows no member the session is asked to load him, sharing a load under way.
///
/// A page looks the id up when it starts and again after each successful load while it is still 0,
/// so a profile that failed once does not leave the member's own ringing call shown as received.
class OwnUserId : public QObject {
    Q_OBJECT
public:
    explicit OwnUserId(QObject *parent = nullptr);

    qint64 id() const { return m_id; }
    /// Looks the id up. A lookup under way is not doubled; when one was asked meanwhile and the
    /// lookup under way ends without an id, it runs once more.
    void lookUp();
    /// After a successful load of the page: looks the id up while it is unknown.
    void afterLoad() {
        if (m_id == 0)
            lookUp();
    }

signals:
    void idChanged();
    /// The session names another member than the one the page knew, or nobody: the page starts
    /// over. The id is 0 again and a new lookup is running.
    void memberSwitched();

private:
    QCoro::Task<> run();
    void onMemberChanged();
    void setId(qint64 id);

    qint64 m_id = 0;
    bool m_running = false;
    bool m_askedAgain = false;
    // A lookup that ends after a newer number was taken (a member change) is void.
    quint64 m_lookup = 0;
};
