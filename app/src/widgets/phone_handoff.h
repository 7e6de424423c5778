#pragma once
// Handing a capture over to a phone: the desk shows a session's page as a QR
// code (with its address, copied on a tap) and asks the backend every 2 s on
// the program clock whether the phone is done. The next ask waits for the
// previous reply, a failed ask is asked again, and there is no time-out.
// Half a second after the completing status the dialog closes with what the
// phone sent; "Annulla" (or the header's close) ends it with nothing and no
// further ask goes out. A tap outside does not close it.
//
// The registration photo ("uploaded" / "photo_data") and the remote waiver
// signature ("signed" / "signature_data") both run through it:
//
//   PhoneHandoffSetup spec = photoHandoffSetup(service, token);
//   const PhoneHandoffResult r = co_await showPhoneHandoffDialog(this, url, spec);
//   if (r.kind == PhoneHandoffResult::Kind::data) photo = r.data;
//
// With `imageOnly` what comes back is kept only as a data URL of an image
// that decodes; anything else is reported as unreadable.

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class StaffService;
namespace core {
class ClockTimer;
}

struct PhoneHandoffSetup {
    QString name;         // object names: name, name + "Qr", "Link", "Waiting", "Cancel"
    QString title;        // "Foto dal Telefono"
    QString intro;        // the line over the QR code
    QString waiting;      // "In attesa della foto..."
    QString doneStatus;   // "uploaded"
    QString dataKey;      // "photo_data"
    bool imageOnly = false;
    // One status request of the session.
    std::function<QCoro::Task<QJsonObject>()> poll;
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

    PhoneHandoffView(QString url, PhoneHandoffSetup spec, QWidget* parent = nullptr);
    ~PhoneHandoffView() override;

    int polls() const { return m_polls; }
    const QString& url() const { return m_url; }
    // What the completing reply carried, judged by the spec.
    static PhoneHandoffResult judge(const QJsonObject& reply, const PhoneHandoffSetup& spec);

private:
    QCoro::Task<void> poll();

    QString m_url;
    PhoneHandoffSetup m_spec;
    core::ClockTimer* m_timer = nullptr;
    bool m_done = false;
    int m_polls = 0;
};

QCoro::Task<PhoneHandoffResult> showPhoneHandoffDialog(QWidget* context, QString url, PhoneHandoffSetup spec);

// Asks for a session (its "token" and "url" must be non-empty texts) and,
// while context is still there, shows the dialog with the spec made for the
// token. A failed or malformed session is Kind::failed with the error text.
QCoro::Task<PhoneHandoffResult> runPhoneHandoff(QWidget* context, QCoro::Task<QJsonObject> session,
                                                std::function<PhoneHandoffSetup(const QString& token)> specFor);

// The two hand-offs of the desk.
PhoneHandoffSetup photoHandoffSetup(std::shared_ptr<StaffService> service, QString token);
// name: the signer's name ("cliente" when empty) in "In attesa della firma di …".
PhoneHandoffSetup signingHandoffSetup(std::shared_ptr<StaffService> service, QString token, const QString& name);
