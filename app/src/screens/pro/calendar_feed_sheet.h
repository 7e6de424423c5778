#pragma once
// The professional's calendar feed: the sheet "Collega il tuo calendario"
// that adds the feed to Google Calendar, opens its "webcal://" address in the
// system's calendar program, copies the https address and replaces the token
// ("Rigenera link") so that the old address stops working; and the one
// function through which calendar addresses are opened outside the program.
//
// The token comes from the backend and goes into an address: only a token
// of letters, digits, "-" and "_" (at most 128) is used; a reply without one
// shows "Impossibile creare il link" with "Riprova", never an address ending
// in "/feed/.ics". Feed addresses are never written to the log.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QJsonObject;
class QVBoxLayout;

// Opens a calendar address in an outside application; false when that did
// not work. Replaceable (tests, other platforms); an empty function restores
// the default, which hands the address to the system (openExternally).
using CalendarUriOpener = std::function<bool(const QString&)>;
void setCalendarUriOpener(CalendarUriOpener opener);
bool openCalendarUri(const QString& address);

namespace calendar_feed {
// The reply's "token" when it is a usable one; none otherwise.
std::optional<QString> tokenOf(const QJsonObject& reply);
}  // namespace calendar_feed

class CalendarFeedSheet : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, ready, failed };
    explicit CalendarFeedSheet(core::ProviderContainer& container, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    const std::optional<QString>& token() const { return m_token; }
    // The https address shown and copied (empty without a token).
    QString feedAddress() const;

    QCoro::Task<void> load(bool rotate);
    QCoro::Task<void> rotate();
    void copy();

private:
    void rebuild();
    void open(const QString& address, const QString& failure);

    core::ProviderContainer& m_container;
    Phase m_phase = Phase::loading;
    std::optional<QString> m_token;
    int m_generation = 0;
    QVBoxLayout* m_column = nullptr;
};

// The sheet, scroll-controlled, over context.
QCoro::Task<void> showCalendarFeedSheet(QWidget* context, core::ProviderContainer& container);
