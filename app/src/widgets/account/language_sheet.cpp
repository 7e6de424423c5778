/*
 * Shows one row per language, with the current one marked, and applies the language whose row is
 * tapped. The mark comes from AppLang's notifier and not from a field of the sheet: choose() sets
 * the language, and the notifier's signal leads to rebuild(), which makes the rows anew. The sheet
 * itself closes on a later turn of the event loop.
 */
#include "widgets/account/language_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The radio mark of a row: a ring, filled in the middle when checked.
class LanguageRadio : public QWidget {
public:
    explicit LanguageRadio(bool checked) : m_checked(checked) { setFixedSize(px(20), px(20)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_checked ? AppColors::primary() : ClientColors::fg(0.54);
        // The pen, 2 wide, is centred on the ellipse and so needs 1 outside it; the 1.5 inset
        // keeps the ring from being cut at the edge. At a scale of 1 the ring is 17 across, and
        // the inner dot, 3.5 further in on both sides, is 10.
        const QRectF r = QRectF(rect()).adjusted(pxF(1.5), pxF(1.5), -pxF(1.5), -pxF(1.5));
        p.setPen(QPen(color, pxF(2)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        if (m_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(r.adjusted(pxF(3.5), pxF(3.5), -pxF(3.5), -pxF(3.5)));
        }
    }

private:
    bool m_checked;
};

}  // namespace

QCoro::Task<void> showLanguageSheet(QWidget* context, core::Prefs& prefs) {
    if (!context) co_return;
    core::Prefs* store = &prefs;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [store](const DialogRoute<bool>&) { return new LanguageSheet(*store); };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.useSafeArea = true;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
}

LanguageSheet::LanguageSheet(core::Prefs& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs) {
    setObjectName(QStringLiteral("languageSheet"));
    auto* title = ui::text(AppLang::t(QStringLiteral("Lingua")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("languageTitle"));
    auto* line = ui::text(AppLang::t(QStringLiteral("Scegli la lingua dell'app")),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    line->setObjectName(QStringLiteral("languageSubtitle"));
    m_rows = new QWidget;
    // rebuild() casts this layout to QVBoxLayout, so it must stay a vertical box.
    m_rows->setLayout(ui::vbox({}));
    auto* column = ui::vbox({ui::gap(20), title, ui::gap(4), line, ui::gap(14), m_rows, ui::gap(16)});
    ui::padding(column, 20, 0);
    setLayout(column);
    connect(&AppLang::notifier(), &l10n::LanguageCode::changed, this, [this] { rebuild(); });
    rebuild();
}

void LanguageSheet::rebuild() {
    auto* box = static_cast<QVBoxLayout*>(m_rows->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        // Deletion is deferred because a tap can reach this point from the row's own handler
        // through choose(): that row, and the code string its handler holds, must last until the
        // handler returns.
        if (QWidget* w = item->widget()) w->deleteLater();
        // takeAt() hands over the layout item, which is separate from the widget and has to be
        // freed here.
        delete item;
    }
    const QString current = AppLang::notifier().value();
    // The names are shown as written, without AppLang::t(), so they read the same in both
    // languages.
    const struct {
        const char* code;
        const char* name;
    } rows[] = {{"it", "Italiano"}, {"en", "English"}};
    for (const auto& r : rows) {
        const QString code = QString::fromLatin1(r.code);
        // If the current code is neither of the two, no row is marked.
        const bool isCurrent = code == current;
        auto* row = new KitTapRow([this, code] { choose(code); });
        row->setObjectName(QStringLiteral("languageRow_") + code);
        row->setProperty("current", isCurrent);
        row->setLook(isCurrent ? ClientColors::fg(0.05) : QColor(Qt::transparent), QColor(), 12);
        auto* name = ui::text(QString::fromLatin1(r.name), ui::TextStyle::of(15, isCurrent ? 700 : 500, ClientColors::textPrimary()));
        auto* line = ui::hbox({new LanguageRadio(isCurrent), ui::gap(14), name, ui::stretch()});
        if (isCurrent) ui::add(line, {new AppGlyphIcon(AppIcons::tickCircle, 20, AppColors::primary())});
        ui::padding(line, 12, 12);
        row->setLayout(line);
        box->addWidget(row);
    }
}

void LanguageSheet::choose(const QString& code) {
    AppLang::set(code, m_prefs);
    // Closed after the change has run its course (pages rebuilt); a sheet gone meanwhile does nothing.
    QTimer::singleShot(0, this, [self = QPointer<LanguageSheet>(this)] {
        if (self) OverlayRoute::pop(self, QVariant(true));
    });
}
