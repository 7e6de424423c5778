// The gym invitation sheets' shared pieces (declared in gym_invite_parts.h)
// and the texts and rules of gym_invites (declared in gym_invite_sheets.h):
// the prices as offered and as picked, the send and request errors, and the
// order of the stages.
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/gym/gym_invite_sheets.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/number_text.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A name's first letter on a circle tinted with the accent colour (painted: no style sheet).
class GiInitial final : public QWidget {
public:
    // The radius is in unscaled units; painting and giAvatar each apply px() to it.
    GiInitial(QString letter, double radius) : m_letter(std::move(letter)), m_radius(radius) {}
    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), 0.15));
        // Fills the whole widget, so it is a circle only because giAvatar gives the widget equal
        // sides.
        p.drawEllipse(QRectF(rect()));
        QFont font = p.font();
        // The letter is 0.8 of the radius high: radius 20 gives 16 before scaling.
        font.setPixelSize(px(m_radius * 0.8));
        font.setWeight(QFont::ExtraBold);
        p.setFont(font);
        p.setPen(AppColors::primary());
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    double m_radius;
};

// A scroll area as tall as its content, up to its maximum height (then it scrolls).
class GiFitScroll final : public QScrollArea {
public:
    // Wrapping content is measured at the viewport's present width; before the area has a width,
    // the content's plain size hint has to do.
    QSize sizeHint() const override {
        const QWidget* inner = widget();
        if (!inner) return QScrollArea::sizeHint();
        const int wide = std::max(inner->minimumSizeHint().width(), inner->sizeHint().width());
        const int tall = inner->hasHeightForWidth() && width() > 0 ? inner->heightForWidth(viewport()->width())
                                                                   : inner->sizeHint().height();
        // Two pixels more than the content, up to the cap: with a maximum of 600, content of 300
        // asks for 302 and content of 900 asks for 600 and scrolls.
        return {wide, std::min(maximumHeight(), tall + 2)};
    }
    // Lets a low window squeeze the area down to 160 scaled pixels, or to the content's height if
    // that is less. The zero width leaves the width to the layout around it.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), px(160))}; }

    // Follows its content: a rebuilt content asks the sheet around for a new height.
    void follow(QWidget* inner) { inner->installEventFilter(this); }

protected:
    // A new width can wrap the texts differently and so change the height, hence the layout is
    // asked again after a resize.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends LayoutRequest to a widget when its layout has become out of date, for instance
        // after labels were added or removed.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        // The base class also filters the events of its widget to keep the scroll range right, so
        // the event must be passed on.
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

namespace gym_invite_parts {

QString giText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

QLabel* giLabel(const QString& text, double size, int weight, const QColor& color, const char* name) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    // Names and server texts are shown as typed; with automatic detection a text holding tags
    // would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// An address that starts with "http" stays as it is. Otherwise the leading slashes are removed and
// one is put back: "uploads/a.png" and "//uploads/a.png" both end in "/uploads/a.png" after the
// base address.
QString giImageUrl(const QString& value) {
    if (value.startsWith(QLatin1String("http"))) return value;
    QString path = value;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return ApiConfig::baseUrl() + QLatin1Char('/') + path;
}

QWidget* giAvatar(const QString& picture, const QString& name, double radius) {
    // The diameter is cut to a whole number before scaling: radius 17.5 gives 35, radius 17.3
    // gives 34.
    const int side = px(int(radius * 2));
    if (!picture.trimmed().isEmpty()) {
        // Radius 20 itself still loads the small picture; only a larger one takes the medium size.
        auto* avatar = new NetAvatar(giImageUrl(picture), radius, radius > 20 ? NetImageSize::avatarMd : NetImageSize::avatarSm,
                                     ClientColors::fg(0.08));
        avatar->setFixedSize(side, side);
        return avatar;
    }
    // Trimming comes first, so " anna" gives "A" rather than a blank, and a name of spaces alone
    // gives "?".
    const QString initial = name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    auto* letter = new GiInitial(initial, radius);
    letter->setFixedSize(side, side);
    letter->setObjectName(QStringLiteral("giAvatarLetter"));
    return letter;
}

QWidget* giSpinner(double size) { return new KitSpinner(size, AppColors::primary()); }

void GiTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    QPainterPath box;
    // The half-pixel inset keeps the one-pixel border inside the widget; centred on the very edge,
    // half of it would be cut off.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
    QColor fill = m_fill;
    // Lightening a fully transparent fill would show nothing, so such a tile gets a faint tint on
    // hover instead. A disabled tile does not answer to hover.
    if (m_enabled && isHovered()) fill = fill.alpha() ? fill.lighter(104) : ClientColors::fg(0.04);
    p.fillPath(box, fill);
    if (m_border.alpha()) {
        p.setPen(QPen(m_border, 1));
        p.drawPath(box);
    }
}

QWidget* giPaymentTile(const char* name, const AppGlyph& glyph, const QString& title, const QString& subtitle,
                       std::function<void()> action, bool reacts, const QColor& subtitleColor) {
    // A tile that does not react gets an empty function even if the caller passed an action, so
    // its dimmed look and its behaviour cannot disagree.
    auto* tile = new GiTile(ClientColors::surface(), ClientColors::border(), reacts ? std::move(action) : std::function<void()>());
    tile->setDimmed(!reacts);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setProperty("reacts", reacts);
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 12, 10);
    row->setSpacing(px(12));
    row->addWidget(new AppGlyphIcon(glyph, 22, AppColors::primary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(giLabel(title, 14, 700, ClientColors::textPrimary(), "payTileTitle"));
    // An invalid QColor stands for "no special colour" and falls back to the secondary text
    // colour.
    texts->addWidget(giLabel(subtitle, 12, 400, subtitleColor.isValid() ? subtitleColor : ClientColors::textSecondary(),
                             "payTileSubtitle"));
    row->addLayout(texts, 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textSecondary()));
    return tile;
}

TintedBox* giCard(const QColor& fill) { return new TintedBox(TintedBox::Look{fill, QColor(), 0, 14}); }

QWidget* giTitleBar(QLabel* title, std::function<void()> onClose, const char* closeName) {
    auto* bar = new QWidget();
    bar->setFixedHeight(px(48));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The title takes the spare width, which keeps the close button at the right edge.
    row->addWidget(title, 1);
    auto* close = new AppCloseButton(std::move(onClose), QStringLiteral("Chiudi"));
    close->setObjectName(QString::fromLatin1(closeName));
    row->addWidget(close, 0, Qt::AlignVCenter);
    return bar;
}

QScrollArea* giScroller(QWidget* inner) {
    auto* scroll = new GiFitScroll();
    // The content is resized to the viewport's width, so its labels wrap; that is why the
    // horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    scroll->setWidget(inner);
    // Must be the same widget as in setWidget(), because the filter reacts only to layout requests
    // from widget().
    scroll->follow(inner);
    return scroll;
}

void giSheetWidth(QWidget* sheet, const QWidget* context, int maxWidth) {
    const QWidget* window = context ? context->window() : nullptr;
    const int available = window ? window->width() - px(32) : px(maxWidth);
    // For maxWidth 460 at scale 1 the sheet wants 420: a window 400 wide leaves 368 and gets that,
    // one 300 wide leaves 268 and is raised to 280. Without a context the result is 420.
    sheet->setMinimumWidth(std::max(px(280), std::min(px(maxWidth) - px(40), available)));
}

int giWindowHeight(const QWidget* context) {
    const QWidget* window = context ? context->window() : nullptr;
    return window ? window->height() : px(800);
}

void giToast(QWidget* context, const QString& text, bool error) {
    if (context) showAppToast(context, text, ToastOptions::errorIf(error));
}

// A failure is returned in the outcome instead of being thrown. The id is taken by value so that
// it lives in the coroutine's frame across the wait; the container is used again after the wait
// and must still exist then.
QCoro::Task<GiDeskOutcome> giDeskAction(core::ProviderContainer* container, QString id, bool confirm) {
    std::shared_ptr<StaffService> service = container->read(staffServiceProvider);
    std::exception_ptr failure;
    try {
        if (confirm) co_await service->confirmGymInvitePaperwork(id);
        else co_await service->cancelGymInvite(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a successful action makes the list of sent invitations load anew; after a failure it
    // stays as it is.
    if (!failure) container->invalidate(staffOutgoingInvitesProvider);
    co_return GiDeskOutcome{failure};
}

// Finishes when the sheet has closed, and drops the sheet's bool result. A null context shows
// nothing.
QCoro::Task<void> giPresent(QWidget* context, std::function<QWidget*()> build, bool asDialog, bool dismissible,
                            double maxWidth) {
    if (!context) co_return;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [build](const DialogRoute<bool>&) { return build(); };
    AppSheetOptions options;
    // Centred (not forced: a forced card scrolls inside a fixed height and would not follow its content).
    options.centerOnDesktop = asDialog;
    options.desktopMaxWidth = maxWidth;
    options.isDismissible = dismissible;
    // Dragging closes a sheet, so it is allowed only where closing is, and not for the centred
    // form.
    options.enableDrag = dismissible && !asDialog;
    options.isScrollControlled = true;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, builder, background, options);
}

QCoro::Task<void> giOpen(QWidget* context, core::ProviderContainer& container,
                         std::function<QWidget*(core::ProviderContainer&, QWidget*)> make, bool dismissible, double maxWidth,
                         bool asDialog) {
    QPointer<QWidget> host(context);
    core::ProviderContainer* c = &container;
    // Runs when the sheet is built: the host may be gone by then and reaches `make` as null, so
    // `make` must cope with that. The container is held by plain pointer and must outlive the
    // call.
    std::function<QWidget*()> build = [host, c, make = std::move(make)] { return make(*c, host.data()); };
    return giPresent(context, std::move(build), asDialog, dismissible, maxWidth);
}

void giFocusWhenShown(QWidget* sheet, QWidget* target) {
    QPointer<QWidget> guard(sheet);
    QPointer<QWidget> into(target);
    // A delay of zero runs this once control is back in the event loop, when the sheet has had the
    // chance to appear. With the sheet as context object, the call is dropped if the sheet is
    // destroyed first.
    QTimer::singleShot(0, sheet, [guard, into] {
        if (!guard || !into || !guard->isVisible()) return;
        QWidget* focus = QApplication::focusWidget();
        // Focus held by a widget that is neither in the sheet nor around it, such as a field of
        // another window, is not taken away.
        if (focus && focus != guard && !guard->isAncestorOf(focus) && !focus->isAncestorOf(guard)) return;
        // A field of the sheet that already has the focus keeps it, so a user who was quicker is
        // not moved elsewhere.
        if (focus && guard->isAncestorOf(focus) && focus != into) return;
        into->setFocus(Qt::OtherFocusReason);
    });
}

void giHoldAsDialog(QWidget* sheet) {
    sheet->setProperty("sheetHeld", true);
    // The same 460 that giClientSheetFrame passes to giSheetWidth; change the two together.
    sheet->setProperty("sheetMaxWidth", 460.0);
}

// Returns the layout inside the scroll area for the caller to fill. The title bar stays outside it
// and so does not scroll away.
QVBoxLayout* giClientSheetFrame(QWidget* sheet, QWidget* host, QWidget* titleBar) {
    giSheetWidth(sheet, host, 460);
    sheet->setFocusPolicy(Qt::StrongFocus);
    // At most 85% of the window's height: a window of 800 allows 680, and beyond that the body
    // scrolls.
    sheet->setMaximumHeight(int(giWindowHeight(host) * 0.85));
    auto* column = new QVBoxLayout(sheet);
    ui::padding(column, 20, 8, 20, 20);
    column->setSpacing(0);
    column->addWidget(titleBar);
    auto* inner = new QWidget();
    auto* body = new QVBoxLayout(inner);
    body->setContentsMargins(0, 0, 0, 0);
    column->addWidget(giScroller(inner), 1);
    return body;
}

// The avatar goes into `row`, but the returned column of texts does not: the caller may add more
// lines and must then add the column to the row itself, or its labels have no parent to be shown
// in.
QVBoxLayout* giPersonTexts(QHBoxLayout* row, const QString& picture, const QString& name, const QString& username,
                           double avatarRadius, double nameSize, int nameWeight, const char* nameObject, double usernameSize) {
    row->addWidget(giAvatar(picture, name, avatarRadius));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(giLabel(name, nameSize, nameWeight, ClientColors::textPrimary(), nameObject));
    // The username line is left out when it would only repeat the name.
    if (!username.isEmpty() && username != name)
        texts->addWidget(giLabel(QStringLiteral("@") + username, usernameSize, 400, ClientColors::textSecondary()));
    return texts;
}

}  // namespace gym_invite_parts

// The shared texts and rules (declared in gym_invite_sheets.h).

namespace gym_invites {

QString offerPriceText(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1String("price"));
    // Only a JSON number counts as a price; a missing price, or one sent as a string, gives the
    // dash.
    if (!price.isDouble()) return QString::fromUtf8("—");
    QString text = number_text::priceOfEuros(price.toDouble());
    const QString interval = gym_invite_parts::giText(plan, "billing_interval");
    // The interval is appended just as the plan holds it, without translation.
    if (!interval.isEmpty()) text += QStringLiteral(" / ") + interval;
    return text;
}

QString pickerPriceText(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1String("price"));
    if (!price.isDouble()) return QString();
    const QJsonValue duration = plan.value(QLatin1String("duration_months"));
    // The length comes from duration_months if that is a number; else a "monthly" plan counts as 1
    // month and any other as 12.
    const int months = duration.isDouble() ? json::clampToInt(duration.toDouble())
                       : gym_invite_parts::giText(plan, "billing_type") == QLatin1String("monthly") ? 1
                                                                                                     : 12;
    // Stays empty for lengths other than 1, 3 and 6, so a 12-month plan shows the bare price.
    QString suffix;
    if (months == 1) suffix = AppLang::t(QStringLiteral("/mese"));
    else if (months == 3) suffix = AppLang::t(QStringLiteral(" / 3 mesi"));
    else if (months == 6) suffix = AppLang::t(QStringLiteral(" / 6 mesi"));
    return number_text::priceOfEuros(price.toDouble()) + suffix;
}

QString humanizeSendError(std::exception_ptr error) {
    const QString fallback = QStringLiteral("Impossibile inviare l'invito");
    try {
        // Rethrowing is the way to get at the type behind an exception_ptr; a null one must not be
        // rethrown, so it goes on to the fallback.
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || !e.response()->data.isObject()) return fallback;
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
        // The detail comes in two shapes: an object whose "message" is the text, or the text
        // itself. Other shapes, such as a list, give the fallback.
        if (detail.isObject()) {
            const QJsonValue message = detail.toObject().value(QLatin1String("message"));
            return message.isString() && !message.toString().isEmpty() ? message.toString() : fallback;
        }
        if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        return fallback;
    } catch (...) {
    }
    return fallback;
}

// Unlike humanizeSendError, this takes only a plain string as detail; an object with a message
// gives the caller's fallback.
QString detailOr(std::exception_ptr error, const QString& fallback) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            if (detail.isString() && !detail.toString().isEmpty()) return detail.toString();
        }
    } catch (...) {
    }
    return fallback;
}

// "accepted" splits in two by the signing time: empty stays "accepted", set becomes
// "paperwork_signed". A status not listed here, "pending" included, gives none.
std::optional<QString> waitingStageFor(const QString& status, const QString& paperworkSignedAt) {
    if (status == QLatin1String("cancelled")) return QStringLiteral("cancelled");
    if (status == QLatin1String("rejected")) return QStringLiteral("rejected");
    if (status == QLatin1String("completed")) return QStringLiteral("completed");
    if (status == QLatin1String("accepted"))
        return paperworkSignedAt.isEmpty() ? QStringLiteral("accepted") : QStringLiteral("paperwork_signed");
    return std::nullopt;
}

// Ranks let two stages be compared for which is further on. The endings share rank 3, so none of
// them counts as later than another, and an unknown stage ranks with them.
int waitingStageRank(const QString& stage) {
    if (stage == QLatin1String("pending")) return 0;
    if (stage == QLatin1String("accepted")) return 1;
    if (stage == QLatin1String("paperwork_signed")) return 2;
    return 3;  // how it ended
}

// The client's stages have names of their own, so the two rank functions must not be mixed:
// "accepted" is 1 in waitingStageRank but 3 here. An empty stage counts as pending.
int clientStageRank(const QString& stage) {
    if (stage.isEmpty() || stage == QLatin1String("pending")) return 0;
    if (stage == QLatin1String("awaiting_paperwork")) return 1;
    if (stage == QLatin1String("awaiting_payment")) return 2;
    return 3;
}

}  // namespace gym_invites
