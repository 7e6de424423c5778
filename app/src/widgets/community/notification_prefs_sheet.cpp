/*
 * Builds the preferences sheet from a few state fields and saves each switch change on the server.
 * Control runs in a circle: a coroutine sets the fields, rebuild() makes the body anew from them,
 * and the switches of that body start the next coroutine. _setGateMuted and _setGymOn share
 * m_saving, so one save runs at a time. The coroutines run detached and can outlive the widget, so
 * after a wait they check a QPointer before touching a member.
 */
#include "widgets/community/notification_prefs_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

namespace {

const QString kPrefsSaveFailed = QStringLiteral("Impossibile salvare la preferenza, riprova");

// A gym's id as text (numbers too); empty when missing.
QString prefsGymId(const QJsonObject& gym) { return json::textOf(gym.value(QLatin1String("id"))).trimmed(); }

// Strict comparison: a missing field, null, 1 or the text "true" count as not muted; only a real
// JSON true mutes.
bool prefsGymMuted(const QJsonObject& gym) { return gym.value(QLatin1String("muted")) == QJsonValue(true); }

// The rounded card the switch rows sit on.
class PrefsCard final : public QWidget {
public:
    PrefsCard() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // A 1 px pen is centred on its path, so the half pixel inset keeps the whole border inside
        // the widget. At 100 px wide the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(14), pxF(14));
        p.fillPath(box, ClientColors::fg(0.04));
        p.setPen(QPen(ClientColors::fg(0.08), 1));
        p.drawPath(box);
    }
};

// A switch row: optional leading icon, title (one line), optional subtitle, switch.
QWidget* prefsSwitchRow(const QString& name, const QString& title, const QString& subtitle, std::optional<AppGlyph> icon,
                        bool on, bool enabled, bool compact, std::function<void(bool)> onToggled) {
    // No parent here: the layout the caller adds the row to takes it over. The name is also the
    // stem of the child names, so "notificationPrefsGate" gives "notificationPrefsGateSwitch".
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    ui::padding(line, 14, compact ? 8 : 12);
    line->setSpacing(px(12));
    if (icon) line->addWidget(new AppGlyphIcon(*icon, 22, ClientColors::danger()), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    titleLabel->setFont(ui::TextStyle::of(compact ? 14 : 15, 600).font());
    QPalette pal = titleLabel->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    titleLabel->setPalette(pal);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        sub->setObjectName(name + QStringLiteral("Subtitle"));
        sub->setWordWrap(true);
        sub->setTextFormat(Qt::PlainText);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    auto* sw = new AppSwitch(on);
    sw->setObjectName(name + QStringLiteral("Switch"));
    sw->setEnabled(enabled);
    sw->setOnToggled(std::move(onToggled));
    line->addWidget(sw, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

NotificationPrefsSheet::NotificationPrefsSheet(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("notificationPrefsSheet"));
    // The role is read once, here. With nobody signed in it stays empty, which counts as neither
    // client nor owner: the gate card takes its second wording and no gym list is requested.
    const std::optional<User> user = container.read(currentUserProvider);
    m_role = user ? user->role : QString();
    auto* outer = new QVBoxLayout(this);
    ui::padding(outer, 20, 10, 20, 24);
    outer->setSpacing(px(14));
    auto* handle = new QWidget();
    handle->setFixedSize(px(40), px(4));
    handle->setAutoFillBackground(true);
    QPalette hp = handle->palette();
    hp.setColor(QPalette::Window, ClientColors::fg(0.18));
    handle->setPalette(hp);
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    QLabel* title = ui::text(QStringLiteral("Preferenze notifiche"), ui::TextStyle::of(19, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("notificationPrefsTitle"));
    outer->addWidget(title);
    m_body = new QVBoxLayout();
    m_body->setSpacing(px(12));
    outer->addLayout(m_body);
    outer->addStretch();
    rebuild();
    platform::runDetached(_load());
}

// Loading wins over a failure and a failure over the content, so callers set the fields first and
// call this last. Widgets of the body are not reused between calls, so keep no pointer to them.
void NotificationPrefsSheet::rebuild() {
    ui::clear(m_body);
    if (m_loading) {
        auto* spinner = new KitSpinner(22, AppColors::primary());
        spinner->setObjectName(QStringLiteral("notificationPrefsSpinner"));
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_loadFailed) {
        LoadErrorView::Options options;
        options.messageName = QStringLiteral("notificationPrefsFailed");
        options.retryName = QStringLiteral("notificationPrefsRetry");
        auto* failed = new LoadErrorView(m_loadFailure, QStringLiteral("Impossibile caricare le preferenze"), options);
        QPointer<NotificationPrefsSheet> self(this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->_load());
        });
        m_body->addWidget(failed);
        return;
    }
    m_body->addWidget(gateCard());
    // One gym or none leaves nothing to choose between. The count is taken again at each rebuild,
    // so a shorter list in a save's answer can also remove the section.
    if (m_gyms.size() > 1) m_body->addWidget(gymSection());
}

// Here switch on means muted, the reverse of the gym rows, so the flag goes into the row and back
// to _setGateMuted without a negation.
QWidget* NotificationPrefsSheet::gateCard() {
    auto* card = new PrefsCard();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    const QString subtitle =
        m_role == QLatin1String("client")
            ? QStringLiteral("Nessuna notifica quando un tornello rifiuta il tuo ingresso. Il risultato resta visibile sul QR "
                             "al momento della scansione.")
            : QStringLiteral("Nessun avviso, notifica o push quando un tornello rifiuta un ingresso.");
    QPointer<NotificationPrefsSheet> self(this);
    column->addWidget(prefsSwitchRow(QStringLiteral("notificationPrefsGate"), QStringLiteral("Silenzia accessi negati"),
                                     subtitle, AppIcons::megaphone, m_gateMuted, !m_saving, false, [self](bool muted) {
                                         if (self) platform::runDetached(self->_setGateMuted(muted));
                                     }));
    return card;
}

// Here switch on means the gym is heard: a muted gym shows its switch off, and _setGymOn turns the
// value back into a muted flag.
QWidget* NotificationPrefsSheet::gymSection() {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("notificationPrefsGyms"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, px(6), 0, 0);
    column->setSpacing(px(6));
    column->addWidget(ui::text(QStringLiteral("Le tue palestre"), ui::TextStyle::of(15, 700, ClientColors::textPrimary())));
    QLabel* hint = ui::text(QStringLiteral("Ricevi le notifiche di tutte le palestre, in qualunque ti trovi. Spegni quelle che non "
                                           "vuoi sentire mentre lavori in un'altra: quando ci entri le ritrovi tutte."),
                            ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(px(4));
    auto* card = new PrefsCard();
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QPointer<NotificationPrefsSheet> self(this);
    for (int i = 0; i < m_gyms.size(); ++i) {
        const QJsonObject& gym = m_gyms[i];
        if (i > 0) rows->addWidget(ui::hairline());
        const QString name = json::textOf(gym.value(QLatin1String("name")));
        const bool current = gym.value(QLatin1String("is_current")) == QJsonValue(true);
        // The switch remembers the gym's id and not its index, because an answer from the server
        // can replace m_gyms and move the positions.
        const QString id = prefsGymId(gym);
        rows->addWidget(prefsSwitchRow(QStringLiteral("notificationPrefsGym%1").arg(i),
                                       name.isEmpty() ? QStringLiteral("Palestra") : name,
                                       current ? QStringLiteral("Sei qui: le sue notifiche le vedi sempre") : QString(),
                                       std::nullopt, !prefsGymMuted(gym), !m_saving, true, [self, id](bool on) {
                                           if (self) platform::runDetached(self->_setGymOn(id, on));
                                       }));
    }
    column->addWidget(card);
    return section;
}

// Fetches the gate preference and, for an owner, the gym list after it. The spinner stays until
// both are settled, so the two cards appear together.
QCoro::Task<void> NotificationPrefsSheet::_load() {
    QPointer<NotificationPrefsSheet> self(this);
    // Set before the first wait, so a retry swaps the error view for the spinner at once.
    // m_loadFailure may still hold an old exception, but it is read only while m_loadFailed is
    // set.
    m_loading = true;
    m_loadFailed = false;
    rebuild();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const bool owner = m_role == QLatin1String("owner");
    QJsonObject prefs;
    bool failed = false;
    std::exception_ptr failure;
    try {
        prefs = co_await service->getNotificationPrefs();
    } catch (...) {
        // The handler only notes the failure, so that success and failure both pass the check of
        // self before a member is written.
        failed = true;
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failed) {
        m_loadFailed = true;
        m_loadFailure = failure;
        m_loading = false;
        rebuild();
        co_return;
    }
    QList<QJsonObject> gyms;
    if (owner) {
        try {
            gyms = co_await service->getNotificationGyms();
        } catch (...) {
            gyms.clear();  // quiet: the gym section stays out
        }
        if (!self) co_return;
    }
    // The expected shape is {"gate_denied": {"muted": true}}; a missing key, another type or a
    // missing flag all read as not muted.
    const QJsonValue gate = prefs.value(QLatin1String("gate_denied"));
    m_gateMuted = gate.isObject() && gate.toObject().value(QLatin1String("muted")) == QJsonValue(true);
    m_gyms = gyms;
    m_loading = false;
    rebuild();
    // What the sheet shows, for the program's log: the gate switch and the muted gyms by name.
    QStringList muted;
    for (const QJsonObject& gym : std::as_const(m_gyms))
        if (prefsGymMuted(gym)) muted << json::textOf(gym.value(QLatin1String("name")));
    // The names go in last, so a "%1" inside a gym's name is not taken for a placeholder by a
    // later arg(). Two gyms and nothing muted give "gate on, 2 gyms, muted: none".
    core::logLine(QStringLiteral("[NotificationPrefs] loaded: gate %1, %2 gyms, muted: %3")
                      .arg(m_gateMuted ? QStringLiteral("muted") : QStringLiteral("on"))
                      .arg(m_gyms.size())
                      .arg(muted.isEmpty() ? QStringLiteral("none") : muted.join(QStringLiteral(", "))));
}

// The field changes and the body is rebuilt with disabled switches before the request goes out.
// The old value waits in the coroutine's frame in case the save fails.
QCoro::Task<void> NotificationPrefsSheet::_setGateMuted(bool muted) {
    if (m_saving) co_return;
    QPointer<NotificationPrefsSheet> self(this);
    const bool previous = m_gateMuted;
    m_gateMuted = muted;
    m_saving = true;
    rebuild();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool failed = false;
    try {
        co_await service->setNotificationPref(muted);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        m_gateMuted = previous;
        showAppToast(this, kPrefsSaveFailed);
    }
    // Cleared before rebuild(), which reads it to enable the switches; the other way round they
    // would stay disabled.
    m_saving = false;
    rebuild();
}

// Takes the switch's sense, where on means heard, and stores and sends the opposite as muted. An
// empty id, or one that is not in the list, ends without a request.
QCoro::Task<void> NotificationPrefsSheet::_setGymOn(QString gymId, bool on) {
    if (m_saving || gymId.isEmpty()) co_return;
    int index = -1;
    for (int i = 0; i < m_gyms.size(); ++i)
        if (prefsGymId(m_gyms[i]) == gymId) index = i;
    if (index < 0) co_return;
    QPointer<NotificationPrefsSheet> self(this);
    const bool wasMuted = prefsGymMuted(m_gyms[index]);
    m_gyms[index].insert(QStringLiteral("muted"), !on);
    m_saving = true;
    rebuild();
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QList<QJsonObject> answered;
    bool failed = false;
    try {
        answered = co_await service->setNotificationGymMuted(gymId, !on);
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // Only that gym goes back; the list may have been replaced meanwhile.
        for (QJsonObject& gym : m_gyms)
            if (prefsGymId(gym) == gymId) gym.insert(QStringLiteral("muted"), wasMuted);
        showAppToast(this, kPrefsSaveFailed);
    } else if (!answered.isEmpty()) {
        // A non-empty answer replaces the whole list, so the server's values win over the local
        // ones. An empty one leaves the change made above in place.
        m_gyms = answered;
    }
    m_saving = false;
    rebuild();
}

QCoro::Task<void> showNotificationPrefsSheet(QWidget* context, core::ProviderContainer& container) {
    core::ProviderContainer* c = &container;
    // The builder copies a plain pointer and the sheet keeps a reference, so the container has to
    // outlive the sheet.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) -> QWidget* {
        return new NotificationPrefsSheet(*c);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 460;
    options.shapeRadius = 20;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::elevated();
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
