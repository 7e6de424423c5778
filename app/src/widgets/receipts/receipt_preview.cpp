/*
 * Shows one receipt PDF as a scrolling column of page pictures under a bar that prints, saves and
 * switches to a grey version. The colour bytes and the grey bytes are both kept, and one flag
 * picks which of them is drawn, printed and saved. Rendering and conversion run page by page on
 * worker threads, while coroutines on the UI thread place the results and check after each wait
 * that the widget still exists. A generation counter lets a newer drawing run replace an older
 * one.
 */
#include "widgets/receipts/receipt_preview.h"

#include "core/background_pool.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/modules.h"
#include "icons/icon_library.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_save_kit.h"
#include "widgets/layout.h"
#include "widgets/receipts/receipt_print_service.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <qcoro/qcorofuture.h>

namespace {

using RenderPage = bool(const QByteArray&, int, int, QImage&);

// The documents module's page renderer, looked up on the UI thread (loading a module is UI-thread only).
RenderPage* previewRenderer() { return core::moduleFunction<RenderPage>("AppDocs", "movaraRenderPdfPage"); }

// A null image stands for a missing renderer as well as a page that cannot be rendered. The loops
// below count on this: they don't know the page count and stop at the first null image.
QImage previewRender(RenderPage* render, const QByteArray& pdf, int page, int dpi) {
    QImage out;
    if (!render || !render(pdf, page, dpi, out)) return QImage();
    return out;
}

}  // namespace

QString receiptPdfFileName(const QString& title, bool blackAndWhite) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    // The suffix and the extension are added before the replacement, so the whole name is cleaned:
    // "Ricevuta 12/2026" in grey becomes "Ricevuta_12_2026_bw.pdf". A run of several such
    // characters gives one underscore.
    QString name = title + (blackAndWhite ? QStringLiteral("_bw") : QString()) + QStringLiteral(".pdf");
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

QImage greyPageOf(const QImage& rendered) {
    if (rendered.isNull()) return QImage();
    // Through PNG and back, as the page would travel as a picture; a page that does not decode is left out.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!rendered.save(&out, "PNG")) return QImage();
    QImage decoded;
    if (!decoded.loadFromData(png, "PNG")) return QImage();
    return decoded.convertToFormat(QImage::Format_Grayscale8);
}

// Writes into a memory buffer and uses no widget, so it can run on a worker. Null images are
// skipped, and the PDF holds the remaining pages in list order.
QByteArray greyPdfOf(const QList<QImage>& greyPages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 units per inch one painter unit is one point, so an image's pixel size serves both as
    // page size and as drawing rectangle. An A5 page rendered at 200 dpi is about 1165 pixels wide
    // and becomes 1165 points.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    bool started = false;
    for (const QImage& page : greyPages) {
        if (page.isNull()) continue;
        // One point per pixel: the page is 200/72 the size of the source page.
        writer.setPageSize(QPageSize(QSizeF(page.width(), page.height()), QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The page size set above takes effect when a page starts, so it has to come before
        // begin() for the first page and before newPage() for later ones. Starting the painter at
        // the first usable image also avoids a blank leading page.
        if (!started) {
            if (!painter.begin(&writer)) throw std::runtime_error("the grey PDF cannot be written");
            started = true;
        } else {
            writer.newPage();
        }
        painter.drawImage(QRectF(0, 0, page.width(), page.height()), page);
    }
    if (!started) throw std::runtime_error("no page could be made");
    // Ending the painter completes the PDF in the buffer; bytes copied before this would be a
    // truncated document.
    painter.end();
    return bytes;
}

// Builds the bar with both the labelled and the icon buttons, then the scroll area. resizeEvent
// decides which buttons are visible, using the widths measured here.
ReceiptPreviewPage::ReceiptPreviewPage(QByteArray pdf, QString clientName, QString title, std::optional<QString> subtitle,
                                       QWidget* parent)
    : QWidget(parent), m_pdf(std::move(pdf)), m_title(std::move(title)) {
    setObjectName(QStringLiteral("receiptPreview"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer<ReceiptPreviewPage> self(this);
    m_bwButton = new AppActionButton(QStringLiteral("Bianco e nero"), [self] {
        if (self) self->_toggleBw();
    });
    m_bwButton->setObjectName(QStringLiteral("receiptPreviewBw"));
    auto* save = new AppActionButton(QStringLiteral("Salva PDF"), [self] {
        if (self) self->_save();
    });
    save->setObjectName(QStringLiteral("receiptPreviewSave"));
    m_saveButton = save;
    // A narrow page keeps "Stampa" and puts the other two under "Altro".
    m_moreButton = new AppActionButton(QStringLiteral("Altro"), [self] {
        if (self) self->_openMore();
    });
    m_moreButton->setObjectName(QStringLiteral("receiptPreviewMore"));
    m_moreButton->setToolTip(QStringLiteral("Altro"));
    m_moreButton->hide();
    auto* print = new AppActionButton(QStringLiteral("Stampa"), [self] {
        if (self) self->_print();
    }, AppActionVariant::primary);
    print->setObjectName(QStringLiteral("receiptPreviewPrint"));
    m_printButton = print;
    // Narrower still, the two are round icon buttons (the bar keeps room for
    // its actions on both sides of the centred title, so two labelled
    // buttons would push "Stampa" out of a 380 px page).
    const auto iconButton = [](const QString& icon, const QString& tip, const QString& name, bool primary, std::function<void()> onTap) {
        auto* button = new AppActionIconButton(std::nullopt, std::move(onTap), AppIconButtonLook{.primary = primary, .ghost = !primary});
        button->setAssetName(IconLibrary::setIconPath(icon));
        button->setButtonSize(kBarButtonSize);
        button->setIconSize(20);
        button->setCornerRadius(kBarButtonSize / 2.0);
        button->setTip(tip);
        button->setObjectName(name);
        button->hide();
        return button;
    };
    // The icon buttons carry the same object names as their labelled twins. resizeEvent shows at
    // most one of each pair, so a lookup by name should also check visibility.
    m_moreIcon = iconButton(QStringLiteral("three-dots"), QStringLiteral("Altro"), QStringLiteral("receiptPreviewMore"), false, [self] {
        if (self) self->_openMore();
    });
    m_printIcon = iconButton(QStringLiteral("printer"), QStringLiteral("Stampa"), QStringLiteral("receiptPreviewPrint"), true, [self] {
        if (self) self->_print();
    });
    auto* bar = new AppModuleBar(clientName, subtitle.value_or(QString()), {m_bwButton, save, m_moreButton, print, m_moreIcon, m_printIcon}, {},
                                 this, AppModuleBarExit::back);
    // The bar follows the page's width (the narrow set of buttons), never the other way round.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    // Each set needs its buttons twice (the title stays centred) and room for the title.
    const int spacing = px(8);
    // With px(n) equal to n and buttons 100, 90 and 80 wide, this is 2 * (270 + 24 + 44) + 120 =
    // 796. Below that width the page counts as narrow, even though it is well above kNarrowWidth.
    m_wideBarWidth = 2 * (m_bwButton->sizeHint().width() + save->sizeHint().width() + print->sizeHint().width() + 3 * spacing + px(44)) +
                     px(120);
    // The same sum for two buttons: widths of 60 and 80 give 2 * (140 + 16 + 44) + 120 = 520.
    m_labelledBarWidth = 2 * (m_moreButton->sizeHint().width() + print->sizeHint().width() + 2 * spacing + px(44)) + px(120);
    outer->addWidget(bar);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* inner = new QWidget();
    m_pages = new QVBoxLayout(inner);
    m_pages->setContentsMargins(px(16), px(8), px(16), px(24));
    m_pages->setSpacing(px(16));
    m_pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
    // One label for the life of the page: showPages() hides it and puts it back into the emptied
    // column on each run.
    m_failed = ui::text(QStringLiteral("Impossibile mostrare la ricevuta."), ui::TextStyle::of(15, 500, ClientColors::textSecondary()));
    m_failed->setObjectName(QStringLiteral("receiptPreviewFailed"));
    m_failed->setAlignment(Qt::AlignCenter);
    m_failed->hide();
    m_pages->addWidget(m_failed);
    // The first drawing waits for the event loop, after the constructor has returned and the
    // caller could place the page. With this as context, the call is dropped if the page is
    // deleted first.
    QTimer::singleShot(0, this, [this] { showPages(); });
}

bool ReceiptPreviewPage::narrow() const { return width() < std::max(px(kNarrowWidth), m_wideBarWidth); }

bool ReceiptPreviewPage::iconsOnly() const { return width() < m_labelledBarWidth; }

double ReceiptPreviewPage::shownPageWidth() const {
    // The height less 96, times the A5 width-to-height ratio, plus 32, held between 420 and 640. A
    // height of 800 gives 704 * 0.7048 + 32, about 528; a height of 1000 would give 669 and is cut
    // to 640.
    const double width = std::clamp((height() - 96.0) * 419.53 / 595.28 + 32, 420.0, 640.0);
    // A page narrower than that shows the receipt within its insets, not cut at the right.
    const double room = this->width() / std::max(0.01, pxF(1)) - 32;
    // The room can push the result under the lower limit of 420: a page 400 wide at scale 1 gets
    // 368. With no width yet the room is negative and is ignored, so the result stays positive.
    return room > 0 ? std::min(width, room) : width;
}

// Swaps the button sets and redraws the pages if their width changed by at least one unit.
// m_pageWidth is 0 until the first showPages(), so early resizes don't start a drawing of their
// own.
void ReceiptPreviewPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool isNarrow = narrow();
    const bool icons = iconsOnly();
    m_bwButton->setVisible(!isNarrow);
    m_saveButton->setVisible(!isNarrow);
    m_moreButton->setVisible(isNarrow && !icons);
    m_printButton->setVisible(!icons);
    m_moreIcon->setVisible(icons);
    m_printIcon->setVisible(icons);
    // Pages drawn for another width are drawn again (the first ones may come before the page's own size).
    if (m_pageWidth > 0 && std::abs(shownPageWidth() - m_pageWidth) >= 1) showPages();
}

QCoro::Task<void> ReceiptPreviewPage::_openMore() {
    if (m_busy) co_return;
    QPointer<ReceiptPreviewPage> self(this);
    // The menu hangs from whichever of the two "Altro" buttons is showing now.
    QWidget* moreShown = iconsOnly() ? static_cast<QWidget*>(m_moreIcon) : m_moreButton;
    QPointer<QWidget> anchor(moreShown);
    const QList<AppMenuEntry> entries{
        ctxMenuRow(m_bw ? QStringLiteral("Visualizza a colori") : QStringLiteral("Bianco e nero"), QStringLiteral("bw")),
        ctxMenuRow(QStringLiteral("Salva PDF"), QStringLiteral("save")),
    };
    // Right below the button, its right edges aligned (the kit keeps the menu inside the window).
    QRect at = menuBelow(moreShown);
    at.moveLeft(at.right() - kMenuMinWidth);
    QCoro::Task<std::optional<QVariant>> asking = showAppMenu(this, entries, at, AppMenuConstraints{kMenuMinWidth, kMenuMaxWidth});
    const std::optional<QVariant> picked = co_await std::move(asking);
    // A resize while the menu was open can hide its button; the choice is then dropped, as it is
    // when the menu is dismissed.
    if (!self || !anchor || !anchor->isVisible() || !picked) co_return;
    if (picked->toString() == QLatin1String("bw")) self->_toggleBw();
    else if (picked->toString() == QLatin1String("save")) self->_save();
}

QCoro::Task<void> ReceiptPreviewPage::showPages() {
    QPointer<ReceiptPreviewPage> self(this);
    // Each run takes a new number. If run 1 is waiting for its third page when run 2 starts, run 1
    // wakes, finds m_generation at 2 and leaves without adding its page to the new column.
    const quint64 generation = ++m_generation;
    while (QLayoutItem* item = m_pages->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so the two are deleted
        // separately. m_failed is spared because it is reused just below.
        if (QWidget* w = item->widget(); w && w != m_failed) w->deleteLater();
        delete item;
    }
    m_pages->addWidget(m_failed);
    m_failed->hide();
    m_pagesShown = 0;
    // This run works on its own copy of the bytes, so a change of version during a wait cannot mix
    // colour and grey pages.
    const QByteArray bytes = activeBytes();
    RenderPage* render = previewRenderer();
    const double width = shownPageWidth();
    m_pageWidth = width;
    // The page's width in the screen's own pixels: drawn sharp on a high-density screen too.
    const double ratio = devicePixelRatioF();
    // For a shown width of 500 and a ratio of 1.5 the picture is 750 pixels wide;
    // setDevicePixelRatio() below then lays it out at 500 again.
    const int shownWidth = std::max(1, int(std::lround(px(width) * ratio)));
    for (int page = 0;; ++page) {
        // Each page is drawn at 200 dpi and brought to its shown size on a
        // worker thread, one after the other: the UI thread only places it.
        QFuture<QImage> drawing = QtConcurrent::run(&core::backgroundPool(), [render, bytes, page, shownWidth] {
            const QImage drawn = previewRender(render, bytes, page, kPreviewDpi);
            return drawn.isNull() ? drawn : drawn.scaledToWidth(shownWidth, Qt::SmoothTransformation);
        });
        const QImage image = co_await drawing;
        // The pointer is tested first because m_generation belongs to the page, which may be gone.
        if (!self || generation != m_generation) co_return;
        if (image.isNull()) break;
        auto* label = new QLabel();
        label->setObjectName(QStringLiteral("receiptPreviewPage"));
        QPixmap shown = QPixmap::fromImage(image);
        shown.setDevicePixelRatio(ratio);
        label->setPixmap(shown);
        m_pages->addWidget(label, 0, Qt::AlignHCenter);
        ++m_pagesShown;
    }
    // A null image at page 0 means that nothing could be shown; after at least one page it is
    // simply the end.
    m_failed->setVisible(m_pagesShown == 0);
}

QCoro::Task<void> ReceiptPreviewPage::_toggleBw() {
    if (m_busy) co_return;
    // Going back to colour, or to a grey version already made, swaps the flag and redraws without
    // converting again.
    if (m_bw || !m_bwBytes.isEmpty()) {
        m_bw = !m_bw;
        m_bwButton->setLabel(m_bw ? QStringLiteral("Visualizza a colori") : QStringLiteral("Bianco e nero"));
        showPages();
        co_return;
    }
    QPointer<ReceiptPreviewPage> self(this);
    // Blocks a second conversion and the "Altro" menu. Printing and saving stay available and use
    // the colour bytes, because m_bw changes after the conversion has succeeded.
    m_busy = true;
    m_bwButton->setBusy(true);
    m_moreButton->setBusy(true);
    const QByteArray source = m_pdf;
    RenderPage* render = previewRenderer();
    QList<QImage> pages;
    bool failed = false;
    // Page by page on a worker thread: the UI thread only collects them.
    for (int page = 0; render; ++page) {
        // There are three outcomes: no value ends the loop, a null image is a page that failed to
        // convert and is left out, and any other image is collected.
        QFuture<std::optional<QImage>> converting = QtConcurrent::run(&core::backgroundPool(), [render, source, page]() -> std::optional<QImage> {
            const QImage rendered = previewRender(render, source, page, kPreviewDpi);
            if (rendered.isNull()) return std::nullopt;  // past the last page
            return greyPageOf(rendered);
        });
        const std::optional<QImage> grey = co_await converting;
        if (!self) co_return;
        if (!grey) break;
        if (!grey->isNull()) pages.append(*grey);
    }
    QByteArray bytes;
    try {
        // With no pages collected, also when the renderer is missing, greyPdfOf() throws on the
        // worker. The future carries the exception to the co_await, where it becomes the failure
        // toast.
        QFuture<QByteArray> writing = QtConcurrent::run(&core::backgroundPool(), [pages] { return greyPdfOf(pages); });
        bytes = co_await writing;
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    m_busy = false;
    m_bwButton->setBusy(false);
    m_moreButton->setBusy(false);
    // After a failure m_bwBytes is still empty and m_bw false, so the colour pages stay and the
    // next press tries again.
    if (failed || bytes.isEmpty()) {
        showAppToast(this, QStringLiteral("Conversione bianco e nero non riuscita."), ToastOptions::errorIf(true));
        co_return;
    }
    ++m_conversions;
    m_bwBytes = bytes;
    m_bw = true;
    m_bwButton->setLabel(QStringLiteral("Visualizza a colori"));
    showPages();
}

QCoro::Task<void> ReceiptPreviewPage::_print() {
    QPointer<ReceiptPreviewPage> self(this);
    QCoro::Task<std::optional<SystemPrinter>> choosing = ReceiptPrintService::ensurePrinterChosenWithPrompt(this);
    // The chosen printer is not used here: printReceiptBytes() looks up the stored default itself,
    // and opens the system dialog if there is none.
    co_await std::move(choosing);
    if (!self) co_return;
    const QString job = m_title + (m_bw ? QStringLiteral("_bw") : QString());
    // A cancelled dialog is recognised by its exact text below, so that text must stay equal to
    // the one printReceiptBytes() sets.
    const ReceiptPrintResult result = ReceiptPrintService::printReceiptBytes(activeBytes(), job, this);
    // A print that did not happen is said (a dismissed dialog is the person's own choice).
    if (!result.success && result.error && *result.error != QLatin1String("Stampa annullata."))
        showAppToast(this, QStringLiteral("Stampa: ") + *result.error, ToastOptions::errorIf(true));
}

void ReceiptPreviewPage::_save() {
    // The bytes and the name both follow m_bw, so a file with the "_bw" suffix holds the grey
    // version.
    const std::optional<QString> path = saveNewFileInDownloads(activeBytes(), fileName());
    if (path) showAppToast(this, QStringLiteral("PDF salvato: ") + *path);
    else showAppToast(this, QStringLiteral("Salvataggio non riuscito."), ToastOptions::errorIf(true));
}
