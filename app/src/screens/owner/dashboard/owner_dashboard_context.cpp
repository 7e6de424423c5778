/*
 * Keeps the tables through which zones plug into the owner dashboard and draws the pieces their
 * views share: the header row and the action chip. A zone registers its functions under its enum
 * value, usually while static objects are being initialised, and the page later looks them up:
 * load hooks at the start of each load, then the updater for a view already standing, or the
 * factory for a new one. An absent or empty entry is an ordinary case that the lookups report as
 * nullptr or false. The same code also turns a failed request into a status and message that zones
 * can branch on.
 */
#include "screens/owner/dashboard/owner_dashboard_context.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QHash>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The table is a static inside the function so that it is constructed on first use: a registration
// running during static initialisation finds it ready, whatever order the source files are
// initialised in. A namespace-scope table would lose that. The three accessors below follow the
// same pattern.
QHash<int, OwnerZoneFactory>& ownerZoneFactories() {
    static QHash<int, OwnerZoneFactory> factories;
    return factories;
}

QHash<int, OwnerZoneUpdater>& ownerZoneUpdaters() {
    static QHash<int, OwnerZoneUpdater> updaters;
    return updaters;
}

QHash<int, std::function<void(OwnerDashboardContext&)>>& ownerLoadHooks() {
    static QHash<int, std::function<void(OwnerDashboardContext&)>> hooks;
    return hooks;
}

std::function<void(OwnerDashboardContext&)>& ownerPlanTemplates() {
    static std::function<void(OwnerDashboardContext&)> action;
    return action;
}

// The header's chevron: points down when open, a quarter turn back when
// collapsed; after a toggle it turns there from the other position.
class ZoneHeaderChevron : public QWidget {
public:
    // The angle is kept as a fraction of a full turn: 0 leaves the glyph pointing down, and -0.25
    // becomes -90 degrees when painted, which points it right.
    ZoneHeaderChevron(const QColor& color, bool collapsed, bool turnFromOtherState, QWidget* parent = nullptr)
        : QWidget(parent), m_color(color), m_turn(collapsed ? -0.25 : 0) {
        setFixedSize(px(22), px(22));
        // Clicks on the glyph must reach the header row, which owns the toggle.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (turnFromOtherState) {
            const double to = m_turn;
            const double from = collapsed ? 0.0 : -0.25;
            // Start from the other state's angle, so the first paint does not flash the final one.
            // Collapsing runs from 0 to -0.25, so an eased t of 0.5 gives -0.125, or 45 degrees
            // back.
            m_turn = from;
            AppAnim::run(
                this, 220,
                [this, from, to](double t) {
                    m_turn = AppAnim::lerp(from, to, t);
                    setProperty("turn", m_turn);
                    update();
                },
                QEasingCurve::OutCubic);
        }
        setProperty("turn", m_turn);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre and back around the rotation, so the glyph spins in place
        // and not about the widget's top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn * 360.0);
        p.translate(-width() / 2.0, -height() / 2.0);
        QColor c = m_color;
        c.setAlphaF(0.85f);
        paintGlyph(p, QRectF(rect()), AppIcons::chevronDown, c);
    }

private:
    QColor m_color;
    double m_turn;
};

// A zone's header: a tap, Enter or Space on it (it takes the keyboard
// focus when the zone folds), or a screen reader's press, folds or opens
// the zone. Read as a button named by the zone's title and subtitle and
// whether the zone is open ("Prodotti, Piani e offerte promozionali, aperta").
class ZoneHeaderRow : public KitPressable {
public:
    ZoneHeaderRow(std::function<void()> onToggle, bool collapsed) : m_collapsed(collapsed) {
        // Has to be read before the move on the next line, which leaves onToggle in an unspecified
        // state.
        const bool toggles = bool(onToggle);
        setOnPressed(std::move(onToggle));  // may rebuild the page (and delete this row) afterwards
        setFocusPolicy(toggles ? Qt::StrongFocus : Qt::NoFocus);
    }

    QString accessibleLabel() const override {
        const QString shown = kit_accessible::childText(this);
        // A header that cannot be toggled has no open or closed state to announce.
        if (!hasPressAction()) return shown;
        return shown + (m_collapsed ? QStringLiteral(", chiusa") : QStringLiteral(", aperta"));
    }

protected:
    double focusRingRadius() const override { return 10; }

private:
    // Fixed at construction: a toggled zone needs a new header row for the spoken state to be
    // right.
    bool m_collapsed;
};

}  // namespace

// Rethrows the error to sort it by type. A null pointer or anything other than an HttpError gives
// both fields empty. A 409 whose body is {"detail": {"message": "X"}} gives status 409 and message
// X; if detail is a list, only the status is set.
ApiErrorParts _apiError(std::exception_ptr error) {
    ApiErrorParts out;
    if (!error) return out;
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // Set before the body is looked at, so the early returns below still carry the status.
        out.status = e.statusCode();
        if (!e.response()) return out;
        QJsonValue body = e.response()->data;
        if (body.isString()) {
            // A JSON text that the client did not decode.
            const QJsonDocument doc = QJsonDocument::fromJson(body.toString().toUtf8());
            // Text that is not a JSON object leaves body a string, and the check below then
            // returns without a message.
            if (doc.isObject()) body = doc.object();
        }
        if (!body.isObject()) return out;
        const QJsonValue detail = body.toObject().value(QStringLiteral("detail"));
        if (detail.isString()) {
            out.message = detail.toString();
        } else if (detail.isObject()) {
            const QJsonValue message = detail.toObject().value(QStringLiteral("message"));
            if (message.isString()) out.message = message.toString();
        }
    } catch (...) {
    }
    return out;
}

QWidget* _buildZoneHeader(const QColor& color, AppGlyph icon, const QString& subtitle, const QString& title,
                          bool collapsed, std::function<void()> onToggle, QWidget* trailing,
                          bool turnFromOtherState) {
    // Taken before onToggle is moved into the row; it decides further down whether a chevron is
    // added.
    const bool toggles = bool(onToggle);
    auto* row = new ZoneHeaderRow(std::move(onToggle), collapsed);
    row->setObjectName(QStringLiteral("ownerZoneHeader"));
    row->setProperty("zoneTitle", title);
    row->setProperty("collapsed", collapsed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    ui::spacing(layout, 10);
    TintedBox::Look barLook;
    barLook.fill = color;
    barLook.radius = 2;
    auto* bar = new TintedBox(barLook);
    bar->setFixedSize(px(4), px(32));
    layout->addWidget(bar);
    TintedBox::Look tileLook;
    tileLook.fill = color;
    tileLook.fill.setAlphaF(0.20f);
    tileLook.radius = 9;
    auto* tile = new TintedBox(tileLook);
    tile->setFixedSize(px(32), px(32));
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new AppGlyphIcon(icon, 16, color), 0, Qt::AlignCenter);
    layout->addWidget(tile);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    // On the light look darker(165) divides the colour's brightness by 1.65, so a value of 200
    // drops to about 121 and the title stays readable.
    ui::TextStyle titleStyle = ui::TextStyle::of(12, 700, ClientColors::isLight() ? color.darker(165) : color);
    titleStyle.letterSpacing = 0.5;
    QLabel* titleLabel = ui::text(title, titleStyle);
    titleLabel->setObjectName(QStringLiteral("ownerZoneTitle"));
    texts->addWidget(titleLabel);
    QLabel* sub = ui::text(subtitle, ui::TextStyle::of(11, 400, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("ownerZoneSubtitle"));
    texts->addWidget(sub);
    // The stretch gives the texts all spare width, which pushes the trailing view and the chevron
    // to the right edge.
    layout->addLayout(texts, 1);
    // The row becomes the parent of the trailing view and deletes it along with itself.
    if (trailing) layout->addWidget(trailing);
    if (toggles) {
        auto* chevron = new ZoneHeaderChevron(color, collapsed, turnFromOtherState);
        chevron->setObjectName(QStringLiteral("ownerZoneChevron"));
        layout->addWidget(chevron);
    }
    return row;
}

QWidget* _buildActionChip(const QString& label, const QColor& color, std::function<void()> action) {
    TintedBox::Look look;
    look.fill = color;
    look.fill.setAlphaF(0.15f);
    look.radius = 8;
    auto* chip = new TintedBox(look);
    chip->setObjectName(QStringLiteral("ownerActionChip"));
    chip->setProperty("label", label);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::StrongFocus);
    chip->setOnTap(std::move(action));
    auto* row = new QHBoxLayout(chip);
    ui::padding(row, 10, 5);
    // The zones' accents are light shades: on the light look's pale tint the label takes a deeper one.
    const QColor ink = ClientColors::isLight() ? color.darker(165) : color;
    row->addWidget(ui::text(label, ui::TextStyle::of(11, 600, ink)));
    return chip;
}

// Registering a zone again replaces its earlier factory.
void registerOwnerDashboardZone(OwnerZone zone, OwnerZoneFactory factory) { ownerZoneFactories()[int(zone)] = std::move(factory); }

// A nullptr can also come from the factory itself, so callers must check the result in either
// case.
QWidget* buildOwnerDashboardZone(OwnerZone zone, OwnerDashboardContext& context) {
    const auto it = ownerZoneFactories().constFind(int(zone));
    if (it == ownerZoneFactories().constEnd() || !*it) return nullptr;
    return (*it)(context);
}

void registerOwnerDashboardZoneUpdater(OwnerZone zone, OwnerZoneUpdater updater) {
    ownerZoneUpdaters()[int(zone)] = std::move(updater);
}

bool updateOwnerDashboardZone(OwnerZone zone, QWidget* view, OwnerDashboardContext& context) {
    if (!view) return false;
    const auto it = ownerZoneUpdaters().constFind(int(zone));
    // The tests run left to right, so the updater is called only when an entry exists and holds a
    // function.
    return it != ownerZoneUpdaters().constEnd() && *it && (*it)(view, context);
}

void registerOwnerDashboardLoadHook(OwnerZone zone, std::function<void(OwnerDashboardContext&)> hook) {
    ownerLoadHooks()[int(zone)] = std::move(hook);
}

// Hooks run in the hash's order, which is unspecified, so none may rely on another having run. The
// page's _loadAll calls this first, so a hook that unconditionally called _loadAll straight away
// would recurse without end.
void runOwnerDashboardLoadHooks(OwnerDashboardContext& context) {
    // The const view keeps the loop from detaching, and so copying, the hash if it is shared.
    for (const auto& hook : std::as_const(ownerLoadHooks()))
        if (hook) hook(context);
}

// An empty action withdraws the earlier one: the checklist tests it when built and again when its
// button is pressed.
void setOwnerPlanTemplatesAction(std::function<void(OwnerDashboardContext&)> action) { ownerPlanTemplates() = std::move(action); }

// Refers to the stored slot itself, so a reference kept by a caller sees an action set later.
const std::function<void(OwnerDashboardContext&)>& ownerPlanTemplatesAction() { return ownerPlanTemplates(); }
