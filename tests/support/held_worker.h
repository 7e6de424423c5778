#pragma once
// The program's ordered worker (core::inOrderOffThread) held by a job of the
// test, so that work handed to it afterwards waits behind that job until the
// test lets it go: what a screen shows while its answer is still to be read
// off the UI thread can be looked at, however fast the machine.
//
//   testsupport::HeldWorker worker;
//   ASSERT_TRUE(worker.waitHolding());
//   … the screen loads; its answer waits behind the job …
//   worker.letGo();
//   … the screen shows what it read …
//   EXPECT_TRUE(worker.ended());

#include <qcoro/qcorotask.h>

#include <memory>

namespace testsupport {

class HeldWorker {
public:
    // Hands the holding job to the worker.
    HeldWorker();
    // Lets go when the test did not (a check failed first).
    ~HeldWorker();
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    // Waits (with the tests' generous bound) until the job runs: true when
    // the worker is busy with it.
    [[nodiscard]] bool waitHolding() const;
    // The job ends; what waited behind it runs.
    void letGo();
    // Lets go if not yet and waits for the job: true when it ran to its own end.
    [[nodiscard]] bool ended();

private:
    struct Gate;
    std::shared_ptr<Gate> m_gate;
    QCoro::Task<int> m_job;
    bool m_letGo = false;
    bool m_awaited = false;
};

}  // namespace testsupport
