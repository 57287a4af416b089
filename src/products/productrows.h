#pragma once
// What the product lists show beside a product's own fields: the names of its unit,
// VAT rate, group and subgroup, read from their code lists for each row (a code with
// no entry in its code list shows empty), and the display fields of the highlighted
// product under a list.
//
// The reads go beside the window's own buffers of the code lists (shell::readAside),
// so a list never disturbs a form or lookup that uses the same files.

#include <QString>

#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/ui/list.h"

namespace products {

// Column values of a product row (`product` holds ARTIKLI's fields); no value when
// the code list has no entry for the code.
platform::data::Value unitName(platform::data::DataContext& data, const platform::data::Record& product);
platform::data::Value vatRate(platform::data::DataContext& data, const platform::data::Record& product);
platform::data::Value groupName(platform::data::DataContext& data, const platform::data::Record& product);
platform::data::Value subgroupName(platform::data::DataContext& data, const platform::data::Record& product);

// The display fields under a list, as shown for one product.
struct ProductDisplay {
    QString unit;          // "Merska enota:" SFEM:NAZIVEM
    QString vatCode;       // "DDV:" ARTIKLI:DAVEK ("@n2B")
    QString vatRate;       // SFDDV:STOPNJADDV ("@n8`2~ %~"), empty without a rate
    QString subgroup;      // "Podskupina:" ARTIKLI:PODSKUPINA ("@n4B")
    QString subgroupName;  // SFPODGRU:NAZIV
};
ProductDisplay productDisplay(platform::data::DataContext& data, const platform::data::Record& product);

// The panel of those fields under a product list (the highlighted row's product).
platform::ui::ListPanel productDisplayPanel();

}  // namespace products
