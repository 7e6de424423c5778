#include "widgets/diet/meal_sheet_kit.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/food_search.h"
#include "widgets/app_button.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/sheet_drag_handle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace meal_sheet {

namespace {

class FoodPlaceholder : public QWidget {
public:
    explicit FoodPlaceholder(double size) : m_size(size) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor tint = AppColors::primary();
        tint.setAlphaF(ClientColors::isLight() ? 0.10 : 0.16);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        const double s = pxF(m_size * 0.46);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::salad, AppColors::primary());
    }

private:
    double m_size;
};

}  // namespace

QWidget* header(const QString& title, std::function<void()> onClose, const QString& caption,
                std::initializer_list<QWidget*> extras) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    if (!caption.isEmpty()) {
        auto* eyebrow = ui::text(caption, ui::TextStyle::of(10.5, 800, ClientColors::textTertiary()));
        texts->addWidget(eyebrow);
    }
    auto* heading = ui::text(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    heading->setObjectName(QStringLiteral("mealSheetTitle"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    row->addLayout(texts, 1);
    for (QWidget* w : extras)
        if (w) row->addWidget(w, 0, Qt::AlignVCenter);
    auto* close = new AppCloseButton(std::move(onClose));
    close->setObjectName(QStringLiteral("mealSheetClose"));
    row->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return box;
}

QLineEdit* field(const QString& hint, const QString& text, bool digitsOnly) {
    QLineEdit* f = formField(hint, text);
    if (digitsOnly) {
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), f));
        f->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    return f;
}

QWidget* labelled(const QString& label, QWidget* f) { return labelledField(label, f); }

int wholeOr(const QString& text, int fallback) {
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?\\d{1,9})\\s*$"));
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch()) return fallback;
    bool ok = false;
    const int v = m.captured(1).toInt(&ok);
    return ok ? v : fallback;
}

QLabel* nameMissingMark() {
    auto* mark = ui::text(AppLang::t(QStringLiteral("Inserisci un nome")), ui::TextStyle::of(11.5, 700, ClientColors::danger()));
    mark->setObjectName(QStringLiteral("mealNameMissing"));
    mark->hide();
    return mark;
}

void showNameMissing(QLineEdit* f, QLabel* mark, bool missing) {
    if (mark) mark->setVisible(missing);
    if (!f) return;
    FormFieldLook look;
    QString style = formFieldStyle(look);
    if (missing)
        style += QStringLiteral(" QLineEdit { border: %1px solid %2; }")
                     .arg(std::max(1, px(1.2)))
                     .arg(ClientColors::danger().name(QColor::HexArgb));
    f->setStyleSheet(style);
    f->setProperty("nameMissing", missing);
    if (missing) f->setFocus(Qt::OtherFocusReason);
}

QWidget* foodThumb(const food_search::OffFood& food, double size) {
    if (!food.imageUrl) return new FoodPlaceholder(size);
    NetImageOptions o;
    o.url = food.imageUrl;
    o.size = NetImageSize::thumb;
    o.width = px(size);
    o.height = px(size);
    o.radius = pxF(10);
    auto* image = new NetImage(o, nullptr, new FoodPlaceholder(size), new FoodPlaceholder(size));
    image->setFixedSize(px(size), px(size));
    return image;
}

QString per100Line(const food_search::OffFood& f) {
    return QString::number(f.kcal100) + QStringLiteral(" kcal · P ") + QString::number(f.protein100) + QStringLiteral(" · C ") +
           QString::number(f.carbs100) + QStringLiteral(" · G ") + QString::number(f.fat100) + QStringLiteral(" (per 100g)");
}

QScrollArea* scroll(QWidget* content, const QString& objectName) {
    auto* area = new QScrollArea();
    if (!objectName.isEmpty()) area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    ui::clearScrollArea(area);
    return area;
}

AppSheetOptions sheetOptions(double initial, double min, double max, double desktopMaxWidth) {
    AppSheetOptions o;
    o.isScrollControlled = true;
    o.shapeRadius = 20;
    o.extent = SheetExtent{initial, min, max};
    o.centerOnDesktop = true;
    o.desktopMaxWidth = desktopMaxWidth;
    return o;
}

QColor sheetBackground() { return ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212); }

bool wideWindow(const QWidget* context) {
    const QWidget* w = context ? context->window() : nullptr;
    return w && w->width() / WindowMetrics::scale() > 1024;
}

}  // namespace meal_sheet
