// The small pieces the parts of the renewal sheet share: a plan's id, name,
// currency and price, whether a failure was a refusal of the backend, and
// the views the steps are drawn with.

#include "widgets/desk/renewal_sheet_parts.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/kit_accessible.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QFont>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace renewal_parts {

QString renewalPlanId(const QJsonObject& plan) { return json::textOf(plan.value(QLatin1String("id"))); }

QString renewalPlanName(const QJsonObject& plan, const QString& fallback) {
    const QJsonValue v = plan.value(QLatin1String("name"));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

QString renewalCurrency(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1String("currency"));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("eur");
}

// Whether a failure is a refusal of the backend (4xx): a repeat of its key would get the same answer.
bool renewalRefused(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        const std::optional<int> status = e.statusCode();
        return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
    } catch (...) {
    }
    return false;
}

QWidget* renewalIconBox(AppGlyph glyph, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.14);
    auto* box = new TintedBox({.fill = fill, .radius = 18});
    box->setFixedSize(px(72), px(72));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AppGlyphIcon(glyph, 36, color, box), 0, Qt::AlignCenter);
    return box;
}

QLabel* renewalCentred(const QString& text, double size, int weight, const QColor& color, const QString& name) {
    QLabel* l = ui::text(text, ui::TextStyle::of(size, weight, color));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QWidget* renewalSummaryRow(const QString& label, const QString& value, bool bold, bool mono, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(7), 0, px(7));
    line->setSpacing(px(12));
    line->addWidget(ui::text(label, ui::TextStyle::of(13, 500, record_kit::mutedText())));
    QLabel* v = ui::text(value, ui::TextStyle::of(13.5, bold ? 800 : 600, ClientColors::textPrimary()));
    v->setObjectName(QStringLiteral("renewalRowValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (mono) {
        QFont f = v->font();
        f.setFamily(QStringLiteral("monospace"));
        f.setStyleHint(QFont::Monospace);
        v->setFont(f);
    }
    line->addWidget(v, 1);
    return row;
}

// "35 €" for the plan's "price" (0 when absent) in its currency.
QString renewalPlanPrice(const QJsonObject& plan) {
    return RenewalSheet::priceLabel(json::numberOr(plan, QLatin1StringView("price")), renewalCurrency(plan));
}

// A step's view: a column with its top gap and spacing (logical pixels).
QWidget* renewalStepView(const QString& name, int top, int spacing, QVBoxLayout*& column) {
    auto* view = new QWidget();
    view->setObjectName(name);
    column = new QVBoxLayout(view);
    column->setContentsMargins(0, px(top), 0, 0);
    column->setSpacing(px(spacing));
    return view;
}

// The card of summary rows.
TintedBox* renewalRowsCard(QVBoxLayout*& rows) {
    auto* card = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
    rows = new QVBoxLayout(card);
    rows->setContentsMargins(px(14), px(6), px(14), px(6));
    rows->setSpacing(0);
    return card;
}

// A choice (a plan, a way to pay): tinted and bordered in the accent colour when chosen.
TintedBox* renewalChoiceBox(bool chosen, double tint) {
    QColor fill = AppColors::primary();
    fill.setAlphaF(float(tint));
    auto* box = new TintedBox({.fill = chosen ? fill : ClientColors::fg(0.03),
                               .border = chosen ? AppColors::primary() : ClientColors::fg(0.12),
                               .borderWidth = chosen ? 1.5 : 1,
                               .radius = 12});
    // One of several (a plan, a way to pay): a screen reader is told which one is chosen.
    kit_accessible::setPressableChecked(box, chosen);
    return box;
}

QLabel* renewalSectionLabel(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(12, 700, record_kit::mutedText()));
    return l;
}

}  // namespace renewal_parts
