#pragma once
// Handing a capture over to a phone, the one kit for every QR hand-off of
// the desk: the dialog shows a session's page as a QR code (with its
// address, copied on a tap) and asks the backend every 2 s on the program
// clock whether the phone is done. The next ask waits for the previous
// reply and a failed ask is asked again. Half a second after the completing
// status the dialog closes with what the phone sent; "Annulla" ends it with
// nothing and no further ask goes out. A tap outside does not close it.
//
// Sound endings instead of waiting for ever: a session the backend no
// longer knows (404 or 410) shows "Codice QR scaduto", and, for a setup with
// a time limit, the limit without data its own notice ("Nessuna foto
// ricevuta"); both offer "Riprova" (a new session and a new code) when the
// setup can start one. Only an https address becomes a QR code.
//
// The registration photo ("uploaded" / "photo_data"), the certificate
// photo and the remote waiver signature ("signed" / "signature_data") all
// run through it:
//
//   const PhoneHandoffResult r = co_await runPhoneHandoff(this, service->createPhotoSnapSession(),
//                                                         photoHandoffSetup(service));
//   if (r.kind == PhoneHandoffResult::Kind::data) photo = r.data;
//
// With `accepts` what comes back is kept only when it passes; anything else
// is reported as unreadable, or, for a setup with `refusedTitle`, shown in
// the dialog (with "Riprova") instead of closing.

#include "icons/app_glyph.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class StaffService;
class QVBoxLayout;
namespace core {
class ClockTimer;
}

struct PhoneHandoffSetup {
    QString name;         // object names: name, name + "Qr", "Link", "Waiting", "Status", "Retry", "Cancel"
    QString title;        // "Foto dal Telefono"
    QString intro;        // the line over the QR code
    QString waiting;      // "In attesa della foto..."
    QString doneStatus;   // "uploaded"
    QString dataKey;      // "photo_data"
    std::optional<AppGlyph> icon;  // drawn over the intro
    // What the phone sent is kept only when this accepts it (none: all is kept).
    std::function<bool(const QString& data)> accepts;
    // Shown in the dialog for data `accepts` refuses (empty: the dialog closes as unreadable).
    QString refusedTitle, refusedDetail;
    // A completing reply without data counts as not yet done (else it closes as empty).
    bool waitForData = false;
    // Without the phone's data for this long the dialog gives up with the notice; 0: no limit.
    qint64 giveUpMs = 0;
    QString timedOutTitle, timedOutDetail;
    // One status request of the session of a token.
    std::function<QCoro::Task<QJsonObject>(const QString& token)> poll;
    // A new session ("token" and "url") for "Riprova"; none: no retry.
    std::function<QCoro::Task<QJsonObject>()> renew;
};

struct PhoneHandoffResult {
    // failed: the session could not be had (data: the error's text).
    enum class Kind { cancelled, data, empty, unreadable, failed };
    Kind kind = Kind::cancelled;
    QString data;
};
Q_DECLARE_METATYPE(PhoneHandoffResult)

class PhoneHandoffView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 2000;
    static constexpr qint64 kCloseDelayMs = 500;

    enum class State { waiting, expired, timedOut, refused, unsafeAddress };

    PhoneHandoffView(QString token, QString url, PhoneHandoffSetup setup, QWidget* parent = nullptr);
    ~PhoneHandoffView() override;

    State state() const { return m_state; }
    int polls() const { return m_polls; }
    const QString& url() const { return m_url; }
    const QString& token() const { return m_token; }
    // "Riprova": a new session and a new code.
    QCoro::Task<void> retry();
    // What a completing reply carried, judged by the setup (nullopt: wait on).
    static std::optional<PhoneHandoffResult> judge(const QJsonObject& reply, const PhoneHandoffSetup& setup);

private:
    QCoro::Task<void> poll();
    void startWaiting();
    void showState(State state);
    bool isSafePhoneAddress() const;

    QString m_token;
    QString m_url;
    PhoneHandoffSetup m_setup;
    core::ClockTimer* m_timer = nullptr;
    QVBoxLayout* m_body = nullptr;
    State m_state = State::waiting;
    qint64 m_startedAt = 0;
    int m_generation = 0;
    bool m_done = false;
    bool m_asking = false;
    bool m_renewing = false;
    int m_polls = 0;
};

QCoro::Task<PhoneHandoffResult> showPhoneHandoffDialog(QWidget* context, QString token, QString url, PhoneHandoffSetup setup);

// Asks for a session (its "token" and "url" must be non-empty texts) and,
// while context is still there, shows the dialog. A failed or malformed
// session is Kind::failed with the error text.
QCoro::Task<PhoneHandoffResult> runPhoneHandoff(QWidget* context, QCoro::Task<QJsonObject> session, PhoneHandoffSetup setup);

// The hand-offs of the desk. The registration photo (callers judge it):
PhoneHandoffSetup photoHandoffSetup(std::shared_ptr<StaffService> service);
// A certificate photographed with a phone: only a JPEG or PNG data URL
// under 10 MB is kept ("Foto non valida" otherwise), "uploaded" without data
// waits on, and 10 minutes without a photo give "Nessuna foto ricevuta".
PhoneHandoffSetup certificatePhotoHandoffSetup(std::shared_ptr<StaffService> service);
// name: the signer's name ("cliente" when empty) in "In attesa della firma di …";
// text: the waiver a new session (after "Riprova") is opened with.
PhoneHandoffSetup signingHandoffSetup(std::shared_ptr<StaffService> service, const QString& name, const QString& text);
