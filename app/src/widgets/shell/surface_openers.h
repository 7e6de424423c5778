#pragma once
// The openers of the secondary surfaces, as the shells and screens call
// them. On a window wider than 900 logical px the inbox, a conversation,
// the notifications, friends, requests and the AI coach open in the side
// panel; on narrower windows each shows its own full-window page (or, for
// friends, a sheet). The views inside come from their subsystems by name
// (SurfaceViews; see side_panel.h for the panel bodies):
//   "QrAccessDialog"      the member's gym-access code (dialog content)
//   "BookAppointmentSheet" appointment booking ("offerId")
//   "CourseBookingSheet"  the group-course agenda
//   "FacilityBookingSheet" the facility booking
//   "FeedbackSheet"       the feedback form (sheet content)
// Until a view is registered its neutral view shows, with the surface's title.
//
// Each opener returns a task that ends when its surface has closed (or at
// once when it only switched an open panel; the gym-access code's task ends
// as soon as the dialog is shown); none of them throws.

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

inline constexpr int kSidePanelMinWindowWidth = 901;

// Whether the window holding `context` docks surfaces in the side panel.
bool docksInSidePanel(const QWidget* context);

// True when nothing lies above the view holding `context`: inside the side
// panel always; on a page, when it is the top page of every navigator above
// it and no dialog or sheet covers it; in a dialog or sheet, when it is the
// top one of its overlay.
bool isTopmostSurface(const QWidget* context);

// One conversation (at least "id"; "is_group" optional).
QCoro::Task<void> showChatSheet(QWidget* context, core::ProviderContainer& container, QJsonObject conversation);
// The chat inbox.
QCoro::Task<void> showConversationsSheet(QWidget* context, core::ProviderContainer& container);
// Closes the surface a chat or notification body lives in: the side panel
// when docked, else its page or sheet when nothing lies above it (a page
// under an open dialog stays).
void closeHostSurface(QWidget* context);
// The AI coach.
QCoro::Task<void> showVeylaPanel(QWidget* context, core::ProviderContainer& container);
// The notification list.
QCoro::Task<void> showNotificationsSheet(QWidget* context, core::ProviderContainer& container);
// Friends and friend requests.
QCoro::Task<void> showFriendsSheet(QWidget* context, core::ProviderContainer& container);
// A professional's pending requests.
QCoro::Task<void> showTrainerRequestsPanel(QWidget* context, core::ProviderContainer& container);
// The gym's challenges (the panel only has them docked).
QCoro::Task<void> showGymChallengesPanel(QWidget* context, core::ProviderContainer& container);
// The member's gym-access QR code, in a dialog over a black 85 % barrier
// (a tap on it or the "×" closes it); returns once it is shown.
QCoro::Task<void> showQrAccessDialog(QWidget* context, core::ProviderContainer& container);
// The booking views (widgets/shell/booking_surface.h): on windows wider
// than 1024 a dialog, otherwise a page pushed on the root navigator.
// Appointment booking (a trainer or a nutritionist, or on to the course and
// facility bookings): the dialog beside the sidebar, 250 ms.
QCoro::Task<void> showBookAppointmentSheet(QWidget* context, core::ProviderContainer& container,
                                           std::optional<QString> offerId = std::nullopt);
// The group-course agenda: a 920 × 680 dialog, 220 ms.
QCoro::Task<void> showCourseBookingSheet(QWidget* context, core::ProviderContainer& container);
// The facility booking: a 520 × 680 dialog, 220 ms.
QCoro::Task<void> showFacilityBookingSheet(QWidget* context, core::ProviderContainer& container);
// A registered sheet by name (the feedback form: "FeedbackSheet").
QCoro::Task<void> showSurfaceSheet(QWidget* context, core::ProviderContainer& container, const QString& viewName,
                                   const QString& title);
// The same with values for the view (a workout, an invitation id …).
QCoro::Task<void> showSurfaceSheet(QWidget* context, core::ProviderContainer& container, const QString& viewName,
                                   const QString& title, QVariantMap values);

// A full-window page for a surface: the registered view, or its neutral
// view under a header bar whose close button pops the page.
QWidget* surfacePage(const QString& viewName, const QString& title, const QVariantMap& values,
                     core::ProviderContainer& container);

// Shows its child; opens the pending requests when a tapped push asks for
// them (pendingOpenTrainerRequests), also once after its first frame.
class PendingRequestsOpener : public QWidget {
    Q_OBJECT
public:
    PendingRequestsOpener(core::ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    int opened() const { return m_opened; }

private:
    void check();
    core::ProviderContainer& m_container;
    int m_opened = 0;
};
