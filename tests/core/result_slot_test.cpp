/*
 * Starts coroutines that wait on one slot and checks how they resume when it is completed with a
 * value, completed without one, or abandoned. The shared waiter writes its name to a list as it
 * resumes, so the order of waking can be compared with the order of waiting. A completion reaches
 * suspended waiters once the event loop turns, while abandoning the slot's state resumes them
 * inside the call.
 */
#include "core/result_slot.h"

#include "support/test_util.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Reads nothing of the slot after the await, since one test destroys the slot while this is
// suspended; the list is held by pointer and has to outlive the coroutine.
QCoro::Task<QString> slotLabel(const core::ResultSlot& slot, QStringList* order, QString name) {
    const std::optional<QVariant> v = co_await slot.wait();
    *order << name;
    co_return v ? v->toString() : QStringLiteral("none");
}

}  // namespace

TEST(ResultSlot, EveryWaiterGetsTheFirstValueFromTheEventLoop) {
    core::ResultSlot slot;
    QStringList order;
    testsupport::Pending<QString> a, b, late;
    testsupport::start(slotLabel(slot, &order, QStringLiteral("a")), a);
    testsupport::start(slotLabel(slot, &order, QStringLiteral("b")), b);
    slot.complete(QVariant(QStringLiteral("chiuso")));
    slot.complete(QVariant(QStringLiteral("di nuovo")));
    // Not from inside the call that completed it.
    EXPECT_FALSE(a.done || b.done);
    ASSERT_TRUE(testsupport::waitUntil([&] { return a.done && b.done; }));
    EXPECT_EQ(*a.value, QStringLiteral("chiuso"));
    EXPECT_EQ(*b.value, QStringLiteral("chiuso"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Waiting on a completed slot answers at once.
    testsupport::start(slotLabel(slot, &order, QStringLiteral("late")), late);
    EXPECT_TRUE(late.done);
    EXPECT_EQ(*late.value, QStringLiteral("chiuso"));
}

TEST(ResultSlot, CompletedWithoutAValueGivesNone) {
    core::ResultSlot slot;
    QStringList order;
    testsupport::Pending<QString> a;
    testsupport::start(slotLabel(slot, &order, QStringLiteral("a")), a);
    slot.complete(std::nullopt);
    ASSERT_TRUE(testsupport::waitUntil([&] { return a.done; }));
    EXPECT_EQ(*a.value, QStringLiteral("none"));
    EXPECT_TRUE(slot.isDone());
}

TEST(ResultSlot, AbandonedByItsOwnerEveryWaiterEndsAtOnceWithNone) {
    auto slot = std::make_unique<core::ResultSlot>();
    QStringList order;
    testsupport::Pending<QString> a, b;
    testsupport::start(slotLabel(*slot, &order, QStringLiteral("a")), a);
    testsupport::start(slotLabel(*slot, &order, QStringLiteral("b")), b);
    // This second owner keeps the state alive past slot.reset(), so it can still be abandoned and
    // inspected.
    const std::shared_ptr<core::ResultSlot::State> state = slot->state();
    slot.reset();  // the owner goes; its destructor would call this
    state->abandon();
    // Inside the call, without a turn of the loop: nothing stays suspended.
    ASSERT_TRUE(a.done && b.done);
    EXPECT_EQ(*a.value, QStringLiteral("none"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A late completion changes nothing.
    state->complete(QVariant(QStringLiteral("tardi")));
    // Gives anything the late completion may have queued a turn to run before the state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state->done);
    EXPECT_FALSE(state->value.has_value());
}
