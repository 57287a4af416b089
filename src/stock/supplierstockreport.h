#pragma once
// The prints of a supplier's stock over the rows its preparation left in WZALOGA (read
// in the order of WZALOGA:ENOTAKLJUC):
// - IzpisZalogeDobavitelja: a line per product (warehouse, code, name, quantity, last
//   purchase price, value) and the total value;
// - IzpisZalogeMerkotinjaDobavitelja: the same lines by product group ("Skupina"), each
//   group closed by its name and value, then the total.
// The title of each run is "Zaloga izdelkov za izbranega dobavitelja: " with the
// supplier's name, the warehouse and its name, built per run. An empty work file still
// prints its one page with the headings and a blank total.

#include <cstdint>

#include <QString>

#include "platform/report/reportrun.h"

namespace stock {

inline const QString kIzpisZalogeDobavitelja = QStringLiteral("IzpisZalogeDobavitelja");
inline const QString kIzpisZalogeMerkotinjaDobavitelja = QStringLiteral("IzpisZalogeMerkotinjaDobavitelja");

// What a print of the supplier stock is handed by its list.
struct SupplierPrint {
    std::uint16_t warehouse = 0;
    std::uint32_t supplier = 0;
    QString supplierName;
    bool byGroups = false;  // the rows' ENOTA holds the product group
};

QString supplierStockTitle(const QString& supplierName, std::uint16_t warehouse, const QString& warehouseName);

platform::report::ReportProcedure izpisZalogeDobavitelja(const SupplierPrint& print);
platform::report::ReportProcedure izpisZalogeMerkotinjaDobavitelja(const SupplierPrint& print);

}  // namespace stock
