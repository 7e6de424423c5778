#pragma once
// The card of one of the gym's three liability waivers ("adult", "minor",
// "day"; any other kind shows as "adult"): title, what it is for, whether the
// gym uses Movara Fit's text or its own ("Testo della palestra · versione 3 ·
// dal 01/02/2025"), and a button that opens the waiver editor for that kind
// and reads the status again when the editor closes. The status comes from
// GET "/api/owner/waiver-templates" (one request per card); a failed read
// shows "Stato non disponibile" until a status was ever read, and keeps the
// last one afterwards.
//
// The editor is a screen of the owner's console: it registers itself with
// setWaiverEditorOpener when the program starts, and every caller (the
// cards, the day-pass settings) opens it through openWaiverEditor.

#include <QJsonObject>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLabel;
class AppActionButton;
class TintedBox;

// Opens the waiver editor of a kind and completes when it closes.
using WaiverEditorOpener = std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container, QString kind)>;
void setWaiverEditorOpener(WaiverEditorOpener opener);
// The editor of the kind over `context`; completes when it closes (at once
// when no editor registered).
QCoro::Task<void> openWaiverEditor(QWidget* context, core::ProviderContainer& container, QString kind);

// "adult", "minor" or "day" (anything else is "adult").
QString waiverTemplateKind(const QString& kind);
QString waiverTemplateTitle(const QString& kind);
QString waiverTemplateDescription(const QString& kind);
// dd/MM/yyyy of an ISO 8601 date-time in the zone; empty when it does not read.
QString waiverTemplateDay(const QJsonValue& value, const QTimeZone& zone = QTimeZone::systemTimeZone());
// The status line: "Caricamento…", "Stato non disponibile", "Testo della
// palestra · versione N[ · dal dd/MM/yyyy]" or "Testo di Movara Fit".
QString waiverTemplateStatusText(const std::optional<QJsonObject>& status, bool failed,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());

class WaiverTemplateCard : public QWidget {
    Q_OBJECT
public:
    WaiverTemplateCard(core::ProviderContainer& container, QString kind, QWidget* parent = nullptr);

    QString kind() const { return m_kind; }
    std::optional<QJsonObject> status() const { return m_status; }
    bool failed() const { return m_failed; }
    int loadsDone() const { return m_loads; }
    // False while a narrow settings page shows the card inside its own section card.
    bool drawsOutline() const;
    QString statusText() const;
    QCoro::Task<void> load();
    // What the button does.
    QCoro::Task<void> openEditor();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    core::ProviderContainer& m_container;
    QString m_kind;
    std::optional<QJsonObject> m_status;
    bool m_failed = false;
    bool m_started = false;
    int m_loads = 0;
    QLabel* m_statusLabel = nullptr;
    TintedBox* m_card = nullptr;
    TintedBox* m_dot = nullptr;
    AppActionButton* m_button = nullptr;
};
