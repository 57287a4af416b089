// The lists whose headings sort on a click, walked in one table: each heading sorts or
// not as the list's description says, and a column of the list's own text shows its rows
// in the Slovenian order (č after c, š after s, ž after z, case aside), both ways, on a
// small fixture that puts such texts into every text field of the list's file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "codelists/codelistwindows.h"
#include "codelists/notes.h"
#include "codelists/purposecodes.h"
#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/vatrates.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "exchange/readings.h"
#include "invoices/invoicelist.h"
#include "invoices/paymentlist.h"
#include "partners/bankbic.h"
#include "partners/banks.h"
#include "partners/banksissuer.h"
#include "partners/contracts.h"
#include "partners/countries.h"
#include "partners/partnerlist.h"
#include "partners/partnersearch.h"
#include "partners/postoffices.h"
#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "platform/data/layout.h"
#include "platform/ui/listcontroller.h"
#include "products/productselect.h"
#include "proforma/proformaconversionwindows.h"
#include "proforma/proformalist.h"
#include "purchasing/purchasereports.h"
#include "reports/partnerturnover.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "stock/serialnumbers.h"
#include "stock/supplierstock.h"
#include "stock/supplierstockreport.h"
#include "support/windowtest.h"

namespace test_listsorts {

using platform::data::Record;
using platform::data::Value;
using platform::ui::ListController;
using platform::ui::ListDeclaration;
using platform::ui::WindowContext;
using Headings = std::set<QString>;

// Texts that a binary order or one that minds the case puts elsewhere, in the
// Slovenian order that ignores case.
const QString kSorted[] = {QStringLiteral("cesta"), QStringLiteral("Čas"),   QStringLiteral("sin"),
                           QStringLiteral("Šola"),  QStringLiteral("zebra"), QStringLiteral("Žaba")};
// As many records as kSorted has texts: fill() uses it as the modulus of an index into kSorted,
// and the test as the row count of a list that shows the whole fixture.
constexpr int kRecords = 6;

// Keeps the program's globals as they were, writes sortable records into the data files, and opens
// each list together with whatever must stay alive behind it. The helpers are public because the
// cases' lambdas reach them through a ListSortsTest&, and a derived class may not use protected
// non-static members through a reference to its base.
class ListSortsTest : public testsupport::WindowTest {
protected:
    // The copy is taken before the test changes anything; the destructor puts it back, so the
    // company code set by the test does not reach the tests that run after it.
    ListSortsTest() : saved_(shell::globals())
    {
        // The settings come from an ini file in the test's own folder. openBuilt() hands the same
        // settings to the context of each window it makes.
        context_.settings = platform::Settings(std::make_shared<platform::IniFile>(folder_.file(QStringLiteral("kal.ini"))));
    }
    ~ListSortsTest() override { shell::globals() = saved_; }

public:
    // Six records in `label`: every text field holds one of kSorted (each field in
    // another order of the records), each key's whole numbers and days count 1 to 6, the
    // other numbers stay blank; `fixed` over that (a list's range).
    void fill(const char16_t* label, const std::vector<std::pair<QString, Value>>& fixed = {})
    {
        // A context for this call alone: the records go in through a file access of their own, and
        // f refers into this context, so it must not be used after the function returns.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(QStringView(label));
        // A failed ASSERT leaves fill() only; the calling test records the failure and goes on
        // with the next file.
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        const platform::data::FileLayout& layout = f.record().layout();
        // The slots that belong to at least one key, whichever key it is; a slot shared by several
        // keys is held once.
        std::set<int> keyed;
        for (const auto& k : layout.keys())
            keyed.insert(k.members.begin(), k.members.end());
        using platform::data::FieldType;
        // Step 5 shares no factor with 6, so the six records get six different texts in each text
        // field. Slot 0 takes kSorted 0, 5, 4, 3, 2, 1 over the records, slot 1 takes 1, 0, 5, 4,
        // 3, 2. No field is in ascending order as written, so a list that merely shows the records
        // in the order of their entry fails the check. Slots six apart repeat the same order.
        for (int i = 0; i < kRecords; ++i) {
            // Clearing first is what leaves the unkeyed numbers blank, since the loop below sets
            // just text and keyed slots.
            f.record().clear();
            const auto& all = layout.slotList();
            for (int s = 0; s < int(all.size()); ++s) {
                const FieldType type = all[std::size_t(s)].field->type;
                const QString& name = all[std::size_t(s)].name;
                if (type == FieldType::Text || type == FieldType::ZText)
                    f.record().set(name, Value{kSorted[(i * 5 + s) % kRecords]});  // another order per field
                else if (keyed.count(s) && type != FieldType::Dec && type != FieldType::F64)
                    f.record().set(name, Value{std::int64_t{i + 1}});
            }
            // Set after the generated values so that it wins over them: a field named here holds
            // the same value in all six records.
            for (const auto& [name, v] : fixed)
                ASSERT_TRUE(f.record().set(name, v)) << name.toStdString();
            // The keyed numbers run from 1 to 6 and the texts differ from record to record, so a
            // unique key over such fields does not refuse a record as a duplicate.
            ASSERT_EQ(f.add(), platform::data::Status::Ok) << std::string(f.def().label);
        }
        // Closed before any list opens the file through another context.
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // Lets the cases' lambdas hand the fixture's context to the functions that need one to build a
    // declaration.
    WindowContext& windowContext() { return context_; }

    // A list opened in a context of its own; the owner keeps what the list needs.
    struct Opened {
        // The type is erased because the owner is a bare controller in one case and a context with
        // its window in the other; shared_ptr<void> still destroys the right one. The pointer
        // below is good only as long as this owner lives.
        std::shared_ptr<void> owner;
        ListController* list = nullptr;
    };
    // For a list that needs nothing but its declaration. A declaration made inside a lambda is
    // kept in a static there, so that it is still alive while the returned list is in use.
    Opened openDeclared(const ListDeclaration& d)
    {
        auto list = openList(d);
        // Taken before the move: the braces below are evaluated from left to right, so list.get()
        // in second place would already give null.
        ListController* l = list.get();
        return {std::shared_ptr<ListController>(std::move(list)), l};
    }
    // For a window whose constructor takes the context and a kind. The member pointer says which
    // of the window's lists is meant, as with the headers and the lines of ProformaList.
    template <class Window, class Kind>
    Opened openWindow(Kind kind, const QVariantMap& values, ListController& (Window::*rows)())
    {
        return openBuilt<Window>(values, rows,
                                 [kind](WindowContext& c) { return std::make_unique<Window>(c, kind); });
    }
    // Builds a window in a new context, so that the values of one case do not show up in the next.
    // `make` gets the context and returns the owned window, which leaves the constructor's other
    // arguments to the caller.
    template <class Window, class Make>
    Opened openBuilt(const QVariantMap& values, ListController& (Window::*rows)(), Make make)
    {
        // The window is built on a reference to the context, so it has to go first. The destructor
        // says so outright, and the order of the two members gives the same result.
        struct Owned {
            std::unique_ptr<WindowContext> context;
            std::unique_ptr<Window> window;
            ~Owned() { window.reset(); }
        };
        auto owned = std::make_shared<Owned>();
        owned->context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        // Values and settings are in place before the window is made, so both its constructor and
        // open() find them.
        owned->context->values = values;
        owned->context->settings = context_.settings;
        owned->window = make(*owned->context);
        // An EXPECT, since ASSERT returns without a value and cannot stand in a function that
        // returns one.
        EXPECT_TRUE(owned->window->open());
        ListController* l = &((*owned->window).*rows)();
        // Ten rows to a page leave room for all six records of the fixture.
        l->setPageSize(10);
        return {owned, l};
    }
    // The values that tell a document window its sales type, mark, kind and unit, written by
    // DocumentContext itself so that the keys are the program's own: ("V", "I", 31, 1) for the
    // delivery notes.
    static QVariantMap documentValues(const char* sales, const char* mark, int kind, int unit)
    {
        QVariantMap values;
        shell::DocumentContext{QString::fromUtf8(sales), QString::fromUtf8(mark), std::uint16_t(kind), {},
                               std::uint16_t(unit)}
            .copyInto(values);
        return values;
    }

private:
    shell::Globals saved_;
};

// The columns of a list's own text fields that sort: the column, its field, the length.
std::vector<std::tuple<int, QString, int>> textColumns(ListController& list)
{
    // What remains are the columns whose shown text is the row's own field, where the order of the
    // rows can be foretold from kSorted alone.
    std::vector<std::tuple<int, QString, int>> out;
    const auto& columns = list.declaration().columns;
    const Record& r = list.file().record();
    for (int c = 0; c < int(columns.size()); ++c) {
        const auto& col = columns[std::size_t(c)];
        // Left out are columns without a field, those whose value is computed or taken from
        // elsewhere, those that sort by a key other than their text, and those that do not sort.
        if (col.field.isEmpty() || col.computed || col.related || col.rowValue || !col.sortKey.isEmpty() ||
            !list.columnSorts(c))
            continue;
        // A negative slot means that the list's own record has no field of that name.
        const int slot = r.slotOf(col.field);
        if (slot < 0)
            continue;
        const platform::data::FieldDef& f = *r.layout().slotList()[std::size_t(slot)].field;
        // The length goes along because the test has to cut its expected texts as the field cuts
        // them.
        if (f.type == platform::data::FieldType::Text || f.type == platform::data::FieldType::ZText)
            out.emplace_back(c, col.field, f.size);
    }
    return out;
}

TEST_F(ListSortsTest, EveryHeadingSortsAsItsListSaysAndOwnTextsInTheSlovenianOrder)
{
    // Set before the lists are opened, and the same number that the APPINRA records get in
    // SIFRAPODJETJA below.
    shell::globals().SifraFirme = 1;
    // One list and what is expected of its headings. An unsorted set of "*" stands for all
    // headings, an empty one for none; otherwise it names the exceptions, as "Skupina" in
    // SelectARTIKLI.
    struct Case {
        const char* list;
        std::function<Opened(ListSortsTest&)> open;
        Headings unsorted;   // headings that do not sort
        Headings elsewhere;  // not asserted here: columns over a join
        bool ordered = true;  // the fixture's rows show: their own texts are checked in order
    };
    const Case cases[] = {
        {"BrowseSFPARTN", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFPARTNList()); }},
        {"BrowseSFPARTNVsebina", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFPARTNVsebinaList()); }},
        {"BrowseSFPARPOG",
         [](ListSortsTest& t) {
             // Static, so that the declaration outlives this call; it depends on a constant alone
             // and may be built once.
             static const ListDeclaration d = partners::browseSFPARPOGList(1);
             return t.openDeclared(d);
         },
         {},
         {},
         false},
        {"BrowseSFDRZAVE", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFDRZAVEList()); }},
        {"BrowseSFPTT", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFPTTList()); }},
        {"BrowseSFBANBIC", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFBANBICList()); }, {"*"}},
        {"BrowseTRR_Swift", [](ListSortsTest& t) { return t.openDeclared(partners::browseTRRSwiftList()); }, {"*"},
         {}, false},
        {"PregledKodNamenov", [](ListSortsTest& t) { return t.openDeclared(codelists::pregledKodNamenovList()); },
         {"*"}, {}, false},
        {"BrowseSFBANKE", [](ListSortsTest& t) { return t.openDeclared(partners::browseSFBANKEList()); }},
        {"BrowseAPPINRA", [](ListSortsTest& t) { return t.openDeclared(partners::browseAPPINRAList()); }},
        {"BrowseSFENOTE", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFENOTEList()); }},
        {"BrowseSFVRPROM", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFVRPROMList()); }},
        {"BrowseSFVRPROMVELE", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFVRPROMVELEList()); },
         {},
         {},
         false},
        {"BrowseSFOPOMBE", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFOPOMBEList(t.windowContext())); },
         {},
         {},
         false},
        {"IzborVRPROMEFilter",
         [](ListSortsTest& t) { return t.openDeclared(codelists::izborVRPROMEFilterList(t.windowContext())); },
         {},
         {},
         false},
        {"BrowseSFDDV", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFDDVList()); }},
        {"BrowseSFSTRM", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFSTRMList()); }},
        {"BrowseSFVALUTE", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFVALUTEList()); }},
        {"BrowseSFEM", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFEMList()); }},
        {"BrowseSFPOREKL", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFPOREKLList()); }},
        {"BrowseSFTARIFE", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFTARIFEList()); }},
        {"BrowseSFPRODAJ", [](ListSortsTest& t) { return t.openDeclared(codelists::browseSFPRODAJList()); }},
        {"SelectARTIKLI", [](ListSortsTest& t) { return t.openDeclared(products::selectARTIKLIList()); },
         {"Skupina"}},
        {"BrowseDOBAVNICE",
         [](ListSortsTest& t) {
             return t.openWindow<delivery::NoteList>(delivery::NoteListKind::Selection,
                                                     documentValues("V", "I", 31, 1), &delivery::NoteList::notes);
         },
         {},
         {},
         false},
        {"BrowseDOBAVNICEBrezHANDY",
         [](ListSortsTest& t) {
             // The same notes as in the selection window above, but here no heading sorts.
             return t.openWindow<delivery::NoteList>(delivery::NoteListKind::Toolbar, documentValues("V", "I", 31, 1),
                                                     &delivery::NoteList::notes);
         },
         {"*"},
         {},
         false},
        {"BrowseRACUNI",
         [](ListSortsTest& t) {
             return t.openWindow<invoices::InvoiceList>(invoices::InvoiceListKind::Selection,
                                                        documentValues("V", "F", 51, 1),
                                                        &invoices::InvoiceList::invoices);
         },
         {},
         {},
         false},
        {"PregledPlacilRacunov",
         [](ListSortsTest& t) {
             // PaymentList takes no kind, so it comes with a maker of its own instead of going
             // through openWindow().
             return t.openBuilt<invoices::PaymentList>(documentValues("V", "F", 51, 1), &invoices::PaymentList::invoices,
                                                       [](WindowContext& c) {
                                                           return std::make_unique<invoices::PaymentList>(c);
                                                       });
         },
         {},
         {},
         false},
        {"BrowseRACUNIBrezHANDY",
         [](ListSortsTest& t) {
             return t.openWindow<invoices::InvoiceList>(invoices::InvoiceListKind::Toolbar,
                                                        documentValues("V", "F", 51, 1),
                                                        &invoices::InvoiceList::invoices);
         },
         {"*"},
         {},
         false},
        {"BrowseDOKUMENTpredracun",
         [](ListSortsTest& t) {
             return t.openWindow<proforma::ProformaList>(proforma::ListKind::Selection, documentValues("V", "P", 71, 1),
                                                         &proforma::ProformaList::headers);
         },
         {},
         {},
         false},
        {"BrowseDOKUMENTpredracun (lines)",
         [](ListSortsTest& t) {
             // The second list of the same window, opened again in a new context and checked by
             // itself.
             return t.openWindow<proforma::ProformaList>(proforma::ListKind::Selection, documentValues("V", "P", 71, 1),
                                                         &proforma::ProformaList::lines);
         },
         {},
         {},
         false},
        {"KontrolaPredracuna",
         [](ListSortsTest& t) {
             // Static for its lifetime, yet assigned at each call: the declaration is built from
             // the context of the running test, and one built once would keep that of an earlier
             // run in the same process.
             static std::optional<ListDeclaration> d;
             d = proforma::stockCheckList(t.windowContext(), proforma::DocumentId{});
             return t.openDeclared(*d);
         },
         {},
         {},
         false},
        {"IzborVrstPrometaPrenos",
         [](ListSortsTest& t) {
             static std::optional<ListDeclaration> d;
             d = proforma::kindPickerList(QStringLiteral("V"));
             return t.openDeclared(*d);
         },
         {},
         {},
         false},
        {"BrowseSNSTEV",
         [](ListSortsTest& t) {
             // No document values are needed, and the rows are checked too: SNSTEV is among the
             // files filled below.
             return t.openWindow<stock::SerialNumberList>(stock::SerialListKind::Register, {},
                                                          &stock::SerialNumberList::list);
         }},
        {"BrowsePregledPoDobavitelju",
         [](ListSortsTest& t) { return t.openDeclared(purchasing::browsePregledPoDobaviteljuList()); },
         {},
         {},
         false},
        {"BrowseVmesna", [](ListSortsTest& t) { return t.openDeclared(exchange::browseVmesnaList()); }},
        // Work files: the names they show are kept in their rows and sort there (each
        // context has its own work file: the fixture's rows are not the list's).
        {"BrowseTMPBLAGPartner",
         [](ListSortsTest& t) {
             static const ListDeclaration d = reports::browseTMPBLAGPartner({});
             return t.openDeclared(d);
         },
         {},
         {},
         false},
        {"BrowseZalogaPartner",
         [](ListSortsTest& t) {
             // Assigned anew at each call, since it is built from this test's context.
             static std::optional<ListDeclaration> d;
             d = stock::browseZalogaPartnerList(t.windowContext(), stock::SupplierPrint{});
             return t.openDeclared(*d);
         },
         {},
         {},
         false},
    };
    // All files are filled before the first list opens.
    for (const char16_t* label : {u"SFPARTN", u"SFDRZAVE", u"SFPTT", u"SFBANBIC", u"SFBANKE", u"SFENOTE", u"SFVRPROM",
                                  u"SFDDV", u"SFSTRM", u"SFVALUTE", u"SFEM", u"SFPOREKL", u"SFTARIFE", u"SFPRODAJ",
                                  u"ARTIKLI", u"SNSTEV", u"Vmesna"})
        fill(label);
    // The six rows differ in their other fields but share the company code 1, so that all of them
    // fall in the range of the company set above.
    fill(u"APPINRA", {{QStringLiteral("SIFRAPODJETJA"), Value{std::int64_t{1}}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Lives for one round of the loop: the list, its window and its context are gone before
        // the next case opens.
        Opened opened = c.open(*this);
        ASSERT_TRUE(opened.list);
        ListController& list = *opened.list;
        const auto& columns = list.declaration().columns;
        for (int col = 0; col < int(columns.size()); ++col) {
            const QString& heading = columns[std::size_t(col)].heading;
            if (c.elsewhere.count(heading))
                continue;
            // For SelectARTIKLI this is false for "Skupina" and true for the others; for a case
            // with "*" it is false throughout.
            const bool sorts = !c.unsorted.count(QStringLiteral("*")) && !c.unsorted.count(heading);
            EXPECT_EQ(list.columnSorts(col), sorts) << heading.toStdString();
        }
        // The headings have been checked by now; what follows needs the fixture's rows. A list
        // marked "*" that does get here is checked for its row count alone, as textColumns() finds
        // no sorting column in it.
        if (!c.ordered)
            continue;
        EXPECT_EQ(list.rowCount(), kRecords);
        for (const auto& [col, field, size] : textColumns(list)) {
            SCOPED_TRACE(field.toStdString());
            // Each text cut to the field's length keeps its place.
            std::vector<QString> expected;
            // The six first letters differ already, so even a field of one character keeps the
            // order: c, Č, s, Š, z, Ž.
            for (const QString& t : kSorted)
                expected.push_back(t.left(size));
            for (const bool ascending : {true, false}) {
                ASSERT_TRUE(list.sortByColumn(col));
                // A click may sort either way, depending on the state the list was in; a second
                // click on the same column must then turn it.
                if (list.ascending() != ascending) {
                    ASSERT_TRUE(list.sortByColumn(col));
                }
                // Back to the start of the list, because sorting may leave the page elsewhere and
                // the rows are read from 0.
                list.home();
                std::vector<QString> shown;
                for (int r = 0; r < list.rowCount(); ++r)
                    shown.push_back(list.rowRecord(r).text(field).trimmed());
                // Descending rows read Žaba, zebra, Šola, sin, Čas, cesta; turned round they can
                // be held against the same expected texts.
                if (!ascending)
                    std::reverse(shown.begin(), shown.end());
                EXPECT_EQ(shown, expected) << (ascending ? "ascending" : "descending");
            }
        }
    }
}

}  // namespace test_listsorts
