/*
 * Keeps the print options between openings, derives what an opening shows and decides which layout
 * a print starts. lastPrintOptions fills one kept copy from the global settings on first use;
 * openingState works on a copy of the options it is given, so the kept ones change only through
 * the reference. chooseLayout turns setting and options into a Layout, and layoutProcedure gives
 * its name.
 */
#include "invoiceprint/printoptions.h"

#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "shell/globals.h"

namespace invoiceprint {

namespace {

const QString kIzpisi = QStringLiteral("IZPISI");

std::optional<PrintOptions>& kept()
{
    static std::optional<PrintOptions> options;
    return options;
}

}  // namespace

PrintOptions& lastPrintOptions()
{
    // The globals are read only while nothing is kept, so later changes to them do not show until
    // resetPrintOptions.
    if (!kept()) {
        const shell::Globals& g = shell::globals();
        PrintOptions o;
        o.predogled = g.PREDOGLEDRACUNA != 0;
        o.brezSklica = g.BREZSKLICAINKODENAMENA != 0;
        o.angl = g.ANGL != 0;
        o.pdf = g.PDFDEFAULTIZPIS != 0;
        // Zero means not chosen yet here and in kateriTrr; openingState turns them into 2 copies
        // and account 1.
        o.copies = 0;
        o.kateriTrr = 0;
        kept() = o;
    }
    return *kept();
}

// A reference obtained earlier from lastPrintOptions is invalid after this.
void resetPrintOptions() { kept().reset(); }

OpeningState openingState(const invoices::PrintCall& call, const InvoiceFacts& invoice, const PrintOptions& last,
                          const shell::Globals& settings)
{
    OpeningState s;
    PrintOptions& o = s.options;
    o = last;
    o.nacinPlacila = platform::clipped(invoice.paymentWay);
    if (o.nacinPlacila.isEmpty())
        o.nacinPlacila = QStringLiteral("B");
    if (o.copies <= 0)
        o.copies = 2;
    o.abecedno = false;
    if (o.kateriTrr != 1 && o.kateriTrr != 2)
        o.kateriTrr = 1;
    o.sifraOpombe = invoice.noteCode != 0 ? invoice.noteCode : settings.SIFRAOPOMBENARACUNIH;
    // A range only when the caller asks for one.
    o.odSifre = call.rangeTo != 0 ? call.invoice.stevilkaDokumenta : 0;
    // Without a range both ends are set to 0, which clears any range carried over in last.
    o.doSifre = call.rangeTo != 0 ? call.rangeTo : 0;
    s.rangeShown = o.odSifre != 0;
    s.pdfEnabled = settings.PDFDEFAULTIZPIS != 0 && !settings.PDFTISKALNIK.isBlank();
    // PDF overrides the number of copies: a kept 3 becomes 1.
    if (s.pdfEnabled)
        o.copies = 1;
    else
        o.pdf = false;
    s.englishEnabled = o.nacinPlacila == u"D";
    return s;
}

Layout chooseLayout(const QString& layoutSetting, const PrintOptions& options)
{
    const QString setting = platform::clipped(layoutSetting).toUpper();
    if (setting == u"P")
        return options.abecedno ? Layout::Vele1ABC : Layout::Vele1;
    if (setting != u"S")
        return Layout::None;
    // The order sets the priority: alphabetical beats a range, and a range beats the preview
    // choice.
    if (options.abecedno)
        return Layout::Vele2ABC;
    if (options.odSifre != 0)
        return Layout::Range;
    return options.predogled ? Layout::Vele2 : Layout::Vele2NoPreview;
}

QString layoutProcedure(Layout layout)
{
    switch (layout) {
    case Layout::None: return {};
    case Layout::Vele2: return QStringLiteral("IzpisRacunaVele2");
    case Layout::Vele2NoPreview: return QStringLiteral("IzpisRacunaVele2NEpredogled");
    case Layout::Range: return QStringLiteral("IzpisRacunaOdDoVele2");
    case Layout::Vele1: return kVele1;
    case Layout::Vele1ABC: return kVele1ABC;
    case Layout::Vele2ABC: return kVele2ABC;
    }
    return {};
}

void writePreviewKey(platform::Settings& settings, bool preview)
{
    (void)settings.write(kIzpisi, QStringLiteral("PredogledRacuna"), QString::number(preview ? 1 : 0));
}

void writeNoReferenceKey(platform::Settings& settings, bool noReference)
{
    (void)settings.write(kIzpisi, QStringLiteral("BrezSklicaInKodeNamena"), QString::number(noReference ? 1 : 0));
}

void writeEnglishKey(platform::Settings& settings, bool english)
{
    (void)settings.write(kIzpisi, QStringLiteral("DobropisANGL"), QString::number(english ? 1 : 0));
}

}  // namespace invoiceprint
