#pragma once

#include <QObject>
#include <QString>
#include <optional>

/// What the update dialogs show and which choices they offer. The service creates one for the offer
/// of an update and one for the download's progress; the dialog view only lays these out and forwards
/// the member's choice.
class AppUpdateDialogState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString installedLine READ installedLine CONSTANT)
    Q_PROPERTY(QString remoteLine READ remoteLine CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(bool hasNotes READ hasNotes CONSTANT)
    Q_PROPERTY(QString footnote READ footnote CONSTANT)
    Q_PROPERTY(bool canLater READ canLater CONSTANT)
    Q_PROPERTY(bool canUpdate READ canUpdate CONSTANT)
    Q_PROPERTY(QString laterLabel READ laterLabel CONSTANT)
    Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT)
    Q_PROPERTY(bool installable READ installable CONSTANT)
    Q_PROPERTY(bool closesOnOutsideTap READ closesOnOutsideTap CONSTANT)
    Q_PROPERTY(bool indeterminate READ indeterminate NOTIFY progressChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY progressChanged)

public:
    enum class Phase {
        Offer,    ///< the update is offered: versions, notes, "Plus tard" and "Mettre à jour"
        Download, ///< the installer is being downloaded: progress only, no choice
    };
    Q_ENUM(Phase)

    enum class Choice {
        None,      ///< not chosen yet
        Later,     ///< "Plus tard"
        Update,    ///< "Mettre à jour"
        Dismissed, ///< closed by a tap outside
    };
    Q_ENUM(Choice)

    /// The offer of an update; a forced one has no "Plus tard" and ignores taps outside. Where no
    /// installer can run (`installable` false) it says so and offers the site's download page instead.
    static AppUpdateDialogState *offer(const QString &localLabel, const QString &remoteLabel,
                                       const QString &notes, bool force, QObject *parent = nullptr,
                                       bool installable = true);
    /// The progress of the installer's download, at 0.
    static AppUpdateDialogState *download(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString title() const { return m_title; }
    QString installedLine() const { return m_installedLine; }
    QString remoteLine() const { return m_remoteLine; }
    QString notes() const { return m_notes; }
    bool hasNotes() const { return !m_notes.isEmpty(); }
    QString footnote() const { return m_footnote; }
    bool canLater() const { return m_canLater; }
    bool canUpdate() const { return m_phase == Phase::Offer; }
    QString laterLabel() const { return tr("Plus tard"); }
    QString updateLabel() const { return m_updateLabel; }
    /// False where the update cannot be installed from here: "Mettre à jour" opens the download page.
    bool installable() const { return m_installable; }
    /// A tap outside closes only a dialog that the member may put off.
    bool closesOnOutsideTap() const { return m_canLater; }

    /// True while the download's size is unknown (a spinner in place of the bar).
    bool indeterminate() const { return !m_progress.has_value(); }
    /// Bytes received ÷ expected size; 0 while indeterminate.
    double progress() const { return m_progress.value_or(0.0); }
    /// The progress × 100, limited to 0-100, rounded, followed by " %"; empty while indeterminate.
    QString percentText() const;
    /// Sets the download's progress (none: indeterminate); listeners hear only of a change.
    void setProgress(std::optional<double> value);

    /// The member's choice, None until one was made; only the first allowed choice counts.
    Choice choice() const { return m_choice; }
    Q_INVOKABLE void chooseLater();
    Q_INVOKABLE void chooseUpdate();
    /// A tap outside the dialog; ignored when the update is required or during the download.
    Q_INVOKABLE void dismiss();

signals:
    /// The member made a choice; read it with choice().
    void chosen();
    void progressChanged();

private:
    explicit AppUpdateDialogState(Phase phase, QObject *parent);
    void choose(Choice choice);

    Phase m_phase;
    QString m_title;
    QString m_installedLine;
    QString m_remoteLine;
    QString m_notes;
    QString m_footnote;
    QString m_updateLabel;
    bool m_installable = true;
    bool m_canLater = false;
    std::optional<double> m_progress = 0.0;
    Choice m_choice = Choice::None;
};
