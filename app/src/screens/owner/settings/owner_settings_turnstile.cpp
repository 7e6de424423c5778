// The owner settings' turnstile card ("Accessi e docce › Tornello"): the
// gym's devices (reloaded every 45 s while the card is open), their sheet,
// the pairing sheet with the network and activation QR codes, the gate open
// time, the device key with "Rigenera chiave" and the manual set-up command.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/api_config.h"
#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/kiosk_setup.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/owner_data_providers.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/owner_service.h"
#include "utils/kiosk_devices.h"
#include "utils/qr_code.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/desk/kiosk_device_sheet.h"
#include "widgets/lazy_row_list.h"
#include "widgets/layout.h"
#include "widgets/secret_clipboard.h"
#include "widgets/sheet_drag_handle.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kOnlineGreen = QColor::fromRgba(0xFF22C55E);
const QColor kWarnAmber = QColor::fromRgba(0xFFEAB308);
// A tick that falls while a reload is still running does nothing, because _loadKioskDevices()
// returns at once in that case.
constexpr qint64 kDevicePollMs = 45000;
// The warning colour of the pairing sheet depends on whole minutes left, so with this step it
// turns at most about 20 seconds late.
constexpr qint64 kPairLabelMs = 20000;
// Unscaled, like the sizes below: px() is applied where the value is used.
constexpr int kDeviceRowHeight = 58;
constexpr int kDeviceRowsInView = 6;

// Call it from inside a catch block with std::current_exception(), which is null once the handler
// has ended.
QString turnstileError(std::exception_ptr e) { return QStringLiteral("Errore: ") + owner_settings::backendError(e); }

QLabel* turnstileText(const QString& text, double size = 12, const QColor& color = ClientColors::textSecondary()) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, 400, color));
    l->setWordWrap(true);
    return l;
}

QFont monoFont(double size) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(px(size));
    return f;
}

// Anything that is not an array gives an empty list, and entries that are not objects are dropped:
// [{"id": 1}, null, 3] yields one object.
QList<QJsonObject> objectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    if (!list.isArray()) return out;
    for (const QJsonValue& v : list.toArray())
        if (v.isObject()) out << v.toObject();
    return out;
}

// A device of the list drawn in one widget (state dot, name, facility and
// last contact, "Online"/"Offline" pill, chevron): a list of hundreds of
// readers builds and lays out no child widgets per row. The rounded row and
// the pills are the same for every row of a size and state, so they are
// drawn once and kept.
class KioskDeviceRowView : public KitTapRow {
public:
    // The texts are painted and not held in labels, so the accessible name and the dynamic
    // properties are what screen readers and lookups from outside have to go by.
    KioskDeviceRowView(const QString& title, const QString& subtitle, bool online, std::function<void()> onPressed)
        : KitTapRow(std::move(onPressed)), m_title(title), m_subtitle(subtitle), m_online(online) {
        setLook(fill(), border(), kRadius);
        setProperty("title", title);
        setProperty("subtitle", subtitle);
        setProperty("online", online);
        setAccessibleName(title + QStringLiteral(", ") + state() + QStringLiteral(", ") + subtitle);
    }

protected:
    // Lays the row out from both ends: the dot from the left, the chevron and the pill from the
    // right, and the two text lines get whatever width remains between them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect box = rect();
        const QColor tone = m_online ? kOnlineGreen : ClientColors::textTertiary();
        p.drawPixmap(0, 0, background(box.size(), isHovered() && isActive()));
        const int left = px(12), right = px(10), gap = px(10);
        p.setRenderHint(QPainter::Antialiasing);
        // The state dot.
        const int dot = px(9);
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        // QRect::center() rounds down, so a row 58 high gives 28 where the true middle is 29; the
        // half pixel brings the dot closer to it.
        p.drawEllipse(QRectF(left, box.center().y() - dot / 2.0 + 0.5, dot, dot));
        // The chevron, then the pill, from the right.
        const int chevron = px(14);
        // QRect::right() is the last pixel column, one less than the width, hence the + 1. In a
        // row 400 wide at scale 1 this gives 399 - 10 - 14 + 1 = 376, so the chevron ends at 390,
        // 10 short of the edge.
        const int chevronX = box.right() - right - chevron + 1;
        paintGlyph(p, QRectF(chevronX, box.center().y() - chevron / 2.0 + 0.5, chevron, chevron), AppIcons::chevronRight,
                   ClientColors::textTertiary());
        const QPixmap badge = pill(tone);
        // The pixmap's own size is in device pixels; on a screen with ratio 2 it would place the
        // pill twice as far to the left as needed.
        const QSize badgeSize = badge.deviceIndependentSize().toSize();
        const int pillX = chevronX - gap - badgeSize.width();
        p.drawPixmap(pillX, box.center().y() - badgeSize.height() / 2, badge);
        // Name and subtitle between the dot and the pill, elided when narrow.
        const int textX = left + dot + gap;
        // In a very narrow row the pill may reach past the start of the text, and the width would
        // turn negative without the lower bound of 0.
        const int textW = std::max(0, pillX - gap - textX);
        const QFont titleFont = ui::TextStyle::of(13.5, 600).font();
        const QFont subFont = ui::TextStyle::of(11.5, 400).font();
        const QFontMetrics titleMetrics(titleFont), subMetrics(subFont);
        const int spacing = px(2);
        const int textH = titleMetrics.height() + spacing + subMetrics.height();
        // The two lines are centred as one block. drawText() with a point expects the baseline, so
        // each line adds its font's ascent to its own top.
        const int top = box.center().y() - textH / 2 + 1;
        p.setFont(titleFont);
        p.setPen(ClientColors::textPrimary());
        p.drawText(QPoint(textX, top + titleMetrics.ascent()), fitted(titleMetrics, m_title, textW));
        p.setFont(subFont);
        p.setPen(ClientColors::textSecondary());
        p.drawText(QPoint(textX, top + titleMetrics.height() + spacing + subMetrics.ascent()), fitted(subMetrics, m_subtitle, textW));
    }

private:
    static constexpr double kRadius = 12;
    static QColor fill() { return ClientColors::fg(0.03); }
    static QColor border() { return ClientColors::fg(0.07); }
    QString state() const { return m_online ? QStringLiteral("Online") : QStringLiteral("Offline"); }

    // The text whole when it fits (most names do), else cut with an ellipsis.
    static QString fitted(const QFontMetrics& metrics, const QString& text, int width) {
        // Characters times the widest glyph is a cheap upper bound on the width: 10 characters at
        // 20 px need at most 200, so with 240 available nothing is measured. When the bound is too
        // large, elidedText() measures properly and still returns the text unchanged if it fits.
        if (metrics.maxWidth() > 0 && text.size() * metrics.maxWidth() <= width) return text;
        return metrics.elidedText(text, Qt::ElideRight, width);
    }

    // Draws the rounded row once per size, pixel ratio, colour pair and hover state, then serves
    // it from the cache. These values form the key, so a theme change or a move to another screen
    // finds no stale pixmap; anything new that varies between rows must join the key.
    QPixmap background(const QSize& size, bool hovered) const {
        const double dpr = devicePixelRatioF();
        const QColor base = fill(), edge = border();
        const QString key = QStringLiteral("kioskDeviceRow:%1x%2@%3:%4:%5:%6")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dpr)
                                .arg(base.rgba())
                                .arg(edge.rgba())
                                .arg(hovered ? 1 : 0);
        QPixmap out;
        if (QPixmapCache::find(key, &out)) return out;
        // The pixmap is allocated in device pixels, so 300 x 58 at ratio 1.5 becomes 450 x 87.
        // Setting the ratio afterwards lets the painter go on working in logical coordinates.
        out = QPixmap((QSizeF(size) * dpr).toSize());
        out.setDevicePixelRatio(dpr);
        // A new pixmap has undefined content, and the corners outside the rounded shape are never
        // painted over.
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor shown = hovered ? base.lighter(112) : base;
        const double bw = AppBorder::width();
        // A pen is centred on its path, so the rectangle is inset by half the border width;
        // otherwise the outer half of the line would fall outside the pixmap.
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(edge, bw));
        p.setBrush(shown);
        p.drawRoundedRect(r, pxF(kRadius), pxF(kRadius));
        // Painting has to end before the pixmap is shared with the cache and the caller.
        p.end();
        QPixmapCache::insert(key, out);
        return out;
    }

    // Sized from its text: 8 px of padding on each side and 3 px above and below, before scaling.
    // A radius of half the height makes the ends round, and the fill is the tone itself at 15%
    // opacity.
    QPixmap pill(const QColor& tone) const {
        const double dpr = devicePixelRatioF();
        const QString text = state();
        const QFont font = ui::TextStyle::of(11, 600).font();
        // The font's key is included because the text's metrics decide the size of the pixmap.
        const QString key = QStringLiteral("kioskDevicePill:%1@%2:%3:%4").arg(text).arg(dpr).arg(tone.rgba()).arg(font.key());
        QPixmap out;
        if (QPixmapCache::find(key, &out)) return out;
        const QFontMetrics metrics(font);
        const QSize size(metrics.horizontalAdvance(text) + 2 * px(8), metrics.height() + 2 * px(3));
        out = QPixmap((QSizeF(size) * dpr).toSize());
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = tone;
        tint.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), size.height() / 2.0, size.height() / 2.0);
        p.setFont(font);
        p.setPen(tone);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
        p.end();
        QPixmapCache::insert(key, out);
        return out;
    }

    QString m_title;
    QString m_subtitle;
    bool m_online;
};

}  // namespace

// --- the device list --------------------------------------------------------------------------

qint64 OwnerSettingsContent::kioskReferenceMs() const {
    // The server's time from the last reply is preferred, so a wrong clock on this machine does
    // not distort which readers count as online. It stands still between replies, as the device
    // data does; before a reply has supplied one, the app clock is used.
    return _kioskServerTime ? _kioskServerTime->toMSecsSinceEpoch() : core::Clock::instance().nowMs();
}

bool OwnerSettingsContent::_deviceOnline(const QJsonObject& device) const {
    return kiosk::deviceOnline(device, kioskReferenceMs(), _kioskPingSeconds);
}

QString OwnerSettingsContent::_lastSeenLabel(const QJsonObject& device) const { return kiosk::lastSeenLabel(device, kioskReferenceMs()); }

bool OwnerSettingsContent::devicePollRunning() const { return m_devicePoll && m_devicePoll->isActive(); }

// Fetches devices and facilities and redraws twice, first with the spinner and then with the
// outcome. Calls that overlap return at once, so the timer, the refresh button and the closing
// sheets can all call it without coordinating. A failure leaves the previous list in place.
QCoro::Task<void> OwnerSettingsContent::_loadKioskDevices() {
    if (_kioskLoading) co_return;
    // The page can be destroyed while the request is pending. After the co_await its members are
    // reached only through this pointer, and the local shared_ptr keeps the service alive until
    // the reply is in.
    QPointer<OwnerSettingsContent> self(this);
    _kioskLoading = true;
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    try {
        QCoro::Task<QJsonObject> asked = service->listKioskDevices();
        const QJsonObject reply = co_await std::move(asked);
        if (self) {
            self->_kioskDevices = objectsOf(reply.value(QStringLiteral("devices")));
            self->_kioskFacilities = objectsOf(reply.value(QStringLiteral("facilities")));
            self->_kioskLoadFailed = false;
            const QJsonValue ping = reply.value(QStringLiteral("ping_seconds"));
            // A missing, non-numeric or non-finite interval counts as 60 seconds; a number is held
            // between 0 and one day, so 100000 becomes 86400.
            self->_kioskPingSeconds = ping.isDouble() && std::isfinite(ping.toDouble())
                                          ? json::clampToInt(ping.toDouble(), 0, 86400)
                                          : 60;
            // Taken from the same reply as the devices, so their last contact is judged against
            // the clock that recorded it.
            self->_kioskServerTime = _parseSeen(reply.value(QStringLiteral("server_time")));
        }
    } catch (...) {
        // The list is not cleared. The message about the failure therefore appears only when there
        // are no devices from an earlier reply to show.
        if (self) self->_kioskLoadFailed = true;
    }
    if (!self) co_return;
    // Reset after success and failure alike: left set, it would make the guard at the top refuse
    // every later load.
    self->_kioskLoading = false;
    self->rebuild();
    self->_refreshActiveSheet();
}

// The tap handler holds its own copy of the device, so a reload that replaces _kioskDevices cannot
// pull the data from under it. The sheet opens with the device as it was when the row was built.
QWidget* OwnerSettingsContent::_kioskDeviceRow(const QJsonObject& device) {
    const kiosk::DeviceStatus status = kiosk::deviceStatus(device, kioskReferenceMs(), _kioskPingSeconds);
    QPointer<OwnerSettingsContent> self(this);
    auto* row = new KioskDeviceRowView(kiosk::deviceTitle(device), kiosk::deviceSubtitle(device, status.lastSeen), status.online, [self, device] {
        if (self) self->_openDeviceManageSheet(device);
    });
    row->setObjectName(QStringLiteral("kioskDeviceRow"));
    // A device without an id gets an empty string here.
    row->setProperty("deviceId", kiosk::deviceId(device).value_or(QString()));
    row->setFixedHeight(px(kDeviceRowHeight));
    return row;
}

QWidget* OwnerSettingsContent::_kioskDeviceList() {
    QPointer<OwnerSettingsContent> self(this);
    // Only the rows in view are built: a gym with hundreds of readers costs the few on screen.
    auto* list = new LazyRowList();
    list->setObjectName(QStringLiteral("kioskDeviceList"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollArea(list);
    const int rowHeight = px(kDeviceRowHeight);
    const int gap = px(6);
    QList<LazyRowList::Row> rows;
    rows.reserve(_kioskDevices.size());
    // Read once, so that all keys of this pass are judged at the same moment.
    const qint64 reference = kioskReferenceMs();
    for (const QJsonObject& d : std::as_const(_kioskDevices)) {
        const kiosk::DeviceStatus status = kiosk::deviceStatus(d, reference, _kioskPingSeconds);
        // The key joins the id with everything the row displays: state, title and subtitle. A
        // reader that goes offline or gets a new last-contact text therefore has a different key,
        // while an unchanged one keeps its key across reloads.
        const QString key = kiosk::deviceId(d).value_or(QString()) + (status.online ? QStringLiteral(":on:") : QStringLiteral(":off:")) +
                            kiosk::deviceTitle(d) + QLatin1Char(':') + kiosk::deviceSubtitle(d, status.lastSeen);
        // The row is built later, after this loop has ended, so the device is captured by value
        // and the page through a guarded pointer. The height includes the gap, because the row
        // widget itself has only the fixed row height.
        rows.append({key, [rowHeight, gap](int) { return rowHeight + gap; }, [self, d]() -> QWidget* {
                         return self ? self->_kioskDeviceRow(d) : new QWidget();
                     }, {}});
    }
    const int shown = std::min<int>(int(rows.size()), kDeviceRowsInView);
    // At scale 1, three devices take 3 x 64 = 192. Ten devices take 6 x 64 + 29 = 413: the half
    // row at the bottom shows that the list scrolls. An empty list, seen during the first load,
    // keeps the height of one row.
    list->setFixedHeight(std::max(shown, 1) * (rowHeight + gap) + (int(rows.size()) > kDeviceRowsInView ? rowHeight / 2 : 0));
    list->setRows(std::move(rows));
    return list;
}

// The device is taken by value because the coroutine outlives its caller: the row that started it
// may be rebuilt while the sheet is open, and a reference would then dangle.
QCoro::Task<void> OwnerSettingsContent::_openDeviceManageSheet(QJsonObject device) {
    QPointer<OwnerSettingsContent> self(this);
    // The sheet is opened on the view when there is one, and on this widget otherwise.
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    QCoro::Task<bool> shown = showKioskDeviceSheet(context, m_container, device, _kioskFacilities);
    const bool changed = co_await std::move(shown);
    // Closing the sheet without a change costs no request.
    if (!self || !changed) co_return;
    // Started without waiting for it; it redraws by itself once the reply is in.
    self->_loadKioskDevices();
    self->_refreshActiveSheet();
}

// --- the card ---------------------------------------------------------------------------------

void OwnerSettingsContent::_toggleTurnstileCard() {
    _turnstileExpanded = !_turnstileExpanded;
    // The old timer goes before anything else on both paths, so however often the card is toggled
    // at most one poll is running, and none while it is closed.
    if (m_devicePoll) {
        m_devicePoll->stop();
        m_devicePoll->deleteLater();
        m_devicePoll = nullptr;
    }
    if (_turnstileExpanded) {
        // The timer first fires after a full interval, so the list is loaded once right away.
        _loadKioskDevices();
        QPointer<OwnerSettingsContent> self(this);
        core::ClockTimer* timer = core::Clock::instance().createTimer(this);
        connect(timer, &core::ClockTimer::timeout, this, [self] {
            if (self) self->_loadKioskDevices();
        });
        timer->start(kDevicePollMs);
        m_devicePoll = timer;
    }
    // Needed although a load redraws too: closing the card starts no load, and opening it during a
    // running one makes _loadKioskDevices() return before its redraw.
    rebuild();
    _refreshActiveSheet();
}

// The header is present in both states; the body with its list, inputs and key section is created
// only while the card is expanded.
QWidget* OwnerSettingsContent::_buildTurnstileCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    QPointer<OwnerSettingsContent> self(this);
    auto* header = new KitTapRow([self] {
        if (self) self->_toggleTurnstileCard();
    });
    header->setObjectName(QStringLiteral("turnstileHeader"));
    header->setLook(Qt::transparent, QColor(), 10);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(px(10));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(_sectionTitle(QStringLiteral("Tornello / Kiosk")));
    texts->addWidget(turnstileText(QStringLiteral("Il lettore QR all'ingresso apre il tornello ai soci in regola.")));
    line->addLayout(texts, 1);
    line->addWidget(new AppGlyphIcon(_turnstileExpanded ? AppIcons::chevronUp : AppIcons::chevronDown, 18, ClientColors::textSecondary()),
                    0, Qt::AlignVCenter);
    // Taps on the labels and the icon should land on the row itself. This must come after they
    // have been added, since findChildren() sees only the children present now.
    for (QWidget* w : header->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(header);
    if (_turnstileExpanded) column->addWidget(_turnstileBody());
    return _settingsCard(body, QStringLiteral("ownerSettingsTurnstile"));
}

// Builds the whole body anew on each redraw, which also happens with every poll. Whatever must
// survive, such as the typed gate time, the open advanced section or a busy button, therefore
// lives in members and not in these widgets.
QWidget* OwnerSettingsContent::_turnstileBody() {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("turnstileBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, px(6), 0, 0);
    column->setSpacing(px(8));
    QPointer<OwnerSettingsContent> self(this);

    auto* head = new QHBoxLayout();
    head->addWidget(_fieldLabel(QStringLiteral("Dispositivi collegati")), 1);
    // The spinner takes the place of the refresh button during a load, when a tap would have no
    // effect anyway.
    if (_kioskLoading) {
        auto* spinner = new KitSpinner(20, AppColors::primary());
        spinner->setObjectName(QStringLiteral("kioskDevicesSpinner"));
        head->addWidget(spinner);
    } else {
        auto* refresh = new AppActionIconButton(AppIcons::update, [self] {
            if (!self) return;
            self->_loadKioskDevices();
            self->_refreshActiveSheet();
        });
        refresh->setObjectName(QStringLiteral("kioskDevicesRefresh"));
        refresh->setTip(QStringLiteral("Aggiorna"));
        head->addWidget(refresh);
    }
    column->addLayout(head);

    // During the first load the empty list is shown and not the "no device" box, so the owner does
    // not read that nothing is connected before the reply has come.
    if (!_kioskDevices.isEmpty() || _kioskLoading) {
        column->addWidget(_kioskDeviceList());
    } else {
        auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
        box->setObjectName(QStringLiteral("kioskDevicesEmpty"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(px(14), px(14), px(14), px(14));
        // An empty list has two causes, a failed load and no devices, and each gets its own text
        // with its own next step.
        QLabel* t = turnstileText(_kioskLoadFailed ? QStringLiteral("Impossibile caricare i dispositivi. Tocca l'icona aggiorna per riprovare.")
                                                   : QStringLiteral("Nessun tornello collegato. Tocca \"Collega un dispositivo\" e segui i "
                                                                    "passaggi con l'elettricista."));
        t->setObjectName(QStringLiteral("kioskDevicesEmptyText"));
        v->addWidget(t);
        column->addWidget(box);
    }
    auto* pair = new AppActionButton(QStringLiteral("Collega un dispositivo"), [self] {
        if (self) self->_openKioskPairingSheet();
    }, AppActionVariant::primary);
    pair->setObjectName(QStringLiteral("kioskPairButton"));
    pair->setIcon(AppIcons::qrCode);
    pair->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(pair);

    column->addWidget(ui::hairline());
    column->addWidget(_fieldLabel(QStringLiteral("Durata apertura cancello (secondi)")));
    auto* gateLine = new QHBoxLayout();
    gateLine->setSpacing(px(8));
    QLineEdit* gate = _buildInput(QStringLiteral("turnstileGate"), QStringLiteral("5"), true);
    gate->setAccessibleName(QStringLiteral("Durata apertura cancello (secondi)"));
    // A poll can rebuild the body while the owner is typing, so the field is refilled from the
    // draft; the duration in force is used only when there is none.
    gate->setText(cardDraft(QStringLiteral("turnstileGate"), QString::number(_gateDuration)));
    keepCardDraft(gate);
    gateLine->addWidget(gate, 1);
    auto* gateSave = new AppActionButton(QStringLiteral("Salva"), [self] {
        if (self) self->_saveGateDuration();
    }, AppActionVariant::neutral);
    gateSave->setObjectName(QStringLiteral("turnstileGateSave"));
    // The button is new after each redraw, so its busy look has to be restored from the member.
    gateSave->setBusy(m_gateSaving);
    gateLine->addWidget(gateSave);
    column->addLayout(gateLine);
    column->addWidget(turnstileText(QStringLiteral("2–15 secondi. Il valore si sincronizza sul tornello al prossimo contatto."), 11));

    // The technician's corner, closed until the owner opens it.
    auto* advanced = new KitTapRow([self] {
        if (!self) return;
        self->_advancedOpen = !self->_advancedOpen;
        self->rebuild();
        self->_refreshActiveSheet();
    });
    advanced->setObjectName(QStringLiteral("turnstileAdvanced"));
    advanced->setLook(Qt::transparent, QColor(), 8);
    auto* advLine = new QHBoxLayout(advanced);
    advLine->setContentsMargins(0, px(6), 0, px(6));
    advLine->addWidget(ui::text(QStringLiteral("Avanzate (installazione manuale)"), ui::TextStyle::of(12.5, 600, ClientColors::textPrimary())), 1);
    advLine->addWidget(new AppGlyphIcon(_advancedOpen ? AppIcons::chevronUp : AppIcons::chevronDown, 14, ClientColors::textSecondary()));
    for (QWidget* w : advanced->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(advanced);
    // While the section is closed, the widgets for the key and the command are not created at all.
    if (!_advancedOpen) return body;

    column->addWidget(turnstileText(QStringLiteral("La procedura normale è \"Collega un dispositivo\" qui sopra — nessun computer né SSH. Questa "
                                                   "sezione serve solo per un'installazione manuale da tecnico.")));
    column->addWidget(_fieldLabel(QStringLiteral("Chiave API dispositivo")));
    auto* keyLine = new QHBoxLayout();
    keyLine->setSpacing(px(8));
    auto* keyBox = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10});
    keyBox->setObjectName(QStringLiteral("deviceKeyBox"));
    auto* keyInner = new QHBoxLayout(keyBox);
    keyInner->setContentsMargins(px(12), px(9), px(12), px(9));
    // The label gets only the masked form; the copy button reads the full key from the member.
    QLabel* keyText = ui::text(_deviceApiKey.isEmpty() ? QStringLiteral("Non ancora generata") : owner_cards::maskedKey(_deviceApiKey),
                               ui::TextStyle::of(12.5, 500, _deviceApiKey.isEmpty() ? ClientColors::textTertiary() : ClientColors::textPrimary()));
    keyText->setObjectName(QStringLiteral("deviceKeyText"));
    keyText->setFont(monoFont(12.5));
    keyInner->addWidget(keyText, 1);
    keyLine->addWidget(keyBox, 1);
    keyLine->addWidget(_actionBtn(QStringLiteral("deviceKeyCopy"), QStringLiteral("Copia"), [self] {
        if (self) self->_copyDeviceKey();
    }));
    column->addLayout(keyLine);
    auto* regenerate = new AppActionButton(QStringLiteral("Rigenera chiave"), [self] {
        if (self) self->_regenerateDeviceKey();
    }, AppActionVariant::neutral);
    regenerate->setObjectName(QStringLiteral("deviceKeyRegenerate"));
    regenerate->setTone(ClientColors::textPrimary(), AppToneStyle::outlined);
    regenerate->setBusy(m_keyBusy);
    column->addWidget(regenerate, 0, Qt::AlignLeft);
    column->addWidget(turnstileText(QStringLiteral("Rigenerare la chiave scollega ogni tornello già installato: andranno ricollegati."), 11.5,
                                    kWarnAmber));
    // The command contains the key, so without one there is nothing to show.
    if (!_deviceApiKey.isEmpty()) {
        column->addWidget(turnstileText(QStringLiteral("Installazione manuale (dal laptop, un comando):"), 12, ClientColors::textPrimary()));
        const QString base = ApiConfig::baseUrl();
        // The command is built twice from the same values: the form made with the extra true is
        // displayed, the other one carries the whole key and goes to the clipboard.
        column->addWidget(_sshCommandBox(
            owner_cards::setupCommand(_deviceApiKey, base, kiosk_setup::login(), kiosk_setup::host(), true),
            owner_cards::setupCommand(_deviceApiKey, base, kiosk_setup::login(), kiosk_setup::host()), QStringLiteral("Comando copiato")));
    }
    return body;
}

// The displayed text and the copied command are separate arguments. Text selected with the mouse
// yields what is displayed; the full command comes only from the button.
QWidget* OwnerSettingsContent::_sshCommandBox(const QString& shown, const QString& command, const QString& toast) {
    auto* box = new TintedBox({.fill = ClientColors::fg(0.05), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 10});
    box->setObjectName(QStringLiteral("setupCommandBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(12), px(10), px(12), px(10));
    column->setSpacing(px(8));
    QLabel* text = ui::text(shown, ui::TextStyle::of(11.5, 400, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("setupCommandText"));
    text->setFont(monoFont(11.5));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    QPointer<OwnerSettingsContent> self(this);
    auto* copy = new AppActionButton(QStringLiteral("Copia comando"), [self, command, toast] {
        if (!self) return;
        // The whole command carries the key: on the clipboard for a minute only.
        copySecretToClipboard(command);
        showAppToast(self, toast);
    }, AppActionVariant::neutral);
    copy->setObjectName(QStringLiteral("setupCommandCopy"));
    copy->setTone(ClientColors::textPrimary(), AppToneStyle::outlined);
    column->addWidget(copy, 0, Qt::AlignLeft);
    return box;
}

void OwnerSettingsContent::_copyDeviceKey() {
    // With no key yet the tap does nothing, so an empty string never replaces what is on the
    // clipboard.
    if (_deviceApiKey.isEmpty()) return;
    copySecretToClipboard(_deviceApiKey);
    showAppToast(this, QStringLiteral("Chiave copiata"));
}

// Checks the draft, sends it and adopts the value only after the service has accepted it. A failed
// save changes neither the stored duration nor the typed text, so the owner can try again.
QCoro::Task<void> OwnerSettingsContent::_saveGateDuration() {
    if (m_gateSaving) co_return;
    QPointer<OwnerSettingsContent> self(this);
    // Read from the draft and not from the input, which is replaced on each redraw. With nothing
    // typed this is the current duration, which is then sent again.
    const QString typed = cardDraft(QStringLiteral("turnstileGate"), QString::number(_gateDuration));
    const std::optional<int> seconds = owner_cards::gateSeconds(typed);
    // Checked before the busy flag is set, so this early return has nothing to undo.
    if (!seconds) {
        showAppToast(this, QStringLiteral("Inserisci un numero tra 2 e 15"), ToastOptions::errorIf(true));
        co_return;
    }
    m_gateSaving = true;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> sent = service->updateShowerSettings(QJsonObject{{QStringLiteral("turnstile_gate_seconds"), *seconds}});
        co_await std::move(sent);
    } catch (...) {
        // The message is made here because the exception is available only inside the handler; the
        // code below then serves both outcomes.
        failure = turnstileError(std::current_exception());
    }
    if (!self) co_return;
    self->m_gateSaving = false;
    if (!failure) {
        self->_gateDuration = *seconds;
        // With the draft gone, the redraw falls back to the duration just stored.
        self->m_cardDrafts.remove(QStringLiteral("turnstileGate"));
        // Set only for the redraw that follows and cleared directly after it, so it has no effect
        // on later ones.
        self->m_showStored = QStringLiteral("turnstileGate");
    }
    self->rebuild();
    self->m_showStored.clear();
    self->_refreshActiveSheet();
    if (!failure) self->_bundleChanged();
    if (failure)
        showAppToast(self, *failure, ToastOptions::errorIf(true));
    else
        showAppToast(self, QStringLiteral("Salvato — i tornelli si aggiornano entro 1 minuto"));
}

// Only "Rigenera" gives true. "Annulla" pops false, and a dialog closed in any other way returns
// no value, which also counts as a refusal.
QCoro::Task<bool> OwnerSettingsContent::_confirmRegenerateKey() {
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        // Each button keeps a copy of the route, because the reference handed to the builder need
        // not outlive that call.
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("deviceKeyCancel"));
        auto* confirm = new AppActionButton(QStringLiteral("Rigenera"), [route] { route.pop(true); }, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("deviceKeyConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    QLabel* text = turnstileText(QStringLiteral("Ogni tornello già installato smetterà di funzionare finché non lo ricolleghi. Procedere solo "
                                                "se sai cosa stai facendo."), 13);
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    QCoro::Task<std::optional<bool>> asked = showAppDialog<bool>(context, QStringLiteral("Rigenerare la chiave?"), text, options);
    const std::optional<bool> answer = co_await std::move(asked);
    co_return answer.value_or(false);
}

// Asks first, then requests a new key and stores it both in the container and on the page. The
// busy flag spans the question and the request, so every path that leaves the page alive has to
// clear it.
QCoro::Task<void> OwnerSettingsContent::_regenerateDeviceKey() {
    // One regeneration at a time: the key shown is always the one that works.
    if (m_keyBusy) co_return;
    QPointer<OwnerSettingsContent> self(this);
    // Set before the question and not after the answer; otherwise a second tap could open a second
    // dialog.
    m_keyBusy = true;
    rebuild();
    QCoro::Task<bool> asked = _confirmRegenerateKey();
    const bool confirmed = co_await std::move(asked);
    if (!self) co_return;
    if (!confirmed) {
        self->m_keyBusy = false;
        self->rebuild();
        co_return;
    }
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // Taken while the page surely exists: the new key must be remembered even if the page is gone
    // when the reply comes. This relies on the container outliving the page.
    core::ProviderContainer* container = &m_container;
    std::optional<QString> failure;
    try {
        QCoro::Task<QJsonObject> sent = service->generateDeviceKey();
        const QJsonObject reply = co_await std::move(sent);
        const QJsonValue key = reply.value(QStringLiteral("device_api_key"));
        if (key.isString()) {
            // The copy kept for a failed reload follows the regeneration.
            rememberOwnerDeviceKey(*container, key.toString());
            // Only this member needs the page; the remembered copy is updated with or without it.
            if (self) self->_deviceApiKey = key.toString();
        }
    } catch (...) {
        failure = turnstileError(std::current_exception());
    }
    if (!self) co_return;
    self->m_keyBusy = false;
    self->rebuild();
    self->_refreshActiveSheet();
    if (!failure) self->_bundleChanged();
    if (failure)
        showAppToast(self, *failure, ToastOptions::errorIf(true));
    else
        showAppToast(self, QStringLiteral("Chiave generata"));
}

// --- pairing ----------------------------------------------------------------------------------

struct OwnerSettingsContent::PairingState {
    // State of one open pairing sheet, shared by the coroutine that shows it, the redraw callback,
    // the timer and the code regeneration. The sheet opens on the Ethernet choice.
    bool wifi = false;
    QString payload;
    // Milliseconds on the same scale as core::Clock's nowMs(), against which it is compared.
    qint64 expiryMs = 0;
    // The widgets belong to the sheet and die with it, while the state can live longer in a
    // pending coroutine; the guarded pointers then read as null.
    QPointer<QLineEdit> wifiName;
    QPointer<QLineEdit> wifiPassword;
    QPointer<QWidget> wifiBox;
    QPointer<QWidget> ethernetText;
    QPointer<QWidget> wifiQrHolder;
    QPointer<QWidget> activationHolder;
    QPointer<QLabel> remaining;
    QPointer<QWidget> chips;
    // The payloads whose codes are on screen. Comparing against them spares encoding and swapping
    // a QR code on redraws that do not change it.
    QString shownActivation;
    QString shownWifi;
    // Brings the sheet in line with the fields above. It is emptied once the sheet has closed, so
    // callers test it first.
    std::function<void()> rebuild;
    QPointer<core::ClockTimer> timer;
    // True while a new code is being requested, so that repeated taps do not ask for several.
    bool regenerating = false;
};

// Works on UTF-8 bytes and not on characters: an accented letter such as "è" goes in as two bytes.
QString OwnerSettingsContent::_b32Lower(const QString& text) { return owner_cards::b32Lower(text.toUtf8()); }

// Panel and image are white in either theme, because QR readers expect a light quiet zone around
// the code.
QWidget* OwnerSettingsContent::_pairQr(const QString& payload) {
    auto* panel = new TintedBox({.fill = QColor(Qt::white), .border = Qt::transparent, .radius = 12});
    panel->setObjectName(QStringLiteral("pairQr"));
    panel->setProperty("payload", payload);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(px(12), px(12), px(12), px(12));
    auto* image = new QLabel(panel);
    image->setObjectName(QStringLiteral("pairQrImage"));
    const int side = px(190);
    // The application's ratio is used since the panel is not in a window yet. At ratio 1.5 a side
    // of 190 becomes 285 device pixels.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(int(side * dpr), int(side * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::white);
    // Level L has the least error correction and so leaves the most room for the payload. If no
    // code can be made, the image stays blank white and carries the "unencodable" property.
    if (const std::optional<QrModules> code = encodeQr(payload, QrLevel::L)) {
        QPainter p(&pixmap);
        // At scale 1 the code fills 170 of the 190 pixels, which leaves 10 free on each side.
        const double margin = px(10);
        paintQr(p, QRectF(margin, margin, side - 2 * margin, side - 2 * margin), *code);
    } else {
        image->setProperty("unencodable", true);
    }
    image->setPixmap(pixmap);
    image->setFixedSize(side, side);
    v->addWidget(image);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return panel;
}

QWidget* OwnerSettingsContent::_netChip(const QString& name, const QString& label, bool selected, std::function<void()> onTap) {
    auto* chip = new KitRadioRow(selected, std::move(onTap));
    chip->setObjectName(name);
    chip->setProperty("selected", selected);
    const QColor accent = AppColors::primary();
    QColor fill = accent;
    fill.setAlphaF(0.14f);
    chip->setLook(selected ? fill : ClientColors::fg(0.05), selected ? accent : Qt::transparent, 999);
    auto* line = new QHBoxLayout(chip);
    line->setContentsMargins(px(14), px(7), px(14), px(7));
    QLabel* text = ui::text(label, ui::TextStyle::of(12.5, selected ? 600 : 500, selected ? accent : ClientColors::textSecondary()));
    // Taps on the label pass through to the chip.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

namespace {

// The holder's content replaced (centred; a text that wraps takes the whole
// width, so that its lines get their height).
void replaceHolderContent(QWidget* holder, QWidget* next, Qt::Alignment alignment = Qt::AlignHCenter) {
    // The cast is unchecked, so the holder must have a QVBoxLayout, as those made by pairHolder()
    // do.
    auto* layout = static_cast<QVBoxLayout*>(holder->layout());
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The widget is hidden first because deleteLater() leaves it in place until the event loop
    // runs.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    layout->addWidget(next, 0, alignment);
}

// An empty frame whose content replaceHolderContent() swaps, so that a new code does not disturb
// the rest of the sheet.
QWidget* pairHolder(const QString& name) {
    auto* holder = new QWidget();
    holder->setObjectName(name);
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(6));
    return holder;
}

QLabel* pairStep(const QString& text) {
    return ui::text(text, ui::TextStyle::of(12.5, 700, AppColors::primary()));
}

}  // namespace

// Builds the fixed parts of the sheet once, records in the shared state the widgets that change,
// and installs the callback that updates them. The inputs are never recreated by that callback, so
// typing keeps its focus and cursor. m_pairing must be set before the call.
QWidget* OwnerSettingsContent::_pairingBody() {
    std::shared_ptr<PairingState> state = m_pairing;
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("kioskPairingSheet"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(20), px(6), px(20), px(20));
    column->setSpacing(px(10));
    column->addWidget(sheetDragHandle(body), 0, Qt::AlignHCenter);
    column->addWidget(ui::text(QStringLiteral("Collega un dispositivo"), ui::TextStyle::of(17, 700, ClientColors::textPrimary())));
    column->addWidget(turnstileText(QStringLiteral("Fai leggere questi QR al lettore del kiosk, in ordine. Nessun computer, nessuna password da "
                                                   "digitare sul Pi."), 12.5));
    column->addWidget(pairStep(QStringLiteral("1 · Rete")));
    auto* chips = new QWidget();
    chips->setObjectName(QStringLiteral("pairChips"));
    KitRadioRow::nameGroup(chips, QStringLiteral("Rete"));
    auto* chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(px(8));
    column->addWidget(chips);
    state->chips = chips;
    QLabel* ethernet = turnstileText(QStringLiteral("Collega il cavo di rete al Pi: nessun QR necessario per la rete."), 12.5);
    ethernet->setObjectName(QStringLiteral("pairEthernetText"));
    column->addWidget(ethernet);
    state->ethernetText = ethernet;

    auto* wifi = new QWidget();
    wifi->setObjectName(QStringLiteral("pairWifiBox"));
    auto* wifiColumn = new QVBoxLayout(wifi);
    wifiColumn->setContentsMargins(0, 0, 0, 0);
    wifiColumn->setSpacing(px(8));
    const FormFieldLook look{.radius = 10, .fontPx = 14};
    QLineEdit* name = formField(QStringLiteral("Nome rete Wi-Fi"), QString(), look);
    name->setObjectName(QStringLiteral("pairWifiName"));
    name->setAccessibleName(name->placeholderText());
    QLineEdit* password = formField(QStringLiteral("Password Wi-Fi"), QString(), look);
    password->setObjectName(QStringLiteral("pairWifiPassword"));
    password->setAccessibleName(password->placeholderText());
    password->setEchoMode(QLineEdit::Password);
    // The echo mode hides the password on screen; the hints additionally ask an on-screen keyboard
    // to treat it as sensitive and not to offer predictions.
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    wifiColumn->addWidget(name);
    wifiColumn->addWidget(password);
    QWidget* wifiQr = pairHolder(QStringLiteral("pairWifiQrHolder"));
    wifiColumn->addWidget(wifiQr);
    column->addWidget(wifi);
    state->wifiName = name;
    state->wifiPassword = password;
    state->wifiBox = wifi;
    state->wifiQrHolder = wifiQr;

    column->addWidget(pairStep(QStringLiteral("2 · Attivazione")));
    QWidget* activation = pairHolder(QStringLiteral("pairActivationHolder"));
    column->addWidget(activation, 0, Qt::AlignHCenter);
    state->activationHolder = activation;
    QLabel* remaining = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
    remaining->setObjectName(QStringLiteral("pairRemaining"));
    column->addWidget(remaining, 0, Qt::AlignHCenter);
    state->remaining = remaining;
    QPointer<OwnerSettingsContent> self(this);
    auto* again = new AppActionButton(QStringLiteral("Rigenera codice"), [self] {
        // The sheet stays open: only the payload and the expiry change, and the callback swaps the
        // code.
        if (self) self->_regeneratePairCode();
    }, AppActionVariant::neutral);
    again->setObjectName(QStringLiteral("pairRegenerate"));
    again->setTone(AppColors::primary(), AppToneStyle::text);
    column->addWidget(again, 0, Qt::AlignHCenter);

    QColor tint = AppColors::primary();
    tint.setAlphaF(0.10f);
    auto* info = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 12});
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(px(12), px(10), px(12), px(10));
    infoColumn->addWidget(turnstileText(QStringLiteral("Al termine il tornello scatta una volta e la scheda mostra \"Online\". Puoi provare il "
                                                       "cablaggio in qualsiasi momento con la CARTA TEST inclusa nel kit."), 12,
                                        ClientColors::textPrimary()));
    column->addWidget(info);
    // The button is inside the body, so the plain pointer is valid whenever it can be tapped.
    // Dismissing the sheet instead leads to the same cleanup.
    auto* done = new AppActionButton(QStringLiteral("Fatto"), [body] { OverlayRoute::pop(body, QVariant(true)); }, AppActionVariant::primary);
    done->setObjectName(QStringLiteral("pairDone"));
    done->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(done);

    // The callback is stored in the state itself. Capturing the shared pointer would make the
    // state own itself and never be freed, hence the weak one.
    std::weak_ptr<PairingState> weak = state;
    state->rebuild = [self, weak] {
        std::shared_ptr<PairingState> s = weak.lock();
        // The widgets used below belong to the same body, so testing the chips tells whether the
        // sheet's widgets still exist.
        if (!self || !s || !s->chips) return;
        // The chips.
        auto* line = static_cast<QHBoxLayout*>(s->chips->layout());
        // The chips are made anew on each pass. The pass may have been started by a tap on one of
        // them, whose handler is still running, so they must be released with deleteLater() and
        // not deleted here.
        while (QLayoutItem* item = line->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        // Tapping the chip already selected does nothing; the other one changes the mode and runs
        // the whole callback again.
        const auto setMode = [self, weak](bool wifiMode) {
            std::shared_ptr<PairingState> st = weak.lock();
            if (!self || !st || st->wifi == wifiMode) return;
            st->wifi = wifiMode;
            if (st->rebuild) st->rebuild();
        };
        line->addWidget(self->_netChip(QStringLiteral("pairChipEthernet"), QStringLiteral("Cavo Ethernet"), !s->wifi, [setMode] { setMode(false); }));
        line->addWidget(self->_netChip(QStringLiteral("pairChipWifi"), QStringLiteral("Wi-Fi"), s->wifi, [setMode] { setMode(true); }));
        line->addStretch(1);
        // The network inputs are hidden and not removed, so a name and password already typed are
        // still there after switching to Ethernet and back.
        s->ethernetText->setVisible(!s->wifi);
        s->wifiBox->setVisible(s->wifi);
        // The network code follows the typing.
        const QString ssid = s->wifiName ? s->wifiName->text() : QString();
        // Trimming serves only the test for emptiness: a name made of spaces gives no code, while
        // in a real name the spaces are kept, since they can be part of it. An empty password is
        // accepted.
        const QString wifiNow = ssid.trimmed().isEmpty() ? QString() : owner_cards::wifiPayload(ssid, s->wifiPassword ? s->wifiPassword->text() : QString());
        // On the first pass both strings are empty and equal, so the empty holder is what brings
        // up the prompt. Later a timer tick leaves the code alone, and each change of name or
        // password replaces it.
        if (wifiNow != s->shownWifi || !s->wifiQrHolder->layout()->count()) {
            s->shownWifi = wifiNow;
            if (wifiNow.isEmpty()) {
                QLabel* prompt = turnstileText(QStringLiteral("Inserisci nome e password per generare il QR Wi-Fi."), 12);
                prompt->setObjectName(QStringLiteral("pairWifiPrompt"));
                prompt->setAlignment(Qt::AlignHCenter);
                replaceHolderContent(s->wifiQrHolder, prompt, {});
            } else {
                auto* qrBox = new QWidget();
                auto* qrColumn = new QVBoxLayout(qrBox);
                qrColumn->setContentsMargins(0, 0, 0, 0);
                qrColumn->setSpacing(px(6));
                QWidget* qr = self->_pairQr(wifiNow);
                qr->setObjectName(QStringLiteral("pairWifiQr"));
                qrColumn->addWidget(qr, 0, Qt::AlignHCenter);
                qrColumn->addWidget(ui::text(QStringLiteral("QR Wi-Fi — scansiona per primo"), ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())),
                                    0, Qt::AlignHCenter);
                replaceHolderContent(s->wifiQrHolder, qrBox);
            }
        }
        // The same scheme for the activation code: typing network data does not draw it again, a
        // regenerated payload does.
        if (s->payload != s->shownActivation || !s->activationHolder->layout()->count()) {
            s->shownActivation = s->payload;
            QWidget* qr = self->_pairQr(s->payload);
            qr->setObjectName(QStringLiteral("pairActivationQr"));
            replaceHolderContent(s->activationHolder, qr);
        }
        const qint64 now = core::Clock::instance().nowMs();
        // Integer division makes this true below one full minute: 60000 ms left gives 1 and the
        // normal colour, 59999 gives 0 and the amber one. A time already past stays amber.
        const bool expired = (s->expiryMs - now) / 60000 < 1;
        s->remaining->setText(owner_cards::pairCodeLabel(s->expiryMs, now));
        // HexArgb keeps the colour's alpha, which the default form of name() would drop.
        s->remaining->setStyleSheet(QStringLiteral("color: %1;").arg((expired ? kWarnAmber : ClientColors::textTertiary()).name(QColor::HexArgb)));
    };
    const auto follow = [weak] {
        if (std::shared_ptr<PairingState> s = weak.lock(); s && s->rebuild) s->rebuild();
    };
    // The body is the context object, so both connections end together with the sheet's widgets.
    connect(name, &QLineEdit::textChanged, body, follow);
    connect(password, &QLineEdit::textChanged, body, follow);
    // The first pass fills the chips, the holders and the remaining time, so it must follow the
    // assignment of all the widgets above.
    state->rebuild();
    return body;
}

// Requests a code, opens the sheet on it, waits until it closes and then cleans up. No sheet opens
// when the request fails. The coroutine holds the state itself, so the cleanup works even if the
// page has gone in the meantime.
QCoro::Task<void> OwnerSettingsContent::_openKioskPairingSheet() {
    // One code for two quick taps: a second tap while the first mint runs does nothing.
    if (m_pairing || m_pairMinting) co_return;
    QPointer<OwnerSettingsContent> self(this);
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    // m_pairing exists only once the code is here, so the time of the request needs a flag of its
    // own.
    m_pairMinting = true;
    QJsonObject mint;
    try {
        QCoro::Task<QJsonObject> asked = service->mintKioskPairCode();
        mint = co_await std::move(asked);
    } catch (...) {
        // If the page has closed there is nowhere to show the message and no flag left to clear.
        if (self) {
            self->m_pairMinting = false;
            showAppToast(self, QStringLiteral("Impossibile creare il codice: ") + owner_settings::backendError(std::current_exception()),
                         ToastOptions::errorIf(true));
        }
        co_return;
    }
    if (self) self->m_pairMinting = false;
    if (!self || self->m_pairing) co_return;
    auto state = std::make_shared<PairingState>();
    state->payload = owner_cards::activationPayload(mint);
    state->expiryMs = owner_cards::pairCodeExpiryMs(mint, core::Clock::instance().nowMs());
    // Must be set before the sheet is shown: without it the builder returns an empty widget. Until
    // it is reset at the end, it also keeps a second sheet from opening.
    self->m_pairing = state;
    core::ClockTimer* timer = core::Clock::instance().createTimer(self);
    std::weak_ptr<PairingState> weak = state;
    // The weak pointer keeps the timer from extending the life of the state after the sheet has
    // closed.
    connect(timer, &core::ClockTimer::timeout, self, [weak] {
        if (std::shared_ptr<PairingState> s = weak.lock(); s && s->rebuild) s->rebuild();
    });
    timer->start(kPairLabelMs);
    state->timer = timer;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [self](const DialogRoute<bool>&) -> QWidget* {
        if (!self || !self->m_pairing) return new QWidget();
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("kioskPairingScroll"));
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        ui::clearScrollArea(scroll);
        scroll->setWidget(self->_pairingBody());
        const double windowHeight = self->window() ? self->window()->height() : 800;
        // Nine tenths of the window's height, but at most 720 at scale 1: a window 700 high gives
        // 630, one 1000 high gives 720.
        scroll->setMinimumHeight(int(std::min(windowHeight * 0.9, double(px(720)))));
        // A window 400 wide gives 376 at scale 1, so the sheet does not ask for more than fits.
        scroll->setMinimumWidth(std::min(px(460), self->window() ? self->window()->width() - px(24) : px(460)));
        return scroll;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    QWidget* context = self->view() ? self->view() : static_cast<QWidget*>(self.data());
    QCoro::Task<std::optional<bool>> shown = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    // Suspends here for as long as the sheet is open; the result is not needed, since each way of
    // closing is handled alike.
    co_await std::move(shown);
    // Closed by "Fatto" or dismissed: the timer first, then the inputs go.
    if (state->timer) {
        state->timer->stop();
        state->timer->deleteLater();
    }
    // A late text change or timer tick now finds nothing to call.
    state->rebuild = nullptr;
    if (!self) co_return;
    // Allows the next sheet, and makes a regeneration still under way notice that its sheet is
    // gone.
    self->m_pairing.reset();
    // A reader paired just now can appear without waiting for the next poll.
    self->_loadKioskDevices();
    self->_refreshActiveSheet();
}

// Replaces the code of the open sheet. It holds its own reference to the state, so the flag can be
// cleared after the reply even when the sheet has closed.
QCoro::Task<void> OwnerSettingsContent::_regeneratePairCode() {
    std::shared_ptr<PairingState> state = m_pairing;
    if (!state || state->regenerating) co_return;
    QPointer<OwnerSettingsContent> self(this);
    state->regenerating = true;
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    QJsonObject mint;
    try {
        QCoro::Task<QJsonObject> asked = service->mintKioskPairCode();
        mint = co_await std::move(asked);
    } catch (...) {
        failure = owner_settings::backendError(std::current_exception());
    }
    // Cleared before the checks below, so that no early return leaves the button without effect.
    state->regenerating = false;
    // An answer for a sheet that has closed is dropped.
    if (!self || self->m_pairing != state) co_return;
    if (failure) {
        // The old code stays; the owner learns why.
        showAppToast(self, QStringLiteral("Impossibile creare il codice: ") + *failure, ToastOptions::errorIf(true));
        co_return;
    }
    // Payload and expiry come from the same reply and are replaced together, so the remaining time
    // shown is that of the code on screen.
    state->payload = owner_cards::activationPayload(mint);
    state->expiryMs = owner_cards::pairCodeExpiryMs(mint, core::Clock::instance().nowMs());
    if (state->rebuild) state->rebuild();
}
