#pragma once
// The names of the options that the windows of the sales-report menu keep in their
// contexts' values (the old globals' names), and the invoice the menu was started for.

#include <QString>
#include <QVariantMap>

#include "invoices/invoicelistactions.h"

namespace reports::key {
inline const QString OdDatuma = QStringLiteral("GLO:OdDatuma");
inline const QString DoDatuma = QStringLiteral("GLO:DoDatuma");
inline const QString NazivIzpisa = QStringLiteral("GLO:NAZIVIZPISA");
inline const QString NazivIzpisaII = QStringLiteral("GLO:NAZIVIZPISAII");
inline const QString OdSifreStranke = QStringLiteral("GLO:OdSifreStranke");
}  // namespace reports::key
