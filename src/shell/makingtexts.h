#pragma once
// The texts the windows that make one document from another share (the cancelling
// delivery note, a goods receipt handed on to an issue or into another warehouse).

#include <QString>

namespace shell::making {
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO");
inline const QString kRetry = QStringLiteral("|| Prekinite postopek in poskusite kasneje !|");
// A new document dated before the one it is made from.
inline const QString kEarlierDate =
    QStringLiteral(" Datum dokumenta je manjši od datuma| dobavnice, ki jo želite stornirati !");
}  // namespace shell::making
