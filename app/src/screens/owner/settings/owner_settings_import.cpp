// The owner settings' "Dati › Import clienti": the card that starts the
// spreadsheet client import (runClientImportFlow, the same flow as the CRM
// and the desk) and the result dialog of this page.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "screens/owner/settings/owner_settings_card_rules.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_import_flow.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Maps the tone of a result line to a theme colour. The switch has no default; the return after it
// covers a value outside the listed tones and gives the primary text colour.
QColor importToneColor(owner_cards::ImportTone tone) {
    switch (tone) {
    case owner_cards::ImportTone::plain: return ClientColors::textPrimary();
    case owner_cards::ImportTone::muted: return ClientColors::textSecondary();
    case owner_cards::ImportTone::danger: return ClientColors::danger();
    case owner_cards::ImportTone::faint: return ClientColors::textTertiary();
    case owner_cards::ImportTone::amber: return ClientColors::amber();
    }
    return ClientColors::textPrimary();
}

}  // namespace

// Builds a fresh card from the current state. The busy look of the button is taken from _importing
// at this moment, so a later change of the flag only shows once the card is built again.
QWidget* OwnerSettingsContent::_buildImportCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(_sectionTitle(QStringLiteral("Importa Clienti")));
    QLabel* intro = ui::text(QStringLiteral("Carica l'export del tuo gestionale (CSV o Excel). Prima di scrivere qualsiasi cosa vedrai "
                                            "l'anteprima: chi verrà creato e quali campi sono stati riconosciuti. Ogni nuovo cliente riceve "
                                            "una password temporanea."),
                             ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    intro->setWordWrap(true);
    column->addWidget(intro);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.08f);
    auto* info = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 10});
    info->setObjectName(QStringLiteral("importInfo"));
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(px(12), px(10), px(12), px(10));
    infoColumn->setSpacing(px(4));
    // Adds one wrapped label to the tinted box: a heading is bold in the primary text colour,
    // other text is regular in the secondary one. The order of the calls below is the order on
    // screen.
    const auto small = [infoColumn](const QString& text, bool heading) {
        QLabel* l = ui::text(text, ui::TextStyle::of(11, heading ? 700 : 400, heading ? ClientColors::textPrimary() : ClientColors::textSecondary()));
        l->setWordWrap(true);
        infoColumn->addWidget(l);
    };
    small(QStringLiteral("Gestionali riconosciuti in automatico:"), true);
    small(QStringLiteral("Wellness in Cloud, Golee, SportRick, AssoFacile, Magnetic, BookyWay, Gymdesk, Virtuagym, Zen Planner, Sportclubby — "
                         "o un CSV qualsiasi con nome e cognome (o email)."),
          false);
    small(QStringLiteral("Cosa viene importato:"), true);
    small(QStringLiteral("anagrafica e contatti, abbonamento in corso (scadenza), tessera EPS e certificato medico se presenti, consensi. Con "
                         "Wellness in Cloud: prima l'export Anagrafica clienti, poi il report abilitazioni con \"Aggiorna utenti esistenti\" "
                         "attivo."),
          false);
    column->addWidget(info);
    QPointer<OwnerSettingsContent> self(this);
    // The tap checks _importing when it happens, not the value from when the card was built, so a
    // second import can't start while one is marked as running. The QPointer turns the tap into a
    // no-op once the page is gone.
    auto* button = new AppActionButton(QStringLiteral("Carica file (CSV o Excel)"), [self] {
        if (self && !self->_importing) self->_importCsv();
    }, AppActionVariant::primary);
    // The tour's "import_clients" step points here.
    button->setObjectName(QStringLiteral("ownerSettingsImport"));
    button->setBusy(_importing);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(button);
    return _settingsCard(body, QStringLiteral("ownerSettingsImportCard"));
}

// Runs the shared import flow with two callbacks: busy mirrors the running state into _importing
// and redraws, done shows this page's result dialog. Both live in this coroutine's frame, which
// lasts until the awaited flow ends.
QCoro::Task<void> OwnerSettingsContent::_importCsv() {
    QPointer<OwnerSettingsContent> self(this);
    _importing = false;
    rebuild();
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    // The page may have been destroyed while the flow was working, so the callback checks self
    // before it opens the dialog. It completes only when the dialog is closed.
    std::function<QCoro::Task<void>(QJsonObject)> done = [self](QJsonObject result) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<void> shown = self->_showImportResultDialog(std::move(result));
        co_await std::move(shown);
    };
    std::function<void(bool)> busy = [self](bool on) {
        if (!self) return;
        self->_importing = on;
        self->rebuild();
    };
    try {
        QCoro::Task<void> flow = runClientImportFlow(context, m_container, done, busy);
        co_await std::move(flow);
    } catch (...) {
        // After the await the page may no longer exist; without this check the lines below would
        // write to a destroyed object.
        if (!self) co_return;
        // The backend's own detail is shown when there is a non-empty one; a missing or empty
        // detail falls back to the generic Italian text.
        const std::optional<QString> detail = apiErrorDetail(std::current_exception());
        const QString text = detail && !detail->isEmpty() ? *detail : QStringLiteral("Errore nell'importazione");
        // A flow that threw after busy(true) may not have reported busy(false). Clearing the flag
        // here makes the button usable again.
        self->_importing = false;
        self->rebuild();
        showAppToast(self, text, ToastOptions::errorIf(true));
    }
}

// Turns the reply into styled lines through importResultLines and waits until the dialog closes.
// No member is touched after the await, so no QPointer is needed here.
QCoro::Task<void> OwnerSettingsContent::_showImportResultDialog(QJsonObject result) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("importResult"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    for (const owner_cards::ImportLine& line : owner_cards::importResultLines(result)) {
        // Faint lines and the "Avvisi:" heading get extra space above them. The heading is
        // recognised by its exact text, so changing that text in importResultLines loses the gap.
        if (line.tone == owner_cards::ImportTone::faint || line.text == QLatin1String("Avvisi:")) column->addSpacing(px(6));
        QLabel* l = ui::text(line.text, ui::TextStyle::of(line.small ? 11.5 : 13.5, line.strong ? 600 : 400, importToneColor(line.tone)));
        l->setObjectName(QStringLiteral("importResultLine"));
        l->setWordWrap(true);
        column->addWidget(l);
    }
    AppDialogOptions<bool> options;
    // The dialog has a single button, and the value it pops is ignored: it only closes the dialog.
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("importResultOk"));
        return QList<QWidget*>{ok};
    };
    QWidget* context = view() ? view() : static_cast<QWidget*>(this);
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(context, QStringLiteral("Importazione completata"), body, options);
    co_await std::move(shown);
}
