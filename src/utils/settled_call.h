#pragma once

#include "utils/app_error.h"

#include <QCoroTask>
#include <QString>
#include <optional>

/// How a call ended: its answer, or the printed failure (see errorDisplay) of what it threw.
template <typename T> struct Settled {
    T value{};
    std::optional<QString> failure;
};

/// Awaits `call` and catches what it throws, so that a member's action reads top to bottom without
/// a try/catch of its own:
///
///     QPointer<X> self(this);
///     setBusy(true);
///     // Named: GCC 12 mishandles a call's argument objects inside co_await.
///     QCoro::Task<QJsonObject> fetch = api.fetch(id);
///     const Settled<QJsonObject> reply = co_await settle(std::move(fetch));
///     if (!self)
///         co_return;
///     setBusy(false);
///     if (reply.failure) … else … reply.value …
///
/// Only the call is guarded: what the flow does with the answer runs outside the catch, so a step
/// that may throw belongs inside the call.
template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> call) {
    Settled<T> outcome;
    try {
        outcome.value = co_await std::move(call);
    } catch (...) {
        outcome.failure = errorDisplay(std::current_exception());
    }
    co_return outcome;
}

/// A call that answers nothing: only how it ended.
template <> struct Settled<void> { std::optional<QString> failure; };

inline QCoro::Task<Settled<void>> settle(QCoro::Task<> call) {
    Settled<void> outcome;
    try {
        co_await std::move(call);
    } catch (...) {
        outcome.failure = errorDisplay(std::current_exception());
    }
    co_return outcome;
}
