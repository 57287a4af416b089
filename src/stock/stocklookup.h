#pragma once
// The stock routines of the line forms: the stock lookup BranjeZalogeIzdelka (last
// purchase price, stock, ordered quantity and the cost price proposed for the line)
// and the stock check KontrolaZalogePostavke (the warnings " NI ZALOGE" and
// " NI DOVOLJ ZALOGE"). Both read the stock record of the line's warehouse and
// product and hand what they found back to the caller; they write nothing and leave
// the record buffers as they were. A lost connection to the database server is named as
// such (no stop prompt: nothing is wrong with the data), and the read is tried once more
// when the user goes on.

#include <optional>

#include <QString>
#include <QStringList>

#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "stock/postingcontext.h"
#include "stock/stockposting.h"

namespace stock {

enum class LookupVariant : std::uint8_t {
    LineForm,        // a zero cost price takes the average cost; shrinkage is priced at cost
    TerminalImport,  // a zero cost price takes the last purchase price before the average
};

struct StockLookup {
    bool found = false;   // the product has a stock record in the line's warehouse
    bool failed = false;  // the record could not be read (the message was shown); all figures 0
    platform::Decimal zadnjaNabCena;   // last purchase price, 4 places ("Zadnja nab. cena :")
    platform::Decimal zaloga;          // quantity in stock ("Trenutna zaloga:")
    platform::Decimal narocenaZaloga;  // ordered quantity
    platform::Decimal vrednostZaloge;  // value of the stock
    // The cost price proposed for the line (DOKPROME:NABAVNACENA): given when the
    // line's is 0, and under the shrinkage kind every time.
    std::optional<platform::Decimal> nabavnaCena;
    // Under the shrinkage kind the line is priced at cost (DOKPROME:PRODAJNACENABREZDDV).
    std::optional<platform::Decimal> prodajnaCenaBrezDDV;
};

// What the lookup shows when the stock record cannot be read: the title, the text the
// error's code and text follow, and the buttons. A form that says it in its own words
// gives its own.
struct StockReadFailureText {
    QString title;
    QString text = QStringLiteral(" Napaka pri branju zaloge !|| ");
    QStringList buttons;
};

// `line` is the line being entered (DOKPROME).
StockLookup BranjeZalogeIzdelka(platform::data::DataContext& data, const platform::data::Record& line,
                                const PostingContext& context, LookupVariant variant = LookupVariant::LineForm,
                                const StockReadFailureText& failureText = {});

struct StockCheck {
    bool warned = false;  // a warning was shown (it does not stop the entry)
    bool failed = false;  // the record could not be read (message and stop prompt, or the lost connection, shown)
    bool ended = false;   // the user chose to end the program at the stop prompt
    QString title;        // the warning shown: " NI ZALOGE", " NI DOVOLJ ZALOGE"
    QString text;
};

// `quantityAtOpening`: the line's quantity when the form opened (a change).
StockCheck KontrolaZalogePostavke(platform::data::DataContext& data, const platform::data::Record& line,
                                  PostingRequest request, const platform::Decimal& quantityAtOpening,
                                  const PostingContext& context);

}  // namespace stock
