// The personal-training packs card at the top of the appointments sheet:
// the client's own packs (sessions left, expiry), the purchase requests
// waiting for payment at the desk (each can be withdrawn) and the gym's
// packs not asked for yet (each can be requested).

#include "widgets/booking/appointments_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/booking_lists.h"
#include "providers/pt_pack_service_provider.h"
#include "services/pt_pack_service.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/booking/booking_parts.h"
#include "widgets/elided_label.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
namespace bl = booking_lists;

// Ids pass through here as well, so a numeric id and a text id end up in the same form for object
// names, service calls and the comparison with m_packBusyId. Missing and null values become empty.
QString ptPackText(const QJsonObject& m, L key) {
    const QJsonValue v = m.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The sessions bar of an own pack: 3 px, rounded, on the ink at 8 %.
class PackProgressBar : public QWidget {
public:
    // The share is clamped before it is stored, so the painted width can't leave the bar: 1.4
    // becomes 1.0 and a negative value 0. The "progress" property holds the clamped number too.
    PackProgressBar(double value, QColor color) : m_value(std::clamp(value, 0.0, 1.0)), m_color(std::move(color)) {
        setObjectName(QStringLiteral("packProgress"));
        setFixedHeight(px(3));
        setProperty("progress", m_value);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r(rect());
        // Half the height as radius gives fully round ends.
        const double rad = r.height() / 2;
        p.setBrush(ClientColors::fg(0.08));
        p.drawRoundedRect(r, rad, rad);
        // At zero just the pale track is left. Otherwise the fill is a share of the width: a 200
        // px bar at 0.25 is filled for 50 px.
        if (m_value <= 0) return;
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * m_value, r.height()), rad, rad);
    }

private:
    double m_value;
    QColor m_color;
};

QLabel* packHeading(const QString& text, const QColor& color, const QString& name) {
    ui::TextStyle s = ui::TextStyle::of(11, 800, color);
    s.letterSpacing = 0.5;
    return booking_ui::label(text, s, name);
}

}  // namespace

// Both lists are empty until _loadPacks has stored something, so the card does not appear before
// that, nor for a client without packs in a gym that offers none.
bool AppointmentsSheetContent::_showPacksCard() const { return !m_packs.isEmpty() || !m_catalogue.isEmpty(); }

// Both lists are replaced together, after both answers have arrived. If either read fails, the
// lists shown so far stay as they are.
QCoro::Task<void> AppointmentsSheetContent::_loadPacks() {
    QPointer<AppointmentsSheetContent> self(this);
    std::shared_ptr<PtPackService> service = m_container.read(ptPackServiceProvider);
    // QCoro tasks start when they are created, so both reads are already under way before the
    // first wait, and the second does not have to wait for the first to finish.
    QCoro::Task<QList<QJsonObject>> mine = service->myPacks();
    QCoro::Task<QList<QJsonObject>> offered = service->catalogue();
    try {
        const QList<QJsonObject> packs = co_await std::move(mine);
        const QList<QJsonObject> catalogue = co_await std::move(offered);
        // One test after both waits is enough, since no member is touched between them.
        if (!self) co_return;
        self->m_packs = bl::shownPacks(packs);
        self->m_catalogue = catalogue;
        // While m_loading is set, the lists are stored without a redraw from here.
        if (!self->m_loading) self->rebuild();
    } catch (const std::exception& e) {
        // The failure ends here in the log. _requestPack and _cancelPackRequest count on that:
        // they wait for this method inside their own try blocks, and a failed refresh must not be
        // reported as a failed request.
        core::logLine(QStringLiteral("[Packs] not loaded: ") + QString::fromUtf8(e.what()));
    }
}

QWidget* AppointmentsSheetContent::_buildPacksCard() {
    const QColor accent = AppColors::primary();
    QWidget* card = booking_ui::box(colors::withAlpha(accent, 0.06), colors::withAlpha(accent, 0.25), 12);
    card->setObjectName(QStringLiteral("ptPacksCard"));
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addLayout(ui::hbox({booking_ui::icon(QStringLiteral("box-seam"), 14, accent), ui::gap(6),
                                packHeading(AppLang::t(QStringLiteral("I miei pacchetti PT")), accent, QStringLiteral("ptPacksTitle")),
                                ui::stretch()}));
    column->addSpacing(px(8));
    // A pack waiting for payment gets a row with a withdraw button; the others get the row with
    // the sessions bar.
    for (const QJsonObject& pack : m_packs) column->addWidget(bl::isPendingPack(pack) ? _buildPendingPackRow(pack) : _buildPackRow(pack));
    // Filtered on each build, so the heading below is left out when no entry remains to be
    // requested.
    const QList<QJsonObject> offered = bl::requestableCatalogue(m_catalogue);
    if (!offered.isEmpty()) {
        column->addSpacing(px(6));
        column->addWidget(packHeading(AppLang::t(m_packs.isEmpty() ? QStringLiteral("Pacchetti disponibili") : QStringLiteral("Altri pacchetti")),
                                      ClientColors::textSecondary(), QStringLiteral("ptPacksCatalogueTitle")));
        column->addSpacing(px(6));
        for (const QJsonObject& entry : offered) column->addWidget(_buildCataloguePackRow(entry));
    }
    card->setLayout(ui::padding(column, 14, 12, 14, 6));
    // The outer widget carries the 12 px gap under the card. As padding of the card itself, the
    // gap would fall inside its frame.
    auto* holder = new QWidget();
    holder->setLayout(ui::padding(ui::vbox({card}), 0, 0, 0, 12));
    return holder;
}

// active decides the look of the whole row: an active pack has the accent on its sessions and bar,
// while an inactive one turns grey and gets a tag with the text from inactivePackTag.
QWidget* AppointmentsSheetContent::_buildPackRow(const QJsonObject& pack) {
    const bool active = bl::isActivePack(pack);
    const QColor accent = AppColors::primary();
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("ptPackRow_") + ptPackText(pack, L("id")));
    auto* first = ui::hbox({booking_ui::elided(bl::packName(pack),
                                               ui::TextStyle::of(13, 600, active ? ClientColors::textPrimary() : ClientColors::textSecondary()),
                                               QStringLiteral("ptPackName"))});
    if (!active) {
        QWidget* tag = booking_ui::box(ClientColors::fg(0.08), QColor(), 4);
        tag->setObjectName(QStringLiteral("ptPackTag"));
        tag->setLayout(ui::padding(ui::hbox({booking_ui::label(bl::inactivePackTag(pack), ui::TextStyle::of(9, 700, ClientColors::textSecondary()),
                                                               QStringLiteral("ptPackTagText"))}),
                                   5, 2));
        ui::add(first, {ui::gap(6), tag});
    }
    // The stretch pushes the sessions text to the right edge, after the name and the optional tag.
    first->addStretch(1);
    first->addWidget(booking_ui::label(bl::packSessionsText(pack), ui::TextStyle::of(12, 700, active ? accent : ClientColors::textTertiary()),
                                       QStringLiteral("ptPackSessions")));
    auto* column = ui::vbox({});
    column->addLayout(first);
    column->addSpacing(px(5));
    column->addWidget(new PackProgressBar(bl::packProgress(pack), active ? accent : ClientColors::textTertiary()));
    column->addSpacing(px(4));
    column->addWidget(booking_ui::elided(bl::packMetaLine(pack), ui::TextStyle::of(11, 500, ClientColors::textTertiary()),
                                         QStringLiteral("ptPackMeta")));
    row->setLayout(ui::padding(column, 0, 0, 0, 8));
    return row;
}

QWidget* AppointmentsSheetContent::_buildPendingPackRow(const QJsonObject& pack) {
    auto* row = new QWidget();
    const QString id = ptPackText(pack, L("id"));
    row->setObjectName(QStringLiteral("ptPendingRow_") + id);
    auto* texts = ui::vbox({booking_ui::elided(bl::packName(pack), ui::TextStyle::of(13, 600, ClientColors::textPrimary()),
                                               QStringLiteral("ptPackName")),
                            booking_ui::wrapped(bl::pendingPackLine(pack), ui::TextStyle::of(11, 600, ClientColors::warningText()),
                                                QStringLiteral("ptPendingLine"))});
    QPointer<AppointmentsSheetContent> self(this);
    // The click holds a guarded pointer and its own copy of the id, so it depends neither on the
    // row nor on the sheet still being there.
    auto* withdraw = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [self, id] {
        if (self) self->_cancelPackRequest(id);
    });
    withdraw->setObjectName(QStringLiteral("ptPendingCancel"));
    // m_packBusyId is shared by requests and withdrawals, so one running action disables the
    // buttons of all rows until it ends.
    withdraw->setEnabledOverride(!m_packBusyId.has_value());
    auto* line = ui::hbox({});
    line->addLayout(texts, 1);
    line->addSpacing(px(8));
    line->addWidget(withdraw, 0, Qt::AlignVCenter);
    row->setLayout(ui::padding(line, 0, 0, 0, 8));
    return row;
}

QWidget* AppointmentsSheetContent::_buildCataloguePackRow(const QJsonObject& entry) {
    auto* row = new QWidget();
    const QString id = ptPackText(entry, L("id"));
    row->setObjectName(QStringLiteral("ptCatalogueRow_") + id);
    QLabel* meta = booking_ui::wrapped(bl::cataloguePackMeta(entry), ui::TextStyle::of(11, 500, ClientColors::textTertiary()),
                                       QStringLiteral("ptCatalogueMeta"));
    // Limits the wrapped text to two lines and 2 px to spare: with a line spacing of 15 that is 32
    // px. Longer text is cut off there.
    meta->setMaximumHeight(QFontMetrics(meta->font()).lineSpacing() * 2 + 2);
    auto* texts = ui::vbox({booking_ui::elided(bl::packName(entry), ui::TextStyle::of(13, 600, ClientColors::textPrimary()),
                                               QStringLiteral("ptPackName")),
                            meta});
    QPointer<AppointmentsSheetContent> self(this);
    // Just the row whose id is stored shows "Invio…"; the other rows keep their wording but are
    // disabled as well.
    const bool busyHere = m_packBusyId && *m_packBusyId == id;
    auto* request = new AppActionButton(AppLang::t(busyHere ? QStringLiteral("Invio…") : QStringLiteral("Richiedi")), [self, entry] {
        if (self) self->_requestPack(entry);
    },
                                        AppActionVariant::primary);
    request->setObjectName(QStringLiteral("ptCatalogueRequest"));
    request->setEnabledOverride(!m_packBusyId.has_value());
    auto* line = ui::hbox({});
    line->addLayout(texts, 1);
    line->addSpacing(px(8));
    line->addWidget(booking_ui::label(bl::cataloguePrice(entry), ui::TextStyle::of(13, 800, ClientColors::textPrimary()),
                                      QStringLiteral("ptCataloguePrice")),
                    0, Qt::AlignVCenter);
    line->addSpacing(px(8));
    line->addWidget(request, 0, Qt::AlignVCenter);
    row->setLayout(ui::padding(line, 0, 0, 0, 8));
    return row;
}

// The entry is taken by value so that it lives in the coroutine's own frame; the rebuild below
// replaces the row that the click came from.
QCoro::Task<void> AppointmentsSheetContent::_requestPack(QJsonObject entry) {
    if (m_packBusyId) co_return;
    QPointer<AppointmentsSheetContent> self(this);
    const QString id = ptPackText(entry, L("id"));
    // Stored before the rebuild, so the redrawn buttons are already disabled and a second tap
    // stops at the test above.
    m_packBusyId = id;
    rebuild();
    std::shared_ptr<PtPackService> service = m_container.read(ptPackServiceProvider);
    try {
        co_await service->requestPack(id);
        if (!self) co_return;
        showAppToast(self, AppLang::t(QStringLiteral("Richiesta inviata: paga in reception e il pacchetto si attiva.")));
        // Waiting for the fresh lists keeps the lock on until they are in. Released earlier, the
        // button could be pressed again while the entry is still listed as not requested.
        co_await self->_loadPacks();
    } catch (const http::HttpError& e) {
        if (!self) co_return;
        QString text = AppLang::t(QStringLiteral("Richiesta non riuscita"));
        // The backend's own "detail" is shown when it is text. Without a response, or with a body
        // of another shape, toObject() and isString() lead back to the general message.
        if (e.response()) {
            const QJsonValue detail = e.response()->data.toObject().value(L("detail"));
            if (detail.isString()) text = detail.toString();
        }
        showAppToast(self, text, ToastOptions::errorIf(true));
    } catch (const std::exception&) {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Richiesta non riuscita")), ToastOptions::errorIf(true));
    }
    // Success and failure both arrive here, so the lock is released on either path. The sheet is
    // tested again because it may have closed during the waits.
    if (!self) co_return;
    self->m_packBusyId.reset();
    // _loadPacks may already have redrawn the sheet, but with the lock still set; this pass
    // enables the buttons again.
    self->rebuild();
}

// Uses the same lock as _requestPack, so the two cannot overlap. Success has no toast: the
// reloaded list shows it. The id is a copy, since the rebuild replaces the row that held it.
QCoro::Task<void> AppointmentsSheetContent::_cancelPackRequest(QString requestId) {
    if (m_packBusyId) co_return;
    QPointer<AppointmentsSheetContent> self(this);
    m_packBusyId = requestId;
    rebuild();
    std::shared_ptr<PtPackService> service = m_container.read(ptPackServiceProvider);
    try {
        co_await service->cancelRequest(requestId);
        if (!self) co_return;
        co_await self->_loadPacks();
    } catch (const std::exception&) {
        if (self) showAppToast(self, AppLang::t(QStringLiteral("Annullamento non riuscito")), ToastOptions::errorIf(true));
    }
    if (!self) co_return;
    self->m_packBusyId.reset();
    self->rebuild();
}
