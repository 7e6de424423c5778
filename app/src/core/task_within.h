#pragma once
// Waiting for a task for a limited time on the program clock:
//
//   const std::optional<QJsonObject> fresh = co_await core::valueWithin(service->getClientWorkouts(), 10000);
//
// The value when the task ends within the time; none on failure or time-out
// (onFailure, when given, hears the failure). A task still running when the
// time is up goes on alone and its result is dropped.

#include "core/clock.h"
#include "core/result_slot.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {

template <typename T>
QCoro::Task<std::optional<T>> valueWithin(QCoro::Task<T> task, qint64 ms,
                                          std::function<void(std::exception_ptr)> onFailure = {}) {
    auto slot = std::make_shared<ResultSlot>();
    auto value = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<ResultSlot> s, std::shared_ptr<std::optional<T>> v,
       std::function<void(std::exception_ptr)> failed) -> QCoro::Task<void> {
        try {
            v->emplace(co_await std::move(t));
            s->complete(QVariant(true));
        } catch (...) {
            if (failed) failed(std::current_exception());
            s->complete(std::nullopt);
        }
    }(std::move(task), slot, value, std::move(onFailure));
    auto* context = new QObject;
    ClockTimer* timer = Clock::instance().createTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, context, [slot] { slot->complete(std::nullopt); });
    timer->start(ms);
    const std::optional<QVariant> outcome = co_await slot->wait();
    delete context;
    if (!outcome) co_return std::nullopt;
    co_return std::optional<T>(*value);
}

}  // namespace core
