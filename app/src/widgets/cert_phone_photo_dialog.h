#pragma once
// A certificate photographed with a phone: the dialog "Foto dal Telefono"
// shows the photo session's address as a QR code and asks the backend every
// 2 s (on the program clock, one request at a time) whether the phone has
// sent the photo; it answers the photo data as the backend holds it.
//
//   const auto data = co_await showCertPhonePhotoDialog(this, token, url, service);
//
// Sound endings instead of waiting for ever: a session the backend no longer
// knows (404 or 410) shows "Codice QR scaduto", and 10 minutes without a
// photo "Nessuna foto ricevuta", each with "Riprova", which opens a new
// session. Only an https address becomes a QR code. A photo that is not a
// JPEG or PNG data URL under 10 MB shows "Foto non valida" and is not
// answered. Other failed asks are asked again. "Annulla" closes with none
// and no request follows; a tap outside does not close it.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class StaffService;
class QLabel;
class QVBoxLayout;
namespace core {
class ClockTimer;
}

class CertPhonePhotoView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 2000;
    static constexpr qint64 kGiveUpMs = 10 * 60 * 1000;

    enum class State { waiting, expired, timedOut, invalidPhoto, unsafeAddress };

    CertPhonePhotoView(QString token, QString url, std::shared_ptr<StaffService> service, QWidget* parent = nullptr);
    ~CertPhonePhotoView() override;

    State state() const { return m_state; }
    int polls() const { return m_polls; }
    QString url() const { return m_url; }
    // "Riprova": a new session and a new code.
    QCoro::Task<void> retry();

private:
    QCoro::Task<void> _poll();
    void startWaiting();
    void showState(State state);
    bool isSafePhoneAddress() const;

    QString m_token;
    QString m_url;
    std::shared_ptr<StaffService> m_service;
    core::ClockTimer* m_timer = nullptr;
    qint64 m_startedAt = 0;
    int m_generation = 0;
    bool m_polling = true;
    bool m_asking = false;
    int m_polls = 0;
    State m_state = State::waiting;
    QVBoxLayout* m_body = nullptr;
};

QCoro::Task<std::optional<QString>> showCertPhonePhotoDialog(QWidget* context, QString token, QString url,
                                                             std::shared_ptr<StaffService> service);
