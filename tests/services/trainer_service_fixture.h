#pragma once
// The trainer's and the professional calendar's services on a real REST
// client against the fake backend, signed in as the demo trainer.

#include "services/client_service_fixture.h"
#include "services/pro_calendar_service.h"
#include "services/trainer_service.h"

#include <memory>

namespace trainersvc {

using TrainerWire = clientsvc::WireCaseFor<TrainerService>;
using CalendarWire = clientsvc::WireCaseFor<ProCalendarService>;

class TrainerServiceTest : public clientsvc::ClientServiceTest {
protected:
    void SetUp() override {
        ClientServiceTest::SetUp();
        if (HasFatalFailure()) return;
        testsupport::run(storage->saveToken(backend.gym().issueToken(QStringLiteral("demo.trainer"))));
        trainer = std::make_unique<TrainerService>(*api);
        calendar = std::make_unique<ProCalendarService>(*api);
    }
    void TearDown() override {
        calendar.reset();
        trainer.reset();
        ClientServiceTest::TearDown();
    }

    // The message of the error a call fails with ("" when it succeeds or fails otherwise).
    template <class T>
    QString serviceErrorOf(QCoro::Task<T> task) {
        try {
            testsupport::run(std::move(task));
        } catch (const TrainerServiceError& e) {
            return e.message();
        } catch (...) {
        }
        return {};
    }

    std::unique_ptr<TrainerService> trainer;
    std::unique_ptr<ProCalendarService> calendar;
};

}  // namespace trainersvc
