#pragma once
// The stock reconstruction of a warehouse: RekonstrukcijaZalogIzPrometa rebuilds each
// product's stock record (ZALOGA) and the costs of its lines from its lines, as the line
// check (ProcesPrometTest, stock/linecheck.h), which runs before it, left them.
//
// A product is replayed and written in one transaction: its re-costed lines and its
// stock record land together or not at all, and a posting of another station lands
// wholly before it (and is replayed) or after it (and is applied to the rebuilt record). The replay is live posting's own step
// (stock::stockMove) folded over the product's lines from an empty record in the order
// of DOKPROME:ARTIKELDATUM (date, kind, then the order the lines were added): each line
// moves stock as the variant that posted it did. Lines that live posting never moved
// (stock::movedStock: those of orders and pro-forma invoices, whatever their kind's
// sign) are neither replayed nor re-costed and stay as they are. Average-costed lines dated after the
// warehouse's closed-to date (every one with " Tudi za zaključene mesece") take the
// average of the replay and keep it; the others move at their stored cost. So after a
// run every record and line is what live posting of the remaining lines, each added once
// in that order, leaves; a folder posted that way keeps its lines and figures.
//
// The month slots 1 to 12 take each dated line's quantity and value (quantity x the
// cost it moved at) by its month whatever the year, a line without a date counts in the
// totals only; the balances run over the slots and 13 to 15 repeat 12. Only lines and
// records that change are written; a missing record counts as zeros and is made only
// when a value it would get is not 0.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "platform/core/dates.h"

namespace platform::data {
class DataContext;
}

namespace stock {

struct RebuildOptions {
    std::uint16_t enota = 0;
    QString artikel;                    // blank: every product; else exactly this code
    bool tudiStoritve = false;          // " Tudi za storitev - izdelek": services replay as goods
    bool tudiZakljuceneMesece = false;  // " Tudi za zaključene mesece": every average-costed line re-costed
    std::uint16_t vrstaPrometaLP = 0;   // the own-consumption kind ("Vrsta prometa LP")
};

enum class RebuildOutcome : std::uint8_t {
    Completed,
    Cancelled,       // stopped between products; those done stay done
    Failed,          // a store failure: that product rolled back, its message shown
    UnknownProduct,  // the code names no product: nothing ran
};

struct RebuildResult {
    RebuildOutcome outcome = RebuildOutcome::Completed;
    QString lastProduct;              // the code of the last product done (trailing blanks removed)
    QString lastProductName;          // its short name
    std::int64_t products = 0;        // products done
    std::int64_t recordsWritten = 0;  // stock records written
    std::int64_t linesWritten = 0;    // lines re-costed
};

struct RebuildHooks {
    std::function<bool()> cancelled;
    // Before each product: its short name, products done, products of the catalogue.
    std::function<void(const QString& name, std::int64_t done, std::int64_t total)> progress;
    // For tests: inside a product's transaction, once its lines are read.
    std::function<void(const QString& ean)> linesRead;
};

class RekonstrukcijaZalogIzPrometa {
public:
    explicit RekonstrukcijaZalogIzPrometa(platform::data::DataContext& data) : data_(data) {}
    RebuildResult run(const RebuildOptions& options, const RebuildHooks& hooks = {});

private:
    platform::data::DataContext& data_;
};

}  // namespace stock
