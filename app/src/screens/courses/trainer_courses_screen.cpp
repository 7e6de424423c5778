/*
 * Shows group lessons in a week or month calendar, below a toolbar, approval banners and key
 * figures, and lets an owner rearrange the lessons. The first showing starts the reads, for staff
 * after their rights are known, and subscribes to the bundle of the visible period; a delivered
 * bundle is cut to the page's facility and refills banners, figures and grid. Changing view or
 * anchor date swaps that subscription, and writes invalidate the same providers, so fresh data
 * returns by the same path. In edit mode changes gather in a staged set, drawn on the pills, until
 * one request sends them together. Sheets and dialogs are coroutines, so the page is checked for
 * existence after a wait before it is touched.
 */
#include "screens/courses/trainer_courses_screen.h"

#include "config/desktop_layout.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "models/date_range.h"
#include "models/gym_hours.h"
#include "providers/auth_provider.h"
#include "providers/auth_notifier.h"
#include "providers/trainer_data_providers.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_permissions_provider.h"
#include "providers/trainer_service_provider.h"
#include "services/owner_service.h"
#include "screens/shell/page_registry.h"
#include "core/wall_clock.h"
#include "screens/courses/add_lesson_flow.h"
#include "screens/courses/course_day_sheet.h"
#include "screens/courses/course_detail_sheet.h"
#include "screens/courses/course_form_sheet.h"
#include "screens/courses/course_review.h"
#include "screens/courses/course_view_parts.h"
#include "screens/courses/courses_calendar_model.h"
#include "screens/courses/single_lesson_view.h"
#include "services/api_client.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/person_labels.h"
#include "widgets/wheel_pull_refresh.h"
#include "widgets/load_error_view.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/calendar/calendar_kpi_strip.h"
#include "widgets/calendar_paint.h"
#include "widgets/calendar/calendar_toolbar.h"
#include "widgets/calendar/category_legend.h"
#include "widgets/calendar/month_calendar_grid.h"
#include "widgets/calendar/week_calendar_grid.h"
#include "widgets/calendar/week_lesson_pill.h"
#include "widgets/home_panel.h"
#include "widgets/layout.h"
#include "widgets/locked_area_view.h"
#include "widgets/calendar/schedule_edit_wizard.h"
#include "widgets/skeleton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The server's own words ("detail") when it gave any, the request otherwise.
QString serverErrorText(const std::exception_ptr& error) { return apiErrorText(error); }

using L = QLatin1StringView;
namespace courses_cal = courses_calendar;
namespace lesson_rec = course_records;

// The value is not read; what counts is the initialiser, which runs while the program's static
// objects are set up and puts the factory into the registry under the page's name. The name is a
// lookup key, so renaming it here alone would break the callers that ask for it.
const bool kTrainerCoursesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerCoursesScreen"), [](const PageArgs& args) -> QWidget* {
        TrainerCoursesParams params;
        params.embedded = args.values.value(QStringLiteral("embedded")).toBool();
        // A missing argument reads as false or as an empty text. An empty facility is not stored,
        // so the parameter keeps its default and the scope is not narrowed to a facility with an
        // empty id.
        const QString facility = args.values.value(QStringLiteral("facilityId")).toString();
        if (!facility.isEmpty()) params.facilityId = facility;
        params.includeUnassigned = args.values.value(QStringLiteral("includeUnassigned")).toBool();
        return new TrainerCoursesScreen(args.container, params);
    });
    return true;
}();

constexpr double kWideFrom = 900;  // strictly wider: the wide layout
constexpr double kShellButtonsWidth = 150;  // the console's three floating buttons and their gap

// "Corsi" over "Gestisci i tuoi corsi di gruppo".
QWidget* corsiTitle(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("corsiTitle"));
    auto* title = ui::text(AppLang::t(QStringLiteral("Corsi")), ui::TextStyle::of(24, 900, ClientColors::textPrimary()), box);
    auto* subtitle = ui::text(AppLang::t(QStringLiteral("Gestisci i tuoi corsi di gruppo")),
                              ui::TextStyle::of(13, 500, ClientColors::textSecondary()), box);
    box->setLayout(ui::vbox({title, ui::gap(2), subtitle}));
    return box;
}

// An approval banner: a tinted box with a clock or a cross, the text and,
// with an action, its label and an arrow in the banner's colour. With an
// action it is pressed like a button (a click, Enter or Space, a screen
// reader's press) and named by its text and the action's label.
class ReviewBannerView : public KitPressable {
public:
    // The action is set before anything else because the focus policy and the accessible name
    // below, and later the role, ask hasPressAction(). Without an action the banner leaves the
    // keyboard's focus chain and is announced as static text, so a purely informative banner does
    // not pose as a button.
    ReviewBannerView(const courses_cal::ReviewBanner& banner, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_banner(banner) {
        setObjectName(QStringLiteral("reviewBanner"));
        setOnPressed(std::move(onTap));
        if (!hasPressAction()) setFocusPolicy(Qt::NoFocus);
        setAccessibleName(hasPressAction() && !banner.actionLabel.isEmpty() ? banner.text + QStringLiteral(", ") + banner.actionLabel
                                                                             : banner.text);
        setToolTip(banner.text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QAccessible::Role accessibleRole() const override { return hasPressAction() ? QAccessible::Button : QAccessible::StaticText; }
    QString text() const { return m_banner.text; }
    QSize sizeHint() const override { return QSize(px(600), px(46)); }
    QSize minimumSizeHint() const override { return QSize(px(200), px(46)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // From here on the coordinates are unscaled units, hence the plain numbers in the drawing
        // code, while the size hints are widget pixels and go through px(). Mixing the two would
        // apply the display scale twice or not at all.
        const QRectF box = calendar_paint::beginLogical(p, *this);
        const QColor c = m_banner.color;
        p.setPen(QPen(colors::withAlpha(c, 0.35), 1));
        // The stronger tint on hover is tied to the action as well, so a banner that cannot be
        // pressed does not react to the pointer.
        p.setBrush(colors::withAlpha(c, isHovered() && hasPressAction() ? 0.16 : 0.10));
        p.drawRoundedRect(box, 12, 12);
        // The icon.
        const QPointF centre(box.left() + 22, box.center().y());
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 8, 8);
        // A pending banner gets two hands inside the circle and so reads as a clock; any other
        // gets a cross.
        if (m_banner.pending) {
            p.drawLine(centre, centre + QPointF(0, -4.5));
            p.drawLine(centre, centre + QPointF(3.5, 2));
        } else {
            p.drawLine(centre + QPointF(-3.5, -3.5), centre + QPointF(3.5, 3.5));
            p.drawLine(centre + QPointF(3.5, -3.5), centre + QPointF(-3.5, 3.5));
        }
        // `right` is the edge still free and moves inwards as parts are placed. With a box from 0
        // to 600 and a label 80 wide it starts at 586, the label begins at 586 - 96 = 490, and the
        // text may run up to 478. Without a label it stays at 586 and the text takes the rest.
        double right = box.right() - 14;
        if (!m_banner.actionLabel.isEmpty()) {
            const QFont f = calendar_paint::font(13, 800);
            const double w = calendar_paint::textWidth(m_banner.actionLabel, f);
            const double ax = right - 6;
            p.drawPolyline(QPolygonF{QPointF(ax - 3, box.center().y() - 5), QPointF(ax + 2, box.center().y()),
                                     QPointF(ax - 3, box.center().y() + 5)});
            right -= 16 + w;
            calendar_paint::drawLine(p, QRectF(right, box.top(), w + 2, box.height()), m_banner.actionLabel, f, c,
                                     Qt::AlignLeft | Qt::AlignVCenter);
            right -= 12;
        }
        const double textLeft = box.left() + 40;
        // The floor of 10 keeps the rectangle's width positive when a long label on a narrow
        // banner leaves no room; a negative width would give the text drawing an invalid
        // rectangle.
        calendar_paint::drawLine(p, QRectF(textLeft, box.top(), std::max(10.0, right - textLeft), box.height()), m_banner.text,
                                 calendar_paint::font(13, 700), ClientColors::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    double focusRingRadius() const override { return px(12); }

private:
    courses_cal::ReviewBanner m_banner;
};

// The key figures with the course-type legend: side by side (the strip
// taking the free width, 16 px, the legend) when the row is 900 px wide,
// else the legend 10 px below the strip.
class KpiRow : public QWidget {
public:
    // The row places both widgets by hand in resizeEvent() instead of through a layout, so it has
    // to make them its children itself. That also passes their ownership to the row: the page
    // creates them without a parent.
    KpiRow(CalendarKpiStrip* strip, CategoryLegend* legend, QWidget* parent) : QWidget(parent), m_strip(strip), m_legend(legend) {
        strip->setParent(this);
        legend->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The width comes in widget pixels and is compared in unscaled ones. At a scale of 1.25 a row
    // of 1125 pixels counts as 900 and is inline, one of 1100 counts as 880 and puts the legend
    // below.
    bool inlineLegend(int width) const { return width / WindowMetrics::scale() >= 900; }
    bool hasHeightForWidth() const override { return true; }
    // Answers for the same two arrangements that resizeEvent() lays out, so a change to one needs
    // the other. With a strip 80 high and a legend 20 high at scale 1, the inline row needs 80,
    // the stacked one 80 + 10 + 20 = 110.
    int heightForWidth(int width) const override {
        if (inlineLegend(width))
            return std::max(m_strip->sizeHint().height(), m_legend->heightForWidth(m_legend->sizeHint().width()));
        return m_strip->sizeHint().height() + px(10) + m_legend->heightForWidth(width);
    }
    QSize sizeHint() const override { return QSize(px(600), heightForWidth(px(600))); }
    // The minimum height follows the current width, because a row that has just become narrow
    // needs the taller, stacked form. A width of zero falls back to 600.
    QSize minimumSizeHint() const override { return QSize(px(200), heightForWidth(width() > 0 ? width() : px(600))); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        const int w = width();
        const int stripH = m_strip->sizeHint().height();
        if (inlineLegend(w)) {
            // The legend gets what it asks for, up to half the row, and the strip the remainder
            // after the gap. At scale 1 in a row of 1000 with a legend hint of 300, the strip is
            // 1000 - 300 - 16 = 684 wide and the legend starts at 700. The lower of the two is
            // centred against the taller.
            const int legendW = std::min(w / 2, m_legend->sizeHint().width());
            const int legendH = m_legend->heightForWidth(legendW);
            const int h = std::max(stripH, legendH);
            m_strip->setGeometry(0, (h - stripH) / 2, w - legendW - px(16), stripH);
            m_legend->setGeometry(w - legendW, (h - legendH) / 2, legendW, legendH);
        } else {
            m_strip->setGeometry(0, 0, w, stripH);
            m_legend->setGeometry(0, stripH + px(10), w, m_legend->heightForWidth(w));
        }
        // The height was given before this width's arrangement was settled, so a mismatch asks the
        // parent layout to measure again. The comparison matters: an unconditional request from
        // inside a resize would start another layout pass even when the height already fits.
        if (height() != heightForWidth(w)) updateGeometry();
    }

private:
    CalendarKpiStrip* m_strip;
    CategoryLegend* m_legend;
};

// The hint of edit mode: an accent-tinted box with a pencil before the
// text, 14 px above what follows.
class EditBanner : public QWidget {
public:
    explicit EditBanner(QWidget* parent) : QWidget(parent) {
        m_label = ui::text(QString(), ui::TextStyle::of(13, 700, ClientColors::textPrimary()), this);
        m_label->setObjectName(QStringLiteral("coursesEditBannerText"));
        m_label->setWordWrap(true);
        // The left inset of 42 leaves room for the painted pencil, which occupies 14 to 30. The
        // bottom inset is 12 inside the box plus the 14 of empty space below it; paintEvent()
        // takes the same 14 off the box, so the two numbers have to change together.
        setLayout(ui::padding(ui::hbox({m_label}), 42, 12, 14, 12 + 14));
    }
    QLabel* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF all = calendar_paint::beginLogical(p, *this);
        const QRectF box = all.adjusted(0, 0, 0, -14);
        const QColor c = AppColors::primary();
        p.setPen(QPen(colors::withAlpha(c, 0.35), 1));
        p.setBrush(colors::withAlpha(c, 0.10));
        p.drawRoundedRect(box, 12, 12);
        course_views::paintSetIcon(p, QRectF(box.left() + 14, box.center().y() - 8, 16, 16), QStringLiteral("pencil-square"), c);
    }

private:
    QLabel* m_label;
};

// One trainer of the picker: the name, and a tick in the accent colour for the current one.
class TrainerPickRow : public KitPressable {
public:
    TrainerPickRow(const QString& name, bool current, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_name(name), m_current(current) {
        setOnPressed(std::move(onTap));
        setAccessibleName(name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString name() const { return m_name; }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override { return QSize(px(300), px(44)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = calendar_paint::beginLogical(p, *this);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.05));
            p.drawRoundedRect(box, 8, 8);
        }
        // Of the 44 units taken off the width, 10 are the left inset and 34 stay free on the
        // right, where the tick begins 28 units from the edge. A long name is thus kept off the
        // tick, and names have the same room whether or not their row is ticked.
        calendar_paint::drawLine(p, QRectF(box.left() + 10, box.top(), box.width() - 44, box.height()), m_name,
                                 calendar_paint::font(14, m_current ? 800 : 600), ClientColors::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter);
        if (m_current)
            course_views::paintSetIcon(p, QRectF(box.right() - 28, box.center().y() - 8, 16, 16), QStringLiteral("check-lg"),
                                       AppColors::primary());
    }
    double focusRingRadius() const override { return 8; }

private:
    QString m_name;
    bool m_current;
};

// Builds one line per known fact and leaves out the missing ones, so no blank lines appear. The
// trainer is passed in rather than read from the event because a staged trainer change must show
// here too. The event's subtitle carries the number of people enrolled.
QString pillToolTip(const CalendarPlacedEvent& e, const std::optional<QString>& trainer) {
    QStringList lines{e.title, WeekLessonPill::timeWindow(e)};
    if (trainer) lines.append(*trainer);
    const QString facility = lesson_rec::textOf(e.data.value(L("lesson")).toObject().value(L("facility_name"))).value_or(QString());
    if (!facility.isEmpty()) lines.append(facility);
    if (e.subtitle) lines.append(AppLang::tArgs(QStringLiteral("{n} iscritti"), {{QStringLiteral("n"), *e.subtitle}}));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Builds widgets and sets today as the anchor, but reads no provider. Until start() has run,
// setView() and shift() merely record the choice and relabel the toolbar, and the first
// subscription then picks up whatever view and date are set.
TrainerCoursesScreen::TrainerCoursesScreen(core::ProviderContainer& container, TrainerCoursesParams params, QWidget* parent)
    : QWidget(parent), m_container(container), m_params(std::move(params)) {
    setObjectName(QStringLiteral("trainerCoursesScreen"));
    m_anchor = core::Clock::instance().now().date();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    CalendarToolbarConfig toolbar;
    toolbar.view = m_view;
    toolbar.onViewChanged = [this](CalendarView v) { setView(v); };
    toolbar.periodLabel = courses_cal::rangeLabel(m_view, m_anchor);
    toolbar.onPrevious = [this] { shift(-1); };
    toolbar.onNext = [this] { shift(1); };
    // Both side slots stay empty for now, as their content depends on the role, the window width
    // and edit mode; rebuildToolbarSlots() fills them once the page starts.
    m_toolbar = new CalendarToolbar(toolbar, nullptr, nullptr, this);

    m_stack = new QStackedWidget(this);
    // Loading: six rows of 44 px.
    m_loadingView = new QWidget(m_stack);
    m_loadingView->setObjectName(QStringLiteral("coursesLoading"));
    {
        auto* rows = new QVBoxLayout();
        ui::spacing(rows, 10);
        for (int i = 0; i < 6; ++i) rows->addWidget(ShimmerBox::filling(44, 10));
        rows->addStretch(1);
        auto* inner = new QWidget();
        inner->setLayout(rows);
        auto* wrap = new ShimmerWrap(inner, m_loadingView);
        auto* holder = new QVBoxLayout(m_loadingView);
        holder->setContentsMargins(0, px(14), 0, 0);
        holder->addWidget(wrap);
    }
    // The error and locked views are built the first time they show: a stack
    // measures every page it holds at each layout of the page, and their
    // wrapped texts would be laid out again each time for nothing.

    m_page = new QWidget(m_stack);
    m_page->setObjectName(QStringLiteral("coursesPage"));
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Edit mode's hint, above the approval banners.
    m_editBanner = new EditBanner(m_page);
    m_editBanner->setObjectName(QStringLiteral("coursesEditBanner"));
    // The label is kept apart from the banner so that staging a change can update the count in the
    // text without touching the toolbar or the banner's visibility.
    m_editBannerText = static_cast<EditBanner*>(m_editBanner)->label();
    m_editBanner->hide();
    page->addWidget(m_editBanner);
    m_banners = new QVBoxLayout();
    m_banners->setContentsMargins(0, 0, 0, 0);
    m_banners->setSpacing(0);
    page->addLayout(m_banners);
    page->addWidget(ui::hairline(QStringLiteral("coursesDivider")));
    page->addSpacing(px(14));
    m_kpi = new CalendarKpiStrip({}, 900);
    m_kpi->setObjectName(QStringLiteral("coursesKpiStrip"));
    m_legend = new CategoryLegend();
    m_legend->setObjectName(QStringLiteral("coursesLegend"));
    m_kpiRow = new KpiRow(m_kpi, m_legend, m_page);
    m_kpiRow->setObjectName(QStringLiteral("coursesKpiRow"));
    page->addWidget(m_kpiRow);
    page->addSpacing(px(16));
    // Holds the week and the month grid, both created by rebuildCalendar() when first needed. From
    // then on they stay in this layout and are hidden in turn.
    m_calendarBox = new QVBoxLayout();
    m_calendarBox->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_calendarBox);
    page->addSpacing(px(24));
    page->addStretch(1);

    // The order matters: a QStackedWidget shows the first page added to it, so the skeleton is
    // what appears before any state has been set.
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_page);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("coursesScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("coursesContent"));
    // The margins around the content are left to resizeEvent(), because they depend on the width
    // of the window. The toolbar sits inside the scrolled content, so it scrolls with the page.
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setSpacing(0);
    m_toolbarRow = new QHBoxLayout();
    m_toolbarRow->setContentsMargins(0, 0, 0, 0);
    m_toolbarRow->addWidget(m_toolbar);
    contentColumn->addLayout(m_toolbarRow);
    contentColumn->addSpacing(px(14));
    contentColumn->addWidget(m_stack, 1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll);
    // Pulled at its top, the page reads the visible period again.
    m_pull = new WheelPullRefresh(m_scroll, this, [this] { reloadPeriod(); });
}

TrainerCoursesScreen::~TrainerCoursesScreen() = default;

// These two dates are also the key of the bundle provider. watchPeriod(), reloadPeriod() and
// invalidateCourses() turn them into a range in the same way, both ends at midnight; a different
// time of day in one of them would name another cache entry and the visible one would not be
// refreshed.
std::pair<QDate, QDate> TrainerCoursesScreen::visibleRange() const { return courses_cal::visibleRange(m_view, m_anchor); }

// Measures the window rather than this widget, so an embedded page follows the window's layout
// even when it fills just a part of it. Exactly 900 is still narrow.
bool TrainerCoursesScreen::isWide() const { return WindowMetrics::logicalWidth(window()) > kWideFrom; }

// Empty when nobody is signed in, which equals none of the role names the page compares with.
QString TrainerCoursesScreen::role() const {
    const AuthState auth = m_container.read(authProvider);
    return auth.user ? auth.user->role : QString();
}

// The edit right narrows staff alone. That a trainer changes just the own courses is decided per
// course, in addableCourses() and through courseAccess(), so a true here does not yet cover a
// particular course.
bool TrainerCoursesScreen::mayChangeCourses() const {
    if (role() != QLatin1String("staff")) return true;
    return staffPermissionsOf(m_container.read(myStaffPermissionsProvider)).canEdit(QStringLiteral("courses"));
}

QString TrainerCoursesScreen::userId() const {
    const AuthState auth = m_container.read(authProvider);
    return auth.user ? auth.user->id : QString();
}

void TrainerCoursesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event each time the page comes back into view. Two flags are needed because
    // a staff page can be watching its rights while still waiting or locked, and so not started;
    // without the second flag every return would add one more watcher.
    if (m_started || m_rightsWatched) return;
    // The first showing starts the reads: nothing is fetched for a page never shown.
    if (role() != QLatin1String("staff")) {
        start();
        return;
    }
    // A staff member's rights decide whether the page opens at all and whether "Crea corso" is offered.
    m_rightsWatched = true;
    m_container.watch(myStaffPermissionsProvider, this, [this](const auto&) { startWhenAllowed(); });
    // Takes the rights as they stand right now in addition to later changes. Running it more than
    // once cannot start the page twice, since it looks at m_started first.
    startWhenAllowed();
}

// Made with an empty message; watchPeriod() sets the text before bringing the view forward. The
// retry button goes through reloadPeriod(), the same way as the pull at the top of the page.
LoadErrorView* TrainerCoursesScreen::errorView() {
    if (m_errorView) return m_errorView;
    LoadErrorView::Options options;
    options.heading = AppLang::t(QStringLiteral("Impossibile caricare i corsi"));
    options.messageName = QStringLiteral("coursesError");
    options.retryName = QStringLiteral("coursesRetry");
    m_errorView = new LoadErrorView(QString(), options, m_stack);
    m_errorView->setObjectName(QStringLiteral("coursesErrorView"));
    connect(m_errorView, &LoadErrorView::retryRequested, this, [this] { reloadPeriod(); });
    m_stack->addWidget(m_errorView);
    return m_errorView;
}

QWidget* TrainerCoursesScreen::lockedView() {
    if (m_lockedView) return m_lockedView;
    m_lockedView = new LockedAreaView(QStringLiteral("Accesso ai corsi non consentito"),
                                      QStringLiteral("Il tuo ruolo non include l'area Corsi e calendario. Chiedi al titolare "
                                                     "della palestra di abilitarla."),
                                      QStringLiteral("coursesLocked"), m_stack);
    m_stack->addWidget(m_lockedView);
    return m_lockedView;
}

// Runs on each change of the rights and has three ways out before the start: wait, lock, or go on.
// A locked page is not final, because a later grant comes through here again and starts it. Once
// started, a change of rights rebuilds just the toolbar, which adds or removes the button for a
// new course.
void TrainerCoursesScreen::startWhenAllowed() {
    if (m_started) {
        rebuildToolbarSlots();
        return;
    }
    const core::AsyncValue<StaffPermissions> rights = m_container.read(myStaffPermissionsProvider);
    // Rights that are still loading are kept apart from rights that were refused. Without this
    // branch the locked view could flash up for a staff member whose rights simply have not
    // arrived yet.
    if (staffPermissionsLoading(rights)) {
        m_shown = Shown::loading;
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (!staffPermissionsOf(rights).opensArea(QStringLiteral("courses"))) {
        m_shown = Shown::locked;
        m_toolbar->setTrailing(nullptr);
        m_stack->setCurrentWidget(lockedView());
        return;
    }
    start();
}

// The flag goes up first because the other entry points test it before they touch data. The layout
// width is noted before the toolbar is built, so that resizeEvent() has something to compare the
// next width with.
void TrainerCoursesScreen::start() {
    m_started = true;
    m_wideLayout = isWide();
    // The role decides which buttons exist, so a change of the signed-in user has to rebuild them.
    m_authSubscription = m_container.listen(authProvider, this, [this](const AuthState&) { rebuildToolbarSlots(); });
    // The course form's exercise library starts loading with the page.
    m_container.read(courseExercisesProvider);
    rebuildToolbarSlots();
    watchPeriod();
}

void TrainerCoursesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int margin = px(isWide() ? 24 : 16);
    if (auto* content = m_scroll->widget()) content->layout()->setContentsMargins(margin, margin, margin, margin);
    // Below the console's sidebar width the shell floats its notification,
    // message and account buttons over the page's top right corner: the
    // toolbar keeps clear of them.
    const bool underShellButtons = !m_params.embedded && WindowMetrics::logicalWidth(window()) < kDesktopShellMinWidth;
    m_toolbarRow->setContentsMargins(0, 0, underShellButtons ? px(kShellButtonsWidth) : 0, 0);
    if (!m_started) return;
    // Compares with the remembered layout so that the buttons are rebuilt when the limit is
    // crossed, and not at each step while the window is being dragged. Going from 1000 to 950
    // rebuilds nothing, going from 950 to 890 does.
    if (isWide() != m_wideLayout) {
        m_wideLayout = isWide();
        rebuildToolbarSlots();
    }
    layoutKpiRow();
    if (m_week && m_view == CalendarView::week) {
        WeekGridConfig config = m_week->config();
        const double viewport = weekViewportHeight();
        // Half a unit of tolerance absorbs rounding from the display scale. A move from 600 to
        // 600.3 is ignored, one to 612 sets a new height. The rest of the configuration, callbacks
        // included, is taken over unchanged from the grid.
        if (!config.viewportHeight || std::abs(*config.viewportHeight - viewport) > 0.5) {
            config.viewportHeight = viewport;
            m_week->setConfig(std::move(config));
        }
    }
}

// The calendar itself is not redrawn here: the new view has another visible range, and the grid
// follows when the subscription to that range delivers its value.
void TrainerCoursesScreen::setView(CalendarView view) {
    m_view = view;
    m_toolbar->setView(view);
    m_toolbar->setPeriodLabel(courses_cal::rangeLabel(m_view, m_anchor));
    if (m_started) watchPeriod();
}

// The step counts periods of the current view, so -1 goes back one week in the week view and one
// month in the month view.
void TrainerCoursesScreen::shift(int step) {
    m_anchor = courses_cal::shiftAnchor(m_view, m_anchor, step);
    m_toolbar->setPeriodLabel(courses_cal::rangeLabel(m_view, m_anchor));
    if (m_started) watchPeriod();
}

void TrainerCoursesScreen::watchPeriod() {
    // The earlier period is dropped before the new one is watched. If both stayed subscribed, a
    // slow answer for the previous week could arrive last and overwrite m_bundle under the new
    // period's label.
    if (m_subscription) m_subscription->close();
    const auto [from, to] = visibleRange();
    const DateTimeRange range{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    m_subscription = m_container.watch(trainerCorsiBundleProvider(range), this,
                                       [this](const core::AsyncValue<QJsonObject>& value) {
                                           // Any settled result ends the refresh indicator, a
                                           // failure included; tied to success alone, it would
                                           // keep turning after an error.
                                           if (!value.isLoading() && m_pull) m_pull->setRefreshing(false);
                                           // An error counts once no load is running, so a retry
                                           // does not bring the old message back while the new
                                           // request is on its way. A value that is loading but
                                           // still holds earlier data passes both checks and keeps
                                           // the calendar on screen during a refresh; with no data
                                           // at all the skeleton shows.
                                           if (value.hasError() && !value.isLoading()) {
                                               m_shown = Shown::error;
                                               m_error = AppLang::tArgs(QStringLiteral("Errore: {e}"),
                                                                        {{QStringLiteral("e"), value.errorText(serverErrorText)}});
                                               LoadErrorView* errorView = this->errorView();
                                               errorView->setMessage(m_error);
                                               m_stack->setCurrentWidget(errorView);
                                               return;
                                           }
                                           if (!value.hasValue()) {
                                               m_shown = Shown::loading;
                                               m_stack->setCurrentWidget(m_loadingView);
                                               return;
                                           }
                                           m_bundle = value.value();
                                           applyBundle();
                                       });
}

// Does nothing before the start, since without a subscription no result would arrive to end the
// refresh indicator.
void TrainerCoursesScreen::reloadPeriod() {
    if (!m_started) return;
    if (m_pull) m_pull->setRefreshing(true);
    // Leaves the error view straight away, so that pressing retry has a visible effect. With a
    // calendar on screen the page is left as it is and the data is replaced when it arrives.
    if (m_shown == Shown::error) {
        m_shown = Shown::loading;
        m_stack->setCurrentWidget(m_loadingView);
    }
    const auto [from, to] = visibleRange();
    m_container.invalidate(trainerCoursesProvider);
    m_container.invalidate(trainerCorsiBundleProvider(DateTimeRange{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))}));
}

// m_error keeps the last message after a recovery, so the state decides whether it still applies.
QString TrainerCoursesScreen::errorText() const { return m_shown == Shown::error ? m_error : QString(); }

// Sorts one bundle into two sets. The scoped lists feed the calendar and the courses on offer; the
// complete ones feed the banners and the check for clashing lessons, where a lesson outside the
// page's facility matters as well. Staged edits are not touched, so they survive a refresh and are
// laid over the new lessons.
void TrainerCoursesScreen::applyBundle() {
    const lesson_rec::CorsiBundle bundle = lesson_rec::CorsiBundle::fromJson(m_bundle);
    const courses_cal::Scope scope{m_params.facilityId, m_params.includeUnassigned};
    m_lessons = courses_cal::scoped(bundle.lessons, scope);
    m_courses = courses_cal::scoped(bundle.courses, scope);
    m_allCourses = bundle.courses;
    m_allLessons = lesson_edit::LessonIndex(bundle.lessons);
    m_shown = Shown::page;
    rebuildBanners();
    m_kpi->setCells(courses_cal::kpiCells(bundle.overview));
    layoutKpiRow();
    rebuildCalendar();
    // The page is brought forward last, when banners, figures and grid are already filled, so
    // stale content is not seen in between.
    m_stack->setCurrentWidget(m_page);
}

// Decides the buttons from role, width and edit mode together. A narrow window shows a trainer
// none and an owner the edit button; a wide one adds the button for a new course for those who may
// change courses, but not during edit mode. The group is built anew on each call, so other code
// must not hold on to a button.
void TrainerCoursesScreen::rebuildToolbarSlots() {
    const bool wide = isWide();
    m_toolbar->setLeading(wide && !m_params.embedded ? corsiTitle(nullptr) : nullptr);
    const QString r = role();
    const bool owner = r == QLatin1String("owner");
    if (!owner && !wide) {
        m_toolbar->setTrailing(nullptr);
        return;
    }
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("coursesToolbarActions"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    if (owner) {
        if (m_editMode) {
            auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { cancelEdit(); },
                                               AppActionVariant::neutral, box);
            cancel->setObjectName(QStringLiteral("coursesEditCancel"));
            // While the staged changes are being sent, both edit buttons are inert. applyEdits()
            // rebuilds the toolbar when it raises the flag and again at the end, which is how the
            // buttons change their state.
            if (m_applying) cancel->setEnabledOverride(false);
            row->addWidget(cancel);
        }
        auto* edit = new AppActionButton(m_editMode ? AppLang::t(QStringLiteral("Fine")) : AppLang::t(QStringLiteral("Modifica")),
                                         [this] { toggleEditMode(); },
                                         m_editMode ? AppActionVariant::primary : AppActionVariant::neutral, box);
        edit->setObjectName(m_editMode ? QStringLiteral("coursesEditDone") : QStringLiteral("coursesEdit"));
        if (m_applying) edit->setEnabledOverride(false);
        row->addWidget(edit);
    }
    if (wide && !m_editMode && mayChangeCourses()) {
        auto* create = new AppActionButton(
            AppLang::t(QStringLiteral("Crea corso")),
            [this] { openCreateCourseModal(); },
            AppActionVariant::neutral, box);
        create->setObjectName(QStringLiteral("coursesCreate"));
        create->setIcon(AppIcons::add);
        row->addWidget(create);
    }
    m_toolbar->setTrailing(box);
}

// Reads the labels off the widgets in place, so it reports what is really shown; an empty slot
// gives an empty list.
QStringList TrainerCoursesScreen::toolbarButtons() const {
    QStringList out;
    if (QWidget* trailing = m_toolbar->trailing())
        for (AppActionButton* b : trailing->findChildren<AppActionButton*>()) out.append(b->label());
    return out;
}

void TrainerCoursesScreen::rebuildBanners() {
    ui::clear(m_banners);
    // Uses the unscoped courses, so a course waiting for approval is announced even on a page
    // limited to another facility.
    const QList<courses_cal::ReviewBanner> banners = courses_cal::reviewBanners(m_allCourses, role());
    for (const courses_cal::ReviewBanner& b : banners) {
        // The lambdas keep copies of the course data because the banner list ends with this
        // function, long before anyone presses. A banner with neither action leaves the function
        // empty, and the view then turns itself into plain text.
        std::function<void()> onTap;
        if (b.action == courses_cal::ReviewBanner::Action::openPending) {
            const QList<QJsonObject> courses = b.courses;
            onTap = [this, courses] { openPendingCourses(courses); };
        } else if (b.action == courses_cal::ReviewBanner::Action::resubmit) {
            const QJsonObject course = b.course;
            onTap = [this, course] { resubmitCourse(course); };
        }
        m_banners->addWidget(new ReviewBannerView(b, onTap, m_page));
        m_banners->addSpacing(px(14));
    }
}

QStringList TrainerCoursesScreen::bannerTexts() const {
    QStringList out;
    // The banner class has no Q_OBJECT, so a search by type could not tell it from its base class.
    // The object name selects the banners instead, and the cast is valid as long as no other
    // widget below m_page takes that name.
    for (const QWidget* w : m_page->findChildren<QWidget*>(QStringLiteral("reviewBanner")))
        out.append(static_cast<const ReviewBannerView*>(w)->text());
    return out;
}

// New figures can change the size the strip asks for while the row's own size stays the same, and
// Qt then sends no resize event. updateGeometry() tells the surrounding layout, and the event sent
// by hand, with equal old and new sizes, makes the row place its children at once.
void TrainerCoursesScreen::layoutKpiRow() {
    m_kpiRow->updateGeometry();
    QResizeEvent again(m_kpiRow->size(), m_kpiRow->size());
    QCoreApplication::sendEvent(m_kpiRow, &again);
}

double TrainerCoursesScreen::weekViewportHeight() const {
    // The body keeps the header and the hour axis pinned within the visible page.
    const double visible = m_scroll->viewport()->height() / WindowMetrics::scale();
    // Worked out in unscaled units. A visible height of 700 gives 700 - 56 - 48 = 596; one of 300
    // would give 196 and is raised to 280, so that the grid stays usable in a low window and the
    // page scrolls instead.
    return std::max(280.0, visible - 56 - 48);
}

// Redraws whichever view is current from the lists already in memory and asks the server for
// nothing. It can therefore be called after each staged change, and it has to be: the pills do not
// follow m_staged by themselves.
void TrainerCoursesScreen::rebuildCalendar() {
    const QHash<QString, QJsonObject> byId = lesson_rec::coursesById(m_courses);
    if (m_view == CalendarView::week) {
        if (m_month) m_month->hide();
        const auto [from, to] = visibleRange();
        WeekGridConfig config;
        config.weekStart = from;
        // Staged moves stand where they go before anything is measured.
        config.events = m_staged.applyTo(courses_cal::lessonsToWeekEvents(m_lessons, byId));
        QList<AgendaEvent> spans;
        spans.reserve(config.events.size());
        for (const CalendarPlacedEvent& e : config.events) spans.append(AgendaEvent{e.startMinute, e.endMinute});
        // The hour axis takes in the opening hours as well as the pills as they now stand. A
        // lesson staged to another time takes part with its new place, which is why the moves are
        // applied before this point.
        const HourSpan hours = agendaHourRange(parseGymHours(lesson_rec::CorsiBundle::fromJson(m_bundle).gymOpeningHours), spans);
        config.startHour = hours.first;
        config.endHour = hours.last;
        config.hourHeight = 56;
        config.snapMinutes = 15;
        config.viewportHeight = weekViewportHeight();
        const QString r = role();
        const QString me = userId();
        const lesson_edit::StagedEdits staged = m_staged;  // what the pills show now
        // The callbacks run when the grid paints or shows a tooltip, after this function has
        // returned, so role, user id and staged edits are captured by value. A reference to one of
        // these locals would dangle.
        const auto labelsOf = [r, me, staged](const CalendarPlacedEvent& e) {
            WeekLessonPill::Labels labels{courses_cal::pillTrainer(e, r, me), courses_cal::pillStatus(e)};
            // A staged trainer replaces the one in the lesson's data, and because the tooltip uses
            // the same labels, pill and tooltip agree.
            if (const lesson_edit::StagedEdit* s = staged.find(e.id); s && s->isTrainerChange()) labels.trainer = s->trainerName;
            return labels;
        };
        config.eventView.paint = [labelsOf, staged](QPainter& p, const QRectF& box, const CalendarPlacedEvent& e) {
            const lesson_edit::StagedEdit* s = staged.find(e.id);
            if (!s || !s->remove) {
                WeekLessonPill::paint(p, box, e, labelsOf(e));
                return;
            }
            // The pill is faded rather than left out, so it can still be tapped and restored.
            // Saving and restoring the painter keeps the low opacity from carrying over to the
            // pills painted after it.
            p.save();
            p.setOpacity(0.35);  // a lesson marked for deletion
            WeekLessonPill::paint(p, box, e, labelsOf(e));
            p.restore();
        };
        config.eventView.toolTip = [labelsOf](const CalendarPlacedEvent& e) { return pillToolTip(e, labelsOf(e).trainer); };
        if (m_editMode) {
            // Pills are dragged and tapped for their changes; free space opens nothing.
            config.eventView.onTap = [this](const CalendarPlacedEvent& e) { onEditPillTap(e); };
            config.onMove = [this](const CalendarPlacedEvent& e, const QDate& day, int minute) { stageMove(e, day, minute); };
        } else {
            config.eventView.onTap = [this](const CalendarPlacedEvent& e) { openTimeSlot(e.date, e.startMinute); };
            // Free space adds a lesson: only for a viewer who may change courses.
            if (mayChangeCourses()) config.onEmptyTap = [this](const QDate& day, int minute) { openTimeSlot(day, minute); };
        }
        // One grid is created and later reconfigured. The configuration is complete each time, so
        // callbacks set for edit mode disappear on leaving it: a plain configuration has no onMove
        // and the pills can no longer be dragged.
        if (!m_week) {
            m_week = new WeekCalendarGrid(std::move(config), m_page);
            m_week->setObjectName(QStringLiteral("coursesWeekGrid"));
            m_calendarBox->addWidget(m_week);
        } else {
            m_week->setConfig(std::move(config));
        }
        m_week->show();
        return;
    }
    if (m_week) m_week->hide();
    const QList<CalendarCellEvent> entries = courses_cal::lessonsToMonthEvents(m_lessons, byId);
    if (!m_month) {
        m_month = new MonthCalendarGrid(m_anchor, entries, [this](const QDate& day) { openDaySheet(day); }, m_page);
        m_month->setObjectName(QStringLiteral("coursesMonthGrid"));
        m_calendarBox->addWidget(m_month);
    } else {
        // A hidden month grid is not kept up to date while the week is shown; both its month and
        // its entries are set here on the way back.
        m_month->setMonth(m_anchor);
        m_month->setEntries(entries);
    }
    m_month->show();
}

// The grid's callback drops the returned task, and the coroutine runs on without it, since a QCoro
// task starts at once and is not cancelled when its handle goes. For that reason the day comes by
// value and the page is held through a QPointer.
QCoro::Task<void> TrainerCoursesScreen::openDaySheet(QDate day) {
    QPointer<TrainerCoursesScreen> self(this);
    const QList<QJsonObject> lessons = courses_cal::lessonsOfDay(m_lessons, day);
    const auto chosen = co_await showCourseDaySheet(this, day, lessons, lesson_rec::coursesById(m_courses));
    if (!self || !chosen) co_return;
    // The sheet's answer has the course first and the lesson second, the reverse of the parameters
    // here.
    co_await openSingleLesson(chosen->second, chosen->first);
}

QCoro::Task<void> TrainerCoursesScreen::openSingleLesson(QJsonObject lesson, QJsonObject course) {
    QPointer<TrainerCoursesScreen> self(this);
    // The course is moved into the view below, so the callback that opens its details needs a copy
    // of its own. Both callbacks go through the guarded pointer and do nothing once the page is
    // gone.
    const QJsonObject chosen = course;
    std::function<void()> openCourse = [self, chosen] {
        if (self) self->openCourseDetail(chosen);
    };
    std::function<void()> changed = [self] {
        if (self) self->invalidateCourses();
    };
    co_await showSingleLessonView(this, m_container, std::move(lesson), std::move(course), openCourse, changed);
}

QCoro::Task<void> TrainerCoursesScreen::openCourseDetail(QJsonObject course) {
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    const QString r = role();
    // Owners and staff (with the right) change any course of the gym, a trainer the own ones.
    const courses_cal::CourseAccess access =
        courses_cal::courseAccess(r, staffPermissionsOf(m_container.read(myStaffPermissionsProvider)), course);
    const bool mayEdit = access == courses_cal::CourseAccess::change;
    // A separate copy for the edit callback, because `course` itself is moved into the sheet.
    const QJsonObject edited = course;
    std::function<void()> changed = [self] {
        if (self) self->invalidateCourses();
    };
    // Stays empty without the right to change the course; the sheet receives that empty function
    // together with the access value.
    std::function<void()> edit;
    if (mayEdit)
        edit = [self, edited] {
            if (self) self->openEditCourseModal(edited);
        };
    co_await showCourseDetailSheet(this, std::move(course), service, r, access, changed, edit);
}

QCoro::Task<void> TrainerCoursesScreen::openPendingCourses(QList<QJsonObject> courses) {
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    std::function<void()> changed = [self] {
        if (self) self->invalidateCourses();
    };
    co_await showPendingCoursesSheet(this, std::move(courses), service, changed);
}

QList<QJsonObject> TrainerCoursesScreen::addableCourses() const {
    // A trainer adds lessons to the own courses; owners and staff (with the right) to any.
    if (!mayChangeCourses()) return {};
    // The list is already cut to the page's facility, so a page opened for one facility offers the
    // courses of that scope. For a trainer the server's is_owner flag on the course decides, not a
    // comparison of ids.
    if (role() != QLatin1String("trainer")) return m_courses;
    QList<QJsonObject> out;
    for (const QJsonObject& c : m_courses)
        if (lesson_rec::isTrue(c.value(L("is_owner")))) out.append(c);
    return out;
}

QCoro::Task<void> TrainerCoursesScreen::openTimeSlot(QDate day, int minute) {
    QPointer<TrainerCoursesScreen> self(this);
    // Rounds down to the full hour after limiting the value to one day. 18:30 is 1110 and becomes
    // 1080, that is 18:00; 1500 is limited to 1439 and becomes 1380, or 23:00; a negative minute
    // becomes 0. A tap on a pill comes through here as well and opens the hour in which the lesson
    // begins.
    const int hour = std::clamp(minute, 0, 1439) / 60 * 60;
    const QList<QJsonObject> dayLessons = courses_cal::lessonsOfDay(m_lessons, day);
    const QHash<QString, QJsonObject> byId = lesson_rec::coursesById(m_courses);
    const std::optional<TimeSlotChoice> choice = co_await showTimeSlotSheet(this, day, hour, dayLessons, byId, mayChangeCourses());
    if (!self || !choice) co_return;
    if (const auto* open = std::get_if<TimeSlotChoice::Open>(&choice->what)) {
        co_await openSingleLesson(open->lesson, open->course);
        co_return;
    }
    // What is not Open is taken to be Add; std::get throws if the variant holds anything else, so
    // a further kind of choice needs its own branch before this line. The minute comes from the
    // sheet and replaces the rounded hour.
    const int at = std::get<TimeSlotChoice::Add>(choice->what).minute;
    co_await startAddLessonFlow(day, at);
}

QCoro::Task<void> TrainerCoursesScreen::startAddLessonFlow(QDate day, int minute) {
    QPointer<TrainerCoursesScreen> self(this);
    // Has to come before the check for an empty list: addableCourses() is empty for a viewer
    // without the right too, and that viewer would otherwise be told to create a course first.
    if (!mayChangeCourses()) {
        showAppToast(this, QStringLiteral("Puoi vedere i corsi ma non modificarli"), ToastOptions::notice());
        co_return;
    }
    const QList<QJsonObject> courses = addableCourses();
    if (courses.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Crea prima un corso per programmare una lezione.")), ToastOptions::notice());
        co_return;
    }
    const QString date = isoDate(day);
    const QString time = courses_cal::formatHhmm(minute);
    QJsonObject chosen;
    // A single course is taken without asking. With several, closing the picker ends the flow with
    // nothing scheduled.
    if (courses.size() == 1) {
        chosen = courses.first();
    } else {
        const std::optional<QJsonObject> picked = co_await showCoursePicker(this, courses);
        if (!self || !picked) co_return;
        chosen = *picked;
    }
    // The course as the course list has it (with its duration), when it is there.
    const QList<QJsonObject> listed = m_container.read(trainerCoursesProvider).valueOr({});
    const QString id = lesson_rec::idText(chosen.value(L("id")));
    for (const QJsonObject& c : listed)
        if (lesson_rec::idText(c.value(L("id"))) == id) {
            chosen = c;
            break;
        }
    co_await openScheduleLessonModal(chosen, date, time);
}

namespace courses_schedule_io {

// The refresh follows the request, so a failed request throws past it to the form and leaves the
// cached data alone. The shared pointer keeps the service alive while the answer is awaited; the
// container is a plain pointer and has to outlive the request.
QCoro::Task<void> scheduleLesson(std::shared_ptr<TrainerService> service, QString courseId, core::ProviderContainer* container,
                                 DateTimeRange range, QJsonObject body) {
    co_await service->scheduleLesson(courseId, body);
    container->invalidate(trainerCorsiBundleProvider(range));
    container->invalidate(trainerCoursesProvider);
}

}  // namespace courses_schedule_io

QCoro::Task<void> TrainerCoursesScreen::openScheduleLessonModal(QJsonObject course, QString date, QString time) {
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    if (!service) co_return;
    const QString courseId = lesson_rec::idText(course.value(L("id")));
    const auto [from, to] = visibleRange();
    const DateTimeRange range{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))};
    core::ProviderContainer* container = &m_container;
    // Captures no pointer to the page, so a submitted lesson is still sent and the data refreshed
    // if the page goes away meanwhile. The range is the period visible when the form opened, the
    // one the new lesson was started from.
    ScheduleLessonModal::Submit submit = [service, courseId, container, range](QJsonObject body) {
        return courses_schedule_io::scheduleLesson(service, courseId, container, range, std::move(body));
    };
    co_await showScheduleLessonModal(this, std::move(course), std::move(date), std::move(time), submit);
}

// Drops the course list and the visible period; other cached periods keep their data. Changes that
// reach further, such as an edited course or applied edits, invalidate the provider without a
// range instead.
void TrainerCoursesScreen::invalidateCourses() {
    m_container.invalidate(trainerCoursesProvider);
    const auto [from, to] = visibleRange();
    m_container.invalidate(trainerCorsiBundleProvider(DateTimeRange{QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0))}));
}

QCoro::Task<void> TrainerCoursesScreen::resubmitCourse(QJsonObject course) {
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    const QString id = lesson_rec::idText(course.value(L("id")));
    // Without a service or an id there is nothing to send, so the press ends here.
    if (!service || id.isEmpty()) co_return;
    const bool ok = co_await runCourseResubmit(this, service, id);
    if (self && ok) invalidateCourses();
}

// --- edit mode ----------------------------------------------------------------------------------

QString TrainerCoursesScreen::editBannerText() const { return m_editMode ? lesson_edit::editBannerText(m_staged.size()) : QString(); }

// Covers the banner and the toolbar but not the grid, whose drag and tap callbacks also depend on
// edit mode. Callers that switch the mode must rebuild the calendar too.
void TrainerCoursesScreen::refreshEditChrome() {
    m_editBanner->setVisible(m_editMode);
    m_editBannerText->setText(editBannerText());
    rebuildToolbarSlots();
}

// The staged set and the flag are reset before the redraws, because banner, toolbar and grid read
// both. In the other order the pills would keep their staged places and stay draggable. No request
// is made: the lessons return to where the loaded bundle has them.
void TrainerCoursesScreen::leaveEditMode() {
    m_staged.clear();
    m_editMode = false;
    refreshEditChrome();
    rebuildCalendar();
}

// One button serves both ways: it enters edit mode, and pressed again it finishes through the
// wizard. The role is checked here as well, since the signed-in user may have changed since the
// button was built.
QCoro::Task<void> TrainerCoursesScreen::toggleEditMode() {
    if (m_applying || role() != QLatin1String("owner")) co_return;
    if (m_editMode) {
        co_await finishEdit();
        co_return;
    }
    m_editMode = true;
    refreshEditChrome();
    // Lessons are dragged in the week grid, so the month view is left first. Switching the view
    // subscribes to the week and the grid is rebuilt when its data arrives; when the week is
    // already showing nothing else would trigger that, hence the direct call.
    if (m_view != CalendarView::week) setView(CalendarView::week);
    else rebuildCalendar();
}

QCoro::Task<void> TrainerCoursesScreen::cancelEdit() {
    if (!m_editMode || m_applying) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    const int n = m_staged.size();
    // Asks for confirmation when something would be lost; with nothing staged, edit mode ends at
    // once.
    if (n > 0) {
        ConfirmDialogOptions options;
        options.confirmLabel = AppLang::t(QStringLiteral("Annulla modifiche"));
        options.cancelLabel = AppLang::t(QStringLiteral("Continua a modificare"));
        options.danger = true;
        const QString title = AppLang::t(QStringLiteral("Annullare le modifiche?"));
        const QString text = n == 1 ? AppLang::t(QString::fromUtf8("La modifica non salvata andrà persa e il calendario tornerà com'era."))
                                    : AppLang::tArgs(QString::fromUtf8("Le {n} modifiche non salvate andranno perse e il calendario tornerà com'era."),
                                                     {{QStringLiteral("n"), n}});
        const std::optional<bool> yes = co_await showConfirmDialog(this, title, text, options);
        // Closing the dialog without a choice gives an empty answer, which counts as a no. Only an
        // explicit yes discards the changes.
        if (!self || yes != std::optional<bool>(true)) co_return;
    }
    leaveEditMode();
}

// With nothing staged this simply leaves edit mode, without wizard or request. Otherwise the
// wizard has three outcomes: closed, it leaves edit mode and the staged changes as they were;
// discarded, it drops them; decided, it yields how far the changes reach, and they are sent.
QCoro::Task<void> TrainerCoursesScreen::finishEdit() {
    QPointer<TrainerCoursesScreen> self(this);
    if (m_staged.isEmpty()) {
        leaveEditMode();
        co_return;
    }
    ScheduleEditWizardInputs inputs;
    inputs.moved = m_staged.moved();
    inputs.removed = m_staged.removed();
    inputs.reassigned = m_staged.reassigned();
    inputs.touchesRecurring = m_staged.touchesRecurring();
    inputs.foreverBlockedReason = m_staged.foreverBlockedReason();
    inputs.anchor = m_staged.anchor();
    const std::optional<ScheduleEditDecision> decision = co_await showScheduleEditWizard(this, inputs);
    if (!self || !decision) co_return;
    if (decision->discard) {
        leaveEditMode();
        co_return;
    }
    lesson_edit::Reach reach{decision->until, decision->repeatDays, decision->forever};
    co_await applyEdits(reach);
}

QCoro::Task<void> TrainerCoursesScreen::applyEdits(lesson_edit::Reach reach) {
    if (m_applying || m_staged.isEmpty()) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
    if (!api) co_return;
    const QJsonObject body = lesson_edit::applyEditsBody(m_staged, reach);
    // From here until the answer, drops, taps, cancelling and finishing are refused, so the staged
    // set cannot drift away from the body that was just built from it. Both ways out below lower
    // the flag again.
    m_applying = true;
    rebuildToolbarSlots();
    const QString path = QStringLiteral("/api/schedule/lessons/apply-edits");
    const http::Body request(body);
    std::optional<lesson_edit::ApplyCounts> counts;
    // A failure leaves `counts` empty, and that alone marks it. The exception goes no further
    // because the reaction is the same whatever the cause: the changes stay staged and a toast
    // asks to try again.
    try {
        const http::HttpResponse reply = co_await api->post(path, request);
        counts = lesson_edit::readApplyReply(reply.data);
    } catch (...) {
    }
    // The page may have been destroyed during the request. This check comes before the first
    // member is touched, and on the failure path as well.
    if (!self) co_return;
    m_applying = false;
    if (!counts) {
        // Everything stays staged: "Fine" can be pressed again.
        rebuildToolbarSlots();
        showAppToast(this, AppLang::t(QStringLiteral("Modifiche non salvate. Riprova.")), ToastOptions::errorIf(true));
        co_return;
    }
    leaveEditMode();
    // Every cached period: a reach into later weeks changed them too.
    m_container.invalidate(trainerCorsiBundleProvider);
    // The counts decide the wording and whether the toast looks like an error, so a request that
    // went through can still be reported as one. Edit mode has ended by then in either case.
    showAppToast(this, lesson_edit::applyToastText(*counts), ToastOptions::errorIf(lesson_edit::applyToastIsError(*counts)));
}

void TrainerCoursesScreen::stageMove(const CalendarPlacedEvent& event, const QDate& day, int minute) {
    if (!m_editMode || m_applying) return;
    // Checks the drop and, if it is allowed, stages it in one step. The current time serves to
    // refuse a move into the past, the index of all loaded lessons to find a clash of the trainer.
    // The three refusals explain themselves in a toast and return before the redraw.
    const lesson_edit::DropResult result = m_staged.drop(event, day, minute, core::currentDateTime(), m_allLessons);
    switch (result.verdict) {
    case lesson_edit::DropVerdict::completed:
        showAppToast(this, AppLang::t(QString::fromUtf8("Una lezione già svolta non si può spostare")), ToastOptions::errorIf(true));
        return;
    case lesson_edit::DropVerdict::past:
        showAppToast(this, AppLang::t(QStringLiteral("Non puoi spostare una lezione nel passato")), ToastOptions::errorIf(true));
        return;
    case lesson_edit::DropVerdict::clash:
        showAppToast(this, AppLang::tArgs(QString::fromUtf8("Il trainer ha già \"{c}\" a quell'ora"), {{QStringLiteral("c"), result.clashingCourse}}),
                     ToastOptions::errorIf(true));
        return;
    case lesson_edit::DropVerdict::staged:
    case lesson_edit::DropVerdict::movedBack:
        break;
    }
    // A lesson dropped back on its original place takes this path as well, since the number of
    // staged changes and the pill's place may both differ from before.
    m_editBannerText->setText(editBannerText());
    rebuildCalendar();
}

QCoro::Task<void> TrainerCoursesScreen::onEditPillTap(CalendarPlacedEvent event) {
    if (!m_editMode || m_applying) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    const lesson_edit::StagedEdit* current = m_staged.find(event.id);
    // Copied out because the pointer leads into m_staged, which can change while the dialog is
    // open; the buttons and the branches after the wait work on the copy.
    const std::optional<lesson_edit::StagedEdit> staged = current ? std::optional<lesson_edit::StagedEdit>(*current) : std::nullopt;
    const QJsonObject lesson = event.data.value(L("lesson")).toObject();
    // A completed lesson keeps its trainer: the choice is not offered for it.
    const bool canChangeTrainer = role() == QLatin1String("owner") && !lesson_rec::isTrue(lesson.value(L("completed")));
    auto* message = ui::text(lesson_edit::pillQuestion(staged ? &*staged : nullptr), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    message->setWordWrap(true);
    message->setObjectName(QStringLiteral("editPillQuestion"));
    AppDialogOptions<QString> options;
    const bool removed = staged && staged->remove;
    // The choices follow the state of the pill. An untouched lesson offers close, change trainer
    // and delete; a moved one has restore as well; one marked for deletion has just close and
    // restore, since it must be brought back before anything else can be done with it.
    options.actionsBuilder = [staged, canChangeTrainer, removed](const DialogRoute<QString>& route) {
        QList<QWidget*> out;
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [route] { route.dismiss(); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("editPillClose"));
        out.append(close);
        if (staged) {
            auto* restore = new AppActionButton(AppLang::t(QStringLiteral("Ripristina")), [route] { route.pop(QStringLiteral("restore")); },
                                                AppActionVariant::neutral);
            restore->setObjectName(QStringLiteral("editPillRestore"));
            out.append(restore);
        }
        if (canChangeTrainer && !removed) {
            auto* trainer = new AppActionButton(AppLang::t(QStringLiteral("Cambia trainer")), [route] { route.pop(QStringLiteral("trainer")); },
                                                AppActionVariant::neutral);
            trainer->setObjectName(QStringLiteral("editPillTrainer"));
            out.append(trainer);
        }
        if (!removed) {
            auto* remove = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [route] { route.pop(QStringLiteral("remove")); },
                                               AppActionVariant::danger);
            remove->setObjectName(QStringLiteral("editPillRemove"));
            out.append(remove);
        }
        return out;
    };
    options.maxWidth = 520;
    const QString title = event.title;
    const std::optional<QString> answer = co_await showAppDialog<QString>(this, title, message, std::move(options));
    // Edit mode is checked again after the wait, because staging a change outside it would leave
    // an edit that no banner or button refers to.
    if (!self || !answer || !m_editMode) co_return;
    if (*answer == QLatin1String("restore")) {
        m_staged.restore(event.id);
    } else if (*answer == QLatin1String("remove")) {
        m_staged.stage(event.id, lesson_edit::StagedEdit::deletion(), event.data);
    } else if (*answer == QLatin1String("trainer")) {
        co_await ensureTrainers();
        if (!self) co_return;
        const QString own = lesson_rec::idText(lesson.value(L("trainer_id")));
        // The tick in the picker goes to the staged trainer if there is one, else to the lesson's
        // own.
        const QString currentTrainer = staged && staged->isTrainerChange() ? *staged->trainerId : own;
        const std::optional<QString> picked = co_await pickTrainer(currentTrainer);
        if (!self || !picked || !m_editMode) co_return;
        // Picking the lesson's own trainer is no change, so the staged entry is removed instead of
        // sending the server a change to the same person.
        if (*picked == own) {
            m_staged.restore(event.id);
        } else {
            QJsonObject entry;
            for (const QJsonObject& t : m_trainers)
                if (lesson_rec::idText(t.value(L("id"))) == *picked) entry = t;
            m_staged.stage(event.id, lesson_edit::StagedEdit::trainerChange(*picked, staffLabel(entry, QStringLiteral("Trainer"))), event.data);
        }
    }
    m_editBannerText->setText(editBannerText());
    rebuildCalendar();
}

// Gives the id of the chosen trainer as text, or nothing when the dialog is closed or cancelled.
// It shows m_trainers as it stands, so ensureTrainers() has to be awaited first; after a failed
// load the dialog just says that no trainer is available.
QCoro::Task<std::optional<QString>> TrainerCoursesScreen::pickTrainer(QString current) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("trainerPicker"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QList<TrainerPickRow*> rows;
    if (m_trainers.isEmpty()) {
        auto* none = ui::text(AppLang::t(QStringLiteral("Nessun trainer disponibile")), ui::TextStyle::of(14, 600, ClientColors::textSecondary()), content);
        none->setObjectName(QStringLiteral("trainerPickerEmpty"));
        column->addWidget(none);
    } else {
        auto* scroll = new QScrollArea(content);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        auto* listColumn = new QVBoxLayout(list);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(0);
        for (int i = 0; i < m_trainers.size(); ++i) {
            const QJsonObject& t = m_trainers.at(i);
            if (i > 0) listColumn->addWidget(ui::hairline());
            auto* row = new TrainerPickRow(staffLabel(t, QStringLiteral("Trainer")), lesson_rec::idText(t.value(L("id"))) == current, {}, list);
            row->setObjectName(QStringLiteral("trainerPickRow"));
            rows.append(row);
            listColumn->addWidget(row);
        }
        scroll->setWidget(list);
        ui::clearScrollArea(scroll);
        // Counts 45 units per row, the 44 of the row and its dividing line, up to 340. Three
        // trainers give 135; eight would need 360, so the list stops at 340 and scrolls.
        scroll->setFixedHeight(px(std::min(340.0, m_trainers.size() * 45.0)));
        column->addWidget(scroll);
    }
    // Rows and trainers are matched by position, so the ids come from a copy taken with the rows;
    // m_trainers may be replaced while the dialog is being shown.
    const QList<QJsonObject> trainers = m_trainers;
    AppDialogOptions<QString> options;
    options.maxWidth = 360;
    options.actionsBuilder = [rows, trainers](const DialogRoute<QString>& route) {
        // The rows were made with no action because the route that closes the dialog is first
        // known here. A press then ends the dialog at once with that row's id, without a separate
        // confirmation.
        for (int i = 0; i < rows.size(); ++i) {
            const QString id = lesson_rec::idText(trainers.at(i).value(L("id")));
            rows.at(i)->setOnPressed([route, id] { route.pop(id); });
        }
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("trainerPickerCancel"));
        return QList<QWidget*>{cancel};
    };
    const QString title = AppLang::t(QStringLiteral("Cambia trainer"));
    co_return co_await showAppDialog<QString>(this, title, content, std::move(options));
}

namespace courses_form_io {

QCoro::Task<QJsonObject> createExercise(std::shared_ptr<TrainerService> service, QJsonObject body) {
    co_return co_await service->createExercise(body);
}

// Invalidates every cached period, not just the visible one, because a changed course can have
// lessons in any week. As the refresh comes after the request, a failure reaches the form and
// leaves the cache untouched.
QCoro::Task<void> updateCourse(std::shared_ptr<TrainerService> service, QString courseId, core::ProviderContainer* container,
                               QJsonObject body) {
    co_await service->updateCourse(courseId, body);
    container->invalidate(trainerCoursesProvider);
    container->invalidate(trainerCorsiBundleProvider);
}

// Takes the page itself rather than the container, as the refresh and the toast both belong to it.
// If the page has gone by the time the answer arrives, the course exists but nothing is refreshed
// or announced here.
QCoro::Task<void> createCourse(std::shared_ptr<TrainerService> service, QPointer<TrainerCoursesScreen> screen, QJsonObject body) {
    const QJsonObject reply = co_await service->createCourse(body);
    if (!screen) co_return;
    screen->invalidateCourses();
    // A course can be created and still await approval; the status in the reply tells the two
    // apart, and the toast explains why the course is not active yet.
    if (reply.value(QLatin1StringView("status")).toString() == QLatin1String("pending"))
        showAppToast(screen, AppLang::t(QStringLiteral("Corso inviato al titolare per l'approvazione")));
}

}  // namespace courses_form_io

// Fills m_trainers once for the life of the page, and for an owner alone; other roles go on with
// an empty list. A failure is not shown, so callers must cope with an empty list after awaiting
// this.
QCoro::Task<void> TrainerCoursesScreen::ensureTrainers() {
    if (m_trainersLoaded || role() != QLatin1String("owner")) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    if (!owner) co_return;
    m_trainersLoaded = true;  // a second opener goes on with the list as it is
    try {
        QList<QJsonObject> trainers = co_await owner->getApprovedTrainers();
        if (self) m_trainers = std::move(trainers);
    } catch (...) {
        if (self) m_trainersLoaded = false;  // the next opener asks again
    }
}

// Works like ensureTrainers(), with the flag raised before the wait and lowered on failure, but
// also serves staff, who are offered the facilities in the course form.
QCoro::Task<void> TrainerCoursesScreen::ensureFacilities() {
    const QString r = role();
    if (m_facilitiesLoaded || (r != QLatin1String("owner") && r != QLatin1String("staff"))) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    const std::shared_ptr<OwnerService> owner = m_container.read(ownerServiceProvider);
    if (!owner) co_return;
    m_facilitiesLoaded = true;
    try {
        QList<QJsonObject> facilities = co_await owner->getFacilitiesFlat();
        if (self) m_facilities = std::move(facilities);
    } catch (...) {
        if (self) m_facilitiesLoaded = false;
    }
}

// Not a coroutine itself: it hands on the form's task. The empty optional stands for a new course,
// a filled one for editing that course.
QCoro::Task<void> TrainerCoursesScreen::openCreateCourseModal() { return openCourseForm(std::nullopt); }

QCoro::Task<void> TrainerCoursesScreen::openEditCourseModal(QJsonObject course) { return openCourseForm(std::move(course)); }

// Gathers what the form needs one request after another, then opens it. The page may disappear
// during any of these waits, hence the check after each. Trainers, facilities and exercises may be
// missing and the form opens all the same; without the service, which does the saving, it does not
// open.
QCoro::Task<void> TrainerCoursesScreen::openCourseForm(std::optional<QJsonObject> course) {
    if (!mayChangeCourses()) co_return;
    QPointer<TrainerCoursesScreen> self(this);
    co_await ensureTrainers();
    if (!self) co_return;
    co_await ensureFacilities();
    if (!self) co_return;
    QList<QJsonObject> library;
    try {
        // Waits for the same provider that start() began to load, so the library is usually at
        // hand by now.
        library = co_await m_container.future(courseExercisesProvider);
    } catch (...) {
        // The picker then offers what the form is given: nothing.
    }
    if (!self) co_return;
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    if (!service) co_return;
    const bool editing = course.has_value();
    const QString courseId = editing ? lesson_rec::idText(course->value(L("id"))) : QString();
    CourseFormInputs inputs;
    inputs.course = course;
    inputs.exerciseLibrary = library;
    inputs.trainers = role() == QLatin1String("owner") ? m_trainers : QList<QJsonObject>();
    inputs.facilities = m_facilities;
    // A facility is preset for a new course alone; when editing, the course brings its own and the
    // page's facility must not replace it.
    if (!editing) inputs.initialFacilityId = m_params.facilityId;
    inputs.role = role();
    inputs.api = m_container.read(apiClientProvider);
    // The actions' values travel as the coroutines' own parameters (a
    // lambda's captures would not outlive the lambda).
    inputs.onCreateExercise = [service](QJsonObject body) { return courses_form_io::createExercise(service, std::move(body)); };
    // Saving an edited course needs the container but not the page, so its lambda carries the
    // pointer without a guard. The one for a new course below holds the page instead, through the
    // QPointer.
    core::ProviderContainer* container = &m_container;
    if (editing)
        inputs.onSave = [service, courseId, container](QJsonObject body) {
            return courses_form_io::updateCourse(service, courseId, container, std::move(body));
        };
    else
        inputs.onSave = [service, self](QJsonObject body) { return courses_form_io::createCourse(service, self, std::move(body)); };
    co_await showCourseForm(this, std::move(inputs));
}
