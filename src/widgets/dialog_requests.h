#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

/// One dialog opened from C++: which QML file, with which initial properties, for which owner. The
/// window's DialogHost builds the dialog with `request` set to this object; the dialog calls
/// `request.finish(value)` when it closes (no value: closed without a result). The request ends
/// once, also when its owner goes away (the host then closes the dialog) or `close()` is called.
class DialogRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DialogRequests.open")
    Q_PROPERTY(QUrl dialog READ dialog CONSTANT)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
public:
    DialogRequest(QUrl dialog, QVariantMap properties, QObject *owner);

    QUrl dialog() const { return m_dialog; }
    QVariantMap properties() const { return m_properties; }
    bool finished() const { return m_finished; }
    /// The dialog's value when it finished; invalid without one.
    QVariant result() const { return m_result; }
    /// Called by the dialog as it closes.
    Q_INVOKABLE void finish(const QVariant &result = {});
    /// Asks the host to close the dialog (the request then finishes without a result).
    void close();

signals:
    void finishedChanged();
    /// The host closes the dialog.
    void closeRequested();

private:
    QUrl m_dialog;
    QVariantMap m_properties;
    bool m_finished = false;
    QVariant m_result;
};

/// Dialogs of the window opened from C++ and awaited, as AppNavigator does for pages:
///   const QVariant value = co_await DialogRequests::instance().exec(url, {{"title", t}}, this);
/// The dialog file's root is a Popup with `property DialogRequest request`; it calls
/// `request.finish(value)` when it closes. `exec` completes with that value, or invalid when the
/// dialog closed without one or the owner went away.
class DialogRequests : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static DialogRequests &instance();
    static DialogRequests *create(QQmlEngine *, QJSEngine *);

    /// Opens a dialog without waiting; the request lives until it finished and was heard.
    DialogRequest *open(const QUrl &dialog, const QVariantMap &properties, QObject *owner);
    /// Opens a dialog and completes once it finished, with its value.
    QCoro::Task<QVariant> exec(QUrl dialog, QVariantMap properties, QObject *owner);
    /// Completes once an opened request has finished, with its value.
    static QCoro::Task<QVariant> wait(QPointer<DialogRequest> request);

signals:
    void openRequested(DialogRequest *request);

private:
    DialogRequests() = default;
};
