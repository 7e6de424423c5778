/*
 * Builds the sheets through which a gym's desk invites people and the invited person answers and
 * pays. Each sheet keeps its state in members and redraws from them; service calls run as detached
 * coroutines that check a QPointer to the sheet before touching it again. Socket frames and timed
 * reads feed the same state, and stage ranks keep a late answer from moving an invitation
 * backwards. The desk's path goes from search to send to the waiting sheet, the invited person's
 * from the dialog or the picker to gym_invite_purchase.
 */
#include "widgets/gym/gym_invite_sheets.h"
#include "utils/number_text.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/log.h"
#include "core/navigator_key.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/staff_data_providers.h"
#include "providers/websocket_providers.h"
#include "services/client_service.h"
#include "services/staff_service.h"
#include "services/websocket_service.h"
#include "utils/api_error_text.h"
#include "utils/person_labels.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/external_links.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/lazy_row_list.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/gym/gym_invite_purchase.h"
#include "widgets/card_payments/service_fee_summary.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// An absent key gives an undefined JSON value, which goes through json::textOf like any other; the
// callers here read an empty answer as not given.
QString giText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1String(key))); }

// Plain text is forced because names, messages and error details come from the backend: left to
// detect the format, a QLabel would render markup in them as rich text. Word wrap lets a long text
// grow in height, which GiFitScroll picks up through heightForWidth.
QLabel* giLabel(const QString& text, double size, int weight, const QColor& color, const char* name = nullptr) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A picture reference: absolute as it is, else under the backend's base URL.
QString giImageUrl(const QString& value) {
    // The prefix tells the two forms apart. A path such as "/media/a.png" loses its leading
    // slashes and becomes the base URL, one slash and "media/a.png", so it gives the same address
    // with or without them.
    if (value.startsWith(QLatin1String("http"))) return value;
    QString path = value;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return ApiConfig::baseUrl() + QLatin1Char('/') + path;
}

// A name's first letter on a circle tinted with the accent colour (painted: no style sheet).
class GiInitial final : public QWidget {
public:
    GiInitial(QString letter, double radius) : m_letter(std::move(letter)), m_radius(radius) {}
    QString letter() const { return m_letter; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(AppColors::primary(), 0.15));
        p.drawEllipse(QRectF(rect()));
        QFont font = p.font();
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

// The round picture, or the name's first letter on the accent tint.
QWidget* giAvatar(const QString& picture, const QString& name, double radius) {
    // The widget is fixed to the circle's box, so a radius of 18 asks px for 36. The picture's
    // size is chosen by radius too: 18 takes the small one, 24 and 26 the medium one.
    const int side = px(int(radius * 2));
    if (!picture.trimmed().isEmpty()) {
        auto* avatar = new NetAvatar(giImageUrl(picture), radius, radius > 20 ? NetImageSize::avatarMd : NetImageSize::avatarSm,
                                     ClientColors::fg(0.08));
        avatar->setFixedSize(side, side);
        return avatar;
    }
    const QString initial = name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    auto* letter = new GiInitial(initial, radius);
    letter->setFixedSize(side, side);
    letter->setObjectName(QStringLiteral("giAvatarLetter"));
    return letter;
}

QWidget* giSpinner(double size = 18) { return new KitSpinner(size, AppColors::primary()); }

// A rounded box in a tint; pressable when given an action, and then drawn
// at half opacity when the action is withheld.
class GiTile final : public KitPressable {
public:
    // The enabled state is settled before the action is moved away; testing the function
    // afterwards would read a moved-from object. A tile without an action, or with enabled false,
    // gets no handler, shows the arrow cursor and reports itself inactive. Dimming is separate and
    // has to be asked for with setDimmed, which is why a row of the outgoing list is not pressable
    // yet drawn in full.
    GiTile(QColor fill, QColor border, std::function<void()> action, bool enabled = true) : m_fill(fill), m_border(border) {
        m_enabled = enabled && bool(action);
        if (m_enabled) setOnPressed(std::move(action));
        setCursor(m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAttribute(Qt::WA_StyledBackground, false);
    }
    bool isActive() const override { return m_enabled && KitPressable::isActive(); }
    double shownOpacity() const override { return m_dimmed ? 0.5 : 1.0; }
    void setDimmed(bool dimmed) { m_dimmed = dimmed; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(shownOpacity());
        QPainterPath box;
        // The inset of half a pixel puts the one pixel border wholly inside the widget; on the
        // edge itself, half of it would be cut off.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(12), pxF(12));
        QColor fill = m_fill;
        // Lightening a fully transparent colour would still show nothing, so a tile without a fill
        // gets a faint foreground tint under the pointer; a visible fill is made 4 % lighter.
        if (m_enabled && isHovered()) fill = fill.alpha() ? fill.lighter(104) : ClientColors::fg(0.04);
        p.fillPath(box, fill);
        if (m_border.alpha()) {
            p.setPen(QPen(m_border, 1));
            p.drawPath(box);
        }
    }

private:
    QColor m_fill;
    QColor m_border;
    bool m_enabled = false;
    bool m_dimmed = false;
};

// A small coloured card (the stage cards, notices): the kit's tinted box.
TintedBox* giCard(const QColor& fill) { return new TintedBox(TintedBox::Look{fill, QColor(), 0, 14}); }

// The sheet's title row: the title and a close control.
QWidget* giTitleBar(QLabel* title, std::function<void()> onClose, const char* closeName) {
    auto* bar = new QWidget();
    bar->setFixedHeight(px(48));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title, 1);
    auto* close = new AppCloseButton(std::move(onClose), QStringLiteral("Chiudi"));
    close->setObjectName(QString::fromLatin1(closeName));
    row->addWidget(close, 0, Qt::AlignVCenter);
    return bar;
}

// A scroll area as tall as its content, up to its maximum height (then it scrolls).
class GiFitScroll final : public QScrollArea {
public:
    // Asks for the content's height at the current viewport width when it wraps, else for its
    // plain hint, adds 2 pixels and caps the sum at the maximum height. Content 90 tall under a
    // maximum of 232 asks for 92 and shows whole; content 600 tall asks for 232 and scrolls.
    // Without a content widget the base class answers.
    QSize sizeHint() const override {
        const QWidget* inner = widget();
        if (!inner) return QScrollArea::sizeHint();
        const int wide = std::max(inner->minimumSizeHint().width(), inner->sizeHint().width());
        const int tall = inner->hasHeightForWidth() && width() > 0 ? inner->heightForWidth(viewport()->width())
                                                                   : inner->sizeHint().height();
        return {wide, std::min(maximumHeight(), tall + 2)};
    }
    // Lets the layout shrink the area to px(160) in a low window, while content lower than that
    // keeps its full height and is not squeezed.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), px(160))}; }

    // Follows its content: a rebuilt content asks the sheet around for a new height.
    void follow(QWidget* inner) { inner->installEventFilter(this); }

protected:
    // A new width changes where the text wraps and so the height asked for; updateGeometry makes
    // the surrounding layout ask again instead of using the hint it has cached.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }
    // A LayoutRequest reaches the content widget when a rebuild changes what it holds. Passing it
    // on as updateGeometry lets the sheet grow or shrink with the stage it shows; without it the
    // old height could stay.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

QScrollArea* giScroller(QWidget* inner) {
    auto* scroll = new GiFitScroll();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::clearScrollBackground(scroll);
    scroll->setWidget(inner);
    scroll->follow(inner);
    return scroll;
}

// A sheet's width: its maximum on a wide window, the window less its margins on a narrow one.
void giSheetWidth(QWidget* sheet, const QWidget* context, int maxWidth) {
    const QWidget* window = context ? context->window() : nullptr;
    const int available = window ? window->width() - px(32) : px(maxWidth);
    // This is a minimum, not a fixed width. With px leaving numbers as they are and a maxWidth of
    // 460, a window 1000 wide gives 420 (460 less 40), one 360 wide gives 328 (360 less 32), and
    // one 300 wide stops at the floor of 280.
    sheet->setMinimumWidth(std::max(px(280), std::min(px(maxWidth) - px(40), available)));
}

// Without a context the answer is px(800), so callers that take a share of it still get a usable
// maximum height.
int giWindowHeight(const QWidget* context) {
    const QWidget* window = context ? context->window() : nullptr;
    return window ? window->height() : px(800);
}

// A null context drops the toast. Callers pass a QPointer that may have emptied while a request
// ran, so they need no test of their own.
void giToast(QWidget* context, const QString& text, bool error = false) {
    if (context) showAppToast(context, text, ToastOptions::errorIf(error));
}

// Rethrows the stored exception to learn its type, the way to look inside an exception_ptr. A
// failure without an HTTP status, another exception type and a null pointer all give 0, which is
// no HTTP status, so a caller can compare with 410 directly.
int giStatusCode(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        return e.statusCode().value_or(0);
    } catch (...) {
    }
    return 0;
}

// A desk action on an invitation (the paperwork confirmed, or the invitation
// cancelled); after a success the desk's list of invitations reloads. The
// failure, none after a success.
struct GiDeskOutcome {
    std::exception_ptr failure;
};

// Hands the failure back as a value, so a sheet can clear its busy mark and show a message in one
// straight path. The id is taken by value and the container by pointer because this runs on after
// the calling sheet has closed, and the outgoing invitations are still marked for reload then.
QCoro::Task<GiDeskOutcome> giDeskAction(core::ProviderContainer* container, QString id, bool confirm) {
    std::shared_ptr<StaffService> service = container->read(staffServiceProvider);
    std::exception_ptr failure;
    try {
        if (confirm) co_await service->confirmGymInvitePaperwork(id);
        else co_await service->cancelGymInvite(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) container->invalidate(staffOutgoingInvitesProvider);
    co_return GiDeskOutcome{failure};
}

// A sheet presentation: a centred card (dialog) or a bottom sheet, that only its own controls close.
QCoro::Task<void> giPresent(QWidget* context, std::function<QWidget*()> build, bool asDialog, bool dismissible,
                            double maxWidth = 460) {
    if (!context) co_return;
    std::function<QWidget*(const DialogRoute<bool>&)> builder = [build](const DialogRoute<bool>&) { return build(); };
    AppSheetOptions options;
    // Centred (not forced: a forced card scrolls inside a fixed height and would not follow its content).
    options.centerOnDesktop = asDialog;
    options.desktopMaxWidth = maxWidth;
    options.isDismissible = dismissible;
    // Dragging is offered for a dismissible bottom sheet alone, because a drag would otherwise
    // close a sheet that has to stay until its own controls end it.
    options.enableDrag = dismissible && !asDialog;
    options.isScrollControlled = true;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, builder, background, options);
}

// Opens a sheet that `make` builds for the container and the host context
// (the sheet keeps the host for what follows its closing).
QCoro::Task<void> giOpen(QWidget* context, core::ProviderContainer& container,
                         std::function<QWidget*(core::ProviderContainer&, QWidget*)> make, bool dismissible, double maxWidth = 460,
                         bool asDialog = true) {
    // An ordinary function, not a coroutine, that passes on giPresent's task: host and container
    // are captured before it returns, so nothing refers to its parameters later. The host is a
    // QPointer because the sheet uses it for notices after closing, and the window may go first.
    // The container is held by plain address and has to outlive the sheet.
    QPointer<QWidget> host(context);
    core::ProviderContainer* c = &container;
    std::function<QWidget*()> build = [host, c, make = std::move(make)] { return make(*c, host.data()); };
    return giPresent(context, std::move(build), asDialog, dismissible, maxWidth);
}

// Once a sheet is on screen `target` (inside it) takes the keyboard focus:
// the overlay gives it to the sheet's frame, which lies outside the sheet, so
// typing and Escape would not reach the sheet. Nothing is taken from a view
// shown above it meanwhile.
void giFocusWhenShown(QWidget* sheet, QWidget* target) {
    QPointer<QWidget> guard(sheet);
    QPointer<QWidget> into(target);
    // The zero delay moves this to a later turn of the event loop, after the overlay has given its
    // frame the focus. With the sheet as context object, the call is dropped if the sheet is
    // destroyed first.
    QTimer::singleShot(0, sheet, [guard, into] {
        if (!guard || !into || !guard->isVisible()) return;
        QWidget* focus = QApplication::focusWidget();
        // Focus in a widget that is neither inside the sheet nor around it belongs to another view
        // and is left there.
        if (focus && focus != guard && !guard->isAncestorOf(focus) && !focus->isAncestorOf(guard)) return;
        // A child of the sheet that already has the focus, such as a field the user clicked, keeps
        // it.
        if (focus && guard->isAncestorOf(focus) && focus != into) return;
        into->setFocus(Qt::OtherFocusReason);
    });
}

// Shown by name (the notification list's surfaces), the invited person's
// views are the same 460 px dialogs that a tap outside does not close.
void giHoldAsDialog(QWidget* sheet) {
    sheet->setProperty("sheetHeld", true);
    sheet->setProperty("sheetMaxWidth", 460.0);
}

// The frame of the invited person's dialog and picker: at most 460 px wide
// and 85 % of the window high, the title bar over a scrolling body (answered).
QVBoxLayout* giClientSheetFrame(QWidget* sheet, QWidget* host, QWidget* titleBar) {
    // The answer is the layout inside the scroll area, not the outer column: rebuild clears and
    // refills it, so the title bar with its close control stays through loading, error and
    // content. Strong focus lets the sheet itself hold the keyboard focus, without which its
    // keyPressEvent would not see Escape.
    giSheetWidth(sheet, host, 460);
    sheet->setFocusPolicy(Qt::StrongFocus);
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

// A person's avatar in the row and the name over "@username" (when that says
// more than the name); answers the column of texts, for more lines under them.
QVBoxLayout* giPersonTexts(QHBoxLayout* row, const QString& picture, const QString& name, const QString& username,
                           double avatarRadius, double nameSize, int nameWeight, const char* nameObject, double usernameSize) {
    // The avatar goes into the row at once, but the text column is returned without a parent: the
    // caller must add it to the row, or it is neither shown nor owned.
    row->addWidget(giAvatar(picture, name, avatarRadius));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(giLabel(name, nameSize, nameWeight, ClientColors::textPrimary(), nameObject));
    // The handle is left out when the backend gave none, or when the name shown is the username
    // itself.
    if (!username.isEmpty() && username != name)
        texts->addWidget(giLabel(QStringLiteral("@") + username, usernameSize, 400, ClientColors::textSecondary()));
    return texts;
}

}  // namespace

// ============================================================================
// Shared texts and rules
// ============================================================================

namespace gym_invites {

// The dash marks a price that is missing or not a JSON number; a zero is still written as a price.
// The billing interval is appended in the backend's own words, so "month" ends the text in " /
// month".
QString offerPriceText(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1String("price"));
    if (!price.isDouble()) return QString::fromUtf8("—");
    QString text = number_text::priceOfEuros(price.toDouble());
    const QString interval = giText(plan, "billing_interval");
    if (!interval.isEmpty()) text += QStringLiteral(" / ") + interval;
    return text;
}

// Unlike in offerPriceText, a missing price gives an empty text, which lets the picker drop that
// part of its summary.
QString pickerPriceText(const QJsonObject& plan) {
    const QJsonValue price = plan.value(QLatin1String("price"));
    if (!price.isDouble()) return QString();
    const QJsonValue duration = plan.value(QLatin1String("duration_months"));
    // The plan's months decide the suffix: 3 gives " / 3 mesi". Without a duration, a "monthly"
    // billing type counts as 1 and gives "/mese", and anything else counts as 12, which like other
    // lengths outside 1, 3 and 6 adds no suffix.
    const int months = duration.isDouble() ? json::clampToInt(duration.toDouble())
                       : giText(plan, "billing_type") == QLatin1String("monthly") ? 1
                                                                                   : 12;
    QString suffix;
    if (months == 1) suffix = AppLang::t(QStringLiteral("/mese"));
    else if (months == 3) suffix = AppLang::t(QStringLiteral(" / 3 mesi"));
    else if (months == 6) suffix = AppLang::t(QStringLiteral(" / 6 mesi"));
    return number_text::priceOfEuros(price.toDouble()) + suffix;
}

// Looks for the backend's own words in the "detail" of the error body, which comes either as a
// text or as an object with a "message". An empty text, another shape, a body that is not an
// object, a failure that is not an HTTP error and a null pointer all give the general sentence, so
// the toast has words in each case.
QString humanizeSendError(std::exception_ptr error) {
    const QString fallback = QStringLiteral("Impossibile inviare l'invito");
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (!e.response() || !e.response()->data.isObject()) return fallback;
        const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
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

// The narrower counterpart of humanizeSendError: a "detail" that is a non-empty text wins, and an
// object there is passed over for the caller's fallback.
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

// Maps the backend's status to a stage of the waiting sheet. "accepted" splits in two by whether
// paperworkSignedAt holds any text; the text itself is not parsed. "pending" and unknown statuses
// give no stage, so an update with them leaves the sheet as it is.
std::optional<QString> waitingStageFor(const QString& status, const QString& paperworkSignedAt) {
    if (status == QLatin1String("cancelled")) return QStringLiteral("cancelled");
    if (status == QLatin1String("rejected")) return QStringLiteral("rejected");
    if (status == QLatin1String("completed")) return QStringLiteral("completed");
    if (status == QLatin1String("accepted"))
        return paperworkSignedAt.isEmpty() ? QStringLiteral("accepted") : QStringLiteral("paperwork_signed");
    return std::nullopt;
}

// Orders the stages so that updates can be held to moving forward. The endings share rank 3, so
// under the strict comparison in applyStatusUpdate the first one shown is kept: "cancelled" after
// "rejected" changes nothing.
int waitingStageRank(const QString& stage) {
    if (stage == QLatin1String("pending")) return 0;
    if (stage == QLatin1String("accepted")) return 1;
    if (stage == QLatin1String("paperwork_signed")) return 2;
    return 3;  // how it ended
}

// The invited person's scale, with other stage names than the desk's. An empty stage counts as
// pending, and an unlisted one ranks past payment and so is taken as progress. The dialog compares
// with greater or equal, which lets a read of the same stage refresh the record.
int clientStageRank(const QString& stage) {
    if (stage.isEmpty() || stage == QLatin1String("pending")) return 0;
    if (stage == QLatin1String("awaiting_paperwork")) return 1;
    if (stage == QLatin1String("awaiting_payment")) return 2;
    return 3;
}

}  // namespace gym_invites

namespace gi = gym_invites;

// ============================================================================
// The desk's invitation sheet
// ============================================================================

InviteExistingUserSheet::InviteExistingUserSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext) {
    // Both steps are built once and shown in turn by rebuild, so a message written for one person
    // is still there after the desk picks another. What changes goes into the slots
    // m_resultsColumn, m_personSlot and m_planSlot. The plans load from the start, so the wait for
    // them overlaps with the search.
    setObjectName(QStringLiteral("inviteExistingSheet"));
    giSheetWidth(this, hostContext, 520);
    setMaximumHeight(int(giWindowHeight(hostContext) * 0.7));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 8, 20, 20);
    column->setSpacing(px(6));
    m_title = giLabel(QString(), 18, 800, ClientColors::textPrimary(), "inviteExistingTitle");
    QPointer<InviteExistingUserSheet> self(this);
    column->addWidget(giTitleBar(m_title, [self] { if (self) OverlayRoute::pop(self); }, "inviteExistingClose"));
    m_hint = giLabel(QString(), 13, 400, ClientColors::textSecondary(), "inviteExistingHint");
    column->addWidget(m_hint);
    column->addSpacing(px(6));

    auto* inner = new QWidget();
    auto* steps = new QVBoxLayout(inner);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);

    // Search step: the field stays for the whole life of the sheet.
    m_searchStep = new QWidget();
    auto* search = new QVBoxLayout(m_searchStep);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(px(8));
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setSpacing(px(8));
    m_query = formField(QString::fromUtf8("username o email…"));
    m_query->setObjectName(QStringLiteral("inviteExistingQuery"));
    m_query->setAccessibleName(QStringLiteral("Username o email"));
    connect(m_query, &QLineEdit::returnPressed, this, [self] {
        if (self) platform::runDetached(self->search());
    });
    fieldRow->addWidget(m_query, 1);
    auto* button = new AppActionIconButton(AppIcons::search, [self] {
        if (self) platform::runDetached(self->search());
    });
    button->setObjectName(QStringLiteral("inviteExistingSearch"));
    m_searchButton = button;
    fieldRow->addWidget(m_searchButton);
    m_searchSpinner = giSpinner();
    m_searchSpinner->setObjectName(QStringLiteral("inviteExistingSearching"));
    fieldRow->addWidget(m_searchSpinner);
    search->addLayout(fieldRow);
    m_resultsColumn = new QVBoxLayout();
    m_resultsColumn->setSpacing(px(6));
    search->addLayout(m_resultsColumn);
    steps->addWidget(m_searchStep);

    // Confirm step: the person, the plans, the message and the send button.
    m_confirmStep = new QWidget();
    auto* confirm = new QVBoxLayout(m_confirmStep);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(px(12));
    m_personSlot = new QVBoxLayout();
    confirm->addLayout(m_personSlot);
    m_planSlot = new QVBoxLayout();
    confirm->addLayout(m_planSlot);
    m_message = formTextArea(QStringLiteral("Messaggio (opzionale, es. \"Ti aspettiamo!\")"), QString(), 3, 200);
    m_message->setObjectName(QStringLiteral("inviteExistingMessage"));
    m_message->setAccessibleName(QStringLiteral("Messaggio"));
    confirm->addWidget(m_message);
    m_sendButton = new AppActionButton(QStringLiteral("Invia invito"), [self] {
        if (self) platform::runDetached(self->send());
    }, AppActionVariant::primary);
    m_sendButton->setObjectName(QStringLiteral("inviteExistingSend"));
    confirm->addWidget(m_sendButton, 0, Qt::AlignRight);
    steps->addWidget(m_confirmStep);
    steps->addStretch(1);
    column->addWidget(giScroller(inner), 1);

    rebuild();
    platform::runDetached(loadPlans());
}

void InviteExistingUserSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The field takes the focus once the sheet is on screen.
    if (m_focused) return;
    // Marked once, so a later show event does not pull the focus back to the search field.
    m_focused = true;
    giFocusWhenShown(this, m_query);
}

// Runs detached from the constructor. The container is read before the wait and the sheet is
// reached through self after it, because closing the sheet does not stop the request.
QCoro::Task<void> InviteExistingUserSheet::loadPlans() {
    QPointer<InviteExistingUserSheet> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        QList<QJsonObject> plans = co_await service->getGymSubscriptionPlans();
        if (!self) co_return;
        self->m_plans = plans;
        self->m_plansLoading = false;
        // With a single plan there is nothing to choose: it is preselected, and send works without
        // a tap on it.
        if (plans.size() == 1) self->m_planId = giText(plans.first(), "id");
    } catch (...) {
        if (!self) co_return;
        self->m_plansLoading = false;
        self->m_plansError = QStringLiteral("Impossibile caricare i piani della palestra");
    }
    self->rebuild();
}

QCoro::Task<void> InviteExistingUserSheet::search() {
    const QString query = m_query->text().trimmed();
    // Counted after trimming, so " ab " is too short. Earlier results are dropped as well, since
    // they would not belong to the text now in the field.
    if (query.size() < 3) {
        m_info = QStringLiteral("Digita almeno 3 caratteri (username o email completi)");
        m_results.clear();
        rebuild();
        co_return;
    }
    // One search runs at a time, or two answers would race for the same list. The request uses the
    // trimmed copy taken above, so typing on meanwhile does not alter it.
    if (m_searching) co_return;
    QPointer<InviteExistingUserSheet> self(this);
    m_searching = true;
    m_info.reset();
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        QList<QJsonObject> found = co_await service->searchUsersToInvite(query);
        if (!self) co_return;
        self->m_results = found;
        self->m_searching = false;
        // An empty answer is not a failure; the message names the query as it was sent, not what
        // the field holds by now.
        if (found.isEmpty())
            self->m_info = QStringLiteral("Nessun utente trovato per \"") + query +
                           QStringLiteral("\". Verifica che username o email siano corretti.");
    } catch (...) {
        if (!self) co_return;
        self->m_searching = false;
        self->m_info = QStringLiteral("Errore nella ricerca");
    }
    self->rebuild();
}

void InviteExistingUserSheet::pick(const QJsonObject& person) {
    // A selection switches rebuild to the confirm step. The people found stay in m_results, so
    // going back shows them again without a new request.
    m_selected = person;
    rebuild();
}

void InviteExistingUserSheet::backToSearch() {
    m_selected.reset();
    rebuild();
}

void InviteExistingUserSheet::selectPlan(const QString& id) {
    m_planId = id;
    rebuild();
}

// Sends the invitation, closes the sheet and goes on to the waiting sheet. What is needed later is
// copied out before the wait: the selection can still be changed while the request runs, and the
// container and host are used after the sheet is popped.
QCoro::Task<void> InviteExistingUserSheet::send() {
    if (!m_selected || m_sending) co_return;
    if (!m_planId) {
        giToast(this, QStringLiteral("Seleziona un piano da offrire"), true);
        co_return;
    }
    QPointer<InviteExistingUserSheet> self(this);
    m_sending = true;
    rebuild();
    const QString inviteeId = giText(*m_selected, "user_id");
    const QString username = giText(*m_selected, "username");
    const QString typed = m_message->toPlainText().trimmed();
    const std::optional<QString> message = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const QString planId = *m_planId;
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = m_host;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await service->sendGymInvite(inviteeId, message, planId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        self->m_sending = false;
        self->rebuild();
        giToast(self, gi::humanizeSendError(failure), true);
        co_return;
    }
    // Placed before the test of self: the invitation exists even if the sheet was closed
    // meanwhile, so the desk's list has to be read again either way.
    container->invalidate(staffOutgoingInvitesProvider);
    if (!self) co_return;
    const QString inviteId = giText(reply, "invite_id");
    OverlayRoute::pop(self);
    if (!host) co_return;
    // Without an id there is nothing for a waiting sheet to follow, so a short notice says that
    // the invitation went out.
    if (!inviteId.isEmpty())
        platform::runDetached(showStaffInviteWaitingSheet(host, *container, inviteId,
                                                          username.isEmpty() ? QStringLiteral("l'utente") : username));
    else
        chat_sheet::showSnack(host, QStringLiteral("Invito inviato!"));
}

QWidget* InviteExistingUserSheet::resultTile(const QJsonObject& person) {
    // A flag counts when it is a JSON true; a missing or null one reads as false. Members and
    // people already invited are shown without an action. A member of another gym can still be
    // picked, and the status line tells the desk so.
    const bool member = person.value(QLatin1String("is_member_of_this_gym")) == QJsonValue(true);
    const bool invited = person.value(QLatin1String("is_already_invited")) == QJsonValue(true);
    const bool otherGym = person.value(QLatin1String("has_gym")) == QJsonValue(true);
    const bool pickable = !member && !invited;
    QPointer<InviteExistingUserSheet> self(this);
    std::function<void()> action;
    if (pickable)
        action = [self, person] {
            if (self) self->pick(person);
        };
    auto* tile = new GiTile(ClientColors::fg(0.03), ClientColors::border(), action);
    tile->setObjectName(QStringLiteral("inviteExistingResult"));
    tile->setProperty("pickable", pickable);
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 12, 10);
    row->setSpacing(px(10));
    QVBoxLayout* texts = giPersonTexts(row, giText(person, "profile_picture"), staffLabel(person, QStringLiteral("Utente")),
                                       giText(person, "username"), 18, 14, 700, "inviteExistingResultName", 12);
    QString status;
    QColor tone;
    if (member) status = QString::fromUtf8("Già membro di questa palestra"), tone = ClientColors::success();
    else if (invited) status = QStringLiteral("Invito già inviato"), tone = ClientColors::warningText();
    else if (otherGym) status = QStringLiteral("Membro di un'altra palestra"), tone = ClientColors::danger();
    if (!status.isEmpty()) texts->addWidget(giLabel(status, 12, 600, tone, "inviteExistingResultStatus"));
    row->addLayout(texts, 1);
    if (pickable) row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textSecondary()));
    return tile;
}

QWidget* InviteExistingUserSheet::personHeader(const QJsonObject& person) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    // giPersonTexts puts the avatar into the row while the argument is evaluated, so it stands
    // before the column that addLayout then appends.
    row->addLayout(giPersonTexts(row, giText(person, "profile_picture"), staffLabel(person, QStringLiteral("Utente")),
                                 giText(person, "username"), 24, 16, 800, "inviteExistingPerson", 12.5),
                   1);
    QPointer<InviteExistingUserSheet> self(this);
    auto* change = new AppActionButton(QStringLiteral("Cambia"), [self] {
        if (self) self->backToSearch();
    });
    change->setTone(AppColors::primary(), AppToneStyle::text);
    change->setObjectName(QStringLiteral("inviteExistingChange"));
    row->addWidget(change);
    return box;
}

// Answers one widget for the plan slot: the spinner, the error, the notice for a gym without
// plans, or the list. The order matters, because m_plans is also empty while loading and after a
// failure, and the notice would then ask the desk to create a plan it may already have.
QWidget* InviteExistingUserSheet::planPicker() {
    if (m_plansLoading) {
        QWidget* spin = giSpinner();
        spin->setObjectName(QStringLiteral("inviteExistingPlansLoading"));
        return spin;
    }
    if (m_plansError) return giLabel(*m_plansError, 13, 600, ClientColors::danger(), "inviteExistingPlansError");
    if (m_plans.isEmpty()) {
        auto* card = giCard(colors::withAlpha(ClientColors::warning(), 0.14));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 12, 10);
        inner->addWidget(giLabel(QStringLiteral("Nessun piano attivo. Crea un piano dalla dashboard prima di invitare utenti."), 13,
                                 600, ClientColors::textPrimary(), "inviteExistingNoPlans"));
        return card;
    }
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(giLabel(QStringLiteral("Piano offerto"), 12.5, 700, ClientColors::textSecondary()));
    auto* list = new QWidget();
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(px(6));
    QPointer<InviteExistingUserSheet> self(this);
    for (const QJsonObject& plan : std::as_const(m_plans)) {
        const QString id = giText(plan, "id");
        const bool selected = m_planId && *m_planId == id;
        auto* tile = new GiTile(selected ? colors::withAlpha(AppColors::primary(), 0.12) : ClientColors::fg(0.03),
                                selected ? AppColors::primary() : ClientColors::border(), [self, id] {
                                    if (self) self->selectPlan(id);
                                });
        tile->setObjectName(QStringLiteral("inviteExistingPlan"));
        tile->setProperty("planId", id);
        tile->setProperty("selected", selected);
        auto* row = new QHBoxLayout(tile);
        ui::padding(row, 12, 8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        const QString name = giText(plan, "name");
        texts->addWidget(giLabel(name.isEmpty() ? QStringLiteral("Piano") : name, 14, 700, ClientColors::textPrimary()));
        texts->addWidget(giLabel(gi::offerPriceText(plan), 12.5, 500,
                                 selected ? AppColors::primary() : ClientColors::textSecondary(), "inviteExistingPlanPrice"));
        row->addLayout(texts, 1);
        if (selected) row->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary()));
        // Read as the plan, its price and, for the one offered, that it is chosen.
        tile->setAccessibleName((name.isEmpty() ? QStringLiteral("Piano") : name) + QStringLiteral(", ") + gi::offerPriceText(plan) +
                                (selected ? QStringLiteral(", scelto") : QString()));
        tiles->addWidget(tile);
    }
    auto* scroll = giScroller(list);
    scroll->setMaximumHeight(px(232));
    // The minimum is the list's own height up to the cap, so a short list is not squeezed and a
    // long one scrolls. Three tiles of 50 with gaps of 6 need 162 and show whole; six need 330 and
    // stop at 232.
    scroll->setMinimumHeight(std::min(px(232), list->sizeHint().height()));
    column->addWidget(scroll);
    return box;
}

// Draws the sheet from its members; the other methods change those and then call this. m_selected
// alone decides the step, and the slots are emptied on both paths, so no person or plan of an
// earlier state is left in the hidden step.
void InviteExistingUserSheet::rebuild() {
    const bool confirm = m_selected.has_value();
    m_title->setText(confirm ? QStringLiteral("Conferma invito") : QStringLiteral("Invita utente esistente"));
    m_hint->setText(confirm ? QString::fromUtf8("L'utente riceverà una notifica e dovrà accettare per essere aggiunto alla palestra.")
                            : QString::fromUtf8("Cerca per username o email completi (no parziali). L'utente riceverà una notifica per accettare."));
    m_searchStep->setVisible(!confirm);
    m_confirmStep->setVisible(confirm);
    // Button and spinner share the place beside the field, one visible at a time; hiding the
    // button also takes away a second click.
    m_searchButton->setVisible(!m_searching);
    m_searchSpinner->setVisible(m_searching);
    ui::clear(m_resultsColumn);
    if (m_info) {
        QLabel* info = giLabel(*m_info, 13, 500, ClientColors::textSecondary(), "inviteExistingInfo");
        info->setAlignment(Qt::AlignCenter);
        m_resultsColumn->addWidget(info);
    }
    if (!confirm)
        for (const QJsonObject& person : std::as_const(m_results)) m_resultsColumn->addWidget(resultTile(person));
    ui::clear(m_personSlot);
    ui::clear(m_planSlot);
    if (confirm) {
        m_personSlot->addWidget(personHeader(*m_selected));
        m_planSlot->addWidget(planPicker());
    }
    // The send button is kept between rebuilds, so its busy look has to be set and cleared on each
    // pass.
    m_sendButton->setBusy(m_sending);
}

QCoro::Task<void> showInviteExistingUserSheet(QWidget* context, core::ProviderContainer& container) {
    return giOpen(context, container, [](core::ProviderContainer& c, QWidget* host) { return new InviteExistingUserSheet(c, host); }, true, 520);
}

// ============================================================================
// The desk's waiting sheet
// ============================================================================

StaffInviteWaitingSheet::StaffInviteWaitingSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId,
                                                 QString inviteeName, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)), m_name(std::move(inviteeName)) {
    // Draws the first stage at once, then follows the invitation on two paths that meet in
    // applyStatusUpdate: frames from the socket, and a read of the outgoing invitations at each
    // kPollIntervalMs. The reads keep the sheet working without a live connection, which is why a
    // failure to get the socket is logged and goes no further.
    setObjectName(QStringLiteral("inviteWaitingSheet"));
    giSheetWidth(this, hostContext, 460);
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 24, 12, 24, 24);
    column->setSpacing(0);
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_body);
    rebuild();
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Invites] no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket)
        connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &StaffInviteWaitingSheet::onFrame);
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { platform::runDetached(pollOnce()); });
    m_timer->start(gi::kPollIntervalMs);
}

StaffInviteWaitingSheet::~StaffInviteWaitingSheet() {
    // Cuts the frames off while the members still exist; Qt's own disconnect would come later, in
    // the QObject base destructor.
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
}

void StaffInviteWaitingSheet::onFrame(const QJsonObject& frame) {
    if (giText(frame, "invite_id") != m_id) return;
    const QJsonValue reason = frame.value(QLatin1String("reason"));
    applyStatusUpdate(giText(frame, "status"), giText(frame, "paperwork_signed_at"),
                      reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt);
}

// The gate for socket frames, timed reads and the desk's own confirmation. An update counts when
// its stage ranks above the one shown: with "paperwork_signed" (2) on screen, a late read saying
// "accepted" (1) is dropped, and so is a repeat of the same stage.
void StaffInviteWaitingSheet::applyStatusUpdate(const QString& status, const QString& paperworkSignedAt,
                                                std::optional<QString> rejectReason) {
    const std::optional<QString> next = gi::waitingStageFor(status, paperworkSignedAt);
    if (!next) return;
    // The one exception to the rank rule. A timed read can report "rejected" before the frame
    // does, and pollOnce passes no reason; the frame that follows has the same rank and is let
    // through to add it. Once m_reason is set, further ones are dropped.
    const bool reasonNews = *next == QLatin1String("rejected") && m_stage == QLatin1String("rejected") && rejectReason &&
                            !rejectReason->trimmed().isEmpty() && !m_reason;
    if (gi::waitingStageRank(*next) <= gi::waitingStageRank(m_stage) && !reasonNews) return;
    if (*next != m_stage) core::logLine(QStringLiteral("[Invites] waiting sheet of ") + m_id + QStringLiteral(": ") + *next);
    m_stage = *next;
    if (m_stage == QLatin1String("rejected") && rejectReason && !rejectReason->trimmed().isEmpty()) m_reason = rejectReason;
    rebuild();
}

QCoro::Task<void> StaffInviteWaitingSheet::pollOnce() {
    // The timer keeps ticking while a read is slow; the flag lets one run at a time and drops the
    // ticks in between.
    if (m_polling) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    m_polling = true;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // No value means that the read failed, an empty list that it worked and found nothing. In both
    // cases the stage stays as it is and the next tick reads again.
    std::optional<QList<QJsonObject>> invites;
    try {
        invites = co_await service->getOutgoingGymInvites();
    } catch (...) {
        core::logLine(QStringLiteral("[Invites] waiting sheet poll failed: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    self->m_polling = false;
    if (!invites) co_return;
    // An invitation that is no longer in the list changes nothing here; how it ended then has to
    // come by a frame.
    for (const QJsonObject& invite : std::as_const(*invites))
        if (giText(invite, "id") == self->m_id)
            self->applyStatusUpdate(giText(invite, "status"), giText(invite, "paperwork_signed_at"), std::nullopt);
}

// Asks first, then tells the backend that the papers are signed. The busy mark is set after the
// answer, so declining leaves nothing to undo.
QCoro::Task<void> StaffInviteWaitingSheet::confirmPaperwork() {
    if (m_busy) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    ConfirmDialogOptions ask;
    ask.confirmLabel = QString::fromUtf8("Sì, confermo");
    ask.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Conferma documenti");
    const QString text = m_name + QStringLiteral(" ha firmato i documenti?\n\nDopo la conferma riceverà la richiesta di pagamento.");
    // The task in a local: a by-value argument inside the co_await expression would be destroyed twice (GCC 12).
    QCoro::Task<std::optional<bool>> question = showConfirmDialog(this, title, text, ask);
    const std::optional<bool> yes = co_await std::move(question);
    // Checked again after the question: while it was open the sheet may have gone, or another
    // request may have begun. No value means that the dialog ended without an answer, which counts
    // as a no.
    if (!self || !yes || !*yes || self->m_busy) co_return;
    self->m_busy = true;
    self->rebuild();
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, m_id, true);
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    self->m_busy = false;
    if (failure) {
        self->rebuild();
        giToast(self, gi::detailOr(failure, QStringLiteral("Errore nella conferma")), true);
        co_return;
    }
    // Moves the sheet on without waiting for a frame or a read. Any non-empty text would do as the
    // second argument, since waitingStageFor looks at nothing but whether it is empty.
    self->applyStatusUpdate(QStringLiteral("accepted"), QStringLiteral("confirmed"), std::nullopt);
    // applyStatusUpdate returns before its own rebuild when a frame has already brought this stage
    // or a later one; this call draws the sheet in that case too.
    self->rebuild();
}

// The sheet stays open and busy until the backend agrees. On success the busy mark is left set
// because the sheet closes. The notice goes to the host, copied beforehand, as the sheet may be
// destroyed by its own pop.
QCoro::Task<void> StaffInviteWaitingSheet::cancelInvite() {
    if (m_busy) co_return;
    QPointer<StaffInviteWaitingSheet> self(this);
    m_busy = true;
    rebuild();
    QPointer<QWidget> host = m_host;
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, m_id, false);
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    if (failure) {
        self->m_busy = false;
        self->rebuild();
        giToast(self, gi::detailOr(failure, QStringLiteral("Errore nell'annullamento")), true);
        co_return;
    }
    OverlayRoute::pop(self);
    if (host) chat_sheet::showSnack(host, QStringLiteral("Invito annullato"));
}

// Replaces the whole body with a box for the current stage. No control is carried over from the
// last one, so each takes its busy look from m_busy here. The last branch of the texts serves
// "cancelled" and any stage not named above it.
void StaffInviteWaitingSheet::rebuild() {
    ui::clear(m_body);
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("inviteWaitingStage"));
    box->setProperty("stage", m_stage);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    // The grab handle belongs to the bottom sheet form; showStaffInviteWaitingSheet tests the
    // width against the same limit when it chooses between the two forms.
    const bool wide = WindowMetrics::logicalWidth(m_host ? m_host.data() : this) >= gi::kWaitingDialogMinWidth;
    if (!wide) column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);

    QWidget* visual = nullptr;
    QString title;
    QString text;
    if (m_stage == QLatin1String("pending")) {
        visual = giSpinner(36);
        title = QStringLiteral("Invito inviato");
        text = m_name + QString::fromUtf8(" riceverà la notifica.\nQuesta finestra si aggiornerà appena risponde.");
    } else if (m_stage == QLatin1String("accepted")) {
        visual = new AppGlyphIcon(AppIcons::tickCircle, 44, ClientColors::success());
        title = QStringLiteral("Invito accettato");
        text = m_name + QString::fromUtf8(" è pronto. Fai firmare i documenti, poi conferma qui.");
    } else if (m_stage == QLatin1String("paperwork_signed")) {
        visual = new AppGlyphIcon(AppIcons::wallet, 44, AppColors::primary());
        title = QStringLiteral("Documenti confermati");
        text = m_name + QString::fromUtf8(" sta scegliendo come pagare.\nPuoi chiudere — riceverai una notifica al completamento.");
    } else if (m_stage == QLatin1String("rejected")) {
        visual = new AppGlyphIcon(AppIcons::close, 44, ClientColors::danger());
        title = QStringLiteral("Invito rifiutato");
        text = m_reason ? QStringLiteral("Motivo: ") + *m_reason : m_name + QStringLiteral(" ha rifiutato l'invito.");
    } else if (m_stage == QLatin1String("completed")) {
        visual = new AppGlyphIcon(AppIcons::tickCircle, 44, ClientColors::success());
        title = QStringLiteral("Iscrizione completata");
        text = m_name + QString::fromUtf8(" è ora membro della palestra.");
    } else {
        visual = new AppGlyphIcon(AppIcons::close, 44, ClientColors::textTertiary());
        title = QStringLiteral("Invito annullato");
        text = QString::fromUtf8("L'invito è stato annullato.");
    }
    column->addSpacing(px(8));
    column->addWidget(visual, 0, Qt::AlignHCenter);
    QLabel* heading = giLabel(title, 19, 800, ClientColors::textPrimary(), "inviteWaitingTitle");
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* body = giLabel(text, 14, 400, ClientColors::textSecondary(), "inviteWaitingText");
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    column->addSpacing(px(8));

    QPointer<StaffInviteWaitingSheet> self(this);
    const auto closeSheet = [self] {
        if (self) OverlayRoute::pop(self);
    };
    // The two stages in which this sheet lets the desk withdraw the invitation. In the others,
    // closing is the one control left.
    const bool running = m_stage == QLatin1String("pending") || m_stage == QLatin1String("accepted");
    if (m_stage == QLatin1String("accepted")) {
        auto* confirm = new AppActionButton(QStringLiteral("Conferma documenti"), [self] {
            if (self) platform::runDetached(self->confirmPaperwork());
        }, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("inviteWaitingConfirm"));
        confirm->setBusy(m_busy);
        column->addWidget(confirm);
    }
    if (running) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla invito"), [self] {
            if (self) platform::runDetached(self->cancelInvite());
        });
        cancel->setTone(ClientColors::danger(), AppToneStyle::text);
        cancel->setObjectName(QStringLiteral("inviteWaitingCancel"));
        // While a request runs, confirm shows its busy look and cancel is disabled, so that the
        // two are not sent side by side.
        cancel->setEnabledOverride(!m_busy);
        column->addWidget(cancel);
        // Closing leaves the invitation running: the desk's list of invitations picks it up.
        auto* later = new AppActionButton(QStringLiteral("Chiudi"), closeSheet);
        later->setTone(ClientColors::textSecondary(), AppToneStyle::text);
        later->setObjectName(QStringLiteral("inviteWaitingClose"));
        column->addWidget(later);
    } else {
        auto* done = new AppActionButton(QStringLiteral("Chiudi"), closeSheet, AppActionVariant::primary);
        done->setObjectName(QStringLiteral("inviteWaitingClose"));
        column->addWidget(done);
    }
    m_body->addWidget(box);
}

QCoro::Task<void> showStaffInviteWaitingSheet(QWidget* hostContext, core::ProviderContainer& container, QString inviteId,
                                              QString inviteeName) {
    if (!hostContext) co_return;
    QPointer<QWidget> host(hostContext);
    core::ProviderContainer* c = &container;
    const bool asDialog = WindowMetrics::logicalWidth(hostContext->window()) >= gi::kWaitingDialogMinWidth;
    std::function<QWidget*()> build = [host, c, inviteId, inviteeName] {
        return new StaffInviteWaitingSheet(*c, host.data(), inviteId, inviteeName);
    };
    co_await giPresent(hostContext, build, asDialog, false);
}

// ============================================================================
// The desk's outgoing invitations
// ============================================================================

OutgoingInvitesSheet::OutgoingInvitesSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext) {
    // The rows come from the state of staffOutgoingInvitesProvider, and the watch redraws when it
    // changes; between two reads, socket frames patch the rows already held. The watch is set last
    // because its callback uses the spinner, the note and the list.
    setObjectName(QStringLiteral("outgoingInvitesSheet"));
    giSheetWidth(this, hostContext, 560);
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 12, 20, 20);
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);
    column->addWidget(chat_sheet::sheetTitle(QStringLiteral("Inviti inviati")));
    m_spinner = giSpinner(28);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_note = giLabel(QString(), 14, 500, ClientColors::textSecondary(), "outgoingInvitesNote");
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setContentsMargins(0, px(32), 0, px(32));
    column->addWidget(m_note);
    m_rows = new LazyRowList();
    m_rows->setObjectName(QStringLiteral("outgoingInvitesList"));
    ui::clearScrollBackground(m_rows);
    column->addWidget(m_rows, 1);
    // At most 75 % of the window: the list takes what the title leaves.
    m_rows->setMaximumHeight(std::max(px(120), int(giWindowHeight(hostContext) * 0.75) - px(110)));
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Invites] no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket) connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &OutgoingInvitesSheet::applyFrame);
    m_container.watch(staffOutgoingInvitesProvider, this, [this](const auto&) { showState(); });
}

void OutgoingInvitesSheet::showState() {
    // A value is shown whatever else the state holds, so rows do not give way to a spinner or an
    // error while there is something to show. Without one, an error counts once no load is
    // running; an error with a new load under way shows the spinner.
    const auto state = m_container.read(staffOutgoingInvitesProvider);
    if (state.hasValue()) {
        showInvites(state.value());
        return;
    }
    const bool failed = state.hasError() && !state.isLoading();
    m_spinner->setVisible(!failed);
    m_note->setVisible(failed);
    m_note->setText(QStringLiteral("Errore nel caricamento"));
    if (failed) {
        m_records.clear();
        showRows();
    }
}

void OutgoingInvitesSheet::showInvites(const QList<QJsonObject>& invites) {
    // The provider's list replaces the held one whole, including what applyFrame had patched into
    // it. An empty list hides the rows and shows the note in their place.
    m_records = invites;
    m_spinner->setVisible(false);
    m_note->setVisible(m_records.isEmpty());
    m_note->setText(QStringLiteral("Nessun invito in attesa."));
    showRows();
}

void OutgoingInvitesSheet::showRows() {
    QList<LazyRowList::Row> rows;
    rows.reserve(m_records.size());
    QPointer<OutgoingInvitesSheet> self(this);
    for (const QJsonObject& record : std::as_const(m_records)) {
        const QString id = giText(record, "id");
        // What a row shows is in its key: a change of any of it builds the row again.
        const QString key = id + QLatin1Char('|') + giText(record, "status") + QLatin1Char('|') +
                            giText(record, "paperwork_signed_at") + QLatin1Char('|') + giText(record, "invitee_username") +
                            QLatin1Char('|') + giText(record, "invitee_name") + QLatin1Char('|') +
                            giText(record, "invitee_profile_picture") + (m_busy.contains(id) ? QStringLiteral("|busy") : QString());
        // The row is 84 high and the tile that buildRow puts in it 76, both before scaling, which
        // leaves 8 as the gap between rows. The builder holds its own copy of the record, so it
        // does not depend on m_records, and gives an empty widget if the sheet is gone.
        rows.append({key, [](int) { return 84; }, [self, record]() -> QWidget* { return self ? self->buildRow(record) : new QWidget(); }, {}});
    }
    m_rows->setRows(std::move(rows));
    // The minimum follows the content up to the maximum set in the constructor. In a window 800
    // high, with px leaving numbers as they are, that maximum is 600 less 110, so 490, and a
    // longer list scrolls.
    m_rows->setMinimumHeight(std::min(m_rows->maximumHeight(), px(m_rows->contentHeight())));
    m_rows->setVisible(!m_records.isEmpty());
}

// Patches status and signing time into the held record, so that "Documenti da firmare" turns into
// "In attesa di pagamento" before the list is read again. A frame whose id is not in the list
// changes nothing.
void OutgoingInvitesSheet::applyFrame(const QJsonObject& frame) {
    const QString id = giText(frame, "invite_id");
    const QString status = giText(frame, "status");
    // One that left the invitations in progress goes with the reload the frame also asks for.
    if (status != QLatin1String("pending") && status != QLatin1String("accepted")) return;
    for (QJsonObject& record : m_records) {
        if (giText(record, "id") != id) continue;
        record.insert(QStringLiteral("status"), status);
        record.insert(QStringLiteral("paperwork_signed_at"), frame.value(QLatin1String("paperwork_signed_at")));
        showRows();
        return;
    }
}

QWidget* OutgoingInvitesSheet::buildRow(const QJsonObject& record) {
    auto* tile = new GiTile(ClientColors::fg(0.03), ClientColors::border(), {});
    tile->setObjectName(QStringLiteral("outgoingInviteRow"));
    tile->setFixedHeight(px(76));
    const QString id = giText(record, "id");
    tile->setProperty("inviteId", id);
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 12, 10);
    row->setSpacing(px(10));
    const QString username = giText(record, "invitee_username").isEmpty() ? QStringLiteral("Utente") : giText(record, "invitee_username");
    const QString trimmed = giText(record, "invitee_name").trimmed();
    const QString name = trimmed.isEmpty() ? username : trimmed;
    QVBoxLayout* texts = giPersonTexts(row, giText(record, "invitee_profile_picture"), name, username, 18, 14, 700, "outgoingInviteName", 12);
    const QString status = giText(record, "status").isEmpty() ? QStringLiteral("pending") : giText(record, "status");
    const bool signedPaperwork = !giText(record, "paperwork_signed_at").isEmpty();
    QString line;
    QColor tone;
    // Three phases come from two fields: accepted and signed waits for payment, accepted and
    // unsigned waits for signatures, and the rest reads as waiting for an answer. A missing status
    // was turned into "pending" above.
    if (status == QLatin1String("accepted") && signedPaperwork) line = QStringLiteral("In attesa di pagamento"), tone = ClientColors::success();
    else if (status == QLatin1String("accepted")) line = QStringLiteral("Documenti da firmare"), tone = AppColors::primary();
    else line = QStringLiteral("In attesa"), tone = ClientColors::warningText();
    texts->addWidget(giLabel(line, 12, 700, tone, "outgoingInviteStatus"));
    row->addLayout(texts, 1);
    if (id.isEmpty()) return tile;
    QPointer<OutgoingInvitesSheet> self(this);
    const bool busy = m_busy.contains(id);
    // The spinner takes the place of the buttons, so a row with a request under way offers no
    // second one.
    if (busy) {
        row->addWidget(giSpinner());
        return tile;
    }
    const auto cancel = [self, id] {
        if (self) platform::runDetached(self->cancelRow(id));
    };
    // An accepted invitation can need two controls, so cancel shrinks to an icon with a tooltip
    // there; a pending one has cancel alone and shows it as text.
    if (status == QLatin1String("accepted")) {
        if (!signedPaperwork) {
            auto* confirm = new AppActionButton(QStringLiteral("Conferma"), [self, id, username] {
                if (self) platform::runDetached(self->confirmRow(id, username));
            }, AppActionVariant::primary);
            confirm->setObjectName(QStringLiteral("outgoingInviteConfirm"));
            row->addWidget(confirm);
        }
        AppIconButtonLook look;
        look.danger = true;
        look.ghost = true;
        auto* icon = new AppActionIconButton(AppIcons::close, cancel, look);
        icon->setToolTip(QStringLiteral("Annulla invito"));
        icon->setObjectName(QStringLiteral("outgoingInviteCancel"));
        row->addWidget(icon);
    } else {
        auto* text = new AppActionButton(QStringLiteral("Annulla"), cancel);
        text->setTone(ClientColors::danger(), AppToneStyle::text);
        text->setObjectName(QStringLiteral("outgoingInviteCancel"));
        row->addWidget(text);
    }
    return tile;
}

QCoro::Task<void> OutgoingInvitesSheet::cancelRow(QString id) {
    // Busy is kept per id: several rows can have requests running at once, each row one at a time.
    if (m_busy.contains(id)) co_return;
    QPointer<OutgoingInvitesSheet> self(this);
    m_busy.insert(id);
    // The "|busy" ending changes the row's key, which is what gets the row built again with its
    // spinner; the same call after the wait brings the buttons back.
    showRows();
    QPointer<QWidget> host = m_host;
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, id, false);
    const bool ok = !(co_await std::move(action)).failure;
    if (!self) co_return;
    self->m_busy.remove(id);
    self->showRows();
    if (!ok) {
        giToast(self, QStringLiteral("Impossibile annullare l'invito"), true);
        co_return;
    }
    // The row is not taken out by hand: giDeskAction has marked the provider for reload, and
    // showInvites draws the list that comes back.
    if (host) chat_sheet::showSnack(host, QStringLiteral("Invito annullato"));
}

QCoro::Task<void> OutgoingInvitesSheet::confirmRow(QString id, QString username) {
    if (m_busy.contains(id)) co_return;
    QPointer<OutgoingInvitesSheet> self(this);
    ConfirmDialogOptions ask;
    ask.confirmLabel = QString::fromUtf8("Sì, confermo");
    ask.cancelLabel = QStringLiteral("Annulla");
    const QString title = QStringLiteral("Conferma documenti");
    const QString text = username + QString::fromUtf8(" ha firmato i documenti di iscrizione?\n\nDopo la conferma, riceverà sul "
                                                      "telefono la richiesta di pagamento.");
    // The task in a local: a by-value argument inside the co_await expression would be destroyed twice (GCC 12).
    QCoro::Task<std::optional<bool>> question = showConfirmDialog(this, title, text, ask);
    const std::optional<bool> yes = co_await std::move(question);
    // The set is looked at again because a cancel of the same row may have started while the
    // question was open.
    if (!self || !yes || !*yes || self->m_busy.contains(id)) co_return;
    self->m_busy.insert(id);
    self->showRows();
    QPointer<QWidget> host = m_host;
    QCoro::Task<GiDeskOutcome> action = giDeskAction(&m_container, id, true);
    const std::exception_ptr failure = (co_await std::move(action)).failure;
    if (!self) co_return;
    self->m_busy.remove(id);
    self->showRows();
    if (failure) {
        giToast(self, gi::detailOr(failure, QStringLiteral("Impossibile confermare i documenti")), true);
        co_return;
    }
    if (host) chat_sheet::showSnack(host, QStringLiteral("Documenti confermati"));
}

QCoro::Task<void> showOutgoingInvitesSheet(QWidget* context, core::ProviderContainer& container) {
    // A bottom sheet at every width (its handle says so), dismissible as usual.
    return giOpen(context, container, [](core::ProviderContainer& c, QWidget* host) { return new OutgoingInvitesSheet(c, host); }, true, 560,
                  false);
}

// ============================================================================
// The invited person's dialog
// ============================================================================

namespace {

void giLog(const QString& line) { core::logLine(QStringLiteral("[INVITE-DEBUG/client] ") + line); }

QWidget* giPaymentTile(const char* name, const AppGlyph& glyph, const QString& title, const QString& subtitle,
                       std::function<void()> action, bool reacts, const QColor& subtitleColor = QColor()) {
    // With reacts false the action is dropped before it reaches the tile, and the dimming is set
    // apart, since GiTile does not dim by itself. An empty action also makes the tile unpressable,
    // so a caller has to count that into reacts for the look to match, as the payment picker does
    // with bool(action).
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
    texts->addWidget(giLabel(subtitle, 12, 400, subtitleColor.isValid() ? subtitleColor : ClientColors::textSecondary(),
                             "payTileSubtitle"));
    row->addLayout(texts, 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textSecondary()));
    return tile;
}

}  // namespace

GymInviteSheet::GymInviteSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)) {
    // Frame and timer come before the load, because load ends in rebuild, which fills m_body, and
    // may start m_timer. The rebuild ahead of it puts the spinner up for the time of the read.
    setObjectName(QStringLiteral("gymInviteSheet"));
    giHoldAsDialog(this);
    QLabel* title = giLabel(AppLang::t(QStringLiteral("Invito in palestra")), 16, 800, ClientColors::textPrimary());
    QPointer<GymInviteSheet> self(this);
    m_body = giClientSheetFrame(this, hostContext, giTitleBar(title, [self] { if (self) self->close(); }, "gymInviteClose"));
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, [this] { platform::runDetached(pollOnce()); });
    rebuild();
    try {
        m_socket = m_container.read(websocketServiceProvider);
    } catch (const std::exception& e) {
        giLog(QStringLiteral("no live connection: ") + QString::fromUtf8(e.what()));
    }
    if (m_socket) connect(m_socket.get(), &WebSocketService::gymInviteStatusChanged, this, &GymInviteSheet::onFrame);
    platform::runDetached(load());
}

GymInviteSheet::~GymInviteSheet() { stopLive(); }

QString GymInviteSheet::stage() const {
    // No record yet and a record without a stage both read as "pending", the lowest rank, so the
    // first answer of any stage can replace it.
    const QString s = m_record ? giText(*m_record, "stage") : QString();
    return s.isEmpty() ? QStringLiteral("pending") : s;
}

bool GymInviteSheet::isPolling() const { return m_timer && m_timer->isActive(); }

// Can run twice, from close and again from the destructor: the socket pointer is emptied after the
// disconnect and the timer may be stopped again, so the second call finds nothing left to do. The
// null signal in disconnect cuts every connection from the socket to this sheet.
void GymInviteSheet::stopLive() {
    if (m_timer) m_timer->stop();
    if (m_socket) disconnect(m_socket.get(), nullptr, this, nullptr);
    m_socket.reset();
}

void GymInviteSheet::close() {
    // Serves the close control, Escape, a cancelled or vanished invitation, a refusal and the
    // payment choices. Live updates are cut before the pop, so that no tick or frame starts a read
    // for a sheet that is leaving. Code that follows a call to close has to work on copies, since
    // the sheet may be destroyed by then.
    giLog(QStringLiteral("dialog closed"));
    stopLive();
    OverlayRoute::pop(this);
}

void GymInviteSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    giFocusWhenShown(this, this);  // Escape closes it, wherever the pointer is
}

void GymInviteSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The first read is separate from pollOnce because a failure here has no earlier record to fall
// back on and puts an error in the body. m_reading keeps pollOnce from sending a second request
// beside it.
QCoro::Task<void> GymInviteSheet::load() {
    QPointer<GymInviteSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    ++m_reads;
    m_reading = true;
    try {
        QJsonObject record = co_await service->getGymInvite(m_id);
        if (!self) co_return;
        // A purchase whose outcome stayed unknown is settled by a read that reports the invitation
        // as completed, be it this one or one of pollOnce.
        gym_invite_purchase::settleIfCompleted(self->m_container, self->m_id, record);
        self->m_reading = false;
        self->m_record = record;
        self->m_loading = false;
        giLog(QStringLiteral("loaded, status ") + giText(record, "status") + QStringLiteral(", stage ") + self->stage());
        // In this stage the person waits on this screen for the desk to confirm the papers, so the
        // timer follows it. While the invitation is pending, reads start from the socket's frames.
        if (self->stage() == QLatin1String("awaiting_paperwork")) self->startPolling();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        self->m_reading = false;
        self->m_loading = false;
        self->m_error = gi::detailOr(failure, AppLang::t(QStringLiteral("Invito non disponibile")));
    }
    self->rebuild();
    // A frame that came during this read is answered with one more, as the answer may have been
    // made before the change. After a failure there is no record and the error stays.
    if (self->m_readAgain && self->m_record) {
        self->m_readAgain = false;
        co_await self->pollOnce();
    }
}

void GymInviteSheet::startPolling() {
    m_timer->stop();
    m_timer->start(gi::kPollIntervalMs);
}

void GymInviteSheet::onFrame(const QJsonObject& frame) {
    if (m_transitioning || giText(frame, "invite_id") != m_id) return;
    giLog(QStringLiteral("status frame: ") + giText(frame, "status"));
    // A cancelled invitation ends the dialog without a read. For any other status the frame is
    // just a signal: its content is not merged, and the record is read again.
    if (giText(frame, "status") == QLatin1String("cancelled")) {
        close();
        return;
    }
    if (m_reading) {
        m_readAgain = true;  // one more read once this one is back
        return;
    }
    platform::runDetached(pollOnce());
}

// Reads the invitation again for timer ticks, frames and load's follow-up, one request at a time.
// A frame during a read sets m_readAgain instead of starting another, and the loop goes round once
// more; several frames during one read still cost a single extra read.
QCoro::Task<void> GymInviteSheet::pollOnce() {
    if (m_transitioning || m_reading) co_return;
    QPointer<GymInviteSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QPointer<QWidget> host = m_host;
    do {
        self->m_readAgain = false;
        self->m_reading = true;
        ++self->m_reads;
        std::exception_ptr failure;
        QJsonObject record;
        try {
            record = co_await service->getGymInvite(m_id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->m_reading = false;
        if (self->m_transitioning) co_return;
        if (failure) {
            // Status 410 is HTTP's Gone, so the dialog closes and the message goes to the host,
            // which was copied before the loop. Other failures are logged and leave the shown
            // stage in place.
            if (giStatusCode(failure) == 410) {
                giLog(QStringLiteral("invitation gone (410)"));
                const QString text = gi::detailOr(failure, AppLang::t(QStringLiteral("Invito non più disponibile")));
                self->close();
                giToast(host, text, true);
                co_return;
            }
            giLog(QStringLiteral("poll failed: ") + apiErrorText(failure));
            // In a do-while loop, continue jumps to the condition: a failed read is repeated at
            // once if a frame asked for it, and otherwise waits for the next tick or frame.
            continue;
        }
        gym_invite_purchase::settleIfCompleted(self->m_container, self->m_id, record);
        // Taken before the record is replaced. An answer of "awaiting_paperwork" (1) after
        // "awaiting_payment" (2) is dropped, while an equal rank passes, so the other fields of
        // the record stay up to date.
        const QString was = self->stage();
        QString now = giText(record, "stage");
        if (now.isEmpty()) now = QStringLiteral("pending");
        // A read that left before a newer one answered never puts an earlier stage back.
        if (gi::clientStageRank(now) >= gi::clientStageRank(was)) {
            self->m_record = record;
            self->rebuild();
        } else {
            giLog(QStringLiteral("stale read ignored: ") + now + QStringLiteral(" after ") + was);
        }
        const QString shown = self->stage();
        // Ends the timer once the papers are confirmed, and also when accept started it on a reply
        // that was already past that stage.
        if (shown != QLatin1String("awaiting_paperwork")) self->m_timer->stop();
    } while (self->m_readAgain);
}

QCoro::Task<void> GymInviteSheet::accept() {
    if (m_busy || m_transitioning) co_return;
    QPointer<GymInviteSheet> self(this);
    m_busy = true;
    rebuild();
    core::ProviderContainer* container = &m_container;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    giLog(QStringLiteral("accepting"));
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await service->acceptGymInvite(m_id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        self->m_busy = false;
        self->rebuild();
        giToast(self, gi::detailOr(failure, AppLang::t(QStringLiteral("Impossibile accettare l'invito"))), true);
        co_return;
    }
    // Both are marked for reload before self is tested, because the acceptance holds whether or
    // not the dialog is still open.
    container->invalidate(clientDataProvider);
    container->invalidate(incomingGymInvitesProvider);
    if (!self) co_return;
    self->m_busy = false;
    QJsonObject record = self->m_record.value_or(QJsonObject());
    const QString replyStage = giText(reply, "stage");
    const QString next = replyStage.isEmpty() ? QStringLiteral("awaiting_paperwork") : replyStage;
    // While the reply was on its way, a frame may have made pollOnce fetch a newer record. With
    // "awaiting_payment" (2) already shown, a reply of "awaiting_paperwork" (1) must not overwrite
    // it.
    if (gi::clientStageRank(next) >= gi::clientStageRank(self->stage())) {
        record.insert(QStringLiteral("status"), QStringLiteral("accepted"));
        record.insert(QStringLiteral("stage"), next);
        record.remove(QStringLiteral("paperwork_signed_at"));
        self->m_record = record;
    }
    giLog(QStringLiteral("accepted, stage ") + self->stage());
    self->rebuild();
    self->startPolling();
}

QCoro::Task<void> GymInviteSheet::reject() {
    if (m_busy || m_transitioning) co_return;
    QPointer<GymInviteSheet> self(this);
    // m_reasonDraft brings back the text of an attempt that failed. The field becomes the dialog's
    // content, so the confirm button holds it by QPointer and not as its own.
    auto* field = formTextArea(AppLang::t(QStringLiteral("Motivo (opzionale)")), m_reasonDraft, 3, 500);
    field->setObjectName(QStringLiteral("gymInviteReason"));
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("gymInviteReasonCancel"));
        QPointer<QPlainTextEdit> typed(field);
        auto* confirm = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [route, typed] {
            // A confirmed refusal without a reason pops an empty text. That differs from the
            // dismissal by the cancel button, which gives no value and stops the refusal.
            route.pop(typed ? typed->toPlainText().trimmed() : QString());
        }, AppActionVariant::danger);
        confirm->setObjectName(QStringLiteral("gymInviteReasonConfirm"));
        return QList<QWidget*>{cancel, confirm};
    };
    // This may stand before the dialog opens because the request waits for a later turn of the
    // event loop, when the field can be visible.
    giFocusWhenShown(field, field);  // typing goes to the reason
    const QString title = AppLang::t(QStringLiteral("Rifiuta invito"));
    QCoro::Task<std::optional<QString>> asking = showAppDialog<QString>(this, title, field, options);
    const std::optional<QString> reason = co_await std::move(asking);
    // The dialog stays open for as long as the person takes; meanwhile a frame may have closed the
    // sheet, or another action may have begun.
    if (!self || !reason || self->m_busy || self->m_transitioning) co_return;
    self->m_busy = true;
    self->rebuild();
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = m_host;
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    bool ok = true;
    try {
        const std::optional<QString> given = reason->isEmpty() ? std::nullopt : std::optional<QString>(*reason);
        co_await service->rejectGymInvite(m_id, given);
    } catch (...) {
        ok = false;
    }
    if (ok) container->invalidate(incomingGymInvitesProvider);
    if (!self) co_return;
    if (!ok) {
        self->m_busy = false;
        self->m_reasonDraft = *reason;
        self->rebuild();
        giToast(self, AppLang::t(QStringLiteral("Impossibile rifiutare l'invito")), true);
        co_return;
    }
    self->close();
    if (host) chat_sheet::showSnack(host, AppLang::t(QStringLiteral("Invito rifiutato")));
}

void GymInviteSheet::leaveForPayment(const QString& toast) {
    if (m_transitioning) return;
    // Set before close, so that a second tap, a frame or the answer of a running read finds the
    // sheet leaving and does nothing.
    m_transitioning = true;
    close();
    // The notice has to outlive the sheet, so it goes to the navigator's current widget after 200
    // ms, once the closing is under way. Without such a widget it is dropped; nothing else depends
    // on it, as these choices send no request.
    QWidget* root = globalNavigatorKey().currentWidget();
    if (!root) return;
    QPointer<QWidget> target(root);
    core::Clock::instance().singleShot(200, root, [target, toast] {
        if (target) chat_sheet::showSnack(target, toast);
    });
}

void GymInviteSheet::payCash() {
    leaveForPayment(AppLang::t(QString::fromUtf8("Vai in palestra con il contante — lo staff registrerà il pagamento.")));
}

void GymInviteSheet::payAtCounter() {
    leaveForPayment(AppLang::t(QString::fromUtf8("Recati al banco — lo staff completerà il pagamento con il POS.")));
}

void GymInviteSheet::payOnline() {
    if (m_transitioning) return;
    m_transitioning = true;
    // Id and container are copied because the purchase begins 320 ms after the close and must not
    // reach back into the sheet. It runs in the navigator's window behind a QPointer; if that
    // window goes first, the checkout is not started.
    const QString id = m_id;
    core::ProviderContainer* container = &m_container;
    giLog(QStringLiteral("online checkout chosen"));
    close();
    QWidget* root = globalNavigatorKey().currentWidget();
    if (!root) return;
    QPointer<QWidget> target(root);
    core::Clock::instance().singleShot(320, root, [target, id, container] {
        if (target) platform::runDetached(gym_invite_purchase::run(target, container, id));
    });
}

QWidget* GymInviteSheet::footer() {
    // Picks the lower part by stage: the waiting card, the three ways to pay, or the accept and
    // refuse buttons. It is built anew in each rebuild, so a change of m_busy shows after the next
    // one.
    QPointer<GymInviteSheet> self(this);
    const QString s = stage();
    if (s == QLatin1String("awaiting_paperwork")) {
        auto* card = giCard(ClientColors::fg(0.04));
        card->setObjectName(QStringLiteral("gymInviteWaitPaperwork"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 16, 16);
        column->setSpacing(px(8));
        column->addWidget(giSpinner(26), 0, Qt::AlignHCenter);
        QLabel* title = giLabel(AppLang::t(QStringLiteral("In attesa della conferma")), 15, 800, ClientColors::textPrimary());
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* text = giLabel(AppLang::t(QStringLiteral("Recati al banco e firma i documenti.\nLo staff confermerà qui e potrai pagare.")),
                               13, 400, ClientColors::textSecondary());
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        return card;
    }
    if (s == QLatin1String("awaiting_payment")) {
        auto* card = giCard(colors::withAlpha(ClientColors::success(), 0.10));
        card->setObjectName(QStringLiteral("gymInvitePayChoices"));
        auto* column = new QVBoxLayout(card);
        ui::padding(column, 14, 14);
        column->setSpacing(px(8));
        auto* head = new QHBoxLayout();
        head->setSpacing(px(8));
        head->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 20, ClientColors::success()));
        head->addWidget(giLabel(AppLang::t(QStringLiteral("Documenti confermati!")), 15, 800, ClientColors::textPrimary()), 1);
        column->addLayout(head);
        column->addWidget(giLabel(AppLang::t(QStringLiteral("Scegli come pagare")), 13, 500, ClientColors::textSecondary()));
        const bool reacts = !m_busy && !m_transitioning;
        column->addWidget(giPaymentTile("gymInvitePayOnline", AppIcons::wallet, AppLang::t(QStringLiteral("Paga online con carta")),
                                        AppLang::t(QStringLiteral("Stripe Checkout nel browser")),
                                        [self] { if (self) self->payOnline(); }, reacts));
        column->addWidget(giPaymentTile("gymInvitePayCounter", AppIcons::cardEdit, AppLang::t(QStringLiteral("Paga al banco (POS)")),
                                        AppLang::t(QStringLiteral("Chiedi allo staff di addebitare la tua carta")),
                                        [self] { if (self) self->payAtCounter(); }, reacts));
        column->addWidget(giPaymentTile("gymInvitePayCash", AppIcons::receiptText, AppLang::t(QStringLiteral("Paga in contanti")),
                                        AppLang::t(QStringLiteral("Porta il contante allo staff in palestra")),
                                        [self] { if (self) self->payCash(); }, reacts));
        return card;
    }
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    auto* accept = new AppActionButton(AppLang::t(QStringLiteral("Accetta")), [self] {
        if (self) platform::runDetached(self->accept());
    }, AppActionVariant::primary);
    accept->setObjectName(QStringLiteral("gymInviteAccept"));
    accept->setBusy(m_busy);
    column->addWidget(accept);
    auto* reject = new AppActionButton(AppLang::t(QStringLiteral("Rifiuta")), [self] {
        if (self) platform::runDetached(self->reject());
    });
    reject->setTone(ClientColors::textSecondary(), AppToneStyle::text);
    reject->setObjectName(QStringLiteral("gymInviteReject"));
    reject->setEnabledOverride(!m_busy);
    column->addWidget(reject);
    return box;
}

QWidget* GymInviteSheet::content() {
    // Each part of the record is read leniently: a missing gym or plan gives an empty object and
    // empty texts, and blank parts are left out. The gym's name is the exception, with a general
    // word in its place.
    const QJsonObject record = m_record.value_or(QJsonObject());
    const QJsonObject gym = record.value(QLatin1String("gym")).toObject();
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("gymInviteContent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    const QString cover = giText(gym, "cover_image");
    if (!cover.isEmpty()) {
        NetImageOptions options;
        options.url = giImageUrl(cover);
        options.size = NetImageSize::feed;
        options.radius = 14;
        auto* image = new NetImage(options);
        image->setFixedHeight(px(100));
        column->addWidget(image);
    }
    const QString gymName = giText(gym, "name").isEmpty() ? AppLang::t(QStringLiteral("Palestra")) : giText(gym, "name");
    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    header->addWidget(giAvatar(giText(gym, "logo"), gymName, 26));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    titles->addWidget(giLabel(AppLang::t(QStringLiteral("Invito ricevuto")), 12.5, 600, ClientColors::textSecondary()));
    titles->addWidget(giLabel(gymName, 20, 800, ClientColors::textPrimary(), "gymInviteGymName"));
    header->addLayout(titles, 1);
    column->addLayout(header);
    QStringList place;
    for (const char* key : {"address", "city"})
        if (!giText(gym, key).isEmpty()) place << giText(gym, key);
    if (!place.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(new AppGlyphIcon(AppIcons::pin, 14, ClientColors::textSecondary()));
        row->addWidget(giLabel(place.join(QString::fromUtf8(" · ")), 13, 400, ClientColors::textSecondary(), "gymInvitePlace"), 1);
        column->addLayout(row);
    }
    if (!giText(gym, "bio").isEmpty()) column->addWidget(giLabel(giText(gym, "bio"), 13.5, 400, ClientColors::textPrimary(), "gymInviteBio"));
    if (record.value(QLatin1String("plan")).isObject()) {
        const QJsonObject plan = record.value(QLatin1String("plan")).toObject();
        auto* card = giCard(ClientColors::fg(0.04));
        card->setObjectName(QStringLiteral("gymInvitePlan"));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 14, 12);
        inner->setSpacing(px(3));
        inner->addWidget(giLabel(AppLang::t(QStringLiteral("Piano proposto")), 12, 600, ClientColors::textSecondary()));
        const QString name = giText(plan, "name");
        inner->addWidget(giLabel(name.isEmpty() ? AppLang::t(QStringLiteral("Piano")) : name, 16, 800, ClientColors::textPrimary()));
        // Tested here so that offerPriceText's dash for a missing price does not appear; the plan
        // card then shows the name alone.
        if (plan.value(QLatin1String("price")).isDouble())
            inner->addWidget(giLabel(gi::offerPriceText(plan), 14, 700, AppColors::primary(), "gymInvitePlanPrice"));
        column->addWidget(card);
    }
    const QString message = giText(record, "message");
    if (!message.isEmpty()) {
        auto* card = giCard(colors::withAlpha(AppColors::primary(), 0.10));
        card->setObjectName(QStringLiteral("gymInviteMessage"));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 14, 12);
        inner->setSpacing(px(4));
        const QString sender = giText(record, "sender_username");
        inner->addWidget(giLabel(sender.isEmpty() ? AppLang::t(QStringLiteral("Messaggio"))
                                                  : AppLang::tArgs(QStringLiteral("Da {s}"), {{QStringLiteral("s"), sender}}),
                                 12, 700, AppColors::primary(), "gymInviteMessageFrom"));
        inner->addWidget(giLabel(message, 13.5, 400, ClientColors::textPrimary()));
        column->addWidget(card);
    }
    column->addWidget(footer());
    return box;
}

void GymInviteSheet::rebuild() {
    // Three faces, tested in this order: loading, error, content. The error comes from the first
    // read, as pollOnce logs its failures and keeps the record, so a dialog that has loaded does
    // not fall back to it.
    ui::clear(m_body);
    if (m_loading) {
        auto* spin = giSpinner(28);
        spin->setObjectName(QStringLiteral("gymInviteLoading"));
        m_body->addSpacing(px(80));
        m_body->addWidget(spin, 0, Qt::AlignHCenter);
        m_body->addSpacing(px(80));
        return;
    }
    if (m_error) {
        auto* box = new QWidget();
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, px(16), 0, 0);
        column->setSpacing(px(12));
        column->addWidget(new AppGlyphIcon(AppIcons::warning, 40, ClientColors::warning()), 0, Qt::AlignHCenter);
        QLabel* text = giLabel(*m_error, 14, 500, ClientColors::textPrimary(), "gymInviteError");
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        QPointer<GymInviteSheet> self(this);
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] { if (self) self->close(); });
        close->setObjectName(QStringLiteral("gymInviteErrorClose"));
        close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(close);
        m_body->addWidget(box);
        return;
    }
    m_body->addWidget(content());
}

QCoro::Task<void> showGymInviteSheet(QWidget* context, core::ProviderContainer& container, QString inviteId) {
    return giOpen(context, container, [inviteId](core::ProviderContainer& c, QWidget* host) { return new GymInviteSheet(c, host, inviteId); },
                  false);
}

// ============================================================================
// The payment method picker
// ============================================================================

PaymentMethodPickerSheet::PaymentMethodPickerSheet(core::ProviderContainer& container, QWidget* hostContext, QString inviteId,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext), m_id(std::move(inviteId)) {
    // Follows no timer and no frames: the options are read once, and a later change on the backend
    // shows when the picker is opened again.
    setObjectName(QStringLiteral("paymentPickerSheet"));
    giHoldAsDialog(this);
    // Closing chooses nothing: the notification opens the picker again.
    QPointer<PaymentMethodPickerSheet> self(this);
    QLabel* title = giLabel(AppLang::t(QStringLiteral("Scegli come pagare")), 18, 800, ClientColors::textPrimary(), "paymentPickerTitle");
    QWidget* titleBar = giTitleBar(title, [self] {
        if (self) OverlayRoute::pop(self);
    }, "paymentPickerDismiss");
    m_body = giClientSheetFrame(this, hostContext, titleBar);
    rebuild();
    platform::runDetached(load());
}

void PaymentMethodPickerSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    giFocusWhenShown(this, this);
}

void PaymentMethodPickerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        OverlayRoute::pop(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<void> PaymentMethodPickerSheet::load() {
    QPointer<PaymentMethodPickerSheet> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    try {
        QJsonObject options = co_await service->getGymInvitePaymentOptions(m_id);
        if (!self) co_return;
        self->m_options = options;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        self->m_error = gi::detailOr(failure, AppLang::tIn("gymInvite", QStringLiteral("Errore nel caricamento")));
    }
    self->m_loading = false;
    self->rebuild();
}

void PaymentMethodPickerSheet::payAtCounter() {
    // The host is copied before the pop, after which members are out of reach. No request is sent;
    // the notice says where to pay.
    QPointer<QWidget> host = m_host;
    OverlayRoute::pop(this);
    if (host) chat_sheet::showSnack(host, AppLang::t(QString::fromUtf8("Recati al banco — lo staff completerà il pagamento con il POS.")));
}

QCoro::Task<void> PaymentMethodPickerSheet::payOnline() {
    if (m_busy) co_return;
    // Stays set, since the picker is popped just below; a second tap before it is gone finds the
    // mark and stops.
    m_busy = true;
    // The purchase runs in the window under the picker, paid once under its kept key.
    QPointer<QWidget> host = m_host;
    core::ProviderContainer* container = &m_container;
    const QString id = m_id;
    // From here on the coroutine uses its own locals, so the purchase can go on after the picker
    // is destroyed. If the host has gone, run returns at once.
    OverlayRoute::pop(this);
    co_await gym_invite_purchase::run(host, container, id);
}

void PaymentMethodPickerSheet::rebuild() {
    ui::clear(m_body);
    QPointer<PaymentMethodPickerSheet> self(this);
    if (m_loading) {
        m_body->addSpacing(px(80));
        m_body->addWidget(giSpinner(28), 0, Qt::AlignHCenter);
        m_body->addSpacing(px(80));
        return;
    }
    if (m_error) {
        m_body->addSpacing(px(16));
        m_body->addWidget(new AppGlyphIcon(AppIcons::warning, 40, ClientColors::danger()), 0, Qt::AlignHCenter);
        QLabel* text = giLabel(m_error->isEmpty() ? AppLang::t(QStringLiteral("Errore")) : *m_error, 14, 500,
                               ClientColors::textPrimary(), "paymentPickerError");
        text->setAlignment(Qt::AlignCenter);
        m_body->addWidget(text);
        m_body->addSpacing(px(12));
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [self] { if (self) OverlayRoute::pop(self); },
                                          AppActionVariant::primary);
        close->setObjectName(QStringLiteral("paymentPickerClose"));
        m_body->addWidget(close);
        return;
    }
    const QJsonObject options = m_options.value_or(QJsonObject());
    const QJsonObject gym = options.value(QLatin1String("gym")).toObject();
    const QJsonObject plan = options.value(QLatin1String("plan")).toObject();
    m_body->setSpacing(px(10));
    QString summary = (giText(gym, "name").isEmpty() ? QStringLiteral("la palestra") : giText(gym, "name")) +
                      QString::fromUtf8(" — ") + giText(plan, "name");
    const QString price = gi::pickerPriceText(plan);
    if (!price.isEmpty()) summary += QString::fromUtf8(" · ") + price;
    m_body->addWidget(giLabel(summary, 13.5, 500, ClientColors::textSecondary(), "paymentPickerSummary"));
    const QJsonValue amount = plan.value(QLatin1String("price"));
    // A free plan, or one without a numeric price, gets no fee summary.
    if (amount.isDouble() && amount.toDouble() > 0) {
        m_body->addWidget(giLabel(AppLang::t(QStringLiteral("Pagando online con carta")), 12.5, 700, ClientColors::textSecondary()));
        ServiceFeeConfig config;
        // Rounded, not cut: 19.99 times 100 is 1998.9999999999998 as a double and has to become
        // 1999 cents.
        config.amountCents = qRound64(amount.toDouble() * 100);
        config.gymId = giText(gym, "id");
        config.priceLabel = QStringLiteral("Prezzo");
        // The summary line above already names the price, so the fee block goes without its own
        // price row.
        config.showPriceRow = false;
        auto* fees = new ServiceFeeSummary(m_container, config);
        fees->setObjectName(QStringLiteral("paymentPickerFees"));
        m_body->addWidget(fees);
    }
    const QJsonArray methods = options.value(QLatin1String("methods")).toArray();
    for (const QJsonValue& v : methods) {
        const QJsonObject m = v.toObject();
        const QString method = giText(m, "method");
        // As with the flags of a search result, anything but a JSON true reads as not available.
        const bool available = m.value(QLatin1String("available")) == QJsonValue(true);
        const bool online = method == QLatin1String("online_card");
        std::function<void()> action;
        // A method other than "online_card" and "pos" is left without an action, so its tile does
        // not react even when it is marked available.
        if (online) action = [self] { if (self) platform::runDetached(self->payOnline()); };
        else if (method == QLatin1String("pos")) action = [self] { if (self) self->payAtCounter(); };
        QString description;
        QColor tone;
        if (available) {
            description = online ? AppLang::t(QStringLiteral("Apri Stripe Checkout dal browser. Riceverai una ricevuta via email."))
                                 : AppLang::t(QStringLiteral("Vai in palestra e chiedi allo staff di addebitare la tua carta sul lettore POS."));
        } else {
            const QString reason = giText(m, "reason_unavailable");
            description = reason.isEmpty() ? AppLang::t(QStringLiteral("Non disponibile per questa palestra")) : reason;
            tone = ClientColors::textTertiary();
        }
        QWidget* tile = giPaymentTile("paymentPickerMethod", online ? AppIcons::wallet : AppIcons::cardEdit,
                                      online ? AppLang::t(QStringLiteral("Paga con carta online"))
                                             : AppLang::t(QStringLiteral("Paga al banco (POS)")),
                                      description, action, available && !m_busy && bool(action), tone);
        tile->setProperty("method", method);
        m_body->addWidget(tile);
    }
    // Also reached when "methods" is missing or not a list, since toArray then gives an empty
    // array.
    if (methods.isEmpty()) {
        QLabel* none = giLabel(AppLang::t(QStringLiteral("Nessun metodo di pagamento disponibile per questa palestra. Contatta lo staff.")),
                               13.5, 500, ClientColors::textSecondary(), "paymentPickerNone");
        none->setAlignment(Qt::AlignCenter);
        m_body->addWidget(none);
    }
}

QCoro::Task<void> showPaymentMethodPickerSheet(QWidget* context, core::ProviderContainer& container, QString inviteId) {
    return giOpen(
        context, container, [inviteId](core::ProviderContainer& c, QWidget* host) { return new PaymentMethodPickerSheet(c, host, inviteId); },
        false);
}
