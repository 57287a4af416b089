#include "platform/report/barcode.h"

#include <algorithm>
#include <memory>

#include <zint.h>

#include "platform/report/ondemandlibrary.h"

namespace platform::report {

namespace {

// The barcode library's calls, loaded with the first barcode drawn (not at the
// program's start).
struct ZintCalls {
    decltype(&ZBarcode_Create) create = nullptr;
    decltype(&ZBarcode_Delete) remove = nullptr;
    decltype(&ZBarcode_Encode_and_Buffer_Vector) encode = nullptr;
    QString error;  // empty when every call was found
};

const ZintCalls& zint()
{
    static const ZintCalls calls = [] {
        static const OnDemandLibrary library(ZV_ZINT_SONAME);
        ZintCalls c;
        c.create = library.function<decltype(ZBarcode_Create)>("ZBarcode_Create");
        c.remove = c.create ? library.function<decltype(ZBarcode_Delete)>("ZBarcode_Delete") : nullptr;
        c.encode = c.remove ? library.function<decltype(ZBarcode_Encode_and_Buffer_Vector)>(
                                  "ZBarcode_Encode_and_Buffer_Vector")
                            : nullptr;
        if (!c.encode)
            c.error = library.error();
        return c;
    }();
    return calls;
}

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { zint().remove(symbol); }
};

Qt::Alignment textAlignment(int halign)
{
    switch (halign) {
    case 1: return Qt::AlignLeft;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

}  // namespace

PageBarcode makeBarcode(BarcodeType type, const QString& data, const QRectF& placeGiven, double module,
                        Qt::Alignment alignment)
{
    QRectF place = placeGiven;
    PageBarcode code;
    code.place = place;
    code.type = type;
    code.data = data;

    const ZintCalls& calls = zint();
    if (!calls.error.isEmpty()) {
        code.error = calls.error;
        return code;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(calls.create());
    if (!symbol) {
        code.error = QStringLiteral("out of memory");
        return code;
    }
    symbol->symbology = type == BarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE39;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 1;
    const QByteArray bytes = data.toUtf8();
    const int result = calls.encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    const zint_vector* vector = symbol->vector;
    if (result >= ZINT_ERROR || !vector || vector->width <= 0 || vector->height <= 0) {
        code.error = QString::fromUtf8(symbol->errtxt);
        return code;
    }

    // The narrowest bar is one module of the symbol, in the library's vector units.
    double narrowest = 0;
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        if ((r->colour <= 0 || r->colour == 7) && r->width > 0 && (narrowest == 0 || r->width < narrowest))
            narrowest = r->width;
    }
    if (module > 0 && narrowest > 0 && vector->width / narrowest * module < place.width()) {
        const double width = vector->width / narrowest * module;
        const double spare = place.width() - width;
        const double left = alignment & Qt::AlignHCenter ? spare / 2 : (alignment & Qt::AlignRight ? spare : 0);
        place = QRectF(place.left() + left, place.top(), width, place.height());
        code.place = place;
    }
    // The symbol is stretched into the place, its digits at the scale of its width (as
    // the library draws them beside its bars) while they take at most 2/5 of the height:
    // a low place shortens the bars, not the digits. Below the shortest bar's end (the
    // digits' band, with the longer guard bars of EAN-13) the height scales as the digits.
    const double sx = place.width() / vector->width;
    double split = vector->height;  // the bars' end, in the library's units
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        if ((r->colour <= 0 || r->colour == 7) && r->height > 0)
            split = std::min(split, double(r->y + r->height));
    const double band = vector->height - split;
    const double ty =
        band > 0 ? std::max(std::min(sx, 0.4 * place.height() / band), std::min(sx, place.height() / vector->height))
                 : place.height() / vector->height;
    const double sy = split > 0 ? (place.height() - band * ty) / split : ty;
    const auto y = [&](double units) {
        return place.top() + (units <= split ? units * sy : split * sy + (units - split) * ty);
    };
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)  // only the foreground (and black) are bars
            continue;
        const double top = y(r->y);
        code.bars.emplace_back(place.left() + r->x * sx, top, r->width * sx, y(r->y + r->height) - top);
    }
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        code.texts.push_back({QPointF(place.left() + s->x * sx, y(s->y)), textAlignment(s->halign), s->fsize * ty,
                              QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)});
    }
    return code;
}

}  // namespace platform::report
