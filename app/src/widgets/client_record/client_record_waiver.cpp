/*
 * Draws the signed waiver in two stages: a section on the client record built from data already at
 * hand, and a bottom sheet that fetches the full waiver by its id. A tap on the section runs
 * waiverOpen, which opens the sheet through showWaiverDetailSheet; the sheet's constructor puts up
 * a spinner and starts _load, which ends in showData or in an error message. The async steps can
 * outlive the widgets that started them, so they hold QPointers and test them before touching a
 * widget. The provider container is held by bare pointer or reference throughout and must outlive
 * both the section and the sheet.
 */
#include "widgets/client_record/client_record_waiver.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "models/client_record_sections.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/reply_details.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Replaces the alpha instead of multiplying it, so 0.12 gives 12% opacity whatever the colour had
// before. The colour is passed by value, so one base colour can serve as fill, border and text.
QColor waiverAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Callers take an empty answer as "nothing to show" and skip that part of the layout.
QString waiverText(const QJsonObject& o, const char* key) { return client_record::textAt(o, QLatin1String(key)); }

// The verdict and its wording come from the caller; one colour picked from ok then tints the fill,
// border, icon and text. Both are also set as dynamic properties, so the state can be read from
// the widget without searching its children.
QWidget* waiverBadge(bool ok, const QString& label, QWidget* parent) {
    const QColor c = ok ? ClientColors::success() : ClientColors::danger();
    auto* box = new TintedBox({.fill = waiverAlpha(c, 0.12), .border = waiverAlpha(c, 0.35), .borderWidth = 1, .radius = 8}, parent);
    box->setObjectName(QStringLiteral("waiverIntegrityBadge"));
    box->setProperty("badgeText", label);
    box->setProperty("ok", ok);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(10), px(8), px(10), px(8));
    h->setSpacing(px(8));
    // Aligned to the top so that the icon stays beside the first line when the label wraps.
    h->addWidget(record_kit::icon(ok ? QStringLiteral("patch-check") : QStringLiteral("exclamation-triangle"), 16, c, box), 0, Qt::AlignTop);
    QLabel* l = record_kit::label(label, 11.5, 700, c, false, box);
    l->setWordWrap(true);
    h->addWidget(l, 1);
    return box;
}

QWidget* waiverMissingSecond(QWidget* parent) {
    const QColor amber(0xFFE6A23C);
    auto* box = new TintedBox({.fill = waiverAlpha(amber, 0.10), .border = waiverAlpha(amber, 0.35), .borderWidth = 1, .radius = 8}, parent);
    box->setObjectName(QStringLiteral("waiverMissingSecond"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(px(10), px(8), px(10), px(8));
    h->setSpacing(px(8));
    h->addWidget(record_kit::icon(QStringLiteral("exclamation-triangle"), 16, amber, box), 0, Qt::AlignTop);
    // The text turns a darker brown in the light look, where amber letters on a 10% amber tint
    // would be hard to read; the icon and border stay amber in both looks.
    QLabel* l = record_kit::label(
        QString::fromUtf8("Seconda firma mancante: questo modulo è stato firmato sotto la versione precedente del template e non include "
                          "l'accettazione specifica delle clausole vessatorie (artt. 1341/1342 c.c.). Le clausole limitative non sono "
                          "opponibili al cliente finché non viene firmato il nuovo modulo. Si consiglia di ripetere l'onboarding."),
        11, 500, ClientColors::isLight() ? QColor(0xFF8A5A10) : amber, false, box);
    l->setWordWrap(true);
    h->addWidget(l, 1);
    return box;
}

QLabel* waiverCaption(const QString& text, QWidget* parent) {
    QLabel* l = record_kit::label(text, 11, 700, ClientColors::textSecondary(), false, parent);
    l->setWordWrap(true);
    return l;
}

// A framed box; a signature sits on paper (dark ink stays legible in the dark look).
QWidget* waiverFramed(QWidget* content, QWidget* parent, bool paper = false) {
    auto* box = new TintedBox({.fill = paper ? QColor(0xFFF7F6F2) : (ClientColors::isLight() ? QColor(Qt::white) : ClientColors::fg(0.03)),
                               .border = ClientColors::fg(0.12), .borderWidth = 1, .radius = 10},
                              parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(10), px(10), px(10), px(10));
    // The content may arrive without a parent; from here the box owns it and deletes it with
    // itself.
    content->setParent(box);
    v->addWidget(content);
    return box;
}

QLabel* waiverMono(const QString& text, double size, QWidget* parent) {
    QLabel* l = record_kit::label(text, size, 500, ClientColors::textPrimary(), true, parent);
    QFont f = l->font();
    f.setFamily(QStringLiteral("monospace"));
    // The style hint lets Qt fall back to another fixed-width font where no family called
    // "monospace" is installed.
    f.setStyleHint(QFont::Monospace);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// A coroutine keeps its own copies of parameters passed by value, so the id and the guarded
// pointer stay valid even if the tap handler that passed them is destroyed while the sheet is
// open. The container comes as a pointer and is not kept alive by this.
QCoro::Task<void> waiverOpen(QPointer<QWidget> context, core::ProviderContainer* container, QString id) {
    if (!context) co_return;
    QCoro::Task<void> sheet = showWaiverDetailSheet(context, *container, id);
    co_await std::move(sheet);
}

}  // namespace

// The section always appears, but the chevron and the tap are added only when the waiver has an
// id, since the sheet has nothing else to load by. With no summary either, just the header
// remains.
QWidget* recordWaiverSection(const QJsonObject& waiver, core::ProviderContainer& container) {
    const QString id = waiverText(waiver, "id");
    core::ProviderContainer* c = &container;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("recordWaiver"));
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    // The tap handler holds the section weakly: if the record is rebuilt and this holder deleted,
    // waiverOpen sees null and returns.
    QPointer<QWidget> self(holder);
    record_kit::SectionShell::Options o{.title = QStringLiteral("Liberatoria firmata"),
                                        .icon = QStringLiteral("file-earmark-check"),
                                        .accent = ClientColors::success()};
    if (!id.isEmpty()) {
        o.trailing = record_kit::icon(QStringLiteral("chevron-right"), 16, ClientColors::success());
        // The returned task is dropped on purpose; a QCoro task starts at once and runs on without
        // its handle.
        o.onTap = [self, c, id] { waiverOpen(self, c, id); };
    }
    auto* shell = new record_kit::SectionShell(o, holder);
    const QString summary = client_record::waiverSummary(waiver);
    if (!summary.isEmpty()) {
        QLabel* line = record_kit::mutedLine(summary, 11, nullptr);
        line->setObjectName(QStringLiteral("waiverSummary"));
        shell->setBody(line);
    }
    outer->addWidget(shell);
    return holder;
}

// ---- Signature ----

WaiverSignatureImage::WaiverSignatureImage(const QString& signature, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waiverSignature"));
    // Two failures end in the same null image: text that yields no bytes, and bytes that QImage
    // can't decode. The height, the size hint and the painting all follow from that one test.
    if (const std::optional<QByteArray> bytes = client_record::signatureBytes(signature)) m_image = QImage::fromData(*bytes);
    setProperty("placeholder", m_image.isNull());
    setFixedHeight(px(m_image.isNull() ? 80 : 160));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Must use the same heights as the constructor: 160 for a picture, 80 for the placeholder.
QSize WaiverSignatureImage::sizeHint() const { return {px(300), px(m_image.isNull() ? 80 : 160)}; }

void WaiverSignatureImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.isNull()) {
        p.setPen(QColor(0xFF8A8A86));  // on the paper of the frame
        p.setFont(ui::TextStyle::of(11.5, 500).font());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Impossibile mostrare la firma"));
        return;
    }
    // Scales the picture up or down to the largest size that fits with its proportions kept, then
    // centres it. A 600 by 200 signature in a 300 by 160 widget is drawn at 300 by 100, from x 0
    // and y 30.
    const QSizeF fit = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
    p.drawImage(target, m_image);
}

// ---- Detail sheet ----

WaiverDetailSheet::WaiverDetailSheet(core::ProviderContainer& container, QString waiverId, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_waiverId(std::move(waiverId)) {
    setObjectName(QStringLiteral("waiverDetailSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(record_kit::sheetTop(QStringLiteral("Liberatoria firmata"), std::move(close), nullptr, this));
    auto* scroll = new QScrollArea(this);
    // The body follows the width of the viewport, which makes long labels wrap; with the
    // horizontal bar off, sideways scrolling is not offered.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget();
    auto* v = new QVBoxLayout(m_body);
    v->setContentsMargins(px(20), px(16), px(20), px(24));
    v->setSpacing(px(10));
    v->addStretch();
    v->addWidget(new KitSpinner(28, QColor(), 2.5, m_body), 0, Qt::AlignCenter);
    v->addStretch();
    scroll->setWidget(m_body);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // Comes last because both outcomes of _load refill m_body through its layout, which has to
    // exist by then.
    _load();
}

// The sheet can be closed while the request is pending, so self is tested after the await on both
// paths before any member is used. The local shared_ptr keeps the service alive for the whole
// request.
QCoro::Task<void> WaiverDetailSheet::_load() {
    QPointer<WaiverDetailSheet> self(this);
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> request = staff->getWaiver(m_waiverId);
        const QJsonObject data = co_await std::move(request);
        if (!self) co_return;
        m_loading = false;
        showData(data);
    } catch (...) {
        if (!self) co_return;
        m_loading = false;
        // The detail from the reply is preferred, with the fixed Italian sentence used when there
        // is none. current_exception has a value only inside this handler.
        m_error = replyDetailOf(std::current_exception()).value_or(QStringLiteral("Impossibile caricare la liberatoria"));
        // The cast relies on the constructor having given m_body a QVBoxLayout; changing that
        // layout's type means changing it here and in showData.
        auto* v = static_cast<QVBoxLayout*>(m_body->layout());
        ui::clear(v);
        v->addStretch();
        v->addWidget(record_kit::icon(QStringLiteral("exclamation-triangle"), 40, ClientColors::danger(), m_body), 0, Qt::AlignCenter);
        QLabel* e = record_kit::label(*m_error, 13, 500, ClientColors::danger(), false, m_body);
        e->setObjectName(QStringLiteral("waiverLoadError"));
        e->setWordWrap(true);
        e->setAlignment(Qt::AlignCenter);
        v->addWidget(e);
        v->addStretch();
    }
}

// Replaces the spinner with the waiver, top to bottom: verdicts, date, signatures, signed text,
// hash. A part whose text is empty is left out together with its caption.
void WaiverDetailSheet::showData(const QJsonObject& d) {
    auto* v = static_cast<QVBoxLayout*>(m_body->layout());
    ui::clear(v);
    const QJsonValue hashValid = d.value(QLatin1String("hash_valid"));
    // Three outcomes: a null or absent value shows no badge, true shows the good one, and anything
    // else, even the string "true" or the number 1, shows the warning.
    if (!(hashValid.isNull() || hashValid.isUndefined())) {
        const bool ok = hashValid == QJsonValue(true);
        v->addWidget(waiverBadge(ok, ok ? QString::fromUtf8("Documento integro · firma verificata")
                                        : QString::fromUtf8("ATTENZIONE — hash non corrispondente"),
                                 m_body));
    }
    // Unlike the hash check, an absent or null value counts as not accepted here, so the notice
    // appears unless the field is exactly true.
    if (d.value(QLatin1String("vessatorie_accepted")) != QJsonValue(true)) v->addWidget(waiverMissingSecond(m_body));
    const QString signedAt = waiverText(d, "signed_at");
    if (!signedAt.isEmpty())
        v->addWidget(record_kit::label(QStringLiteral("Firmata il ") + client_record::shownDate(signedAt), 12, 600,
                                       ClientColors::textPrimary(), false, m_body));
    const QString first = waiverText(d, "signature_data");
    if (!first.isEmpty()) {
        v->addWidget(waiverCaption(QString::fromUtf8("Firma del cliente · accettazione integrale (art. 10)"), m_body));
        v->addWidget(waiverFramed(new WaiverSignatureImage(first), m_body, true));
    }
    const QString second = waiverText(d, "signature_data_vessatorie");
    if (!second.isEmpty()) {
        // Read only when the second signature is present, so a verdict that arrives without one is
        // not shown. It follows the same three-way rule as hash_valid.
        const QJsonValue secondValid = d.value(QLatin1String("hash_valid_vessatorie"));
        if (!(secondValid.isNull() || secondValid.isUndefined())) {
            const bool ok = secondValid == QJsonValue(true);
            v->addWidget(waiverBadge(ok, ok ? QString::fromUtf8("Seconda firma integra · clausole vessatorie verificate")
                                            : QString::fromUtf8("ATTENZIONE — seconda firma manomessa"),
                                     m_body));
        }
        v->addWidget(waiverCaption(QString::fromUtf8("Firma del cliente · approvazione clausole vessatorie (artt. 1341/1342 c.c.)"), m_body));
        const QString secondAt = waiverText(d, "signed_at_vessatorie");
        if (!secondAt.isEmpty())
            v->addWidget(record_kit::label(QStringLiteral("Firmata il ") + client_record::shownDate(secondAt), 11.5, 500,
                                           record_kit::mutedText(), false, m_body));
        v->addWidget(waiverFramed(new WaiverSignatureImage(second), m_body, true));
        const QString hash2 = waiverText(d, "signature_hash_vessatorie");
        if (!hash2.isEmpty()) v->addWidget(waiverMono(QStringLiteral("Hash 2: ") + hash2, 9, m_body));
    }
    const QString text = waiverText(d, "waiver_text");
    if (!text.isEmpty()) {
        v->addWidget(waiverCaption(QStringLiteral("Testo firmato"), m_body));
        // Made without a parent because waiverFramed hands it to the frame.
        QLabel* t = record_kit::label(text, 11.5, 400, ClientColors::textPrimary(), true, nullptr);
        t->setWordWrap(true);
        t->setObjectName(QStringLiteral("waiverSignedText"));
        v->addWidget(waiverFramed(t, m_body));
    }
    const QString hash = waiverText(d, "signature_hash");
    if (!hash.isEmpty()) {
        v->addWidget(waiverCaption(QStringLiteral("Hash di integrità (SHA-256)"), m_body));
        QLabel* h = waiverMono(hash, 10, m_body);
        h->setObjectName(QStringLiteral("waiverHash"));
        v->addWidget(h);
    }
    // Takes up the spare height, so a short waiver stays at the top of the sheet.
    v->addStretch();
}

QCoro::Task<void> showWaiverDetailSheet(QWidget* context, core::ProviderContainer& container, QString waiverId) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, waiverId](const DialogRoute<bool>& route) -> QWidget* {
        // The route is captured by value because the close action runs long after this builder has
        // returned.
        return new WaiverDetailSheet(*c, waiverId, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.9, 0.5, 0.9};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    // The sheet's optional bool is discarded: callers learn only that the sheet has finished.
    // Until then this frame keeps build and its copy of the id alive.
    co_await std::move(sheet);
}
