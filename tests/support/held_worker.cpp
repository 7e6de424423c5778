// The ordered worker held by a job of the test (see held_worker.h): the job
// waits on a semaphore the test releases; what it shares with the worker's
// thread lives as long as either side needs it.

#include "support/held_worker.h"

#include "core/ordered_worker.h"
#include "support/test_util.h"

#include <QSemaphore>

#include <atomic>

namespace testsupport {

namespace {

// What the holding job gives back once it was let go.
constexpr int kHeldJobEnded = 1;

}  // namespace

struct HeldWorker::Gate {
    QSemaphore release;
    std::atomic<bool> running{false};
};

HeldWorker::HeldWorker()
    : m_gate(std::make_shared<Gate>()), m_job(core::inOrderOffThread([gate = m_gate] {
          gate->running = true;
          gate->release.acquire();
          return kHeldJobEnded;
      })) {}

HeldWorker::~HeldWorker() { letGo(); }

bool HeldWorker::waitHolding() const {
    const std::shared_ptr<Gate> gate = m_gate;
    return waitUntil([gate] { return gate->running.load(); });
}

void HeldWorker::letGo() {
    if (m_letGo) return;
    m_letGo = true;
    m_gate->release.release();
}

bool HeldWorker::ended() {
    letGo();
    if (m_awaited) return false;
    m_awaited = true;
    return run(std::move(m_job)) == kHeldJobEnded;
}

}  // namespace testsupport
