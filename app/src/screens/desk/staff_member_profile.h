#pragma once
// The desk's card of one member (GET "/api/staff/member/<id>"): photo, name,
// state, join date, trainer, check-ins, plan and medical certificate, with
// the desk's actions: check in, message, change the plan (paid in cash or on
// the card terminal), replace the registration photo, upload the
// certificate, change the username and reset the password.
//
//   co_await showStaffMemberProfileSheet(this, container, memberId);
//
// Each control is disabled while its own request runs, so two taps never
// send two check-ins or two uploads. Reloads are numbered: only the newest
// answer is applied; a failed reload keeps the record on screen. A
// certificate over 10 MB, a PDF that is not one, or a photo or image that
// does not decode is refused before anything is sent. Answers that arrive
// after the sheet closed change nothing.

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;
class QScrollArea;

namespace desk_uploads {
inline constexpr qint64 kMaxCertificateBytes = 10 * 1024 * 1024;
// Why a picked certificate (a data URL) cannot be sent, or none.
std::optional<QString> certificateRefusal(const QString& dataUrl);
// Why picked photo bytes cannot be sent, or none.
std::optional<QString> photoRefusal(const QByteArray& bytes);
// Why a photo that came as a data URL (from a phone) cannot be sent, or none.
std::optional<QString> photoDataRefusal(const QString& dataUrl);
// The photo as sent: at most 600 px on each side, as a JPEG (PNG when it has transparency) data URL.
QString registrationPhotoData(const QByteArray& bytes);
}  // namespace desk_uploads

// What a member action does once the backend said yes.
struct MemberActionAfter {
    QString toast;                                       // shown at the opener; empty: none
    std::function<void(const QJsonObject&)> onReply;     // runs first, with the reply
    bool checkins = false;                               // today's check-ins changed too
    bool reload = true;                                  // the member list is stale and the card is read again
    bool holdUntilReloaded = false;                      // the control stays busy until the card is back
};

class StaffMemberProfileSheet : public QWidget {
    Q_OBJECT
public:
    StaffMemberProfileSheet(core::ProviderContainer& container, QString memberId, QWidget* parentContext,
                            std::function<void()> close, QWidget* parent = nullptr);
    ~StaffMemberProfileSheet() override;

    bool loading() const { return m_loading; }
    std::optional<QJsonObject> profile() const { return m_profile; }
    std::optional<QString> error() const { return m_error; }
    bool isBusy(const QString& action) const { return m_busy.contains(action); }
    int loadsStarted() const { return m_loadSeq; }

    QCoro::Task<void> _loadProfile();
    QCoro::Task<void> _checkIn();
    QCoro::Task<void> _openChat();
    QCoro::Task<void> _openPlanSelector();
    QCoro::Task<void> _updateRegistrationPhoto();
    QCoro::Task<void> _uploadMedicalCert();
    // A photo taken with a phone through a capture session: its data, or none.
    QCoro::Task<std::optional<QString>> _photoFromPhone();
    QCoro::Task<void> _changeUsername();
    QCoro::Task<void> _resetPassword();

    // "dd/MM/yyyy HH:mm" in local time of a server time; the text itself when it does not parse.
    static QString formatDateTime(const QString& text);
    // An ISO date of the record in the chosen date format; "-" for none.
    static QString shownDate(const QString& text);

    QSize sizeHint() const override;

private:
    void rebuild();
    void setBusy(const QString& action, bool busy);
    // One request of the card under its busy flag: a refusal shows "Errore: "
    // and the server's text, success does `after`. Answers the reply; none
    // when it was refused or the card closed meanwhile.
    QCoro::Task<std::optional<QJsonObject>> runMemberAction(QString action, QCoro::Task<QJsonObject> request,
                                                            MemberActionAfter after);
    QWidget* buildBody();
    void toast(const QString& text);

    core::ProviderContainer& m_container;
    QString m_memberId;
    QPointer<QWidget> m_parentContext;
    std::function<void()> m_close;
    std::optional<QJsonObject> m_profile;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_accountExpanded = false;
    int m_loadSeq = 0;
    QSet<QString> m_busy;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_photoAnchor;  // the source menus open under these
    QPointer<QWidget> m_certAnchor;
};

// A pill of the member's card ("Attivo", the certificate's state): the
// colour's dot and the text in the colour as it reads on its tint.
QWidget* staffMemberPill(const QString& text, const QColor& color, const QString& name);

QCoro::Task<void> showStaffMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString memberId);
