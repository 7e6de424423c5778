#pragma once
// A request to stop work that runs on a worker thread: the thread that
// started the work keeps one copy and calls cancel() (a "Annulla"), the
// work keeps another and asks cancelled() at each of its steps, then stops
// by throwing core::Cancelled (or returning what it has), so nothing it
// would have written or sent is left half done.
//
//   core::CancelFlag flag;
//   QByteArray pdf = co_await PlanExport::splitPdf(split, days, author, flag);   // flag.cancel() elsewhere
//
// Copies share one flag; it is safe to read and set from any thread.

#include <atomic>
#include <memory>
#include <stdexcept>

namespace core {

class CancelFlag {
public:
    CancelFlag() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_flag->load(std::memory_order_relaxed); }
    // Throws Cancelled once cancel() was called.
    void throwIfCancelled() const;

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

// What cancelled work throws: a stop that was asked for, not a failure.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("cancelled") {}
};

inline void CancelFlag::throwIfCancelled() const {
    if (cancelled()) throw Cancelled();
}

}  // namespace core
