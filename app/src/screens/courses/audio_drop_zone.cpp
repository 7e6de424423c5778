/*
 * Paints a dashed box that takes audio tracks by click or by file drag. setState() replaces both
 * callbacks and the upload flag together, and the mouse and drop handlers read them when an event
 * arrives. The drag events go through setDragging(), which sends two colour tweens to their new
 * targets; each step of a tween asks for a repaint. paintEvent() works from the two flags and the
 * tweens' current values, so a change of state has no layout to rebuild.
 */
#include "screens/courses/audio_drop_zone.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "screens/courses/course_form_model.h"
#include "widgets/app_anim.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

namespace {

QColor restingBorder() { return ClientColors::fg(0.16); }
QColor restingFill() { return ClientColors::surface(); }

// The local files a drag carries, in order.
QStringList localPaths(const QMimeData* mime) {
    QStringList out;
    if (!mime) return out;
    // A link dragged from a browser is no local file and is skipped: two files and one web address
    // give two paths.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) out.append(url.toLocalFile());
    return out;
}

}  // namespace

AudioDropZone::AudioDropZone(std::function<void()> onTap, DropAction onDropFiles, bool uploading, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("audioDropZone"));
    setAcceptDrops(true);
    setMinimumHeight(px(128));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both tweens start on the resting colours, which match the initial m_dragging of false, so
    // the box does not animate when it first shows.
    m_border = new AppColorTween(this, 140, restingBorder(), QEasingCurve::OutCubic);
    m_fill = new AppColorTween(this, 140, restingFill(), QEasingCurve::OutCubic);
    connect(m_border, &AppColorTween::changed, this, [this] { update(); });
    connect(m_fill, &AppColorTween::changed, this, [this] { update(); });
    m_spinner = new KitSpinner(20, AppColors::primary(), 2, this);
    m_spinner->hide();
    // Comes last because setState() touches the spinner; the first look is thus set by the same
    // code as later ones.
    setState(std::move(onTap), std::move(onDropFiles), uploading);
}

// An empty onTap turns the click off and brings back the arrow cursor. m_dragging is left alone,
// so a call in the middle of a drag keeps the drag colours.
void AudioDropZone::setState(std::function<void()> onTap, DropAction onDropFiles, bool uploading) {
    m_onTap = std::move(onTap);
    m_onDropFiles = std::move(onDropFiles);
    m_uploading = uploading;
    m_spinner->setVisible(uploading);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(lineText());
    update();
}

// An upload outranks a drag: with both flags set the line still reads "Caricamento...". Callers
// that change a flag set the accessible name again afterwards, as it is a copy of this text.
QString AudioDropZone::lineText() const {
    if (m_uploading) return AppLang::t(QStringLiteral("Caricamento..."));
    if (m_dragging) return AppLang::t(QStringLiteral("Rilascia per caricare"));
    return AppLang::t(QStringLiteral("Trascina qui o tocca per scegliere"));
}

QString AudioDropZone::hintText() { return QString::fromUtf8("MP3 · M4A · WAV · OGG (max 50MB)"); }

QSize AudioDropZone::sizeHint() const { return QSize(px(260), px(128)); }

void AudioDropZone::setDragging(bool dragging) {
    if (m_dragging == dragging) return;
    m_dragging = dragging;
    const QColor accent = AppColors::primary();
    m_border->setTarget(dragging ? accent : restingBorder());
    m_fill->setTarget(dragging ? colors::withAlpha(accent, 0.08) : restingFill());
    setAccessibleName(lineText());
    update();
}

void AudioDropZone::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the box cancels the click, as on a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // setState() assigns m_onTap, so running the member itself could destroy the closure while its
    // body still executes; the local copy keeps it alive to the end.
    if (m_onTap) {
        const auto tap = m_onTap;  // the action may rebuild this zone
        tap();
    }
}

void AudioDropZone::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without URLs is not accepted here, so Qt sends no move or drop for it. File types are
    // not looked at until the drop.
    if (!event->mimeData() || !event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDragging(true);
}

void AudioDropZone::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void AudioDropZone::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void AudioDropZone::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the drag look has to end here.
    setDragging(false);
    const QStringList paths = localPaths(event->mimeData());
    event->acceptProposedAction();
    if (!m_onDropFiles) return;  // an upload runs
    QStringList audio;
    // Other files are left out silently while at least one track remains: a.mp3, b.pdf and c.wav
    // hand on a.mp3 and c.wav. A drop of web links alone has no paths and ends in the toast too.
    for (const QString& path : paths)
        if (course_form::isAcceptedAudio(path)) audio.append(path);
    if (audio.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Formato non supportato. Trascina MP3, M4A, WAV, OGG.")), ToastOptions::errorIf(true));
        return;
    }
    const DropAction drop = m_onDropFiles;  // the action rebuilds this zone
    drop(audio);
}

void AudioDropZone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = calendar_paint::beginLogical(p, *this);
    const QColor accent = AppColors::primary();
    const double width = m_dragging ? 2 : 1.5;
    p.setPen(QPen(m_border->value(), width, Qt::DashLine));
    p.setBrush(m_fill->value());
    // The pen is centred on its path, so the box shrinks by half the width per side, 1 for the
    // drag look and 0.75 at rest, and the stroke is not cut at the edge.
    p.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), 14, 14);
    const double top = box.top() + 18;
    const QRectF icon(box.center().x() - 12, top, 24, 24);
    if (m_uploading) {
        // The spinner is a child widget, so it is placed in widget pixels through px() while the
        // painting uses logical units. Its size of 20 in the 24 icon square leaves 2 on each side.
        m_spinner->move(px(icon.left() + 2), px(icon.top() + 2));
    } else {
        IconLibrary::paintTinted(p, icon, IconLibrary::setIconPath(m_dragging ? QStringLiteral("box-arrow-in-down") : QStringLiteral("cloud-arrow-up")),
                                 accent);
    }
    // A narrow zone wraps its line onto two rows (the hint then sits lower) rather than cutting it.
    const QFont lineFont = calendar_paint::font(13.5, 800);
    const double textW = box.width() - 20;
    const bool twoRows = calendar_paint::textWidth(lineText(), lineFont) > textW;
    const double lineH = twoRows ? 36 : 20;
    p.setFont(lineFont);
    p.setPen(ClientColors::textPrimary());
    p.drawText(QRectF(box.left() + 10, top + 30, textW, lineH), int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap), lineText());
    const QFont hintFont = calendar_paint::font(11.5, 600);
    // Measured from the top of the box, single rows put the line at 48 to 68 and the hint at 70 to
    // 86. With both wrapped the hint runs from 86 to 116, still inside the height of 128.
    const double hintH = calendar_paint::textWidth(hintText(), hintFont) > textW ? 30 : 16;
    p.setFont(hintFont);
    p.setPen(ClientColors::textSecondary());
    p.drawText(QRectF(box.left() + 10, top + 32 + lineH, textW, hintH), int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap), hintText());
}
