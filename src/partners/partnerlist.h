#pragma once
// The partner list BrowseSFPARTN (SFPARTN): every business partner, customers and
// suppliers alike, and the partner picker of the program. Partners are added,
// changed and deleted through the partner form UpdateSFPARTN; the toolbar button
// "PARTNERJI" starts the list on its own.
//
// Under the list: the highlighted partner's telephones, e-invoice mark and VAT status,
// the legend of the rating colours, the firm ("ZA FIRMO:"), its contacts and its bank
// accounts (whose buttons call UpdateSFPARRA). Its own buttons: " PO VSEBINI" (the
// search, a window of its own), "I&ZPIS      [F5]" (OknoIzpisaPartnerji),
// " FAKTURE      [F9]" (IzborDatuma, then the invoices of the highlighted partner)
// and "NASLOVI   na A4" (IzpisNaslovaKupcaA4).
//
// A caller picks a partner in its own context with the select request,
//     BrowseSFPARTN(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen partner is in the context's SFPARTN record buffer and
// the chosen-partner globals (IzbraniDobavitelj, SifraIzbranegaPartnerja,
// NazivIzbranegaPartnerja) hold its code and name; a cancelled pick leaves code 0 and
// an empty name in them, so that nobody acts on a partner that was not chosen. A
// plain list leaves its highlighted partner in them when it closes.

#include <cstdint>

#include <QStringView>

#include "platform/ui/list.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace partners {

// The invoices of one customer, which F9 opens by this name once the invoices part has
// installed it (shell/calledprocedures.h), in the list's context with the partner and
// the period confirmed in IzborDatuma in its values ("GLO:OdSifreStranke",
// "GLO:OdDatuma", "GLO:DoDatuma"). Until then F9 and its button are disabled.
inline constexpr QStringView kInvoicesOfCustomer = u"BrowseRACUNIKupec";

const platform::ui::ListDeclaration& browseSFPARTNList();

// The last supplier code (highest code up to 499, 0 when none) and the last customer
// code (highest code up to 99999, never below 9999) in use, read in `data`'s SFPARTN
// without moving its buffer.
struct LastPartnerCodes {
    std::uint32_t supplier = 0;
    std::uint32_t customer = 9999;
};
LastPartnerCodes lastPartnerCodes(platform::data::DataContext& data);

// Window procedure: the list called in the caller's context (a plain list, a picker
// with Request::Select, without insert, change and delete with Request::View).
void BrowseSFPARTN(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseSFPARTN(platform::ui::WindowContext& context);

// Makes the toolbar button "PARTNERJI" start the list.
void installPartnerListProcedure();

}  // namespace partners
