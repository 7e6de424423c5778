// The pieces the group and contact sheets share: the error text of a failed
// request, the mute-duration picker, the group avatar and a member's action
// sheet.

#include "widgets/chat/group_chat_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "utils/chat_texts.h"
#include "utils/reply_details.h"
#include "widgets/app_sheets.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/elided_label.h"
#include "widgets/shell/page_openers.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/surface_openers.h"

#include <QBoxLayout>
#include <QLabel>

// Supplies pieces that other chat sheets build on, and keeps the body of a sheet apart from the
// coroutine that shows it. A body builder lays out the rows, which report through a callback or
// pop the sheet themselves; the matching show function passes that builder to showAppBottomSheet
// with the shared options and background, then waits for the sheet to close. The error helper uses
// trimming only to reject a blank detail and returns the text itself as it came.
QString groupSheetErrorDetail(std::exception_ptr error, const QString& fallback) {
    const std::optional<QString> detail = replyStringDetailOf(error);
    if (detail && !detail->trimmed().isEmpty()) return *detail;
    return fallback;
}

namespace {

// Both sheets opened from here take these options, so a change of radius or desktop width shows in
// the two of them.
AppSheetOptions smallSheetOptions() {
    AppSheetOptions options;
    options.shapeRadius = 16;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 420;
    return options;
}

// Worked out at each call, so a sheet opened after a theme change gets the background of the theme
// then in force.
QColor groupSheetBackground() { return ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface(); }

}  // namespace

// The body comes back without a parent, so the receiver owns it. Tapping a row closes nothing by
// itself: closing is left to onChoice.
QWidget* muteDurationPickerBody(std::function<void(MuteDurationChoice)> onChoice) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("muteDurationPicker"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(16), px(10), px(16), px(16));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    column->addWidget(chat_sheet::sheetTitle(AppLang::t(QStringLiteral("Silenzia notifiche per..."))));
    // A week is carried as 168 hours (7 × 24), so one int serves both timed rows; the last row has
    // no hours at all.
    const struct {
        const char* icon;
        QString label;
        std::optional<int> hours;
    } rows[] = {{"clock", QStringLiteral("8 ore"), 8},
                {"calendar-week", QStringLiteral("1 settimana"), 168},
                {"bell-slash", AppLang::t(QStringLiteral("Finché non le riattivo")), std::nullopt}};
    for (const auto& r : rows) {
        // Copied into the row's handler, because a tap comes after this loop and its array are
        // gone.
        const MuteDurationChoice choice{r.hours};
        auto* row = new chat_sheet::ListRow(QString::fromLatin1(r.icon), r.label, [onChoice, choice] {
            // Calling an empty std::function throws, so without a callback the tap does nothing.
            if (onChoice) onChoice(choice);
        });
        row->setObjectName(QStringLiteral("muteDurationRow"));
        column->addWidget(row);
    }
    return body;
}

QCoro::Task<std::optional<MuteDurationChoice>> showMuteDurationPicker(QWidget* context) {
    // With no widget to open from, the answer is the same as for a dismissed picker.
    if (!context) co_return std::nullopt;
    const std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) {
        // The route carries hours, or -1 for "until turned back on".
        return muteDurationPickerBody([route](MuteDurationChoice c) { route.pop(c.hours.value_or(-1)); });
    };
    const AppSheetOptions options = smallSheetOptions();
    const QColor background = groupSheetBackground();
    const std::optional<int> picked = co_await showAppBottomSheet<int>(context, build, background, options);
    // Two kinds of "none" must stay apart: an empty result means dismissed, while a choice with
    // empty hours means muted until turned back on. Callers test the outer optional first.
    if (!picked) co_return std::nullopt;
    // Undoes the encoding used by the route: 8 and 168 come back as hours, -1 is not above zero
    // and becomes empty hours.
    co_return MuteDurationChoice{*picked > 0 ? std::optional<int>(*picked) : std::nullopt};
}

QWidget* groupAvatar(const std::optional<QString>& pictureUrl) {
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.12);
    auto* glyph = new ChatIcon(QStringLiteral("people-fill"), 36, AppColors::primary());
    // A missing address and an empty one both count as no picture, so profilePictureUrl is only
    // called on a non-empty text.
    const std::optional<QString> url =
        pictureUrl && !pictureUrl->isEmpty() ? std::optional<QString>(chat_texts::profilePictureUrl(*pictureUrl)) : std::nullopt;
    auto* avatar = new NetAvatar(url, 36, NetImageSize::avatarSm, tint, glyph);
    avatar->setObjectName(QStringLiteral("groupAvatar"));
    return avatar;
}

// context is the widget that the profile and the chat open from, not the parent of the body. The
// rows keep the container by address, so it must outlive the sheet.
QWidget* groupMemberActionsBody(QWidget* context, core::ProviderContainer& container,
                                const std::optional<QString>& pictureUrl, const QString& userId, const QString& name,
                                const GroupMemberExtraBuilder& extraBuilder) {
    // Settled once, so the initial, the title and the conversation map below use the same name. A
    // name made only of spaces counts as empty; any other is kept as given, untrimmed.
    const QString shown = name.trimmed().isEmpty() ? AppLang::t(QStringLiteral("Utente")) : name;
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("groupMemberActions"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(px(16), px(10), px(16), px(16));
    column->setSpacing(0);
    column->addWidget(chat_sheet::sheetHandle());
    auto* head = new QHBoxLayout();
    head->setSpacing(px(12));
    head->setContentsMargins(px(6), 0, px(6), px(12));
    // No picture given and an empty result from profilePictureUrl both end as an empty string,
    // which becomes nullopt for the avatar.
    const QString picture = pictureUrl ? chat_texts::profilePictureUrl(*pictureUrl) : QString();
    auto* initial = new QLabel(shown.left(1).toUpper());
    initial->setAlignment(Qt::AlignCenter);
    initial->setFont(chat_look::font(13, 700));
    auto* avatar = new NetAvatar(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture), 16,
                                 NetImageSize::avatarSm, ClientColors::fg(0.08), initial);
    head->addWidget(avatar);
    auto* title = new ElidedLabel(shown);
    title->setObjectName(QStringLiteral("groupMemberName"));
    title->setFont(chat_look::font(16, 700));
    // Ignoring the width hint lets a long name shrink and be elided instead of widening the sheet.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, ClientColors::textPrimary());
    title->setPalette(pal);
    head->addWidget(title, 1);
    column->addLayout(head);
    // The opener may be destroyed while the sheet is up; the pointer then reads null and a tap
    // only closes the sheet.
    QPointer<QWidget> ctx(context);
    core::ProviderContainer* c = &container;
    // Created without a handler because the handler needs the row itself, to find the route to
    // pop.
    auto* profile = new chat_sheet::ListRow(QStringLiteral("person-circle"), AppLang::t(QStringLiteral("Vedi profilo")), {});
    profile->setObjectName(QStringLiteral("memberProfile"));
    profile->setOnPressed([profile, ctx, c, userId] {
        // This sheet closes before the next one opens, which is why the profile opens from ctx and
        // not from the row.
        OverlayRoute::pop(profile);
        if (ctx) platform::runDetached(community_open::openMemberSheet(ctx, *c, userId));
    });
    column->addWidget(profile);
    auto* message = new chat_sheet::ListRow(QStringLiteral("chat-dots"), AppLang::t(QStringLiteral("Messaggia")), {});
    message->setObjectName(QStringLiteral("memberMessage"));
    // Describes the chat by the other person only, without a conversation id. A missing picture
    // stays in the map as an explicit JSON null.
    const QJsonObject conversation{{QStringLiteral("other_user_id"), userId},
                                   {QStringLiteral("other_user_name"), shown},
                                   {QStringLiteral("other_user_profile_picture"),
                                    pictureUrl ? QJsonValue(*pictureUrl) : QJsonValue()}};
    message->setOnPressed([message, ctx, c, conversation] {
        OverlayRoute::pop(message);
        if (ctx) platform::runDetached(showChatSheet(ctx, *c, conversation));
    });
    column->addWidget(message);
    // The extra rows get the body so that they can pop the sheet from it; adding them to its
    // column also makes the body their parent.
    if (extraBuilder)
        for (QWidget* extra : extraBuilder(body)) column->addWidget(extra);
    return body;
}

QCoro::Task<void> showGroupMemberActions(QWidget* context, core::ProviderContainer& container,
                                         std::optional<QString> pictureUrl, QString userId, QString name,
                                         GroupMemberExtraBuilder extraBuilder) {
    if (!context) co_return;
    QPointer<QWidget> ctx(context);
    core::ProviderContainer* c = &container;
    // The texts and the extra builder are captured by value. The route goes unused, since the rows
    // close the sheet through their own widgets.
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [ctx, c, pictureUrl, userId, name,
                                                                     extraBuilder](const DialogRoute<bool>&) {
        return groupMemberActionsBody(ctx, *c, pictureUrl, userId, name, extraBuilder);
    };
    const AppSheetOptions options = smallSheetOptions();
    const QColor background = groupSheetBackground();
    // The result is dropped: a caller learns that the sheet closed, not which row was tapped.
    co_await showAppBottomSheet<bool>(context, build, background, options);
}
