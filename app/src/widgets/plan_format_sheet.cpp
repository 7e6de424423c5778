/*
 * Takes a plan from the choice of a format to a saved, printed or shared result. runPlanExport
 * drives the path: the format sheet gives the choice, text goes straight to its sharer, and PDF or
 * PNG bytes are built behind a preparing dialog and then passed to sharePlanFile. The builder and
 * the dialog's cancel button share one cancel flag, and copies of a dialog handle share one state,
 * so either side can end the wait. The preparing dialog has to be closed before the file dialog
 * opens. Widgets may die while a coroutine waits, so they are held in QPointers and tested again
 * after the waits.
 */
#include "widgets/plan_format_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/modules.h"
#include "core/navigator_key.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace plan_format_detail {

// One set for the whole program, made on the first call and returned by reference so that the
// setter can replace it in place. A member left empty sends its caller to the system dialog.
PlanFileDialogs& dialogOverrides() {
    static PlanFileDialogs dialogs;
    return dialogs;
}

// The module's int has three meanings: above zero is printed (true), zero is not printed without
// an error (false), below zero is a failure whose text is in `error` and is thrown. So 1 gives
// true, 0 gives false and -1 throws. A module function that cannot be had throws as well.
bool printWithSystemDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName) {
    // Printing (Qt's print dialog and Qt PDF) lives in the documents module, loaded on the first print.
    using PrintPdf = int(QWidget*, const QByteArray&, const QString&, QString&);
    // The function is asked for by name, so the PrintPdf alias above has to follow the parameters
    // and result of the module's function whenever those change.
    auto* print = core::moduleFunction<PrintPdf>("AppDocs", "movaraPrintPdf");
    if (!print) throw std::runtime_error("printing is not available");
    QString error;
    const int outcome = print(parent, pdf, jobName, error);
    // toStdString gives UTF-8, which runPlanExport reads back with fromUtf8 for the log, so
    // accented letters survive the trip through the exception.
    if (outcome < 0) throw std::runtime_error(error.toStdString());
    return outcome > 0;
}

// Blocks in the dialog's own event loop and returns the chosen path, or an empty string when the
// user cancels. Nothing is written here; the caller does that with the returned path.
QString saveWithSystemDialog(QWidget* parent, const QString& title, const QString& proposedName) {
    // Dressed as the open dialog of the file pickers, in the folder of the
    // last save (the documents folder the first time), offering the
    // proposed file's own type.
    const QString folder = file_pickers::saveFolder();
    // Declared before the dialog and so destroyed after it: the scope covers the dialog's
    // construction, its run and its end.
    const file_pickers::ProgramLocaleScope programLocale;
    // A null parent is accepted and gives a dialog without an owner. sharePlanFile relies on this
    // when its widget has died in the meantime.
    QFileDialog dialog(parent ? parent->window() : nullptr, title, QDir(folder).filePath(proposedName),
                       file_pickers::saveFilterFor(proposedName));
    dialog.setObjectName(QStringLiteral("fileSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    file_pickers::dressDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // Reached only after an accepted choice, so a cancelled dialog leaves the remembered folder as
    // it was.
    file_pickers::rememberSavedFile(path);
    return path;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
// write leaves an existing file of that name untouched. The three steps run in order and the first
// that fails skips the rest and throws with the file's error text.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}


// The tinted tile with its icon.
class IconTile : public QWidget {
public:
    // `side` is in unscaled units and goes through px(). The tile takes the icon over as its
    // child, so the icon is deleted with it.
    IconTile(QWidget* icon, double side, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(px(side), px(side));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        icon->setParent(this);
        box->addWidget(icon, 0, Qt::AlignCenter);
        // Clicks on the tile fall through to the row behind it, which is the widget that reacts to
        // presses.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), px(10), px(10));
    }
};

// One choice of a plan sheet: tile, bold label, description.
class FormatRow : public ChoiceRow {
public:
    FormatRow(QWidget* icon, const QString& label, const QString& description, std::function<void()> onPressed)
        : ChoiceRow(std::move(onPressed)) {
        auto* title = ui::text(label, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        auto* detail = ui::text(description, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        detail->setWordWrap(true);
        // Without this the labels would lie between the pointer and the row, and a press on the
        // text could miss it.
        for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(detail)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = ui::hbox({new IconTile(icon, 38), ui::gap(14), ui::vbox({title, ui::gap(2), detail})});
        // The last item is the box with the two texts; an item added after it would take the
        // stretch instead.
        row->setStretch(row->count() - 1, 1);  // the texts take the row's width
        ui::padding(row, 16, 10);
        setLayout(row);
    }
};

// The short handle at the top of a sheet.
class DragHandle : public QWidget {
public:
    DragHandle() { setFixedSize(px(40), px(4)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.18));
        p.drawRoundedRect(QRectF(rect()), px(2), px(2));
    }
};

// Builds the sheet's content. Each row ends the route with its format as an int, which
// showPlanFormatSheet turns back into the enum.
QWidget* buildFormatSheet(const DialogRoute<int>& route) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("planFormatSheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, px(10), 0, px(18));
    column->setSpacing(0);
    column->addWidget(planSheetHandle(), 0, Qt::AlignHCenter);
    column->addSpacing(px(14));
    auto* title = ui::text(AppLang::t(QStringLiteral("In che formato?")), ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignHCenter);
    auto* hint = ui::text(AppLang::t(QStringLiteral("Poi lo salvi o lo apri per allegarlo dove vuoi.")),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(px(4));
    column->addWidget(hint);
    column->addSpacing(px(12));
    struct Choice {
        PlanShareFormat format;
        AppGlyph glyph;
        QString label;
        QString description;
        const char* name;
    };
    const QList<Choice> choices{
        {PlanShareFormat::pdf, AppIcons::documentPdf, QStringLiteral("PDF"),
         AppLang::t(QStringLiteral("Scheda stampabile con tutti gli esercizi")), "planFormatPdf"},
        {PlanShareFormat::image, AppIcons::gallery, AppLang::t(QStringLiteral("Immagine")),
         AppLang::t(QStringLiteral("Una card pronta per le storie e le chat")), "planFormatImage"},
        {PlanShareFormat::text, AppIcons::document, AppLang::t(QStringLiteral("Testo")),
         AppLang::t(QStringLiteral("Messaggio con la lista degli esercizi")), "planFormatText"},
    };
    for (const Choice& c : choices) {
        // The route and the format's number are captured by value because `choices` and the
        // reference parameter are gone by the time a row is pressed.
        auto* row = new FormatRow(new AppGlyphIcon(c.glyph, 19, AppColors::primary()), c.label, c.description,
                                  [route, f = int(c.format)] { route.pop(f); });
        row->setObjectName(QLatin1String(c.name));
        column->addWidget(row);
    }
    return sheet;
}

// The spinner of the preparing dialog.
class Spinner : public QWidget {
public:
    // Each 16 ms tick adds 0.016 to the phase, so one cycle takes 62.5 ticks, about a second. fmod
    // keeps the phase below 1 without a jump: 0.992 + 0.016 = 1.008 becomes 0.008.
    Spinner() {
        setFixedSize(px(22), px(22));
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_phase = std::fmod(m_phase + 0.016, 1.0);
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintKitSpinner(p, QRectF(rect()).adjusted(1, 1, -1, -1), AppColors::primary(), px(2.4), m_phase);
    }

private:
    // A member of the widget, so the ticks end when the spinner is destroyed.
    QTimer m_timer;
    double m_phase = 0;
};

}  // namespace plan_format_detail

namespace pfd = plan_format_detail;

QColor planSheetBackground() { return ClientColors::isLight() ? QColor(Qt::white) : QColor(0x12, 0x12, 0x12); }

QWidget* planSheetHandle() { return new pfd::DragHandle; }

// Gives other sheets the same row while its class stays private to this source; callers see only
// the ChoiceRow base.
ChoiceRow* planChoiceRow(QWidget* icon, const QString& label, const QString& description, std::function<void()> onPressed) {
    return new pfd::FormatRow(icon, label, description, std::move(onPressed));
}

ChoiceRow::ChoiceRow(std::function<void()> onPressed, double radius, QWidget* parent) : KitPressable(parent), m_radius(radius) {
    setOnPressed(std::move(onPressed));
    setCursor(Qt::PointingHandCursor);
}

// Draws nothing at rest. Focus wins over hover: a row with both gets the stronger 0.07, one that
// is only hovered gets 0.04.
void ChoiceRow::paintEvent(QPaintEvent*) {
    if (!isHovered() && !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::fg(hasFocus() ? 0.07 : 0.04));
    p.drawRoundedRect(QRectF(rect()).adjusted(px(6), 0, -px(6), 0), px(m_radius), px(m_radius));
}

// Replaces the whole set, not single members. A set with both members empty brings the system
// dialogs back.
void setPlanFileDialogsForTesting(PlanFileDialogs dialogs) { pfd::dialogOverrides() = std::move(dialogs); }

// The override, when set, is asked instead of the system dialog. Its path is returned as it is,
// and the folder of the last save is not updated for it.
QString saveFilePathWithSystemDialog(QWidget* parent, const QString& title, const QString& proposedName) {
    const PlanFileDialogs& overrides = pfd::dialogOverrides();
    if (overrides.savePath) return overrides.savePath(parent, title, proposedName);
    return pfd::saveWithSystemDialog(parent, title, proposedName);
}

bool printPdfWithSystemDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName) {
    const PlanFileDialogs& overrides = pfd::dialogOverrides();
    if (overrides.print) return overrides.print(parent, pdf, jobName);
    return pfd::printWithSystemDialog(parent, pdf, jobName);
}

// Keeps a-z and 0-9 after lowercasing and turns each run of other characters into one dash: "Push
// & Pull - Giorno 1" becomes "push-pull-giorno-1". Accented letters count as others, so "Più
// forza" becomes "pi-forza". The extension is added by the caller.
QString planFilename(const QString& title) {
    const QString lower = title.toLower();
    QString out;
    bool pendingDash = false;
    for (const QChar c : lower) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!keep) {
            pendingDash = true;
            continue;
        }
        // The dash is written only when a kept character follows, so a name never ends with one;
        // the isEmpty test keeps it off the start. "(Forza)" gives "forza".
        if (pendingDash && !out.isEmpty()) out += QLatin1Char('-');
        pendingDash = false;
        out += c;
    }
    return out.isEmpty() ? QStringLiteral("movara-fit") : out;
}

// Gives the chosen format, or nullopt when the sheet closes without a choice.
QCoro::Task<std::optional<PlanShareFormat>> showPlanFormatSheet(QWidget* context) {
    std::function<QWidget*(const DialogRoute<int>&)> build = [](const DialogRoute<int>& route) {
        return pfd::buildFormatSheet(route);
    };
    AppSheetOptions options;
    options.shapeRadius = 20;
    options.centerOnDesktop = false;
    const QColor background = planSheetBackground();
    const std::optional<int> picked = co_await showAppBottomSheet<int>(context, std::move(build), background, options);
    std::optional<PlanShareFormat> out;
    // The range check takes `text` as the last value of the enum. A format added after it would be
    // dropped here as no choice until this bound moves with it.
    if (picked && *picked >= 0 && *picked <= int(PlanShareFormat::text)) out = PlanShareFormat(*picked);
    co_return out;
}

// ---- preparing dialog -------------------------------------------------------

struct PreparingFileDialog::State {
    // Becomes null when the overlay is destroyed, so a handle that outlives it does not touch a
    // dead object.
    QPointer<OverlayRoute> route;
    // Shared by the copies of a handle: closing through one makes the others report closed too.
    bool open = false;
};

// Can be called any number of times, also on an empty handle. The flag is cleared before the route
// is closed, so a call made during the closing returns at once. After "Annulla" has closed the
// dialog, runPlanExport's own close() ends on the first line.
void PreparingFileDialog::close() const {
    if (!m_state || !m_state->open) return;
    m_state->open = false;
    if (m_state->route) m_state->route->close();
}

bool PreparingFileDialog::isOpen() const { return m_state && m_state->open; }

// Opens the dialog and returns at once, without waiting for it to end. The caller must keep the
// handle for as long as the work runs: the cancel button holds the state only weakly.
PreparingFileDialog showPreparingFileDialog(QWidget* context, const std::optional<QString>& detail, const QString& title,
                                            std::function<void()> onCancel) {
    PreparingFileDialog handle;
    handle.m_state = std::make_shared<PreparingFileDialog::State>();
    QWidget* root = globalNavigatorKey().currentWidget();
    // The navigator's widget hosts the dialog when it is in the same window as context, or when
    // there is no context. For a context in another window the context itself is the host, so the
    // dialog appears where the user is working.
    QWidget* host = root && (!context || root->window() == context->window()) ? root : context;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("preparingFileDialog"));
    auto* titleLabel = ui::text(title, ui::TextStyle::of(14.5, 600, ClientColors::textPrimary()));
    titleLabel->setObjectName(QStringLiteral("preparingFileTitle"));
    auto* texts = ui::vbox({titleLabel});
    if (detail && !detail->isEmpty()) {
        auto* detailLabel = ui::text(*detail, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
        detailLabel->setObjectName(QStringLiteral("preparingFileDetail"));
        detailLabel->setWordWrap(true);
        ui::add(texts, {ui::gap(3), detailLabel});
    }
    auto* row = ui::hbox({new pfd::Spinner, ui::gap(14), texts, ui::stretch()});
    row->setStretchFactor(texts, 6);  // the detail wraps only where the dialog ends
    ui::padding(row, 20, 6);
    if (onCancel) {
        // "Annulla" closes the dialog at once; the work stops at its next step.
        std::weak_ptr<PreparingFileDialog::State> state = handle.m_state;
        // The state is locked on each press. If no handle is left, or the dialog is already
        // closed, the press does nothing, so onCancel runs at most once.
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [state, onCancel = std::move(onCancel)] {
            const std::shared_ptr<PreparingFileDialog::State> open = state.lock();
            if (!open || !open->open) return;
            PreparingFileDialog closing;
            closing.m_state = open;
            // Closing comes first, so the dialog already counts as closed when onCancel runs.
            closing.close();
            onCancel();
        }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("preparingFileCancel"));
        auto* column = new QVBoxLayout();
        column->setContentsMargins(0, 0, 0, 0);
        column->addLayout(row);
        column->setSpacing(px(12));
        auto* actions = ui::hbox({ui::stretch(), cancel});
        ui::padding(actions, 20, 0, 20, 6);
        column->addLayout(actions);
        content->setLayout(column);
    } else {
        content->setLayout(row);
    }
    AppDialogBoxOptions box;
    // Not dismissible by the user: the dialog stays until close() is called, by the work's end or
    // by the cancel button.
    box.dismissible = false;
    box.maxWidth = 440;
    OverlayRoute* route = dialog_detail::openDialog(host, QStringLiteral("Preparazione del file"), content, box, nullptr);
    handle.m_state->route = route;
    // If no route came back the handle counts as closed, and close() on it does nothing.
    handle.m_state->open = route != nullptr;
    return handle;
}

// ---- hand-off ---------------------------------------------------------------

QCoro::Task<std::optional<QString>> _showDesktopFileActions(QWidget* context, QString fileName, bool offerOpen) {
    // Resolves to "open", "save" or, when dismissed, nullopt. sharePlanFile compares these exact
    // strings, so both places change together.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("fileReadyDialog"));
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("fileReadyTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background and the radius off the icon and the label inside the
    // tile. HexArgb is needed because the colour is nearly transparent; the plain name would lose
    // its alpha.
    tile->setStyleSheet(QStringLiteral("#fileReadyTile { background: %1; border-radius: %2px; }")
                            .arg(ClientColors::fg(0.05).name(QColor::HexArgb))
                            .arg(px(12)));
    auto* name = new QLabel(tile);
    name->setObjectName(QStringLiteral("fileReadyName"));
    ui::TextStyle::of(13.5, 600, ClientColors::textPrimary()).apply(name);
    name->setMinimumWidth(px(120));
    // The cut is measured with the label's font, so the text style has to be applied before this.
    // Eliding in the middle keeps the start of the name and its extension readable; the tooltip
    // carries the full name.
    name->setText(name->fontMetrics().elidedText(fileName, Qt::ElideMiddle, px(300)));
    name->setToolTip(fileName);
    auto* tileRow = ui::hbox({new AppGlyphIcon(AppIcons::document, px(20), AppColors::primary()), ui::gap(10), name, ui::stretch()});
    ui::padding(tileRow, 14, 12);
    tile->setLayout(tileRow);
    auto* line = ui::text(QStringLiteral("Salvalo dove vuoi: poi lo alleghi o lo trascini in una chat."),
                          ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
    line->setWordWrap(true);
    auto* column = ui::vbox({tile, ui::gap(12), line});
    ui::padding(column, 20, 4);
    content->setLayout(column);

    AppDialogOptions<QString> options;
    options.actionsBuilder = [offerOpen](const DialogRoute<QString>& route) {
        QList<QWidget*> actions;
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("fileReadyCancel"));
        actions << cancel;
        if (offerOpen) {
            auto* open = new AppActionButton(QStringLiteral("Apri"), [route] { route.pop(QStringLiteral("open")); });
            open->setObjectName(QStringLiteral("fileReadyOpen"));
            open->setIcon(AppIcons::eye);
            actions << open;
        }
        auto* save = new AppActionButton(QStringLiteral("Salva sul PC"), [route] { route.pop(QStringLiteral("save")); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("fileReadySave"));
        save->setIcon(AppIcons::update);
        actions << save;
        return actions;
    };
    co_return co_await showAppDialog<QString>(context, QStringLiteral("File pronto"), content, options);
}

// True once the file is saved or the print dialog was run, false when the user backs out of either
// dialog. Errors from printing or writing are thrown to the caller. Bytes and names are taken by
// value because the coroutine goes on after the caller's arguments may be gone.
QCoro::Task<bool> sharePlanFile(QWidget* context, QByteArray bytes, QString fileName, QString mimeType) {
    QPointer<QWidget> alive(context);
    const bool isPdf = mimeType == QLatin1String("application/pdf");
    const std::optional<QString> choice = co_await _showDesktopFileActions(context, fileName, isPdf);
    if (!choice) co_return false;
    const PlanFileDialogs& overrides = pfd::dialogOverrides();
    if (*choice == QLatin1String("open") && isPdf) {
        // The print dialog's answer is not looked at, so the result is true even when the user
        // leaves it without printing.
        printPdfWithSystemDialog(alive.data(), bytes, fileName);
        co_return true;
    }
    const QString path = overrides.savePath ? overrides.savePath(alive.data(), QStringLiteral("Salva"), fileName)
                                            : pfd::saveWithSystemDialog(alive.data(), QStringLiteral("Salva"), fileName);
    // An empty path means a cancelled save: nothing is written and no toast appears.
    if (path.isEmpty()) co_return false;
    pfd::writeFile(path, bytes);
    // The file is saved even if the widget died during the dialog; only the toast needs it.
    if (alive) showAppToast(alive, AppLang::t(QStringLiteral("Salvato — allegalo dove vuoi")));
    co_return true;
}

QCoro::Task<void> runPlanExport(QWidget* context, QString baseName, PlanBytesBuilder pngBuilder, PlanBytesBuilder pdfBuilder,
                                PlanTextBuilder textBuilder, PlanTextSharer textSharer) {
    // A builder that cannot stop midway still runs to its end; its bytes are dropped after a cancel.
    const auto taking = [](PlanBytesBuilder builder) -> PlanCancellableBuilder {
        // An empty builder stays empty. Wrapped, it would look set, and the other overload's check
        // for a missing builder would no longer catch it.
        if (!builder) return {};
        return [builder = std::move(builder)](core::CancelFlag) { return builder(); };
    };
    co_await runPlanExport(context, std::move(baseName), taking(std::move(pngBuilder)), taking(std::move(pdfBuilder)),
                           std::move(textBuilder), std::move(textSharer));
}

QCoro::Task<void> runPlanExport(QWidget* context, QString baseName, PlanCancellableBuilder pngBuilder, PlanCancellableBuilder pdfBuilder,
                                PlanTextBuilder textBuilder, PlanTextSharer textSharer) {
    // Main path of the export. From the preparing dialog on, exceptions end in a log line and a
    // toast instead of reaching the caller.
    QPointer<QWidget> alive(context);
    const std::optional<PlanShareFormat> format = co_await showPlanFormatSheet(context);
    if (!format || !alive) co_return;
    // Text needs neither the preparing dialog nor a file. This branch is outside the try block, so
    // what textBuilder or textSharer throws goes to the caller.
    if (*format == PlanShareFormat::text) {
        const QString text = textBuilder ? textBuilder() : QString();
        if (textSharer) co_await textSharer(alive.data(), text);
        co_return;
    }
    const bool pdf = *format == PlanShareFormat::pdf;
    const core::CancelFlag cancel;
    // Captures a copy of the flag. Copies share one state: cancelling this one is seen by the
    // builder's copy and by the cancelled() test below.
    const std::function<void()> onCancel = [cancel] { cancel.cancel(); };
    const PreparingFileDialog preparing =
        pdf ? showPreparingFileDialog(alive, QStringLiteral("Scarico le immagini degli esercizi"), QStringLiteral("Preparo il PDF…"), onCancel)
            : showPreparingFileDialog(alive, std::nullopt, QStringLiteral("Preparo l'immagine…"), onCancel);
    bool failed = false;
    try {
        const PlanCancellableBuilder& builder = pdf ? pdfBuilder : pngBuilder;
        if (!builder) throw std::runtime_error("no document builder");
        const QByteArray bytes = co_await builder(cancel);
        // Comes before the checks so that each way out leaves no preparing dialog behind, and the
        // file dialog does not open on top of it.
        preparing.close();
        if (!alive) co_return;
        // A builder that ignores the flag returns its bytes normally even after a cancel. Throwing
        // here drops them and leads to the same handler as a builder that stops midway with
        // core::Cancelled.
        if (cancel.cancelled()) throw core::Cancelled();
        const QString fileName = baseName + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
        const QString mime = pdf ? QStringLiteral("application/pdf") : QStringLiteral("image/png");
        // Still inside the try block: a failed write or print is reported as a failed export,
        // while a user who backs out gets no message.
        co_await sharePlanFile(alive.data(), bytes, fileName, mime);
    } catch (const core::Cancelled&) {
        // Needed when the builder threw before the close() above; after a press on "Annulla" it
        // does nothing.
        preparing.close();
        core::logLine(QStringLiteral("[PlanExport] export cancelled"));
        if (alive) showAppToast(alive, QStringLiteral("Esportazione annullata"));
        co_return;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[PlanExport] export failed: ") + QString::fromUtf8(e.what()));
        failed = true;
    } catch (...) {
        core::logLine(QStringLiteral("[PlanExport] export failed"));
        failed = true;
    }
    // Shared end of the two failure handlers. The dialog may still be open here, as when the
    // builder was missing or threw.
    if (failed) {
        preparing.close();
        if (alive) showAppToast(alive, QStringLiteral("Esportazione non riuscita"), ToastOptions::errorIf(true));
    }
}
