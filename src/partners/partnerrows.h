#pragma once
// What the partner list and the partner search show alike: the values of a partner
// row (post code, post office, VAT identification), the colours of bad ratings, and
// the panel under the list with the highlighted partner's telephones, e-invoice
// mark, VAT status and the legend of the colours.

#include <QColor>
#include <QString>

#include "platform/ui/list.h"

namespace partners {

// Rating 5 (business blocked) and 4 (non-payer): the row's background, and the
// selection's.
inline const QColor kBlockedBackground{253, 165, 157};
inline const QColor kBlockedSelected{255, 0, 0};
inline const QColor kNonPayerBackground{241, 209, 150};
inline const QColor kNonPayerSelected{208, 149, 38};

// The colours of a partner's rated columns (black on the rating's background, white on
// its selection colour while highlighted; the list's default for any other rating).
platform::ui::CellColours ratingColours(const platform::data::Record& partner);
platform::ui::ListColumn rated(platform::ui::ListColumn column);

// The name of the post office of a country and post code, empty when there is none;
// the context's SFPTT buffer is left as it was.
QString postOfficeNameOf(platform::data::DataContext& data, const platform::data::Value& country,
                         const platform::data::Value& postCode);
// The name of the partner's post office (its country and post code), empty when there
// is none; the context's SFPTT buffer is left as it was.
platform::data::Value postOfficeName(platform::data::DataContext& data, const platform::data::Record& partner);
// The order of partners by the name of their post office (a click on that column's heading).
platform::ui::RelatedField postOfficeOrder();
// The post code as the number it stands for (0, shown blank, when it is not one).
platform::data::Value postCodeNumber(const platform::data::Record& partner);
// The VAT identification: the country mark (two places) and the tax number.
platform::data::Value vatId(const platform::data::Record& partner);

// The contacts of the highlighted partner (SFPAROS by SFPAROS:SIFRAKLJUC, an
// incremental locator on the department) under a partner list, display only, with
// the list's own columns; kept in the list's settings section as list 2.
platform::ui::ListDeclaration partnerContacts(const QString& procedure, std::vector<platform::ui::ListColumn> columns);

// Names of the panel's controls (QObject::objectName), for tests and the view.
namespace panelname {
inline const QString Telefon = QStringLiteral("TELEFON");
inline const QString Telefon2 = QStringLiteral("TELEFON2");
inline const QString Telefaks = QStringLiteral("TELEFAKS");
inline const QString ERacun = QStringLiteral("SIFRAKIS");
inline const QString Zavezanec = QStringLiteral("DDV");
inline const QString ZaFirmo = QStringLiteral("NAZIVFIRME");
}  // namespace panelname

// The panel under a partner list: "Telefon:", "Telefon - GSM:", "Telefaks:", the check
// box `eRacunCaption` on SFPARTN:SIFRAKIS, the option "Zavezanec" ("Da", "Ne",
// "Pavšal") on SFPARTN:DDV, all for display only, and the legend "Neplačnik" and
// "Blokada"; with `firm`, "ZA FIRMO:" and the firm's name.
enum class FirmLine : std::uint8_t { Without, Shown };
platform::ui::ListPanel partnerPanel(const QString& eRacunCaption, FirmLine firm);

}  // namespace partners
