/*
 * Loads the redemptions of one offer and shows them in a bottom sheet as loading, error, empty or
 * list content. showOfferRedemptionsSheet opens the sheet around an OfferRedemptionsBody, whose
 * constructor starts the load at once. _load changes the state fields and calls rebuild, which
 * replaces the whole content from those fields, so a state change needs no widget updates of its
 * own. The helpers in offer_redemptions turn the server's JSON into text and tolerate missing or
 * wrongly typed values.
 */
#include "widgets/offer_redemptions_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace offer_redemptions {

namespace {

// A finite JSON number cut towards zero (3.9 gives 3); a missing key, null or a number sent as
// text gives the fallback.
int redemptionsCount(const QJsonObject& reply, const char* key, int fallback) {
    const QJsonValue v = reply.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? int(std::trunc(v.toDouble())) : fallback;
}

QString redemptionsText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

// Missing counts both fall back to the number of entries, so they are equal and the short form is
// used; an empty reply reads "0 riscatti". The limit appears in the short form alone and from 1
// up: 2 redemptions by 2 people with a limit of 5 give "2 riscatti su 5", while 4 by 1 person give
// "4 riscatti · 1 persona".
QString summaryLine(const QJsonObject& reply) {
    const int entries = int(reply.value(QLatin1String("redemptions")).toArray().size());
    const int r = redemptionsCount(reply, "redemption_count", entries);
    const int p = redemptionsCount(reply, "redeemer_count", entries);
    const int m = redemptionsCount(reply, "max_redemptions", 0);
    if (r == p) {
        QString s = QString::number(r) + (r == 1 ? QStringLiteral(" riscatto") : QStringLiteral(" riscatti"));
        if (m >= 1) s += QStringLiteral(" su ") + QString::number(m);
        return s;
    }
    return QString::number(r) + QString::fromUtf8(" riscatti · ") + QString::number(p) +
           (p == 1 ? QStringLiteral(" persona") : QStringLiteral(" persone"));
}

QString dayText(const QString& stamp) {
    static const char* const months[] = {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"};
    QDateTime t = QDateTime::fromString(stamp.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(stamp.trimmed(), Qt::ISODate);
    if (!t.isValid()) return QString();
    // A stamp without a zone is read as local time and keeps its written day. One with an offset
    // is moved to UTC, which can change the day: 2025-03-08T00:30:00+02:00 becomes 22:30 on the
    // 7th and prints "7 mar 2025".
    if (t.timeSpec() != Qt::LocalTime) t = t.toUTC();
    const QDate d = t.date();
    return QString::number(d.day()) + QLatin1Char(' ') + QLatin1String(months[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year());
}

QString nameOf(const QJsonObject& entry) {
    const QString name = redemptionsText(entry, "name");
    if (!name.isEmpty()) return name;
    const QString username = redemptionsText(entry, "username");
    if (!username.isEmpty()) return username;
    return QStringLiteral("Utente");
}

}  // namespace offer_redemptions

using namespace offer_redemptions;

QCoro::Task<void> showOfferRedemptionsSheet(QWidget* context, core::ProviderContainer& container, QString offerId,
                                            std::optional<QString> title) {
    if (!context) co_return;
    // The builder keeps a pointer to the container but its own copies of the id and title, so the
    // container has to outlive the sheet while the caller's strings need not.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, offerId, title](const DialogRoute<bool>&) -> QWidget* {
        return new OfferRedemptionsBody(*c, offerId, title);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.isScrollControlled = true;
    options.useSafeArea = true;
    QCoro::Task<std::optional<bool>> showing = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(showing);
}

OfferRedemptionsBody::OfferRedemptionsBody(core::ProviderContainer& container, QString offerId, std::optional<QString> title,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_offerId(std::move(offerId)), m_title(std::move(title)) {
    setObjectName(QStringLiteral("offerRedemptionsBody"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // A QCoro task starts running when called and goes on after its Task object is dropped, so the
    // load proceeds without being awaited here.
    _load();
}

QCoro::Task<void> OfferRedemptionsBody::_load() {
    // The sheet can be closed while the request is pending, which destroys this object; after the
    // co_await no member may be touched before self is checked.
    QPointer<OfferRedemptionsBody> self(this);
    m_loading = true;
    // An earlier error is cleared before the rebuild, so a retry shows the spinner in place of the
    // error text.
    m_error.reset();
    rebuild();
    // The local shared pointer lives in the coroutine frame and keeps the service alive for the
    // length of the request.
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> reading = owner->getOfferRedemptions(m_offerId);
        reply = co_await std::move(reading);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    m_loading = false;
    // On failure m_data keeps what it had; rebuild looks at m_error first, so older data does not
    // show in its place.
    if (failure) m_error = failure;
    else m_data = reply;
    rebuild();
}

void OfferRedemptionsBody::rebuild() {
    // The old content is hidden at once, so the layout stops giving it room, but deleted later:
    // the retry button's own handler reaches this point through _load, and deleting the button
    // directly would destroy it while its handler runs.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    // Decided at every rebuild from the window's present width; the narrow form gets the grab
    // handle and a smaller top margin.
    const bool wide = window() && window()->width() >= px(600);
    column->setContentsMargins(px(20), px(wide ? 18 : 8), px(20), px(18));
    column->setSpacing(px(10));
    if (!wide) {
        QWidget* handle = kitGrabHandle();
        handle->setObjectName(QStringLiteral("redemptionsHandle"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
    }
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(record_kit::label(QStringLiteral("Riscatti"), 17, 800, ClientColors::textPrimary(), false, m_content));
    if (m_title && !m_title->isEmpty()) {
        QLabel* t = record_kit::label(*m_title, 12, 500, ClientColors::textSecondary(), false, m_content);
        t->setObjectName(QStringLiteral("redemptionsSubtitle"));
        // The ignored width hint lets a long title be cut off instead of widening the sheet or
        // pushing the close button out.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(t);
    }
    header->addLayout(titles, 1);
    QPointer<OfferRedemptionsBody> self(this);
    auto* close = new AppCloseButton([self] {
        if (self) OverlayRoute::pop(self);
    }, QStringLiteral("Chiudi"), m_content);
    close->setObjectName(QStringLiteral("redemptionsClose"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    // The states are tested in a fixed order, loading, error, then data, and the first two end the
    // build with a return.
    if (m_loading) {
        column->addWidget(new KitSpinner(22, AppColors::primary(), 2, m_content), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (m_error) {
        column->addWidget(record_kit::icon(QStringLiteral("exclamation-circle"), 26, ClientColors::textTertiary(), m_content), 0, Qt::AlignHCenter);
        QLabel* e = record_kit::label(QStringLiteral("Impossibile caricare i riscatti."), 13, 500, ClientColors::textSecondary(), false, m_content);
        e->setObjectName(QStringLiteral("redemptionsError"));
        column->addWidget(e, 0, Qt::AlignHCenter);
        auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] {
            if (self) self->_load();
        }, AppActionVariant::neutral, m_content);
        retry->setObjectName(QStringLiteral("redemptionsRetry"));
        column->addWidget(retry, 0, Qt::AlignHCenter);
        return;
    }
    // A successful load has filled m_data by now; without one, the empty object would lead to a
    // zero summary and the empty message.
    const QJsonObject data = m_data.value_or(QJsonObject());
    auto* summary = new QHBoxLayout();
    summary->setSpacing(px(6));
    summary->addWidget(record_kit::icon(QStringLiteral("people"), 14, AppColors::primary(), m_content));
    QLabel* s = record_kit::label(summaryLine(data), 12.5, 600, ClientColors::textSecondary(), false, m_content);
    s->setObjectName(QStringLiteral("redemptionsSummary"));
    summary->addWidget(s, 1);
    column->addLayout(summary);
    const QJsonArray list = data.value(QLatin1String("redemptions")).toArray();
    if (list.isEmpty()) {
        column->addWidget(record_kit::icon(QStringLiteral("gift"), 26, ClientColors::textTertiary(), m_content), 0, Qt::AlignHCenter);
        QLabel* none = record_kit::label(QStringLiteral("Ancora nessun riscatto."), 13, 500, ClientColors::textSecondary(), false, m_content);
        none->setObjectName(QStringLiteral("redemptionsEmpty"));
        column->addWidget(none, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    auto* scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(px(6));
    for (const QJsonValue& v : list) {
        const QJsonObject e = v.toObject();
        const QString name = nameOf(e);
        auto* row = new TintedBox({.fill = ClientColors::inkA(0.03), .border = Qt::transparent, .radius = 10}, inner);
        row->setObjectName(QStringLiteral("redemptionRow"));
        row->setProperty("personName", name);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(px(10), px(8), px(10), px(8));
        h->setSpacing(px(10));
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.16);
        auto* avatar = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 999}, row);
        avatar->setFixedSize(px(40), px(40));
        auto* ah = new QHBoxLayout(avatar);
        ah->setContentsMargins(0, 0, 0, 0);
        const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
        QLabel* letter = record_kit::label(initial, 15, 800, AppColors::primary(), false, avatar);
        letter->setObjectName(QStringLiteral("redemptionInitial"));
        const QString picture = e.value(QLatin1String("profile_picture")).toString();
        // With a picture, the initial is handed to NetImage as its placeholder and becomes its
        // child, so it appears when the load fails. Without one, the initial sits in the circle
        // directly and no image view is made.
        if (!picture.isEmpty()) {
            NetImageOptions options;
            options.url = picture;
            options.size = NetImageSize::avatarSm;
            options.circle = true;
            options.width = px(40);
            options.height = px(40);
            ah->addWidget(new NetImage(options, avatar, letter));
        } else {
            ah->addWidget(letter, 0, Qt::AlignCenter);
        }
        h->addWidget(avatar);
        auto* middle = new QVBoxLayout();
        middle->setSpacing(px(2));
        QLabel* n = record_kit::label(name, 13, 700, ClientColors::textPrimary(), false, row);
        // The name takes the width that is left, so a long one is cut off before it can push the
        // username out of the row.
        n->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        middle->addWidget(n);
        QStringList parts;
        const QString day = dayText(e.value(QLatin1String("redeemed_at")).toString());
        if (!day.isEmpty()) parts << day;
        const QString label = e.value(QLatin1String("source_label")).toString();
        if (!label.isEmpty()) parts << label;
        // Day and label are each optional: both give "7 mar 2025 · label", one stands alone
        // without the dot, and with neither the row has no detail line.
        if (!parts.isEmpty()) {
            QLabel* d = record_kit::label(parts.join(QString::fromUtf8(" · ")), 11.5, 400, ClientColors::textSecondary(), false, row);
            d->setObjectName(QStringLiteral("redemptionDetail"));
            middle->addWidget(d);
        }
        h->addLayout(middle, 1);
        const QString username = e.value(QLatin1String("username")).toString();
        if (!username.isEmpty()) {
            QLabel* u = record_kit::label(QLatin1Char('@') + username, 11.5, 500, ClientColors::textTertiary(), false, row);
            u->setObjectName(QStringLiteral("redemptionUsername"));
            h->addWidget(u);
        }
        rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay together at the top instead of being spread
    // out.
    rows->addStretch(1);
    scroll->setWidget(inner);
    // QScrollArea::setWidget turns autoFillBackground on again for the widget it is given, so this
    // has to follow it.
    ui::clearScrollArea(scroll);
    // Measured after the rows are in. A short list asks for its own height and shows without
    // scrolling; a longer one asks for px(420) and scrolls beyond the height it gets.
    scroll->setMinimumHeight(std::min(inner->sizeHint().height(), px(420)));
    column->addWidget(scroll, 1);
}
