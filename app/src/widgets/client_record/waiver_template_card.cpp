/*
 * Builds the card that shows which text one of the three waivers uses, and keeps the hook through
 * which the editor is opened. The free functions turn a kind and a status object into Italian
 * wording without touching a widget, so the card only hands them its state. The constructor lays
 * out the widgets without a request, the first show starts load(), and redraw() puts the result on
 * screen. openEditor() waits for the editor to close and then goes through load() again, so a
 * changed text appears without reopening the page. Both coroutines hold a QPointer to the card,
 * because it may be destroyed while they wait.
 */
#include "widgets/client_record/waiver_template_card.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/tinted_box.h"
#include "widgets/plain_text.h"
#include "utils/date_format_pref.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The opener sits in a function-local static, which is built on first use, so registering it does
// not depend on the order in which globals of other source files are initialised.
WaiverEditorOpener& waiverEditorOpener() {
    static WaiverEditorOpener opener;
    return opener;
}

const QColor kWaiverDefaultDot = QColor::fromRgba(0xFF4ADE80);

}  // namespace

// Replaces whatever was registered before: there is one opener for the whole program and the last
// registration counts.
void setWaiverEditorOpener(WaiverEditorOpener opener) { waiverEditorOpener() = std::move(opener); }

QCoro::Task<void> openWaiverEditor(QWidget* context, core::ProviderContainer& container, QString kind) {
    // A copy of the opener stays in the coroutine frame during the wait. The callable, with its
    // captures, therefore lives until the editor closes even if another opener is registered
    // meanwhile.
    const WaiverEditorOpener opener = waiverEditorOpener();
    // Without an opener or a context the task completes normally after a log line. The caller
    // cannot tell this from an editor that was closed, so openEditor() reads the status again in
    // this case too.
    if (!opener || !context) {
        core::logLine(QStringLiteral("[Waiver] no editor for ") + kind);
        co_return;
    }
    co_await opener(context, container, std::move(kind));
}

// The comparison is exact: "minor" and "day" pass through, while "Minor", an empty string or an
// unknown word becomes "adult". Title and description normalise through here as well, so they
// accept a raw kind.
QString waiverTemplateKind(const QString& kind) {
    return kind == QLatin1String("minor") || kind == QLatin1String("day") ? kind : QStringLiteral("adult");
}

QString waiverTemplateTitle(const QString& kind) {
    const QString k = waiverTemplateKind(kind);
    if (k == QLatin1String("minor")) return QStringLiteral("Liberatoria minorenni");
    if (k == QLatin1String("day")) return QStringLiteral("Liberatoria accesso giornaliero");
    return QStringLiteral("Liberatoria maggiorenni");
}

QString waiverTemplateDescription(const QString& kind) {
    const QString k = waiverTemplateKind(kind);
    if (k == QLatin1String("minor"))
        return QStringLiteral("Quello che i genitori firmano per un iscritto sotto i 18 anni: due firme per ciascuno, una per il testo "
                              "e una per le clausole limitative.");
    if (k == QLatin1String("day"))
        return QStringLiteral("Quello che firma chi entra per un solo giorno senza iscriversi (modulo Accesso giornaliero): "
                              "dichiarazione sullo stato di salute, rischi, regole, privacy. Una firma per il testo e una per le "
                              "clausole limitative.");
    return QStringLiteral("Quello che un nuovo iscritto firma alla registrazione, al banco o dal telefono: una firma per il testo e "
                          "una per le clausole limitative.");
}

// The instant is moved into the zone before its date is taken, which can change the day:
// "2025-01-31T23:30:00Z" is 1 February in Rome. A value that is not a string, or not a date, gives
// an empty string, and the status line then leaves out its "dal" part.
QString waiverTemplateDay(const QJsonValue& value, const QTimeZone& zone) {
    if (!value.isString()) return {};
    QDateTime at = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    if (!at.isValid()) return {};
    return formatDisplayDate(at.toTimeZone(zone).date());
}

QString waiverTemplateStatusText(const std::optional<QJsonObject>& status, bool failed, const QTimeZone& zone) {
    // The failure flag counts only while no status is held. Once one was read, a later failed read
    // changes nothing in this line.
    if (!status) return failed ? QStringLiteral("Stato non disponibile") : QString::fromUtf8("Caricamento…");
    // Only a JSON true counts as the gym's own text. A missing key, null, 1 or the string "true"
    // all show the default text.
    if (status->value(QLatin1String("is_custom")) != QJsonValue(true)) return QStringLiteral("Testo di Movara Fit");
    const QJsonValue v = status->value(QLatin1String("version"));
    // A version that is missing or not a number is shown as 0 instead of hiding the line.
    const qint64 version = v.isDouble() ? json::clampToInt64(v.toDouble()) : 0;
    QString text = QString::fromUtf8("Testo della palestra · versione ") + QString::number(version);
    const QString day = waiverTemplateDay(status->value(QLatin1String("updated_at")), zone);
    if (!day.isEmpty()) text += QString::fromUtf8(" · dal ") + day;
    return text;
}

// The kind is normalised before it is stored, so m_kind is one of the three known values and can
// serve directly as the key into the reply in load().
WaiverTemplateCard::WaiverTemplateCard(core::ProviderContainer& container, QString kind, QWidget* parent)
    : QWidget(parent), m_container(container), m_kind(waiverTemplateKind(kind)) {
    setObjectName(QStringLiteral("waiverTemplateCard"));
    setProperty("kind", m_kind);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = AppBorder::color(), .borderWidth = 1, .radius = 16});
    m_card = card;
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(16), px(16), px(16), px(14));
    column->setSpacing(px(8));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(10));
    head->addWidget(new AppGlyphIcon(AppIcons::documentText, 20, AppColors::primary(), card), 0, Qt::AlignVCenter);
    QLabel* title = ui::text(waiverTemplateTitle(m_kind), ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("waiverTemplateTitle"));
    head->addWidget(title, 1);
    column->addLayout(head);
    QLabel* description = ui::text(waiverTemplateDescription(m_kind), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    description->setObjectName(QStringLiteral("waiverTemplateDescription"));
    description->setWordWrap(true);
    // QLabel has no line height setting of its own, so the description is set again as rich text
    // to get the 140 % spacing.
    ui::setRichText(description, QStringLiteral("<div style=\"line-height:140%;\">") + ui::richPiece(waiverTemplateDescription(m_kind)) +
                                     QStringLiteral("</div>"));
    column->addWidget(description);
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(px(8));
    // The radius of 3.5 is half the 7 px side, which makes the square box a round dot.
    m_dot = new TintedBox({kWaiverDefaultDot, QColor(), 0, 3.5});
    m_dot->setObjectName(QStringLiteral("waiverTemplateDot"));
    m_dot->setFixedSize(px(7), px(7));
    statusRow->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_statusLabel = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    m_statusLabel->setObjectName(QStringLiteral("waiverTemplateStatus"));
    statusRow->addWidget(m_statusLabel, 1);
    column->addLayout(statusRow);
    auto* line = new QWidget();
    // A thin border width could scale down to 0 pixels and the divider would vanish, hence the
    // minimum of 1.
    line->setFixedHeight(std::max(1, px(AppBorder::width())));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:%1;").arg(AppBorder::color().name(QColor::HexArgb)));
    column->addSpacing(px(4));
    column->addWidget(line);
    column->addSpacing(px(4));
    QPointer<WaiverTemplateCard> self(this);
    m_button = new AppActionButton(QString(), [self] {
        if (self) platform::runDetached(self->openEditor());
    }, AppActionVariant::primary);
    m_button->setObjectName(QStringLiteral("waiverTemplateEdit"));
    column->addWidget(m_button, 0, Qt::AlignRight);
    // The status label and the button were created with empty text, so this call gives them their
    // first wording. It has to come after the label, the dot and the button exist, since it writes
    // to all three.
    redraw();
}

QString WaiverTemplateCard::statusText() const { return waiverTemplateStatusText(m_status, m_failed); }

// Reads the answer from the look in use instead of a separate flag, so showEvent() can compare it
// with the look it wants.
bool WaiverTemplateCard::drawsOutline() const { return m_card->look().border.alpha() > 0; }

void WaiverTemplateCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Inside a settings card of the narrow pages the card is that card's content.
    const bool grouped = property(kSettingsInGroup).toBool();
    // Equal values mean the present look is the wrong one: grouped while the outline is drawn, or
    // standing alone without it. Look and margins are changed together, and a show that needs no
    // change skips both. The property is read only here, so setting it on a visible card takes
    // effect at the next show.
    if (grouped == drawsOutline()) {
        m_card->setLook(grouped ? TintedBox::Look{Qt::transparent, Qt::transparent, 0, 16}
                                : TintedBox::Look{ClientColors::fg(0.03), AppBorder::color(), 1, 16});
        m_card->layout()->setContentsMargins(grouped ? QMargins(px(2), px(4), px(2), px(2)) : QMargins(px(16), px(16), px(16), px(14)));
    }
    // A widget gets a show event each time it reappears, for example after a tab change; the flag
    // keeps those from sending further requests.
    if (m_started) return;
    m_started = true;
    platform::runDetached(load());
}

void WaiverTemplateCard::redraw() {
    const bool custom = m_status && m_status->value(QLatin1String("is_custom")) == QJsonValue(true);
    m_statusLabel->setText(statusText());
    const QColor dot = custom ? AppColors::primary() : kWaiverDefaultDot;
    m_dot->setLook({dot, QColor(), 0, 3.5});
    m_button->setLabel(custom ? QStringLiteral("Modifica il testo") : QStringLiteral("Leggi e modifica"));
}

QCoro::Task<void> WaiverTemplateCard::load() {
    QPointer<WaiverTemplateCard> self(this);
    const std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    const QString kind = m_kind;  // the card may be gone when the texts come
    // The reply is collected in a local first, so a failed read cannot overwrite the status the
    // card already holds.
    std::optional<QJsonObject> status;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed request.
        if (!service) throw std::runtime_error("no owner service");
        const QJsonObject all = co_await service->getWaiverTemplates();
        const QJsonValue mine = all.value(kind);
        // A reply without an object for this kind leaves the local empty and is treated as a
        // failed read below.
        if (mine.isObject()) status = mine.toObject();
    } catch (...) {
    }
    // The card may have been destroyed during the request; no member may be touched before this
    // test.
    if (!self) co_return;
    // Counts finished reads, failed ones included.
    ++m_loads;
    if (status) {
        m_status = status;
        m_failed = false;
    } else {
        m_failed = true;  // the status held before stays
    }
    redraw();
}

QCoro::Task<void> WaiverTemplateCard::openEditor() {
    QPointer<WaiverTemplateCard> self(this);
    // The status is read again after every return from the editor, whether or not the text was
    // changed, because the opener reports no result.
    co_await openWaiverEditor(this, m_container, m_kind);
    if (!self) co_return;
    co_await self->load();
}
