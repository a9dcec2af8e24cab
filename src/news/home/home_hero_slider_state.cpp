/*
 * Runs the timing of a slider that moves on by itself. The timer's tick() only asks the view to
 * move; m_index changes when the view reports back through setIndex() or a new count resets it.
 * scrollStarted() holds ticks back and scrollEnded() starts a fresh interval.
 */
#include "news/home/home_hero_slider_state.h"

namespace {
int advanceIntervalMs = HomeHeroSliderState::kAdvanceMs;
}

HomeHeroSliderState::HomeHeroSliderState(QObject *parent) : QObject(parent) {
    m_timer.setInterval(advanceIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &HomeHeroSliderState::tick);
    restartAuto();
}

void HomeHeroSliderState::setAdvanceIntervalForTesting(int ms) {
    advanceIntervalMs = ms > 0 ? ms : kAdvanceMs;
}

void HomeHeroSliderState::setCount(int count) {
    count = qMax(count, 0);
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
    if (m_index != 0) {
        m_index = 0;
        emit indexChanged();
    }
    if (m_attached)
        emit firstPageRequested();
    restartAuto();
}

void HomeHeroSliderState::setIndex(int index) {
    if (index == m_index || index < 0)
        return;
    m_index = index;
    emit indexChanged();
}

void HomeHeroSliderState::scrollStarted() {
    if (m_dragging)
        return;
    m_dragging = true;
    emit draggingChanged();
}

void HomeHeroSliderState::scrollEnded() {
    if (m_dragging) {
        m_dragging = false;
        emit draggingChanged();
    }
    restartAuto();
}

void HomeHeroSliderState::restartAuto() {
    m_timer.stop();
    if (m_count >= 2)
        m_timer.start();
}

void HomeHeroSliderState::tick() {
    // The timer keeps running while the slider is hidden, detached or scrolling, so these are
    // checked at each tick; the count test also keeps the modulo below from dividing by zero.
    if (!m_shown || m_dragging || !m_attached || m_count < 2)
        return;
    // With 3 slides, index 2 leads to (2 + 1) % 3 = 0, the first slide.
    emit advanceRequested((m_index + 1) % m_count);
}
