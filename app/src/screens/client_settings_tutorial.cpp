// The client's settings as the sidebar's gear opens them until the full
// settings window is in the program: its header and the "Tutorial" section,
// whose row "Rivedi il tutorial" (the row and its "Avvia" button alike)
// closes the settings and starts the home tour again. The other sections
// show the neutral line of a surface that is still to come.

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "screens/page_registry.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/home/client_home_tour.h"
#include "widgets/layout.h"
#include "widgets/surface_views.h"

#include <QLabel>
#include <QPointer>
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
        QLabel* caption = ui::text(AppLang::t(QStringLiteral("Tutorial")), captionStyle);
        caption->setObjectName(QStringLiteral("settingsSectionTutorial"));
        sections->addWidget(caption);

        auto* row = new QWidget();
        auto* line = new QHBoxLayout(row);
        ui::padding(line, 16, 12, 12, 12);
        line->setSpacing(px(12));
        QLabel* title = ui::text(AppLang::t(QStringLiteral("Rivedi il tutorial")),
                                 ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("settingsRowTitle"));
        QLabel* subtitle = ui::text(AppLang::t(QStringLiteral("Il giro guidato della home, da capo")),
                                    ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        subtitle->setObjectName(QStringLiteral("settingsRowSubtitle"));
        subtitle->setWordWrap(true);
        auto* texts = ui::vbox({title, ui::gap(2), subtitle});
        line->addLayout(texts, 1);
        m_start = new AppActionButton(AppLang::t(QStringLiteral("Avvia")), [this] { replay(); },
                                      AppActionVariant::primary, row);
        m_start->setObjectName(QStringLiteral("replayTutorialButton"));
        line->addWidget(m_start, 0, Qt::AlignVCenter);
        AppCard::Options card;
        card.onTap = [this] { replay(); };
        m_row = new AppCard(row, card, body);
        m_row->setObjectName(QStringLiteral("replayTutorialRow"));
        m_row->setCursor(Qt::PointingHandCursor);
        sections->addWidget(m_row);
        sections->addSpacing(px(12));
        QWidget* rest = SurfaceViews::neutralView(QString(), false);
        rest->setMinimumHeight(px(120));
        sections->addWidget(rest, 1);
        column->addWidget(body, 1);
    }

private:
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
