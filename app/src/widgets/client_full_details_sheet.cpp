/*
 * Builds a read-only bottom sheet of one client's known data: a header with avatar, name, status
 * and close button, then a two-column list of facts. A builder lambda makes the widgets from a
 * copied snapshot, so later changes to the client do not reach an open sheet. The coroutine hands
 * the builder to the sheet call and resumes once that finishes. Missing values become a dash, so a
 * fact keeps its row.
 */
#include "widgets/client_full_details_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "utils/date_format_pref.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/layout.h"
#include "widgets/library/initial_avatar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace client_sheet_detail {

// An unset text and an empty one look the same on screen: both give the dash.
QString orDash(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QString::fromUtf8("—"); }

// Both spellings of the risk status give one label. Anything unrecognised, an empty status
// included, falls through to "Attivo".
QString statusText(const QString& status) {
    if (status == QLatin1String("at_risk") || status == QLatin1String("A Rischio")) return AppLang::t(QStringLiteral("A Rischio"));
    if (status == QLatin1String("inactive")) return AppLang::t(QStringLiteral("Inattivo"));
    return AppLang::t(QStringLiteral("Attivo"));
}

}  // namespace client_sheet_detail

QCoro::Task<void> showClientFullDetailsSheet(QWidget* context, QString clientId, std::optional<TrainerClient> known) {
    using namespace client_sheet_detail;
    // The id and the client are captured by value, so the builder owns its data whenever it is
    // run.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [clientId, known](const DialogRoute<bool>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("clientFullDetailsSheet"));
        sheet->setProperty("clientId", clientId);
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(24), px(22), px(24), px(24));
        column->setSpacing(px(16));
        // Without known data a default client stands in: an empty name turns into the title
        // "Cliente". The id is not used to look anything up; it is only set as a property on the
        // sheet.
        const TrainerClient client = known.value_or(TrainerClient{});
        auto* header = new QHBoxLayout();
        header->setSpacing(px(14));
        header->addWidget(new InitialAvatar(client.name, 52, AppColors::primary(), Qt::white, sheet));
        auto* names = new QVBoxLayout();
        names->setSpacing(px(2));
        names->addWidget(ui::text(client.name.isEmpty() ? AppLang::t(QStringLiteral("Cliente")) : client.name,
                                  ui::TextStyle::of(19, 800, ClientColors::textPrimary()), sheet));
        names->addWidget(ui::text(statusText(client.status) + (client.gymName ? QStringLiteral(" · ") + *client.gymName : QString()),
                                  ui::TextStyle::of(13, 500, ClientColors::textSecondary()), sheet));
        header->addLayout(names, 1);
        // The route is copied into the callback, because the builder's reference parameter ends
        // long before the button is tapped.
        auto* close = new AppCloseButton([route] { route.dismiss(); }, AppLang::t(QStringLiteral("Chiudi")), sheet);
        header->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(header);
        auto* grid = new QGridLayout();
        grid->setHorizontalSpacing(px(18));
        grid->setVerticalSpacing(px(10));
        // Numbers are rounded for display: a weight of 72.46 reads "72.5 kg" and a height of 180.4
        // reads "180 cm".
        const QList<QPair<QString, QString>> facts{
            {AppLang::t(QStringLiteral("Piano")), orDash(client.assignedSplit)},
            {AppLang::t(QStringLiteral("Scadenza piano")), client.planExpiry ? formatIsoDate(client.planExpiry) : QString::fromUtf8("—")},
            {AppLang::t(QStringLiteral("Prossimo workout")),
             client.nextWorkoutTitle ? *client.nextWorkoutTitle + (client.nextWorkoutDate ? QStringLiteral(" · ") + formatIsoDate(client.nextWorkoutDate) : QString())
                                     : QString::fromUtf8("—")},
            {AppLang::t(QStringLiteral("Ultimo accesso")), client.lastSeen.isEmpty() ? QString::fromUtf8("—") : formatIsoDate(client.lastSeen)},
            {AppLang::t(QStringLiteral("Peso")), client.weight ? QString::number(*client.weight, 'f', 1) + QStringLiteral(" kg") : QString::fromUtf8("—")},
            {AppLang::t(QStringLiteral("Altezza")), client.heightCm ? QString::number(*client.heightCm, 'f', 0) + QStringLiteral(" cm") : QString::fromUtf8("—")},
        };
        for (int i = 0; i < facts.size(); ++i) {
            grid->addWidget(ui::text(facts[i].first, ui::TextStyle::of(12, 600, ClientColors::textTertiary()), sheet), i, 0);
            QLabel* value = ui::text(facts[i].second, ui::TextStyle::of(14, 600, ClientColors::textPrimary()), sheet);
            value->setWordWrap(true);
            grid->addWidget(value, i, 1);
        }
        // Spare width goes to the value column, which gives wrapping texts room while the captions
        // stay narrow.
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
        return sheet;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 640;
    // The sheet's own result is dropped; callers learn only that it has closed.
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}
