// The client's settings as the sidebar's gear opens them until the full
// settings window is in the program: its header, the "Tutorial" section,
// whose row "Rivedi il tutorial" (the row and its "Avvia" button alike)
// closes the settings and starts the home tour again, and the "Privacy"
// section, whose row opens the consent management sheet. The other sections
// show the neutral line of a surface that is still to come.

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "providers/client_service_provider.h"
#include "l10n/app_lang.h"
#include "screens/page_registry.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/consent_management_sheet.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/layout.h"
#include "widgets/surface_views.h"

#include <QLabel>
#include <QPointer>
#include <functional>
#include <QVBoxLayout>

namespace {

class ClientSettingsTutorial : public QWidget {
public:
    explicit ClientSettingsTutorial(core::ProviderContainer& container) : m_container(container) {
        setObjectName(QStringLiteral("clientSettingsTutorial"));
        setMinimumWidth(px(420));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new AppModuleBar(AppLang::t(QStringLiteral("Impostazioni")), QString(), {}, {}, this));

        auto* body = new QWidget(this);
        auto* sections = new QVBoxLayout(body);
        ui::padding(sections, 20, 16, 20, 20);
        sections->setSpacing(px(8));
        ui::TextStyle captionStyle = ui::TextStyle::of(11, 700, ClientColors::textSecondary());
        captionStyle.letterSpacing = 0.8;
        captionStyle.upperCase = true;
        const auto section = [&](const QString& text, const QString& name) {
            QLabel* caption = ui::text(AppLang::t(text), captionStyle);
            caption->setObjectName(name);
            sections->addWidget(caption);
        };

        section(QStringLiteral("Tutorial"), QStringLiteral("settingsSectionTutorial"));
        m_row = settingsRow(body, QStringLiteral("Rivedi il tutorial"), QStringLiteral("Il giro guidato della home, da capo"),
                            QStringLiteral("Avvia"), AppActionVariant::primary, [this] { replay(); }, &m_start);
        m_row->setObjectName(QStringLiteral("replayTutorialRow"));
        m_start->setObjectName(QStringLiteral("replayTutorialButton"));
        sections->addWidget(m_row);

        // The consents given to professionals: the privacy notice sends
        // people to "Impostazioni → Gestione Consensi".
        sections->addSpacing(px(12));
        section(QStringLiteral("Privacy"), QStringLiteral("settingsSectionPrivacy"));
        AppActionButton* open = nullptr;
        AppCard* consents = settingsRow(body, QStringLiteral("Gestione Consensi"), QStringLiteral("Chi può vedere i tuoi dati, e quali"),
                                        QStringLiteral("Apri"), AppActionVariant::neutral, [this] { openConsents(); }, &open);
        consents->setObjectName(QStringLiteral("consentManagementRow"));
        open->setObjectName(QStringLiteral("consentManagementButton"));
        sections->addWidget(consents);
        sections->addSpacing(px(12));
        QWidget* rest = SurfaceViews::neutralView(QString(), false);
        rest->setMinimumHeight(px(120));
        sections->addWidget(rest, 1);
        column->addWidget(body, 1);
    }

private:
    // A settings row: title and subtitle, and a button that does what a tap
    // on the row does.
    static AppCard* settingsRow(QWidget* parent, const QString& titleText, const QString& subtitleText, const QString& action,
                                AppActionVariant variant, std::function<void()> onTap, AppActionButton** button) {
        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        ui::padding(line, 16, 12, 12, 12);
        line->setSpacing(px(12));
        QLabel* title = ui::text(AppLang::t(titleText), ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("settingsRowTitle"));
        QLabel* subtitle = ui::text(AppLang::t(subtitleText), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        subtitle->setObjectName(QStringLiteral("settingsRowSubtitle"));
        subtitle->setWordWrap(true);
        line->addLayout(ui::vbox({title, ui::gap(2), subtitle}), 1);
        *button = new AppActionButton(AppLang::t(action), onTap, variant, row);
        line->addWidget(*button, 0, Qt::AlignVCenter);
        AppCard::Options card;
        card.onTap = std::move(onTap);
        auto* result = new AppCard(row, card, parent);
        result->setCursor(Qt::PointingHandCursor);
        return result;
    }

    // The consent management sheet opens over the settings.
    void openConsents() { showConsentManagementSheet(this, m_container.read(clientServiceProvider)); }

    // The row and its button run the same request: it closes this sheet,
    // goes to the home and queues the tour there.
    void replay() {
        if (m_requested) return;
        m_requested = true;
        requestClientHomeTour(this, m_container);
    }

    core::ProviderContainer& m_container;
    AppCard* m_row = nullptr;
    AppActionButton* m_start = nullptr;
    bool m_requested = false;
};

const bool clientSettingsTutorialRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ClientSettingsScreen"), [](const PageArgs& args) -> QWidget* {
        return new ClientSettingsTutorial(args.container);
    });
    return true;
}();

}  // namespace
