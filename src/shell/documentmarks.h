#pragma once
// The codes that tell documents and their stock movement apart, named once for every
// subsystem: the document marks (OZNAKADOKUMENTA of DOKUMENT, RACUNI, SFVRPROM, and the
// source mark VHODOZNAKADOKUMENTA of invoice lines), the stock signs (PROMETNAZALOGO)
// and the transaction kinds (VRSTAPROMETA) the program itself names. Settings that
// choose a mark or kind keep their keys; these are their defaults.

#include <cstdint>

#include <QString>

namespace shell {

namespace marks {
inline const QString kReceipt = QStringLiteral("N");       // goods receipt, also a return to the supplier
inline const QString kDeliveryNote = QStringLiteral("I");  // delivery note (an issue from stock)
inline const QString kInvoice = QStringLiteral("F");       // invoice
inline const QString kProforma = QStringLiteral("P");      // pro-forma invoice and advance invoice
inline const QString kOrder = QStringLiteral("L");         // supplier order
}  // namespace marks

namespace signs {
inline const QString kIn = QStringLiteral("+");   // the line adds to stock
inline const QString kOut = QStringLiteral("-");  // the line takes from stock
}  // namespace signs

namespace kinds {
inline constexpr std::uint16_t kReceipt = 11;         // goods receipt from a supplier
inline constexpr std::uint16_t kReturn = 13;          // return to a supplier (mark "N", sign "+")
inline constexpr std::uint16_t kTransfer = 16;        // transfer between warehouses
inline constexpr std::uint16_t kDeliveryNote = 31;    // delivery note to a customer
inline constexpr std::uint16_t kWholesaleIssue = 33;  // wholesale issue; a retail note line of it is a fault
inline constexpr std::uint16_t kOrder = 41;           // supplier order
inline constexpr std::uint16_t kInvoice = 51;         // invoice
inline constexpr std::uint16_t kProforma = 71;        // pro-forma invoice
inline constexpr std::uint16_t kAdvanceInvoice = 72;  // advance invoice

// A kind as a settings file writes it, for the default of a setting.
inline QString text(std::uint16_t kind)
{
    return QString::number(kind);
}
}  // namespace kinds

}  // namespace shell
