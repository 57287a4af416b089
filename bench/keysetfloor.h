#pragma once
// The floor of a document list, by hand over plain SQLite: the documents of a range read
// through the key's index in pages, by the keyset (number, row) and a limit, every
// column copied out; look-ups that keep the last record read of a file, as the list
// keeps it (a row asking for the record just read reads nothing); a document's lines
// summed through the amounts routine. The text parts of a key are bound as their sort
// keys, so the same indexes serve the same queries as the list's.
//
// A benchmark's floor derives from DocumentPageFloor, prepares its statements and says
// what a highlight reads (follow); the moves are the list's: first and last page, Page
// Down, Page Up, one row down, the locator. The invoice lists' floors add the reads of
// the highlighted invoice (InvoiceRowFloor).

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "invoices/amounts.h"
#include "platform/core/text.h"
#include "sqlitefloor.h"

namespace bench {

// One value a statement binds: a number, or bytes (a text's sort key).
using Bound = RawValue;
inline Bound num(std::int64_t n) { return n; }
inline Bound sortKey(const QString& text) { return Blob{platform::sortKeySlovenianNoCase(text).toStdString()}; }

// A key's column list with "{0}" after each column, written out in one direction
// (`by` is "" or " DESC").
inline std::string keyOrder(std::string key, const std::string& by)
{
    for (std::size_t at; (at = key.find("{0}")) != std::string::npos;)
        key.replace(at, 3, by);
    return key;
}

class KeysetFloor : public SqliteFloor {
public:
    using SqliteFloor::SqliteFloor;

protected:
    // A look-up that keeps the last key it read by.
    struct Lookup {
        sqlite3_stmt* statement = nullptr;
        std::optional<std::vector<Bound>> last;
        bool found = false;
        std::vector<std::string> cells;
    };

    static int bindAll(sqlite3_stmt* s, const std::vector<Bound>& values, int at = 1)
    {
        for (const Bound& v : values)
            bind(s, at++, v);
        return at;
    }
    // The record of a look-up by its key: read only when the key is another than the
    // last one's.
    void lookUp(Lookup& l, const std::vector<Bound>& key)
    {
        if (l.last && *l.last == key)
            return;
        bindAll(l.statement, key);
        l.found = sqlite3_step(l.statement) == SQLITE_ROW;
        if (l.found)
            copyRow(l.statement, l.cells);
        sqlite3_reset(l.statement);
        l.last = key;
    }
    static std::int64_t integerOf(const Lookup& l, int column)
    {
        return l.found ? std::strtoll(l.cells[std::size_t(column)].c_str(), nullptr, 10) : 0;
    }
    // The rows of a page statement `s`: `range` and then `keyset` bound, then `limit`
    // (none read when it is not above 0); every column of each row copied out and the
    // row made of the statement by `make`.
    template <typename Make>
    auto pageRows(sqlite3_stmt* s, const std::vector<Bound>& range, const std::vector<Bound>& keyset, int limit,
                  Make&& make) -> std::vector<decltype(make(s))>
    {
        std::vector<decltype(make(s))> out;
        if (limit <= 0)
            return out;
        int at = bindAll(s, range);
        at = bindAll(s, keyset, at);
        sqlite3_bind_int(s, at, limit);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            copyRow(s, cells_);
            out.push_back(make(s));
        }
        check(rc);
        sqlite3_reset(s);
        return out;
    }
    // The amount lines of the bound statement `s` (every row copied out first), then
    // reset; `columns` are the places of quantity, price, discount, rate, reverse rate
    // and cost price.
    std::vector<invoices::AmountLine> amountLines(sqlite3_stmt* s, const std::vector<int>& columns)
    {
        std::vector<invoices::AmountLine> lines;
        while (sqlite3_step(s) == SQLITE_ROW) {
            copyRow(s, cells_);
            invoices::AmountLine l;
            l.quantity = decimalAt(s, columns[0], 3);
            l.price = decimalAt(s, columns[1], 6);
            l.discount = decimalAt(s, columns[2], 2);
            l.rate = decimalAt(s, columns[3], 2);
            l.reverseRate = decimalAt(s, columns[4], 2);
            l.costPrice = decimalAt(s, columns[5], 6);
            lines.push_back(l);
        }
        sqlite3_reset(s);
        return lines;
    }

    std::vector<std::string> cells_;
};

class DocumentPageFloor : public KeysetFloor {
public:
    struct Row {
        std::int64_t id = 0;
        std::int64_t number = 0;
        std::int64_t partner = 0;
        std::int64_t rep = 0;
    };

    DocumentPageFloor(const QString& database, int pageRows) : KeysetFloor(database), pageRows_(pageRows) {}

    // The moves; each ends with follow() of the row then highlighted.
    // The first page, its first row highlighted.
    void first()
    {
        page_ = rows(first_, {}, pageRows_);
        follow(0);
    }
    // The last page, its last row highlighted.
    void last()
    {
        std::vector<Row> rows = this->rows(last_, {}, pageRows_);
        page_.assign(rows.rbegin(), rows.rend());
        follow(int(page_.size()) - 1);
    }
    // The page after the last row, the highlighted place kept (the last row at the end).
    void pageDown()
    {
        if (page_.empty())
            return;
        std::vector<Row> more = rows(after_, keyset(page_.back()), pageRows_);
        const bool atEnd = int(more.size()) < pageRows_;
        page_.insert(page_.end(), more.begin(), more.end());
        if (int(page_.size()) > pageRows_)
            page_.erase(page_.begin(), page_.begin() + (int(page_.size()) - pageRows_));
        follow(atEnd ? int(page_.size()) - 1 : highlighted_);
    }
    // The page before the first row, joined to the page as far as it was short (at the
    // range's start), the highlighted place kept (the first row at the start).
    void pageUp()
    {
        if (page_.empty())
            return;
        std::vector<Row> more = rows(before_, keyset(page_.front()), pageRows_);
        const bool atStart = int(more.size()) < pageRows_;
        page_.insert(page_.begin(), more.rbegin(), more.rend());
        if (int(page_.size()) > pageRows_)
            page_.resize(std::size_t(pageRows_));
        follow(atStart ? 0 : highlighted_);
    }
    // One row down within the page.
    void down() { follow(highlighted_ + 1 < int(page_.size()) ? highlighted_ + 1 : highlighted_); }
    // The page at the first number at or after `number`, filled from before it when the
    // range ends first; that row highlighted.
    void locate(std::int64_t number)
    {
        std::vector<Row> after = rows(atOrAfter_, {num(number)}, pageRows_);
        std::vector<Row> before = after.empty() ? rows(last_, {}, pageRows_)
                                                : rows(before_, keyset(after.front()), pageRows_ - int(after.size()));
        page_.assign(before.rbegin(), before.rend());
        const int highlighted = after.empty() ? int(page_.size()) - 1 : int(page_.size());
        page_.insert(page_.end(), after.begin(), after.end());
        follow(highlighted);
    }

    // The numbers of the page's rows.
    std::vector<std::int64_t> pageNumbers() const
    {
        std::vector<std::int64_t> out;
        for (const Row& r : page_)
            out.push_back(r.number);
        return out;
    }
    int highlighted() const { return highlighted_; }

protected:
    virtual ~DocumentPageFloor() = default;
    // Row `index` highlighted (highlighted_ set): what the list reads for it.
    virtual void follow(int index) = 0;

    // Prepares the page statements over `select` ("SELECT * FROM ... WHERE" and the range's
    // conditions, bound from range_) in the order of `key` (see keyOrder), whose last two
    // columns are "STEVILKADOKUMENTA" and "zv_row". A row's partner and representative are
    // read from `partnerColumn` and `repColumn` (-1: none).
    void preparePages(const std::string& select, const std::string& key, int partnerColumn, int repColumn = -1)
    {
        const std::string forward = " ORDER BY " + keyOrder(key, "") + " LIMIT ?";
        const std::string backward = " ORDER BY " + keyOrder(key, " DESC") + " LIMIT ?";
        first_ = prepare(select + forward);
        last_ = prepare(select + backward);
        after_ = prepare(select + " AND (\"STEVILKADOKUMENTA\", \"zv_row\") > (?, ?)" + forward);
        before_ = prepare(select + " AND (\"STEVILKADOKUMENTA\", \"zv_row\") < (?, ?)" + backward);
        atOrAfter_ = prepare(select + " AND \"STEVILKADOKUMENTA\" >= ?" + forward);
        numberColumn_ = columnIn(select, "STEVILKADOKUMENTA");
        partnerColumn_ = partnerColumn;
        repColumn_ = repColumn;
    }

    std::vector<Bound> range_;
    std::vector<Row> page_;
    int highlighted_ = -1;

private:
    static std::vector<Bound> keyset(const Row& r) { return {num(r.number), num(r.id)}; }
    int columnIn(const std::string& select, const char* column)
    {
        const std::size_t from = select.find("FROM \"") + 6;
        return columnOf(select.substr(from, select.find('"', from) - from), column);
    }
    // Rows of the range after the bound keyset values, up to `limit`.
    std::vector<Row> rows(sqlite3_stmt* s, const std::vector<Bound>& keyset, int limit)
    {
        return pageRows(s, range_, keyset, limit, [this](sqlite3_stmt* r) {
            return Row{sqlite3_column_int64(r, 0), sqlite3_column_int64(r, numberColumn_),
                       partnerColumn_ < 0 ? 0 : sqlite3_column_int64(r, partnerColumn_),
                       repColumn_ < 0 ? 0 : sqlite3_column_int64(r, repColumn_)};
        });
    }

    int pageRows_;
    sqlite3_stmt *first_ = nullptr, *last_ = nullptr, *after_ = nullptr, *before_ = nullptr, *atOrAfter_ = nullptr;
    int numberColumn_ = 0, partnerColumn_ = -1, repColumn_ = -1;
};

// What an invoice list reads for its highlighted invoice, by hand, on top of a floor
// `Base` (a KeysetFloor): the invoice's delivery notes and line page when another invoice
// is highlighted (followInvoice); what the window then shows (showInvoiceRows): each
// note's header and each line's product (by its code's sort key) and unit looked up; and
// the invoice's lines summed by the amounts routine when they are another invoice's
// (showTotals). Notes and lines are read a page of `pageRows` at a time.
template <class Base>
class InvoiceRowFloor : public Base {
public:
    const std::vector<std::int64_t>& linePositions() const { return linePositions_; }
    const platform::Decimal& total() const { return total_; }

protected:
    using typename Base::Lookup;

    // An invoice: its sales type, kind and number, and what tells it from another one
    // (its number, or its row where numbers repeat across kinds).
    struct Invoice {
        QString sales;
        std::int64_t kind = 0;
        std::int64_t number = 0;
        std::int64_t identity = 0;
    };

    template <typename... Args>
    explicit InvoiceRowFloor(int pageRows, Args&&... args) : Base(std::forward<Args>(args)...), pageRows_(pageRows)
    {
        notes_ = this->prepare("SELECT * FROM \"racdob\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND "
                               "\"zv_sortnc_RACOZNAKADOKUMENTA\" = ? AND \"RACVRSTAPROMETA\" = ? AND "
                               "\"RACSTEVILKADOKUMENTA\" = ? ORDER BY \"STEVILKADOKUMENTA\", \"zv_row\" LIMIT ?");
        note_.statement =
            this->prepare("SELECT * FROM \"dokument\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
                          "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ? AND "
                          "\"STEVILKADOKUMENTA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofInvoice = "SELECT * FROM \"racprome\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND "
                                      "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ? AND "
                                      "\"STEVILKADOKUMENTA\" = ? ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\"";
        lines_ = this->prepare(ofInvoice + " LIMIT ?");
        sums_ = this->prepare(ofInvoice);
        product_.statement =
            this->prepare("SELECT * FROM \"artikli\" WHERE \"zv_sortnc_EAN\" = ? ORDER BY \"zv_row\" LIMIT 1");
        unit_.statement = this->prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        noteColumns_ = {this->columnOf("racdob", "ENOTA"), this->columnOf("racdob", "VRSTAPROMETA"),
                        this->columnOf("racdob", "STEVILKADOKUMENTA")};
        positionColumn_ = this->columnOf("racprome", "POSTAVKADOKUMENTA");
        eanColumn_ = this->columnOf("racprome", "EAN");
        unitColumn_ = this->columnOf("artikli", "MERSKAENOTA");
        for (const char* c :
             {"KOLICINA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV", "STOPNJADDVOBR", "NABAVNACENA"})
            amountColumns_.push_back(this->columnOf("racprome", c));
    }

    // Row `index` of `page`; none past the page.
    template <typename Row>
    static const Row* rowAt(const std::vector<Row>& page, int index)
    {
        return index >= 0 && index < int(page.size()) ? &page[std::size_t(index)] : nullptr;
    }
    // What the window shows of a page of invoices: each row's customer (looked up by
    // `partner`) and the followed invoice's rows. The highlighted row, if any.
    template <typename Row>
    const Row* showPage(const std::vector<Row>& page, int highlighted, Lookup& partner)
    {
        for (const Row& r : page)
            this->lookUp(partner, {num(r.partner)});
        showInvoiceRows();
        return rowAt(page, highlighted);
    }

    // The invoice highlighted: its notes and line page, when it is another invoice.
    void followInvoice(const Invoice& invoice)
    {
        if (invoice.identity == linesOf_)
            return;
        linesOf_ = invoice.identity;
        noteKeys_.clear();
        int at = this->bindAll(notes_, keyOf(invoice));
        sqlite3_bind_int(notes_, at, pageRows_);
        while (sqlite3_step(notes_) == SQLITE_ROW) {
            this->copyRow(notes_, this->cells_);
            noteKeys_.push_back({sortKey(invoice.sales), num(sqlite3_column_int64(notes_, noteColumns_[0])),
                                 sortKey(QStringLiteral("I")), num(sqlite3_column_int64(notes_, noteColumns_[1])),
                                 num(sqlite3_column_int64(notes_, noteColumns_[2]))});
        }
        sqlite3_reset(notes_);
        lineEans_.clear();
        linePositions_.clear();
        at = this->bindAll(lines_, keyOf(invoice));
        sqlite3_bind_int(lines_, at, pageRows_);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            this->copyRow(lines_, this->cells_);
            lineEans_.push_back(this->cells_[std::size_t(eanColumn_)]);
            linePositions_.push_back(sqlite3_column_int64(lines_, positionColumn_));
        }
        sqlite3_reset(lines_);
    }
    // The followed invoice's notes' headers, its lines' products and their units.
    void showInvoiceRows()
    {
        for (const std::vector<Bound>& key : noteKeys_)
            this->lookUp(note_, key);
        for (const std::string& ean : lineEans_) {
            this->lookUp(product_, {sortKey(QString::fromStdString(ean))});
            if (product_.found)
                this->lookUp(unit_, {num(Base::integerOf(product_, unitColumn_))});
        }
    }
    // The totals of `invoice`, summed when they are another invoice's.
    void showTotals(const Invoice& invoice)
    {
        if (invoice.identity == totalsOf_)
            return;
        totalsOf_ = invoice.identity;
        this->bindAll(sums_, keyOf(invoice));
        total_ = invoices::documentAmounts(this->amountLines(sums_, amountColumns_)).gross;
    }

    platform::Decimal total_;

private:
    static std::vector<Bound> keyOf(const Invoice& invoice)
    {
        return {sortKey(invoice.sales), sortKey(QStringLiteral("F")), num(invoice.kind), num(invoice.number)};
    }

    int pageRows_;
    sqlite3_stmt *notes_ = nullptr, *lines_ = nullptr, *sums_ = nullptr;
    Lookup note_, product_, unit_;
    int positionColumn_ = 0, eanColumn_ = 0, unitColumn_ = 0;
    std::vector<int> noteColumns_, amountColumns_;
    std::int64_t linesOf_ = -1, totalsOf_ = -1;
    std::vector<std::vector<Bound>> noteKeys_;
    std::vector<std::string> lineEans_;
    std::vector<std::int64_t> linePositions_;
};

}  // namespace bench
