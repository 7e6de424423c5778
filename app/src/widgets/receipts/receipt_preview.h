#pragma once
// The full-page preview of one receipt PDF: its pages (drawn off the UI
// thread), a black-and-white version made once on demand ("Bianco e nero",
// page by page on a worker thread, kept while the page lives), "Stampa"
// through the receipt printing service (the default printer, or the offer
// to choose one first; a failure toasts "Stampa: …") and "Salva PDF" into
// the downloads folder without replacing a file there ("PDF salvato: …").
// Pages are drawn at 200 dpi and scaled to their shown width on a worker.
// A page narrower than 400 px (or than the three buttons and the title
// need) keeps "Stampa" and moves the other two into the "Altro" menu; one
// too narrow for those two labelled shows them as round icon buttons.
//
//   pushRoute<bool>(rootNavigator(), AppAnim::pageRoute(new ReceiptPreviewPage(pdf, client, title, subtitle)));

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class AppActionButton;
class AppActionIconButton;
class QLabel;
class QVBoxLayout;

// "Ricevuta 12/2026" + "_bw" + ".pdf", each run of \ / : * ? " < > | and white space as one "_".
QString receiptPdfFileName(const QString& title, bool blackAndWhite);

// The black-and-white version, in two steps that run on any thread (the
// preview runs them on a worker, one page at a time): a rasterised page
// (200 dpi) through PNG and back and into greys (a null image when it does
// not decode: the page is left out), then the PDF of those pages, each on a
// page of the image's size in points. greyPdfOf throws std::runtime_error
// when there is no page.
QImage greyPageOf(const QImage& rendered);
QByteArray greyPdfOf(const QList<QImage>& greyPages);

class ReceiptPreviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewDpi = 200;
    static constexpr int kNarrowWidth = 400;
    static constexpr int kMenuMinWidth = 200;
    static constexpr int kMenuMaxWidth = 280;
    static constexpr int kBarButtonSize = 44;

    ReceiptPreviewPage(QByteArray pdf, QString clientName, QString title, std::optional<QString> subtitle = std::nullopt,
                       QWidget* parent = nullptr);

    bool blackAndWhite() const { return m_bw; }
    bool busy() const { return m_busy; }
    int conversions() const { return m_conversions; }
    // The bytes shown, printed and saved.
    const QByteArray& activeBytes() const { return m_bw ? m_bwBytes : m_pdf; }
    QString fileName() const { return receiptPdfFileName(m_title, m_bw); }
    int pagesShown() const { return m_pagesShown; }

    // Below 400 px, or too narrow for the three buttons and the title: "Altro" and "Stampa" only.
    bool narrow() const;
    // Too narrow for the labelled "Altro" and "Stampa" too: both are round icon buttons.
    bool iconsOnly() const;
    QCoro::Task<void> _toggleBw();
    // "Altro": "Bianco e nero" / "Visualizza a colori" and "Salva PDF".
    QCoro::Task<void> _openMore();
    QCoro::Task<void> _print();
    void _save();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> showPages();
    // The pages' shown width: an A5 page that fits the height, at most the page's width less its insets.
    double shownPageWidth() const;

    QByteArray m_pdf;
    QByteArray m_bwBytes;
    QString m_title;
    bool m_bw = false;
    bool m_busy = false;
    int m_conversions = 0;
    int m_pagesShown = 0;
    quint64 m_generation = 0;
    AppActionButton* m_bwButton = nullptr;
    AppActionButton* m_saveButton = nullptr;
    AppActionButton* m_moreButton = nullptr;
    AppActionButton* m_printButton = nullptr;
    AppActionIconButton* m_moreIcon = nullptr;
    AppActionIconButton* m_printIcon = nullptr;
    int m_wideBarWidth = 0;
    int m_labelledBarWidth = 0;
    double m_pageWidth = 0;  // what the shown pages were drawn for
    QVBoxLayout* m_pages = nullptr;
    QLabel* m_failed = nullptr;
};
