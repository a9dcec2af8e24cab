/*
 * Builds the state behind the update offer and the download progress, and records one choice of
 * the member. The two factories fill in the texts and flags before returning the object; after
 * that only the progress and the choice change. The public choice methods first check what the
 * dialog permits, then go through choose(), which keeps the first choice and emits chosen().
 */
#include "services/app_update_dialog_state.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

AppUpdateDialogState::AppUpdateDialogState(Phase phase, QObject *parent) : QObject(parent), m_phase(phase) {}

AppUpdateDialogState *AppUpdateDialogState::offer(const QString &localLabel, const QString &remoteLabel,
                                                  const QString &notes, bool force, QObject *parent,
                                                  bool installable) {
    auto *state = new AppUpdateDialogState(Phase::Offer, parent);
    state->m_title = force ? tr("Mise à jour requise") : tr("Mise à jour disponible");
    state->m_installedLine = tr("Version installée : ") + localLabel;
    state->m_remoteLine = tr("Nouvelle version : ") + remoteLabel;
    state->m_notes = notes;
    state->m_installable = installable;
    if (installable) {
        state->m_footnote = tr("L’installateur officiel sera téléchargé puis lancé.");
        state->m_updateLabel = tr("Mettre à jour");
    } else {
        state->m_footnote = tr("Cette version ne peut pas s’installer d’elle-même sur ce système : "
                               "téléchargez-la depuis la page du site.");
        state->m_updateLabel = tr("Ouvrir la page de téléchargement");
    }
    // This flag also drives closesOnOutsideTap(), so a forced offer refuses both chooseLater() and
    // dismiss() and leaves only the update.
    state->m_canLater = !force;
    return state;
}

AppUpdateDialogState *AppUpdateDialogState::download(QObject *parent) {
    // The phase is not Offer and m_canLater keeps its default of false, so none of the three
    // choice methods has an effect here.
    auto *state = new AppUpdateDialogState(Phase::Download, parent);
    state->m_title = tr("Téléchargement…");
    return state;
}

QString AppUpdateDialogState::percentText() const {
    if (!m_progress)
        return {};
    // Limited before rounding: 0.426 gives "43 %", while 1.2 becomes 120 and then "100 %".
    const double percent = std::clamp(*m_progress * 100.0, 0.0, 100.0);
    return QString::number(static_cast<int>(std::lround(percent))) + QStringLiteral(" %");
}

void AppUpdateDialogState::setProgress(std::optional<double> value) {
    // An empty value equals another empty one but differs from 0.0, so going from a bar at 0 to
    // the spinner does notify.
    if (value == m_progress)
        return;
    m_progress = value;
    emit progressChanged();
}

void AppUpdateDialogState::chooseLater() {
    if (m_canLater)
        choose(Choice::Later);
}

void AppUpdateDialogState::chooseUpdate() {
    if (canUpdate())
        choose(Choice::Update);
}

void AppUpdateDialogState::dismiss() {
    if (closesOnOutsideTap())
        choose(Choice::Dismissed);
}

void AppUpdateDialogState::choose(Choice choice) {
    // A double click or a click during the closing animation must not start a second download.
    if (m_choice != Choice::None)
        return;
    // Set before the signal, because listeners read the result through choice().
    m_choice = choice;
    emit chosen();
}
