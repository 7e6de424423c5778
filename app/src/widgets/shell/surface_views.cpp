/*
 * Turns a surface name into a widget through one resolver shared by the whole process, with a
 * built-in placeholder as the fallback. setResolver() stores the function, build() asks it, and
 * buildOrNeutral() puts neutralView() in place of a nullptr answer. The resolver is looked up anew
 * on each build, so setting another one affects later builds and leaves widgets already handed out
 * as they are.
 */
#include "widgets/shell/surface_views.h"

#include "config/client_colors.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "widgets/layout.h"
#include "config/window_metrics.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The function-local static is constructed on first use, so it exists even when setResolver() is
// the very first call.
SurfaceViews::Resolver& resolver() {
    static SurfaceViews::Resolver r;
    return r;
}

// The product mark, faint, above the neutral text.
class NeutralMark : public QWidget {
public:
    explicit NeutralMark(QWidget* parent) : QWidget(parent) { setFixedSize(px(40), px(40)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintNamedIcon(p, QRectF(rect()), QStringLiteral("_logo"), ClientColors::textTertiary());
    }
};

}  // namespace

void SurfaceViews::setResolver(Resolver r) { resolver() = std::move(r); }

QWidget* SurfaceViews::build(const QString& name, const QVariantMap& values, core::ProviderContainer& container) {
    const Resolver& r = resolver();
    // Calling an empty std::function throws, so a resolver that has not been set yet is answered
    // with nullptr instead.
    return r ? r(name, values, container) : nullptr;
}

QWidget* SurfaceViews::buildOrNeutral(const QString& name, const QString& title, const QVariantMap& values,
                                      core::ProviderContainer& container) {
    if (QWidget* view = build(name, values, container)) return view;
    // Docked, the panel's title bar already names it.
    QWidget* neutral = neutralView(title, !values.value(QStringLiteral("docked")).toBool());
    // All placeholders share one object name; this property tells which surface was asked for.
    neutral->setProperty("surfaceName", name);
    return neutral;
}

QWidget* SurfaceViews::neutralView(const QString& title, bool showTitle) {
    auto* view = new QWidget();
    view->setObjectName(QStringLiteral("neutralSurface"));
    auto* column = new QVBoxLayout(view);
    ui::padding(column, 24);
    // With the 3 below, spare height is split 2:3, so 100 spare px put 40 above the block and 60
    // under it, a little above the middle.
    column->addStretch(2);
    column->addWidget(new NeutralMark(view), 0, Qt::AlignHCenter);
    ui::add(column, {ui::gap(14)});
    if (showTitle && !title.isEmpty()) {
        QLabel* heading = ui::text(title, ui::TextStyle::of(17, 600, ClientColors::textPrimary()), view);
        heading->setObjectName(QStringLiteral("neutralSurfaceTitle"));
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        ui::add(column, {ui::gap(6)});
    }
    QLabel* line = ui::text(AppLang::t(QStringLiteral("Questa sezione sarà disponibile a breve.")),
                            ui::TextStyle::of(13, 400, ClientColors::textSecondary()), view);
    line->setObjectName(QStringLiteral("neutralSurfaceText"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(3);
    return view;
}
