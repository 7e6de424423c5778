#include "screens/client_progress_pages.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/page_registry.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_surface_page.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/home/home_motion.h"
#include "widgets/home/home_panel.h"
#include "widgets/home/home_panel_bits.h"
#include "widgets/home/home_progress_tiles.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/sidebar_kit.h"

#include <QDate>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QString ptext(const char* text) { return AppLang::t(QString::fromUtf8(text)); }

QString progressDecimal(double v) {
    QString s = QString::number(std::round(v * 10) / 10, 'f', 1);
    if (s.endsWith(QLatin1String(".0"))) s.chop(2);
    if (!AppLang::isEnglish()) s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QList<WeightChart::Point> progressWeightPoints(const QJsonObject& history) {
    QList<WeightChart::Point> out;
    for (const QJsonValue& v : history.value(QStringLiteral("data")).toArray()) {
        const QJsonObject row = v.toObject();
        if (!row.value(QStringLiteral("weight")).isDouble()) continue;
        out.append({row.value(QStringLiteral("date")).toString(), row.value(QStringLiteral("weight")).toDouble()});
    }
    return out;
}

// A short date on the chart's axis and in the list: "5 mar".
QString progressShortDate(const QString& iso) {
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    if (!d.isValid()) return iso;
    return QString::number(d.day()) + QLatin1Char(' ') + AppLang::monthsShort().value(d.month() - 1);
}

// A round tinted badge holding an icon.
class ProgressBadgeIcon : public QWidget {
public:
    ProgressBadgeIcon(AppGlyph glyph, QColor ink, double size) : m_glyph(glyph), m_ink(std::move(ink)), m_size(size) {
        setFixedSize(px(size), px(size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors::withAlpha(m_ink, ClientColors::isLight() ? 0.10 : 0.14));
        p.drawEllipse(QRectF(rect()));
        const double s = pxF(m_size * 0.42);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_ink);
    }

private:
    AppGlyph m_glyph;
    QColor m_ink;
    double m_size;
};

// The centred message of a page without content: icon, title, line and an action.
QWidget* progressEmptyState(AppGlyph icon, const QString& title, const QString& body, QWidget* action, const QString& name) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(24), px(48), px(24), px(24));
    column->setSpacing(0);
    auto* circle = new ProgressBadgeIcon(icon, AppColors::primary(), 64);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    column->addSpacing(px(16));
    auto* head = ui::text(title, ui::TextStyle::of(17, 800, home_ink::primary()));
    head->setAlignment(Qt::AlignCenter);
    column->addWidget(head);
    column->addSpacing(px(6));
    auto* line = ui::text(body, ui::TextStyle::of(13.5, 400, home_ink::secondary()));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    if (action) {
        column->addSpacing(px(20));
        column->addWidget(action, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

QWidget* progressLoadingState(const QString& name) {
    auto* box = new QWidget();
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, px(80), 0, 0);
    column->addWidget(new KitSpinner(28, AppColors::primary(), 2.5), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* progressErrorState(const QString& text, std::function<void()> retry, const QString& name) {
    auto* again = new AppActionButton(ptext("Riprova"), std::move(retry), AppActionVariant::primary);
    again->setObjectName(name + QStringLiteral("Retry"));
    return progressEmptyState(AppIcons::cloudWarning, ptext("Qualcosa è andato storto"), text, again, name);
}

}  // namespace

// --- input and labels --------------------------------------------------------------

std::optional<double> parseWeightInput(const QString& text) {
    QString s = text.trimmed().toLower();
    s.remove(QRegularExpression(QStringLiteral("\\s*kg$")));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^\\d{1,3}(\\.\\d{1,2})?$"));
    if (!number.match(s).hasMatch()) return std::nullopt;
    const double v = s.toDouble();
    if (v < 20 || v > 350) return std::nullopt;
    return v;
}

QString weightLabel(double kg) { return progressDecimal(kg) + QStringLiteral(" kg"); }

QString weightDeltaLabel(double kg) {
    const double r = std::round(kg * 10) / 10;
    if (r == 0) return QStringLiteral("0 kg");
    return (r > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + progressDecimal(std::abs(r)) + QStringLiteral(" kg");
}

// --- the physique photo --------------------------------------------------------------

QCoro::Task<void> takePhysiquePhoto(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> self(context);
    core::ProviderContainer& c = container;
    enum Source { camera = 1, gallery = 2 };
    std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("physiqueSourceSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(16), px(18), px(16), px(18));
        column->setSpacing(px(4));
        column->addWidget(ui::text(ptext("Foto Fisico"), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        column->addSpacing(px(8));
        SidebarNavItem::Options cam;
        cam.glyph = AppIcons::camera;
        auto* shoot = new SidebarNavItem(ptext("Scatta Foto"), false, [route] { route.pop(camera); }, cam);
        shoot->setObjectName(QStringLiteral("physiqueCamera"));
        SidebarNavItem::Options gal;
        gal.glyph = AppIcons::gallery;
        auto* pick = new SidebarNavItem(ptext("Galleria"), false, [route] { route.pop(gallery); }, gal);
        pick->setObjectName(QStringLiteral("physiqueGallery"));
        column->addWidget(shoot);
        column->addWidget(pick);
        return sheet;
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::surface();
    const std::optional<int> source = co_await showAppBottomSheet<int>(context, std::move(build), background, options);
    if (!source || !self) co_return;
    // No camera on the desktop: both sources pick a picture file.
    const std::optional<PickedMedia> picked = pickImageCompat(85, 1280);
    if (!picked || !self) co_return;
    if (picked->bytes.isEmpty()) co_return;
    const QString date = core::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->uploadPhysiquePhotoBytes(picked->bytes, QStringLiteral("physique_") + date + QStringLiteral(".jpg"), date);
        c.invalidate(physiquePhotosProvider);
        if (self) showAppToast(self, ptext("Foto fisico salvata!"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[HomeScreen] physique photo not saved: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ptext("Errore nel salvare la foto"), ToastOptions::errorIf(true));
    }
}

// --- the weight chart ----------------------------------------------------------------

WeightChart::WeightChart(QList<Point> points, std::optional<double> goal, QWidget* parent)
    : QWidget(parent), m_points(std::move(points)), m_goal(goal) {
    setObjectName(QStringLiteral("weightChart"));
    setMinimumHeight(px(200));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize WeightChart::sizeHint() const { return QSize(px(600), px(220)); }

std::pair<double, double> WeightChart::range() const {
    double lo = 1e9, hi = -1e9;
    for (const Point& p : m_points) {
        lo = std::min(lo, p.weight);
        hi = std::max(hi, p.weight);
    }
    if (m_goal) {
        lo = std::min(lo, *m_goal);
        hi = std::max(hi, *m_goal);
    }
    if (lo > hi) return {0, 1};
    const double pad = std::max(0.5, (hi - lo) * 0.12);
    return {std::floor(lo - pad), std::ceil(hi + pad)};
}

void WeightChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    const QFont small = ui::TextStyle::of(11, 500).font();
    p.setFont(small);
    const QFontMetricsF fm(small);
    const double left = fm.horizontalAdvance(QStringLiteral("000,0")) + pxF(10);
    const QRectF plot(left, pxF(10), width() - left - pxF(8), height() - pxF(10) - fm.height() - pxF(12));
    const auto [lo, hi] = range();
    auto yOf = [&, lo = lo, hi = hi](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
    const int n = int(m_points.size());
    auto xOf = [&](int i) { return n <= 1 ? plot.center().x() : plot.left() + plot.width() * i / (n - 1); };

    // Grid lines with their values.
    p.setPen(QPen(ClientColors::fg(0.07), pxF(1)));
    for (int k = 0; k <= 3; ++k) {
        const double v = lo + (hi - lo) * k / 3;
        const double y = yOf(v);
        p.setPen(QPen(ClientColors::fg(0.07), pxF(1)));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(home_ink::tertiary());
        p.drawText(QRectF(0, y - fm.height() / 2, left - pxF(8), fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   progressDecimal(v));
    }
    // The goal, dashed.
    if (m_goal) {
        const double y = yOf(*m_goal);
        QPen dash(ClientColors::success(), pxF(1.4), Qt::DashLine);
        p.setPen(dash);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(ClientColors::success());
        p.drawText(QRectF(plot.left() + pxF(6), y - fm.height() - pxF(2), plot.width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignBottom, ptext("Obiettivo") + QStringLiteral(" ") + weightLabel(*m_goal));
    }
    if (n == 0) return;
    // The area under the line and the line.
    QPainterPath line;
    for (int i = 0; i < n; ++i) {
        const QPointF pt(xOf(i), yOf(m_points[i].weight));
        if (i == 0) line.moveTo(pt);
        else line.lineTo(pt);
    }
    QPainterPath area = line;
    area.lineTo(xOf(n - 1), plot.bottom());
    area.lineTo(xOf(0), plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, colors::withAlpha(accent, 0.22));
    fill.setColorAt(1, colors::withAlpha(accent, 0.0));
    p.fillPath(area, fill);
    p.setPen(QPen(accent, pxF(2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // The points; the latest one larger.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        const double r = pxF(last ? 4.5 : (n > 40 ? 0 : 2.5));
        if (r <= 0) continue;
        p.setBrush(last ? accent : ClientColors::surface());
        p.setPen(last ? Qt::NoPen : QPen(accent, pxF(1.5)));
        p.drawEllipse(QPointF(xOf(i), yOf(m_points[i].weight)), r, r);
    }
    // First and last dates under the plot.
    p.setPen(home_ink::tertiary());
    const QRectF axis(plot.left(), plot.bottom() + pxF(8), plot.width(), fm.height());
    p.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, progressShortDate(m_points.first().date));
    if (n > 1) p.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, progressShortDate(m_points.last().date));
}

// --- the progress page ---------------------------------------------------------------

ProgressPage::ProgressPage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("progressPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* log = new AppActionButton(ptext("Registra peso"), [this] { logWeight(); }, AppActionVariant::primary);
    log->setObjectName(QStringLiteral("progressLogWeight"));
    log->setIcon(AppIcons::add);
    m_frame = new ClientSurfacePage(ptext("Progressi"), ptext("Il tuo peso nel tempo"), {log}, this);
    root->addWidget(m_frame);
    follow();
    rebuild();
}

// Only the shown period is loaded and followed.
void ProgressPage::follow() {
    if (auto* old = qobject_cast<core::Subscription*>(m_following.data())) old->close();
    m_following = m_container.listen(weightHistoryProvider(m_period), this,
                                     [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
}

void ProgressPage::setPeriod(const QString& period) {
    if (period == m_period) return;
    m_period = period;
    follow();
    rebuild();
}

void ProgressPage::logWeight() {
    const core::AsyncValue<QJsonObject> v = m_container.read(weightHistoryProvider(m_period));
    std::optional<double> latest;
    if (v.hasValue()) latest = WeightFigures::of(v.value()).latest;
    showLogWeightDialog(this, m_container, latest);
}

QWidget* ProgressPage::periodRow() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("progressPeriods"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(px(8));
    const QList<std::pair<QString, QString>> periods{{QStringLiteral("week"), ptext("Settimana")},
                                                      {QStringLiteral("month"), ptext("Mese")},
                                                      {QStringLiteral("year"), ptext("Anno")}};
    for (const auto& [key, label] : periods) {
        const QString k = key;
        auto* chip = new AppActionButton(label, [this, k] { setPeriod(k); },
                                         k == m_period ? AppActionVariant::primary : AppActionVariant::neutral);
        chip->setObjectName(QStringLiteral("progressPeriod_") + k);
        box->addWidget(chip);
    }
    box->addStretch(1);
    return row;
}

QWidget* ProgressPage::summary(const QJsonObject& history) {
    const WeightFigures f = WeightFigures::of(history);
    auto* body = new QWidget();
    auto* grid = new QHBoxLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(px(12));
    auto stat = [&](const QString& name, const QString& label, const QString& value, const QColor& ink) {
        auto* cell = new HomeInnerBlock(14, ClientColors::fg(0.03));
        cell->setObjectName(name);
        auto* c = new QVBoxLayout(cell);
        c->setContentsMargins(px(14), px(12), px(14), px(12));
        c->setSpacing(px(4));
        c->addWidget(homeElided(label, ui::TextStyle::of(12, 600, home_ink::secondary())));
        auto* v = homeElided(value, ui::TextStyle::of(20, 800, ink));
        v->setObjectName(name + QStringLiteral("Value"));
        c->addWidget(v);
        grid->addWidget(cell, 1);
    };
    stat(QStringLiteral("progressLatest"), ptext("Peso attuale"), f.latest ? weightLabel(*f.latest) : QStringLiteral("—"),
         home_ink::primary());
    const QColor deltaInk = !f.good ? home_ink::primary() : (*f.good ? ClientColors::success() : ClientColors::danger());
    stat(QStringLiteral("progressDelta"), ptext("Variazione"), weightDeltaLabel(f.delta), deltaInk);
    stat(QStringLiteral("progressGoal"), ptext("Obiettivo"), f.goal ? weightLabel(*f.goal) : QStringLiteral("—"),
         home_ink::primary());

    auto* column = new QWidget();
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(14));
    v->addWidget(body);
    if (f.progress) {
        auto* goalRow = new QWidget();
        auto* g = new QVBoxLayout(goalRow);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(px(6));
        auto* line = homeElided(f.goalLine(), ui::TextStyle::of(12.5, 600, home_ink::secondary()));
        line->setObjectName(QStringLiteral("progressGoalLine"));
        g->addWidget(line);
        g->addWidget(new HomeProgressBar(*f.progress, 6));
        v->addWidget(goalRow);
    }
    v->addWidget(new WeightChart(progressWeightPoints(history), f.goal));
    HomePanelOptions o;
    o.title = ptext("Andamento del peso");
    return new HomePanel(o, column);
}

QWidget* ProgressPage::historyList(const QJsonObject& history) {
    const QList<WeightChart::Point> points = progressWeightPoints(history);
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("progressHistory"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = int(points.size()) - 1; i >= 0; --i) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("progressHistoryRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, px(10), 0, px(10));
        h->addWidget(homeElided(physiquePhotoDateLabel(points[i].date), ui::TextStyle::of(13.5, 500, home_ink::primary())), 1);
        if (i > 0) {
            const double d = points[i].weight - points[i - 1].weight;
            auto* delta = ui::text(weightDeltaLabel(d), ui::TextStyle::of(12.5, 600, home_ink::tertiary()));
            h->addWidget(delta);
            h->addSpacing(px(16));
        }
        h->addWidget(ui::text(weightLabel(points[i].weight), ui::TextStyle::of(14, 800, home_ink::primary())));
        column->addWidget(row);
        if (i > 0) {
            auto* rule = new QWidget();
            rule->setFixedHeight(1);
            rule->setAutoFillBackground(true);
            QPalette pal = rule->palette();
            pal.setColor(QPalette::Window, ClientColors::fg(0.06));
            rule->setPalette(pal);
            column->addWidget(rule);
        }
    }
    HomePanelOptions o;
    o.title = ptext("Pesate");
    o.subtitle = AppLang::tArgs(QStringLiteral("{n} registrazioni nel periodo"), {{"n", int(points.size())}});
    return new HomePanel(o, list);
}

void ProgressPage::rebuild() {
    const core::AsyncValue<QJsonObject> v = m_container.read(weightHistoryProvider(m_period));
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(16));
    column->addWidget(periodRow());
    if (v.hasValue()) {
        if (progressWeightPoints(v.value()).isEmpty()) {
            m_state = QStringLiteral("empty");
            auto* first = new AppActionButton(ptext("Registra il primo peso"), [this] { logWeight(); }, AppActionVariant::primary);
            first->setObjectName(QStringLiteral("progressFirstWeight"));
            column->addWidget(progressEmptyState(AppIcons::weight, ptext("Nessun peso registrato"),
                                         ptext("Registra il tuo peso per vedere l'andamento e i progressi verso l'obiettivo."),
                                         first, QStringLiteral("progressEmpty")));
        } else {
            m_state = QStringLiteral("data");
            column->addWidget(summary(v.value()));
            column->addWidget(historyList(v.value()));
            auto* photos = new HomePanelLink(ptext("Foto progressi"), [this] { showPhotosGallery(this, m_container); });
            photos->setObjectName(QStringLiteral("progressPhotosLink"));
            column->addWidget(photos, 0, Qt::AlignLeft);
        }
    } else if (v.hasError()) {
        m_state = QStringLiteral("error");
        const QString period = m_period;
        column->addWidget(progressErrorState(ptext("Impossibile caricare lo storico del peso."),
                                     [this, period] { m_container.invalidate(weightHistoryProvider(period)); },
                                     QStringLiteral("progressError")));
    } else {
        m_state = QStringLiteral("loading");
        column->addWidget(progressLoadingState(QStringLiteral("progressLoading")));
    }
    column->addStretch(1);
    m_frame->setBody(body);
}

// --- the weight log --------------------------------------------------------------------

LogWeightForm::LogWeightForm(core::ProviderContainer& container, std::optional<double> currentWeight, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("logWeightForm"));
    setMinimumWidth(px(320));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    auto* hint = ui::text(ptext("Pesati al mattino, prima di colazione, per confronti più affidabili."),
                          ui::TextStyle::of(13, 400, home_ink::secondary()));
    column->addWidget(hint);
    column->addSpacing(px(6));
    m_field = formField(QStringLiteral("72,5"), currentWeight ? progressDecimal(*currentWeight) : QString());
    m_field->setObjectName(QStringLiteral("logWeightField"));
    column->addWidget(labelledField(ptext("Peso (kg)"), m_field));
    m_error = ui::text(QString(), ui::TextStyle::of(12, 600, ClientColors::danger()));
    m_error->setObjectName(QStringLiteral("logWeightError"));
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(px(10));
    auto* cancel = new AppActionButton(ptext("Annulla"), [this] { OverlayRoute::pop(this, false); }, AppActionVariant::neutral);
    cancel->setObjectName(QStringLiteral("logWeightCancel"));
    m_save = new AppActionButton(ptext("Salva"), [this] { save(); }, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("logWeightSave"));
    column->addLayout(ui::hbox({ui::stretch(), cancel, ui::gap(10), m_save}));
    connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    m_field->setFocus();
}

QCoro::Task<bool> LogWeightForm::save() {
    if (m_saving) co_return false;
    const std::optional<double> weight = parseWeightInput(m_field->text());
    if (!weight) {
        m_error->setText(ptext("Inserisci un peso tra 20 e 350 kg"));
        m_error->show();
        co_return false;
    }
    QPointer<LogWeightForm> self(this);
    core::ProviderContainer& c = m_container;
    m_saving = true;
    m_save->setBusy(true);
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->logWeight(*weight);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Progress] weight not saved: ") + QString::fromUtf8(e.what()));
        if (self) {
            m_saving = false;
            m_save->setBusy(false);
            showAppToast(self, ptext("Impossibile salvare il peso. Riprova."), ToastOptions::errorIf(true));
        }
        co_return false;
    }
    c.invalidate(weightHistoryProvider);
    c.invalidate(clientDataProvider);
    if (!self) co_return true;
    showAppToast(self, ptext("Peso registrato"));
    OverlayRoute::pop(self, true);
    co_return true;
}

// --- the photo gallery -----------------------------------------------------------------

namespace {

// The photos side by side, three to a row from 560 px (two below), each
// 3 : 4 with its date under it.
class ProgressPhotoGrid : public QWidget {
public:
    explicit ProgressPhotoGrid(QList<QWidget*> tiles) : m_tiles(std::move(tiles)) {
        setObjectName(QStringLiteral("photosGrid"));
        for (QWidget* tile : m_tiles) tile->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const auto [cols, cell] = cells(w);
        const int rows = (int(m_tiles.size()) + cols - 1) / cols;
        return rows == 0 ? 0 : rows * tileHeight(cell) + (rows - 1) * px(12);
    }
    QSize sizeHint() const override { return QSize(px(600), heightForWidth(px(600))); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const auto [cols, cell] = cells(width());
        for (int i = 0; i < m_tiles.size(); ++i) {
            const int r = i / cols, col = i % cols;
            m_tiles[i]->setGeometry(int(col * (cell + px(12))), r * (tileHeight(cell) + px(12)), int(cell), tileHeight(cell));
        }
    }

private:
    std::pair<int, double> cells(int w) const {
        const int cols = w >= px(560) ? 3 : 2;
        return {cols, (w - (cols - 1) * px(12)) / double(cols)};
    }
    static int tileHeight(double cell) { return int(cell * 4 / 3) + px(26); }
    QList<QWidget*> m_tiles;
};

QWidget* progressPhotoTile(const QJsonObject& photo) {
    auto* tile = new QWidget();
    tile->setObjectName(QStringLiteral("photoTile"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    NetImageOptions o;
    o.url = photo.value(QStringLiteral("photo_url")).toString();
    o.size = NetImageSize::feed;
    o.radius = 14;
    o.background = ClientColors::fg(0.05);
    auto* image = new NetImage(o, nullptr, new ProgressBadgeIcon(AppIcons::gallery, home_ink::tertiary(), 44));
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(image, 1);
    auto* date = homeElided(physiquePhotoDateLabel(photo.value(QStringLiteral("photo_date")).toString()),
                            ui::TextStyle::of(12.5, 600, home_ink::secondary()));
    date->setObjectName(QStringLiteral("photoTileDate"));
    column->addWidget(date);
    return tile;
}

}  // namespace

PhotosGalleryPage::PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("photosGalleryPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* add = new AppActionButton(ptext("Aggiungi foto"), [this] { takePhysiquePhoto(this, m_container); },
                                    AppActionVariant::primary);
    add->setObjectName(QStringLiteral("photosAdd"));
    add->setIcon(AppIcons::camera);
    m_frame = new ClientSurfacePage(ptext("Foto progressi"), ptext("I tuoi cambiamenti, foto dopo foto"), {add}, this);
    root->addWidget(m_frame);
    container.listen(physiquePhotosProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
    rebuild();
}

void PhotosGalleryPage::rebuild() {
    const core::AsyncValue<QJsonObject> v = m_container.read(physiquePhotosProvider);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    if (v.hasValue()) {
        m_photos.clear();
        for (const QJsonValue& p : v.value().value(QStringLiteral("photos")).toArray())
            if (p.isObject() && !p.toObject().value(QStringLiteral("photo_url")).toString().isEmpty()) m_photos.append(p.toObject());
        // Newest first; the dates are "YYYY-MM-DD…", so text order is date order.
        std::stable_sort(m_photos.begin(), m_photos.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("photo_date")).toString() > b.value(QStringLiteral("photo_date")).toString();
        });
        if (m_photos.isEmpty()) {
            m_state = QStringLiteral("empty");
            auto* first = new AppActionButton(ptext("Scatta la prima foto"), [this] { takePhysiquePhoto(this, m_container); },
                                              AppActionVariant::primary);
            first->setObjectName(QStringLiteral("photosFirst"));
            column->addWidget(progressEmptyState(AppIcons::gallery, ptext("Nessuna foto ancora"),
                                         ptext("Una foto al mese, stessa luce e stessa posa: così vedrai davvero i cambiamenti."),
                                         first, QStringLiteral("photosEmpty")));
        } else {
            m_state = QStringLiteral("photos");
            auto* count = homeElided(AppLang::tArgs(QStringLiteral("{n} foto"), {{"n", int(m_photos.size())}}),
                                     ui::TextStyle::of(13, 600, home_ink::secondary()));
            count->setObjectName(QStringLiteral("photosCount"));
            column->addWidget(count);
            QList<QWidget*> tiles;
            for (const QJsonObject& photo : m_photos) {
                const QJsonObject one = photo;
                auto* pressable = new Pressable(progressPhotoTile(photo), [this, one] { openPhoto(one); }, 0.98);
                tiles << pressable;
            }
            column->addWidget(new ProgressPhotoGrid(tiles));
        }
    } else if (v.hasError()) {
        m_state = QStringLiteral("error");
        column->addWidget(progressErrorState(ptext("Impossibile caricare le foto."),
                                     [this] { m_container.invalidate(physiquePhotosProvider); },
                                     QStringLiteral("photosError")));
    } else {
        m_state = QStringLiteral("loading");
        column->addWidget(progressLoadingState(QStringLiteral("photosLoading")));
    }
    column->addStretch(1);
    m_frame->setBody(body);
}

QCoro::Task<void> PhotosGalleryPage::openPhoto(QJsonObject photo) {
    QPointer<PhotosGalleryPage> self(this);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("photoViewer"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    NetImageOptions o;
    o.url = photo.value(QStringLiteral("photo_url")).toString();
    o.size = NetImageSize::full;
    o.fit = NetImageFit::contain;
    o.radius = 12;
    o.background = ClientColors::fg(0.04);
    auto* image = new NetImage(o);
    image->setMinimumSize(px(360), px(480));
    column->addWidget(image, 1);
    const bool canDelete = photo.value(QStringLiteral("id")).isDouble();
    AppDialogOptions<bool> options;
    options.actionsBuilder = [canDelete](const DialogRoute<bool>& route) {
        QList<QWidget*> actions;
        if (canDelete) {
            auto* del = new AppActionButton(ptext("Elimina"), [route] { route.pop(true); }, AppActionVariant::danger);
            del->setObjectName(QStringLiteral("photoDelete"));
            actions << del;
        }
        auto* close = new AppActionButton(ptext("Chiudi"), [route] { route.pop(false); }, AppActionVariant::neutral);
        close->setObjectName(QStringLiteral("photoClose"));
        actions << close;
        return actions;
    };
    const QString title = physiquePhotoDateLabel(photo.value(QStringLiteral("photo_date")).toString());
    const std::optional<bool> remove = co_await showAppDialog<bool>(this, title, content, std::move(options));
    if (!self || !remove || !*remove) co_return;
    co_await deletePhoto(photo);
}

QCoro::Task<void> PhotosGalleryPage::deletePhoto(QJsonObject photo) {
    QPointer<PhotosGalleryPage> self(this);
    core::ProviderContainer& c = m_container;
    ConfirmDialogOptions ask;
    ask.confirmLabel = ptext("Elimina");
    ask.danger = true;
    const std::optional<bool> sure =
        co_await showConfirmDialog(this, ptext("Eliminare la foto?"), ptext("La foto verrà rimossa dai tuoi progressi."), ask);
    if (!self || !sure || !*sure) co_return;
    try {
        auto service = c.read(clientServiceProvider);
        co_await service->deletePhysiquePhoto(qint64(photo.value(QStringLiteral("id")).toDouble()));
        c.invalidate(physiquePhotosProvider);
        if (self) showAppToast(self, ptext("Foto eliminata"));
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Progress] photo not deleted: ") + QString::fromUtf8(e.what()));
        if (self) showAppToast(self, ptext("Impossibile eliminare la foto"), ToastOptions::errorIf(true));
    }
}

// --- registration --------------------------------------------------------------------

namespace {

const bool progressPagesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("ProgressSheet"),
                               [](const PageArgs& args) -> QWidget* { return new ProgressPage(args.container); });
    PageRegistry::registerPage(QStringLiteral("PhotosGallery"),
                               [](const PageArgs& args) -> QWidget* { return new PhotosGalleryPage(args.container); });
    PageRegistry::registerPage(QStringLiteral("LogWeightDialog"), [](const PageArgs& args) -> QWidget* {
        std::optional<double> current;
        const QVariant v = args.values.value(QStringLiteral("currentWeight"));
        if (v.isValid() && v.canConvert<double>()) current = v.toDouble();
        return new LogWeightForm(args.container, current);
    });
    return true;
}();

}  // namespace
