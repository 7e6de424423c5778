/*
 * Builds the settings tile that shows this machine's default receipt printer and lets the user
 * choose, change or remove it. The choice itself is kept by ReceiptPrintService; a tile holds a
 * copy in m_printer, which _refresh reads and rebuild draws. Tiles join a shared list when
 * constructed and leave it when destroyed. _clear and _openPicker store the change first and then
 * refresh the tiles on that list, so the tile that started a change need not exist when it ends.
 */
#include "widgets/receipts/receipt_printer_tile.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/receipts/receipt_print_service.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One row of the printer sheet.
QWidget* printerSheetRow(const SystemPrinter& printer, bool selected, std::function<void()> onTap) {
    // Created without a parent: the sheet's column adopts the row when the caller adds it. The
    // printer name inside the object name tells the rows of one sheet apart.
    auto* row = new KitPressable();
    row->setObjectName(QStringLiteral("printerRow_") + printer.name);
    row->setProperty("selected", selected);
    row->setOnPressed(std::move(onTap));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(px(10), px(10), px(10), px(10));
    line->setSpacing(px(10));
    line->addWidget(new AppSvgIcon(selected ? AppSvgIcons::printer : AppSvgIcons::printerSlash, 18,
                                   selected ? AppColors::primary() : ClientColors::textTertiary()));
    line->addWidget(new AppSvgIcon(AppSvgIcons::laptop, 18, ClientColors::textSecondary()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(printer.name, ui::TextStyle::of(13, selected ? 700 : 500,
                                                              selected ? AppColors::primary() : ClientColors::textPrimary())));
    if (printer.isSystemDefault)
        texts->addWidget(ui::text(QStringLiteral("Predefinita di sistema"), ui::TextStyle::of(10, 400, ClientColors::textSecondary())));
    line->addLayout(texts, 1);
    return row;
}

// Every tile on screen: a page that rebuilds while the sheet is open shows a
// new tile, and a choice made on any tile is shown on all of them.
QList<ReceiptPrinterTile*>& liveTiles() {
    // Built on the first call and kept until the program ends. It holds plain pointers, so a tile
    // has to be taken out in its destructor or the next refresh would call into freed memory.
    static QList<ReceiptPrinterTile*> tiles;
    return tiles;
}

void refreshLiveTiles() {
    // A copy is walked, so a tile that joins or leaves the list during a refresh does not disturb
    // the loop.
    const QList<ReceiptPrinterTile*> tiles = liveTiles();
    for (ReceiptPrinterTile* tile : tiles) tile->_refresh();
}

}  // namespace

ReceiptPrinterTile::~ReceiptPrinterTile() { liveTiles().removeAll(this); }

ReceiptPrinterTile::ReceiptPrinterTile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("receiptPrinterTile"));
    liveTiles().append(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 12});
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(6));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(new AppSvgIcon(AppSvgIcons::printer, 18, AppColors::primary()));
    head->addWidget(ui::text(QStringLiteral("Stampante ricevuta"), ui::TextStyle::of(13.5, 700, ClientColors::textPrimary())), 1);
    m_spinner = new KitSpinner(14, AppColors::primary());
    m_spinner->setObjectName(QStringLiteral("receiptPrinterSpinner"));
    head->addWidget(m_spinner);
    column->addLayout(head);
    m_status = ui::text(QString(), ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    m_status->setObjectName(QStringLiteral("receiptPrinterStatus"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_buttons = new QHBoxLayout();
    m_buttons->setSpacing(px(8));
    column->addLayout(m_buttons);
    // Has to follow the creation of m_spinner, m_status and m_buttons, which rebuild uses without
    // checking. m_loading is still true and m_printer empty here, so the first drawing has the
    // spinner, the "no default" line and a disabled "Scegli stampante".
    rebuild();
    // Read after the first frame: the listing may take a moment.
    QTimer::singleShot(0, this, [this] { _refresh(); });
}

// Draws twice: once in the loading state with the printer known so far, then with the one just
// read.
void ReceiptPrinterTile::_refresh() {
    m_loading = true;
    rebuild();
    // None also when the stored printer is no longer listed or the listing fails, so the tile then
    // offers "Scegli stampante" as if nothing had been chosen.
    m_printer = ReceiptPrintService::getDefaultPrinter();
    m_loading = false;
    rebuild();
}

void ReceiptPrinterTile::rebuild() {
    m_spinner->setVisible(m_loading);
    m_status->setText(m_printer ? QStringLiteral("Predefinita: ") + m_printer->name
                                : QStringLiteral("Nessuna stampante predefinita: la prima ricevuta apre la finestra di stampa."));
    // takeAt hands over the layout item but not its widget, so both are disposed of here; the
    // stretch is an item without a widget. The buttons go through deleteLater because this can run
    // inside a click on one of them ("Rimuovi" calls _clear, which refreshes this tile), and that
    // button must outlive its own handler.
    while (QLayoutItem* item = m_buttons->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    m_buttons->addStretch(1);
    // The callbacks hold a guarded pointer, so a click that arrives after the tile is gone does
    // nothing.
    QPointer<ReceiptPrinterTile> self(this);
    auto pick = [self] {
        if (self) self->_openPicker();
    };
    if (m_printer) {
        auto* remove = new AppActionButton(QStringLiteral("Rimuovi"), [self] {
            if (self) self->_clear();
        });
        remove->setIcon(AppIcons::trash);
        remove->setObjectName(QStringLiteral("receiptPrinterRemove"));
        remove->setEnabledOverride(!m_loading);
        m_buttons->addWidget(remove);
        auto* change = new AppActionButton(QStringLiteral("Cambia stampante"), pick, AppActionVariant::primary);
        change->setObjectName(QStringLiteral("receiptPrinterChange"));
        change->setEnabledOverride(!m_loading);
        m_buttons->addWidget(change);
    } else {
        auto* choose = new AppActionButton(QStringLiteral("Scegli stampante"), pick, AppActionVariant::primary);
        choose->setObjectName(QStringLiteral("receiptPrinterChoose"));
        choose->setEnabledOverride(!m_loading);
        m_buttons->addWidget(choose);
    }
}

void ReceiptPrinterTile::_clear() {
    ReceiptPrintService::clearDefaultPrinter();
    // Includes this tile, which is on the list as long as it lives; no separate _refresh is
    // needed.
    refreshLiveTiles();
}

QCoro::Task<void> ReceiptPrinterTile::_openPicker() {
    QPointer<ReceiptPrinterTile> self(this);
    const PrinterListReport report = ReceiptPrintService::listPrintersDiagnostic();
    // Checked before the first use of a member after the listing, since the toast and m_printer
    // below need a living tile.
    if (!self) co_return;
    // An empty list has two meanings: with an error text the listing failed and the toast is an
    // error; without one the system reported no printers and the toast tells the user where to
    // look.
    if (report.printers.isEmpty()) {
        showAppToast(this,
                     report.error ? QStringLiteral("Enumerazione stampanti fallita: ") + *report.error
                                  : QStringLiteral("Nessuna stampante trovata dal sistema. Verifica le stampanti installate nelle "
                                                   "impostazioni del sistema (anche una stampante PDF dovrebbe comparire qui). Se "
                                                   "lì l'elenco è popolato ma qui no, riavvia l'app."),
                     ToastOptions::errorIf(bool(report.error)));
        co_return;
    }
    // Local copies, captured by value below, so the sheet does not depend on the tile. The index a
    // row returns refers to this same list, even if the system's printers change meanwhile.
    const QList<SystemPrinter> printers = report.printers;
    const QString current = m_printer ? m_printer->url : QString();
    std::function<QWidget*(const DialogRoute<int>&)> build = [printers, current](const DialogRoute<int>& route) {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("receiptPrinterSheet"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(18), px(18), px(18), px(12));
        column->setSpacing(px(4));
        column->addWidget(ui::text(QStringLiteral("Scegli la stampante"), ui::TextStyle::of(16, 800, ClientColors::textPrimary())));
        column->addSpacing(px(8));
        // With no default, current is empty and no row is marked, not even for a printer whose url
        // is empty too.
        for (int i = 0; i < printers.size(); ++i)
            column->addWidget(printerSheetRow(printers[i], !current.isEmpty() && printers[i].url == current, [route, i] { route.pop(i); }));
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(-1); });
        cancel->setTone(ClientColors::textSecondary(), AppToneStyle::text);
        cancel->setObjectName(QStringLiteral("receiptPrinterCancel"));
        column->addWidget(cancel, 0, Qt::AlignRight);
        return sheet;
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 460;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    QCoro::Task<std::optional<int>> sheet = showAppBottomSheet<int>(this, build, background, options);
    const std::optional<int> chosen = co_await std::move(sheet);
    // Covers a sheet closed without a value, "Annulla" (-1) and an index outside the list: with
    // three printers only 0, 1 and 2 go on. From here on no member may be touched, because the
    // tile may have been destroyed during the wait.
    if (!chosen || *chosen < 0 || *chosen >= printers.size()) co_return;
    // The choice is kept even when the page rebuilt (and this tile went) while the sheet was open.
    ReceiptPrintService::setDefaultPrinter(printers[*chosen]);
    refreshLiveTiles();
}
