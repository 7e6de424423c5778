#pragma once
// What the money check's runs share: the faults drawn for a run, how one is
// armed on the fake backend, the seed, and the figures counted from the
// backend's own ledger and printed at the end of each part.

#include "support/fake_backend.h"

#include <QMap>
#include <QString>
#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace money_check {

// restart: the answer is lost (after or before the backend applied it) and the
// program is stopped and started again before anyone pressed "Verifica".
enum class MoneyFault { none, dropAfterApply, badGatewayAfterApply, lateAnswer, dropBeforeApply, windowClosed, restart, count };

inline const char* faultName(MoneyFault f) {
    switch (f) {
    case MoneyFault::none: return "none";
    case MoneyFault::dropAfterApply: return "lost reply after apply";
    case MoneyFault::badGatewayAfterApply: return "502 after apply";
    case MoneyFault::lateAnswer: return "late answer";
    case MoneyFault::dropBeforeApply: return "dropped before apply";
    case MoneyFault::windowClosed: return "window closed in flight";
    case MoneyFault::restart: return "program restarted before the outcome was known";
    case MoneyFault::count: break;
    }
    return "?";
}

struct MoneyFigures {
    int runs = 0;
    int intents = 0;
    int applied = 0;
    int doubles = 0;
    int lost = 0;
    int busyLeft = 0;
    QMap<QString, int> faults;

    // One run, one intent, under that fault.
    void begin(const QString& fault) {
        ++runs;
        ++intents;
        faults[fault] += 1;
    }
    void begin(const char* fault) { begin(QString::fromLatin1(fault)); }
    void begin(MoneyFault f) { begin(faultName(f)); }
    // What the ledger took for the run's intent: once is right, more is a
    // double; shown done on the screen and missing in the ledger is lost.
    void count(int added, bool shownDone) {
        applied += added == 1;
        if (added > 1) ++doubles;
        if (shownDone && added < 1) ++lost;
    }
    // The figures on one line, then none doubled, lost or left unsettled.
    void report(const char* part, quint32 seed) const {
        std::cout << "[money-check] " << part << ", seed " << seed << ": " << runs << " runs, " << intents << " intents, " << applied
                  << " applied once, doubles " << doubles << ", lost " << lost << ", left busy or unsettled " << busyLeft << "; faults:";
        for (auto it = faults.constBegin(); it != faults.constEnd(); ++it) std::cout << " " << it.key().toStdString() << " " << it.value() << ";";
        std::cout << std::endl;
        EXPECT_EQ(doubles, 0) << part;
        EXPECT_EQ(lost, 0) << part;
        EXPECT_EQ(busyLeft, 0) << part;
    }
};

// MOVARA_MONEY_SEED, else the default (the run is deterministic).
inline quint32 seed() {
    bool ok = false;
    const uint s = qEnvironmentVariable("MOVARA_MONEY_SEED").toUInt(&ok);
    return ok ? s : 20261229u;
}

// Arms the fault for the next POST to path; windowClosed holds the answer
// (the caller lets it go once the window is gone).
inline void armFault(fake::FakeBackend& backend, MoneyFault f, const QString& path, std::mt19937& draws) {
    using fake::AfterApply;
    using fake::Reply;
    switch (f) {
    case MoneyFault::dropAfterApply: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::drop); break;
    case MoneyFault::badGatewayAfterApply: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::badGateway); break;
    case MoneyFault::lateAnswer: backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::delay, 1, 150); break;
    case MoneyFault::dropBeforeApply: backend.script(QStringLiteral("POST"), path, Reply::dropped(), 1); break;
    case MoneyFault::windowClosed: backend.setAnswersHeld(true, path); break;
    case MoneyFault::restart:
        // Lost after or before the backend applied it: the restart must not tell them apart.
        if (draws() % 2) backend.faultAfterApplying(QStringLiteral("POST"), path, AfterApply::drop);
        else backend.script(QStringLiteral("POST"), path, Reply::dropped(), 1);
        break;
    case MoneyFault::none:
    case MoneyFault::count: break;
    }
}

}  // namespace money_check
