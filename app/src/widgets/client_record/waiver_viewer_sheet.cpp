/*
 * Shows one signed waiver in a bottom sheet and turns the same record into a PDF that is shared or
 * saved. The constructor draws a spinner and starts _load(), which stores either the record or an
 * error text and calls rebuild(). rebuild() throws the whole content away and draws it anew from
 * m_error, m_record and m_generating, so a change to one of them becomes visible only through
 * another call. The download copies the record into plain values, draws the document on a worker
 * and comes back to the sheet for the hand-off. Coroutines and button callbacks test a QPointer
 * first, since the sheet can be closed at any time.
 */
#include "widgets/client_record/waiver_viewer_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/ordered_worker.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "l10n/app_lang.h"
#include "models/client_record_sections.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/file_save_kit.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/tinted_box.h"
#include "widgets/client_record/waiver_pdf.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace waiver_viewer {

// Gives a null image for an empty string, for text that does not decode and for bytes that are no
// readable picture. Callers rely on that single test: the first signature then shows its
// placeholder and the second is left out.
QImage _decodeSig(const QString& stored) {
    if (stored.isEmpty()) return {};
    const std::optional<QByteArray> bytes = client_record::signatureBytes(stored);
    if (!bytes) return {};
    return QImage::fromData(*bytes);
}

// Keeps what stands before the "T": "2025-02-01T09:30:00Z" becomes "2025-02-01". Text without a
// "T" comes back unchanged and an empty one stays empty. No time zone is applied, so the day is
// the one written in the stored value.
QString _formatSignedAt(const QString& stored) { return stored.section(QLatin1Char('T'), 0, 0); }

}  // namespace waiver_viewer

namespace {

// Replaces the colour's alpha instead of scaling it; the colour is taken by value, so the caller's
// own stays as it was.
QColor viewerAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}
QString waiverRecordText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1StringView(key))); }


// A signature inside its 140 px bordered box, on paper, or the placeholder.
class ViewerSignature : public QWidget {
public:
    // The parameter has been moved from by the time the body runs, so the placeholder property has
    // to be read from m_image.
    explicit ViewerSignature(QImage image) : m_image(std::move(image)) {
        setObjectName(QStringLiteral("waiverViewerSignature"));
        setProperty("placeholder", m_image.isNull());
        setFixedHeight(px(140));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A 1 px pen is centred on its path. The inset of half a pixel puts the outline on whole
        // pixels; without it the line would blur over two and be cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::fg(0.14), 1));
        p.setBrush(m_image.isNull() ? QBrush(Qt::transparent) : QBrush(QColor(0xFFF7F6F2)));
        p.drawRoundedRect(r, pxF(6), pxF(6));
        const QRectF inner = r.adjusted(pxF(8), pxF(8), -pxF(8), -pxF(8));
        if (m_image.isNull()) {
            p.setPen(ClientColors::textSecondary());
            p.setFont(ui::TextStyle::of(12, 500).font());
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("(firma non disponibile)"));
            return;
        }
        // Scales the picture up or down to the largest size that fits without distortion, then
        // centres it. At scale 1 a widget 317 wide leaves an inner area of 300 x 123; a 600 x 200
        // signature is drawn there at 300 x 100, with 11.5 free above and below.
        const QSizeF fit = QSizeF(m_image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(inner.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), m_image);
    }

private:
    QImage m_image;
};

}  // namespace

WaiverViewerSheet::WaiverViewerSheet(core::ProviderContainer& container, QString fallbackName, QString waiverId, QWidget* parent)
    : QWidget(parent), m_container(container), m_fallbackName(std::move(fallbackName)), m_waiverId(std::move(waiverId)) {
    setObjectName(QStringLiteral("waiverViewerSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(px(24), px(12), px(24), px(24));
    m_body->setSpacing(0);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll);
    // Draws the spinner, as neither record nor error is set yet. m_body has to exist before this
    // call and before _load(), which ends in a rebuild() of its own.
    rebuild();
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and keeps running
    // without its Task object. Nobody would see an exception from it, so _load() catches those of
    // the request itself.
    _load();
}

// Fills exactly one of m_record and m_error unless the sheet is gone by then, in which case it
// ends without touching a member. There is no retry: the sheet has to be opened again to ask once
// more.
QCoro::Task<void> WaiverViewerSheet::_load() {
    QPointer<WaiverViewerSheet> self(this);
    std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
    try {
        const QJsonObject record = co_await staff->getWaiver(m_waiverId);
        if (!self) co_return;
        m_record = record;
    } catch (...) {
        // The text is built while the exception is still being handled, because
        // std::current_exception() is empty outside the catch block.
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        m_error = text;
    }
    rebuild();
}

// Presents the verdict that came with the record; nothing is hashed here. Without a stored hash
// there is only a plain note. With one, "hash_valid" chooses the look: false is a red warning,
// true a green confirmation, and anything else the neutral label.
QWidget* WaiverViewerSheet::_buildIntegrityRow(const QJsonObject& record) {
    const QString hash = waiverRecordText(record, "signature_hash");
    if (hash.isEmpty()) {
        QLabel* l = ui::text(QString::fromUtf8("Hash di integrità non disponibile (firma precedente al tracciamento)."),
                             ui::TextStyle::of(10, 500, ClientColors::fg(0.45)));
        l->setObjectName(QStringLiteral("waiverIntegrity"));
        l->setWordWrap(true);
        return l;
    }
    // Kept as a JSON value because three cases matter. Reading it straight into a bool would turn
    // a missing or null verdict into false and show an unchecked document as modified.
    const QJsonValue valid = record.value(QLatin1StringView("hash_valid"));
    QColor tone = ClientColors::textSecondary();
    AppGlyph glyph = AppIcons::security;
    QString label = AppLang::t(QString::fromUtf8("Hash di integrità"));
    if (valid.isBool() && !valid.toBool()) {
        tone = ClientColors::danger();
        glyph = AppIcons::warning;
        label = AppLang::t(QString::fromUtf8("Hash non corrispondente — documento modificato dopo la firma"));
    } else if (valid.isBool()) {
        tone = QColor(0xFF22C55E);
        glyph = AppIcons::tickCircle;
        label = AppLang::t(QString::fromUtf8("Integrità verificata"));
    }
    auto* box = new TintedBox({.fill = viewerAlpha(tone, 0.08), .border = viewerAlpha(tone, 0.30), .borderWidth = 0.5, .radius = 10});
    box->setObjectName(QStringLiteral("waiverIntegrity"));
    // Holds the label after translation, so its value follows the language in use.
    box->setProperty("verdict", label);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(px(12), px(10), px(12), px(10));
    v->setSpacing(px(6));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(6));
    head->addWidget(new AppAnyIcon(glyph, std::nullopt, 14, tone));
    QLabel* l = ui::text(label, ui::TextStyle::of(11, 700, tone), box);
    l->setObjectName(QStringLiteral("waiverIntegrityLabel"));
    l->setWordWrap(true);
    head->addWidget(l, 1);
    v->addLayout(head);
    QLabel* digest = ui::text(QStringLiteral("sha256: ") + hash, ui::TextStyle::of(10, 500, ClientColors::fg(0.5)), box);
    QFont mono = digest->font();
    mono.setFamily(QStringLiteral("monospace"));
    // "monospace" is a generic name that not every platform has as a family; the style hint lets
    // Qt choose a fixed-width font in that case.
    mono.setStyleHint(QFont::Monospace);
    digest->setFont(mono);
    digest->setWordWrap(true);
    digest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(digest);
    return box;
}

// Each call removes the old widgets, so no pointer to a child of m_body may be kept across it. The
// order of the tests sets the precedence: an error hides everything else, then comes the spinner
// while there is no record, and only then the document.
void WaiverViewerSheet::rebuild() {
    ui::clear(m_body);
    if (m_error) {
        m_body->addStretch();
        QLabel* e = ui::text(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *m_error}}),
                             ui::TextStyle::of(13, 600, ClientColors::danger()));
        e->setObjectName(QStringLiteral("waiverViewerError"));
        e->setWordWrap(true);
        e->setAlignment(Qt::AlignCenter);
        m_body->addWidget(e);
        m_body->addStretch();
        return;
    }
    if (!m_record) {
        m_body->addStretch();
        m_body->addWidget(new KitSpinner(26, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
        m_body->addStretch();
        return;
    }
    // A reference into m_record, valid here because nothing in the rest of this method changes it.
    const QJsonObject& r = *m_record;
    auto* handle = new TintedBox({.fill = ClientColors::fg(0.2), .border = Qt::transparent, .borderWidth = 0, .radius = 2});
    handle->setFixedSize(px(40), px(4));
    m_body->addWidget(handle, 0, Qt::AlignHCenter);
    m_body->addSpacing(px(16));
    m_body->addWidget(ui::text(AppLang::t(QStringLiteral("Liberatoria firmata")), ui::TextStyle::of(20, 700, ClientColors::textPrimary())));
    m_body->addSpacing(px(4));
    const QJsonValue n = r.value(QLatin1StringView("client_name"));
    // The fallback name steps in only when the field is missing, null or not a string; an empty
    // string in the record is shown as it is. pdfContent() and pdfFileName() choose the name by
    // the same rule.
    QLabel* name = ui::text(n.isString() ? n.toString() : m_fallbackName, ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    name->setObjectName(QStringLiteral("waiverViewerName"));
    m_body->addWidget(name);
    const QString email = waiverRecordText(r, "client_email");
    if (!email.isEmpty()) m_body->addWidget(ui::text(email, ui::TextStyle::of(12, 500, ClientColors::fg(0.45))));
    const QString date1 = waiver_viewer::_formatSignedAt(waiverRecordText(r, "signed_at"));
    if (!date1.isEmpty()) {
        m_body->addSpacing(px(4));
        QLabel* d = ui::text(AppLang::tArgs(QStringLiteral("Firmata il {d}"), {{QStringLiteral("d"), date1}}),
                             ui::TextStyle::of(12, 500, ClientColors::fg(0.45)));
        d->setObjectName(QStringLiteral("waiverViewerSignedAt"));
        m_body->addWidget(d);
    }
    m_body->addSpacing(px(20));
    const QString text = waiverRecordText(r, "waiver_text");
    auto* box = new TintedBox({.fill = Qt::transparent, .border = ClientColors::fg(0.14), .borderWidth = 1, .radius = 6});
    auto* bv = new QVBoxLayout(box);
    bv->setContentsMargins(px(14), px(14), px(14), px(14));
    QLabel* body = ui::text(text.isEmpty() ? QStringLiteral("(testo non disponibile)") : text,
                            ui::TextStyle::of(12, 400, ClientColors::textPrimary()), box);
    body->setObjectName(QStringLiteral("waiverViewerText"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bv->addWidget(body);
    m_body->addWidget(box);
    m_body->addSpacing(px(16));
    // Anything but a JSON true brings up the warning, a missing field included. It does not look
    // at the second image, so the warning and a second signature can appear together.
    if (r.value(QLatin1StringView("vessatorie_accepted")) != QJsonValue(true)) {
        const QColor amber(0xFFE6A23C);
        auto* warn = new TintedBox({.fill = viewerAlpha(amber, 0.10), .border = viewerAlpha(amber, 0.35), .borderWidth = 1, .radius = 8});
        warn->setObjectName(QStringLiteral("waiverViewerMissingSecond"));
        auto* wl = new QHBoxLayout(warn);
        wl->setContentsMargins(px(10), px(10), px(10), px(10));
        wl->setSpacing(px(8));
        wl->addWidget(new AppAnyIcon(AppIcons::warning, std::nullopt, 16, amber), 0, Qt::AlignTop);
        QLabel* wt = ui::text(QStringLiteral("Seconda firma mancante (clausole vessatorie ex artt. 1341/1342 c.c.): le clausole limitative "
                                             "del modulo non sono opponibili al cliente. Si consiglia di ripetere l'onboarding."),
                              ui::TextStyle::of(10, 600, amber), warn);
        wt->setWordWrap(true);
        wl->addWidget(wt, 1);
        m_body->addWidget(warn);
        m_body->addSpacing(px(12));
    }
    m_body->addWidget(ui::text(AppLang::t(QString::fromUtf8("Firma · accettazione integrale (art. 10)")),
                               ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
    m_body->addSpacing(px(8));
    // The first signature always gets its box, with the placeholder text when there is no picture,
    // so a missing one is noticed.
    auto* first = new ViewerSignature(waiver_viewer::_decodeSig(waiverRecordText(r, "signature_data")));
    first->setProperty("which", 1);
    m_body->addWidget(first);
    m_body->addSpacing(px(16));
    // Decoded before any of its widgets are made: the heading, the date and the box appear
    // together or not at all.
    const QImage second = waiver_viewer::_decodeSig(waiverRecordText(r, "signature_data_vessatorie"));
    if (!second.isNull()) {
        m_body->addWidget(ui::text(AppLang::t(QString::fromUtf8("Firma · approvazione clausole vessatorie (artt. 1341/1342 c.c.)")),
                                   ui::TextStyle::of(12, 600, ClientColors::textSecondary())));
        const QString date2 = waiver_viewer::_formatSignedAt(waiverRecordText(r, "signed_at_vessatorie"));
        if (!date2.isEmpty()) {
            m_body->addSpacing(px(2));
            m_body->addWidget(ui::text(AppLang::tArgs(QStringLiteral("Firmata il {d}"), {{QStringLiteral("d"), date2}}),
                                       ui::TextStyle::of(11, 500, ClientColors::fg(0.45))));
        }
        m_body->addSpacing(px(8));
        auto* sig = new ViewerSignature(second);
        sig->setProperty("which", 2);
        m_body->addWidget(sig);
        m_body->addSpacing(px(16));
    }
    m_body->addWidget(_buildIntegrityRow(r));
    m_body->addSpacing(px(24));
    QPointer<WaiverViewerSheet> self(this);
    // While a PDF is being made the button gets an empty callback as well as the busy look. The
    // callback holds a QPointer, not a bare this, so a late call finds out that the sheet is gone.
    auto* pdf = new AppActionButton(AppLang::t(QStringLiteral("Scarica PDF")), m_generating ? std::function<void()>() : [self] {
        if (self) self->_downloadPdf();
    }, AppActionVariant::primary);
    pdf->setObjectName(QStringLiteral("waiverDownloadPdf"));
    pdf->setIcon(AppIcons::update);
    pdf->setBusy(m_generating);
    m_body->addWidget(pdf);
    m_body->addStretch();
}

namespace {

// One hook for all sheets. It is empty unless set, and _downloadPdf() takes a copy of it for each
// drawing.
std::function<void()>& waiverPdfDrawHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void WaiverViewerSheet::setPdfDrawHookForTesting(std::function<void()> hook) { waiverPdfDrawHook() = std::move(hook); }

// Draws the document on the calling thread and without the hook; _downloadPdf() does the same work
// on a worker. Empty until the record has been loaded.
QByteArray WaiverViewerSheet::pdfBytes() const {
    if (!m_record) return {};
    return waiver_pdf::build(pdfContent());
}

// Copies all that the document needs out of the record, so the result can be used on another
// thread without the sheet. The signatures are QImage values, which unlike QPixmap may be used
// outside the GUI thread. Either can be null when its data is missing or does not decode.
waiver_pdf::Content WaiverViewerSheet::pdfContent() const {
    if (!m_record) return {};
    const QJsonObject& r = *m_record;
    waiver_pdf::Content c;
    c.firstSignature = waiver_viewer::_decodeSig(waiverRecordText(r, "signature_data"));
    c.secondSignature = waiver_viewer::_decodeSig(waiverRecordText(r, "signature_data_vessatorie"));
    const QJsonValue n = r.value(QLatin1StringView("client_name"));
    c.name = n.isString() ? n.toString() : m_fallbackName;
    c.email = waiverRecordText(r, "client_email");
    c.signedAt = waiver_viewer::_formatSignedAt(waiverRecordText(r, "signed_at"));
    c.signedAtSecond = waiver_viewer::_formatSignedAt(waiverRecordText(r, "signed_at_vessatorie"));
    c.text = waiverRecordText(r, "waiver_text");
    c.firstDigest = waiverRecordText(r, "signature_hash");
    // The digest of the second signature goes into the PDF only; the sheet shows just the first
    // one.
    c.secondDigest = waiverRecordText(r, "signature_hash_vessatorie");
    return c;
}

QString WaiverViewerSheet::pdfFileName() const {
    if (!m_record) return {};
    const QJsonValue n = m_record->value(QLatin1StringView("client_name"));
    return waiver_pdf::fileName(n.isString() ? n.toString() : m_fallbackName);
}

std::optional<QString> WaiverViewerSheet::_savePdfToDownloads(const QByteArray& bytes, const QString& fileName) {
    return saveNewFileInDownloads(bytes, fileName);
}

// Runs in three steps: draw on a worker, hand the file to the share step, then bring the button
// back. The sheet may be closed during either wait, so self is tested again after each.
QCoro::Task<void> WaiverViewerSheet::_downloadPdf() {
    // m_generating lets one download run at a time; a second call while it is set ends at once.
    if (!m_record || m_generating) co_return;
    QPointer<WaiverViewerSheet> self(this);
    // The flag has to be set before rebuild(), which reads it to build the busy button without a
    // callback.
    m_generating = true;
    rebuild();
    // Name, content and hook are all taken before the first wait, while the sheet certainly
    // exists. They then live in the coroutine frame or in the closure.
    const QString name = pdfFileName();
    // Drawn on a worker from plain values while the button shows it is busy.
    std::function<QByteArray()> draw = [hook = waiverPdfDrawHook(), content = pdfContent()] {
        // Runs on the worker just before the drawing, so a hook may block or count there but must
        // not touch widgets.
        if (hook) hook();
        return waiver_pdf::build(content);
    };
    const QByteArray bytes = co_await core::inOrderOffThread(std::move(draw));
    if (!self) co_return;
    try {
        if (bytes.isEmpty()) throw std::runtime_error("documento vuoto");
        co_await sharePlanFile(this, bytes, name, QStringLiteral("application/pdf"));
    } catch (...) {
        // The hand-off failed: the file goes to Downloads instead.
        const std::optional<QString> path = _savePdfToDownloads(bytes, name);
        if (self) {
            if (path) showAppToast(this, AppLang::tArgs(QStringLiteral("PDF salvato: {p}"), {{QStringLiteral("p"), *path}}));
            else showAppToast(this, AppLang::tArgs(QStringLiteral("Errore PDF: {e}"), {{QStringLiteral("e"), apiErrorText(std::current_exception())}}),
                              ToastOptions::errorIf(true));
        }
    }
    if (!self) co_return;
    // Reached after a successful hand-off and after the fallback alike, so the button becomes
    // usable again in both cases.
    m_generating = false;
    rebuild();
}

QCoro::Task<void> showWaiverViewer(QWidget* context, core::ProviderContainer& container, QString fallbackName, QString waiverId) {
    // The builder keeps a pointer to the container, which therefore has to outlive the sheet. The
    // two strings are captured by value and do not depend on the caller.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, fallbackName, waiverId](const DialogRoute<bool>&) -> QWidget* {
        return new WaiverViewerSheet(*c, fallbackName, waiverId);
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.70, 0.40, 0.95};
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, background, options);
    // Waits until the sheet is closed and drops its result: the caller learns only that the viewer
    // has ended.
    co_await std::move(sheet);
}
