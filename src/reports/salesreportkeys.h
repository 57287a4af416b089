#pragma once
// The names of the options that the windows of the sales-report menu keep in their
// contexts' values (the old globals' names), and the invoice the menu was started for.

#include <QString>
#include <QVariantMap>

#include "invoices/invoicelistactions.h"
#include "platform/core/dates.h"
#include "platform/report/optionwindow.h"
#include "shell/handover.h"

namespace reports::key {
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
inline const QString NazivIzpisaII = QStringLiteral("GLO:NAZIVIZPISAII");
inline const QString& OdSifreStranke = shell::handover::OdSifreStranke;
}  // namespace reports::key

namespace reports {
// A day the option windows keep among their values (0 when not set).
inline platform::DayNumber dayOption(const QVariantMap& values, const QString& key)
{
    return static_cast<platform::DayNumber>(values.value(key).toLongLong());
}

// The field "Naziv izpisa:" of the menu's option windows: the report's title, `proposal`
// at each opening.
inline platform::report::OptionField reportTitleField(const QString& proposal)
{
    return platform::report::textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100, proposal,
                                       platform::report::OptionOpening::Initial,
                                       QStringLiteral("Spodnja vrstica izpisa 1"));
}
}  // namespace reports
