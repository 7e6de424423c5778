/*
 * Builds the sheet that lists who redeemed one offer. showOfferRedemptionsSheet opens a bottom
 * sheet around an OfferRedemptionsBody, which starts its own read from the owner service and
 * redraws its whole content through rebuild() whenever the load state or the wide/narrow layout
 * changes. The loaded reply goes to summaryLine for the counts and, entry by entry, to a list
 * model whose delegate turns each entry into a RowText while painting. Avatars take a second path:
 * painting asks the image cache for a missing picture, and the cache's loadFinished signal makes
 * the model repaint the matching rows.
 */
#include "widgets/card_payments/offer_redemptions_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "services/owner_service.h"
#include "platform/crash_reporting.h"
#include "services/image_cache.h"
#include "utils/chat_texts.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/chat_parts.h"
#include "widgets/json_row_list.h"
#include "widgets/load_error_view.h"
#include "widgets/network_image.h"
#include "widgets/painted_list_setup.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace offer_redemptions {

namespace {

// A count that is missing, not a number or not finite gives the fallback, so a bad field can't put
// a wrong number in the summary.
int redemptionsCount(const QJsonObject& reply, const char* key, int fallback) {
    const QJsonValue v = reply.value(QLatin1String(key));
    return v.isDouble() && std::isfinite(v.toDouble()) ? json::clampToInt(v.toDouble()) : fallback;
}

// Strings only: a number, null or missing key gives an empty string, which the callers take as
// "leave this part out".
QString redemptionsText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

// The counts default to the number of entries, so a reply without them still adds up: two entries
// and no counts give r = p = 2 and "2 riscatti". When each person redeemed once the limit is
// added, as in "1 riscatto su 5"; a limit of 0 or none is left out. When the two counts differ,
// people take the place of the limit: 4 and 1 give "4 riscatti · 1 persona".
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
    QDateTime t = QDateTime::fromString(stamp.trimmed(), Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(stamp.trimmed(), Qt::ISODate);
    if (!t.isValid()) return QString();
    // A stamp without a zone parses as local time and keeps the day it was written with. A stamp
    // with an offset is moved to UTC first, which can change the day: 2025-03-07T01:00:00+02:00 is
    // 23:00 UTC on the 6th, so the row shows day 6.
    if (t.timeSpec() != Qt::LocalTime) t = t.toUTC();
    const QDate d = t.date();
    return QString::number(d.day()) + QLatin1Char(' ') + calendar_names::month(d.month(), false, calendar_names::Form::abbreviated) + QLatin1Char(' ') + QString::number(d.year());
}

// Runs on every paint of a row and in pictureArrived for every row, so it should stay cheap and
// free of side effects. With a username but no name, the username fills both places: "anna" gives
// the name "anna", the initial "A" and the handle "@anna".
RowText rowTextOf(const QJsonObject& entry) {
    RowText r;
    r.name = nameOf(entry);
    r.initial = r.name.isEmpty() ? QStringLiteral("?") : r.name.left(1).toUpper();
    QStringList parts;
    const QString day = dayText(redemptionsText(entry, "redeemed_at"));
    if (!day.isEmpty()) parts << day;
    const QString label = redemptionsText(entry, "source_label");
    if (!label.isEmpty()) parts << label;
    r.detail = parts.join(QString::fromUtf8(" · "));
    const QString username = redemptionsText(entry, "username");
    if (!username.isEmpty()) r.handle = QLatin1Char('@') + username;
    const QString picture = redemptionsText(entry, "profile_picture");
    // When avatarSm yields no address the field stays empty, and the delegate then draws the
    // initial without asking the cache for anything.
    if (!picture.isEmpty()) r.pictureUrl = avatarSm(chat_texts::profilePictureUrl(picture)).value_or(QString());
    return r;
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

namespace {

constexpr int kRedemptionRowHeight = 56;
constexpr int kRedemptionRowGap = 6;

class RedemptionsModel : public JsonRowListModel {
public:
    using JsonRowListModel::JsonRowListModel;
    // Compares addresses built by the same rowTextOf the delegate uses, so the address it
    // requested matches here. The loop goes on after a hit because one person may have several
    // redemptions, and every one of those rows has to be repainted.
    void pictureArrived(const QString& url) {
        for (int i = 0; i < m_rows.size(); ++i)
            if (rowTextOf(m_rows.at(i)).pictureUrl == url) Q_EMIT dataChanged(index(i), index(i));
    }

protected:
    QString displayText(const QJsonObject& row) const override { return nameOf(row); }
};

QFont redemptionFont(double size, int weight) { return ui::TextStyle::of(size, weight).font(); }

// One redemption: the tinted row, the avatar (picture or initial), the name
// over the day and label, the handle at the end.
class RedemptionRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The gap is part of the row's height: 56 + 6 = 62 before scaling. paint() takes the 6 off the
    // bottom again, so both must use the same constants or the tinted boxes would touch or be cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), px(kRedemptionRowHeight + kRedemptionRowGap)};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const RowText t = rowTextOf(index.data(JsonRowListModel::RowRole).value<QJsonObject>());
        const QRect r = option.rect.adjusted(0, 0, 0, -px(kRedemptionRowGap));
        // The painter is shared with the other rows, so the font, pen and render hint set here are
        // put back by the restore() at the end; an early return in between would leak them.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(r), pxF(10), pxF(10));
        p->fillPath(back, ClientColors::inkA(0.03));
        const int d = px(40);
        const QRectF avatar(r.left() + px(10), r.top() + (r.height() - d) / 2.0, d, d);
        // Two different kinds of "no picture": an empty optional means the cache has no entry, and
        // a load is requested; an entry holding a null image is not requested again. Both fall
        // through to the circle with the initial.
        std::optional<QImage> picture;
        if (!t.pictureUrl.isEmpty()) {
            picture = NetImage::cache().image(t.pictureUrl);
            if (!picture) requestPicture(t.pictureUrl);
        }
        if (picture && !picture->isNull()) {
            paintCircleCover(*p, avatar, *picture);
        } else {
            QPainterPath circle;
            circle.addEllipse(avatar);
            QColor tint = AppColors::primary();
            tint.setAlphaF(0.16);
            p->fillPath(circle, tint);
            p->setFont(redemptionFont(15, 800));
            p->setPen(AppColors::primary());
            p->drawText(avatar, Qt::AlignCenter, t.initial);
        }
        int right = r.right() - px(10);
        if (!t.handle.isEmpty()) {
            const QFont handleFont = redemptionFont(11.5, 500);
            // The handle gets at most a third of the row and is elided beyond that, so a long
            // username can't squeeze out the name. With a row 420 wide starting at 0 and px()
            // leaving sizes as they are, the handle ends at 409 and is at most 140 wide; the name
            // then runs from 60 to 259.
            const int w = std::min(QFontMetrics(handleFont).horizontalAdvance(t.handle), r.width() / 3);
            p->setFont(handleFont);
            p->setPen(ClientColors::textTertiary());
            p->drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                        QFontMetrics(handleFont).elidedText(t.handle, Qt::ElideRight, w));
            right -= w + px(10);
        }
        const int left = int(avatar.right()) + px(10);
        // In a very narrow row the avatar and handle can use up all the room; the floor of 0 keeps
        // the width from going negative.
        const int width = std::max(0, right - left);
        const QFont nameFont = redemptionFont(13, 700);
        const QFont detailFont = redemptionFont(11.5, 400);
        const int nameHeight = QFontMetrics(nameFont).height();
        const int detailHeight = t.detail.isEmpty() ? 0 : QFontMetrics(detailFont).height() + px(2);
        // Name and detail are centred as one block. Without a detail its height is 0, so the name
        // alone sits in the middle of the row.
        const int top = r.top() + (r.height() - nameHeight - detailHeight) / 2;
        p->setFont(nameFont);
        p->setPen(ClientColors::textPrimary());
        p->drawText(QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nameFont).elidedText(t.name, Qt::ElideRight, width));
        if (!t.detail.isEmpty()) {
            p->setFont(detailFont);
            p->setPen(ClientColors::textSecondary());
            p->drawText(QRect(left, top + nameHeight + px(2), width, detailHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(detailFont).elidedText(t.detail, Qt::ElideRight, width));
        }
        p->restore();
    }

private:
    // paint() may run many times before a picture arrives, so each address is remembered and asked
    // for once per delegate. The set is mutable because paint() is const.
    void requestPicture(const QString& url) const {
        if (m_requested.contains(url)) return;
        m_requested.insert(url);
        // The address is passed as a parameter, not captured: the coroutine keeps its own copy of
        // parameters, while captures would die with the temporary lambda at the first suspension.
        // A failed load is swallowed, and the row keeps its initial.
        platform::runDetached([](QString u) -> QCoro::Task<void> {
            try {
                co_await NetImage::cache().load(u);
            } catch (...) {
            }
        }(url));
    }
    mutable QSet<QString> m_requested;
};

}  // namespace

QListView* redemptionsListView(QList<QJsonObject> rows, QWidget* parent) {
    auto* model = new RedemptionsModel(parent);
    // Taken before the rows are moved into the model, since the minimum height below still needs
    // the count.
    const int count = int(rows.size());
    model->setRows(std::move(rows));
    QListView* view = paintedRowListView(QStringLiteral("redemptionsList"), model, new RedemptionRowDelegate(model));
    view->setParent(parent);
    // The model moves under the view, and the delegate already belongs to the model, so deleting
    // the view frees all three. The first parent only held the model until the view existed.
    model->setParent(view);
    setUpPaintedList(view);
    // Room for up to eight rows, capped at 420: three rows ask for 3 × 62 = 186, while eight would
    // need 496 and get 420. Beyond that the list scrolls.
    view->setMinimumHeight(std::min(px(kRedemptionRowHeight + kRedemptionRowGap) * std::min(count, 8), px(420)));
    QPointer<RedemptionsModel> guard(model);
    // The cache outlives this list, so the model is the connection's context and the connection
    // ends with it. Failed loads are ignored because there is nothing new to paint.
    QObject::connect(&NetImage::cache(), &ImageCache::loadFinished, model, [guard](const QString& url, bool ok, int) {
        if (guard && ok) guard->pictureArrived(url);
    });
    return view;
}

// The strings come by value because a coroutine may outlive the caller's arguments. The container
// is kept by reference, here and in the body, so it must live as long as the sheet. Without a
// context nothing is shown.
QCoro::Task<void> showOfferRedemptionsSheet(QWidget* context, core::ProviderContainer& container, QString offerId,
                                            std::optional<QString> title) {
    if (!context) co_return;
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
    // Needs m_column, so the layout is made first. m_loading starts as true, so this first pass
    // draws the spinner.
    rebuild();
    // The returned task is dropped on purpose of running on its own: a QCoro task starts at once
    // and goes on after its handle is gone. _load() itself guards against the body being deleted
    // meanwhile.
    _load();
}

// Until the body is placed in a sheet it is its own window, and its own width says nothing about
// the screen, so it counts as narrow.
bool OfferRedemptionsBody::isWide() const { return window() != this && window()->width() >= px(600); }

bool OfferRedemptionsBody::wide() const { return m_builtWide; }

QSize OfferRedemptionsBody::sizeHint() const {
    // As wide as the sheet allows: the rows' names, days and handles need the room.
    return {px(460), QWidget::sizeHint().height()};
}

// The constructor runs before the body has its real window, so the layout is checked again here.
// The resize filter follows the body if it is shown in another window, leaving the old one;
// m_watched is a QPointer and reads null once that window is destroyed.
void OfferRedemptionsBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != this && m_watched != window()) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = window();
        m_watched->installEventFilter(this);
    }
    if (isWide() != m_builtWide) rebuild();
}

bool OfferRedemptionsBody::eventFilter(QObject* watched, QEvent* event) {
    // Rebuilds only when the width crosses the 600 limit: 610 to 590 does, 900 to 700 doesn't. The
    // event is passed on either way.
    if (watched == m_watched && event->type() == QEvent::Resize && isWide() != m_builtWide) rebuild();
    return QWidget::eventFilter(watched, event);
}

// Also the retry path: it clears the last error and shows the spinner before reading. The local
// shared_ptr keeps the service alive while the coroutine is suspended.
QCoro::Task<void> OfferRedemptionsBody::_load() {
    QPointer<OfferRedemptionsBody> self(this);
    m_loading = true;
    m_error = nullptr;
    rebuild();
    std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        QCoro::Task<QJsonObject> reading = owner->getOfferRedemptions(m_offerId);
        reply = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The sheet may be closed during the read. No member may be touched after the co_await until
    // this check has passed.
    if (!self) co_return;
    m_loading = false;
    if (failure) m_error = failure;
    else m_data = reply;
    rebuild();
}

void OfferRedemptionsBody::rebuild() {
    if (m_content) {
        // Deleted later, not at once, because a rebuild can start inside a signal of a child: the
        // retry button's signal runs _load(), which lands here. Hiding takes the old content out
        // of the layout straight away.
        m_content->hide();
        m_content->deleteLater();
    }
    // The old list goes with the old content, so list() returns null while loading, after an error
    // and when there are no entries.
    m_list = nullptr;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    const bool wide = isWide();
    m_builtWide = wide;
    // The body outlives its content, so the narrow case must reset the minimum to 0, or the 420 of
    // an earlier wide layout would stay.
    setMinimumWidth(wide ? px(420) : 0);
    // At most 85 % of the window's height, but not under 200: a window 800 high allows 680.
    if (window() != this) setMaximumHeight(std::max(px(200), int(window()->height() * 0.85)));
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
        // An ignored width hint keeps a long offer title from widening the sheet.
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
    // The order of the checks matters: loading hides an earlier error, and an error hides data
    // kept from an earlier read.
    if (m_loading) {
        column->addWidget(new KitSpinner(22, AppColors::primary(), 2, m_content), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return;
    }
    if (m_error) {
        LoadErrorView::Options look;
        look.icon = AppIcons::cloudWarning;
        look.messageName = QStringLiteral("redemptionsError");
        look.retryName = QStringLiteral("redemptionsRetry");
        auto* failed = new LoadErrorView(m_error, QStringLiteral("Impossibile caricare i riscatti."), look, m_content);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) self->_load();
        });
        column->addWidget(failed);
        return;
    }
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
    QList<QJsonObject> rows;
    rows.reserve(list.size());
    // An entry that isn't an object becomes an empty one and still gets a row, named "Utente", so
    // the rows match the entry count in the summary.
    for (const QJsonValue& v : list) rows.append(v.toObject());
    m_list = redemptionsListView(std::move(rows), m_content);
    column->addWidget(m_list, 1);
}
