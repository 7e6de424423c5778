// Encoding QR codes with libqrencode. Part of the QR module (core/modules),
// loaded the first time a code is drawn.

#include "utils/qr_code.h"

#include <qrencode.h>

// level: 0 for L, 1 for M.
extern "C" Q_DECL_EXPORT bool movaraEncodeQrAt(const QByteArray& bytes, int level, QrModules& out) {
    // 8-bit mode: the bytes as given, no guessing of numeric or kanji runs.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     level == 0 ? QR_ECLEVEL_L : QR_ECLEVEL_M);
    if (!code) return false;
    out.width = code->width;
    out.dark.resize(qsizetype(code->width) * code->width);
    for (int i = 0; i < code->width * code->width; ++i) out.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return true;
}
