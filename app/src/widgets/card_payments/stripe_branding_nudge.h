#pragma once
// The reminder that a professional's card receipts still show the platform
// brand: shown only when the card-payments account is connected and its
// details submitted but its business branding is not complete, with "Apri
// dashboard Stripe", which asks the backend for the account's dashboard
// link and opens it in the browser (an https address only). It asks for
// the status once, when first shown; until then, and after any failure, it
// takes no room at all.
//
//   column->addWidget(StripeBrandingNudge::professional(container));

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class QVBoxLayout;

class StripeBrandingNudge : public QWidget {
    Q_OBJECT
public:
    StripeBrandingNudge(core::ProviderContainer& container, QString statusPath, QString dashboardPath, QWidget* parent = nullptr);
    // The nudge of the professionals' account ("/api/professional/stripe-connect/…").
    static StripeBrandingNudge* professional(core::ProviderContainer& container, QWidget* parent = nullptr);

    // Whether a status reply asks for the reminder: "connected" and
    // "details_submitted" the boolean true, "branding_complete" not true.
    static bool wantsReminder(const QJsonValue& status);

    bool isShown() const { return m_show; }
    bool isOpening() const { return m_opening; }

    QCoro::Task<void> checkStatus();
    QCoro::Task<void> openDashboard();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    core::ProviderContainer& m_container;
    QString m_statusPath;
    QString m_dashboardPath;
    bool m_show = false;
    bool m_opening = false;
    bool m_checked = false;
    QVBoxLayout* m_column = nullptr;
    AppActionButton* m_button = nullptr;
};
