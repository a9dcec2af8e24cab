#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

/// The hero slider's index, scroll watch and auto-advance. The view reports the page nearest to its
/// scroll position (setIndex), the start and end of every scroll, its own animations included
/// (scrollStarted, scrollEnded), whether it is shown and attached; the state asks it to animate to
/// the next page (`advanceRequested`) or to jump back to the first (`firstPageRequested`).
///
/// With 2 slides or more a periodic timer runs, restarted at the end of every scroll, so the next
/// advance comes a full interval after the last scroll ended. It does not look at the activity flag.
/// A new slide count of another length goes back to the first slide; the same length keeps the index.
class HomeHeroSliderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    /// False once the slider is being taken down (a tick then does nothing).
    Q_PROPERTY(bool shown MEMBER m_shown)
    Q_PROPERTY(bool attached MEMBER m_attached)
public:
    static constexpr int kAdvanceMs = 5000;
    static constexpr int kAnimationMs = 480;

    explicit HomeHeroSliderState(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    int index() const { return m_index; }
    bool dragging() const { return m_dragging; }
    /// Whether the auto-advance timer runs.
    bool advancing() const { return m_timer.isActive(); }

    /// The page nearest to the scroll position.
    Q_INVOKABLE void setIndex(int index);
    Q_INVOKABLE void scrollStarted();
    Q_INVOKABLE void scrollEnded();

    /// The auto-advance interval of sliders made afterwards (tests shorten it); 0 restores 5 s.
    static void setAdvanceIntervalForTesting(int ms);

signals:
    void countChanged();
    void indexChanged();
    void draggingChanged();
    /// Animate to page `next` over 480 ms (ease-out cubic).
    void advanceRequested(int next);
    /// Jump to the first page.
    void firstPageRequested();

private:
    void restartAuto();
    void tick();

    QTimer m_timer;
    int m_count = 0;
    int m_index = 0;
    bool m_dragging = false;
    bool m_shown = true;
    bool m_attached = false;
};
