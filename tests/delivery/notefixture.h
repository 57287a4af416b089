#pragma once
// The fixture of the delivery-note windows: kinds of mark "I" in both sales types (an
// issue kind, own use, shrinkage, a hidden one, one that raises stock, one of none), a
// warehouse closed to a date and an open one, partners (e-invoices, not a VAT payer),
// sales representatives and notes with their lines and invoice links; the settings
// file of the window context, and the called windows as recording stand-ins.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QVariantMap>

#include "delivery/notelist.h"
#include "support/documenttest.h"
#include "support/openwindow.h"

namespace notetest {

using platform::Decimal;
using platform::data::Value;
using testsupport::d;
using testsupport::texts;
using testsupport::textList;

inline const platform::DayNumber kClosedTo = platform::dayFromCivil(2026, 3, 31);
inline const platform::DayNumber kBefore = platform::dayFromCivil(2026, 3, 15);
inline const platform::DayNumber kAfter = platform::dayFromCivil(2026, 4, 15);

// A window that another window calls by name, as a stand-in that records its calls and
// answers at once.
struct CalledWindow {
    struct Call {
        platform::ui::Request request;
        std::int64_t number;  // DOK:STEVILKADOKUMENTA in the caller's buffer
        QVariantMap values;
    };
    std::vector<Call> calls;
    platform::ui::Response answer = platform::ui::Response::Cancelled;
};

class NoteTest : public testsupport::DocumentWindowTest {
protected:
    NoteTest()
    {
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.UPORABASTRM = 0;
        g.KALOSIFRA = 37;
        g.VRSTAPROMETALP = 0;
        g.VrstaPrometa = 0;

        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")}, {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")},
                         {u"TIP", QStringLiteral("M")}});
        //      sales mark kind sign description own-use hidden
        kind("V", "I", 31, "-", "Izdaja");
        kind("V", "I", 32, "-", "Lastna raba", 1);
        kind("V", "I", 33, "-", "Izdaja 33");
        kind("V", "I", 35, "+", "Vračilo kupca");
        kind("V", "I", 36, "", "Brez zaloge");
        kind("V", "I", 37, "-", "Kalo");
        kind("V", "I", 38, "-", "Skrita", 0, 1);
        kind("V", "N", 11, "+", "Prevzem");
        kind("M", "I", 31, "-", "Izdaja MP");

        partner(100, "Kupec Prvi", "D", 0);
        partner(200, "Kupec e-račun", "D", 7);
        partner(300, "Kupec Neplačnik", "N", 0);
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{5}}, {u"IME", QStringLiteral("Ana Referent")}});
    }
    void kind(const char* sales, const char* mark, int number, const char* sign, const char* description,
              int ownUse = 0, int hidden = 0)
    {
        add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.sales = sales,
                                                            .mark = mark,
                                                            .kind = number,
                                                            .description = QString::fromUtf8(description),
                                                            .title = QStringLiteral("DOBAVNICA"),
                                                            .stockSign = sign,
                                                            .ownUse = ownUse,
                                                            .hidden = hidden}));
    }

    struct NoteSpec {
        const char* sales = "V";
        int unit = 1;
        const char* mark = "I";
        int kind = 31;
        int number = 1;
        platform::DayNumber date = kAfter;
        int partner = 100;
        int transferred = 0;
        int invoice = 0;  // the number of the invoice it is linked to; 0: none
        const char* vatStatus = "";  // DOK:STATUSPARTNERJA as the header form sets it; "": none
    };
    void note(const NoteSpec& n)
    {
        ++lastId_;
        add(u"DOKUMENT",
            fieldsOf(testsupport::NoteHeader{
                .id = lastId_,
                .sales = n.sales,
                .unit = n.unit,
                .mark = n.mark,
                .kind = n.kind,
                .number = n.number,
                .date = n.date,
                .partner = n.partner,
                .representative = 5,
                .transferred = n.transferred,
                .more = *n.vatStatus ? testsupport::Fields{{u"STATUSPARTNERJA", QString::fromUtf8(n.vatStatus)}}
                                     : testsupport::Fields{}}));
        if (n.invoice)
            add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{.sales = n.sales,
                                                                 .invoiceNumber = n.invoice,
                                                                 .noteMark = n.mark,
                                                                 .noteKind = n.kind,
                                                                 .noteNumber = n.number,
                                                                 .noteUnit = n.unit}));
    }

    // A line of note (V, unit, I, kind, number).
    void line(int unit, int kind, int number, int position, const char* quantity, const char* price,
              const char* discount = "0", const char* rate = "22", const char* cost = "0")
    {
        add(u"DOKPROME", fieldsOf(testsupport::NoteLine{.unit = unit,
                                                        .kind = kind,
                                                        .number = number,
                                                        .position = position,
                                                        .name = QStringLiteral("Izdelek %1").arg(position),
                                                        .quantity = quantity,
                                                        .price = price,
                                                        .discount = discount,
                                                        .rate = rate,
                                                        .cost = cost}));
    }

    // The values a list is started with.
    static QVariantMap listValues(const char* sales, int kind, int unit, const char* sign = "-")
    {
        shell::DocumentContext c{QString::fromUtf8(sales), QStringLiteral("I"), std::uint16_t(kind),
                                 QString::fromUtf8(sign), std::uint16_t(unit)};
        QVariantMap values;
        c.copyInto(values);
        return values;
    }

    // A list opened headless in a context of its own with `values` (on `env` when given).
    using OpenList = testsupport::OpenWindow<delivery::NoteList>;
    OpenList openNotes(delivery::NoteListKind kind, const QVariantMap& values,
                       platform::data::DataEnvironment* env = nullptr)
    {
        OpenList o;
        o.context = std::make_unique<platform::ui::WindowContext>(env ? *env : env_, QStringLiteral("list"));
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<delivery::NoteList>(*o.context, kind);
        EXPECT_TRUE(o.list->open());
        o.list->notes().setPageSize(10);
        o.list->notes().end();
        return o;
    }

    // The numbers of the notes on the page.
    static std::vector<int> numbers(platform::ui::ListController& list)
    {
        std::vector<int> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(u"STEVILKADOKUMENTA")));
        return out;
    }

    // Installs a recording stand-in under a name (what was there before comes back when
    // the test ends).
    void install(const QString& name, CalledWindow& window)
    {
        uninstall(name);
        shell::installWindowProcedure(name, [&window](platform::ui::WindowContext& context,
                                                      platform::ui::Request request, platform::ui::Continuation done) {
            window.calls.push_back({request,
                                    context.data().file(u"DOKUMENT")->record().integer(u"STEVILKADOKUMENTA"),
                                    context.values});
            if (done)
                done(window.answer);
        });
    }

    std::vector<QString> messageTexts() const
    {
        std::vector<QString> out;
        for (const auto& m : messages_.shown())
            out.push_back(m.text);
        return out;
    }

    int lastId_ = 0;
};

}  // namespace notetest
