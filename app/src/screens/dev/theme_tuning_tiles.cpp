/*
 * Builds the developer tiles that try colours, borders, a font and an accent hue on the running
 * program, plus a plain wrapper for the program's content. Each tile keeps little state of its
 * own: it reads the current overrides from a notifier, writes changes through the override classes
 * with the core::Prefs it was given, and refreshes when the notifier signals. A tap therefore
 * travels from chip, menu or slider to the override, and comes back through the signal into
 * rebuild(). The control width is the exception, since it is set on AppBorder directly and its row
 * asks for the rebuild itself. The prefs are held by reference and handed on as a raw pointer to
 * closures and coroutines, so they must outlive the tiles and any open dialog or menu.
 */
#include "screens/dev/theme_tuning_tiles.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "utils/dev_hue_override.h"
#include "utils/dev_theme_override.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/layout.h"
#include "widgets/wrap_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

// ---- hex editor rules ---------------------------------------------------------

QString devHexOf(const QColor& color) {
    // rgba() is laid out as AARRGGBB and padded to eight digits, so mid(2) cuts off exactly the
    // alpha pair even when the alpha is zero: 0xFF22C55E becomes "ff22c55e", then "22C55E".
    return QStringLiteral("%1").arg(quint32(color.rgba()), 8, 16, QLatin1Char('0')).mid(2).toUpper();
}

// Feeds the preview swatch while the user is still typing, so it has to accept unfinished text.
QColor devHexPreview(const QString& text, const QColor& start) {
    // Padding on the right keeps the digits already typed in their own channels: "F8" previews as
    // F80000, and an empty text as 000000, which is black and not the starting colour.
    QString digits = text;
    while (digits.size() < 6) digits.append(QLatin1Char('0'));
    bool ok = false;
    // Text longer than six characters counts only by its first six. The starting colour comes back
    // only when a character is not a hex digit.
    const uint value = digits.left(6).toUInt(&ok, 16);
    if (!ok) return start;
    return QColor::fromRgba(0xFF000000u | value);
}

// Reads the text as one number, so short input fills the low digits: "F8" gives 0000F8. Beyond six
// digits only the low 24 bits count ("80FF0000" gives FF0000), and a number too large for 64 bits
// gives no colour.
std::optional<QColor> devHexApplied(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok || text.isEmpty()) return std::nullopt;
    return QColor::fromRgba(0xFF000000u | quint32(value & 0xFFFFFFu));
}

// Listed in the order the dialog shows them. The values are opaque AARRGGBB, the layout
// QColor::fromRgba expects.
QList<QColor> devTokenPresets(const QString& key) {
    static const QHash<QString, QList<quint32>> presets = {
        {QStringLiteral("background"), {0xFF0A0A0A, 0xFF000000, 0xFF0D0D0F, 0xFF101014, 0xFF0B0E11}},
        {QStringLiteral("surface"), {0xFF161616, 0xFF121212, 0xFF17171A, 0xFF1A1B1E, 0xFF15181C}},
        {QStringLiteral("elevated"), {0xFF111111, 0xFF0F0F0F, 0xFF141417, 0xFF191A1D}},
        {QStringLiteral("success"), {0xFF22C55E, 0xFF4ADE80, 0xFF10B981, 0xFF84CC16}},
        {QStringLiteral("warning"), {0xFFFACC15, 0xFFF59E0B, 0xFFFBBF24, 0xFFEAB308}},
        {QStringLiteral("danger"), {0xFFEF4444, 0xFFF87171, 0xFFDC2626, 0xFFFB7185}},
    };
    // An unknown key finds an empty list here, so the dialog then simply has no preset swatches.
    QList<QColor> out;
    for (quint32 v : presets.value(key)) out << QColor::fromRgba(v);
    return out;
}

// Only the first letter changes, as in "background" to "Background". The result is display text;
// overrides are looked up by the unchanged key.
QString devTokenLabel(const QString& key) {
    if (key.isEmpty()) return {};
    return key.left(1).toUpper() + key.mid(1);
}

namespace {

// The first byte is the alpha: 0x99 is 153 of 255, about 60 % black on the light theme, and 0x8C
// is 140 of 255, about 55 % white on the dark one.
QColor devSubtitleInk() {
    return ClientColors::isLight() ? QColor::fromRgba(0x99000000) : QColor::fromRgba(0x8CFFFFFF);
}

// Being a function, it can serve as the default badge colour of devTileHeader, which the badge
// calls again at each paint.
QColor devWarning() {
    return ClientColors::warning();
}

// Replaces the alpha of the copy instead of multiplying it, so a colour that is already
// translucent ends at exactly a.
QColor devAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The label has no parent yet; the layout it is added to gives it one and so takes over its
// lifetime.
QLabel* devText(const QString& s, double size, int weight, const QColor& color) {
    auto* label = new QLabel(s);
    ui::TextStyle::of(size, weight, color).apply(label);
    return label;
}

// Opens a painter on w, so it may only be called from that widget's own paintEvent.
void devPaintTileFrame(QWidget* w, const QColor& fill) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = pxF(AppBorder::controlWidth());
    // The pen is centred on the outline, so an inset of half its width keeps the whole stroke
    // inside the widget. The extra px(6) at the bottom stays unpainted as a gap under the tile,
    // and the tiles add the same px(6) to their bottom margin to keep their content inside the
    // frame.
    const QRectF box = QRectF(w->rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2 - px(6));
    p.setPen(QPen(devAlpha(devWarning(), 0.3), bw));
    p.setBrush(fill);
    p.drawRoundedRect(box, pxF(14), pxF(14));
}

// A small selectable chip of the border rows.
class TuneChip final : public KitPressable {
public:
    // The selection is fixed at construction. When the choice changes, the tile builds new chips
    // instead of updating these.
    TuneChip(const QString& label, bool selected, std::function<void()> onTap)
        : m_label(label), m_selected(selected) {
        setObjectName(QStringLiteral("devTuneChip"));
        setAccessibleName(label);
        setOnPressed(std::move(onTap));
    }
    bool isSelected() const { return m_selected; }
    // Uses the same font() as paintEvent, so the wider bold text of a selected chip is measured as
    // it is drawn. px(20) is the padding of both sides together.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(m_label) + px(20) + 2, fm.height() + px(10));
    }
    // Hides QWidget::font(), which is not virtual: code that calls font() through a QWidget
    // pointer gets the widget's own font and not this one.
    QFont font() const { return ui::TextStyle::of(11.5, m_selected ? 700 : 500).font(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::controlWidth());
        p.setPen(QPen(m_selected ? devAlpha(devWarning(), 0.6) : ClientColors::fg(AppBorder::opacity()), bw));
        p.setBrush(m_selected ? devAlpha(devWarning(), 0.18) : ClientColors::inkA(0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(9), pxF(9));
        p.setPen(ClientColors::textPrimary());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    bool m_selected;
};

// One colour token: its current colour and label.
class TokenChip final : public KitPressable {
public:
    // Keeps only the key. The colour and the highlighted border are looked up in the notifier at
    // each paint, so a repaint is enough to bring the chip up to date.
    TokenChip(const QString& key, std::function<void()> onTap) : m_key(key) {
        setObjectName(QStringLiteral("devTokenChip"));
        setAccessibleName(devTokenLabel(key));
        setOnPressed(std::move(onTap));
    }
    bool isOverridden() const { return DevThemeOverride::notifier().tokens().contains(m_key); }
    // The override if the token has one, else the token's default.
    QColor shownColor() const {
        return DevThemeOverride::notifier().tokens().value(m_key, DevThemeOverride::defaultOf(m_key));
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(ui::TextStyle::of(12, 500).font());
        // Mirrors the positions in paintEvent: px(10) of padding, the px(14) dot, a px(7) gap, the
        // text and px(10) of padding again. Change both together, or the label no longer fits the
        // chip.
        return QSize(px(20) + px(14) + px(7) + fm.horizontalAdvance(devTokenLabel(m_key)) + 2, std::max(px(14), fm.height()) + px(12));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::controlWidth());
        p.setPen(QPen(isOverridden() ? devAlpha(devWarning(), 0.6) : ClientColors::inkA(0.08), bw));
        p.setBrush(ClientColors::inkA(0.05));
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(10), pxF(10));
        const double d = pxF(14);
        // Centred vertically, because the chip may be taller than the dot when the font's line
        // height is the larger of the two.
        const QRectF dot(px(10), (height() - d) / 2, d, d);
        p.setPen(QPen(ClientColors::isLight() ? QColor(0, 0, 0, 64) : QColor(255, 255, 255, 64), pxF(AppBorder::width())));
        p.setBrush(shownColor());
        p.drawEllipse(dot);
        p.setPen(ClientColors::textPrimary());
        p.setFont(ui::TextStyle::of(12, 500).font());
        p.drawText(QRectF(dot.right() + px(7), 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, devTokenLabel(m_key));
    }

private:
    QString m_key;
};

// A square swatch (presets and the preview).
class Swatch final : public KitPressable {
public:
    // The tap handler is optional: the presets pass one that fills the hex field, while the
    // preview passes none and only shows a colour.
    explicit Swatch(QColor color, std::function<void()> onTap = {}) : m_color(color) {
        setObjectName(QStringLiteral("devSwatch"));
        setFixedSize(px(40), px(40));
        if (onTap) setOnPressed(std::move(onTap));
        setFocusPolicy(onTap ? Qt::StrongFocus : Qt::NoFocus);
    }
    void setColor(QColor c) {
        m_color = c;
        update();
    }
    // The dialog uses the border to mark the preset that matches the typed text.
    void setBorder(QColor c) {
        m_border = c;
        update();
    }
    QColor color() const { return m_color; }
    QColor border() const { return m_border; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = pxF(AppBorder::controlWidth());
        p.setPen(QPen(m_border, bw));
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(10), pxF(10));
    }

private:
    QColor m_color;
    // Equal to the unselected border that the dialog's refresh sets, so a fresh swatch looks like
    // an unselected one.
    QColor m_border = QColor(255, 255, 255, 38);
};

// The square with the question mark at the head of each tile.
QWidget* devTileBadge(std::function<QColor()> colour, double alpha) {
    class Badge final : public QWidget {
    public:
        Badge(std::function<QColor()> c, double a) : m_colour(std::move(c)), m_alpha(a) {
            setObjectName(QStringLiteral("devTileBadge"));
            setFixedSize(px(36), px(36));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // The same colour is used twice: faint at the given alpha for the square, then at its
            // own alpha for the glyph on top.
            p.setBrush(devAlpha(m_colour(), m_alpha));
            p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
            const double s = pxF(18);
            paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::attention, m_colour());
        }

    private:
        std::function<QColor()> m_colour;
        double m_alpha;
    };
    return new Badge(std::move(colour), alpha);
}

QWidget* devResetButton(std::function<void()> onTap) {
    auto* b = new AppActionButton(QStringLiteral("Reset"), std::move(onTap));
    // showsReset() of the theme and hue tiles and the hue tile's rebuild() find the button by this
    // name, so it has to change in all of them at once.
    b->setObjectName(QStringLiteral("devTileReset"));
    b->setMinimumHeight(px(32));
    return b;
}

// Returns a row without a parent, which the caller has to place. The row's layout takes over
// trailing, and null leaves that place out.
QWidget* devTileHeader(const QString& title, const QString& subtitle, QWidget* trailing,
                       std::function<QColor()> badgeColour = devWarning, double badgeAlpha = 0.15) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(12));
    h->addWidget(devTileBadge(std::move(badgeColour), badgeAlpha), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(1));
    texts->addWidget(devText(title, 14, 600, ClientColors::textPrimary()));
    auto* sub = devText(subtitle, 12, 400, devSubtitleInk());
    sub->setObjectName(QStringLiteral("devTileSubtitle"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The stretch gives the texts all the spare width, which pushes the trailing widget to the
    // right edge and leaves the wrapped subtitle its room.
    h->addLayout(texts, 1);
    if (trailing) h->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

QString devChipNumber(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// The key is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle once it suspends at the dialog. The same goes for context, a QPointer that turns
// null if the tile is destroyed. Nothing is written to the overrides until the dialog has returned
// a choice.
QCoro::Task<void> editTokenDialog(QPointer<QWidget> context, QString key, core::Prefs* prefs) {
    // The colour in force when the dialog opens. It fills the field and stays the fallback of the
    // preview for as long as the dialog is open.
    const QColor start = DevThemeOverride::notifier().tokens().value(key, DevThemeOverride::defaultOf(key));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(14));
    auto* presetsBox = new QWidget(content);
    auto* wrap = new WrapLayout(px(8), px(8), presetsBox);
    presetsBox->setLayout(wrap);
    auto* field = new QLineEdit(devHexOf(start));
    field->setObjectName(QStringLiteral("devHexField"));
    field->setMaxLength(6);
    // Lengths from zero to six are accepted so that the text can be deleted and retyped, which is
    // why the preview and the apply step both have to cope with short or empty text.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]{0,6}")), field));
    field->setFont(ui::TextStyle::of(14, 500).font());
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; padding: 4px 8px; }")
                             .arg(ClientColors::inkA(0.05).name(QColor::HexArgb), ClientColors::textPrimary().name()));
    QList<Swatch*> presets;
    for (const QColor& c : devTokenPresets(key)) {
        // A preset only writes its digits into the field. The textChanged signal then updates the
        // preview and the borders, the same path as typing.
        auto* swatch = new Swatch(c, [field, c] { field->setText(devHexOf(c)); });
        presets << swatch;
        wrap->addWidget(swatch);
    }
    column->addWidget(presetsBox);
    auto* previewRow = new QHBoxLayout;
    previewRow->setSpacing(px(10));
    auto* preview = new Swatch(devHexPreview(field->text(), start));
    preview->setObjectName(QStringLiteral("devHexPreview"));
    preview->setBorder(ClientColors::fg(AppBorder::opacity()));
    previewRow->addWidget(preview);
    previewRow->addWidget(devText(QStringLiteral("#"), 14, 600, devSubtitleInk()));
    previewRow->addWidget(field, 1);
    column->addLayout(previewRow);
    // Captures the list of swatches by value, so it has to be created after the loop has filled
    // it. A preset is marked when the field holds exactly its six upper-case digits.
    auto refresh = [field, preview, presets, start] {
        preview->setColor(devHexPreview(field->text(), start));
        for (Swatch* s : presets) s->setBorder(field->text() == devHexOf(s->color()) ? QColor(255, 255, 255, 230) : QColor(255, 255, 255, 38));
    };
    QObject::connect(field, &QLineEdit::textChanged, field, refresh);
    // The field got its text before the connection was made, so the first marking of the presets
    // has to be done by hand.
    refresh();

    enum Choice { byDefault = 1, apply = 2 };
    AppDialogOptions<int> options;
    options.actionsBuilder = [](const DialogRoute<int>& route) -> QList<QWidget*> {
        // The route is copied into each button's closure, since the buttons are pressed long after
        // the builder has returned and its reference parameter is gone.
        auto* reset = new AppActionButton(QStringLiteral("Default"), [route] { route.pop(byDefault); });
        reset->setObjectName(QStringLiteral("devHexDefault"));
        auto* ok = new PrimaryButton(QStringLiteral("Applica"), [route] { route.pop(apply); });
        ok->setObjectName(QStringLiteral("devHexApply"));
        return {reset, ok};
    };
    // The field belongs to the dialog's content and may be gone when the coroutine resumes. The
    // guarded pointer is then null and nothing is applied.
    QPointer<QLineEdit> typed(field);
    const QString label = devTokenLabel(key);
    const std::optional<int> choice = co_await showAppDialog<int>(context, label, content, options);
    if (!choice) co_return;  // closed by the barrier: nothing applied
    if (*choice == byDefault) {
        // No colour stands for the token's default.
        DevThemeOverride::setToken(key, std::nullopt, *prefs);
    } else if (*choice == apply && typed) {
        // An empty field yields no colour, so confirming it leaves the token as it was.
        if (const auto colour = devHexApplied(typed->text())) DevThemeOverride::setToken(key, *colour, *prefs);
    }
}

}  // namespace

// ---- theme tile -----------------------------------------------------------------

DevThemeOverrideTile::DevThemeOverrideTile(core::Prefs& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs) {
    setObjectName(QStringLiteral("devThemeOverrideTile"));
    auto* outer = new QVBoxLayout(this);
    // The added px(6) matches the strip that devPaintTileFrame leaves free at the bottom.
    outer->setContentsMargins(px(14), px(12), px(14), px(12) + px(6));
    // Tokens and border have separate signals, and the body shows both, so either one rebuilds it.
    // The outer layout must already exist at the first rebuild(), which adds the body to it.
    connect(&DevThemeOverride::notifier(), &ThemeOverrideValue::tokensChanged, this, [this] { rebuild(); });
    connect(&DevThemeOverride::notifier(), &ThemeOverrideValue::borderChanged, this, [this] { rebuild(); });
    rebuild();
}

QString DevThemeOverrideTile::subtitle() const {
    // Counts token overrides only: two changed tokens give "2 override attivi", whatever the
    // border tuning is.
    const int n = int(DevThemeOverride::notifier().tokens().size());
    return n > 0 ? QString::number(n) + QStringLiteral(" override attivi") : QStringLiteral("Prova sfondi e colori semantici");
}

bool DevThemeOverrideTile::showsReset() const {
    // The mere existence of the button is the answer, because rebuild() creates it only when a
    // token is overridden. The hue tile keeps its button and hides it, so it tests differently.
    return findChild<QWidget*>(QStringLiteral("devTileReset")) != nullptr;
}

void DevThemeOverrideTile::editToken(const QString& key) {
    // Returns at once while the dialog runs on by itself. The result arrives later through
    // setToken and the notifier's signal.
    platform::runDetached(editTokenDialog(this, key, &m_prefs));
}

void DevThemeOverrideTile::paintEvent(QPaintEvent*) {
    devPaintTileFrame(this, ClientColors::inkA(0.04));
}

// Replaces the whole body with one built from the current overrides, so chips, subtitle and Reset
// button need no updating of their own.
void DevThemeOverrideTile::rebuild() {
    delete m_body;
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    core::Prefs* prefs = &m_prefs;
    QWidget* reset = nullptr;
    if (!DevThemeOverride::notifier().tokens().isEmpty()) {
        // Clears the tokens and then the border, where the two empty values stand for default
        // width and default intensity.
        reset = devResetButton([prefs] {
            DevThemeOverride::resetAll(*prefs);
            DevThemeOverride::setBorder(std::nullopt, std::nullopt, *prefs);
        });
    }
    column->addWidget(devTileHeader(QStringLiteral("Superfici & accenti"), subtitle(), reset));
    column->addSpacing(px(12));

    // A snapshot that the chip closures copy. Setting the border takes width and intensity
    // together, so each row passes its new value along with the other one from here; without that,
    // choosing a width would drop the chosen intensity.
    const BorderTuning border = DevThemeOverride::notifier().border();
    // One line of chips. An empty current means that the "default" chip is the selected one, and
    // choose receives the tapped value, or nothing for "default".
    struct Row {
        QString caption;
        QList<double> values;
        int decimals;
        std::optional<double> current;
        std::function<void(std::optional<double>)> choose;
    };
    // AppBorder gives only the width in force, not whether it was set. A width equal to the
    // default therefore counts as not set and selects "default" instead of a number.
    const double control = AppBorder::controlWidth();
    const std::optional<double> controlSet =
        control == AppBorder::defaultControlWidth ? std::nullopt : std::optional<double>(control);
    QPointer<DevThemeOverrideTile> self(this);
    const Row rows[] = {
        {QStringLiteral("Bordi — spessore"), {1.0, 1.5, 2.0, 2.5}, 1, border.width,
         [prefs, border](std::optional<double> v) { DevThemeOverride::setBorder(v, border.alpha, *prefs); }},
        {QStringLiteral("Bordi — controlli (chip, bottoni)"), {1.0, 1.5, 2.0}, 1, controlSet,
         [self](std::optional<double> v) {
             // This width does not pass through DevThemeOverride, so the tile does not wait for
             // one of its signals and asks for the rebuild below.
             AppBorder::setControlWidth(v);
             AppColors::bumpPrimaryTick();
             if (self) self->rebuild();
         }},
        {QStringLiteral("Bordi — intensità"), {0.04, 0.06, 0.08, 0.12, 0.18}, 2, border.alpha,
         [prefs, border](std::optional<double> v) { DevThemeOverride::setBorder(border.width, v, *prefs); }},
    };
    bool first = true;
    for (const Row& row : rows) {
        if (!first) column->addSpacing(px(8));
        first = false;
        column->addWidget(devText(row.caption, 11.5, 500, devSubtitleInk()));
        column->addSpacing(px(6));
        auto* chips = new QWidget;
        auto* wrap = new WrapLayout(px(6), px(6), chips);
        chips->setLayout(wrap);
        for (double v : row.values) {
            // Copied out of the row, because rows is local to this call while the chips live on
            // after it.
            const auto choose = row.choose;
            const bool selected = row.current && qFuzzyCompare(*row.current, v);
            // One decimal marks the width rows, two the intensity row: 1.5 becomes "1.5px" and
            // 0.08 stays "0.08".
            const QString suffix = row.decimals == 1 ? QStringLiteral("px") : QString();
            wrap->addWidget(new TuneChip(devChipNumber(v, row.decimals) + suffix, selected, [choose, v] { choose(v); }));
        }
        const auto choose = row.choose;
        wrap->addWidget(new TuneChip(QStringLiteral("default"), !row.current, [choose] { choose(std::nullopt); }));
        column->addWidget(chips);
    }
    column->addSpacing(px(12));
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::inkA(0.06).name(QColor::HexArgb)));
    column->addWidget(line);
    column->addSpacing(px(10));
    auto* tokens = new QWidget;
    auto* wrap = new WrapLayout(px(8), px(8), tokens);
    tokens->setLayout(wrap);
    for (const QString& key : DevThemeOverride::tokenKeys()) {
        wrap->addWidget(new TokenChip(key, [self, key] {
            if (self) self->editToken(key);
        }));
    }
    column->addWidget(tokens);
    layout()->addWidget(m_body);
    // A child added to a tile that is already on screen starts hidden, so each later rebuild has
    // to show its new body.
    m_body->show();
    update();
}

// ---- font tile ------------------------------------------------------------------

const QStringList& DevFontOverrideTile::families() {
    // Each entry serves as menu text, as the value stored on choosing it and as the family name of
    // its own sample.
    static const QStringList list = {QStringLiteral("Inter"),  QStringLiteral("Manrope"),
                                     QStringLiteral("Sora"),   QStringLiteral("Space Grotesk"),
                                     QStringLiteral("Plus Jakarta Sans"), QStringLiteral("Outfit")};
    return list;
}

DevFontOverrideTile::DevFontOverrideTile(core::Prefs& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs) {
    setObjectName(QStringLiteral("devFontOverrideTile"));
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(14), px(12), px(14), px(12) + px(6));
    // The menu and the Reset button only set the family; this signal is what brings the header up
    // to date.
    connect(&DevFontOverride::notifier(), &FontOverrideValue::changed, this, [this] { rebuild(); });
    rebuild();
}

QString DevFontOverrideTile::subtitle() const {
    const auto family = DevFontOverride::notifier().value();
    return family ? QStringLiteral("In prova: ") + *family : QStringLiteral("Geist — prova un sans alternativo");
}

// The header is the whole body here. It ends in a Reset button while a family is on trial,
// otherwise in a chevron that hints at the menu.
void DevFontOverrideTile::rebuild() {
    delete m_body;
    core::Prefs* prefs = &m_prefs;
    QWidget* trailing = nullptr;
    if (DevFontOverride::notifier().value()) {
        trailing = devResetButton([prefs] { DevFontOverride::setFamily(std::nullopt, *prefs); });
    } else {
        class Chevron final : public QWidget {
        public:
            // Transparent to the mouse, so a click on the arrow reaches the tile and opens the
            // menu like a click elsewhere on it.
            Chevron() { setFixedSize(px(18), px(18)); setAttribute(Qt::WA_TransparentForMouseEvents); }
        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                paintGlyph(p, QRectF(rect()), AppIcons::chevronDown, devSubtitleInk());
            }
        };
        trailing = new Chevron();
    }
    m_body = devTileHeader(QStringLiteral("Font"), subtitle(), trailing);
    // The header is created without a parent. Giving it one here ties its lifetime to the tile
    // before the layout takes it in.
    m_body->setParent(this);
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    layout()->addWidget(m_body);
    m_body->show();
}

void DevFontOverrideTile::paintEvent(QPaintEvent*) {
    devPaintTileFrame(this, ClientColors::fg(0.04));
}

void DevFontOverrideTile::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release and checks the position, so pressing the tile and dragging off it before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openMenu();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DevFontOverrideTile::openMenu() {
    QRect anchor = menuBelow(this);
    // A width of zero or less already makes a QRect empty, so the width alone decides: an anchor
    // with no height but a positive width still opens the menu.
    if (anchor.isEmpty() && anchor.width() <= 0) return;
    anchor.translate(0, px(2));  // 6 below the tile (the helper leaves 4)
    QList<AppMenuEntry> entries;
    AppMenuEntry geist;
    // A marker that stands for "no override". It keeps choosing Geist apart from closing the menu,
    // which returns no value at all.
    geist.value = QStringLiteral("__default__");
    geist.build = [] { return devText(QStringLiteral("Geist (attuale)"), 13, 400, ClientColors::textPrimary()); };
    entries << geist;
    for (const QString& family : families()) {
        AppMenuEntry e;
        e.value = family;
        e.build = [family] {
            auto* label = new QLabel(family);
            QFont f = ui::TextStyle::of(13, 400).font();
            // Draws each name in its own typeface, so the menu doubles as a sample sheet.
            f.setFamilies({family});
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(ClientColors::textPrimary().name()));
            return label;
        };
        entries << e;
    }
    core::Prefs* prefs = &m_prefs;
    // The lambda captures nothing and gets all it needs as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the closure, a temporary that is
    // destroyed while the menu is still open.
    platform::runDetached([](QPointer<QWidget> tile, QList<AppMenuEntry> items, QRect at, core::Prefs* p) -> QCoro::Task<void> {
        const std::optional<QVariant> chosen = co_await showAppMenu(tile, items, at);
        // The menu was closed without a choice, so the font stays as it is.
        if (!chosen || !chosen->isValid()) co_return;
        const QString value = chosen->toString();
        // The marker becomes an empty optional, which removes the override; other values are
        // family names and are set as they are.
        DevFontOverride::setFamily(value == QLatin1String("__default__") ? std::nullopt : std::optional<QString>(value), *p);
    }(this, entries, anchor, prefs));
}

// ---- hue tile ---------------------------------------------------------------------

namespace {

// The hue shown while no preview is set; the label rounds it to 33°.
constexpr double kDefaultHue = 32.94;

QColor devHueColour(double degrees) {
    // fmod keeps the sign of its input, so 360 is added and the remainder taken again to land in 0
    // up to but not including 360: -30 becomes 330, 390 becomes 30 and 360 becomes 0. fromHslF
    // needs the hue as a fraction from 0 to 1.
    const double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    return QColor::fromHslF(float(h / 360.0), 0.95f, 0.5f);
}

// A 0..360 slider: the active part in the hue colour, a round thumb.
class HueSlider final : public QWidget {
public:
    HueSlider(double value, std::function<void(double)> onChange) : m_value(value), m_onChange(std::move(onChange)) {
        setObjectName(QStringLiteral("devHueSlider"));
        setFixedHeight(px(32));
        setMinimumWidth(px(120));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Tonalità primaria"));
    }
    double value() const { return m_value; }
    bool isPressed() const { return m_pressed; }
    // Used by the tile to push a value in. It does not call the change handler, so an update
    // coming from the override cannot send itself round again.
    void setValue(double v) {
        m_value = v;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = pxF(8);
        // The track is inset by the thumb's radius on both sides, so the thumb stays within the
        // widget at 0 and at 360.
        const double left = r, right = width() - r, mid = height() / 2.0, track = pxF(6);
        // With a radius of 8 and a width of 216 the track runs from 8 to 208, and a hue of 90 sits
        // at 8 + 200 * 90 / 360 = 58. moveTo is the inverse and has to use the same radius.
        const double x = left + (right - left) * std::clamp(m_value, 0.0, 360.0) / 360.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 20));
        p.drawRoundedRect(QRectF(left, mid - track / 2, right - left, track), track / 2, track / 2);
        const QColor hue = devHueColour(m_value);
        p.setBrush(hue);
        p.drawRoundedRect(QRectF(left, mid - track / 2, x - left, track), track / 2, track / 2);
        p.setBrush(QColor(0, 0, 0, m_pressed ? 90 : 50));
        p.drawEllipse(QPointF(x, mid + (m_pressed ? 2 : 1)), r, r);  // the thumb's shadow (elevation 1, 6 pressed)
        p.setBrush(hue);
        p.drawEllipse(QPointF(x, mid), r, r);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 140), 1.5));
            p.drawEllipse(QPointF(x, mid), r + 3, r + 3);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Set before the value moves: the change handler can lead back into the tile's rebuild(),
        // which leaves the slider alone only while it is pressed.
        m_pressed = true;
        moveTo(e->position().x());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves count only between press and release, so the value stays put if the widget
        // receives moves at other times.
        if (m_pressed) moveTo(e->position().x());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        m_pressed = false;
        update();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
            // Steps of five degrees that stop at the ends instead of wrapping: 358 goes to 360 and
            // stays there.
            change(std::clamp(m_value + (e->key() == Qt::Key_Right ? 5.0 : -5.0), 0.0, 360.0));
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    void moveTo(double x) {
        const double r = pxF(8);
        // Turns the position into a share of the track, so 58 on a track from 8 to 208 gives 0.25,
        // or 90 degrees. Positions outside the track clamp to 0 or 360, and the lower bound of 1
        // avoids dividing by zero or less in a very narrow widget.
        change(std::clamp((x - r) / std::max(1.0, width() - 2 * r), 0.0, 1.0) * 360.0);
    }
    // The path for changes made by the user. The value is stored before the handler runs, so code
    // called from it already sees the new one.
    void change(double v) {
        m_value = v;
        update();
        if (m_onChange) m_onChange(v);
    }
    double m_value;
    std::function<void(double)> m_onChange;
    bool m_pressed = false;
};

}  // namespace

DevHueOverrideTile::DevHueOverrideTile(core::Prefs& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs) {
    setObjectName(QStringLiteral("devHueOverrideTile"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(14), px(12), px(14), px(10) + px(6));
    // Dragging the slider also ends up here, through setHue and this signal, which is why
    // rebuild() must not replace the slider.
    connect(&DevHueOverride::notifier(), &HueOverrideValue::changed, this, [this] { rebuild(); });
    rebuild();
}

double DevHueOverrideTile::shownHue() const {
    return DevHueOverride::notifier().value().value_or(kDefaultHue);
}

QString DevHueOverrideTile::valueText() const {
    // Rounds for display only: 32.94 reads "33°" while the slider keeps the fraction.
    return QString::number(qRound(shownHue())) + QStringLiteral("°");
}

bool DevHueOverrideTile::showsReset() const {
    const QWidget* reset = findChild<QWidget*>(QStringLiteral("devTileReset"));
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false while
    // the tile or its window is not on screen.
    return reset && !reset->isHidden();
}

void DevHueOverrideTile::paintEvent(QPaintEvent*) {
    devPaintTileFrame(this, ClientColors::inkA(0.04));
}

// Builds the body on the first call and afterwards only updates it in place. Recreating it as the
// other tiles do would destroy the slider in the middle of a drag.
void DevHueOverrideTile::rebuild() {
    if (!m_body) {
        core::Prefs* prefs = &m_prefs;
        m_body = new QWidget(this);
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QWidget* reset = devResetButton([prefs] { DevHueOverride::reset(*prefs); });
        QPointer<DevHueOverrideTile> self(this);
        // The badge asks for the hue at each paint, so it follows the preview without being
        // rebuilt. The guard falls back to the default hue once the tile is gone.
        column->addWidget(devTileHeader(QStringLiteral("Tonalità primaria"), QStringLiteral("Anteprima hue su tutta l'app (solo debug)"),
                                        reset, [self] { return devHueColour(self ? self->shownHue() : kDefaultHue); }, 0.18));
        column->addSpacing(px(4));
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* value = devText(QString(), 12, 600, devSubtitleInk());
        value->setObjectName(QStringLiteral("devHueValue"));
        // A fixed width keeps the slider from shifting as the text grows from one digit to three.
        value->setFixedWidth(px(44));
        row->addWidget(value);
        auto* slider = new HueSlider(shownHue(), [prefs](double v) { DevHueOverride::setHue(v, *prefs); });
        m_slider = slider;
        row->addWidget(slider, 1);
        column->addLayout(row);
        layout()->addWidget(m_body);
    }
    // What follows the preview: the value, the Reset button, the slider (not while dragged), the badge.
    m_body->findChild<QLabel*>(QStringLiteral("devHueValue"))->setText(valueText());
    // Both lookups rely on the object names given when the body was built, and their results are
    // used without a null check.
    m_body->findChild<QWidget*>(QStringLiteral("devTileReset"))->setVisible(DevHueOverride::isActive());
    // The header knows the slider only as a QWidget, because its class is local to this source.
    // The cast holds as long as m_slider is assigned nothing but a HueSlider.
    auto* slider = static_cast<HueSlider*>(m_slider);
    // While the thumb is held, the slider's own value leads and writing back would interfere with
    // the drag. Otherwise a reset or an outside change moves the thumb, clamped to the range of
    // the track.
    if (!slider->isPressed()) slider->setValue(std::clamp(shownHue(), 0.0, 360.0));
    m_body->update();
    update();
}

// ---- style-lab host ---------------------------------------------------------------

DevStyleLabHost::DevStyleLabHost(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
    setObjectName(QStringLiteral("devStyleLabHost"));
    auto* layout = new QVBoxLayout(this);
    // Without margins the child fills the host entirely, so the wrapper takes no space of its own.
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the child makes the host its parent, and so its owner. A null child gives an empty
    // host whose child() is null.
    if (child) layout->addWidget(child);
}
