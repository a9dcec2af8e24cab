#include "platform/qt/qml_file_picker.h"

#include "utils/app_error.h"

#include <QCoroSignal>
#include <QDebug>
#include <QQmlComponent>
#include <QUrl>
#include <memory>

namespace {

/// Turns the dialog's two endings into one signal a coroutine can wait for.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    bool accepted = false;
public slots:
    void onAccepted() {
        accepted = true;
        emit ended();
    }
    void onRejected() { emit ended(); }
signals:
    void ended();
};

} // namespace

QmlFilePicker::QmlFilePicker(QQmlEngine *engine, QWindow *window, QStringList dialogModules)
    : m_engine(engine), m_window(window), m_dialogModules(std::move(dialogModules)) {}

// The desktop dialog hands over the file as it is: the requested quality, width and length are
// for pickers that can honour them.
QCoro::Task<std::optional<QString>> QmlFilePicker::pickImage(ImageRequest) {
    QString title = QStringLiteral("Choisir une image");
    QStringList filters;
    filters << QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")
            << QStringLiteral("Tous les fichiers (*)");
    co_return co_await pick(std::move(title), std::move(filters));
}

QCoro::Task<std::optional<QString>> QmlFilePicker::pickVideo(VideoRequest) {
    QString title = QStringLiteral("Choisir une vidéo");
    QStringList filters;
    filters << QStringLiteral("Vidéos (*.mp4 *.mov *.webm *.mkv *.avi *.m4v)")
            << QStringLiteral("Tous les fichiers (*)");
    co_return co_await pick(std::move(title), std::move(filters));
}

QCoro::Task<std::optional<QString>> QmlFilePicker::pick(QString title, QStringList nameFilters) {
    const QString unavailable =
        QStringLiteral("Impossible d’ouvrir le sélecteur de fichiers sur ce système (un composant manque).");
    if (!m_engine)
        throw AppError(unavailable);
    // Qt's own dialog loads its folder model only when it opens, and a missing one ends the process
    // there: what it needs is checked first (once found, it stays installed for the run).
    if (!m_modulesFound) {
        const QStringList missing = QmlImports::unresolved(*m_engine, m_dialogModules);
        if (!missing.isEmpty()) {
            qWarning().noquote() << "file dialog unavailable:" << missing.join(QStringLiteral("; "));
            throw AppError(unavailable);
        }
        m_modulesFound = true;
    }
    QQmlComponent component(m_engine);
    component.setData("import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFile }", QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    if (!dialog) {
        qWarning().noquote() << "file dialog unavailable:" << component.errorString().trimmed();
        throw AppError(unavailable);
    }
    dialog->setProperty("title", title);
    dialog->setProperty("nameFilters", nameFilters);
    if (m_window)
        dialog->setProperty("parentWindow", QVariant::fromValue(m_window.data()));

    DialogOutcome outcome;
    QObject::connect(dialog.get(), SIGNAL(accepted()), &outcome, SLOT(onAccepted()));
    QObject::connect(dialog.get(), SIGNAL(rejected()), &outcome, SLOT(onRejected()));
    QMetaObject::invokeMethod(dialog.get(), "open");
    co_await qCoro(&outcome, &DialogOutcome::ended);
    if (!outcome.accepted)
        co_return std::nullopt;
    const QUrl file = dialog->property("selectedFile").toUrl();
    if (!file.isLocalFile())
        co_return std::nullopt;
    co_return file.toLocalFile();
}

#include "qml_file_picker.moc"
