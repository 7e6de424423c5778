/*
 * Draws the cover square and runs the cycle of picking, uploading and removing its picture. A tap
 * starts pick(), which holds m_uploading while the service works and hands the new URL to
 * onChanged; the corner badge reports none the same way. Neither stores the URL here: the picture
 * changes when the caller answers with setImageUrl(). State changes end in refresh(), which brings
 * the image, the spinner and the badges in line with m_options and m_uploading, while paintEvent()
 * draws what lies under those children.
 */
#include "widgets/library/plan_cover_picker.h"

#include "config/app_border.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "services/client_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/focus_ring.h"
#include "widgets/network_image.h"

#include <QPainter>

namespace {

// How far the badges stick out of the square: the control is this much larger on each side.
constexpr double kOverhang = 6;

// The colour is taken by value, so the caller's own keeps its alpha.
QColor accentAt(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QColor pageBackground() { return ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface(); }

// The fallback icon, drawn at 42 % of the square in the accent colour (also the image's error view).
class CoverFallback : public QWidget {
public:
    CoverFallback(AppGlyph glyph, QColor color) : m_glyph(glyph), m_color(std::move(color)) {
        setObjectName(QStringLiteral("planCoverFallback"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shorter side counts, so the glyph stays square and centred: a 64 by 64 view gives
        // 26.88.
        const double s = std::min(width(), height()) * 0.42;
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_glyph, m_color);
    }

private:
    AppGlyph m_glyph;
    QColor m_color;
};

// A round disc holding one glyph, with a thin ring of the page's colour.
struct CoverDisc {
    QColor fill;
    AppGlyph glyph;
    double iconSize;
    QColor ink;

    void paint(QPainter& p, const QRectF& box) const {
        p.setRenderHint(QPainter::Antialiasing);
        // The ring never gets thinner than 0.5, and the ellipse is drawn in by half the pen so the
        // stroke stays inside the box.
        const double bw = std::max(0.5, pxF(0.5));
        p.setPen(QPen(pageBackground(), bw));
        p.setBrush(fill);
        p.drawEllipse(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2));
        const double s = pxF(iconSize);
        paintGlyph(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), glyph, ink);
    }
};

// The corner mark that only says the control is editable (not a control itself).
class CoverMark : public QWidget {
public:
    CoverMark(double diameter, CoverDisc disc, QWidget* parent) : QWidget(parent), m_disc(std::move(disc)) {
        setFixedSize(px(diameter), px(diameter));
        // Taps on the mark fall through to the picker beneath it and so start a pick.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_disc.paint(p, QRectF(rect()));
    }

private:
    CoverDisc m_disc;
};

// A round corner badge that is a button: a Tab stop of its own, pressed by a
// tap, Return, Enter or Space, named by its tip.
class CoverBadge : public KitPressable {
public:
    CoverBadge(double diameter, CoverDisc disc, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_disc(std::move(disc)) {
        setFixedSize(px(diameter), px(diameter));
        setFocusPolicy(Qt::TabFocus);
        setOnPressed(std::move(onTap));
    }

    // The tip is read at the time of asking, so setting it after construction, as refresh() does,
    // is enough.
    QString accessibleLabel() const override { return toolTip(); }

protected:
    // Half the width makes the focus ring a circle that follows the disc.
    double focusRingRadius() const override { return width() / 2.0; }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_disc.paint(p, QRectF(rect()));
    }

private:
    CoverDisc m_disc;
};

}  // namespace

PlanCoverPicker::PlanCoverPicker(Options options, QWidget* parent) : KitPressable(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("planCoverPicker"));
    if (!m_options.accent.isValid()) m_options.accent = QColor(0xFFFF3700);
    // With the default side of 64 the widget is 64 + 2 * 6 = 76 wide before scaling; square()
    // takes the same margin off again.
    setFixedSize(px(m_options.side + 2 * kOverhang), px(m_options.side + 2 * kOverhang));
    // A press handler cannot wait for a coroutine, so the pick runs detached; pick() itself guards
    // against the picker going away meanwhile.
    setOnPressed([this] { platform::runDetached(pick()); });
    // The loop must exist before refresh(), which starts or stops it without a null check.
    m_spin = new AppLoop(this, 900);
    connect(m_spin, &AppLoop::tick, this, [this] { update(); });
    refresh();
}

PlanCoverPicker::~PlanCoverPicker() = default;

bool PlanCoverPicker::hasImage() const { return m_options.imageUrl && !m_options.imageUrl->isEmpty(); }

// Does not call onChanged, so a caller may answer a report with this method without starting a
// loop.
void PlanCoverPicker::setImageUrl(std::optional<QString> url) {
    m_options.imageUrl = std::move(url);
    refresh();
}

QSize PlanCoverPicker::sizeHint() const { return size(); }

QRectF PlanCoverPicker::square() const {
    const double o = pxF(kOverhang);
    return QRectF(o, o, width() - 2 * o, height() - 2 * o);
}

void PlanCoverPicker::refresh() {
    // The picture: a thumbnail filling the square; the fallback icon stands in when it cannot be had.
    if (hasImage() && !m_uploading) {
        NetImageOptions o;
        o.url = m_options.imageUrl;
        o.size = NetImageSize::thumb;
        o.fit = NetImageFit::cover;
        o.radius = 16;
        // The image view is made at the first URL and then kept, hidden when there is no cover.
        // Later calls pass new options only when the URL differs, so a resize or the end of an
        // upload does not set the same picture again.
        if (!m_image) {
            m_image = new NetImage(o, this, nullptr, new CoverFallback(m_options.fallbackIcon, m_options.accent));
            m_image->setObjectName(QStringLiteral("planCoverImage"));
            m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (m_image->options().url != o.url) {
            m_image->setOptions(o);
        }
        m_image->setGeometry(square().toRect());
        m_image->show();
    } else if (m_image) {
        m_image->hide();
    }
    if (m_uploading) m_spin->start();
    else m_spin->stop();

    // Later: the badge may be the one whose tap brought this change.
    if (m_remove) {
        // Deletion waits for the event loop, so the old badge is hidden now to keep it from
        // showing next to its replacement.
        m_remove->hide();
        m_remove->deleteLater();
    }
    m_remove = nullptr;
    const bool dark = !ClientColors::isLight();
    // Bottom right (only a mark that the control is editable), 4 beyond both edges.
    auto* edit = findChild<QWidget*>(QStringLiteral("planCoverEditBadge"));
    if (!edit) {
        edit = new CoverMark(22, CoverDisc{m_options.accent, AppIcons::pen, 13, dark ? QColor(Qt::white) : QColor(0xFF141414)}, this);
        edit->setObjectName(QStringLiteral("planCoverEditBadge"));
    }
    // At scale 1 the square spans 6 to 70, so the 22 wide mark starts at 70 + 4 - 22 = 52 and ends
    // at 74, still inside the 76 wide widget, which would clip it otherwise.
    edit->move(int(square().right() + pxF(4) - edit->width()), int(square().bottom() + pxF(4) - edit->height()));
    edit->setVisible(!m_uploading);
    edit->raise();
    if (hasImage() && !m_uploading) {
        QPointer<PlanCoverPicker> self(this);
        m_remove = new CoverBadge(20, CoverDisc{QColor(0, 0, 0, 153), AppIcons::close, 12, Qt::white}, [self] {
            if (self && self->m_options.onChanged) {
                // The badge goes with the cover: the focus stays on the picker.
                if (self->m_remove && self->m_remove->hasFocus()) self->setFocus(Qt::TabFocusReason);
                // Called through a copy: the callback may lead to the picker being destroyed, and
                // with it the function stored in m_options.
                auto changed = self->m_options.onChanged;
                changed(std::nullopt);
            }
        }, this);
        m_remove->setObjectName(QStringLiteral("planCoverRemove"));
        m_remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi copertina")));
        // Sticks out by the full overhang: at scale 1 it spans 56 to 76 across and starts at 0,
        // flush with the widget's corner. A larger offset needs a larger kOverhang.
        m_remove->move(int(square().right() + pxF(6)) - m_remove->width(), int(square().top() - pxF(6)));
        m_remove->show();
        m_remove->raise();
        // Made again with each change: the next stop after the picker.
        setTabOrder(this, m_remove);
    }
    update();
}

// The children are placed by hand from square(), so a new size has to place them again.
void PlanCoverPicker::resizeEvent(QResizeEvent*) { refresh(); }

void PlanCoverPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq = square();
    const double bw = std::max(0.5, pxF(AppBorder::width()));
    p.setPen(QPen(accentAt(m_options.accent, 0.28), bw));
    p.setBrush(accentAt(m_options.accent, 0.12));
    p.drawRoundedRect(sq.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), pxF(16), pxF(16));
    // With a cover and no upload neither branch draws: the image child covers the tint.
    if (m_uploading) {
        const double s = pxF(22);
        paintKitSpinner(p, QRectF(sq.center().x() - s / 2, sq.center().y() - s / 2, s, s), m_options.accent, pxF(2),
                        m_spin->phase());
    } else if (!hasImage()) {
        const double s = sq.width() * 0.42;
        paintGlyph(p, QRectF(sq.center().x() - s / 2, sq.center().y() - s / 2, s, s), m_options.fallbackIcon,
                   m_options.accent);
    }
    if (focus_ring::visible(this)) focus_ring::paint(p, sq, pxF(16));
}

QString PlanCoverPicker::accessibleLabel() const { return AppLang::t(QStringLiteral("Copertina")); }

QCoro::Task<void> PlanCoverPicker::pick() {
    // One upload at a time; a tap during the spinner does nothing.
    if (m_uploading) co_return;
    QPointer<PlanCoverPicker> self(this);
    bool failed = false;
    std::optional<PickedMedia> picked;
    try {
        picked = pickImageCompat(85, 1400, 1400);
    } catch (...) {
        failed = true;
    }
    // The picker may have been destroyed while the person was choosing, so no member is touched
    // before this check.
    if (!self) co_return;
    if (!failed && !picked) co_return;  // cancelled: nothing changes
    // A shared copy of its own keeps the service alive through the upload even if the picker goes.
    std::shared_ptr<ClientService> service = m_options.service;
    if (!failed && service) {
        // Set before refresh(), which reads it to swap the picture and badges for the spinner.
        m_uploading = true;
        refresh();
        try {
            const QString url = co_await service->uploadPlanCover(picked->bytes, picked->name);
            if (!self) co_return;
            if (url.isEmpty()) {
                failed = true;
            } else if (self->m_options.onChanged) {
                // m_uploading is still true here, so a setImageUrl() made by the callback keeps
                // the picture hidden until the refresh at the end.
                auto changed = self->m_options.onChanged;
                changed(url);
            }
        } catch (...) {
            // Exceptions thrown by onChanged land here as well as those of the upload.
            failed = true;
        }
    } else {
        failed = true;
    }
    // Checked once more because both the upload and the callback may have outlived the picker.
    if (!self) co_return;
    if (failed) showAppToast(self, QStringLiteral("Caricamento immagine non riuscito"), ToastOptions::errorIf(true));
    self->m_uploading = false;
    self->refresh();
}
