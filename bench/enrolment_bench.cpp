// The enrolment's waiver and signature on the UI thread:
// - the filled waiver of a 40 KB template holding 300 placeholders, as the
//   document step recomputes it on every keystroke (target: under 1 ms);
// - the signature pad repainted with a 3,000-point signature, as on every
//   pointer move (no cache; target: under 4 ms a move);
// - the export of that signature as the 600 x 200 PNG (target: under 30 ms).
//
//   movara-enrolment-bench --benchmark_counters_tabular=true

#include "services/staff_enrolment.h"
#include "widgets/waiver_signing_screen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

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

void BM_PadRepaint3000Points(benchmark::State& state) {
    const QList<SignatureStroke> strokes = benchSignature();
    QImage canvas(700, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(SignaturePad::padFill());
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        SignaturePad::paintStrokes(p, QSizeF(700, 300), strokes, {}, SignaturePad::inkColor());
        p.end();
        benchmark::ClobberMemory();
    }
    state.counters["points"] = 3000;
}
BENCHMARK(BM_PadRepaint3000Points)->Unit(benchmark::kMillisecond);

void BM_SignatureExport(benchmark::State& state) {
    const QList<SignatureStroke> strokes = benchSignature();
    for (auto _ : state) benchmark::DoNotOptimize(signature::exportDataUrl(strokes));
}
BENCHMARK(BM_SignatureExport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
