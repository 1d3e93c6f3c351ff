// Transition: the progress is always derived from the remaining time, so a reversal mid-run
// continues from where it stands.
#include "tools/Transition.h"

#include "engine/Component.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <cmath>

// A NaN or infinite duration becomes 0, which sends every run down the finish-at-once paths of
// start and computeProgress.
Transition::Transition(float duration) : m_duration(std::isfinite(duration) ? duration : 0.0f) {}

Transition::~Transition() = default;

void Transition::computeProgress() {
    if (!(m_duration > 0.0f)) {
        // No time to run over: the run stands at its end.
        m_progress = m_direction == kForward ? 1.0f : 0.0f;
        m_remaining = 0.0f;
        return;
    }
    // Example: duration 0.3 and remaining 0.075 give part 0.25, so progress is 0.75 forward and
    // 0.25 backward.
    const float part = std::clamp(m_remaining / m_duration, 0.0f, 1.0f);
    m_progress = m_direction == kForward ? 1.0f - part : part;
}

void Transition::remainingFromProgress() {
    const float duration = m_duration > 0.0f ? m_duration : 0.0f;
    // This is the inverse of computeProgress: forward at progress 0.75 over 0.3 seconds leaves
    // 0.075 seconds.
    m_remaining = m_direction == kForward ? (1.0f - m_progress) * duration : m_progress * duration;
}

void Transition::testEnd() {
    // The exact comparisons hold because remaining is floored at 0, and part 0 or 1 then yields
    // exactly 1 or 0.
    if ((m_direction == kForward && m_progress == 1.0f) || (m_direction == kBackward && m_progress == 0.0f)) {
        m_finished = true;
    }
}

void Transition::apply(engine::UpdateContext* ctx, engine::Component*) {
    if (m_finished) {
        return;
    }
    // The floor at 0 makes the last frame land on the end progress, not past it.
    m_remaining = std::max(0.0f, m_remaining - ctx->dt);
    computeProgress();
    applyProgress();
    testEnd();
}

void Transition::setProgress(float progress) {
    m_progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    remainingFromProgress();
    applyProgress();
    // setProgress can end a running transition but never restarts a finished one.
    if (!m_finished) {
        testEnd();
    }
}

void Transition::start(int direction) {
    if (!(m_duration > 0.0f)) {
        m_direction = direction;
        computeProgress();
        applyProgress();
        m_finished = true;
        return;
    }
    if (m_finished) {
        m_finished = false;
        m_remaining = m_duration > 0.0f ? m_duration : 0.0f;
        m_direction = direction;
        m_progress = 0.0f;
        return;
    }
    // A start in the current direction mid-run leaves the run untouched.
    if (direction == m_direction) {
        return;
    }
    m_direction = direction;
    // Example: running forward at 0.75 over 0.3 seconds and reversed, 0.225 seconds remain back to
    // 0.
    remainingFromProgress();
}

void FadeTransition::applyProgress() {
    if (m_target) {
        m_target->setOpacity(m_progress);
    }
}

void FadeInTransition::applyProgress() {
    // A fade-in never lowers an opacity the target already has above the progress.
    if (m_target && m_progress > m_target->getOpacity()) {
        m_target->setOpacity(m_progress);
    }
}

void FadeOutTransition::applyProgress() {
    if (m_target && m_progress < m_target->getOpacity()) {
        m_target->setOpacity(m_progress);
    }
}
