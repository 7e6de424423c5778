// bench: movara-enrolment-bench
// The enrolment's waiver and signature on the UI thread:
// - the filled waiver of a 40 KB template holding 300 placeholders, as the
//   document step recomputes it on every keystroke (target: under 1 ms);
// - the signature pad with a 3,000-point signature (no picture of the
//   finished strokes is kept): one pointer move of the next stroke, that is
//   the move and the pad's repaint of the area it changed, from every stroke
//   crossing it (target: under 4 ms a move); and, for comparison, the whole
//   pad repainted (a press, a release, a clear);
// - the export of that signature as the 600 x 200 PNG (target: under 30 ms).
//
//   movara-enrolment-bench --benchmark_counters_tabular=true

#include "services/staff_enrolment.h"
#include "widgets/client_record/waiver_signing_screen.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

QString benchTemplate() {
    static const char* keys[] = {"nome", "cognome", "luogo_nascita", "data_nascita", "codice_fiscale", "indirizzo_residenza",
                                 "telefono", "email", "tipo_documento", "numero_documento", "eta"};
    QString tpl;
    int i = 0;
    while (tpl.size() < 40 * 1024 - 200 || i < 300) {
        tpl += QStringLiteral("Il sottoscritto dichiara di aver letto il regolamento della palestra, articolo %1, ").arg(i);
        if (i < 300) tpl += QStringLiteral("{{") + QString::fromLatin1(keys[i % 11]) + QStringLiteral("}} ");
        ++i;
    }
    return tpl.left(40 * 1024);
}

enrolment::WizardState benchState() {
    enrolment::WizardState s;
    s.firstName = QStringLiteral("Velbo");
    s.lastName = QStringLiteral("Tassalo");
    s.birthPlace = QStringLiteral("Roma");
    s.birthDate = QStringLiteral("1990-05-07");
    s.fiscalCode = QStringLiteral("tssvlb90e07h501x");
    s.address = QStringLiteral("Via Nomentana");
    s.streetNumber = QStringLiteral("118");
    s.postalCode = QStringLiteral("00161");
    s.city = QStringLiteral("Roma");
    s.province = QStringLiteral("RM");
    s.phone = QStringLiteral("+39 347 112 9034");
    return s;
}

QList<SignatureStroke> benchSignature() {
    QList<SignatureStroke> strokes;
    for (int k = 0; k < 10; ++k) {
        SignatureStroke s;
        for (int i = 0; i < 300; ++i) {
            const double t = i / 300.0;
            s.append(QPointF(40 + k * 50 + t * 60, 150 + 60 * std::sin(t * 12 + k)));
        }
        strokes.append(s);
    }
    return strokes;
}

void BM_FillWaiverPerKeystroke(benchmark::State& state) {
    const QString tpl = benchTemplate();
    enrolment::WizardState s = benchState();
    s.waiverTemplate = tpl;
    int placeholders = tpl.count(QStringLiteral("{{"));
    int n = 0;
    for (auto _ : state) {
        s.firstName = (n++ % 2) ? QStringLiteral("Velbo") : QStringLiteral("Velb");  // one key typed
        benchmark::DoNotOptimize(enrolment::waiverForSigning(s));
    }
    state.counters["template_kb"] = tpl.size() / 1024.0;
    state.counters["placeholders"] = placeholders;
}
BENCHMARK(BM_FillWaiverPerKeystroke)->Unit(benchmark::kMicrosecond);

void benchMouse(QWidget* pad, QEvent::Type type, const QPointF& at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(pad, &e);
}

// A 700 x 300 pad signed with the benchmark's strokes through real mouse events.
std::unique_ptr<SignaturePad> benchSignedPad() {
    auto pad = std::make_unique<SignaturePad>();
    pad->resize(700, 300);
    for (const SignatureStroke& s : benchSignature()) {
        benchMouse(pad.get(), QEvent::MouseButtonPress, s.first());
        for (qsizetype i = 1; i < s.size(); ++i) benchMouse(pad.get(), QEvent::MouseMove, s.at(i));
        benchMouse(pad.get(), QEvent::MouseButtonRelease, s.last());
    }
    return pad;
}

void BM_PadMoveOver3000Points(benchmark::State& state) {
    const std::unique_ptr<SignaturePad> pad = benchSignedPad();
    QImage canvas(700, 300, QImage::Format_ARGB32_Premultiplied);
    // The next stroke is written across the whole signature, over its ink.
    int n = 0;
    QPointF at(30, 150);
    benchMouse(pad.get(), QEvent::MouseButtonPress, at);
    for (auto _ : state) {
        if (++n % 120 == 0) {  // a new stroke now and then, as a hand lifts the pen
            benchMouse(pad.get(), QEvent::MouseButtonRelease, at);
            benchMouse(pad.get(), QEvent::MouseButtonPress, at);
        }
        at = QPointF(30 + (n * 3) % 640, 150 + 70 * std::sin(n * 0.21));
        benchMouse(pad.get(), QEvent::MouseMove, at);
        const QRect damage = pad->moveDamageOnScreen();
        pad->render(&canvas, damage.topLeft(), QRegion(damage), QWidget::DrawWindowBackground);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(3000);
}
BENCHMARK(BM_PadMoveOver3000Points)->Unit(benchmark::kMillisecond);

void BM_PadWholeRepaint3000Points(benchmark::State& state) {
    const std::unique_ptr<SignaturePad> pad = benchSignedPad();
    QImage canvas(700, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        pad->render(&canvas, QPoint(), QRegion(pad->rect()), QWidget::DrawWindowBackground);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(3000);
}
BENCHMARK(BM_PadWholeRepaint3000Points)->Unit(benchmark::kMillisecond);

void BM_SignatureExport(benchmark::State& state) {
    const QList<SignatureStroke> strokes = benchSignature();
    for (auto _ : state) benchmark::DoNotOptimize(signature::exportDataUrl(strokes));
}
BENCHMARK(BM_SignatureExport)->Unit(benchmark::kMillisecond);

}  // namespace
