/*
 * Loads a member's profile first and builds the sheet only from a complete answer, so the view
 * code works on plain JSON and never waits. The coroutine at the end drives it: it fetches, picks
 * the profile object out of the answer and hands the sheet a builder that lays out picture, name,
 * figures and bio. The calling widget may go while the profile loads, so it is checked again
 * before anything is shown on it.
 */
#include "widgets/member_profile_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace member_sheet {

// Takes the first key whose text is not blank after trimming: a name of two spaces and a username
// "runner7" give "runner7". The "?" at the end means the result is never empty, so the avatar
// always has a first character to show.
QString nameOf(const QJsonObject& p) {
    for (const char* key : {"name", "full_name", "username"}) {
        const QString v = json::stringOr(p, QLatin1String(key)).trimmed();
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("?");
}

// The object name goes on the box, not on the labels, so a lookup by name finds the figure and its
// caption together. The box has no parent until a layout takes it.
QWidget* stat(const QString& value, const QString& label, const char* name) {
    auto* box = new QWidget();
    box->setObjectName(QString::fromLatin1(name));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(2));
    QLabel* v = ui::text(value, ui::TextStyle::of(18, 800, AppColors::primary()));
    v->setAlignment(Qt::AlignCenter);
    QLabel* l = ui::text(label, ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(v);
    col->addWidget(l);
    return box;
}

QWidget* profileView(const QJsonObject& p) {
    auto* sheet = new QWidget();
    sheet->setObjectName(QStringLiteral("memberProfileSheet"));
    auto* col = new QVBoxLayout(sheet);
    ui::padding(col, 24, 24, 24, 28);
    // No automatic spacing: each optional part adds its own gap before itself, so a missing user
    // name or bio leaves no empty space behind.
    col->setSpacing(0);
    const QString name = nameOf(p);
    QLabel* initial = ui::text(name.left(1).toUpper(), ui::TextStyle::of(28, 700, Qt::white));
    initial->setAlignment(Qt::AlignCenter);
    // An empty picture address is passed as no address. The initial serves as the avatar's
    // placeholder, shown when there is no address or the picture cannot be loaded. The radius of
    // 40 makes an 80 by 80 circle.
    auto* avatar = new NetAvatar(json::optString(p, QLatin1String("profile_picture")).value_or(QString()).isEmpty()
                                     ? std::nullopt
                                     : json::optString(p, QLatin1String("profile_picture")),
                                 40, NetImageSize::avatarMd, ClientColors::fg(0.1), initial);
    col->addWidget(avatar, 0, Qt::AlignHCenter);
    col->addSpacing(px(12));
    QLabel* title = ui::text(name, ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("memberProfileName"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    const QString username = json::stringOr(p, QLatin1String("username"));
    // When the name itself fell back to the user name, a second line would only repeat it.
    if (!username.isEmpty() && username != name) {
        col->addSpacing(px(2));
        QLabel* handle = ui::text(QStringLiteral("@") + username, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        handle->setAlignment(Qt::AlignCenter);
        col->addWidget(handle);
    }
    col->addSpacing(px(16));
    auto* stats = ui::hbox({ui::stretch(),
                            stat(QString::number(json::intOr(p, QLatin1String("streak"))), AppLang::t(QStringLiteral("Giorni di fila")), "memberProfileStreak"),
                            ui::gap(32),
                            stat(QString::number(json::intOr(p, QLatin1String("gems"))), AppLang::t(QStringLiteral("Gemme")), "memberProfileGems"),
                            ui::stretch()});
    col->addLayout(stats);
    const QString bio = json::stringOr(p, QLatin1String("bio")).trimmed();
    if (!bio.isEmpty()) {
        col->addSpacing(px(16));
        QLabel* about = ui::text(bio, ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        about->setObjectName(QStringLiteral("memberProfileBio"));
        about->setWordWrap(true);
        about->setAlignment(Qt::AlignCenter);
        col->addWidget(about);
    }
    return sheet;
}

}  // namespace member_sheet

QCoro::Task<void> showMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString userId) {
    // The widget can be deleted during the waits below; this pointer then turns null, where a raw
    // one would dangle.
    QPointer<QWidget> ctx(context);
    QJsonObject profile;
    try {
        const auto service = container.read(clientServiceProvider);
        profile = co_await service->getMemberProfile(userId);
    } catch (...) {
        // The exception ends here and the sheet is never opened; with the widget gone there is no
        // place for the toast either.
        if (ctx) showAppToast(ctx, AppLang::t(QStringLiteral("Errore caricamento profilo")), ToastOptions::errorIf(true));
        co_return;
    }
    if (!ctx) co_return;
    // Accepts both shapes of answer: the fields inside a "profile" object, or directly at the top
    // level.
    const QJsonObject shown = profile.value(QLatin1String("profile")).isObject() ? profile.value(QLatin1String("profile")).toObject() : profile;
    // The builder holds its own copy of the profile, so it does not depend on this coroutine's
    // locals when the sheet calls it.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [shown](const DialogRoute<bool>&) { return member_sheet::profileView(shown); };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    const QColor background = ClientColors::surface();
    co_await showAppBottomSheet<bool>(ctx, std::move(build), background, options);
}
