/*
 * Shows a member's profile in a bottom sheet, with a friendship button, a chat button and, for
 * friends, progress charts. showMemberProfileSheet fetches the record first and then opens the
 * sheet. The content widget works from stored state: m_status, m_busy, m_progress or m_tab is
 * changed first, then rebuildAction or rebuildProgress discards its part and makes it again.
 * Requests run as coroutines that can outlive the sheet, so they hold a QPointer and test it after
 * waiting. The painted widgets just draw the values handed to them.
 */
#include "widgets/community/member_profile_sheet.h"
#include "utils/number_text.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/image_urls.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/chat_parts.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/page_openers.h"
#include "widgets/shell/surface_openers.h"

#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor kMemberOrange = QColor::fromRgba(0xFFFB923C);
const QColor kMemberGreen = QColor::fromRgba(0xFF4ADE80);
const QColor kMemberViolet = QColor::fromRgba(0xFFA78BFA);
const QColor kMemberRed = QColor::fromRgba(0xFFF87171);
const QColor kMemberAmber = QColor::fromRgba(0xFFFBBF24);

// The text can be a name or a bio typed by a member. QLabel detects rich text by default, so
// PlainText keeps markup in it shown as typed.
QLabel* memberSheetText(const QString& text, double size, int weight, const QColor& color) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// An empty name gives "?" as the initial; "lia" gives "L", sized at 0.7 of the radius (28 for a
// radius of 40). An empty picture is passed on as no value rather than as an empty address.
QWidget* memberAvatar(const QJsonObject& p, const QString& name, double radius, NetImageSize size) {
    QLabel* initial = memberSheetText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), radius * 0.7, 700, Qt::white);
    initial->setAlignment(Qt::AlignCenter);
    const QString picture = json::textOf(p.value(QLatin1String("profile_picture")));
    const std::optional<QString> url = resolveImageUrl(picture.isEmpty() ? std::nullopt : std::optional<QString>(picture));
    return new NetAvatar(url, radius, size, AppColors::primary(), initial);
}

// A painted pressable: a label (or a small spinner while busy) on a fill and an outline.
class MemberPillButton final : public KitPressable {
public:
    // An outline of alpha 0 is not drawn, which is how callers ask for a borderless pill. The
    // height set here is a default: the progress tabs replace it with 34.
    MemberPillButton(const QString& label, QColor ink, QColor fill, QColor outline, std::function<void()> onPressed)
        : m_label(label), m_ink(ink), m_fill(fill), m_outline(outline) {
        setOnPressed(std::move(onPressed));
        setProperty("label", label);
        setFixedHeight(px(48));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setBusy(bool busy) {
        m_busy = busy;
        setProperty("busy", busy);
        update();
    }
    bool isActive() const override { return !m_busy && KitPressable::isActive(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 px pen, so the outline stays inside the widget instead of
        // being clipped at its edge.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath box;
        box.addRoundedRect(r, pxF(14), pxF(14));
        p.fillPath(box, isHovered() ? m_fill.lighter(110) : m_fill);
        if (m_outline.alpha() > 0) {
            p.setPen(QPen(m_outline, 1.5));
            p.drawPath(box);
        }
        if (m_busy) {
            const double d = pxF(18);
            p.setPen(QPen(m_ink, 2));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
            // this starts at the top and covers three quarters of the circle. No timer turns it.
            p.drawArc(QRectF((width() - d) / 2, (height() - d) / 2, d, d), 90 * 16, 270 * 16);
            return;
        }
        p.setFont(chat_look::font(14, 700));
        p.setPen(m_ink);
        p.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    QColor m_ink, m_fill, m_outline;
    bool m_busy = false;
};

// The week strip: seven lettered circles, the first `filled` orange with a tick.
class MemberWeekDots final : public QWidget {
public:
    explicit MemberWeekDots(int filled) : m_filled(filled) {
        setObjectName(QStringLiteral("memberWeekDots"));
        setProperty("filled", filled);
        setFixedHeight(px(52));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        static const char* const kDays[] = {"L", "M", "M", "G", "V", "S", "D"};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double d = pxF(30);
        const double step = width() / 7.0;
        for (int i = 0; i < 7; ++i) {
            // Each day has a seventh of the width with its circle centred in it: 350 px gives
            // columns of 50 and a 30 px circle starting 10 px in. The filled ones are counted from
            // the left, without regard to today's weekday.
            const QRectF c(step * i + (step - d) / 2, 0, d, d);
            if (i < m_filled) {
                p.setPen(Qt::NoPen);
                p.setBrush(kMemberOrange);
                p.drawEllipse(c);
                paintGlyph(p, c.adjusted(d * 0.22, d * 0.22, -d * 0.22, -d * 0.22), AppIcons::tickCircle, Qt::white);
            } else {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(ClientColors::fg(0.18), 1.5));
                p.drawEllipse(c);
            }
            p.setPen(ClientColors::textSecondary());
            p.setFont(chat_look::font(11, 600));
            p.drawText(QRectF(c.left(), c.bottom() + px(4), d, px(16)), Qt::AlignCenter, QString::fromLatin1(kDays[i]));
        }
    }

private:
    int m_filled;
};

// A tinted 48 px square holding a glyph in its colour.
class MemberTintTile final : public QWidget {
public:
    MemberTintTile(AppGlyph glyph, QColor color) : m_glyph(glyph), m_color(color) { setFixedSize(px(48), px(48)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), pxF(14), pxF(14));
        p.fillPath(box, colors::withAlpha(m_color, 0.15));
        const double s = pxF(22);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_color);
    }

private:
    AppGlyph m_glyph;
    QColor m_color;
};

// A 6 px bar filled to a fraction.
class MemberProgressBar final : public QWidget {
public:
    MemberProgressBar(double fraction, QColor color) : m_fraction(fraction), m_color(color) {
        setFixedHeight(px(6));
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = height() / 2.0;
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(track, ClientColors::fg(0.08));
        // A fraction of 0 leaves just the track. The upper bound is the caller's duty: strengthTab
        // clamps to 1, since a larger value would make the fill wider than the widget.
        if (m_fraction <= 0) return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
        p.fillPath(fill, m_color);
    }

private:
    double m_fraction;
    QColor m_color;
};

// A row of bars with a value above and a label below.
struct MemberBar {
    double fraction;
    QColor color;
    QString value;
    QString label;
};

class MemberBars final : public QWidget {
public:
    // height covers the whole strip and barArea the tallest bar; what is left must hold the value
    // above and the label below. At unit scale 140 and 100 put the base at 122 and the top of a
    // full bar at 22, so its value starts at 6. The 120 and 80 of the health tab leave the same 6.
    MemberBars(QList<MemberBar> bars, int height, int barArea) : m_bars(std::move(bars)), m_area(barArea) {
        setFixedHeight(px(height));
    }
    const QList<MemberBar>& bars() const { return m_bars; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_bars.isEmpty()) return;
        const double step = width() / double(m_bars.size());
        // Bars are at most 22 px wide and take 0.6 of their column when that is less: ten bars in
        // 300 px get columns of 30 and a width of 18.
        const double bw = std::min(pxF(22), step * 0.6);
        const double base = height() - pxF(18);
        for (int i = 0; i < m_bars.size(); ++i) {
            const MemberBar& b = m_bars.at(i);
            const double h = pxF(m_area) * b.fraction;
            const QRectF bar(step * i + (step - bw) / 2, base - h, bw, h);
            QPainterPath path;
            path.addRoundedRect(bar, pxF(4), pxF(4));
            p.fillPath(path, b.color);
            p.setFont(chat_look::font(10, 600));
            p.setPen(ClientColors::textPrimary());
            p.drawText(QRectF(step * i, bar.top() - pxF(16), step, pxF(14)), Qt::AlignCenter, b.value);
            p.setFont(chat_look::font(9.5));
            p.setPen(ClientColors::textTertiary());
            p.drawText(QRectF(step * i, base + pxF(3), step, pxF(14)), Qt::AlignCenter, b.label);
        }
    }

private:
    QList<MemberBar> m_bars;
    int m_area;
};

QWidget* memberStatBadge(const QString& value, const QString& label, const QColor& color, AppGlyph glyph, const char* name) {
    auto* box = new QWidget();
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("value", value);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    auto* tile = new MemberTintTile(glyph, color);
    row->addWidget(tile);
    auto* col = new QVBoxLayout();
    col->setSpacing(0);
    col->addWidget(memberSheetText(value, 18, 800, ClientColors::textPrimary()));
    col->addWidget(memberSheetText(label, 11, 500, ClientColors::textSecondary()));
    row->addLayout(col);
    return box;
}

ToastOptions memberErrorToast() { return ToastOptions::errorIf(true); }

}  // namespace

namespace member_sheet {

// Takes the first key that is present and not null, so {"name": null, "username": "lia"} gives
// "lia". An empty name counts as present and is not replaced by the username. With neither key the
// result is empty, which memberAvatar turns into "?".
QString nameOf(const QJsonObject& p) {
    for (const char* key : {"name", "username"}) {
        const QJsonValue v = p.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return json::textOf(v);
    }
    return {};
}

// The strip has seven circles: a streak of 12 fills 7, a negative one none.
int filledWeekDots(int streak) { return std::clamp(streak, 0, 7); }

// Heights for the last ten weights at most, stretched between the lightest and the heaviest so
// that small changes show. The lightest gets 0.2, to keep a visible bar: 70, 72, 71 give 0.2, 1.0,
// 0.6. The result can be shorter than the input, and weightTab relies on its entries matching the
// end of the list.
QList<double> weightBarFractions(const QList<double>& weights) {
    const QList<double> used = weights.size() > 10 ? weights.mid(weights.size() - 10) : weights;
    if (used.isEmpty()) return {};
    const auto [lo, hi] = std::minmax_element(used.begin(), used.end());
    // At least 1, so equal weights do not divide by zero and tiny differences are not blown up: 70
    // and 70.5 give 0.2 and 0.6.
    const double range = std::max(*hi - *lo, 1.0);
    QList<double> out;
    for (double w : used) out << std::clamp((w - *lo) / range * 0.8 + 0.2, 0.2, 1.0);
    return out;
}

// Both limits belong to the better colour: 80 is green, 79 amber, 60 amber, 59 red.
QColor healthColor(int score) {
    if (score >= 80) return kMemberGreen;
    if (score >= 60) return kMemberAmber;
    return kMemberRed;
}

// Drops the first five characters, the year and its dash in a YYYY-MM-DD text, which leaves MM-DD.
// A text shorter than five characters is shown whole.
QString barDateLabel(const QString& date) { return date.size() >= 5 ? date.mid(5) : date; }

// A status not listed here, "none" included, reads as an offer to add; friendAction however acts
// on "none" and the three listed ones and ignores the rest.
QString friendActionLabel(const QString& status) {
    if (status == QLatin1String("pending_outgoing")) return AppLang::t(QStringLiteral("Richiesta Inviata"));
    if (status == QLatin1String("pending_incoming")) return AppLang::t(QStringLiteral("Accetta Richiesta"));
    if (status == QLatin1String("friends")) return AppLang::t(QStringLiteral("Amici ✓"));
    return AppLang::t(QStringLiteral("Aggiungi Amico"));
}

}  // namespace member_sheet

MemberProfileContent::MemberProfileContent(core::ProviderContainer& container, QJsonObject profile, QWidget* parent)
    : QWidget(parent), m_container(container), m_profile(std::move(profile)) {
    setObjectName(QStringLiteral("memberProfileSheet"));
    m_id = json::textOf(m_profile.value(QLatin1String("id")));
    m_name = member_sheet::nameOf(m_profile);
    const QJsonValue status = m_profile.value(QLatin1String("friendship_status"));
    // A missing or non-text status counts as "none", the state in which a request can be sent.
    m_status = status.isString() ? status.toString() : QStringLiteral("none");
    const QJsonValue request = m_profile.value(QLatin1String("friendship_request_id"));
    // Withdrawing and accepting need this number; friendAction does nothing for a pending request
    // while it is 0.
    if (request.isDouble()) m_requestId = json::clampToInt64(request.toDouble());

    auto* col = new QVBoxLayout(this);
    ui::padding(col, 24, 10, 24, 32);
    col->setSpacing(0);
    col->addWidget(chat_sheet::sheetHandle(), 0, Qt::AlignHCenter);
    col->addWidget(memberAvatar(m_profile, m_name, 40, NetImageSize::avatarMd), 0, Qt::AlignHCenter);
    col->addSpacing(px(12));
    QLabel* title = memberSheetText(m_name, 18, 700, ClientColors::textPrimary());
    title->setObjectName(QStringLiteral("memberProfileName"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    const QString bio = json::textOf(m_profile.value(QLatin1String("bio")));
    if (!bio.isEmpty()) {
        col->addSpacing(px(6));
        QLabel* about = memberSheetText(bio, 13, 400, ClientColors::textSecondary());
        about->setObjectName(QStringLiteral("memberProfileBio"));
        about->setWordWrap(true);
        about->setAlignment(Qt::AlignCenter);
        col->addWidget(about);
    }
    col->addSpacing(px(18));
    const int streak = json::intOr(m_profile, QLatin1String("streak"));
    auto* stats = new QHBoxLayout();
    stats->addStretch(1);
    stats->addWidget(memberStatBadge(QString::number(streak), QStringLiteral("Streak"), kMemberOrange, CommunityIcons::fireFilled,
                                     "memberProfileStreak"));
    stats->addSpacing(px(32));
    stats->addWidget(memberStatBadge(QString::number(json::intOr(m_profile, QLatin1String("health_score"))),
                                     AppLang::t(QStringLiteral("Salute")), kMemberGreen, AppIcons::health, "memberProfileHealth"));
    stats->addStretch(1);
    col->addLayout(stats);
    col->addSpacing(px(18));
    col->addWidget(new MemberWeekDots(member_sheet::filledWeekDots(streak)));
    col->addSpacing(px(14));
    // This layout and m_progressBox stay in place while their contents are replaced. Both must
    // exist before rebuildAction and rebuildProgress run below.
    m_actionRow = new QHBoxLayout();
    m_actionRow->setSpacing(px(10));
    col->addLayout(m_actionRow);
    col->addSpacing(px(18));
    m_progressBox = new QVBoxLayout();
    m_progressBox->setSpacing(px(10));
    col->addLayout(m_progressBox);
    col->addStretch(1);
    rebuildAction();
    rebuildProgress();
    // Progress is requested for friends only. The coroutine starts at once and puts the loading
    // line into m_progressBox before its first wait, so the layouts have to be ready by now.
    if (m_status == QLatin1String("friends")) platform::runDetached(loadProgress());
}

// Makes the friendship and message buttons again from m_status and m_busy. Call it after either
// changes, since the buttons keep no link to them.
void MemberProfileContent::rebuildAction() {
    while (QLayoutItem* item = m_actionRow->takeAt(0)) {
        // A press on one of these buttons can lead here while its handler is still running, so the
        // widget is deleted later, from the event loop. The layout item is not the widget and can
        // go now.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    QPointer<MemberProfileContent> self(this);
    QColor ink = kMemberViolet, fill = Qt::transparent, outline = kMemberViolet;
    if (m_status == QLatin1String("pending_outgoing")) {
        ink = ClientColors::textSecondary();
        fill = ClientColors::fg(0.06);
        outline = Qt::transparent;
    } else if (m_status == QLatin1String("pending_incoming")) {
        ink = Qt::white;
        fill = QColor::fromRgba(0xFF22C55E);
        outline = Qt::transparent;
    } else if (m_status == QLatin1String("friends")) {
        fill = colors::withAlpha(kMemberViolet, 0.15);
        outline = Qt::transparent;
    }
    auto* action = new MemberPillButton(member_sheet::friendActionLabel(m_status), ink, fill, outline, [self] {
        if (self) platform::runDetached(self->friendAction());
    });
    action->setObjectName(QStringLiteral("memberFriendAction"));
    // A new button starts idle, so the running state has to be carried over.
    action->setBusy(m_busy);
    m_actionRow->addWidget(action, 1);
    auto* message = new MemberPillButton(QString(), AppColors::primary(), colors::withAlpha(AppColors::primary(), 0.12),
                                         Qt::transparent, [self] {
                                             if (self) self->openChat();
                                         });
    message->setObjectName(QStringLiteral("memberMessage"));
    message->setToolTip(AppLang::t(QStringLiteral("Messaggio")));
    message->setFixedWidth(px(48));
    auto* glyph = new AppGlyphIcon(AppIcons::message, 20, AppColors::primary(), message);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* center = new QHBoxLayout(message);
    center->setContentsMargins(0, 0, 0, 0);
    center->addWidget(glyph, 0, Qt::AlignCenter);
    m_actionRow->addWidget(message);
    // Tells listeners that the contents, and perhaps the height, are different. The calls made by
    // the constructor come before anyone can connect.
    Q_EMIT changed();
}

// Fetches the progress and redraws the section before and after. A failure is silent: m_progress
// keeps what it had, and while that is empty the section stays hidden.
QCoro::Task<void> MemberProfileContent::loadProgress() {
    QPointer<MemberProfileContent> self(this);
    m_progressLoading = true;
    rebuildProgress();
    // The shared pointer in the coroutine frame keeps the service alive during the request, even
    // if the provider drops it.
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonObject reply;
    bool ok = true;
    try {
        reply = co_await service->getFriendProgress(m_id);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    if (ok) self->m_progress = reply;
    self->m_progressLoading = false;
    self->rebuildProgress();
}

// m_tab outlives the rebuilds, so the chosen tab is still selected when the section is made again.
// The value is not checked: 0 is strength, 1 is weight and anything else is health.
void MemberProfileContent::selectProgressTab(int tab) {
    m_tab = tab;
    rebuildProgress();
}

// Shows the first state that applies: nothing for someone who is not a friend, the loading line,
// nothing when there is no progress, and finally the title, the tabs and the selected chart. Each
// way out emits changed, since the height may differ.
void MemberProfileContent::rebuildProgress() {
    while (QLayoutItem* item = m_progressBox->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        // The row of tabs is a nested layout, and deleting a layout does not delete the widgets it
        // placed, so its buttons are taken out one by one first.
        if (QLayout* l = item->layout())
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) w->deleteLater();
                delete inner;
            }
        delete item;
    }
    if (m_status != QLatin1String("friends")) {
        Q_EMIT changed();
        return;
    }
    if (m_progressLoading) {
        QLabel* wait = memberSheetText(AppLang::t(QStringLiteral("Caricamento...")), 12, 400, ClientColors::textTertiary());
        wait->setObjectName(QStringLiteral("memberProgressLoading"));
        wait->setAlignment(Qt::AlignCenter);
        m_progressBox->addWidget(wait);
        Q_EMIT changed();
        return;
    }
    if (m_progress.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    m_progressBox->addWidget(memberSheetText(AppLang::t(QStringLiteral("Progressi")), 15, 700, ClientColors::textPrimary()));
    auto* pills = new QHBoxLayout();
    pills->setSpacing(px(8));
    QPointer<MemberProfileContent> self(this);
    const char* const labels[] = {"Forza", "Peso", "Salute"};
    for (int i = 0; i < 3; ++i) {
        const bool on = m_tab == i;
        auto* pill = new MemberPillButton(AppLang::t(QString::fromLatin1(labels[i])), on ? QColor(Qt::white) : ClientColors::textSecondary(),
                                          on ? AppColors::primary() : ClientColors::fg(0.06), Qt::transparent, [self, i] {
                                              if (self) self->selectProgressTab(i);
                                          });
        pill->setObjectName(QStringLiteral("memberProgressTab"));
        pill->setProperty("selected", on);
        pill->setFixedHeight(px(34));
        pills->addWidget(pill, 1);
    }
    m_progressBox->addLayout(pills);
    m_progressBox->addWidget(m_tab == 0 ? strengthTab() : m_tab == 1 ? weightTab() : healthTab());
    Q_EMIT changed();
}

QWidget* MemberProfileContent::strengthTab() const {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("memberStrength"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    const QJsonObject strength = m_progress.value(QLatin1String("strength_by_category")).toObject();
    const QJsonObject categories = strength.value(QLatin1String("categories")).toObject();
    const QJsonObject goals = strength.value(QLatin1String("goals")).toObject();
    if (categories.isEmpty()) {
        col->addWidget(memberSheetText(AppLang::t(QStringLiteral("Nessun dato forza")), 13, 400, ClientColors::textSecondary()));
        return box;
    }
    // QJsonObject iterates in key order, so the cards come as cardio, lower_body, upper_body,
    // whatever the order in the reply. A key outside these three is shown under its raw name with
    // the primary colour and the workout glyph.
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        const QString key = it.key();
        const QJsonObject c = it.value().toObject();
        QString label = key;
        QColor color = AppColors::primary();
        AppGlyph glyph = AppIcons::workout;
        if (key == QLatin1String("upper_body")) {
            label = AppLang::t(QStringLiteral("Parte Superiore"));
            color = kMemberOrange;
        } else if (key == QLatin1String("lower_body")) {
            label = AppLang::t(QStringLiteral("Parte Inferiore"));
            color = kMemberViolet;
            glyph = AppIcons::activity;
        } else if (key == QLatin1String("cardio")) {
            label = AppLang::t(QStringLiteral("Cardio"));
            color = kMemberGreen;
            glyph = AppIcons::health;
        }
        // A missing or non-numeric progress reads as 0. Text and bar can differ: 135 is written
        // "135%" while the bar stops at 1.0.
        const int progress = json::clampToInt(c.value(QLatin1String("progress")).toDouble());
        const QString trend = c.value(QLatin1String("trend")).toString(QStringLiteral("stable"));
        auto* card = new ChatTapBox();
        card->setObjectName(QStringLiteral("memberStrengthCard"));
        card->setProperty("label", label);
        card->setProperty("color", color);
        card->setFill(ClientColors::fg(0.04), 12);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(px(12), px(10), px(12), px(10));
        row->setSpacing(px(10));
        row->addWidget(new MemberTintTile(glyph, color));
        auto* middle = new QVBoxLayout();
        middle->setSpacing(px(6));
        middle->addWidget(memberSheetText(label, 13, 600, ClientColors::textPrimary()));
        auto* bar = new MemberProgressBar(std::clamp(progress / 100.0, 0.0, 1.0), color);
        middle->addWidget(bar);
        row->addLayout(middle, 1);
        // A trend other than "up" or "down", the default "stable" included, gets the dash in the
        // muted colour.
        const QString arrow = trend == QLatin1String("up") ? QStringLiteral("↑") : trend == QLatin1String("down") ? QStringLiteral("↓") : QStringLiteral("–");
        const QColor arrowColor = trend == QLatin1String("up") ? kMemberGreen : trend == QLatin1String("down") ? kMemberRed : ClientColors::textTertiary();
        auto* right = new QVBoxLayout();
        right->setSpacing(0);
        right->addWidget(memberSheetText(arrow + QStringLiteral(" ") + QString::number(progress) + QStringLiteral("%"), 13, 700, arrowColor), 0, Qt::AlignRight);
        // Goals are stored under a short key: "upper_body" looks up "upper", while "cardio" has
        // nothing to remove and is looked up as it is. Without a goal the line is left out.
        const QString goalKey = QString(key).remove(QStringLiteral("_body"));
        if (goals.contains(goalKey))
            right->addWidget(memberSheetText(AppLang::tArgs(QStringLiteral("Ob: {g}%"), {{QStringLiteral("g"), json::textOf(goals.value(goalKey))}}), 11,
                                        400, ClientColors::textTertiary()),
                             0, Qt::AlignRight);
        row->addLayout(right);
        col->addWidget(card);
    }
    return box;
}

QWidget* MemberProfileContent::weightTab() const {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("memberWeight"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    const QJsonArray history = m_progress.value(QLatin1String("weight_history")).toArray();
    if (history.isEmpty()) {
        col->addWidget(memberSheetText(AppLang::t(QStringLiteral("Nessun dato peso")), 13, 400, ClientColors::textSecondary()));
        return box;
    }
    const QJsonValue current = m_progress.value(QLatin1String("current_weight"));
    // A missing or non-numeric current weight drops this line but not the chart.
    if (current.isDouble())
        col->addWidget(memberSheetText(AppLang::tArgs(QStringLiteral("Peso Attuale: {w} kg"),
                                                 {{QStringLiteral("w"), number_text::fixed(current.toDouble(), 1)}}),
                                  13, 600, ClientColors::textPrimary()));
    QList<double> weights;
    QStringList dates;
    // weights and dates are filled side by side, an entry without a value giving 0 and an empty
    // text, so one index serves both.
    for (const QJsonValue& v : history) {
        weights << v.toObject().value(QLatin1String("weight")).toDouble();
        dates << v.toObject().value(QLatin1String("date")).toString();
    }
    const QList<double> fractions = member_sheet::weightBarFractions(weights);
    // The fractions belong to the end of the list: 12 weights give 10 fractions and first is 2, so
    // bar 0 takes the weight and date at index 2. Up to ten weights, first is 0.
    const qsizetype first = weights.size() - fractions.size();
    QList<MemberBar> bars;
    for (qsizetype i = 0; i < fractions.size(); ++i)
        bars << MemberBar{fractions.at(i), kMemberViolet, QString::number(weights.at(first + i), 'f', 0),
                          member_sheet::barDateLabel(dates.at(first + i))};
    auto* chart = new MemberBars(bars, 140, 100);
    chart->setObjectName(QStringLiteral("memberWeightBars"));
    chart->setProperty("bars", int(bars.size()));
    col->addWidget(chart);
    return box;
}

QWidget* MemberProfileContent::healthTab() const {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("memberHealth"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    const QJsonArray scores = m_progress.value(QLatin1String("weekly_health_scores")).toArray();
    if (scores.isEmpty()) {
        col->addWidget(memberSheetText(AppLang::t(QStringLiteral("Nessun dato salute")), 13, 400, ClientColors::textSecondary()));
        return box;
    }
    qint64 sum = 0;
    // Each score kept within int: the sum of a list never overflows.
    for (const QJsonValue& v : scores) sum += json::clampToInt(v.toObject().value(QLatin1String("score")).toDouble());
    // The average is a whole-number division with the remainder dropped: 70, 75 and 81 add up to
    // 226 and give 75. An empty list has returned above, so the divisor is not 0. The score before
    // it is the reply's own health_score and is not worked out from this list.
    const QString header = AppLang::tArgs(QStringLiteral("Punteggio: {s}"),
                                          {{QStringLiteral("s"), QString::number(json::intOr(m_progress, QLatin1String("health_score")))}}) +
                           QStringLiteral("   ") +
                           AppLang::tArgs(QStringLiteral("Media: {v}"), {{QStringLiteral("v"), QString::number(sum / scores.size())}});
    col->addWidget(memberSheetText(header, 13, 600, ClientColors::textPrimary()));
    static const char* const kDays[] = {"L", "M", "M", "G", "V", "S", "D"};
    QList<MemberBar> bars;
    for (int i = 0; i < scores.size(); ++i) {
        const QJsonObject s = scores.at(i).toObject();
        const int score = json::clampToInt(s.value(QLatin1String("score")).toDouble());
        // The floor of 0.1 keeps a bar visible for a score of 0, whose text still says 0; 120
        // fills the bar and reads 120. The first seven bars are lettered by position, not by their
        // date, and from the eighth on the date is used.
        bars << MemberBar{std::clamp(score / 100.0, 0.1, 1.0), member_sheet::healthColor(score), QString::number(score),
                          i < 7 ? QString::fromLatin1(kDays[i]) : member_sheet::barDateLabel(s.value(QLatin1String("date")).toString())};
    }
    col->addWidget(new MemberBars(bars, 120, 80));
    return box;
}

// Does what the button offers: "none" asks for a message and sends a request, "friends" asks for
// confirmation and removes, the pending ones withdraw or accept at once. On success, withdrawing
// and removing lead to "none" and accepting to "friends". On failure the status stays and a toast
// tells the error.
QCoro::Task<void> MemberProfileContent::friendAction() {
    if (m_busy) co_return;
    QPointer<MemberProfileContent> self(this);
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    // Copied so that the steps after a wait still act on the status the press was made in.
    const QString status = m_status;
    if (status == QLatin1String("none")) {
        auto* field = new QPlainTextEdit();
        field->setObjectName(QStringLiteral("memberRequestMessage"));
        field->setPlaceholderText(AppLang::t(QStringLiteral("Messaggio opzionale...")));
        field->setFixedHeight(px(64));
        auto* content = new QWidget();
        auto* c = new QVBoxLayout(content);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(px(12));
        auto* who = new QHBoxLayout();
        who->addWidget(memberAvatar(m_profile, m_name, 20, NetImageSize::avatarSm));
        who->addWidget(memberSheetText(m_name, 14, 600, ClientColors::textPrimary()), 1);
        c->addLayout(who);
        c->addWidget(field);
        AppDialogOptions<QString> options;
        options.actionsBuilder = [field](const DialogRoute<QString>& route) {
            auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
            cancel->setObjectName(QStringLiteral("memberRequestCancel"));
            // The send handler runs after this builder has returned, so it watches the field; if
            // the field is gone, an empty text is sent.
            QPointer<QPlainTextEdit> f(field);
            auto* send = new AppActionButton(AppLang::t(QStringLiteral("Invia Richiesta")),
                                             [route, f] { route.pop(f ? f->toPlainText() : QString()); }, AppActionVariant::primary);
            send->setObjectName(QStringLiteral("memberRequestSend"));
            return QList<QWidget*>{cancel, send};
        };
        const QString title = AppLang::t(QStringLiteral("Richiesta di amicizia"));
        const std::optional<QString> message = co_await showAppDialog<QString>(this, title, content, std::move(options));
        // No value means the dialog ended without sending, and nothing goes out. Sending with the
        // field left empty gives an empty text instead, and the request is made.
        if (!self || !message) co_return;
        co_await self->sendRequest(*message);
        co_return;
    }
    if (status == QLatin1String("friends")) {
        ConfirmDialogOptions ask;
        ask.confirmLabel = AppLang::t(QStringLiteral("Rimuovi"));
        ask.danger = true;
        const QString title = AppLang::t(QStringLiteral("Rimuovi amico"));
        const QString question = AppLang::tArgs(QStringLiteral("Vuoi rimuovere {n} dalla lista amici?"), {{QStringLiteral("n"), m_name}});
        const std::optional<bool> yes = co_await showConfirmDialog(this, title, question, ask);
        // Only an explicit yes goes on; an empty optional counts as a no, just like false.
        if (!self || yes != std::optional<bool>(true)) co_return;
    } else if (status != QLatin1String("pending_outgoing") && status != QLatin1String("pending_incoming")) {
        co_return;
    } else if (m_requestId == 0) {
        co_return;
    }
    // Set after the confirmation, so that an answer of no leaves the button usable. From here
    // until the reply a second press returns at the top.
    self->m_busy = true;
    self->rebuildAction();
    QString error;
    try {
        if (status == QLatin1String("friends"))
            co_await service->removeFriend(self->m_id);
        else if (status == QLatin1String("pending_outgoing"))
            co_await service->cancelFriendRequest(self->m_requestId);
        else
            co_await service->respondToFriendRequest(self->m_requestId, true);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // An empty error means success further down, so a failure without a message needs some
        // text.
        if (error.isEmpty()) error = QStringLiteral("?");
    } catch (...) {
        error = QStringLiteral("?");
    }
    if (!self) co_return;
    // Cleared before rebuildAction, which copies it into the new button.
    self->m_busy = false;
    if (!error.isEmpty()) {
        showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), error}}), memberErrorToast());
        self->rebuildAction();
        co_return;
    }
    self->m_status = status == QLatin1String("pending_incoming") ? QStringLiteral("friends") : QStringLiteral("none");
    self->rebuildAction();
    // Removing a friend takes the progress section away, since rebuildProgress shows it for
    // friends only.
    self->rebuildProgress();
}

QCoro::Task<void> MemberProfileContent::sendRequest(QString message) {
    QPointer<MemberProfileContent> self(this);
    m_busy = true;
    rebuildAction();
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    const std::optional<QString> note = message;
    bool ok = true;
    try {
        co_await service->sendFriendRequest(m_id, note);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    self->m_busy = false;
    // A failure leaves the status at what it was, so the rebuilt button offers the request again.
    if (ok)
        self->m_status = QStringLiteral("pending_outgoing");
    else
        showAppToast(self, AppLang::t(QStringLiteral("Errore invio richiesta")), memberErrorToast());
    self->rebuildAction();
}

void MemberProfileContent::openChat() {
    // What the chat needs is gathered before the pop, because closing the sheet can destroy this
    // widget. The chat is opened from the root navigator or, without one, from the window, rather
    // than from the sheet.
    QWidget* outer = rootNavigator() ? static_cast<QWidget*>(rootNavigator()) : window();
    core::ProviderContainer* c = &m_container;
    const QJsonValue picture = m_profile.value(QLatin1String("profile_picture"));
    // No conversation id is known here, so it is left empty and the other user's id names the
    // partner. A picture that is missing, empty or not text becomes JSON null.
    const QJsonObject conversation{{QStringLiteral("id"), QString()},
                                   {QStringLiteral("other_user_id"), m_id},
                                   {QStringLiteral("other_user_name"), m_name},
                                   {QStringLiteral("other_user_profile_picture"),
                                    picture.isString() && !picture.toString().isEmpty() ? picture : QJsonValue()}};
    OverlayRoute::pop(this);
    platform::runDetached(showChatSheet(outer, *c, conversation));
}

// Finishes once the sheet has been started, not when it closes. No sheet is on screen until the
// profile has arrived, and a failed request ends in a toast. The container must outlive the sheet,
// which keeps a reference to it.
QCoro::Task<void> showMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString userId) {
    QPointer<QWidget> ctx(context);
    QJsonObject profile;
    try {
        const auto service = container.read(clientServiceProvider);
        profile = co_await service->getMemberProfile(userId);
    } catch (...) {
        if (ctx) showAppToast(ctx, AppLang::t(QStringLiteral("Errore caricamento profilo")), ToastOptions::errorIf(true));
        co_return;
    }
    if (!ctx) co_return;
    // The reply may wrap the record, as in {"profile": {...}}, or be the record itself.
    const QJsonObject shown = profile.value(QLatin1String("profile")).isObject() ? profile.value(QLatin1String("profile")).toObject() : profile;
    core::ProviderContainer* c = &container;
    // The builder holds its own copy of the record, so it does not depend on this coroutine's
    // locals, which are gone once it ends.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, shown](const DialogRoute<bool>&) {
        return new MemberProfileContent(*c, shown);
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    const QColor background = ClientColors::surface();
    // The opener does not wait for the sheet to close.
    platform::runDetached(showAppBottomSheet<bool>(ctx, std::move(build), background, options));
}

namespace {

// The chat, the gym's member list and the other features open the sheet
// through the page openers.
const bool kMemberSheetOpenerRegistered = [] {
    // Runs while the program's globals are initialised, so nobody has to call it; the constant is
    // there to have an initialiser to run. Keep it to handing over the opener, as there may be no
    // QApplication yet.
    community_open::setMemberSheetOpener([](QWidget* context, core::ProviderContainer& container, QString userId) {
        return showMemberProfileSheet(context, container, std::move(userId));
    });
    return true;
}();

}  // namespace
