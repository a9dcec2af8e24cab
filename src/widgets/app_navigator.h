#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

/// One page pushed on the window's page stack: which page, with which initial properties and which
/// transition. The stack reports the page's removal through finish(), which emits `closed` once.
/// A page that gives a value back to its opener declares `property var pageResult` and sets it
/// before it closes; `result` holds it once the page has closed.
class NavigationRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppNavigator.push")
    Q_PROPERTY(QUrl page READ page CONSTANT)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT)
    Q_PROPERTY(Transition transition READ transition CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY closed)
public:
    enum class Transition {
        Default,      ///< the toolkit's page transition
        SectionRise,  ///< fade in while rising 4 % of the page height (wide windows)
        SectionSlide, ///< fade in while sliding in from one page width to the right (narrow windows)
        EdgeSlide     ///< slide in from the right edge, without a fade (a channel's page)
    };
    Q_ENUM(Transition)

    NavigationRequest(QUrl page, QVariantMap properties, Transition transition, QObject *parent = nullptr);

    QUrl page() const { return m_page; }
    QVariantMap properties() const { return m_properties; }
    Transition transition() const { return m_transition; }
    bool finished() const { return m_finished; }
    /// The page's `pageResult` when it closed; invalid when it has none.
    QVariant result() const { return m_result; }
    /// Called by the stack when the page has left it, with the page (to read its `pageResult`).
    Q_INVOKABLE void finish(QObject *page = nullptr);

signals:
    void closed();

private:
    QUrl m_page;
    QVariantMap m_properties;
    Transition m_transition;
    bool m_finished = false;
    QVariant m_result;
};

/// The window's page stack as seen from C++ and QML: push a page above the others and learn when it
/// closes. The application view shows the stack and carries the requests out.
class AppNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    static constexpr int kSectionOpenMs = 260;
    static constexpr int kRouteCloseMs = 300;

    static AppNavigator &instance();
    static AppNavigator *create(QQmlEngine *, QJSEngine *);

    /// Asks the stack to push `page` (a QML file) with its initial properties.
    Q_INVOKABLE NavigationRequest *
    push(const QUrl &page, const QVariantMap &properties = {},
         NavigationRequest::Transition transition = NavigationRequest::Transition::Default);
    /// Pushes and completes once the page has closed.
    QCoro::Task<>
    pushAndWait(QUrl page, QVariantMap properties = {},
                NavigationRequest::Transition transition = NavigationRequest::Transition::Default);
    /// Pushes and completes once the page has closed, with the page's `pageResult` (invalid without one).
    QCoro::Task<QVariant>
    pushForResult(QUrl page, QVariantMap properties = {},
                  NavigationRequest::Transition transition = NavigationRequest::Transition::Default);
    /// Closes the page on top (the back action); the home page stays.
    Q_INVOKABLE void pop();
    /// Closes every page above the first one (back to the messenger hub).
    Q_INVOKABLE void popToRoot();

    int depth() const { return m_depth; }
    /// Kept up to date by the stack view.
    Q_INVOKABLE void setDepth(int depth);
    /// True when the application holds that QML file (views that are added later are loaded only then).
    Q_INVOKABLE static bool exists(const QUrl &file);
    /// The page that a QML file of a module designates, e.g. page("News", "HomeScreen").
    static QUrl page(const QString &module, const QString &name);
    /// A page of the Account module (sign-in and profile pages), e.g. screen("EditProfileScreen").
    static QUrl screen(const QString &name) { return page(QStringLiteral("Account"), name); }

signals:
    void pushRequested(NavigationRequest *request);
    void popRequested();
    void popToRootRequested();
    void depthChanged();

private:
    AppNavigator() = default;
    int m_depth = 1;
};
