/*
 * Shows a nutritionist's clients and the selected client's record, side by side in a wide window
 * or as a list with the record on a page over it in a narrow one. The watched bundle is kept in
 * m_bundle, and applyBundle picks the layout, builds it on first need and has refreshList and
 * refreshRecord redraw from the members. selectClient loads a record with its weekly plan.
 * Selecting and clearing both raise m_selection, and a load that resumes with an older number
 * stops, so a late answer cannot replace a newer choice. The coroutines here check that the screen
 * still exists after a wait.
 */
#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "models/conversation_list.h"
#include "providers/client_service_provider.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/nutritionist_client_list.h"
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/image_cache.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/app_menu.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/filter_lines_button.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/pro/nutritionist_change_requests_section.h"
#include "widgets/refresh_shortcut.h"
#include "widgets/search_field.h"
#include "widgets/skeleton.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/plain_text.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/page_focus.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace nd = nutri_dash;

namespace {

// Width of the title block in the wide header, in logical px; the panel below takes its width from
// panelWidthFor.
constexpr int kDashPanelWidth = 380;
// The widest the record grows beside the list, in logical px.
constexpr int kDashRecordMaxWidth = 820;

QColor dashStatusColor(const QJsonValue& status) {
    switch (nd::statusOf(status)) {
    case nd::ClientStatus::active: return ClientColors::success();
    case nd::ClientStatus::atRisk: return ClientColors::danger();
    // Leaves the switch for the shared return, so a neutral client gets the colour of secondary
    // text.
    case nd::ClientStatus::neutral: break;
    }
    return ClientColors::textSecondary();
}

// The record header's "Messaggio": its icon alone, a square button, where
// the header is narrow (the client's name keeps one line); the word stays
// its tooltip and its name for a screen reader.
class NutriHeaderMessageFit : public QObject {
public:
    // The header is the parent of this filter, so the two go together, and the button is held by a
    // QPointer in case it goes first. Tooltip and accessible name are set once here because the
    // visible label comes and goes.
    NutriHeaderMessageFit(QWidget* header, AppActionButton* message) : QObject(header), m_message(message) {
        m_message->setToolTip(QStringLiteral("Messaggio"));
        m_message->setAccessibleName(QStringLiteral("Messaggio"));
        header->installEventFilter(this);
    }
    static constexpr int kWithWordFrom = 560;  // logical px of the header

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_message) {
            // The limit is scaled by px() like the width it is compared with: at a scale of 1 a
            // header of 559 px shows the icon alone, one of 560 px the word.
            const bool narrow = static_cast<QWidget*>(watched)->width() < px(kWithWordFrom);
            const QString label = narrow ? QString() : QStringLiteral("Messaggio");
            // Set on a change alone, so resizing on one side of the limit does not touch the
            // label.
            if (m_message->label() != label) m_message->setLabel(label);
            // Equal minimum and maximum pin the narrow button to a square of the control height.
            // Back above the limit, 0 and QWIDGETSIZE_MAX take both bounds away again.
            m_message->setMinimumWidth(narrow ? px(ControlMetrics::height) : 0);
            m_message->setMaximumWidth(narrow ? px(ControlMetrics::height) : QWIDGETSIZE_MAX);
        }
        // The event is watched, not consumed: the header still handles its own resize.
        return false;
    }

private:
    QPointer<AppActionButton> m_message;
};

// A client's square avatar as a widget: the picture once the cache holds it,
// else the initial on the seed's colour.
class DashAvatar : public QWidget {
public:
    DashAvatar(QString seed, QString name, std::optional<QString> picture, double size, double radius)
        : m_seed(std::move(seed)), m_name(std::move(name)), m_picture(std::move(picture)), m_radius(radius) {
        setFixedSize(px(size), px(size));
        // The signal is taken for any picture, not just this one's, so a successful load elsewhere
        // costs a repaint and nothing more. With this as context the connection ends with the
        // avatar.
        connect(&ImageCache::instance(), &ImageCache::loadFinished, this, [this](const QString&, bool ok, int) {
            if (ok) update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The picture is looked for at each paint, which is why an update() is enough once it has
        // loaded.
        paintNutriAvatar(p, QRectF(rect()), m_seed, m_name, m_picture, px(m_radius));
    }

private:
    QString m_seed, m_name;
    std::optional<QString> m_picture;
    double m_radius;
};

DashAvatar* dashAvatarOf(const QJsonObject& client, double size, double radius) {
    // An id that is missing or not text reads as empty, and the name then serves as the seed.
    // Clients without an id who share a name share the seed too.
    const QString id = client.value(QLatin1String("id")).toString();
    const QString name = client.value(QLatin1String("name")).toString();
    return new DashAvatar(id.isEmpty() ? name : id, name, nd::picUrl(client.value(QLatin1String("profile_picture"))), size, radius);
}

// The toast after a failed record load: the no-consent text for a 403.
QString dashLoadFailure(std::exception_ptr error) {
    // Rethrowing gives the stored exception its type back. Errors other than a 403, HTTP or not,
    // fall out of the try to the general text at the end.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        if (e.statusCode() == 403) return QStringLiteral("Questo cliente non ti ha ancora concesso il consenso per accedere ai suoi dati.");
    } catch (...) {
    }
    return QStringLiteral("Impossibile caricare i dati del cliente");
}

}  // namespace

// The selected client's page over the list on narrow windows: the top bar
// (back, avatar, name and status dot, "Messaggio", "Anagrafica e documenti")
// over the record that the dashboard fills.
class NutriClientPage : public QWidget {
public:
    // Builds an empty bar and an empty scroll area; setRecord fills the first and the dashboard's
    // refreshRecord the second.
    explicit NutriClientPage(NutritionistDashboardScreen* dashboard) : m_dashboard(dashboard) {
        setObjectName(QStringLiteral("nutriClientPage"));
        // Painted with the page background, because the page lies over the list.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        setPalette(pal);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        m_top = new QWidget();
        m_topRow = new QHBoxLayout(m_top);
        ui::padding(m_topRow, 10, 10);
        m_topRow->setSpacing(px(10));
        col->addWidget(m_top);
        col->addWidget(ui::hairline());
        m_scroll = new QScrollArea();
        m_scroll->setObjectName(QStringLiteral("nutriClientPageScroll"));
        // The content follows the width of the area, so the record folds to the window instead of
        // keeping a width of its own.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A food dragged near the top or bottom edge scrolls the record to the planner's slots.
        new DragAutoScroller(m_scroll);
        col->addWidget(m_scroll, 1);
    }

    QScrollArea* scroll() const { return m_scroll; }

protected:
    // A window widened past the breakpoint shows the client beside the list:
    // the page goes, the selection stays.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // Runs at each resize and goes on just when the dashboard exists and the window is wide.
        if (!m_dashboard || !nd::wideFor(WindowMetrics::logicalWidth(window()))) return;
        // Closing waits for the next turn of the event loop, as the page would otherwise be taken
        // down inside its own resize event. The timer is bound to the page, so it does not fire
        // once the page is gone.
        QTimer::singleShot(0, this, [this] {
            // Asked again, since by now the window may be narrow once more or the dashboard may
            // have another page.
            if (m_dashboard && m_dashboard->clientPage() == this && nd::wideFor(WindowMetrics::logicalWidth(window())))
                m_dashboard->closeClientPage();
        });
    }

public:

    // The top bar for a record (none: only the back button).
    void setRecord(const std::optional<QJsonObject>& record) {
        // The bar is built anew on each call, so a reloaded record replaces the name, dot and
        // buttons instead of adding to them.
        ui::clear(m_topRow);
        // The callbacks hold guarded pointers: a click may come when the dashboard or the page no
        // longer exists.
        QPointer<NutritionistDashboardScreen> dash(m_dashboard);
        QPointer<NutriClientPage> self(this);
        auto* back = new AppActionIconButton(AppIcons::arrowBack, [dash, self] {
            if (dash) {
                // Clearing raises the selection number, so a load still running for this client
                // stops instead of opening the page again.
                dash->clearSelection();
                dash->closeClientPage();
            } else if (self) {
                // Without a dashboard there is no selection to clear, and the page removes itself.
                popRoute(self);
            }
        }, AppIconButtonLook{false, true, false});
        back->setObjectName(QStringLiteral("nutriClientPageBack"));
        back->setToolTip(QStringLiteral("Indietro"));
        m_topRow->addWidget(back);
        if (!record) {
            // The stretch holds the back button at the left edge when nothing follows it.
            m_topRow->addStretch();
            return;
        }
        // A copy, which the message button below keeps for itself.
        const QJsonObject r = *record;
        m_topRow->addWidget(dashAvatarOf(r, 38, 11));
        QLabel* name = ui::text(r.value(QLatin1String("name")).toString(), ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
        name->setObjectName(QStringLiteral("nutriClientPageName"));
        // A small minimum lets a long name give way to the buttons in a narrow bar.
        name->setMinimumWidth(px(40));
        m_topRow->addWidget(name);
        m_topRow->addWidget(ui::dot(7, dashStatusColor(r.value(QLatin1String("status")))));
        m_topRow->addStretch(1);
        auto* message = new AppActionIconButton(AppIcons::message, [dash, r] {
            if (dash) dash->openChatWithClient(r);
        });
        message->setObjectName(QStringLiteral("nutriClientPageMessage"));
        message->setToolTip(QStringLiteral("Messaggio"));
        m_topRow->addWidget(message);
        // Without an id there are no details to open, so the button is left out; openFullDetails
        // makes the same test.
        if (!r.value(QLatin1String("id")).toString().isEmpty()) {
            auto* record = new AppActionIconButton(AppIcons::documentText, [dash] {
                // Opens the dashboard's selected client, not the record copied into this bar.
                if (dash) dash->openFullDetails();
            });
            record->setObjectName(QStringLiteral("nutriClientPageRecord"));
            record->setToolTip(QStringLiteral("Anagrafica e documenti"));
            m_topRow->addWidget(record);
        }
    }

private:
    QPointer<NutritionistDashboardScreen> m_dashboard;
    QWidget* m_top;
    QHBoxLayout* m_topRow;
    QScrollArea* m_scroll;
};

// Sets up the pages that need no bundle, then starts the two watches. The layouts are not built
// here, because their choice depends on the window and applyBundle waits until the screen is
// visible.
NutritionistDashboardScreen::NutritionistDashboardScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("nutritionistDashboardScreen"));
    setProperty("pageName", QStringLiteral("NutritionistDashboardScreen"));
    // Runs ahead of the watches, whose callbacks lead to building the record and its planner.
    loadPlanner();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget();
    page_focus::keepThroughPageChange(m_stack);
    // Takes index 0, and the error text below takes index 1. applyBundle picks them by number, so
    // the order of these two insertions matters.
    m_stack->addWidget(dashboardShimmer());
    m_error = ui::text(QString(), ui::TextStyle::of(14, 600, ClientColors::textSecondary()));
    m_error->setObjectName(QStringLiteral("nutriDashboardError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_stack->addWidget(m_error);
    // Shift+R reloads the bundle.
    outer->addWidget(new RefreshShortcut([this] { m_container.invalidate(nutritionistDataProvider); }, m_stack));

    m_container.watch(nutritionistDataProvider, this, [this](const core::AsyncValue<QJsonObject>& v) {
        // A refresh keeps the previous bundle on screen.
        if (v.hasValue()) {
            // Read before m_bundleLoaded is set below. The first bundle finds it false and is no
            // reload; a refresh still loading with its old value is none either; the new value
            // that follows is, and the open record is fetched again.
            const bool reloaded = m_bundleLoaded && !v.isLoading();
            m_bundle = v.value();
            m_bundleLoaded = true;
            // Fresh data of the practice (an approved change, a pull): the open client's record too.
            if (reloaded) platform::runDetached(reloadSelectedRecord());
        } else if (v.hasError() && !v.isLoading()) {
            // Reached when the load failed and there is no earlier bundle to keep; applyBundle
            // then shows the message set below.
            m_bundleLoaded = false;
            m_error->setText(QStringLiteral("Errore: ") + apiErrorText(v.error()));
        }
        applyBundle();
    });
    m_container.watch(nutritionistNotesProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>& v) {
        // The last notes read stay when a later load fails, and the failure is marked just when
        // there are no notes to show.
        if (v.hasValue()) m_notes = v.value();
        m_notesFailed = v.hasError() && !v.isLoading() && !m_notes;
        refreshNotes();
    });
    applyBundle();
}

NutritionistDashboardScreen::~NutritionistDashboardScreen() = default;

// Null once the page is closed or destroyed.
NutriClientPage* NutritionistDashboardScreen::clientPage() const { return m_page.data(); }

// The list of the layout in use. It exists after that layout has been built, so a caller must
// expect null before the first bundle.
NutriClientListView* NutritionistDashboardScreen::clientList() const { return m_wide ? m_rows : m_cards; }

void NutritionistDashboardScreen::toast(const QString& message, bool isError) {
    showAppToast(this, message, ToastOptions::errorIf(isError));
}

void NutritionistDashboardScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // applyBundle does nothing while the screen is hidden, so bundles and window sizes that came
    // in the meantime take effect here.
    applyBundle();
}

void NutritionistDashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel width has a step of its own inside the wide layout: narrowing the window from 1100
    // to 1099 logical px takes it from 380 to 340 without a change of layout. The panel is found
    // by the object name buildWide gives it.
    if (m_widePage)
        if (auto* panel = m_widePage->findChild<QScrollArea*>(QStringLiteral("nutriClientPanel")))
            panel->setFixedWidth(px(nd::panelWidthFor(WindowMetrics::logicalWidth(window()))));
    const bool wide = nd::wideFor(WindowMetrics::logicalWidth(window()));
    // The layout is redone when the breakpoint is crossed, not at each resize. A hidden screen
    // leaves it to showEvent.
    if (wide == m_wide || !isVisible()) return;
    applyBundle();
}

// Brings the screen in line with its state: skeleton or error without a bundle, else the layout
// for the window, the list and the record. It can be called at any time and as often as needed.
void NutritionistDashboardScreen::applyBundle() {
    // The layout is chosen once the page is on screen, in its window.
    if (!isVisible()) return;
    m_wide = nd::wideFor(WindowMetrics::logicalWidth(window()));
    if (!m_bundleLoaded) {
        // An empty error text means that nothing has failed yet. After a failure the text remains,
        // so a new attempt keeps the message up, not the skeleton, until a bundle arrives.
        m_stack->setCurrentIndex(m_error->text().isEmpty() ? 0 : 1);
        return;
    }
    if (m_wide) {
        // Each layout is built once and then kept in the stack, so going back and forth across the
        // breakpoint does not lose its fields and lists.
        if (!m_widePage) buildWide();
        m_stack->setCurrentWidget(m_widePage);
    } else {
        if (!m_narrowPage) buildNarrow();
        m_stack->setCurrentWidget(m_narrowPage);
    }
    // The client open in one layout stays open in the other: the wide record
    // beside the list, or the compact page over it (whose back arrow returns
    // to the list).
    const bool clientOpen = m_selectedClientId && m_selectedClient && !m_loadingClient;
    // Closed before the refreshes, so that the record is drawn in the pane beside the list.
    if (m_wide && m_page) closeClientPage();
    refreshList();
    // openClientPage fills the page itself, hence the else: one of the two calls draws the record,
    // not both.
    if (!m_wide && clientOpen && !m_page) openClientPage();
    else refreshRecord();
}

// Each layout gets a button of its own. Both are gathered in m_filterButtons, through which
// refreshList keeps tooltip and active state alike.
QWidget* NutritionistDashboardScreen::buildFilterButton() {
    QPointer<NutritionistDashboardScreen> self(this);
    // The menu opens under the button itself.
    auto anchor = std::make_shared<QPointer<FilterLinesButton>>();
    // The callback is needed before the button exists, so it holds a shared slot that is filled
    // right after the construction.
    auto* button = new FilterLinesButton([self, anchor] {
        if (self && *anchor) self->openFilterMenu(*anchor);
    });
    *anchor = button;
    button->setObjectName(QStringLiteral("nutriFilterButton"));
    button->setToolTip(QStringLiteral("Filtri"));
    m_filterButtons.append(button);
    return button;
}

// The text is left empty for refreshList to set. That method casts the widget back to QLabel, so a
// label is what must be returned here.
QWidget* NutritionistDashboardScreen::buildEmptyText(bool cards) {
    QLabel* label = ui::text(QString(), ui::TextStyle::of(13, 600, ClientColors::textSecondary()));
    label->setObjectName(cards ? QStringLiteral("nutriCardsEmpty") : QStringLiteral("nutriRowsEmpty"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(px(80));
    return label;
}

// Builds the frame of the wide layout without any data: applyBundle calls it once, and refreshList
// and refreshRecord fill it right after. The window must be known, as the panel takes its first
// width from it.
void NutritionistDashboardScreen::buildWide() {
    m_widePage = new QWidget();
    m_widePage->setObjectName(QStringLiteral("nutriDashboardWide"));
    auto* col = new QVBoxLayout(m_widePage);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The header: title and subtitle in the panel's width.
    auto* header = new QWidget();
    auto* headerRow = new QHBoxLayout(header);
    ui::padding(headerRow, 24, 20, 24, 16);
    auto* titles = new QWidget();
    titles->setFixedWidth(px(kDashPanelWidth));
    auto* tcol = new QVBoxLayout(titles);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(px(4));
    QLabel* title = ui::text(QStringLiteral("Clienti"), ui::TextStyle::of(24, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("nutriDashboardTitle"));
    tcol->addWidget(title);
    m_pageTitle = title;
    m_pageSubtitle = ui::text(QStringLiteral("Gestisci i tuoi clienti"), ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    tcol->addWidget(m_pageSubtitle);
    headerRow->addWidget(titles);
    headerRow->addStretch();
    // The two views: the clients and their records, the standard diets.
    QPointer<NutritionistDashboardScreen> self(this);
    m_clientsViewButton = new AppActionButton(QStringLiteral("Clienti"), [self] {
        if (self) self->setView(QStringLiteral("clients"));
    }, AppActionVariant::primary);
    m_clientsViewButton->setObjectName(QStringLiteral("nutriViewClients"));
    m_clientsViewButton->setIcon(AppIcons::users);
    m_standardsViewButton = new AppActionButton(QStringLiteral("Standard dieta"), [self] {
        if (self) self->setView(QStringLiteral("standards"));
    });
    m_standardsViewButton->setObjectName(QStringLiteral("nutriViewStandards"));
    m_standardsViewButton->setIcon(AppIcons::salad);
    headerRow->addWidget(m_clientsViewButton, 0, Qt::AlignBottom);
    headerRow->addSpacing(px(8));
    headerRow->addWidget(m_standardsViewButton, 0, Qt::AlignBottom);
    col->addWidget(header);
    col->addWidget(ui::hairline());

    // The clients' view is the first page of this stack; the two header buttons ask setView to
    // change it.
    m_viewStack = new QStackedWidget();
    auto* clientsView = new QWidget();
    auto* body = new QHBoxLayout(clientsView);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The client panel.
    auto* panelScroll = new QScrollArea();
    panelScroll->setObjectName(QStringLiteral("nutriClientPanel"));
    // The starting width; resizeEvent keeps it in step afterwards.
    panelScroll->setFixedWidth(px(nd::panelWidthFor(WindowMetrics::logicalWidth(window()))));
    panelScroll->setWidgetResizable(true);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panel = new QWidget();
    auto* pcol = new QVBoxLayout(panel);
    ui::padding(pcol, 16, 16, 16, 24);
    pcol->setSpacing(px(12));
    pcol->addWidget(new NutritionistChangeRequestsSection(m_container));
    m_counts = ui::text(QString(), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()));
    m_counts->setObjectName(QStringLiteral("nutriClientCounts"));
    pcol->addWidget(m_counts);
    // Typing goes through setSearchText, which also updates the other layout's field. The filter
    // button is handed to the field to be shown with it.
    auto* search = new AppSearchField(QStringLiteral("Cerca clienti..."), [this](const QString& t) { setSearchText(t); }, buildFilterButton());
    search->setObjectName(QStringLiteral("nutriClientSearch"));
    m_searchFields.append(search);
    pcol->addWidget(search);
    m_rows = new NutriClientListView(false);
    // The list takes the height of its rows, as the panel around it does the scrolling.
    m_rows->setFitsContent(true);
    m_rows->onTap = [this](const QString& id) { selectClient(id); };
    pcol->addWidget(m_rows);
    m_rowsEmpty = buildEmptyText(false);
    pcol->addWidget(m_rowsEmpty);
    pcol->addStretch();
    panelScroll->setWidget(panel);
    ui::clearScrollArea(panelScroll);
    body->addWidget(panelScroll);
    auto* vline = new QWidget();
    vline->setFixedWidth(1);
    vline->setAutoFillBackground(true);
    QPalette pal = vline->palette();
    pal.setColor(QPalette::Window, AppBorder::color());
    vline->setPalette(pal);
    body->addWidget(vline);
    // The record area.
    m_recordStack = new QStackedWidget();
    m_recordStack->addWidget(buildPlaceholder());
    auto* recordPane = new QWidget();
    recordPane->setObjectName(QStringLiteral("nutriRecordPane"));
    // The column stays for the life of the layout, while refreshRecord replaces its contents.
    m_recordColumn = new QVBoxLayout(recordPane);
    m_recordColumn->setContentsMargins(0, 0, 0, 0);
    m_recordColumn->setSpacing(0);
    m_recordStack->addWidget(recordPane);
    // The record takes the width left beside the panel and never lifts the window's
    // minimum: the window must be free to narrow past the breakpoint to the compact page.
    m_recordStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(m_recordStack, 1);
    m_viewStack->addWidget(clientsView);
    col->addWidget(m_viewStack, 1);
    m_stack->addWidget(m_widePage);
}

// Builds the narrow layout: requests, search, filter chip and cards in one scrolling column. It
// has no place for a record, which opens as a NutriClientPage over it.
void NutritionistDashboardScreen::buildNarrow() {
    m_narrowPage = new QWidget();
    m_narrowPage->setObjectName(QStringLiteral("nutriDashboardNarrow"));
    auto* outer = new QVBoxLayout(m_narrowPage);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("nutriDashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    // The column is held to 720 and centred, so the cards do not stretch over the whole width of a
    // window just under the breakpoint.
    auto* col = new QVBoxLayout(ui::centredColumn(host, 720));
    ui::padding(col, 16, 16, 16, AppBottomNav::kPageEndRoom);
    col->setSpacing(px(10));
    col->addWidget(new NutritionistChangeRequestsSection(m_container));
    auto* search = new AppSearchField(QStringLiteral("Cerca clienti..."), [this](const QString& t) { setSearchText(t); }, buildFilterButton());
    search->setObjectName(QStringLiteral("nutriClientSearchNarrow"));
    // Takes over a search already made in the wide layout. The query is stored lower-cased, so
    // "AB" typed there appears here as "ab".
    search->setText(m_searchQuery);
    m_searchFields.append(search);
    col->addWidget(search);
    // The set filter as a chip; a tap clears it.
    auto* chip = new TintedBox({.fill = [] {
                                    QColor c = AppColors::primary();
                                    c.setAlphaF(0.14);
                                    return c;
                                }(),
                                .border = Qt::transparent, .borderWidth = 0, .radius = 999});
    chip->setObjectName(QStringLiteral("nutriFilterChip"));
    auto* chipRow = new QHBoxLayout(chip);
    ui::padding(chipRow, 12, 6);
    chipRow->setSpacing(px(6));
    m_chipLabel = ui::text(QString(), ui::TextStyle::of(12.5, 700, AppColors::primary()));
    chipRow->addWidget(m_chipLabel);
    chipRow->addWidget(new AppGlyphIcon(AppIcons::close, 12, AppColors::primary()));
    // With no filter refreshList hides the chip, so it takes itself away.
    chip->setOnTap([this] { setClientFilter(std::nullopt); });
    m_chip = chip;
    col->addWidget(chip, 0, Qt::AlignLeft);
    m_cards = new NutriClientListView(true);
    m_cards->setFitsContent(true);
    m_cards->onTap = [this](const QString& id) { selectClient(id); };
    col->addWidget(m_cards);
    m_cardsEmpty = buildEmptyText(true);
    col->addWidget(m_cardsEmpty);
    col->addStretch();
    scroll->setWidget(host);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);
    // A pull past the top reloads the bundle and spins until it answered.
    core::ProviderContainer& c = m_container;
    // The container is held by reference, here as in the screen itself, and has to outlive both.
    m_pull = WheelPullRefresh::whileRunning(scroll, this, [&c]() -> QCoro::Task<void> {
        // Invalidated ahead of the read, so the wait is for the new bundle and not for the one
        // already held.
        c.invalidate(nutritionistDataProvider);
        co_await core::settledRead(c, nutritionistDataProvider);
    });
    m_stack->addWidget(m_narrowPage);
}

// Shown in the record area while no client is selected.
QWidget* NutritionistDashboardScreen::buildPlaceholder() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("nutriSelectionPlaceholder"));
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    col->addWidget(new IconsaxIcon(QStringLiteral("people"), 36, ClientColors::fg(0.3)), 0, Qt::AlignHCenter);
    col->addSpacing(px(12));
    QLabel* title = ui::text(QStringLiteral("Seleziona un cliente"), ui::TextStyle::of(16, 700, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(px(6));
    QLabel* hint = ui::text(QStringLiteral("Scegli un cliente dalla lista per vedere\ni suoi dati e la sua dieta."),
                            ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    hint->setAlignment(Qt::AlignCenter);
    col->addWidget(hint);
    col->addStretch();
    return box;
}

// Filters m_bundle once and hands the result to each list that has been built, the hidden one
// included, so a change of layout finds it up to date.
void NutritionistDashboardScreen::refreshList() {
    const QList<QJsonObject> shown = nd::filteredClients(m_bundle, m_clientFilter, m_searchQuery);
    // Tells a search without hits from a practice without clients: the first reads "Nessun
    // risultato", the second "Nessun cliente".
    const bool narrowed = !m_searchQuery.isEmpty() || m_clientFilter;
    const QString empty = narrowed ? QStringLiteral("Nessun risultato") : QStringLiteral("Nessun cliente");
    for (const QPointer<FilterLinesButton>& b : m_filterButtons) {
        // The buttons belong to their layouts, so an entry may have gone null.
        if (!b) continue;
        b->setToolTip(m_clientFilter ? nd::filterLabel(*m_clientFilter) : QStringLiteral("Filtri"));
        b->setActive(m_clientFilter.has_value());
    }
    if (m_rows) {
        // The open client first: the list drawn anew under the keyboard keeps its row current.
        m_rows->clientModel()->setSelectedId(m_selectedClientId);
        m_rows->clientModel()->setClients(shown);
        m_rows->setVisible(!shown.isEmpty());
        static_cast<QLabel*>(m_rowsEmpty)->setText(empty);
        m_rowsEmpty->setVisible(shown.isEmpty());
        // Taken from the bundle and not from the filtered list, so the counts stay put while a
        // search narrows the rows.
        const nd::ClientCounts n = nd::countsOf(m_bundle);
        const QString dot = QStringLiteral("<span style=\"color:%1\">●</span>");
        // Each arg fills the lowest marker left, so the calls must follow the order of the text:
        // with 12, 8 and 2 it reads "12 clienti", "8 attivi", "2 a rischio", the last two after a
        // coloured dot. The dots have their own marker filled first and bring no new one in.
        ui::setRichText(m_counts, QStringLiteral("%1 clienti  ·  %2 %3 attivi  ·  %4 %5 a rischio")
                              .arg(n.total)
                              .arg(dot.arg(ClientColors::success().name()))
                              .arg(n.active)
                              .arg(dot.arg(ClientColors::danger().name()))
                              .arg(n.atRisk));
    }
    if (m_cards) {
        m_cards->clientModel()->setClients(shown);
        m_cards->setVisible(!shown.isEmpty());
        static_cast<QLabel*>(m_cardsEmpty)->setText(empty);
        m_cardsEmpty->setVisible(shown.isEmpty());
        m_chip->setVisible(m_clientFilter.has_value());
        // Without a filter the chip is hidden, and its old text does not matter.
        if (m_clientFilter) m_chipLabel->setText(nd::filterLabel(*m_clientFilter));
    }
}

void NutritionistDashboardScreen::setSearchText(const QString& text) {
    const QString lowered = text.toLower();
    // Ends the exchange between the two fields: if setting the other field's text calls back here,
    // the query already matches. A change of case alone stops here as well.
    if (lowered == m_searchQuery) return;
    m_searchQuery = lowered;
    // The field being typed in already holds this text and is skipped, which leaves its cursor
    // alone.
    for (const QPointer<AppSearchField>& f : m_searchFields)
        if (f && f->text().toLower() != lowered) f->setText(text);
    refreshList();
}

// No filter is std::nullopt, not "all"; openFilterMenu translates that key before it calls this.
void NutritionistDashboardScreen::setClientFilter(const std::optional<QString>& filter) {
    m_clientFilter = filter;
    refreshList();
}

// Waits for a choice from the menu and applies it. The counts are taken from the whole list when
// the menu opens, so they take no account of the search.
QCoro::Task<void> NutritionistDashboardScreen::openFilterMenu(QWidget* anchor) {
    QPointer<NutritionistDashboardScreen> self(this);
    const nd::FilterCounts n = nd::filterCountsOf(m_bundle);
    // "all" stands for no filter inside the menu, so that "Tutti" can be marked as the current row
    // like the others.
    const QString current = m_clientFilter.value_or(QStringLiteral("all"));
    const auto row = [&](const QString& label, int count, const QString& key) {
        CtxMenuRowOptions o;
        if (key == current) o.color = AppColors::primary();
        return ctxMenuRow(label + QStringLiteral(" · ") + QString::number(count), key, o);
    };
    QList<AppMenuEntry> entries{ctxMenuTitle(QStringLiteral("Stato")),
                                row(QStringLiteral("Tutti"), n.all, QStringLiteral("all")),
                                row(QStringLiteral("Attivi"), n.active, QStringLiteral("active")),
                                row(QStringLiteral("A rischio"), n.atRisk, QStringLiteral("at_risk")),
                                ctxMenuDivider(),
                                ctxMenuTitle(QStringLiteral("Dieta")),
                                row(QStringLiteral("Con dieta"), n.diets, QStringLiteral("diets")),
                                row(QStringLiteral("Senza dieta"), n.noDiet, QStringLiteral("no_diet"))};
    AppMenuConstraints limits;
    limits.minWidth = px(220);
    limits.maxWidth = px(300);
    const std::optional<QVariant> chosen = co_await showAppMenu(anchor, entries, menuBelow(anchor), limits);
    // The menu may close without a choice, and the screen may be gone or hidden by then; in each
    // case the filter stays as it was.
    if (!self || !self->isVisible() || !chosen) co_return;
    const QString key = chosen->toString();
    self->setClientFilter(key == QLatin1String("all") ? std::nullopt : std::optional<QString>(key));
}

// Takes the id by value, since the coroutine uses it after its waits, when a caller's string may
// no longer exist. Skeleton and list mark appear before the first request; the record and plan are
// stored together after both have arrived.
QCoro::Task<void> NutritionistDashboardScreen::selectClient(QString clientId) {
    QPointer<NutritionistDashboardScreen> self(this);
    // If client A is given number 1 and B is chosen before A has answered, the member holds 2. A
    // resumes with 1, sees the difference and stops without touching B's state.
    const int mine = ++m_selection;
    m_selectedClientId = clientId;
    // Dropping the old record together with setting the loading flag makes refreshRecord draw the
    // skeleton, not the previous client under the new selection.
    m_selectedClient.reset();
    m_loadingClient = true;
    refreshList();
    refreshRecord();
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    QJsonObject record;
    std::optional<QMap<int, QList<QJsonObject>>> days;
    std::exception_ptr failure;
    try {
        record = co_await service->getClientDetail(clientId);
        // Checked between the two requests, so an abandoned selection does not ask for its plan.
        if (!self || mine != self->m_selection) co_return;
        const QJsonObject plan = co_await service->getClientWeeklyMealPlan(clientId);
        days = nd::planDays(plan);
        // A plan with an unreadable day counts as a failed load: the throw lands in the catch
        // below and ends in the general error text.
        if (!days) throw std::runtime_error("weekly plan");
    } catch (...) {
        // Kept for later, since the failure of an outdated selection must not clear the current
        // one or show a toast.
        failure = std::current_exception();
    }
    // A later selection (or a closed page) owns the page now.
    if (!self || mine != self->m_selection) co_return;
    if (!failure) {
        try {
            // Runs while the page still counts as loading. An exception from it joins the same
            // failure path, so a record is not shown over a plan that could not be taken in.
            hydrateFromServerPlan(clientId, *days);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_loadingClient = false;
    if (failure) {
        // A failed load goes back to no selection at all. The page is closed before the refresh,
        // so an open page is not redrawn on its way out.
        m_selectedClientId.reset();
        m_selectedClient.reset();
        m_serverPlan.clear();
        closeClientPage();
        refreshList();
        refreshRecord();
        toast(dashLoadFailure(failure), true);
        co_return;
    }
    m_selectedClient = record;
    m_serverPlan = *days;
    // Another client's charts never stand for this one's.
    if (m_chartsClientId != clientId) {
        m_chartsClientId = clientId;
        m_weightHistory.reset();
        m_dietConsistency.reset();
    }
    refreshRecord();
    loadCharts();
    // In the narrow layout the page opens after the data has arrived; a page that is already open
    // was filled by the refresh above.
    if (!m_wide && !m_page) openClientPage();
}

// Fetches the open client's record again without a skeleton and swaps it in place. The weekly plan
// and the charts are not asked for again.
QCoro::Task<void> NutritionistDashboardScreen::reloadSelectedRecord() {
    // With nothing open there is nothing to reload, and during a load selectClient is already
    // bringing fresh data.
    if (!m_selectedClientId || m_loadingClient || !m_selectedClient) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // Read but not raised: a reload gives way to any selection made meanwhile and does not cancel
    // one itself.
    const int mine = m_selection;
    const QString clientId = *m_selectedClientId;
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    QJsonObject record;
    try {
        record = co_await service->getClientDetail(clientId);
    } catch (...) {
        co_return;  // the record on screen stays; the next reload tries again
    }
    if (!self || mine != self->m_selection || self->m_loadingClient) co_return;
    // Members are reached through self from here on, after the check above has shown that the
    // screen still exists.
    self->m_selectedClient = record;
    self->refreshRecord();
}

void NutritionistDashboardScreen::clearSelection() {
    // Raising the number makes loads in progress stop when they resume, so the cleared client does
    // not come back. The loading flag must be reset here for the same reason: the stopped load
    // will not do it.
    ++m_selection;
    m_selectedClientId.reset();
    m_selectedClient.reset();
    m_loadingClient = false;
    m_serverPlan.clear();
    refreshList();
    refreshRecord();
}

void NutritionistDashboardScreen::openClientPage() {
    auto* page = new NutriClientPage(this);
    // Set before refreshRecord, which fills a page just when m_page points to one; the page thus
    // has its content before it is pushed.
    m_page = page;
    refreshRecord();
    QPointer<NutritionistDashboardScreen> self(this);
    // Screen and page are passed as parameters, which the coroutine copies into its own frame.
    // Captures would belong to this temporary lambda and be gone after the first wait.
    [](QPointer<NutritionistDashboardScreen> dash, NutriClientPage* p) -> QCoro::Task<void> {
        co_await pushInPlace<bool>(dash, p);
    }(self, page);
}

void NutritionistDashboardScreen::closeClientPage() {
    if (m_page) popRoute(m_page);
    // Forgotten at once, so later refreshes leave a closing page alone and a new one can open.
    m_page = nullptr;
}

void NutritionistDashboardScreen::openFullDetails() {
    if (!m_selectedClient) return;
    const QString id = m_selectedClient->value(QLatin1String("id")).toString();
    // A record without a text id opens nothing.
    if (!id.isEmpty()) showClientFullDetailsSheet(window(), m_container, id);
}

// Looks up the conversation with the client and opens it as a sheet. The client is taken by value,
// as the record on screen may be replaced while the request runs.
QCoro::Task<void> NutritionistDashboardScreen::openChatWithClient(QJsonObject client) {
    QPointer<NutritionistDashboardScreen> self(this);
    const std::shared_ptr<ClientService> chats = m_container.read(clientServiceProvider);
    std::optional<QString> failure;
    QJsonObject conversation;
    try {
        const QJsonArray all = co_await chats->getConversations(false);
        // The id goes through shownValue, so a numeric id such as 42 is compared as "42" and not
        // lost as an empty text.
        conversation = conversation_list::conversationWith(all, nd::shownValue(client.value(QLatin1String("id"))).value_or(QString()),
                                                           client.value(QLatin1String("name")).toString(),
                                                           client.value(QLatin1String("profile_picture")).toString());
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // A screen that is gone or hidden shows neither the chat nor the error.
    if (!self || !self->isVisible()) co_return;
    if (failure) {
        toast(QStringLiteral("Errore apertura chat: ") + *failure, true);
        co_return;
    }
    // An open client page covers the dashboard, so the sheet is attached to the page then.
    co_await showChatSheet(m_page ? static_cast<QWidget*>(m_page) : this, m_container, conversation);
}

// The header of the wide layout; the narrow page has its own in setRecord. It is built anew at
// each refresh and holds a copy of the record for its message button.
QWidget* NutritionistDashboardScreen::buildSelectedHeader(const QJsonObject& record) {
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("nutriSelectedHeader"));
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 24, 14, 16, 14);
    row->setSpacing(px(12));
    row->addWidget(dashAvatarOf(record, 40, 11));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(px(8));
    QLabel* name = ui::text(record.value(QLatin1String("name")).toString(), ui::TextStyle::of(16, 800, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("nutriSelectedName"));
    // Name and measures wrap rather than hold the two-pane page wider than its window.
    name->setWordWrap(true);
    nameRow->addWidget(name);
    nameRow->addWidget(ui::dot(7, dashStatusColor(record.value(QLatin1String("status")))));
    nameRow->addStretch();
    texts->addLayout(nameRow);
    QLabel* line = ui::text(nd::measurementsLine(record), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("nutriSelectedMeasures"));
    line->setWordWrap(true);
    texts->addWidget(line);
    // The texts take the free width, which keeps the buttons at the right edge.
    row->addLayout(texts, 1);
    QPointer<NutritionistDashboardScreen> self(this);
    auto* message = new AppActionButton(QStringLiteral("Messaggio"), [self, record] {
        if (self) self->openChatWithClient(record);
    });
    message->setObjectName(QStringLiteral("nutriSelectedMessage"));
    message->setIcon(AppIcons::message);
    // Needs no owner here, as the header is its parent. It has to be in place before the header
    // gets its first size, because it acts on resize events.
    new NutriHeaderMessageFit(header, message);
    row->addWidget(message);
    // The same condition as on the narrow page: no id, no details button.
    if (!record.value(QLatin1String("id")).toString().isEmpty()) {
        auto* details = new AppActionIconButton(AppIcons::documentText, [self] {
            if (self) self->openFullDetails();
        });
        details->setObjectName(QStringLiteral("nutriSelectedDetails"));
        details->setToolTip(QStringLiteral("Dettagli completi"));
        row->addWidget(details);
    }
    auto* close = new AppCloseButton([self] {
        // Clearing the selection brings the placeholder back, as refreshRecord then finds no
        // client.
        if (self) self->clearSelection();
    });
    close->setObjectName(QStringLiteral("nutriSelectedClose"));
    row->addWidget(close);
    return header;
}

// Rebuilds the record from the members, in the pane beside the list or on the open page. In the
// narrow layout without a page there is nowhere to draw it, and the method just drops its section
// pointers.
void NutritionistDashboardScreen::refreshRecord() {
    // These point into the record about to be replaced and are dropped first, so nothing reaches
    // for widgets that are on their way out.
    m_sectionBodies.clear();
    m_notesColumn = nullptr;
    m_chartsColumn = nullptr;
    // The content: the skeleton while loading, else the record.
    const auto content = [this]() -> QWidget* {
        // The skeleton also covers a page whose selection has just been cleared, where there is no
        // record to build from.
        if (m_loadingClient || !m_selectedClient) {
            ShimmerWrap* shimmer = dashboardShimmer();
            shimmer->setObjectName(QStringLiteral("nutriRecordLoading"));
            return shimmer;
        }
        return buildRecordContent(*m_selectedClient);
    };
    if (m_wide && m_recordStack) {
        // True without a selection, or when a selected client has neither a record nor a load in
        // progress. A running load is not "none" and shows the skeleton.
        const bool none = !m_selectedClientId || (!m_selectedClient && !m_loadingClient);
        // Emptied before the early return too, so the previous client's widgets do not linger
        // behind the placeholder.
        ui::clear(m_recordColumn);
        if (none) {
            m_recordStack->setCurrentIndex(0);
            return;
        }
        // While a client loads there is no name to show yet, so the skeleton stands without a
        // header.
        if (m_selectedClient) {
            m_recordColumn->addWidget(buildSelectedHeader(*m_selectedClient));
            m_recordColumn->addWidget(ui::hairline());
        }
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("nutriRecordScroll"));
        scroll->setWidgetResizable(true);
        // The record fits its pane at every width beside the list (its rows
        // fold, nutritionist_fold_grid): it never scrolls sideways.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        new DragAutoScroller(scroll);
        auto* host = new QWidget();
        auto* row = new QHBoxLayout(host);
        ui::padding(row, 20, 20, 20, 32);
        QWidget* body = content();
        // In a very wide window the record stops growing at this width.
        body->setMaximumWidth(px(kDashRecordMaxWidth));
        auto* col = new QVBoxLayout();
        col->addWidget(body);
        col->addStretch();
        row->addLayout(col, 1);
        row->addStretch(0);
        scroll->setWidget(host);
        ui::clearScrollArea(scroll);
        m_recordColumn->addWidget(scroll, 1);
        m_recordStack->setCurrentIndex(1);
    } else if (m_page) {
        // Passes the optional on as it is: without a record the bar shrinks to its back button.
        m_page->setRecord(m_selectedClient);
        auto* host = new QWidget();
        auto* col = new QVBoxLayout(host);
        ui::padding(col, 16, 16, 16, 40);
        col->addWidget(content());
        col->addStretch();
        // Taken out first because setWidget deletes the widget it replaces at once, and this
        // refresh may have been started by a button inside that content. ui::discard gets the old
        // content after the new one is in place.
        QWidget* old = m_page->scroll()->takeWidget();
        m_page->scroll()->setWidget(host);
        ui::clearScrollArea(m_page->scroll());
        if (old) ui::discard(old);
    }
}

namespace {

// The constant exists for its initialiser, which registers the page as the program starts, before
// anything can ask the registry for it. The name is the same string the constructor sets as
// "pageName".
const bool kNutritionistDashboardRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("NutritionistDashboardScreen"),
                               [](const PageArgs& args) -> QWidget* { return new NutritionistDashboardScreen(args.container); });
    return true;
}();

}  // namespace
