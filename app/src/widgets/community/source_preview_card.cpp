/*
 * Draws the pill by hand and splits its clicks between two coroutines: a left release on the
 * right-hand strip starts save(), while one elsewhere goes through KitPressable to openPreview().
 * A successful save on either path sets m_saved, which stops further saves and is passed,
 * inverted, to the import sheets. m_saving covers the time a request is running and blocks both
 * kinds of tap. The card may be deleted while a coroutine waits, so each one holds a QPointer and
 * tests it before touching members again. Opening a saved copy also needs an editor installed
 * through setCopyEditor(), which all cards share.
 */
#include "widgets/community/source_preview_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "providers/auth_provider.h"
#include "providers/client_service_provider.h"
#include "core/http_types.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_toast.h"
#include "widgets/community/community_openers.h"
#include "widgets/account/email_verification.h"
#include "widgets/layout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

using L1 = QLatin1StringView;

// Built on first use and empty until setCopyEditor() runs, so callers test it before calling it.
SourcePreviewCard::CopyEditor& copyEditor() {
    static SourcePreviewCard::CopyEditor editor;
    return editor;
}

QColor sourceAccentFor(const QString& type) {
    return type == L1("diet") ? ClientColors::success() : AppColors::primary();
}

// The left side holds the icon names found in the preview, the right side the library's own. An
// unknown or empty name ends as a bookmark.
QString sourceIconFor(const QString& icon) {
    if (icon == L1("fitness_center")) return QStringLiteral("lightning-charge");
    if (icon == L1("calendar_view_week")) return QStringLiteral("calendar-week");
    if (icon == L1("restaurant")) return QStringLiteral("egg-fried");
    return QStringLiteral("bookmark");
}

// Used where the preview has no title. Unlike a title, the word is not passed through AppLang::t.
QString kindWordOf(const QString& type) {
    if (type == L1("split")) return QStringLiteral("split");
    if (type == L1("workout")) return QStringLiteral("workout");
    if (type == L1("diet")) return QStringLiteral("dieta");
    return QStringLiteral("condiviso");
}

// An exception_ptr can be inspected only by rethrowing it, so the pointer must not be null.
// Catching by reference also matches types derived from HttpError.
bool isHttpFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void SourcePreviewCard::setCopyEditor(CopyEditor editor) { copyEditor() = std::move(editor); }

SourcePreviewCard::CopyEditor SourcePreviewCard::installedCopyEditor() { return copyEditor(); }

SourcePreviewCard::SourcePreviewCard(core::ProviderContainer& container, QString postId, QJsonObject preview, QWidget* parent)
    : KitPressable(parent), m_container(container), m_postId(std::move(postId)), m_preview(std::move(preview)) {
    setObjectName(QStringLiteral("sourcePreviewCard"));
    setFixedHeight(px(40));
    // The painted text may be cut with an ellipsis; the tooltip keeps the whole of it.
    setToolTip(shownText());
    QPointer<SourcePreviewCard> self(this);
    setOnPressed([self] {
        if (self && !self->m_saving) self->openPreview();
    });
}

QString SourcePreviewCard::type() const { return posts::text(m_preview, L1("type")); }

QString SourcePreviewCard::shownText() const {
    const QString title = posts::text(m_preview, L1("title"));
    QString text = title.isEmpty() ? kindWordOf(type()) : AppLang::t(title);
    const QString subtitle = posts::text(m_preview, L1("subtitle"));
    if (!subtitle.isEmpty()) text += QStringLiteral("  ·  ") + AppLang::t(subtitle);
    return text;
}

QSize SourcePreviewCard::sizeHint() const {
    // The width of the text plus 38 for the icon side, 38 for the save strip and 8 to spare. The
    // subtitle is measured in the bold font too, although it is painted smaller and lighter.
    const QFontMetrics fm(ui::TextStyle::of(13, 700).font());
    return QSize(fm.horizontalAdvance(shownText()) + px(84), px(40));
}

// Painting and hit testing both use this strip, so the drawn mark and the clickable area move
// together when the card is resized.
QRectF SourcePreviewCard::saveBox() const { return QRectF(width() - px(38), 0, px(38), height()); }

void SourcePreviewCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = sourceAccentFor(type());
    QColor fill = accent;
    fill.setAlphaF(isHovered() ? 0.09 : 0.05);
    QColor edge = accent;
    edge.setAlphaF(0.45);
    // Half of the 1.2 wide pen is 0.6, so an inset of 0.75 keeps the outline from being clipped at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double icon = px(16);
    IconLibrary::paintTinted(p, QRectF(px(14), (height() - icon) / 2, icon, icon),
                             IconLibrary::setIconPath(sourceIconFor(posts::text(m_preview, L1("icon")))), accent);
    // Title bold, subtitle lighter; one line with an ellipsis.
    const QString title = posts::text(m_preview, L1("title"));
    const QString head = title.isEmpty() ? kindWordOf(type()) : AppLang::t(title);
    const QString subtitle = posts::text(m_preview, L1("subtitle"));
    // With px at 1:1, a card 200 wide has its strip at 162, which leaves 162 - 38 = 124 for the
    // text.
    const QRectF textBox(px(38), 0, saveBox().left() - px(38), height());
    const QFont bold = ui::TextStyle::of(13, 700).font();
    const QFont light = ui::TextStyle::of(12, 500).font();
    const QFontMetrics fmBold(bold);
    const QString headShown = fmBold.elidedText(head, Qt::ElideRight, int(textBox.width()));
    p.setFont(bold);
    p.setPen(ClientColors::textPrimary());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, headShown);
    const double used = fmBold.horizontalAdvance(headShown);
    // The subtitle is dropped unless more than 30 is left after the title. With 124 available, a
    // title 90 wide still gets one, but a title 100 wide does not, since 100 is not below 94.
    if (!subtitle.isEmpty() && used < textBox.width() - px(30)) {
        const QFontMetrics fmLight(light);
        const QRectF rest(textBox.left() + used, 0, textBox.width() - used, height());
        p.setFont(light);
        p.setPen(ClientColors::textSecondary());
        p.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                   fmLight.elidedText(QStringLiteral("  ·  ") + AppLang::t(subtitle), Qt::ElideRight, int(rest.width())));
    }
    const QRectF save = saveBox();
    const QRectF mark(save.center().x() - icon / 2 - px(4), (height() - icon) / 2, icon, icon);
    if (m_saving) {
        p.setPen(QPen(accent, px(2), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise:
        // three quarters of a circle starting at the top.
        p.drawArc(mark, 90 * 16, -270 * 16);
    } else {
        IconLibrary::paintTinted(p, mark,
                                 IconLibrary::setIconPath(m_saved ? QStringLiteral("bookmark-check-fill")
                                                                  : QStringLiteral("bookmark-plus")),
                                 m_saved ? accent : ClientColors::textTertiary());
    }
}

void SourcePreviewCard::mouseReleaseEvent(QMouseEvent* e) {
    // Other buttons and releases outside the card are left to the base class.
    if (e->button() != Qt::LeftButton || !rect().contains(e->pos())) return KitPressable::mouseReleaseEvent(e);
    if (saveBox().contains(e->position())) {
        // The base handler is skipped so that openPreview() does not run as well, which means the
        // pressed flag has to be cleared here. A tap on the strip while saving or after a save is
        // swallowed.
        m_down = false;
        if (!m_saving && !m_saved) save();
        return;
    }
    KitPressable::mouseReleaseEvent(e);
}

QString SourcePreviewCard::savedToastText(const QString& type) {
    if (type == L1("split")) return AppLang::t(QStringLiteral("Split salvato nei tuoi piani"));
    if (type == L1("workout")) return AppLang::t(QStringLiteral("Workout salvato nei tuoi piani"));
    if (type == L1("diet")) return AppLang::t(QStringLiteral("Dieta salvata nei tuoi piani"));
    return AppLang::t(QStringLiteral("Salvato"));
}

// Both the type and an object under the key of the same name are needed, as in {"type": "split",
// "split": {...}}. A diet never qualifies.
bool SourcePreviewCard::canOpenCopy(const QJsonObject& reply) {
    const QString type = posts::text(reply, L1("type"));
    return (type == L1("workout") && reply.value(L1("workout")).isObject()) ||
           (type == L1("split") && reply.value(L1("split")).isObject());
}

// For an HTTP error the server's own detail text comes first, then the status, for example
// "Salvataggio fallito (HTTP 500)", with "?" when there is no status. Other exceptions show their
// what() text. The pointer must not be null.
QString SourcePreviewCard::failureText(std::exception_ptr error) {
    if (isHttpFailure(error)) {
        if (const std::optional<QString> detail = replyStringDetailOf(error)) return AppLang::tServer(*detail);
        const std::optional<int> status = replyStatusOf(error);
        return AppLang::tArgs(QStringLiteral("Salvataggio fallito (HTTP {c})"),
                              {{QStringLiteral("c"), status ? QString::number(*status) : QStringLiteral("?")}});
    }
    QString what = QStringLiteral("?");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return AppLang::tArgs(QStringLiteral("Salvataggio fallito: {e}"), {{QStringLiteral("e"), what}});
}

// The flags are set before the first suspension, so a second tap during the request returns at
// once.
QCoro::Task<void> SourcePreviewCard::save() {
    if (m_saving || m_saved) co_return;
    QPointer<SourcePreviewCard> self(this);
    m_saving = true;
    update();
    // The local shared_ptr keeps the service alive until the request has finished.
    const std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        const std::optional<QString> noImage;
        const std::optional<QString> noName;
        reply = co_await service->savePostToMyPlans(m_postId, noImage, noName, false);
    } catch (...) {
        // co_await is not allowed inside a catch handler, so the exception is kept and dealt with
        // below, where the verification sheet can be awaited.
        failure = std::current_exception();
    }
    // The card may have been deleted during the request; from here on its members are used.
    if (!self) co_return;
    m_saving = false;
    update();
    if (failure) {
        if (isEmailNotVerifiedError(failure)) {
            QWidget* context = self;
            co_await showEmailVerificationRequiredSheet(context, m_container);
            co_return;
        }
        showAppToast(self, failureText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    m_saved = true;
    update();
    // A reply without a string "type" gets a word that savedToastText() does not know, which
    // yields the plain "Salvato".
    const QString type = reply.value(L1("type")).isString() ? reply.value(L1("type")).toString() : QStringLiteral("piano");
    ToastOptions options;
    if (canOpenCopy(reply)) {
        options.actionLabel = AppLang::t(QStringLiteral("Apri"));
        // The reply is captured by value because the action runs after this coroutine has ended,
        // possibly when the card is gone too.
        options.onAction = [self, reply] {
            if (self) self->goEditAfterSave(reply);
        };
    }
    showAppToast(self, savedToastText(type), options);
}

void SourcePreviewCard::goEditAfterSave(const QJsonObject& reply) {
    if (!canOpenCopy(reply) || !copyEditor()) return;
    const QString type = posts::text(reply, L1("type"));
    // canOpenCopy() has limited the type to "workout" or "split", so it also serves as the key of
    // the copy in the reply.
    copyEditor()(this, m_container, type, reply.value(type).toObject());
}

// Diets, workouts and splits go to an import sheet that reports whether the plan was saved. A plan
// of another type has no preview, so a tap saves it directly.
QCoro::Task<void> SourcePreviewCard::openPreview() {
    QPointer<SourcePreviewCard> self(this);
    const QString kind = type();
    bool saved = false;
    if (kind == L1("diet")) {
        saved = co_await community_open::showDietImportSheet(this, m_container, !m_saved, m_postId);
    } else if (kind == L1("workout") || kind == L1("split")) {
        const QString title = posts::text(m_preview, L1("title"));
        const std::optional<QString> seed = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
        const std::optional<QJsonObject> noSeed;
        // A client's saved copy can open in the editor straight away ("Salva e modifica").
        std::function<void(const QJsonObject&)> goEdit;
        const std::optional<User> user = m_container.read(currentUserProvider);
        // goEdit stays empty for other roles, and also when no editor is installed, since the step
        // would then lead nowhere.
        if (user && user->role == L1("client") && copyEditor()) {
            goEdit = [self](const QJsonObject& reply) {
                if (self) self->goEditAfterSave(reply);
            };
        }
        saved = co_await community_open::showPlanImportSheet(this, m_container, !m_saved, kind, m_postId, noSeed, seed, goEdit);
    } else {
        co_await save();
        co_return;
    }
    // The sheet's result only ever turns m_saved on; closing it without saving leaves an earlier
    // save in place.
    if (self && saved) {
        m_saved = true;
        update();
    }
}
