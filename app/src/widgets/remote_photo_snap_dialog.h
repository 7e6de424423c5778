#pragma once
// A photo taken with a phone: the dialog "Foto dal Telefono" shows the
// capture page of a session as a QR code (and its address, copied on a
// tap), then asks the backend every 2 s on the program clock whether the
// phone has uploaded the picture; a failed ask is asked again. Once the
// photo is there it closes, half a second later, with the photo's data as
// the capture page uploaded it. "Annulla" closes it with none; a tap
// outside does not close it.
//
//   const auto data = co_await showRemotePhotoSnapDialog(this, url, token, service);

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class StaffService;
namespace core {
class ClockTimer;
}

class RemotePhotoSnapView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 2000;
    static constexpr qint64 kCloseDelayMs = 500;

    RemotePhotoSnapView(QString url, QString token, std::shared_ptr<StaffService> service, QWidget* parent = nullptr);
    ~RemotePhotoSnapView() override;

    int polls() const { return m_polls; }

private:
    QCoro::Task<void> poll();

    QString m_url;
    QString m_token;
    std::shared_ptr<StaffService> m_service;
    core::ClockTimer* m_timer = nullptr;
    bool m_asking = false;
    bool m_done = false;
    int m_polls = 0;
};

QCoro::Task<std::optional<QString>> showRemotePhotoSnapDialog(QWidget* context, QString url, QString token,
                                                              std::shared_ptr<StaffService> service);
